// The player's request texts, built with OpenSSL through the service's own crypto helpers.
#include "ServiceClient.h"

#include "Crypto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

// Signs form requests for the service, posts them over loopback and parses the JSON answers. The
// command methods go through call(), which puts envelope() before the command's fields, sends them
// with post() and repeats with a corrected clock offset while the service answers time_sync. The
// public digest and parentId act as the session: signUp() and signIn() set the digest before they
// call, because envelope() hashes it, and a good signIn() stores the parent that later envelopes
// name.
ServiceClient::ServiceClient(int vPort, Clock vClock)
    : http("127.0.0.1", vPort), mClock(vClock), mPort(vPort) {
  // Calling an empty std::function throws, so envelope() needs a clock from the start.
  if (!mClock)
    mClock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  http.set_read_timeout(30);
}

std::string ServiceClient::digestOf(const std::string& vPassword) {
  return Crypto::sha256Hex(vPassword);
}

// Four activities make a unit and four units a level, all counted from 1. Index 17 gives unit 17 /
// 4 + 1 = 5, level (5 + 3) / 4 = 2 and activity 17 % 4 + 1 = 2, so LVL02_U05A02.
std::string ServiceClient::activityId(int vIndex) {
  int unit = vIndex / 4 + 1;
  char id[32];
  std::snprintf(id, sizeof id, "LVL%02d_U%02dA%02d", (unit + 3) / 4, unit, vIndex % 4 + 1);
  return id;
}

// The clock is read once, since a reading may move it and the token must hash the same time text
// that xNow carries. Without a digest the word "null" is hashed in its place. Tests change xNow
// and xToken by index, so these must stay first and second.
ServiceClient::Fields ServiceClient::envelope(const std::string& vCommand) const {
  std::string now = std::to_string(mClock() + deltaTime);
  return {{"xNow", now},
          {"xToken", Crypto::sha256Hex(digest.value_or("null") + now)},
          {"parent_id", std::to_string(parentId)},
          {"Command", vCommand}};
}

std::string ServiceClient::postFrom(const std::string& vBody) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  // The port stays 0, so bind() fixes the source address and the system picks a free port.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(mPort));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect from " + source);
  }
  std::string request =
      "POST /webService/default/index HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(vBody.size()) + "\r\nConnection: close\r\n\r\n" + vBody;
  // send() may take a part only, so the loop goes on from what was sent. MSG_NOSIGNAL turns a
  // closed connection into an error instead of a signal that would end the test process.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[16384];
  // The request asks for "Connection: close", so the end of the stream marks the end of the
  // answer.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  auto body = answer.find("\r\n\r\n");
  if (answer.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos)
    throw std::runtime_error("no answer from the service to " + source);
  return answer.substr(body + 4);
}

nlohmann::json ServiceClient::post(const Fields& vFields) {
  if (!source.empty()) {
    std::string body;
    for (const auto& [k, v] : vFields)
      body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(k) + "=" +
              httplib::detail::encode_query_param(v);
    return nlohmann::json::parse(postFrom(body));
  }
  // Params is a multimap: a field given twice is sent twice, which the test of a doubled parent_id
  // needs.
  httplib::Params params;
  for (const auto& [k, v] : vFields) params.emplace(k, v);
  auto res = http.Post("/webService/default/index", params);
  if (!res) throw std::runtime_error("no answer from the service");
  if (res->status != 200)
    throw std::runtime_error("HTTP status " + std::to_string(res->status) + ": " + res->body);
  return nlohmann::json::parse(res->body);
}

nlohmann::json ServiceClient::call(const std::string& vCommand, const Fields& vFields) {
  timeSyncRounds = 0;
  // Each round signs anew, because a changed offset changes both the time and the token. At most
  // three requests go out; a third time_sync is returned to the caller.
  for (;;) {
    Fields fields = envelope(vCommand);
    fields.insert(fields.end(), vFields.begin(), vFields.end());
    nlohmann::json answer = post(fields);
    if (answer.value("status", "") != "time_sync" || timeSyncRounds == 2) return answer;
    ++timeSyncRounds;
    deltaTime += answer["result"]["time_diff"].get<std::int64_t>();
  }
}

nlohmann::json ServiceClient::signUp(const std::string& vEmail, const std::string& vPassword,
                                     const std::string& vSharedKey) {
  digest = digestOf(vPassword);
  return call("SignUp", {{"email", vEmail},
                         {"password", Crypto::aes128EcbEncryptHex(vSharedKey, *digest)},
                         {"first_name", "Ada"},
                         {"last_name", "Lovelace"},
                         {"country_id", "19"}});
}

nlohmann::json ServiceClient::signIn(const std::string& vEmail, const std::string& vPassword) {
  digest = digestOf(vPassword);
  auto answer = call("SignIn", {{"email", vEmail}});
  if (answer["status"] == "success" || answer["status"] == "password_update")
    parentId = answer["result"]["parent_id"].get<std::int64_t>();
  return answer;
}

// Needs a digest from an earlier sign-in: its first 16 characters are the AES-128 key for the new
// one. The digest is replaced after success only, as the request itself must be signed with the
// old one.
nlohmann::json ServiceClient::changePassword(const std::string& vEmail,
                                             const std::string& vNewPassword) {
  std::string fresh = digestOf(vNewPassword);
  auto answer = call("ChangePassword",
                     {{"email", vEmail},
                      {"new_password", Crypto::aes128EcbEncryptHex(digest->substr(0, 16), fresh)}});
  if (answer["status"] == "success") digest = fresh;
  return answer;
}

nlohmann::json ServiceClient::resultSync(std::int64_t vChildId, const nlohmann::json& vResult) {
  return call("ResultSync", {{"child_id", std::to_string(vChildId)}, {"result", vResult.dump()}});
}

// The child is named Kim and counts in later AccountSync answers. signIn() must follow signUp(),
// whose answer brings no parentId.
std::int64_t ServiceClient::newParentWithChild(const std::string& vEmail,
                                               const std::string& vPassword) {
  if (signUp(vEmail, vPassword)["status"] != "success" ||
      signIn(vEmail, vPassword)["status"] != "success")
    throw std::runtime_error("sign-up of " + vEmail + " failed");
  auto child = call("CreateChild", {{"child_full_name", "Kim"}});
  if (child["status"] != "success") throw std::runtime_error("CreateChild failed: " + child.dump());
  return child["result"]["id"].get<std::int64_t>();
}
