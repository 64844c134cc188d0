// Serves on a thread; the first answer shows that it serves, so that stop() reaches it.
#include "TextServer.h"

#include <stdexcept>

TextServer::TextServer(std::string vBody) {
  // The body is copied into the handler, which runs after the constructor's argument is gone.
  mServer.Post(".*", [vBody](const httplib::Request&, httplib::Response& res) {
    res.set_content(vBody, "text/html");
  });
  mServer.Get("/ready", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ready", "text/plain");
  });
  mPort = mServer.bind_to_any_port("127.0.0.1");
  if (mPort <= 0) throw std::runtime_error("the text server could not bind a port");
  mThread = std::thread([this] { mServer.listen_after_bind(); });
  httplib::Client probe("127.0.0.1", mPort);
  probe.set_connection_timeout(10);
  probe.set_read_timeout(10);
  // A constructor that throws gets no destructor call, and destroying a joinable thread ends the
  // process, so it is stopped and joined here.
  if (!probe.Get("/ready")) {
    mServer.stop();
    mThread.join();
    throw std::runtime_error("the text server did not answer");
  }
}

TextServer::~TextServer() {
  // listen_after_bind returns on stop, so the join can end.
  mServer.stop();
  mThread.join();
}

std::string TextServer::endpoint() const {
  return "http://127.0.0.1:" + std::to_string(mPort) + "/webService/default/index";
}
