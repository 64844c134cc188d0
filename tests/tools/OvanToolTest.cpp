// ovan-tool run as a process: its output, its exit codes and its help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/ZipBuilder.h"
#include "RunCommand.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Runs the ovan-tool program through the shell and checks its exit code, its output and its error
// text for digests, ciphers, unpacking, help and network listing. Each test works in a temporary
// folder of its own, made by SetUp and removed by TearDown. The fixture's run() quotes the
// arguments, sends standard error to a file in that folder and reads it back once the process has
// ended. The expected codes are those of Command: 0 for success, 1 for failed work, 2 for a wrong
// command line.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Makes the shell take vArg literally. A single quote inside closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'. An empty argument still arrives, as ''.
std::string quote(const std::string& vArg) {
  std::string q = "'";
  for (char c : vArg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class OvanToolTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ovan-tool-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be writable and holds the real folder
    // name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
  }
  void TearDown() override { fs::remove_all(mRoot); }

  Outcome run(const std::vector<std::string>& vArgs) {
    std::string command = quote(OVAN_TOOL);
    for (const std::string& a : vArgs) command += " " + quote(a);
    // runCommand captures standard output only, so errors go by way of a file. The operator stays
    // outside the quotes, and each run overwrites the file of the one before.
    command += " 2>" + quote((mRoot / "err").string());
    CommandRun run = runCommand(command);
    Outcome result{run.code, run.out, ""};
    std::ifstream err(mRoot / "err");
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
  }

  fs::path mRoot;
};

TEST_F(OvanToolTest, PrintsDigestsAndCiphers) {
  Outcome sha = run({"sha256", "abc"});
  EXPECT_EQ(sha.code, 0);
  EXPECT_EQ(sha.out, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
  Outcome aes = run({"aes128", "secret", "hello"});
  EXPECT_EQ(aes.code, 0);
  EXPECT_EQ(aes.out, "ec9f2e01fb48a810bc042287135f156a\n");
}

TEST_F(OvanToolTest, DigestsAndCiphersAFileOrStandardInput) {
  const fs::path file = mRoot / "text";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // tool starts. No newline is written, which is why the digest equals that of the argument "abc".
  std::ofstream(file, std::ios::binary) << "abc";
  EXPECT_EQ(run({"sha256", "--file", file.string()}).out,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
  std::ofstream(file, std::ios::binary) << "hello";
  EXPECT_EQ(run({"aes128", "secret", "--file", file.string()}).out,
            "ec9f2e01fb48a810bc042287135f156a\n");
  // Calls runCommand directly, since run() would quote the pipe sign; printf adds no newline.
  CommandRun piped = runCommand("printf abc | " + quote(OVAN_TOOL) + " sha256 --file -");
  EXPECT_EQ(piped.out, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
  Outcome missing = run({"sha256", "--file", (mRoot / "none").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

TEST_F(OvanToolTest, UnpacksAndKeepsTheArchiveUnlessAskedToDelete) {
  const fs::path archive = mRoot / "course.zip";
  std::ofstream(archive, std::ios::binary)
      << ZipBuilder().add("unit1/Find.json", "{}", true).build();
  Outcome kept = run({"unpack", archive.string(), (mRoot / "out").string()});
  EXPECT_EQ(kept.code, 0) << kept.err;
  EXPECT_TRUE(fs::exists(mRoot / "out/unit1/Find.json"));
  EXPECT_TRUE(fs::exists(archive));
  // Unpacks into a second folder, so that files left by the first run cannot satisfy the check.
  Outcome deleted = run({"unpack", archive.string(), (mRoot / "again").string(), "--delete"});
  EXPECT_EQ(deleted.code, 0) << deleted.err;
  EXPECT_TRUE(fs::exists(mRoot / "again/unit1/Find.json"));
  EXPECT_FALSE(fs::exists(archive));
}

TEST_F(OvanToolTest, FailsWithAMessageNamingTheEntry) {
  const fs::path archive = mRoot / "bad.zip";
  std::ofstream(archive, std::ios::binary) << ZipBuilder().add("../evil", "x").build();
  // The entry would land outside the target folder. Passing --delete as well shows that a failed
  // unpacking keeps the archive.
  Outcome bad = run({"unpack", archive.string(), (mRoot / "out").string(), "--delete"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_THAT(bad.err, HasSubstr("../evil: "));
  EXPECT_TRUE(fs::exists(archive));

  Outcome missing = run({"unpack", (mRoot / "none.zip").string(), (mRoot / "out").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("none.zip"));
}

TEST_F(OvanToolTest, AnswersAWrongCommandLineWithItsUsage) {
  // Each case has a wrong number of arguments, an unknown command or an unknown option. The test
  // makes no a.zip: code 2 instead of 1 shows that the command line is judged before the work
  // starts.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"sha256"},
      {"sha256", "a", "b"},
      {"aes128", "key"},
      {"unpack", "a.zip"},
      {"unpack", "a.zip", "out", "--force"},
      {"netinfo", "extra"},
  };
  for (const auto& args : cases) {
    Outcome r = run(args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(args);
    EXPECT_THAT(r.err, HasSubstr("usage: ovan-tool")) << testing::PrintToString(args);
  }
}

TEST_F(OvanToolTest, HelpsWithEachCommand) {
  // The loop variable is a std::string built from each literal, which lets it be joined to the
  // usage text below.
  for (const std::string command : {"sha256", "aes128", "unpack", "netinfo"}) {
    Outcome r = run({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_THAT(r.out, HasSubstr("usage: ovan-tool " + command)) << command;
  }
  Outcome overview = run({"--help"});
  EXPECT_EQ(overview.code, 0);
  EXPECT_THAT(overview.out, HasSubstr("unpack ARCHIVE FOLDER [--delete]"));
}

TEST_F(OvanToolTest, ListsTheNetworkInterfaces) {
  Outcome r = run({"netinfo"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("lo active"));
  // The leading newline ties the word to the start of a line.
  EXPECT_THAT(r.out, HasSubstr("\nwifi "));
  EXPECT_THAT(r.out, HasSubstr("\nnetwork "));
  EXPECT_THAT(r.out, HasSubstr("\nmedia "));
  Outcome never = run({"netinfo", "--media-network=never"});
  EXPECT_EQ(never.code, 0) << never.err;
  EXPECT_THAT(never.out, HasSubstr("\nmedia no (the setting media-network is \"never\")"));
  EXPECT_EQ(run({"netinfo", "--media-network=sometimes"}).code, 2);
}

}  // namespace
