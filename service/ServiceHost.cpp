// The HTTP side of the service: reading capped form bodies, JSON answers, ranged media files.
#include "ServiceHost.h"

#include "BoundedThreadPool.h"
#include "Countries.h"
#include "ServiceError.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kEndpoint = "/webService/default/index";
constexpr const char* kMediaPrefix = "/ovanmedia/";
constexpr const char* kJson = "application/json; charset=utf-8";
// How far past the cap a refused body is still read, as a multiple of the cap.
constexpr std::size_t kDrainFactor = 4;

std::string failText(int vCode, const std::string& vMessage) {
  return nlohmann::json{{"status", "fail"}, {"result", {{"msg", vMessage}, {"error_code", vCode}}}}
      .dump();
}

// A file shared by the chunks of one media answer; closed when the answer is done.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ServiceHost::ServiceHost(const ServiceSettings& vSettings, CourseService::Clock vClock)
    : mSettings(vSettings) {
  // A course description that cannot be read stops the start before anything is made.
  CourseActivities activities = mSettings.course.empty()
                                    ? CourseActivities::builtIn()
                                    : CourseActivities::load(mSettings.course.string());
  // The data folder holds the database, the key and the outbox: only its owner reads it.
  if (!std::filesystem::exists(mSettings.dataDir)) {
    std::filesystem::create_directories(mSettings.dataDir);
    std::filesystem::permissions(mSettings.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
  mVault = std::make_unique<DigestVault>(mSettings.keyFile);
  mStore = std::make_unique<Store>(mSettings.databaseOrDefault(), mSettings.threads,
                                   Countries::seed(), mSettings.resultCacheMb << 20);
  mMailer = std::make_unique<Mailer>(Mailer::Config{mSettings.smtpUrl, mSettings.smtpUser,
                                                    mSettings.smtpPassword, mSettings.smtpFrom,
                                                    mSettings.outbox});
  mService = std::make_unique<CourseService>(
      CourseService::Config{mSettings.sharedKey, mSettings.appVersion, std::move(activities)},
      *mStore, *mVault, *mMailer, std::move(vClock));
  if (!mSettings.mediaDir.empty()) mMedia = std::make_unique<MediaFiles>(mSettings.mediaDir);

  std::size_t threads = mSettings.threads;
  std::size_t queue = mSettings.queuedConnections;
  mServer.new_task_queue = [threads, queue] { return new BoundedThreadPool(threads, queue); };
  mServer.set_payload_max_length(mSettings.maxBodyBytes);
  mServer.set_keep_alive_max_count(100);
  mServer.set_keep_alive_timeout(2);
  mServer.set_read_timeout(10);
  mServer.set_write_timeout(10);
  mServer.set_tcp_nodelay(true);
  // SO_REUSEADDR alone lets a restarted service bind while the old connections linger, and still
  // fails when another program listens on the port. The library's default, SO_REUSEPORT, would
  // let a second service share the port and take half of its connections.
  mServer.set_socket_options([this](socket_t vSocket) {
    int yes = 1;
    ::setsockopt(vSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    mListenSocket = vSocket;
  });
  mServer.Post(kEndpoint,
               [this](const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader) { serveCommand(req, res, reader); });
  mServer.Get(
      std::string(kMediaPrefix) + "(.*)",
      [this](const httplib::Request& req, httplib::Response& res) { serveMedia(req, res); });
  mServer.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413)
      res.set_content(failText(ServiceError::Malformed, "The request is too large."), kJson);
  });
  mServer.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(failText(ServiceError::Unavailable,
                                 "The service could not complete the request. Please try again "
                                 "later."),
                        kJson);
      });
}

ServiceHost::~ServiceHost() {
  stop();
}

