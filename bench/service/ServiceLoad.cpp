// Load client for ovan-service (and for a static file server to compare with): many concurrent
// keep-alive clients for a fixed time, printing requests per second, p50, p99 and errors.
#include "Crypto.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using json = nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8642;
  int clients = 64;
  int seconds = 10;
  int parents = 10000;
  std::vector<std::string> modes = {"AccountSync", "ResultSync", "ResultSyncWrite"};
  std::string staticPath;  // when set: GET this path instead of the service's commands
};

// A parent of the benchmark: its digest, child, the next request time it may use (each time is
// one token, taken once by the service) and its result list.
struct Parent {
  std::string email;
  std::string digest;
  std::int64_t id = 0;
  std::int64_t child = 0;
  std::int64_t nextTime = 0;
  // The result list as a form field, encoded once: a newer timestamp is written over the old one
  // in place (stampAt), so that the client's own work stays small beside the service's.
  std::string resultField;
  std::vector<std::size_t> stampAt;
  std::mutex lock;
};

// The key before each entry's timestamp in an encoded list, and the encoded timestamp's length
// ("2024-05-01%2012%3A00%3A00").
constexpr std::string_view kStampKey = "%22timestamp%22%3A%22";
constexpr std::size_t kStampSize = 25;

std::int64_t wallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void encodeValue(std::string_view vValue, std::string& vOut) {
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : vValue) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      vOut += static_cast<char>(c);
    } else {
      vOut += '%';
      vOut += kHex[c >> 4];
      vOut += kHex[c & 15];
    }
  }
}

std::string encode(const std::vector<std::pair<std::string, std::string>>& vFields) {
  std::string out;
  for (const auto& [k, v] : vFields) {
    if (!out.empty()) out += '&';
    out += k;
    out += '=';
    encodeValue(v, out);
  }
  return out;
}

// vKeepResult false: the caller needs only the status of a "success" answer, which is then not
// parsed, so that the client's own work stays small beside the service's. The service writes
// JSON without spaces, so a success answer holds this text.
// vMs grows by the time of the exchange alone: from sending the request to the whole answer.
// vEncoded: fields already encoded, sent after vFields.
json post(httplib::Client& vHttp, std::vector<std::pair<std::string, std::string>> vFields,
          bool vKeepResult, double& vMs, const std::string& vEncoded) {
  std::string body = encode(vFields);
  if (!vEncoded.empty()) body += '&' + vEncoded;
  auto begin = Steady::now();
  auto res = vHttp.Post("/webService/default/index", body, "application/x-www-form-urlencoded");
  vMs += std::chrono::duration<double, std::milli>(Steady::now() - begin).count();
  // A failed exchange reads as an answer of its own, so that the report can name it.
  if (!res) return {{"status", "no answer: " + httplib::to_string(res.error())}};
  if (res->status != 200) return {{"status", "HTTP " + std::to_string(res->status)}};
  if (!vKeepResult && res->body.find(R"("status":"success")") != std::string::npos &&
      !res->body.empty() && res->body.back() == '}')
    return {{"status", "success"}};
  return json::parse(res->body, nullptr, false);
}

// The envelope with the parent's next unused time; false when the parent has none left now.
bool envelope(Parent& vParent, const std::string& vCommand,
              std::vector<std::pair<std::string, std::string>>& vFields) {
  std::lock_guard guard(vParent.lock);
  std::int64_t now = wallSeconds();
  vParent.nextTime = std::max(vParent.nextTime, now - 59);
  if (vParent.nextTime > now + 59) return false;
  std::string t = std::to_string(vParent.nextTime++);
  vFields = {{"xNow", t},
             {"xToken", Crypto::sha256Hex(vParent.digest + t)},
             {"parent_id", std::to_string(vParent.id)},
             {"Command", vCommand}};
  return true;
}

// One command for the parent, following "time_sync" as the player does (at most twice): the
// service asks a client to move on when a time was used before, or lies before its start. vMs
// grows by the time of the exchanges; vEncoded goes after the fields, already encoded.
json call(httplib::Client& vHttp, Parent& vParent, const std::string& vCommand,
          const std::vector<std::pair<std::string, std::string>>& vExtra, bool& vNoTime,
          double& vMs, bool vKeepResult = true, const std::string& vEncoded = "") {
  vNoTime = false;
  json answer;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<std::string, std::string>> f;
    if (!envelope(vParent, vCommand, f)) {
      vNoTime = true;
      return json();
    }
    std::int64_t sent = std::stoll(f[0].second);
    f.insert(f.end(), vExtra.begin(), vExtra.end());
    answer = post(vHttp, f, vKeepResult, vMs, vEncoded);
    if (!answer.is_object() || answer.value("status", "") != "time_sync") return answer;
    std::lock_guard guard(vParent.lock);
    vParent.nextTime =
        std::max(vParent.nextTime, sent + answer["result"]["time_diff"].get<std::int64_t>());
  }
  return answer;
}

