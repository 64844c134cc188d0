// Unpacking archives into a temporary folder: what is written, and what a bad archive is
// refused for without writing outside the folder, keeping the archive and naming the entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Error.h"
#include "ZipBuilder.h"
#include "cSHA256.h"
#include "cZip.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Runs cZip on archives assembled in memory or copied from fixtures, inside a fresh temporary
// folder per test. The fixture lays out the archive, the output folder and a folder beside it that
// must stay untouched; unzip() serves the accepted archives and expectRejected() the refused ones.
// Many results are compared as a whole tree of names and contents, so a surplus file fails a test
// as much as a missing one. Refusals are judged by the entry and reason in the message and by the
// state of the disk afterwards.
std::string readFile(const fs::path& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& vPath, const std::string& vData) {
  std::ofstream(vPath, std::ios::binary) << vData;
}

// Every file under vFolder, relative, with its content.
std::map<std::string, std::string> tree(const fs::path& vFolder) {
  std::map<std::string, std::string> files;
  // A refused archive may leave no output folder at all; that counts as an empty tree.
  if (!fs::exists(vFolder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(vFolder)) {
    const std::string name = fs::relative(e.path(), vFolder).string();
    // The link test comes first because is_directory() follows links: a link to a folder would
    // otherwise show as "/". Folders are entries of their own, so an empty one counts too.
    files[name] = e.is_symlink()     ? "->" + fs::read_symlink(e.path()).string()
                  : e.is_directory() ? "/"
                                     : readFile(e.path());
  }
  return files;
}

class cZipTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ovan-zip-XXXXXX").string();
    // mkdtemp() replaces the six X in place and creates the folder, hence the writable string; it
    // becomes the root only after that.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
    mArchive = mRoot / "course.obb";
    // Only named here, not created: fUnZip() has to make the folder itself, and tests that need
    // older content in it create it first.
    mOut = mRoot / "out";
    mOutside = mRoot / "outside";
    fs::create_directories(mOutside);
    writeFile(mOutside / "keep.txt", "outside");
  }
  void TearDown() override { fs::remove_all(mRoot); }

  void unzip(const std::string& vArchive, bool vDelete = true) {
    writeFile(mArchive, vArchive);
    cZip::fUnZip(mArchive.string(), mOut.string(), vDelete);
  }

  // The archive is refused with an error naming vEntry; it is kept, nothing lands outside the
  // output folder and no temporary file is left.
  void expectRejected(const std::string& vArchive, const std::string& vEntry,
                      const std::string& vReason) {
    writeFile(mArchive, vArchive);
    try {
      cZip::fUnZip(mArchive.string(), mOut.string());
      // Recorded without leaving the function, so the checks of the disk below still run.
      ADD_FAILURE() << "accepted, expected: " << vReason;
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("cZip.fUnZip()"));
      EXPECT_THAT(error.what(), HasSubstr(vEntry + ": "));
      EXPECT_THAT(error.what(), HasSubstr(vReason));
    }
    EXPECT_EQ(readFile(mArchive), vArchive);
    EXPECT_EQ(tree(mOutside), (std::map<std::string, std::string>{{"keep.txt", "outside"}}));
    for (const auto& [name, data] : tree(mOut)) EXPECT_THAT(name, testing::Not(HasSubstr(".part")));
  }

  fs::path mRoot, mArchive, mOut, mOutside;
};

TEST_F(cZipTest, WritesStoredAndDeflatedEntriesIntoTheirFolders) {
  const std::string big(200000, 'B');  // more than one stored DEFLATE block
  // Large stored files go to the disk past the page cache in whole blocks, their ends through it.
  std::string picture((3 << 20) + 1234, 'p'), sound(2 << 20, 's');
  // A changed byte every 4093 positions makes stretches of the picture differ, so a block written
  // at the wrong place would show. The 1234 extra bytes leave an end that fills no whole block.
  for (std::size_t i = 0; i < picture.size(); i += 4093) picture[i] = static_cast<char>(i);
  // The folder entry "unit1/" comes after files of that folder and must still be accepted. The
  // binary text gives its length, because its leading zero byte would otherwise end it.
  unzip(ZipBuilder()
            .add("Ovan_Menu.json", "{\"version\": 1}")
            .add("unit1/picture.png", picture)
            .add("unit1/sound.mp3", sound)
            .add("unit1/", "")
            .add("unit1/Find/Find.json", big, true)
            .add("unit1/Find/small.txt", "small", true)
            .add("empty.txt", "", true)
            .add("binary.bin", std::string("\0\xff\x01\r\n", 5))
            .build());
  EXPECT_EQ(tree(mOut), (std::map<std::string, std::string>{
                            {"Ovan_Menu.json", "{\"version\": 1}"},
                            {"unit1", "/"},
                            {"unit1/Find", "/"},
                            {"unit1/picture.png", picture},
                            {"unit1/sound.mp3", sound},
                            {"unit1/Find/Find.json", big},
                            {"unit1/Find/small.txt", "small"},
                            {"empty.txt", ""},
                            {"binary.bin", std::string("\0\xff\x01\r\n", 5)},
                        }));
  EXPECT_FALSE(fs::exists(mArchive)) << "the next start-up must skip unpacking";
}

