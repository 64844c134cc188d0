// One ffmpeg run per video: each picture looped for its time and laid onto a white frame, each
// word's speech padded to the same time, both joined in order.
#include "VideoMaker.h"

#include <cstdio>
#include <filesystem>

namespace {
// Used for the recipe and for the ffmpeg arguments alike, so 2 seconds is "2.000" in both.
std::string seconds(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}
}  // namespace

std::string VideoMaker::video(const std::vector<Shot>& vShots) {
  // The recipe takes the file names without their folders, so the place of the cache does not
  // matter, but the order of the shots does. The frame rate and the codec options of command() are
  // not in it: changing those alone leaves the path as it was.
  std::string recipe = "video|3|" + std::to_string(Width) + "x" + std::to_string(Height) + "|" +
                       seconds(SecondsPerPicture);
  for (const auto& s : vShots)
    recipe += "|" + std::filesystem::path(s.picture).filename().string() + "+" +
              std::filesystem::path(s.speech).filename().string();
  std::string path = mCache.pathFor(recipe, ".flv");
  // emplace keeps an entry that is already there, so asking twice for the same video makes it
  // once.
  mVideos.emplace(path, vShots);
  return path;
}

ProcessRunner::Command VideoMaker::command(const std::vector<Shot>& vShots,
                                           const std::string& vOut) {
  const std::string d = seconds(SecondsPerPicture);
  const std::string size = std::to_string(Width) + ":" + std::to_string(Height);
  ProcessRunner::Command c = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  for (const auto& s : vShots) {
    // A still picture is looped into a stream. The -t must stand before its -i to limit that
    // input, which would otherwise have no end.
    for (const char* a : {"-loop", "1", "-framerate", "24", "-t"}) c.push_back(a);
    c.push_back(d);
    c.push_back("-i");
    c.push_back(s.picture);
  }
  // The speech inputs follow all the pictures, so shot i has its picture at input i and its speech
  // at input n + i; the graph below relies on this.
  for (const auto& s : vShots) {
    c.push_back("-i");
    c.push_back(s.speech);
  }
  std::string graph, joinV, joinA;
  const std::size_t n = vShots.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    // The pictures have clear backgrounds: each is laid over a white frame of the video's size.
    graph += "color=c=white:s=" + std::to_string(Width) + "x" + std::to_string(Height) +
             ":r=" + std::to_string(FrameRate) + ":d=" + d + "[b" + k + "];[" + k +
             ":v]scale=" + size + ":force_original_aspect_ratio=decrease[p" + k + "];[b" + k +
             "][p" + k + "]overlay=(W-w)/2:(H-h)/2:shortest=1,setsar=1,format=yuv420p[v" + k + "];";
    // apad adds silence without end and atrim cuts it at the picture's time, so short and long
    // words both last exactly as long as their picture. Without this the voice would drift away
    // from the pictures.
    graph += "[" + std::to_string(n + i) + ":a]aresample=44100,aformat=channel_layouts=mono,apad," +
             "atrim=0:" + d + ",asetpts=N/SR/TB[a" + k + "];";
    joinV += "[v" + k + "]";
    joinA += "[a" + k + "]";
  }
  // For two shots the picture half reads [v0][v1]concat=n=2:v=1:a=0[v].
  graph += joinV + "concat=n=" + std::to_string(n) + ":v=1:a=0[v];" + joinA +
           "concat=n=" + std::to_string(n) + ":v=0:a=1[a]";
  for (const char* a : {"-filter_complex"}) c.push_back(a);
  c.push_back(graph);
  // The key frame distance of 24 is one second only at FrameRate 24, and the pictures are read at
  // 24 too, so these texts must change with that constant. Scene cuts add no key frames of their
  // own, which keeps the spacing even.
  for (const char* a : {"-map",
                        "[v]",
                        "-map",
                        "[a]",
                        "-c:v",
                        "libx264",
                        "-preset",
                        "veryfast",
                        "-bf",
                        "0",
                        "-g",
                        "24",
                        "-keyint_min",
                        "24",
                        "-sc_threshold",
                        "0",
                        "-c:a",
                        "aac",
                        "-b:a",
                        "64k",
                        "-flvflags",
                        "add_keyframe_index",
                        "-f",
                        "flv"})
    c.push_back(a);
  c.push_back(FileCache::partOf(vOut));
  return c;
}

int VideoMaker::make(const ProcessRunner& vRunner) {
  std::vector<ProcessRunner::Command> commands;
  std::vector<std::string> made;
  for (const auto& [path, shots] : mVideos) {
    // A video without shots is skipped, as concat would have nothing to join.
    if (FileCache::has(path) || shots.empty()) continue;
    commands.push_back(command(shots, path));
    made.push_back(path);
  }
  vRunner.runAll(commands);
  for (const auto& path : made) FileCache::commit(path);
  return static_cast<int>(made.size());
}
