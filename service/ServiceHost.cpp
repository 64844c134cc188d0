// The HTTP side of the service: capped form bodies, JSON answers, ranged media files, and the
// hand-over of each command from the event loops to the workers.
#include "ServiceHost.h"

#include "Countries.h"
#include "Crypto.h"
#include "ServiceError.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Builds the parts of the service in its constructor, then listens, routes requests and answers
// them. A request reaches serve() on an event loop, which settles the client's address and the
// request id and picks a command, a media file, a parents' page or a refusal. Work that may wait
// on the database is posted to mWorkers, with the reply and the data it needs moved into the job.
// These answers leave through finish(), which also counts and logs them, while probes bypass it.
// bind() has to come before run(), and stop() makes run() return.
constexpr std::string_view kEndpoint = "/webService/default/index";
constexpr std::string_view kMediaPrefix = "/ovanmedia/";
constexpr const char* kJson = "application/json; charset=utf-8";

std::string failText(int vCode, const std::string& vMessage) {
  return nlohmann::json{{"status", "fail"}, {"result", {{"msg", vMessage}, {"error_code", vCode}}}}
      .dump();
}

// With no status given the answer is HTTP 200, even for a body from failText(): such a refusal is
// counted under its error code, but not among the HTTP errors, which start at 400.
HttpAnswer json(std::string vBody, int vStatus = 200) {
  HttpAnswer a;
  a.status = vStatus;
  a.contentType = kJson;
  a.body = std::move(vBody);
  return a;
}

