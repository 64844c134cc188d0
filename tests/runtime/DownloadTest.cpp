// Downloads into private storage from the real ovan-service on loopback: whole files only, a
// cut resumed with Range and If-Range, a changed file started again, and failures that leave
// nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "CurlHttp.h"
#include "CuttingProxy.h"
#include "Error.h"
#include "FileDownload.h"
#include "ServiceProcess.h"
#include "TestDriver.h"
#include "cObject.h"

namespace {

namespace fs = std::filesystem;

// Runs downloads end to end: cSys::fStartURLLoader asks the runtime's CurlHttp, which reaches the
// service process through CuttingProxy, and the Receiver records the signals that come back. The
// fixture publishes files in the service's media folder, and fetch() turns the runtime's loop
// until a success or an error signal is heard. Tests then compare the signals, the files in
// storage and the request heads that the proxy kept. One test swaps in a backend of its own, and
// another checks names that are refused before any transfer.
struct Receiver : cObject {
  std::vector<std::pair<std::string, Value>> heard;
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return true;
  }
  // The pointer leads into heard, so it holds only until the next signal is added or the list is
  // cleared.
  const Value* find(const std::string& s) const {
    for (const auto& [n, v] : heard)
      if (n == s) return &v;
    return nullptr;
  }
};

// Repeatable bytes that depend on the seed. Seeds 1 and 2 differ in one byte of eight, first at
// index 2, where 263 >> 3 is 32 and 264 >> 3 is 33, so a file joined from both versions matches
// neither.
std::string pattern(std::size_t vSize, int vSeed) {
  std::string s(vSize, '\0');
  for (std::size_t i = 0; i < vSize; ++i) s[i] = static_cast<char>((i * 131 + vSeed) >> 3);
  return s;
}