TEST_F(cZipTest, UnpacksManyFoldersWhole) {
  // Enough entries for every writing thread, each file distinct, so a mix-up shows.
  ZipBuilder builder;
  std::map<std::string, std::string> expected;
  for (int f = 0; f < 60; ++f) {
    const std::string folder = "unit" + std::to_string(f);
    // Only files go into the archive; the folders are expected because unpacking creates them from
    // the names.
    expected[folder] = "/";
    for (int i = 0; i < 5; ++i) {
      const std::string name = folder + "/file" + std::to_string(i);
      // The letter tells the files of one folder apart, and the length tells the folders apart:
      // file3 of unit10 is 1000 + 111 + 10 = 1121 times 'd'. Files 0, 2 and 4 are deflated and the
      // others stored.
      const std::string data(1000 + 37 * i + f, static_cast<char>('a' + i));
      builder.add(name, data, i % 2 == 0);
      expected[name] = data;
    }
  }
  unzip(builder.build());
  EXPECT_EQ(tree(mOut), expected);
}

TEST_F(cZipTest, UnpacksAnArchiveMadeByZip) {
  fs::copy_file(fs::path(OVAN_TEST_DATA) / "fixtures/course.zip", mArchive);
  cZip::fUnZip(mArchive.string(), mOut.string(), false);
  EXPECT_TRUE(fs::is_directory(mOut / "unit1"));
  EXPECT_EQ(cSHA256::fHash(readFile(mOut / "unit1/module.json")),
            "a91875b4a1ff89130cc1dd8f95000a26af85287d98096295ac29c0e68b2ac576");
  EXPECT_EQ(cSHA256::fHash(readFile(mOut / "unit1/picture.png")),
            "4a4e9565082d2099f903dd58802ad946f986102b93aeed27429545b1ef7f6cd6");
  EXPECT_TRUE(fs::exists(mArchive)) << "kept when deletion is off";
}

TEST_F(cZipTest, ReplacesFilesAndEntriesOfTheSameName) {
  fs::create_directories(mOut);
  writeFile(mOut / "a.txt", "an older and longer version");
  // Two rules at once: a later entry wins over an earlier one of the same name, and a shorter file
  // leaves no tail of the longer one it replaces.
  unzip(ZipBuilder().add("a.txt", "long text").add("a.txt", "new", true).build());
  EXPECT_EQ(readFile(mOut / "a.txt"), "new");
}

