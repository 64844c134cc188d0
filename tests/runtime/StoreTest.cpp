// The persistent store: values round-trip, a key alone deletes, and a write interrupted by a
// killed process leaves the old value or the new one whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Error.h"
#include "Runtime.h"
#include "Store.h"
#include "TestDriver.h"
#include "cSys.h"

namespace {

// Checks the store through cSys, which keeps Json values by key, and through Store directly on a
// path. The kill test runs a second process that keeps writing to one file, kills it and reads
// what is left. The damage test runs once per way of spoiling store.db and relies on order: the
// file is spoiled before the first cSys call, and from then on cSys has to work on an empty store
// with the bad file set aside.
TEST(Store, ValuesRoundTripAndAKeyAloneDeletes) {
  TestDriver d;
  EXPECT_TRUE(cSys::fGetData("absent").isNull());
  Json v = Json::Object{{"guid", "U01A01"}, {"star", 3}};
  cSys::fSetData("result", v);
  EXPECT_EQ(cSys::fGetData("result"), v);
  cSys::fSetData("result");
  EXPECT_TRUE(cSys::fGetData("result").isNull());
}

// The child becomes the writer, with the pipe as its standard output. Its one byte comes after the
// write of n = 20, so a complete value exists before the kill.
TEST(Store, SurvivesAProcessKilledWhileWriting) {
  TestDriver d;
  std::string path = d.storage() + "/kill.db";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(ready[1], 1);
    execl(STORE_WRITER, STORE_WRITER, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent holds a write end too, read would never see the end of the pipe, and a writer
  // that failed to start would hang the test.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the writer did not start";
  close(ready[0]);
  kill(pid, SIGKILL);  // most likely in the middle of a write
  int status = 0;
  // The writer must be gone before its file is opened again.
  waitpid(pid, &status, 0);

  Store store(path);
  auto value = store.get("value");
  ASSERT_TRUE(value);
  auto colon = value->find(':');
  ASSERT_NE(colon, std::string::npos);
  // Write 27 is "27:" followed by 200000 times 'b' (27 % 26 = 1). Neighbouring writes use
  // different letters, so a mix of two fails the comparison.
  int n = std::stoi(value->substr(0, colon));
  EXPECT_GE(n, 20);
  EXPECT_EQ(value->substr(colon + 1), std::string(200000, static_cast<char>('a' + n % 26)));
}

// How a store file goes bad: bytes that were never a database, or a database whose pages were
// overwritten after its header.
struct DamageCase {
  const char* name;
  void (*spoil)(const std::string& vPath);
};

void writeGarbage(const std::string& vPath) {
  std::ofstream(vPath, std::ios::binary) << std::string(8192, '\x5a');
}

void spoilPages(const std::string& vPath) {
  {
    Store s(vPath);
    for (int i = 0; i < 200; ++i) s.set("key" + std::to_string(i), std::string(300, 'v'));
  }
  // The checkpoint at close has moved every page into the file; the header page stays whole.
  std::fstream f(vPath, std::ios::in | std::ios::out | std::ios::binary);
  // Overwrites bytes 4196 to 16483, well inside a file that holds 200 values of 300 bytes.
  f.seekp(4096 + 100);
  f << std::string(3 * 4096, '\x5a');
}

std::string bytesOf(const std::string& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class StoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreDamageTest, ADamagedFileIsKeptAsideAndAFreshStoreTakesItsPlace) {
  TestDriver d;
  namespace fs = std::filesystem;
  const std::string path = d.storage() + "/store.db";
  fs::create_directories(d.storage());
  GetParam().spoil(path);
  const std::string damaged = bytesOf(path);

  // In the DamagedPages case key1 was stored before the damage, so null shows that nothing is
  // carried over.
  EXPECT_TRUE(cSys::fGetData("key1").isNull());
  cSys::fSetData("result", Json::Array{Json("U01A01")});
  EXPECT_EQ(cSys::fGetData("result"), Json(Json::Array{Json("U01A01")}));

  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(d.storage()))
    if (e.path().filename().string().rfind("store.db.damaged-", 0) == 0 &&
        e.path().extension() != ".db-wal")
      aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(bytesOf(aside[0].string()), damaged) << "the damaged file was changed";
  const auto& trace = Runtime::get().traceLines();
  auto told = std::count_if(trace.begin(), trace.end(), [&](const std::string& t) {
    return t.find("was damaged") != std::string::npos &&
           t.find(aside[0].filename().string()) != std::string::npos;
  });
  EXPECT_EQ(told, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, StoreDamageTest,
                         ::testing::Values(DamageCase{"NoDatabase", writeGarbage},
                                           DamageCase{"DamagedPages", spoilPages}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Store, AFileItCannotOpenIsAnErrorAndStaysWhereItIs) {
  TestDriver d;
  namespace fs = std::filesystem;
  const std::string path = d.storage() + "/locked";
  fs::create_directories(path);
  // The braces are needed: Store(path) as a statement would declare a variable called path.
  EXPECT_THROW(Store{path}, Error);
  EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