// What went wrong with an answer that is not "success", in a few words.
std::string describe(const json& vAnswer) {
  if (!vAnswer.is_object()) return "an answer that is not a JSON object";
  std::string text = vAnswer.value("status", "no status");
  if (text == "fail") text += " " + vAnswer["result"].value("msg", "");
  return text;
}

std::string status(const json& vAnswer) {
  return vAnswer.is_object() ? vAnswer.value("status", "") : "";
}

// The i-th activity of the sample course, LVL<ll>_U<uu>A<aa>: the service keeps only those.
std::string activityId(int vIndex) {
  const int unit = vIndex / 4 + 1, activity = vIndex % 4 + 1, level = (unit + 3) / 4;
  char id[32];
  std::snprintf(id, sizeof id, "LVL%02d_U%02dA%02d", level, unit, activity);
  return id;
}

json resultList(int vCount) {
  json list = json::array();
  for (int i = 0; i < vCount; ++i)
    list.push_back({{"guid", activityId(i)},
                    {"has_score", 1},
                    {"percent", 33.3 + i % 60},
                    {"timestamp", "2024-05-01 12:00:00"},
                    {"star", i % 4}});
  return list;
}

void setUp(const Options& vOptions, std::vector<std::unique_ptr<Parent>>& vParents) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::string tag = Crypto::toHex(Crypto::randomBytes(4));
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; ++t)
    threads.emplace_back([&] {
      httplib::Client http(vOptions.host, vOptions.port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      for (std::size_t i; (i = next++) < vParents.size();) {
        Parent& p = *vParents[i];
        p.email = "load" + std::to_string(i) + "-" + tag + "@example.org";
        p.digest = Crypto::sha256Hex("password" + std::to_string(i));
        p.resultField = "result=";
        encodeValue(resultList(160).dump(), p.resultField);
        for (std::size_t at = 0; (at = p.resultField.find(kStampKey, at)) != std::string::npos;)
          p.stampAt.push_back(at += kStampKey.size());
        bool noTime = false;
        double ms = 0;
        call(http, p, "SignUp",
             {{"email", p.email},
              {"password", Crypto::aes128EcbEncryptHex("OvanKey14", p.digest)},
              {"first_name", "Load"},
              {"last_name", "Test"},
              {"country_id", "19"}},
             noTime, ms);
        json a = call(http, p, "SignIn", {{"email", p.email}}, noTime, ms);
        if (status(a) != "success") {
          ++failures;
          continue;
        }
        p.id = a["result"]["parent_id"];
        a = call(http, p, "CreateChild", {{"child_full_name", "Kim"}}, noTime, ms);
        if (status(a) != "success") {
          ++failures;
          continue;
        }
        p.child = a["result"]["id"];
        a = call(http, p, "ResultSync", {{"child_id", std::to_string(p.child)}}, noTime, ms, true,
                 p.resultField);
        if (status(a) != "success") ++failures;
      }
    });
  for (auto& t : threads) t.join();
  if (failures) std::cerr << "service_load: " << failures << " parents could not be set up\n";
  // Tells a watcher that measures the processes' CPU where the timed runs begin.
  std::cerr << "service_load: " << vParents.size() - failures << " parents set up\n";
}

struct Figures {
  std::vector<double> latenciesMs;
  std::size_t errors = 0;
  std::size_t waits = 0;
  std::map<std::string, std::size_t> reasons;
};

void report(const std::string& vName, const Options& vOptions, Figures& vFigures, double vElapsed) {
  auto& l = vFigures.latenciesMs;
  std::sort(l.begin(), l.end());
  auto pct = [&](double p) {
    return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<std::size_t>(p * l.size()))];
  };
  std::printf(
      "%-22s clients %3d  %9.0f req/s  p50 %7.3f ms  p99 %7.3f ms  errors %zu%s\n", vName.c_str(),
      vOptions.clients, l.size() / vElapsed, pct(0.50), pct(0.99), vFigures.errors,
      vFigures.waits ? ("  (token waits " + std::to_string(vFigures.waits) + ")").c_str() : "");
  for (const auto& [why, count] : vFigures.reasons)
    std::printf("    %zu x %s\n", count, why.c_str());
  std::fflush(stdout);
}

