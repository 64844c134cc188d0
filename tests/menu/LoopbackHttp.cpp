// Failures read as the real backend words them: the connection's error, or "HTTP <status>".
#include "LoopbackHttp.h"

#include <httplib.h>

namespace {

// Escapes all but letters, digits and four marks, byte by byte: '@' (0x40) becomes %40 and a space
// %20, not '+'.
std::string formEncoded(const FormFields& vFields) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : vFields) {
    if (!out.empty()) out += '&';
    for (const std::string* part : {&name, &value}) {
      // Unsigned, because a negative char would index outside kHex and is not allowed in isalnum.
      for (unsigned char c : *part) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
          out += static_cast<char>(c);
        } else {
          out += '%';
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
      }
      // Compares addresses, not texts, so a value equal to its name gets no second '='.
      if (part == &name) out += '=';
    }
  }
  return out;
}

}  // namespace

int LoopbackHttp::start(Request vRequest) {
  Ended end{mNextId++, std::move(vRequest), false, ""};
  const std::string& url = end.request.url;
  // The search starts behind "://", so its slashes are not taken for the path; an address without
  // a path is posted to "/".
  auto hostEnd = url.find('/', url.find("://") + 3);
  httplib::Client client(url.substr(0, hostEnd));
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  auto answer = client.Post(hostEnd == std::string::npos ? "/" : url.substr(hostEnd),
                            formEncoded(end.request.fields), "application/x-www-form-urlencoded");
  if (!answer)
    end.body = httplib::to_string(answer.error());
  else if (answer->status >= 400)
    end.body = "HTTP " + std::to_string(answer->status);
  else
    end.ok = true, end.body = answer->body;
  // The answer is already here, but done waits for poll, so the caller has the id first.
  mDone.push_back(std::move(end));
  return mDone.back().id;
}

void LoopbackHttp::cancel(int vId) {
  std::erase_if(mDone, [vId](const Ended& e) { return e.id == vId; });
}

void LoopbackHttp::poll() {
  // Takes the list out first, because a done callback may start another request and so add to
  // mDone during the loop; that one is reported at the next poll.
  auto due = std::move(mDone);
  mDone.clear();
  for (auto& e : due) {
    if (e.ok)
      e.request.done(true, Bytes(e.body.begin(), e.body.end()), "");
    else
      e.request.done(false, {}, e.body);
  }
}