TEST_F(cZipTest, RefusesUnsafeNames) {
  const struct {
    std::string name, reason, shown = "";
  } cases[] = {
      {"/etc/evil", "absolute"},
      {"../evil", "\"..\""},
      {"unit1/../../evil", "\"..\""},
      {"unit1/..", "\"..\""},
      {"unit1\\..\\evil", "backslash"},
      {"C:evil", "drive letter"},
      {"c:/evil", "drive letter"},
      // Messages show control characters as \xNN, so that a log cannot be played tricks on.
      {std::string("evil\0.txt", 9), "control character", "evil\\x00.txt"},
      {"evil\n.txt", "control character", "evil\\x0a.txt"},
      {"evil\x1b[2J", "control character", "evil\\x1b[2J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good entry first: nothing is written before the names are checked.
    expectRejected(ZipBuilder().add("good.txt", "good").add(c.name, "evil").build(),
                   c.shown.empty() ? c.name : c.shown, c.reason);
    EXPECT_FALSE(fs::exists(mOut / "good.txt"));
    // Both "../evil" and "unit1/../../evil", resolved from the output folder, would end here.
    EXPECT_FALSE(fs::exists(mRoot / "evil"));
  }
}

TEST_F(cZipTest, RefusesLinksAndDevices) {
  // The leading octal digits give the file type of a Unix mode: 0120000 is a symbolic link,
  // 0020000 a character device and 0010000 a named pipe.
  for (std::uint32_t mode : {0120777u, 0020644u, 0010644u}) {
    expectRejected(ZipBuilder()
                       .add("good.txt", "good")
                       .add(ZipEntry{.name = "unit1/link", .data = "../../outside", .mode = mode})
                       .build(),
                   "unit1/link", "neither a plain file nor a folder");
  }
  std::ifstream fixture(fs::path(OVAN_TEST_DATA) / "fixtures/link.zip", std::ios::binary);
  expectRejected(std::string(std::istreambuf_iterator<char>(fixture), {}), "unit1/passwd",
                 "neither a plain file nor a folder");
}

TEST_F(cZipTest, NeverWritesThroughALinkStandingInTheFolder) {
  fs::create_directories(mOut);
  // If the link were followed, unit1/keep.txt would overwrite the marker file in the outside
  // folder; expectRejected() looks at that file afterwards.
  fs::create_directory_symlink(mOutside, mOut / "unit1");
  expectRejected(ZipBuilder().add("unit1/keep.txt", "overwritten").build(), "unit1/keep.txt",
                 "is a link or not a folder");

  // A link in the file's own place is replaced by the file; its target stays as it was.
  fs::remove(mOut / "unit1");
  fs::create_symlink(mOutside / "keep.txt", mOut / "keep.txt");
  unzip(ZipBuilder().add("keep.txt", "inside").build());
  EXPECT_FALSE(fs::is_symlink(mOut / "keep.txt"));
  EXPECT_EQ(readFile(mOut / "keep.txt"), "inside");
  EXPECT_EQ(readFile(mOutside / "keep.txt"), "outside");
}

TEST_F(cZipTest, RefusesDataThatDoesNotMatchItsHeader) {
  const std::string text(5000, 't');
  // Each entry overrides a header field or the compressed stream so that it disagrees with the
  // data or asks for something unsupported. A stored entry's compressed and unpacked sizes must be
  // equal, so size 10 against 5000 bytes is refused. Flag 1 marks encryption, and flag 8 says that
  // sizes and CRC follow the data.
  const struct {
    ZipEntry entry;
    std::string reason;
  } cases[] = {
      // Inflates past what the header says: stopped at the header's size.
      {{.name = "bomb", .data = text, .deflate = true, .size = 100}, "more than the 100 bytes"},
      {{.name = "short", .data = text, .deflate = true, .size = 6000}, "inflates to 5000 bytes"},
      {{.name = "claims", .data = "x", .deflate = true, .size = 0x7FFFFFFF},
       "more than its data can inflate to"},
      {{.name = "crc", .data = text, .deflate = true, .crc = 1234}, "CRC-32 does not match"},
      {{.name = "stored-crc", .data = text, .crc = 1234}, "CRC-32 does not match"},
      {{.name = "damaged", .data = text, .deflate = true, .stream = std::string("\x07\xff\xff", 3)},
       "damaged"},
      {{.name = "cut",
        .data = text,
        .deflate = true,
        .stream = ZipBuilder::storedBlocks(text).substr(0, 900)},
       "damaged"},
      {{.name = "sizes", .data = text, .size = 10}, "two sizes differ"},
      {{.name = "method", .data = text, .method = 12}, "compression method 12"},
      {{.name = "encrypted", .data = text, .flags = 1}, "encrypted"},
      {{.name = "descriptor", .data = text, .flags = 8}, "data descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.name);
    // Nothing of the archive is put in place, not even the good entry before the bad one.
    expectRejected(ZipBuilder().add("first.txt", "first").add(c.entry).build(), c.entry.name,
                   c.reason);
    EXPECT_FALSE(fs::exists(mOut / "first.txt"));
    EXPECT_FALSE(fs::exists(mOut / c.entry.name));
  }
}

TEST_F(cZipTest, LeavesTheFolderAsItWasWhenTheArchiveIsRefused) {
  const std::string text(5000, 't');
  // Each archive starts with a good a.txt, so putting files in place one by one would already have
  // replaced "old a" before the fault is met. The last four cases clash over a name that would be
  // both file and folder, within the archive or against the disk.
  const struct {
    ZipBuilder archive;
    std::string entry, reason;
  } cases[] = {
      {ZipBuilder()
           .add("a.txt", "new a")
           .add("unit1/b.txt", "b", true)
           .add(ZipEntry{.name = "unit1/c.txt", .data = text, .deflate = true, .crc = 1234}),
       "unit1/c.txt", "CRC-32 does not match"},
      {ZipBuilder()
           .add("a.txt", "new a")
           .add("unit1/b.txt", "b")
           .add(ZipEntry{.name = "unit1/c.txt", .data = text, .deflate = true, .size = 6000}),
       "unit1/c.txt", "inflates to 5000 bytes"},
      {ZipBuilder().add("a.txt", "new a").add("unit1", "a file").add("unit1/b.txt", "b"), "unit1",
       "both a file and a folder"},
      {ZipBuilder().add("a.txt", "new a").add("unit1/", "").add("unit1", "a file"), "unit1",
       "both a file and a folder"},
      // The folder already holds a file where the archive has a folder, or the other way round.
      {ZipBuilder().add("a.txt", "new a").add("old.txt/b.txt", "b"), "old.txt/b.txt",
       "is a link or not a folder"},
      {ZipBuilder().add("a.txt", "new a").add("unit2", "a file"), "unit2",
       "a folder stands where the file goes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry + ": " + c.reason);
    fs::remove_all(mOut);
    fs::create_directories(mOut / "unit2");
    writeFile(mOut / "a.txt", "old a");
    writeFile(mOut / "old.txt", "old");
    writeFile(mOut / "unit2/keep.txt", "keep");
    const auto before = tree(mOut);
    expectRejected(c.archive.build(), c.entry, c.reason);
    EXPECT_EQ(tree(mOut), before);
    // No staging folder is left beside the output folder either.
    std::set<std::string> beside;
    for (const auto& e : fs::directory_iterator(mRoot)) beside.insert(e.path().filename());
    EXPECT_EQ(beside, (std::set<std::string>{"course.obb", "out", "outside"}));
  }
}

TEST_F(cZipTest, ClearsWhatAnInterruptedUnpackingLeftBesideTheFolder) {
  // This is the staging folder that belongs to "out", in the same parent. Were it reused as it
  // stands, stale.txt would end up among the new files.
  fs::create_directories(mRoot / ".out.unpacking/unit1");
  writeFile(mRoot / ".out.unpacking/unit1/stale.txt", "stale");
  unzip(ZipBuilder().add("unit1/new.txt", "new").build());
  EXPECT_EQ(tree(mOut),
            (std::map<std::string, std::string>{{"unit1", "/"}, {"unit1/new.txt", "new"}}));
  EXPECT_FALSE(fs::exists(mRoot / ".out.unpacking"));
}

TEST_F(cZipTest, InflatesEveryKindOfBlockThatZlibWrites) {
  fs::copy_file(fs::path(OVAN_TEST_DATA) / "fixtures/deflated.zip", mArchive);
  cZip::fUnZip(mArchive.string(), mOut.string());
  const std::map<std::string, std::string> expected = {
      {"far.bin", "8cf7925ef140ebcbb1ebaf2aed2e6bb8f3795aa7901a2f370472428474ddf6df"},
      {"random.bin", "296951bd456151384cd47c020dd548f280f64581d3a961c17c12b786813e4573"},
      {"fixed.txt", "d4e10166a657fc3f93818e86c62b43bf5e8919edd4130d219009a0108b130cd9"},
      {"zeros.bin", "35bce4eae54ec8e6cc2868baa8d157914d6ae2858811b4cc0c078c94460fa26f"},
      {"text.txt", "4b3cac2ab2c1231ffc5a4df220f6803db0d900af613b8f940f7ab0b841413eb7"},
      {"empty.txt", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& [name, digest] : expected)
    EXPECT_EQ(cSHA256::fHash(readFile(mOut / name)), digest) << name;
}

TEST_F(cZipTest, RefusesAnArchiveThatUnpacksToMoreThanItsBound) {
  // About 4 KB of archive that claims 4 MB: a thousand times its size.
  const std::string archive =
      ZipBuilder()
          .add("first.txt", "first")
          .add(ZipEntry{
              .name = "claims", .data = std::string(4000, 'c'), .deflate = true, .size = 4000000})
          .build();
  // DEFLATE can expand data roughly 1032 times at most, so 4000000 bytes out of about 4000 is
  // still possible for the entry. The bound on the whole archive refuses it, and the message
  // therefore names "archive" and not "claims".
  expectRejected(archive, "archive", "more than 200 times the archive's size");
  EXPECT_TRUE(tree(mOut).empty());
  // A larger bound lets it through to the entry's own check.
  cZip::pUnpackRatio(2000);
  // At 2000 times about 4 KB the bound is near 8 MB, so the claimed 4 MB pass; inflating then
  // yields 4000 bytes, not 4000000.
  expectRejected(archive, "claims", "inflates to 4000 bytes");
  // The ratio is a static setting that outlives the test; without this line, later tests in the
  // process would run with the larger bound.
  cZip::pUnpackRatio(200);
}

TEST_F(cZipTest, RefusesACutOrDamagedArchive) {
  const std::string archive =
      ZipBuilder().add("a.txt", std::string(3000, 'a')).add("b.txt", "b").build();
  // The end record of a ZIP file takes at least 22 bytes, so this cut goes through it.
  expectRejected(archive.substr(0, archive.size() - 10), "archive", "central directory");
  expectRejected(archive.substr(0, 1500), "archive", "central directory");
  expectRejected("", "archive", "too short");
  // A listed entry that the local headers never reach: the course would miss a file.
  std::string hidden = archive;
  // The second local header starts after the first one's 30 fixed bytes, the 5 letters of "a.txt"
  // and its 3000 bytes of data, at offset 3035. The central directory still lists b.txt, so the
  // two views of the archive disagree.
  hidden[3000 + 30 + 5] = 'X';  // spoils the second local header's signature
  expectRejected(hidden, "b.txt", "not reached");
}

TEST_F(cZipTest, RefusesAnArchiveLargerThanTheFreeDisk) {
  // The central directory lists about 128 GiB: refused before anything is written.
  ZipBuilder builder;
  // Each size is one below 0xFFFFFFFF, the value that ZIP reserves for its 64-bit extension, so 32
  // entries claim nearly 4 GiB each. The message must name "archive", so the total has to be
  // checked before an entry is refused for its two sizes.
  for (int i = 0; i < 32; ++i)
    builder.add(ZipEntry{.name = "video" + std::to_string(i), .data = "v", .size = 0xFFFFFFFE});
  expectRejected(builder.build(), "archive", "free");
  EXPECT_TRUE(tree(mOut).empty());
}

TEST_F(cZipTest, ReportsAMissingArchive) {
  EXPECT_THROW(cZip::fUnZip((mRoot / "none.obb").string(), mOut.string()), Error);
}

TEST_F(cZipTest, UnpacksTheExpansionFileIntoPrivateStorage) {
  const std::string home = (mRoot / "home").string();
  const std::string storage = (mRoot / "storage").string();
  // The path is asked of cZip, and the check below pins its form: "air." goes before the
  // application id in both the folder and the file name.
  const std::string file = cZip::fExpansionFile(home, "com.Ovanlearning.kivoriamobile", "1004000");
  EXPECT_EQ(file, home +
                      "/Android/obb/air.com.Ovanlearning.kivoriamobile/"
                      "main.1004000.air.com.Ovanlearning.kivoriamobile.obb");
  fs::create_directories(fs::path(file).parent_path());
  writeFile(file, ZipBuilder().add("Find/Find.json", "{}", true).build());

  cZip::fExpansionUnpack(home, storage, "com.Ovanlearning.kivoriamobile", "1004000");
  EXPECT_EQ(readFile(storage + "/com.Ovanlearning.kivoriamobile/Find/Find.json"), "{}");
  EXPECT_FALSE(fs::exists(file));

  // No version is given here while the unpacking call below names "1000001"; the file is found
  // only if that is the default. "saved" replaces the id as the folder name, and false keeps the
  // archive.
  fs::create_directories(fs::path(cZip::fExpansionFile(home, "p")).parent_path());
  writeFile(cZip::fExpansionFile(home, "p"), ZipBuilder().add("m.json", "[]").build());
  cZip::fExpansionUnpack(home, storage, "p", "1000001", "saved", false);
  EXPECT_EQ(readFile(storage + "/saved/m.json"), "[]");
  EXPECT_TRUE(fs::exists(cZip::fExpansionFile(home, "p")));
}

}  // namespace
