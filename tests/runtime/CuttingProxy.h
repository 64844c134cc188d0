// A loopback proxy in front of a server, one connection at a time: it keeps each request's head
// so that a test can read its headers, can close the connection after a given number of answer
// bytes, as a network that drops in the middle of a download does, or hold it there until the
// test lets it go on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CuttingProxy {
 public:
  explicit CuttingProxy(int vServerPort);
  ~CuttingProxy();
  CuttingProxy(const CuttingProxy&) = delete;
  CuttingProxy& operator=(const CuttingProxy&) = delete;

  int port() const { return mPort; }
  // The next answers are cut after vBytes bytes (head included); 0: passed whole.
  void cutAfter(std::size_t vBytes) { mCut = vBytes; }
  // The next answer stops after vBytes bytes until release(); 0: none is held.
  void holdAfter(std::size_t vBytes) {
    mHeld = false;
    mHold = vBytes;
  }
  void release();
  // Whether an answer stands at its hold.
  bool holding() const { return mHeld; }
  // The request heads seen so far, oldest first.
  std::vector<std::string> requests();
  // The value of header vName in request head vHead; "" when it has none.
  static std::string header(const std::string& vHead, const std::string& vName);

 private:
  void serve();
  void relay(int vClient);

  int mServerPort = 0;
  int mListener = -1;
  int mPort = 0;
  std::atomic<std::size_t> mCut = 0;
  std::atomic<std::size_t> mHold = 0;
  std::atomic<bool> mHeld = false;
  std::atomic<bool> mStop = false;
  std::mutex mMutex;
  std::condition_variable mReleased;
  std::vector<std::string> mRequests;
  std::thread mThread;
};
