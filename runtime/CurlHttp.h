// HTTP on libcurl's multi interface, driven from the loop: form fields posted, answers as text
// or bytes, progress in percent, and safe limits (connect within 10 s, a service call within
// 30 s and 1 MiB, downloads aborted below 1 KB/s for 30 s, certificates verified, redirects only
// to the same scheme). Downloads into files run as FileDownloads on their own threads.
#pragma once

#include <map>
#include <memory>

#include "FileDownload.h"
#include "Runtime.h"

typedef void CURLM;

class CurlHttp final : public HttpBackend {
 public:
  struct Limits {
    long connectSeconds = 10;
    long serviceSeconds = 30;
    std::size_t serviceBytes = 1u << 20;
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 30;
  };

  CurlHttp();
  explicit CurlHttp(Limits vLimits);
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  int start(Request vRequest) override;
  void cancel(int vId) override;
  void poll() override;
  bool busy() const override { return !mTransfers.empty() || !mFiles.empty(); }
  // Waits at most vMaxMs until a transfer has something to do (data, a connection, a timeout).
  void wait(int vMaxMs) override;

 private:
  struct Transfer;
  static std::size_t onData(char* vData, std::size_t vSize, std::size_t vCount, void* vUser);
  static int onProgress(void* vUser, long long vTotal, long long vNow, long long, long long);

  Limits mLimits;
  CURLM* mMulti = nullptr;
  int mNextId = 1;
  std::map<int, std::unique_ptr<Transfer>> mTransfers;
  struct FileTransfer {
    Request request;
    std::unique_ptr<FileDownload> download;
  };
  std::map<int, FileTransfer> mFiles;
  void pollFiles();
};
