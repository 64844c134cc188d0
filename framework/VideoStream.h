// A video the runtime plays into a video display element: a file or an http(s) URL. Its status
// events (the Status_ codes) and its metadata reach the target as signals on the loop thread.
#pragma once

#include <string>

#include "Element.h"

class VideoStream {
 public:
  static inline const std::string Status_PlayStart = "NetStream.Play.Start";
  static inline const std::string Status_PlayStop = "NetStream.Play.Stop";
  static inline const std::string Status_NotFound = "NetStream.Play.StreamNotFound";
  static inline const std::string Status_BufferFull = "NetStream.Buffer.Full";
  static inline const std::string Status_BufferEmpty = "NetStream.Buffer.Empty";
  static inline const std::string Status_Paused = "NetStream.Pause.Notify";
  static inline const std::string Status_Resumed = "NetStream.Unpause.Notify";
  static inline const std::string Status_SeekDone = "NetStream.Seek.Notify";
  static inline const std::string Status_SizeChanged = "NetStream.Video.DimensionChange";

  // Stops the video and waits for its reader to end.
  virtual ~VideoStream() = default;

  // The element the pictures go to (a video display).
  virtual void attach(const ElementPtr& vDisplay) = 0;
  // Opens vUrl and plays it from its start; the metadata (duration in seconds, width, height)
  // comes once it is open, or the not-found status when it cannot be opened or played.
  virtual void play(const std::string& vUrl) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void seek(double vSeconds) = 0;
  virtual void close() = 0;
  // The position in seconds.
  virtual double time() const = 0;
  virtual void setVolume(double vVolume) = 0;
};
