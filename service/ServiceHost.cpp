// The HTTP side of the service: capped form bodies, JSON answers, ranged media files, and the
// hand-over of each command from the event loops to the workers.
#include "ServiceHost.h"

#include "Countries.h"
#include "ServiceError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr std::string_view kEndpoint = "/webService/default/index";
constexpr std::string_view kMediaPrefix = "/ovanmedia/";
constexpr const char* kJson = "application/json; charset=utf-8";

std::string failText(int vCode, const std::string& vMessage) {
  return nlohmann::json{{"status", "fail"}, {"result", {{"msg", vMessage}, {"error_code", vCode}}}}
      .dump();
}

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
  vTarget = vTarget.substr(0, vTarget.find_first_of("?#"));
  std::string out;
  out.reserve(vTarget.size());
  for (std::size_t i = 0; i < vTarget.size(); ++i) {
    if (vTarget[i] != '%') {
      out += vTarget[i];
      continue;
    }
    int hi = i + 2 < vTarget.size() ? hexValue(vTarget[i + 1]) : -1;
    int lo = i + 2 < vTarget.size() ? hexValue(vTarget[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// A decimal number of a byte range; nothing when it is not one.
std::optional<std::uint64_t> rangeNumber(std::string_view v) {
  if (v.empty() || v.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

ServiceHost::ServiceHost(const ServiceSettings& vSettings, CourseService::Clock vClock)
    : mSettings(vSettings) {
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
  if (!mSettings.mediaDir.empty()) mMedia = std::make_unique<MediaFiles>(mSettings.mediaDir);

  mWorkers = std::make_unique<WorkerPool>(mSettings.threads);
  HttpServer::Limits limits;
  limits.loops =
      mSettings.loops != 0 ? mSettings.loops : std::max(1u, std::thread::hardware_concurrency());
  limits.maxConnections = mSettings.maxConnections;
  limits.connectionsPerAddress = mSettings.connectionsPerAddress;
  limits.requestTime = mSettings.requestTime;
  limits.keepAliveTime = mSettings.keepAliveTime;
  limits.maxBodyBytes = mSettings.maxBodyBytes;
  limits.backlog = static_cast<int>(std::min<std::size_t>(mSettings.queuedConnections, 1 << 16));
  mServer = std::make_unique<HttpServer>(limits,
                                         [this](HttpRequest&& vRequest, HttpServer::Reply vReply) {
                                           serve(std::move(vRequest), std::move(vReply));
                                         });
}

ServiceHost::~ServiceHost() {
  stop();
  mWorkers->shutdown();
}

int ServiceHost::bind() {
  std::string where = mSettings.host + ":" + std::to_string(mSettings.port);
  try {
    return mServer->bind(mSettings.host, mSettings.port);
  } catch (const std::system_error& error) {
    if (error.code().value() == EADDRINUSE)
      throw std::runtime_error("cannot listen on " + where +
                               ": the port is in use (is another ovan-service running there?)");
    throw std::runtime_error("cannot listen on " + where + ": " +
                             std::strerror(error.code().value()));
  }
}

bool ServiceHost::run() {
  mServer->run();
  return true;
}

void ServiceHost::stop() {
  mServer->stop();
}

void ServiceHost::serve(HttpRequest&& vRequest, HttpServer::Reply vReply) {
  auto path = decodedPath(vRequest.target);
  bool get = vRequest.method == "GET" || vRequest.method == "HEAD";
  if (path && vRequest.method == "POST" && *path == kEndpoint) {
    serveCommand(std::move(vRequest), std::move(vReply));
  } else if (path && get && path->compare(0, kMediaPrefix.size(), kMediaPrefix) == 0) {
    vReply(serveMedia(vRequest, path->substr(kMediaPrefix.size())));
  } else if (path && ParentPages::owns(*path)) {
    // The pages read the store: they run on a worker, as the commands do.
    mWorkers->post(
        [this, request = std::move(vRequest), path = std::move(*path), reply = std::move(vReply)] {
          try {
            reply(mParents->answer(request, path));
          } catch (const std::exception& error) {
            std::cerr << "ovan-service: a parents' page failed: " << error.what() << "\n";
            HttpAnswer failed;
            failed.status = 500;
            failed.contentType = "text/plain";
            failed.body = "The service could not complete the request. Please try again later.\n";
            failed.headers = {{"Cache-Control", "no-store"}};
            reply(std::move(failed));
          }
        });
  } else if (vRequest.tooLarge) {
    vReply(json(failText(ServiceError::Malformed, "The request is too large."), 413));
  } else {
    vReply(notFound());
  }
}

void ServiceHost::serveCommand(HttpRequest&& vRequest, HttpServer::Reply vReply) {
  if (vRequest.tooLarge) {
    vReply(json(failText(ServiceError::Malformed, "The request is too large."), 413));
    return;
  }
  const std::string& type = vRequest.contentType;
  FormFields fields;
  try {
    if (type.rfind("multipart/form-data", 0) == 0) {
      auto parts = FormFields::parseMultipart(vRequest.body, FormFields::boundaryOf(type));
      if (!parts) {
        vReply(json(failText(ServiceError::Malformed, "The request body could not be read."), 400));
        return;
      }
      fields = std::move(*parts);
    } else if (type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0) {
      fields = FormFields::parseUrlEncoded(vRequest.body);
    } else {
      vReply(json(failText(ServiceError::Malformed,
                           "The request must be a form: application/x-www-form-urlencoded "
                           "or multipart/form-data.")));
      return;
    }
  } catch (const std::invalid_argument& error) {
    bool multipart = type.rfind("multipart/form-data", 0) == 0;
    vReply(json(failText(ServiceError::Malformed,
                         multipart ? "The request has too many fields." : error.what())));
    return;
  }
  // The command may wait on the database: it runs on a worker, and the loop goes on.
  mWorkers->post([this, fields = std::move(fields), address = std::move(vRequest.remoteAddress),
                  reply = std::move(vReply)] {
    try {
      reply(json(mService->handle(fields, address)));
    } catch (const std::exception&) {
      reply(json(failText(ServiceError::Unavailable,
                          "The service could not complete the request. Please try again later."),
                 500));
    }
  });
}

HttpAnswer ServiceHost::serveMedia(const HttpRequest& vRequest, const std::string& vPath) {
  auto file = mMedia ? mMedia->resolve(vPath) : std::nullopt;
  int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return notFound();
  struct stat info {};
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
    bool wellFormed = dash != std::string_view::npos && (from || to) && (dash == 0 || from) &&
                      (dash + 1 == range.size() || to);
    if (wellFormed) {
      std::uint64_t first = 0;
      std::uint64_t length = 0;
      bool satisfiable = total > 0;
      if (!from) {  // the last `to` bytes
        satisfiable = satisfiable && *to > 0;
        length = std::min(total, *to);
        first = total - length;
      } else {
        first = *from;
        satisfiable = satisfiable && first < total && (!to || *from <= *to);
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
