// ovan-tool check: the command line, the classes of this build, and the checks shared out over
// worker processes (the runtime is one per process).
#include "CheckCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "ActivityClasses.h"
#include "CourseCheck.h"
#include "Error.h"
#include "cModule.h"

namespace {

// A whole number of at least vMin, or none when vText is not one.
std::optional<unsigned long> number(const std::string& vText, unsigned long vMin) {
  // Only digits may pass, because std::stoul alone would accept leading spaces, a sign or trailing
  // text: "12x" would give 12.
  if (vText.empty() || vText.find_first_not_of("0123456789") != std::string::npos) return {};
  try {
    // Too many digits make stoul throw; that case and a number below vMin both end in the empty
    // result.
    unsigned long n = std::stoul(vText);
    if (n >= vMin) return n;
  } catch (const std::exception&) {
  }
  return {};
}

// One worker's reports through its pipe: "<index> <ok> <line>" a line each.
void work(const CourseCheck& vCheck, const std::vector<std::string>& vIds, std::size_t vFirst,
          std::size_t vStep, int vFd) {
  // The workers share the list by stride: with 5 ids and 2 workers, the first takes 0, 2 and 4,
  // the second 1 and 3.
  for (std::size_t i = vFirst; i < vIds.size(); i += vStep) {
    auto r = vCheck.check(vIds[i]);
    std::string text = std::to_string(i) + " " + (r.ok ? "1" : "0") + " " + r.line() + "\n";
    // write may accept only part of the text, so the rest is sent again from where it stopped.
    // After an error the worker gives up, and the parent counts ids without a line as failed.
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = write(vFd, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
}

// Checks vIds in vJobs processes; the lines come out in the order of vIds.
bool runInJobs(const CourseCheck& vCheck, const std::vector<std::string>& vIds, unsigned vJobs,
               std::ostream& vOut) {
  std::vector<std::pair<pid_t, int>> workers;
  for (unsigned k = 0; k < vJobs; ++k) {
    int fds[2];
    if (pipe(fds) != 0) throw Error("check: cannot make a pipe for a worker");
    // Output still buffered at the fork would be copied into the child and written a second time
    // when it exits.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw Error("check: cannot start a worker process");
    if (pid == 0) {
      close(fds[0]);
      work(vCheck, vIds, k, vJobs, fds[1]);
      close(fds[1]);
      // The child must end here; otherwise it would go on with the loop and start workers itself.
      std::exit(0);
    }
    // The parent has to drop its copy of the write end: the read loop below sees the end of the
    // pipe only when no process holds it open.
    close(fds[1]);
    workers.emplace_back(pid, fds[0]);
  }
  // Each pipe is read to its end in turn: a worker waits only on its own pipe.
  std::map<std::size_t, std::pair<bool, std::string>> lines;
  bool workersOk = true;
  for (auto [pid, fd] : workers) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    int status = 0;
    // Waiting comes after the reading, since a worker blocked on a full pipe could not end before
    // it is emptied.
    waitpid(pid, &status, 0);
    workersOk = workersOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // "3 1 OK    a" yields index 3, a pass and the text from "OK" on. Report::line() replaces line
    // breaks with spaces, so one report is one line here.
    std::istringstream in(text);
    std::size_t index;
    int ok;
    std::string line;
    while (in >> index >> ok && std::getline(in >> std::ws, line)) lines[index] = {ok == 1, line};
  }
  std::size_t failed = 0;
  for (std::size_t i = 0; i < vIds.size(); ++i) {
    auto it = lines.find(i);
    if (it == lines.end()) {
      ++failed;
      vOut << "FAIL  " << vIds[i] << "  the worker checking it ended abnormally\n";
    } else {
      if (!it->second.first) ++failed;
      vOut << it->second.second << "\n";
    }
  }
  vOut << CourseCheck::summary(vIds.size(), failed) << "\n";
  // A worker that sent all its lines but then ended badly still fails the run, even when the
  // summary counts no failure.
  return failed == 0 && workersOk;
}

}  // namespace

std::vector<ClassDefinition> CheckCommand::classes() {
  std::vector<ClassDefinition> list{ClassDefinition::of<cModule>()};
  for (const auto& c : ActivityClasses::list()) list.push_back(c);
  return list;
}

std::string CheckCommand::description() const {
  return "Plays every activity module of the course in COURSE_FOLDER (each <id>/<id>.ovm), or\n"
         "the modules ID..., headless on a virtual clock: started as the menu starts them, with\n"
         "a random child at the screen (clicks on enabled buttons, drags from hot spots onto\n"
         "drop targets, typing on keypads and text fields) until the module hands over its\n"
         "result and leaves through \"pbNextActivity\". Prints a line per module, OK with its\n"
         "stars or FAIL with the error and the state it came in, and exits with 1 when any\n"
         "module fails.\n"
         "  --seed N       the random child's seed (default 1); the same seed plays the same\n"
         "  --limit-ms MS  virtual time a module may take to reach its result (default 1200000)\n"
         "  --jobs N       check in N processes at once (default 1)\n";
}

int CheckCommand::run(const std::vector<std::string>& vArgs, std::ostream& vOut,
                      std::ostream& vErr) const {
  CourseCheck::Options options;
  unsigned jobs = 1;
  std::vector<std::string> places;
  // Options and places may come in any order; the first place is the folder, the others are module
  // ids.
  for (std::size_t i = 0; i < vArgs.size(); ++i) {
    const std::string& a = vArgs[i];
    if (a == "--seed" || a == "--limit-ms" || a == "--jobs") {
      if (i + 1 >= vArgs.size()) {
        vErr << "check: " << a << " needs a value\n";
        return Usage;
      }
      // Advancing i here keeps the value from being read as a place in the next round.
      const std::string& v = vArgs[++i];
      const auto n = number(v, a == "--seed" ? 0 : 1);
      // The upper bound protects the casts below: with a 32-bit unsigned, 4294967296 would turn
      // into 0. Zero is accepted as a seed but not as a limit or a number of jobs.
      if (!n || *n > std::numeric_limits<unsigned>::max()) {
        vErr << "check: " << a << " takes a whole number" << (a == "--seed" ? "" : " above 0")
             << ", not \"" << v << "\"\n";
        return Usage;
      }
      if (a == "--seed")
        options.seed = static_cast<unsigned>(*n);
      else if (a == "--limit-ms")
        options.limitMs = static_cast<double>(*n);
      else
        jobs = static_cast<unsigned>(*n);
    } else if (a.starts_with("--")) {
      vErr << "check: unknown option " << a << "\n";
      return Usage;
    } else {
      places.push_back(a);
    }
  }
  if (places.empty()) {
    vErr << "check takes a COURSE_FOLDER\n";
    return Usage;
  }
  const std::string folder = places.front();
  std::vector<std::string> ids(places.begin() + 1, places.end());
  // Called even when ids are given, because it throws if the folder does not exist. Ids from the
  // command line are not compared with this list.
  const std::vector<std::string> all = CourseCheck::modules(folder);
  if (ids.empty()) ids = all;
  if (ids.empty()) throw Error("no activity modules (<id>/<id>.ovm) in " + folder);
  CourseCheck check(folder, classes(), options);
  // One job or one module is checked in this process. Otherwise there are no more workers than
  // modules: 8 jobs for 3 modules start 3.
  const bool ok = jobs > 1 && ids.size() > 1
                      ? runInJobs(check, ids, std::min<unsigned>(jobs, ids.size()), vOut)
                      : check.run(ids, vOut);
  return ok ? Ok : Failed;
}
