// The player's loop on the real clock: a window (or none, headless), input mapped to the stage,
// and the backends for HTTP, sound, microphone and secrets. Between turns it waits for input or
// for the next thing due, so a still screen costs no CPU.
//
// Flags it takes (the rest are left to the settings):
//   --window          a window instead of full screen
//   --headless        no window, no sound: the same pictures drawn in memory
//   --screenshot PATH a PNG of the stage written when the run ends
//   --run-for MS      end the run after MS milliseconds (of the virtual clock, if the run has one)
// In a window, F11 switches between full screen and a window.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "Runtime.h"

class SdlDisplay;
class HeadlessDisplay;
class MixerSound;

struct PlayerOptions {
  bool headless = false;
  bool fullScreen = true;
  std::string screenshot;
  double runForMs = -1;
  // Whether to open sound, microphone and secrets (tests of the window leave them out).
  bool backends = true;
};

class Player {
 public:
  // Takes the flags above out of vArgs into vOptions; returns the others. Throws Error on a flag
  // without its value.
  static std::vector<std::string> takeFlags(const std::vector<std::string>& vArgs,
                                            PlayerOptions& vOptions);

  // Installs the display and the backends on the started runtime. A window that cannot open
  // throws Error; sound that cannot open leaves the silent timed sounds.
  explicit Player(const PlayerOptions& vOptions);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // One turn: waits at most vMaxWaitMs for input or the next due time, handles what came, runs
  // a pass and draws. Returns false once the run should end.
  bool step(double vMaxWaitMs = std::numeric_limits<double>::infinity());
  // Turns until the program exits, the window closes or the run's time is up; then writes the
  // screenshot if one was asked for. Returns the exit status.
  int run();
  // What the player shows: the window's content, or the stage drawn headless.
  void screenshot(const std::string& vPath);
  bool closed() const { return mClosed; }
  // Whether the window is full screen now (F11 switches); false headless.
  bool fullScreen() const;

 private:
  void handle(const void* vEvent);
  // The Escape that left full screen: its release is the player's too.
  bool mEscapeTaken = false;

  PlayerOptions mOptions;
  SdlDisplay* mWindow = nullptr;         // owned by the runtime
  HeadlessDisplay* mHeadless = nullptr;  // owned by the runtime
  bool mClosed = false;
  double mStarted = 0;
  std::uint32_t mWakeEvent = 0;
};
