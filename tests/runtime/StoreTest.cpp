// The persistent store: values round-trip, a key alone deletes, and a write interrupted by a
// killed process leaves the old value or the new one whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Store.h"
#include "TestDriver.h"
#include "cSys.h"

namespace {

TEST(Store, ValuesRoundTripAndAKeyAloneDeletes) {
  TestDriver d;
  EXPECT_TRUE(cSys::fGetData("absent").isNull());
  Json v = Json::Object{{"guid", "U01A01"}, {"star", 3}};
  cSys::fSetData("result", v);
  EXPECT_EQ(cSys::fGetData("result"), v);
  cSys::fSetData("result");
  EXPECT_TRUE(cSys::fGetData("result").isNull());
}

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
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the writer did not start";
  close(ready[0]);
  kill(pid, SIGKILL);  // most likely in the middle of a write
  int status = 0;
  waitpid(pid, &status, 0);

  Store store(path);
  auto value = store.get("value");
  ASSERT_TRUE(value);
  auto colon = value->find(':');
  ASSERT_NE(colon, std::string::npos);
  int n = std::stoi(value->substr(0, colon));
  EXPECT_GE(n, 20);
  EXPECT_EQ(value->substr(colon + 1), std::string(200000, static_cast<char>('a' + n % 26)));
}

}  // namespace