std::string readAll(const fs::path& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Download : public ::testing::Test {
 protected:
  // 3 MiB, well above the 1 MiB file limit that the failure test sets, so that its write breaks
  // off part of the way.
  static constexpr std::size_t Size = 3 << 20;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs a string of its own that it may
    // change.
    std::string tmpl = (fs::temp_directory_path() / "ovan-download-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    folder = tmpl;
    fs::create_directories(folder / "media");
    std::ofstream(folder / "service.ini").flush();
    service = std::make_unique<ServiceProcess>(std::vector<std::string>{
        "--settings", (folder / "service.ini").string(), "--listen", "127.0.0.1:0", "--data-dir",
        (folder / "data").string(), "--media", (folder / "media").string()});
    proxy = std::make_unique<CuttingProxy>(service->port());
    publish("Song.flv", pattern(Size, 1));
    auto http = std::make_unique<CurlHttp>();
    // The raw pointer is taken before the runtime becomes the owner; fetch() needs it to wait for
    // network activity.
    curl = http.get();
    driver.runtime().setHttp(std::move(http));
  }
  void TearDown() override {
    // The backend is taken away first, while the proxy and the service that its transfers talk to
    // still stand.
    driver.runtime().setHttp(nullptr);
    proxy.reset();
    service.reset();
    // The hook is static and outlives the fixture, so a value left here would reach later tests.
    FileDownload::freeSpace = nullptr;
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void publish(const std::string& vName, const std::string& vBytes) {
    std::ofstream(folder / "media" / vName, std::ios::binary | std::ios::trunc) << vBytes;
  }
  std::string url(const std::string& vName) const {
    return "http://127.0.0.1:" + std::to_string(proxy->port()) + "/ovanmedia/" + vName;
  }
  fs::path stored(const std::string& vName) const { return fs::path(driver.storage()) / vName; }
  // Starts the download of vName into vName and runs the loop until it has ended.
  const Value& fetch(const std::string& vName) {
    receiver.heard.clear();
    cSys::fStartURLLoader(&receiver, "Downloading", "Downloaded", url(vName), true, vName, {});
    // The bound of 3000 rounds makes a download that sends no final signal fail the check below.
    for (int i = 0; i < 3000 && !ended(); ++i) {
      curl->wait(10);
      driver.runtime().pass();
    }
    static const Value none;
    EXPECT_TRUE(ended()) << vName;
    if (const Value* v = receiver.find("Downloaded")) return *v;
    return none;
  }
  bool ended() const { return receiver.find("Downloaded") || receiver.find("Downloaded-ERROR"); }

  fs::path folder;
  std::unique_ptr<ServiceProcess> service;
  std::unique_ptr<CuttingProxy> proxy;
  TestDriver driver;
  CurlHttp* curl = nullptr;
  Receiver receiver;
};

TEST_F(Download, AWholeFileStandsInStorageAndTheAnswerIsItsSize) {
  const Value& done = fetch("Song.flv");
  ASSERT_TRUE(done.isNumber());
  EXPECT_EQ(done.asNumber(), static_cast<double>(Size));
  EXPECT_EQ(readAll(stored("Song.flv")), pattern(Size, 1));
  EXPECT_FALSE(fs::exists(FileDownload::partOf(stored("Song.flv"))));
  EXPECT_FALSE(fs::exists(FileDownload::validatorOf(stored("Song.flv"))));
  std::vector<double> pct;
  for (const auto& [n, v] : receiver.heard)
    if (n == "Downloading") pct.push_back(v.asNumber());
  // Sorted order says something only with at least two reports.
  ASSERT_GE(pct.size(), 2u);
  EXPECT_TRUE(std::is_sorted(pct.begin(), pct.end()));
  EXPECT_EQ(pct.back(), 100);
}

TEST_F(Download, ACutDownloadCountsForNothingAndTheNextTryResumesIt) {
  proxy->cutAfter(Size / 3);
  fetch("Song.flv");
  ASSERT_TRUE(receiver.find("Downloaded-ERROR"));
  EXPECT_FALSE(fs::exists(stored("Song.flv")));
  const fs::path part = FileDownload::partOf(stored("Song.flv"));
  ASSERT_TRUE(fs::exists(part));
  // Taken from the disk because the cut counts the answer's head too, so the part holds somewhat
  // less than Size / 3 bytes of the file.
  const auto have = fs::file_size(part);
  EXPECT_GT(have, 0u);
  EXPECT_LT(have, Size);

  proxy->cutAfter(0);
  const Value& done = fetch("Song.flv");
  EXPECT_EQ(done.asNumber(), static_cast<double>(Size));
  EXPECT_EQ(readAll(stored("Song.flv")), pattern(Size, 1));
  EXPECT_FALSE(fs::exists(part));
  auto heads = proxy->requests();
  // One request for each fetch: the cut download was not tried again by itself.
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(CuttingProxy::header(heads[0], "Range"), "");
  EXPECT_EQ(CuttingProxy::header(heads[1], "Range"), "bytes=" + std::to_string(have) + "-");
  // The validator is the ETag of the first answer, which the service sends as a quoted tag.
  const std::string ifRange = CuttingProxy::header(heads[1], "If-Range");
  ASSERT_FALSE(ifRange.empty());
  EXPECT_EQ(ifRange.front(), '"');
}

TEST_F(Download, AFileChangedSinceTheCutIsFetchedAgainWhole) {
  proxy->cutAfter(Size / 2);
  fetch("Song.flv");
  ASSERT_TRUE(fs::exists(FileDownload::partOf(stored("Song.flv"))));
  // The new file has the same name and length, so the size cannot reveal the change; resuming
  // would join the start of seed 1 to the rest of seed 2.
  publish("Song.flv", pattern(Size, 2));
  proxy->cutAfter(0);
  fetch("Song.flv");
  EXPECT_EQ(readAll(stored("Song.flv")), pattern(Size, 2));
}

TEST_F(Download, AnExistingFileIsNeverOverwritten) {
  fs::create_directories(driver.storage());
  std::ofstream(stored("Song.flv")) << "kept";
  const Value& done = fetch("Song.flv");
  // 4 is the length of "kept", not the size on the server: the answer describes the file already
  // in storage.
  EXPECT_EQ(done.asNumber(), 4);
  EXPECT_EQ(readAll(stored("Song.flv")), "kept");
  EXPECT_TRUE(proxy->requests().empty());
}

TEST_F(Download, FailuresLeaveNoFileAndNoPartial) {
  struct Case {
    const char* why;
    std::string name;
    std::function<void()> arrange, undo;
  };
  // The limit belongs to the whole process, so the old one is kept to be put back after the case.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const Case cases[] = {
      {"the server has no such file", "Missing.flv", [] {}, [] {}},
      {"the disk says there is no room for the file", "Song.flv",
       [] { FileDownload::freeSpace = [](const fs::path&) -> std::uint64_t { return 1000; }; },
       [] { FileDownload::freeSpace = nullptr; }},
      {"a write fails half way, as on a full disk", "Song.flv",
       [] {
         // The kernel refuses to let any file of this process grow past 1 MiB.
         signal(SIGXFSZ, SIG_IGN);
         // Only the soft limit is 1 MiB, so undo can raise it again. With SIGXFSZ ignored, a write
         // past it fails with an error instead of ending the process.
         rlimit small{1 << 20, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&before] { setrlimit(RLIMIT_FSIZE, &before); }},
  };
  // The last two cases share a name, so a file or part left by one would change what the next one
  // tests.
  for (const auto& c : cases) {
    c.arrange();
    fetch(c.name);
    c.undo();
    EXPECT_TRUE(receiver.find("Downloaded-ERROR")) << c.why;
    EXPECT_FALSE(fs::exists(stored(c.name))) << c.why;
    EXPECT_FALSE(fs::exists(FileDownload::partOf(stored(c.name)))) << c.why;
    EXPECT_FALSE(fs::exists(FileDownload::validatorOf(stored(c.name)))) << c.why;
  }
}

TEST_F(Download, ABackendThatWritesNoFileCountsAsAFailure) {
  // A backend that keeps every answer in memory, as a stand-in for tests does.
  struct InMemory : HttpBackend {
    std::vector<Request> waiting;
    int start(Request vRequest) override {
      waiting.push_back(std::move(vRequest));
      return 1;
    }
    void cancel(int) override {}
    void poll() override {
      // The exchange empties the list before the callbacks run, so a request started from a
      // callback waits for the next poll. Each request is reported as a success, with its three
      // bytes only in memory.
      for (auto& r : std::exchange(waiting, {})) r.done(true, Bytes{1, 2, 3}, "");
    }
    bool busy() const override { return !waiting.empty(); }
  };
  driver.runtime().setHttp(std::make_unique<InMemory>());
  // The CurlHttp it pointed to has just been replaced in the runtime.
  curl = nullptr;
  receiver.heard.clear();
  cSys::fStartURLLoader(&receiver, "", "Downloaded", url("Song.flv"), true, "Song.flv", {});
  driver.runtime().pass();
  driver.runtime().pass();
  EXPECT_TRUE(receiver.find("Downloaded-ERROR"));
  EXPECT_FALSE(receiver.find("Downloaded"));
}

TEST_F(Download, ANameIsAPlainFileNameOfStorage) {
  // Two names contain a separator and two stand for folders. The refusal is an exception from the
  // call itself, not a later error signal.
  for (const char* name : {"../Song.flv", "a/Song.flv", "..", "."})
    EXPECT_THROW(
        cSys::fStartURLLoader(&receiver, "", "Downloaded", url("Song.flv"), true, name, {}), Error)
        << name;
}

}  // namespace