HttpAnswer notFound() {
  HttpAnswer a;
  a.status = 404;
  a.contentType = "text/plain";
  a.body = "Not found\n";
  return a;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path part of a request target, %-escapes decoded; nothing when an escape is broken.
std::optional<std::string> decodedPath(std::string_view vTarget) {
  // The query is cut off before decoding, so an escaped question mark ("%3F") stays part of the
  // path.
  vTarget = vTarget.substr(0, vTarget.find_first_of("?#"));
  std::string out;
  out.reserve(vTarget.size());
  for (std::size_t i = 0; i < vTarget.size(); ++i) {
    if (vTarget[i] != '%') {
      out += vTarget[i];
      continue;
    }
    // Both digits must be there: for a "%4" at the end, i + 2 runs past the text and both values
    // become -1, which refuses the whole path. For "%2F" hi is 2 and lo is 15, giving 47, the
    // slash.
    int hi = i + 2 < vTarget.size() ? hexValue(vTarget[i + 1]) : -1;
    int lo = i + 2 < vTarget.size() ? hexValue(vTarget[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Steps over the two digits, so a decoded character is not decoded again: "%2541" gives "%41",
    // not "A".
    i += 2;
  }
  return out;
}

// A decimal number of a byte range; nothing when it is not one.
std::optional<std::uint64_t> rangeNumber(std::string_view v) {
  // Nineteen digits reach at most 9,999,999,999,999,999,999, which still fits 64 bits, so the sum
  // below cannot overflow. A longer number is refused, even one padded with zeros.
  if (v.empty() || v.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

// The steps follow use: the store, the vault and the mailer are dereferenced to build the
// commands, and the pool exists before the servers whose handlers post to it. When a step throws,
// the members already made are destroyed, the file lock among them.
ServiceHost::ServiceHost(const ServiceSettings& vSettings, CourseService::Clock vClock)
    : mSettings(vSettings),
      mProxies(vSettings.trustedProxies),
      mLog(RequestLog::formatOf(vSettings.logFormat)) {
  // Eight random bytes fill the 64 bits, the first ending up highest. requestId() adds its count
  // to this; the type is unsigned, so an overflow merely wraps.
  for (unsigned char b : Crypto::randomBytes(8)) mIdBase = (mIdBase << 8) | b;
  // A course description that cannot be read stops the start before anything is made.
  CourseActivities activities = mSettings.course.empty()
                                    ? CourseActivities::builtIn()
                                    : CourseActivities::load(mSettings.course.string());
  CourseOutline outline = mSettings.course.empty() ? CourseOutline::builtIn()
                                                   : CourseOutline::load(mSettings.course.string());
  // The data folder holds the database, the key and the outbox: only its owner reads it.
  if (!std::filesystem::exists(mSettings.dataDir)) {
    std::filesystem::create_directories(mSettings.dataDir);
    std::filesystem::permissions(mSettings.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
  mVault = std::make_unique<DigestVault>(mSettings.keyFile);
  // A SQLite file's service keeps the families, the used tokens and the failed sign-ins in its
  // memory: a second service on the file would go on taking a password the first has seen
  // changed. The lock is the system's own (flock), apart from SQLite's locks on the same file,
  // and goes with the process however it ends.
  if (std::string db = mSettings.databaseOrDefault();
      db.rfind("sqlite:", 0) == 0 && db.size() > 7) {
    // The prefix has 7 characters: "sqlite:/var/ovan.db" gives "/var/ovan.db". Any other kind of
    // database takes no lock here, and the descriptor stays -1.
    std::string file = db.substr(7);
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // O_CREAT makes the file but not its folder, so the folder comes first; a bare file name has
    // an empty parent and needs none.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    // On a first start the file is created here, empty, before the store opens it. O_CLOEXEC keeps
    // the descriptor, and with it the lock, from passing to a program the process might start.
    mDatabaseLock.fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mDatabaseLock.fd < 0) throw std::runtime_error(file + ": " + std::strerror(errno));
    // LOCK_NB makes a held lock fail at once instead of letting the start hang.
    if (::flock(mDatabaseLock.fd, LOCK_EX | LOCK_NB) != 0)
      throw std::runtime_error(file + ": the database is in use by another ovan-service");
  }
  // The shift turns megabytes into bytes: 64 becomes 67,108,864.
  mStore = std::make_unique<Store>(mSettings.databaseOrDefault(), mSettings.threads,
                                   Countries::seed(), mSettings.resultCacheMb << 20);
  mMailer = std::make_unique<Mailer>(Mailer::Config{mSettings.smtpUrl, mSettings.smtpUser,
                                                    mSettings.smtpPassword, mSettings.smtpFrom,
                                                    mSettings.outbox});
  mService = std::make_unique<CourseService>(
      CourseService::Config{mSettings.sharedKey, mSettings.appVersion, std::move(activities)},
      *mStore, *mVault, *mMailer, std::move(vClock));
  mParents = std::make_unique<ParentPages>(
      ParentPages::Config{std::move(outline), mSettings.parentsHttps}, *mService, *mStore, *mVault);
  // Without a media folder mMedia stays null, and serveMedia() answers 404 for the whole prefix.
  if (!mSettings.mediaDir.empty()) mMedia = std::make_unique<MediaFiles>(mSettings.mediaDir);

  // A worker that watches the queue holds a core: only where the loops leave one free.
  mWorkers =
      std::make_unique<WorkerPool>(mSettings.threads, coreCount() > loopCount(mSettings) ? 1 : 0);
  HttpServer::Limits limits;
  limits.loops = loopCount(mSettings);
  // On one core a loop that looks for work only delays the workers; on more, it saves the
  // wake-ups that cost AccountSync a sixth of its rate.
  if (coreCount() > 1) limits.spinTime = std::chrono::microseconds(50);
  limits.maxConnections = mSettings.maxConnections;
  limits.connectionsPerAddress = mSettings.connectionsPerAddress;
  limits.requestTime = mSettings.requestTime;
  limits.keepAliveTime = mSettings.keepAliveTime;
  limits.maxBodyBytes = mSettings.maxBodyBytes;
  // The cap is applied before the cast, so a huge setting becomes 65,536 and not a negative or
  // cut-off int.
  limits.backlog = static_cast<int>(std::min<std::size_t>(mSettings.queuedConnections, 1 << 16));
  // Behind a proxy every client comes from the proxy's address.
  if (!mProxies.empty())
    limits.unlimited = [this](const std::string& vAddress) { return mProxies.contains(vAddress); };
  mServer = std::make_unique<HttpServer>(limits,
                                         [this](HttpRequest&& vRequest, HttpServer::Reply vReply) {
                                           serve(std::move(vRequest), std::move(vReply));
                                         });
  if (mSettings.metricsPort >= 0) {
    // This listener has small limits of its own, apart from the settings, so probes and scrapes
    // here do not use up the clients' connections.
    HttpServer::Limits probes;
    probes.maxConnections = 64;
    probes.connectionsPerAddress = 64;
    mMetricsServer = std::make_unique<HttpServer>(
        probes, [this](HttpRequest&& vRequest, HttpServer::Reply vReply) {
          auto path = decodedPath(vRequest.target);
          if (!path || !serveProbe(*path, true, vReply)) vReply(notFound());
        });
  }
}

// A process that closes any descriptor of a file loses its fcntl locks on it, which SQLite uses.
// So this may run only once the store is gone. A value of -1 means that no file was opened.
ServiceHost::FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);
}

// Members are destroyed in reverse order, so both servers would go before the pool. Queued jobs
// hold replies and this object's pointer, so the workers are shut down here, while what they use
// still stands. The metrics thread is joined because destroying a joinable std::thread ends the
// program.
ServiceHost::~ServiceHost() {
  stop();
  if (mMetricsThread.joinable()) mMetricsThread.join();
  mWorkers->shutdown();
}

std::size_t ServiceHost::coreCount() {
  // A service pinned to a few cores (taskset, a container's CPU set) counts those, not the
  // machine's.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&cores));
  // hardware_concurrency() may answer 0 when it cannot tell, so at least one core is assumed.
  return std::max(1u, std::thread::hardware_concurrency());
}

// A setting of 0 means one loop per core. The constructor then finds no core to spare and gives
// the pool no watching worker; 2 loops on 4 cores would give it one.
std::size_t ServiceHost::loopCount(const ServiceSettings& vSettings) {
  return vSettings.loops != 0 ? vSettings.loops : coreCount();
}

// Binds the main listener first, then the metrics one. The text in where changes before the second
// bind, so that the error names the address that failed.
int ServiceHost::bind() {
  std::string where = mSettings.host + ":" + std::to_string(mSettings.port);
  try {
    int port = mServer->bind(mSettings.host, mSettings.port);
    if (mMetricsServer) {
      where = mSettings.metricsHost + ":" + std::to_string(mSettings.metricsPort);
      mMetricsPort = mMetricsServer->bind(mSettings.metricsHost, mSettings.metricsPort);
    }
    return port;
  } catch (const std::system_error& error) {
    if (error.code().value() == EADDRINUSE)
      throw std::runtime_error("cannot listen on " + where +
                               ": the port is in use (is another ovan-service running there?)");
    throw std::runtime_error("cannot listen on " + where + ": " +
                             std::strerror(error.code().value()));
  }
}

// Blocks the caller on the main server and gives the metrics server a thread of its own. Once the
// main server returns, the other is told to stop before the join, which would otherwise wait on a
// server still running.
bool ServiceHost::run() {
  if (mMetricsServer) mMetricsThread = std::thread([this] { mMetricsServer->run(); });
  mServer->run();
  if (mMetricsServer) mMetricsServer->stop();
  if (mMetricsThread.joinable()) mMetricsThread.join();
  return true;
}

void ServiceHost::stop() {
  mServer->stop();
  if (mMetricsServer) mMetricsServer->stop();
}

// Does not end run(): stop() has to follow. Only the main server is set to drain, but /readyz
// reads mDraining and so answers 503 on both listeners.
void ServiceHost::drain() {
  mDraining = true;
  mServer->setDraining(true);
}

// The flag is read first, so a draining service leaves the database alone.
bool ServiceHost::ready() {
  return !mDraining.load() && mStore->reachable();
}

std::string ServiceHost::requestId(const HttpRequest& vRequest, bool vFromProxy) {
  const std::string& given = vRequest.requestId;
  // The id goes back in a header and into the log, so only a short token of letters, digits and
  // "-_." is taken over. When the sender is not a listed proxy, plain starts false and no
  // character can turn it true.
  bool plain = vFromProxy && !given.empty() && given.size() <= 64;
  for (char c : given)
    plain = plain && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '-' || c == '_' || c == '.');
  if (plain) return given;
  // Sixteen hex digits and the closing zero. fetch_add gives concurrent callers different numbers,
  // so loops running side by side do not share an id.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(mIdBase + mNextId.fetch_add(1)));
  return text;
}

// The duration is taken and the status copied before the answer is moved into the reply. Time
// spent in the worker queue is included, since vStart dates from serve(). vKind must be a place in
// kKinds: record() bounds it, the log line does not.
void ServiceHost::finish(HttpServer::Reply& vReply, HttpAnswer vAnswer, const std::string& vId,
                         std::size_t vKind, std::chrono::steady_clock::time_point vStart,
                         const CourseService::Outcome& vOutcome) {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - vStart).count();
  int status = vAnswer.status;
  vAnswer.headers.emplace_back("X-Request-Id", vId);
  vReply(std::move(vAnswer));
  mMetrics.record(vKind, seconds, status, vOutcome.status, vOutcome.code);
  mLog.write(vId, ServiceMetrics::kKinds[vKind], status, vOutcome.status, vOutcome.code, seconds);
}

// True means that the reply was used or moved into a job; false leaves it whole, so the caller can
// still answer. The main listener passes false for vMetrics, and /metrics there goes on to the
// ordinary routing.
bool ServiceHost::serveProbe(const std::string& vPath, bool vMetrics, HttpServer::Reply& vReply) {
  auto text = [](int vStatus, std::string vBody, const char* vType = "text/plain") {
    HttpAnswer a;
    a.status = vStatus;
    a.contentType = vType;
    a.body = std::move(vBody);
    return a;
  };
  if (vPath == "/healthz") {
    vReply(text(200, "ok\n"));
  } else if (vPath == "/readyz") {
    // The database may take its time to answer: a worker asks it, never the loop.
    mWorkers->post([this, reply = std::move(vReply), text] {
      // Read when the job runs, so a drain begun while it was queued is reported as draining.
      if (mDraining.load())
        reply(text(503, "draining\n"));
      else
        reply(ready() ? text(200, "ready\n") : text(503, "database unreachable\n"));
    });
  } else if (vPath == "/metrics" && vMetrics) {
    vReply(text(200, metricsText(), "text/plain; version=0.0.4"));
  } else {
    return false;
  }
  return true;
}

// Adds the store's figures and the draining flag to the request counts. Each block goes through
// one buffer, and snprintf would cut anything beyond it without an error, so a longer block needs
// a larger buffer.
std::string ServiceHost::metricsText() {
  std::string out = mMetrics.text();
  char line[1024];
  auto pool = mStore->pool().usage();
  std::snprintf(line, sizeof line,
                "# HELP ovan_db_pool_connections The request workers' database connections.\n"
                "# TYPE ovan_db_pool_connections gauge\n"
                "ovan_db_pool_connections{state=\"size\"} %zu\n"
                "ovan_db_pool_connections{state=\"open\"} %zu\n"
                "ovan_db_pool_connections{state=\"leased\"} %zu\n"
                "# HELP ovan_db_pool_waits_total Leases that waited for a free connection.\n"
                "# TYPE ovan_db_pool_waits_total counter\n"
                "ovan_db_pool_waits_total %llu\n",
                pool.size, pool.open, pool.leased, static_cast<unsigned long long>(pool.waits));
  out += line;
  auto batches = mStore->batchCounts();
  if (!batches.empty())
    out +=
        "# HELP ovan_batch_size Requests that went to the database in one statement.\n"
        "# TYPE ovan_batch_size histogram\n";
  for (const auto& [name, counts] : batches) {
    // Prometheus buckets are cumulative, while sizes holds each bucket's own count, so total runs
    // on. Counts of 5, 3 and 1 in the first three come out as 5 for le="1", 8 for le="2" and 9 for
    // le="4".
    std::uint64_t total = 0;
    for (std::size_t b = 0; b < BatchCounts::kBuckets; ++b) {
      total += counts->sizes[b].load();
      if (b + 1 < BatchCounts::kBuckets)
        std::snprintf(line, sizeof line, "ovan_batch_size_bucket{batch=\"%s\",le=\"%zu\"} %llu\n",
                      name, std::size_t(1) << b, static_cast<unsigned long long>(total));
      else
        std::snprintf(line, sizeof line, "ovan_batch_size_bucket{batch=\"%s\",le=\"+Inf\"} %llu\n",
                      name, static_cast<unsigned long long>(total));
      out += line;
    }
    // The count reuses total, so it equals the +Inf bucket even if batches are added while the
    // text is written.
    std::snprintf(
        line, sizeof line,
        "ovan_batch_size_sum{batch=\"%s\"} %llu\novan_batch_size_count{batch=\"%s\"} %llu\n", name,
        static_cast<unsigned long long>(counts->jobs.load()), name,
        static_cast<unsigned long long>(total));
    out += line;
  }
  std::snprintf(line, sizeof line,
                "# HELP ovan_draining 1 once the service has been asked to stop.\n"
                "# TYPE ovan_draining gauge\n"
                "ovan_draining %d\n",
                mDraining.load() ? 1 : 0);
  out += line;
  return out;
}

// Runs on an event loop, so nothing here may wait on the database. A target with a broken escape
// leaves path empty and falls to the last two branches, 413 or 404.
void ServiceHost::serve(HttpRequest&& vRequest, HttpServer::Reply vReply) {
  auto start = std::chrono::steady_clock::now();
  auto path = decodedPath(vRequest.target);
  bool get = vRequest.method == "GET" || vRequest.method == "HEAD";
  // Probes come often and say nothing of the clients: they are neither counted nor logged.
  if (path && get && !vRequest.tooLarge && serveProbe(*path, false, vReply)) return;
  // Judged by the connection's own address, before the next step replaces it with the client's;
  // requestId() needs to know about the sender itself.
  bool fromProxy = mProxies.contains(vRequest.remoteAddress);
  if (fromProxy)
    vRequest.remoteAddress =
        mProxies.clientOf(vRequest.remoteAddress, vRequest.forwardedFor, vRequest.realIp);
  std::string id = requestId(vRequest, fromProxy);
  // The last three of the 14 names in kKinds are parents, media and other, so these places count
  // back from the end: 12 and 13. A new command has to go before them, or the indexes point at
  // wrong names.
  constexpr std::size_t kMedia = ServiceMetrics::kKinds.size() - 2;
  constexpr std::size_t kOther = ServiceMetrics::kKinds.size() - 1;
  if (path && vRequest.method == "POST" && *path == kEndpoint) {
    serveCommand(std::move(vRequest), std::move(vReply), std::move(id), start);
  } else if (path && get && path->compare(0, kMediaPrefix.size(), kMediaPrefix) == 0) {
    HttpAnswer a = serveMedia(vRequest, path->substr(kMediaPrefix.size()));
    finish(vReply, std::move(a), id, kMedia, start, {});
  } else if (path && ParentPages::owns(*path)) {
    // The pages read the store: they run on a worker, as the commands do.
    mWorkers->post([this, request = std::move(vRequest), path = std::move(*path),
                    reply = std::move(vReply), id = std::move(id), start]() mutable {
      constexpr std::size_t kPages = ServiceMetrics::kKinds.size() - 3;
      try {
        // answer() is evaluated before finish() is entered, so when it throws the reply is still
        // unused and the catch can send the 500.
        finish(reply, mParents->answer(request, path), id, kPages, start, {"page", 0});
      } catch (const std::exception& error) {
        std::cerr << "ovan-service: a parents' page failed: " << error.what() << "\n";
        HttpAnswer failed;
        failed.status = 500;
        failed.contentType = "text/plain";
        failed.body = "The service could not complete the request. Please try again later.\n";
        failed.headers = {{"Cache-Control", "no-store"}};
        finish(reply, std::move(failed), id, kPages, start, {"fail", 0});
      }
    });
  } else if (vRequest.tooLarge) {
    finish(vReply, json(failText(ServiceError::Malformed, "The request is too large."), 413), id,
           kOther, start, {"fail", ServiceError::Malformed});
  } else {
    finish(vReply, notFound(), id, kOther, start, {"not_found", 0});
  }
}

// Parses the form on the loop, then answers at once or posts a job. Refusals before that count as
// "other", because the command's name is unknown until the form has been read.
void ServiceHost::serveCommand(HttpRequest&& vRequest, HttpServer::Reply vReply, std::string vId,
                               std::chrono::steady_clock::time_point vStart) {
  constexpr std::size_t kOther = ServiceMetrics::kKinds.size() - 1;
  const CourseService::Outcome malformed{"fail", ServiceError::Malformed};
  if (vRequest.tooLarge) {
    finish(vReply, json(failText(ServiceError::Malformed, "The request is too large."), 413), vId,
           kOther, vStart, malformed);
    return;
  }
  // A reference into vRequest that the catch below still reads, so the content type must not be
  // moved out before then.
  const std::string& type = vRequest.contentType;
  FormFields fields;
  try {
    if (type.rfind("multipart/form-data", 0) == 0) {
      // Two failures are kept apart: an empty result is a body that could not be read, and
      // std::invalid_argument goes to the catch.
      auto parts = FormFields::parseMultipart(vRequest.body, FormFields::boundaryOf(type));
      if (!parts) {
        finish(vReply,
               json(failText(ServiceError::Malformed, "The request body could not be read."), 400),
               vId, kOther, vStart, malformed);
        return;
      }
      fields = std::move(*parts);
    } else if (type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0) {
      fields = FormFields::parseUrlEncoded(vRequest.body);
    } else {
      finish(vReply,
             json(failText(ServiceError::Malformed,
                           "The request must be a form: application/x-www-form-urlencoded "
                           "or multipart/form-data.")),
             vId, kOther, vStart, malformed);
      return;
    }
  } catch (const std::invalid_argument& error) {
    bool multipart = type.rfind("multipart/form-data", 0) == 0;
    finish(vReply,
           json(failText(ServiceError::Malformed,
                         multipart ? "The request has too many fields." : error.what())),
           vId, kOther, vStart, malformed);
    return;
  }
  // The kind is worked out before fields moves into the job. A form without a command gives an
  // empty name, which counts as "other".
  auto command = fields.get("Command");
  std::size_t kind = ServiceMetrics::kindOf(command ? *command : std::string_view());
  // What needs no database is answered here, which saves the worker its wake-up and the loop its
  // turn between the two.
  CourseService::Outcome now;
  // An empty result means that the command still has to run, so fields and the address are kept
  // whole for the job below.
  if (auto answered = mService->answerNow(fields, vRequest.remoteAddress, &now)) {
    finish(vReply, json(std::move(*answered)), vId, kind, vStart, now);
    return;
  }
  // The command may wait on the database: it runs on a worker, and the loop goes on.
  mWorkers->post([this, fields = std::move(fields), address = std::move(vRequest.remoteAddress),
                  reply = std::move(vReply), id = std::move(vId), kind, vStart]() mutable {
    CourseService::Outcome outcome;
    HttpAnswer answer;
    try {
      answer = json(mService->handle(fields, address, &outcome));
    } catch (const std::exception&) {
      // handle() may have filled the outcome before it threw; overwriting it keeps the counts and
      // the log in line with the 500.
      outcome = {"fail", ServiceError::Unavailable};
      answer = json(failText(ServiceError::Unavailable,
                             "The service could not complete the request. Please try again later."),
                    500);
    }
    // Stands outside the try, so both the normal answer and the failure leave through this one
    // call.
    finish(reply, std::move(answer), id, kind, vStart, outcome);
  });
}

// Opens the file on the loop and hands its descriptor over in the answer. Until the last step the
// descriptor belongs to this method, so an early return after a successful open has to close it.
HttpAnswer ServiceHost::serveMedia(const HttpRequest& vRequest, const std::string& vPath) {
  auto file = mMedia ? mMedia->resolve(vPath) : std::nullopt;
  int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  // No media folder, a path that does not resolve and a file that cannot be opened all give the
  // same 404.
  if (fd < 0) return notFound();
  struct stat info {};
  // Asking the open descriptor, not the path, ties the size and the ETag to the very file that is
  // sent, even if the path is replaced meanwhile.
  off_t size = ::fstat(fd, &info) == 0 ? info.st_size : -1;
  if (size < 0) {
    ::close(fd);
    HttpAnswer failed;
    failed.status = 500;
    return failed;
  }
  auto total = static_cast<std::uint64_t>(size);
  HttpAnswer a;
  a.contentType = MediaFiles::contentType(*file);
  a.headers.emplace_back("Accept-Ranges", "bytes");
  a.headers.emplace_back("ETag", MediaFiles::etag(info));
  a.headers.emplace_back("Last-Modified", MediaFiles::lastModified(info));
  a.fileLength = total;
  std::string_view range = vRequest.range;
  // Several ranges at once, a range not written as bytes, or one whose If-Range names another
  // version of the file are answered with the whole file, which the HTTP rules allow.
  if (range.rfind("bytes=", 0) == 0 && range.find(',') == std::string_view::npos &&
      MediaFiles::rangeApplies(vRequest.ifRange, info)) {
    range.remove_prefix(6);
    auto dash = range.find('-');
    auto from = dash == std::string_view::npos ? std::nullopt : rangeNumber(range.substr(0, dash));
    auto to = dash == std::string_view::npos ? std::nullopt : rangeNumber(range.substr(dash + 1));
    // Accepts "5-9", "5-" and "-5". A side may be empty but not unreadable, and not both may be
    // empty: "5-x" and "-" leave the answer as the whole file.
    bool wellFormed = dash != std::string_view::npos && (from || to) && (dash == 0 || from) &&
                      (dash + 1 == range.size() || to);
    if (wellFormed) {
      std::uint64_t first = 0;
      std::uint64_t length = 0;
      bool satisfiable = total > 0;
      if (!from) {  // the last `to` bytes
        satisfiable = satisfiable && *to > 0;
        // Of 1,000 bytes, "-200" gives length 200 from offset 800. Asking for more than there is,
        // as "-5000", gives the whole file from offset 0.
        length = std::min(total, *to);
        first = total - length;
      } else {
        first = *from;
        satisfiable = satisfiable && first < total && (!to || *from <= *to);
        // An end past the file is cut back: "900-2000" of 1,000 bytes ends at 999, with length
        // 100. For an empty file total - 1 wraps round, but satisfiable is already false, so the
        // length stays 0.
        std::uint64_t last = !to ? total - 1 : std::min(total - 1, *to);
        length = satisfiable ? last - first + 1 : 0;
      }
      if (!satisfiable) {
        ::close(fd);
        HttpAnswer refused;
        refused.status = 416;
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
        return refused;
      }
      a.status = 206;
      a.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(first + length - 1) + "/" +
                                                  std::to_string(total));
      a.fileOffset = first;
      a.fileLength = length;
    }
  }
  a.file = fd;
  return a;
}