int ServiceHost::bind() {
  errno = 0;
  int port = mSettings.port == 0 ? mServer.bind_to_any_port(mSettings.host)
             : mServer.bind_to_port(mSettings.host, mSettings.port) ? mSettings.port
                                                                    : -1;
  std::string where = mSettings.host + ":" + std::to_string(mSettings.port);
  if (port < 0 && errno == EADDRINUSE)
    throw std::runtime_error("cannot listen on " + where +
                             ": the port is in use (is another ovan-service running there?)");
  if (port < 0)
    throw std::runtime_error("cannot listen on " + where +
                             (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
  // The library listens with a backlog of 5: many clients connecting at once would see their
  // handshakes dropped and retried a second later. Listening again only widens the backlog.
  if (mListenSocket >= 0 && ::listen(mListenSocket, SOMAXCONN) != 0)
    throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
  return port;
}

bool ServiceHost::run() {
  return mServer.listen_after_bind();
}

void ServiceHost::stop() {
  mServer.stop();
}

void ServiceHost::serveCommand(const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) {
  const std::size_t cap = mSettings.maxBodyBytes;
  // A body over the cap is still read, up to a bound, and dropped: closing a connection whose
  // body is still coming makes the client's system reset it, and the client would never see the
  // 413. A larger body is not worth reading; the connection closes after the answer.
  const std::size_t drainBound = cap * kDrainFactor;
  std::size_t declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
  bool tooLarge = declared > cap;
  FormFields fields;
  bool readable = true;
  std::size_t total = 0;
  // Counts every byte against the cap; past it the bytes are dropped until the bound.
  auto within = [&](std::size_t vLength) {
    total += vLength;
    if (total > cap) tooLarge = true;
    return total <= drainBound;
  };
  if (tooLarge) {
    // The library reads and drops a declared length over its limit by itself.
    if (declared <= drainBound)
      reader([](const char*, std::size_t) { return true; });
    else
      res.set_header("Connection", "close");
  } else if (req.is_multipart_form_data()) {
    std::vector<std::pair<std::string, std::string>> parts;
    bool tooManyParts = false;
    readable = reader(
        [&](const httplib::MultipartFormData& part) {
          if (parts.size() == FormFields::kMaxFields) {
            tooManyParts = true;
            return false;
          }
          parts.emplace_back(part.name, "");
          return true;
        },
        [&](const char* data, std::size_t length) {
          if (!within(length)) return false;
          if (!tooLarge && !parts.empty()) parts.back().second.append(data, length);
          return true;
        });
    if (tooManyParts) {
      res.set_content(failText(ServiceError::Malformed, "The request has too many fields."), kJson);
      return;
    }
    for (auto& [name, value] : parts) fields.add(std::move(name), std::move(value));
  } else {
    std::string type = req.get_header_value("Content-Type");
    if (!type.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0) {
      res.set_content(failText(ServiceError::Malformed,
                               "The request must be a form: application/x-www-form-urlencoded "
                               "or multipart/form-data."),
                      kJson);
      return;
    }
    std::string body;
    body.reserve(std::min(declared, cap));
    readable = reader([&](const char* data, std::size_t length) {
      if (!within(length)) return false;
      if (!tooLarge) body.append(data, length);
      return true;
    });
    if (readable && !tooLarge) {
      try {
        fields = FormFields::parseUrlEncoded(body);
      } catch (const std::invalid_argument& error) {
        res.set_content(failText(ServiceError::Malformed, error.what()), kJson);
        return;
      }
    }
  }
  if (tooLarge) {
    if (total > drainBound) res.set_header("Connection", "close");
    res.status = 413;
    res.set_content(failText(ServiceError::Malformed, "The request is too large."), kJson);
    return;
  }
  if (!readable) {
    res.status = 400;
    res.set_content(failText(ServiceError::Malformed, "The request body could not be read."),
                    kJson);
    return;
  }
  res.set_content(mService->handle(fields, req.remote_addr), kJson);
}

void ServiceHost::serveMedia(const httplib::Request& req, httplib::Response& res) {
  auto file = mMedia ? mMedia->resolve(req.matches[1]) : std::nullopt;
  int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    res.status = 404;
    res.set_content("Not found\n", "text/plain");
    return;
  }
  auto open = std::make_shared<OpenFile>();
  open->fd = fd;
  off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) {
    res.status = 500;
    return;
  }
  auto total = static_cast<std::size_t>(size);
  std::size_t first = 0;
  std::size_t length = total;
  res.set_header("Accept-Ranges", "bytes");
  // The server library would slice the answer by the Range header without checking it against
  // the file's size; the range is checked here and the library is given none. The request object
  // is the library's own non-const local, so changing it is defined.
  auto& ranges = const_cast<httplib::Request&>(req).ranges;
  if (ranges.size() == 1) {
    auto [from, to] = ranges[0];
    bool satisfiable = total > 0;
    if (from < 0) {  // the last `to` bytes
      satisfiable = satisfiable && to > 0;
      length = std::min(total, static_cast<std::size_t>(std::max<ssize_t>(to, 0)));
      first = total - length;
    } else {
      first = static_cast<std::size_t>(from);
      std::size_t last = to < 0 ? total - 1 : std::min(total - 1, static_cast<std::size_t>(to));
      satisfiable = satisfiable && first < total && (to < 0 || from <= to);
      length = satisfiable ? last - first + 1 : 0;
    }
    if (!satisfiable) {
      ranges.clear();
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(total));
      return;
    }
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                        std::to_string(first + length - 1) + "/" +
                                        std::to_string(total));
  }
  // Several ranges at once are answered with the whole file, which the HTTP rules allow.
  ranges.clear();
  res.set_content_provider(
      length, MediaFiles::contentType(*file),
      [open, first](std::size_t offset, std::size_t want, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        std::size_t n = std::min(want, sizeof buffer);
        ssize_t got = ::pread(open->fd, buffer, n, static_cast<off_t>(first + offset));
        if (got <= 0) return false;
        return sink.write(buffer, static_cast<std::size_t>(got));
      });
}
