// The commands start with posix_spawnp and are reaped with waitpid; a temporary file keeps each
// one's error output for the message.
#include "ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "Error.h"

// Runs commands side by side up to the job limit and turns the first failure into one Error. A
// single loop either starts the next command or, when the slots are full or nothing is left to
// start, blocks until a child ends. The map by pid ties an ended child back to its command text
// and error file. After a failure nothing new starts, but the commands already running are still
// waited for before the throw.
extern char** environ;

namespace {

struct Running {
  std::string line;
  std::string errorFile;
};

std::string describe(const ProcessRunner::Command& vCommand) {
  std::string s;
  for (const auto& a : vCommand) s += (s.empty() ? "" : " ") + a;
  return s;
}

std::string readTail(const std::string& vPath) {
  std::string out;
  int fd = ::open(vPath.c_str(), O_RDONLY);
  if (fd < 0) return out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  // Keeps the end of the output: 1000 bytes become "..." and the last 600.
  if (out.size() > 600) out = "..." + out.substr(out.size() - 600);
  return out;
}

}  // namespace

void ProcessRunner::runAll(const std::vector<Command>& vCommands) const {
  std::map<pid_t, Running> running;
  std::string failure;
  std::size_t next = 0;
  char errTemplate[] = "/tmp/ovan-course-XXXXXX";
  int tmpFd = mkstemp(errTemplate);
  if (tmpFd < 0) throw Error("ovan-course: cannot make a temporary file");
  ::close(tmpFd);
  ::unlink(errTemplate);
  std::string errBase = errTemplate;
  int serial = 0;

  auto reapOne = [&]() {
    int status = 0;
    pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) return;
    auto it = running.find(pid);
    if (it == running.end()) return;
    // A command killed by a signal has no exit status, so it counts as failed too.
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && failure.empty())
      failure = "command failed: " + it->second.line + "\n" + readTail(it->second.errorFile);
    ::unlink(it->second.errorFile.c_str());
    running.erase(it);
  };

  while (next < vCommands.size() || !running.empty()) {
    if (next < vCommands.size() && failure.empty() && static_cast<int>(running.size()) < mJobs) {
      const Command& c = vCommands[next++];
      if (c.empty()) continue;
      std::string errFile = errBase + "." + std::to_string(serial++);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      std::vector<char*> argv;
      for (const auto& a : c) argv.push_back(const_cast<char*>(a.c_str()));
      // posix_spawnp finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      pid_t pid = 0;
      int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      // posix_spawnp returns the error number itself, so the message uses rc and not errno.
      if (rc != 0) {
        failure = "cannot start " + c[0] + ": " + std::strerror(rc);
        ::unlink(errFile.c_str());
        continue;
      }
      running[pid] = {describe(c), errFile};
      continue;
    }
    // Reached with nothing running only after a failure, as mJobs is at least 1; waiting here
    // would have no child to wait for.
    if (running.empty()) break;
    reapOne();
  }
  if (!failure.empty()) throw Error("ovan-course: " + failure);
}
