// A sound output. The runtime hears of plays that ended through finished(), once per pass.
#pragma once

#include <string>
#include <vector>

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Starts vFile; returns the play's id, or -1 when it cannot be played (the runtime then keeps
  // its time silently).
  virtual int play(const std::string& vFile) = 0;
  virtual void stop(int vId) = 0;
  // The plays that ended by themselves since the last call.
  virtual std::vector<int> finished() = 0;
};