void run(const Options& vOptions, const std::string& vMode,
         std::vector<std::unique_ptr<Parent>>& vParents) {
  std::vector<Figures> figures(static_cast<std::size_t>(vOptions.clients));
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> writes{0};
  std::vector<std::thread> threads;
  auto start = Steady::now();
  for (int c = 0; c < vOptions.clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client http(vOptions.host, vOptions.port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      Figures& fig = figures[static_cast<std::size_t>(c)];
      std::size_t turn = static_cast<std::size_t>(c);
      while (!stop) {
        // The time of the exchanges alone: the client's own work on the request before it is
        // sent is not the service's.
        double ms = 0;
        bool ok = false;
        if (!vOptions.staticPath.empty()) {
          auto begin = Steady::now();
          auto res = http.Get(vOptions.staticPath);
          ms = std::chrono::duration<double, std::milli>(Steady::now() - begin).count();
          ok = res && res->status == 200;
          if (!ok)
            ++fig.reasons[res ? "HTTP " + std::to_string(res->status)
                              : "no answer: " + httplib::to_string(res.error())];
        } else {
          Parent& p = *vParents[turn % vParents.size()];
          turn += static_cast<std::size_t>(vOptions.clients);
          bool write = vMode == "ResultSyncWrite";
          std::vector<std::pair<std::string, std::string>> extra;
          std::string list;
          if (vMode != "AccountSync") {
            {
              std::lock_guard guard(p.lock);
              // A new result of one activity: the whole list goes, one entry newer than before.
              if (write) {
                std::uint64_t n = ++writes;
                char stamp[32];
                std::snprintf(stamp, sizeof stamp, "2025-%02d-%02d %02d:%02d:%02d",
                              static_cast<int>(n / 2678400 % 12 + 1),
                              static_cast<int>(n / 86400 % 28 + 1), static_cast<int>(n / 3600 % 24),
                              static_cast<int>(n / 60 % 60), static_cast<int>(n % 60));
                std::string encoded;
                encodeValue(stamp, encoded);
                p.resultField.replace(p.stampAt[n % p.stampAt.size()], kStampSize, encoded);
              }
              list = p.resultField;
            }
            extra = {{"child_id", std::to_string(p.child)}};
          }
          bool noTime = false;
          json a = call(http, p, write ? "ResultSync" : vMode, extra, noTime, ms, false, list);
          if (noTime) {
            ++fig.waits;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
          }
          ok = a.is_object() && a.value("status", "") == "success";
          if (!ok) ++fig.reasons[describe(a)];
        }
        if (ok)
          fig.latenciesMs.push_back(ms);
        else
          ++fig.errors;
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(vOptions.seconds));
  stop = true;
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
  Figures all;
  for (auto& f : figures) {
    all.latenciesMs.insert(all.latenciesMs.end(), f.latenciesMs.begin(), f.latenciesMs.end());
    all.errors += f.errors;
    all.waits += f.waits;
    for (const auto& [why, count] : f.reasons) all.reasons[why] += count;
  }
  report(vOptions.staticPath.empty() ? vMode : "static " + vOptions.staticPath, vOptions, all,
         elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& k = args[i];
    const std::string& v = args[i + 1];
    if (k == "--host")
      o.host = v;
    else if (k == "--port")
      o.port = std::stoi(v);
    else if (k == "--clients")
      o.clients = std::stoi(v);
    else if (k == "--seconds")
      o.seconds = std::stoi(v);
    else if (k == "--parents")
      o.parents = std::stoi(v);
    else if (k == "--static")
      o.staticPath = v;
    else if (k == "--modes") {
      o.modes.clear();
      for (std::size_t a = 0, b; a <= v.size(); a = b + 1) {
        b = v.find(',', a);
        if (b == std::string::npos) b = v.size();
        o.modes.push_back(v.substr(a, b - a));
      }
    } else {
      std::cerr << "usage: service_load [--host H] [--port P] [--clients N] [--seconds S]"
                   " [--parents N] [--modes AccountSync,ResultSync,ResultSyncWrite]"
                   " [--static PATH]\n";
      return 2;
    }
  }
  std::vector<std::unique_ptr<Parent>> parents;
  if (o.staticPath.empty()) {
    for (int i = 0; i < o.parents; ++i) parents.push_back(std::make_unique<Parent>());
    setUp(o, parents);
    std::erase_if(parents, [](const auto& p) { return p->child == 0; });
    if (parents.empty()) return 1;
  }
  for (const auto& mode : o.staticPath.empty() ? o.modes : std::vector<std::string>{"static"})
    run(o, mode, parents);
  return 0;
}
