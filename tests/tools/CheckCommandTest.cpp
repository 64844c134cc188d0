// ovan-tool check run as a process: its lines, its exit codes, its workers and its usage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "RunCommand.h"

using testing::HasSubstr;

namespace {

const std::string kCheckCourse = std::string(OVAN_TEST_DATA) + "/fixtures/course";

struct Outcome {
  int code = -1;
  std::string out;
};

// Runs ovan-tool with vArgs (none holds a quote); the output holds both streams.
Outcome tool(const std::string& vArgs) {
  const std::string command = std::string("'") + OVAN_TOOL + "' " + vArgs + " 2>&1";
  CommandRun run = runCommand(command);
  return {run.code, run.out};
}

TEST(CheckCommandTest, FailsEveryModuleWhoseClassTheBuildLacks) {
  // The fixture's class is the tests' own: the tool knows it not, as a player would not.
  Outcome one = tool("check '" + kCheckCourse + "'");
  EXPECT_EQ(one.code, 1) << one.out;
  EXPECT_THAT(one.out, HasSubstr("FAIL  Broken  "));
  EXPECT_THAT(one.out, HasSubstr("FAIL  Quiz  "));
  EXPECT_THAT(one.out, HasSubstr("\"cQuizTest\" (state \"?\", after 0 s)"));
  EXPECT_THAT(one.out, HasSubstr("4 modules: 0 OK, 4 FAIL\n"));

  // Workers give the same lines in the same order.
  Outcome jobs = tool("check '" + kCheckCourse + "' --jobs 2");
  EXPECT_EQ(jobs.code, 1);
  EXPECT_EQ(jobs.out, one.out);

  Outcome chosen = tool("check '" + kCheckCourse + "' Quiz --seed 3");
  EXPECT_EQ(chosen.code, 1);
  EXPECT_THAT(chosen.out, testing::Not(HasSubstr("Broken")));
  EXPECT_THAT(chosen.out, HasSubstr("1 module: 0 OK, 1 FAIL\n"));
}

TEST(CheckCommandTest, AnswersAWrongCommandLineWithItsUsage) {
  for (const std::string args :
       {"", "--jobs 0", "--jobs", "--seed x", "--limit-ms -5", "--frobnicate"}) {
    Outcome r = tool("check " + args + (args.empty() ? "" : " '" + kCheckCourse + "'"));
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_THAT(r.out, HasSubstr("usage: ovan-tool check COURSE_FOLDER")) << args;
  }
  Outcome missing = tool("check '" + kCheckCourse + "/none'");
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.out, HasSubstr("no course folder " + kCheckCourse + "/none"));
  Outcome empty = tool("check '" + kCheckCourse + "/Quiz'");
  EXPECT_EQ(empty.code, 1);
  EXPECT_THAT(empty.out, HasSubstr("no activity modules"));
}

}  // namespace
