// One ffmpeg run per piece, its command fixed when it is planned: the command names every input
// by its cached path, so it is the piece's recipe in the cache too.
#include "MediaMaker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Art.h"
#include "MenuBuilder.h"
#include "Theme.h"

namespace fs = std::filesystem;

namespace {

// Six significant digits without trailing zeros: 2 gives "2", 2.4 gives "2.4". The result goes
// into commands that serve as cache recipes, so another format would give the pieces new cache
// paths.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The mask drops anything above the 24 colour bits, which keeps the result at eight characters.
std::string hex(unsigned vColor) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06x", vColor & 0xffffff);
  return buf;
}

// A filter option's value in quotes; a quote inside it closes them, is escaped and opens them
// again.
std::string quoted(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// A text in the course's reading font, read from a file so that none of its characters needs
// escaping in the filter graph.
std::string drawText(const std::string& vFile, double vSize, unsigned vColor, const std::string& vX,
                     double vY) {
  // vX goes in as a bare expression, so a comma in it must arrive already escaped or the graph
  // would end the filter there.
  return std::string("drawtext=font=") + Art::Font + ":textfile=" + quoted(vFile) +
         ":fontsize=" + number(vSize) + ":fontcolor=" + hex(vColor) + ":x=" + vX +
         ":y=" + number(vY);
}

// Wraps each word and runs them together: cat and dog with "One, two, three: " and "! " give "One,
// two, three: cat! One, two, three: dog! ".
std::string spoken(const std::vector<CourseWord>& vWords, const std::string& vBefore,
                   const std::string& vAfter) {
  std::string out;
  for (const auto& w : vWords) out += vBefore + w.text + vAfter;
  return out;
}

// The bed under each kind of audio piece: four seconds a turn, four turns.
SoundMaker::Tune tuneOf(int vItem) {
  // Sixteen notes of 0.25 seconds and eight of 0.5 both last four seconds, so the four turns
  // planAudio asks for fill the 16 of AudioSeconds. Items other than 1 and 2 get the story's tune.
  if (vItem == 1)
    return {
        {262, 262, 392, 392, 440, 440, 392, 0, 349, 349, 330, 330, 294, 294, 262, 0}, 0.25, 0.3};
  if (vItem == 2)
    return {{196, 0, 262, 0, 196, 0, 262, 262, 196, 0, 262, 0, 196, 262, 330, 0}, 0.25, 0.3};
  return {{330, 392, 440, 392, 330, 294, 262, 0}, 0.5, 0.22};
}

// What an audio piece says of its words.
std::string audioText(int vItem, const std::vector<CourseWord>& vWords) {
  if (vItem == 1) {
    const std::string line = spoken(vWords, "", ", ");
    return line + "la la la! Sing it again: " + line + "la la la!";
  }
  if (vItem == 2) return spoken(vWords, "One, two, three: ", "! ");
  std::string story = "Listen to my story. ";
  // The first word is tested before the last, so a single word is introduced by "First, ". Three
  // words run "First, ", "Then, ", "And last, ".
  for (std::size_t i = 0; i < vWords.size(); ++i)
    story += (i == 0                   ? "First, "
              : i + 1 == vWords.size() ? "And last, "
                                       : "Then, ") +
             vWords[i].text + ". ";
  return story + "The end!";
}

}  // namespace

std::vector<CourseWord> MediaMaker::videoWords(const CourseLevel& vLevel, int vItem) {
  const auto units = vLevel.units.size();
  // The test for 1 keeps item 0 from reading units[-1]. In a level of four units, items 1 to 4
  // give a unit each and item 5 falls through to the mix of up to eight words.
  if (vItem >= 1 && static_cast<std::size_t>(vItem) <= units) return vLevel.units[vItem - 1].words;
  std::vector<CourseWord> words;
  for (const auto& u : vLevel.units)
    for (std::size_t i = 0; i < u.words.size() && i < 2; ++i) words.push_back(u.words[i]);
  return words;
}

// The identifiers come from MenuBuilder::mediaId, which also names the menu's download and play
// buttons, so files and buttons agree. Planning collects the paths of pictures and sounds; make()
// runs the commands that read them.
void MediaMaker::plan(const CourseDescription& vCourse) {
  for (const auto& level : vCourse.levels) {
    for (int i = 1; i <= MenuBuilder::VideosPerLevel; ++i)
      planVideo(MenuBuilder::mediaId(level.number, "Video", i), level, i);
    for (int i = 1; i <= MenuBuilder::AudiosPerLevel; ++i)
      planAudio(MenuBuilder::mediaId(level.number, "Audio", i), level, i);
  }
}

// The path depends on the text alone, so pieces that show the same word share a file. Nothing is
// written here: make() writes the texts of the pieces it has to build.
std::string MediaMaker::textFile(Piece& vPiece, const std::string& vText) const {
  const std::string path = mCache.pathFor("text|" + vText, ".txt");
  vPiece.texts[path] = vText;
  return path;
}

// The graph before these options must end in pads named [v] and [a], which the two maps pick up.
// The output path has to be appended after them.
void MediaMaker::addEncoding(ProcessRunner::Command& vCommand, int vFrameRate) {
  const std::string g = std::to_string(vFrameRate);
  // A key frame every second and a key frame index: a seek on a stream reads one second at most.
  for (const std::string a :
       {"-map",        "[v]",     "-map",          "[a]", "-c:v", "libx264",   "-preset",
        "veryfast",    "-tune",   "stillimage",    "-bf", "0",    "-g",        g.c_str(),
        "-keyint_min", g.c_str(), "-sc_threshold", "0",   "-r",   g.c_str(),   "-c:a",
        "aac",         "-b:a",    "48k",           "-ac", "1",    "-flvflags", "add_keyframe_index",
        "-f",          "flv"})
    vCommand.push_back(a);
}

// The inputs are numbered by their order: pictures 0 to n-1, then voices n to 2n-1. The graph
// refers to them by these numbers, so the two loops that add them can't be swapped or mixed.
void MediaMaker::planVideo(const std::string& vId, const CourseLevel& vLevel, int vItem) {
  const std::vector<CourseWord> words = videoWords(vLevel, vItem);
  Piece piece;
  ProcessRunner::Command& c = piece.command;
  c = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  // A unit of few words shows each a little longer, so that no video is over in a blink.
  const std::string d =
      number(std::max(SecondsPerWord, MinVideoSeconds / static_cast<double>(words.size())));
  // Four words get 3 seconds each (12 / 4); eight would get 1.5 and are raised to 2, which makes
  // 16 seconds. The list must hold at least one word for the division.
  for (const auto& w : words)
    c.insert(c.end(), {"-loop", "1", "-framerate", std::to_string(FrameRate), "-t", d, "-i",
                       mPictures.emoji(w.emoji, 320)});
  for (const auto& w : words) c.insert(c.end(), {"-i", mSounds.speech(w.text)});
  const std::string size = std::to_string(Width) + "x" + std::to_string(Height);
  const std::string back = hex(Art::lighter(vLevel.color, 0.75));
  std::string graph, joinV, joinA;
  const std::size_t n = words.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    // The picture over the level's colour, its word under it.
    graph += "color=c=" + back + ":s=" + size + ":r=" + std::to_string(FrameRate) + ":d=" + d +
             ",format=rgb24[b" + k + "];[" + k +
             ":v]scale=250:250:force_original_aspect_ratio=decrease[p" + k + "];[b" + k + "][p" +
             k + "]overlay=(W-w)/2:16:shortest=1," +
             drawText(textFile(piece, words[i].text), 64, Theme::DeepPurple, "(w-text_w)/2", 272) +
             ",setsar=1,format=yuv420p[v" + k + "];";
    // Silence is added without end and the result cut at d, so a short voice is filled up and a
    // long one cut. Fresh timestamps let the segments join without gaps.
    graph += "[" + std::to_string(n + i) +
             ":a]aresample=44100,aformat=channel_layouts=mono,apad,atrim=0:" + d +
             ",asetpts=N/SR/TB[a" + k + "];";
    joinV += "[v" + k + "]";
    joinA += "[a" + k + "]";
  }
  // Pictures and voices are joined separately and stay in step because each segment of either
  // lasts d.
  graph += joinV + "concat=n=" + std::to_string(n) + ":v=1:a=0[v];" + joinA +
           "concat=n=" + std::to_string(n) + ":v=0:a=1[a]";
  c.insert(c.end(), {"-filter_complex", graph});
  addEncoding(c, FrameRate);
  // The recipe is the command without its output, whose path is itself derived from the recipe.
  // The words count too, as their text files' paths stand in the graph. Another prefix would have
  // the videos made anew.
  std::string recipe = "media|1";
  for (const auto& a : c) recipe += "|" + a;
  piece.cached = mCache.pathFor(recipe, ".flv");
  c.push_back(FileCache::partOf(piece.cached));
  mPieces[vId] = std::move(piece);
}

// Items wrap around the units: with two units, item 3 takes the first again ((3 - 1) % 2 = 0). The
// level needs at least one unit.
void MediaMaker::planAudio(const std::string& vId, const CourseLevel& vLevel, int vItem) {
  const CourseUnit& unit = vLevel.units[static_cast<std::size_t>(vItem - 1) % vLevel.units.size()];
  std::vector<CourseWord> words(unit.words.begin(),
                                unit.words.begin() + static_cast<long>(std::min<std::size_t>(
                                                         WordsPerAudio, unit.words.size())));
  Piece piece;
  ProcessRunner::Command& c = piece.command;
  c = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  const std::string d = number(AudioSeconds);
  for (const auto& w : words)
    c.insert(c.end(), {"-loop", "1", "-framerate", std::to_string(StillFrameRate), "-t", d, "-i",
                       mPictures.emoji(w.emoji, 320)});
  const std::size_t n = words.size();
  // The voice becomes input n and the tune input n + 1, right after the pictures; the sound part
  // of the graph counts on it.
  c.insert(c.end(), {"-i", mSounds.speech(audioText(vItem, words))});
  c.insert(c.end(), {"-i", mSounds.music(tuneOf(vItem), 4)});
  // The still: the unit's name over its pictures in a row, each with its word under it.
  const double picture = 130, gap = (Width - static_cast<double>(n) * picture) / (n + 1);
  std::string graph = "color=c=" + hex(Art::lighter(vLevel.color, 0.75)) +
                      ":s=" + std::to_string(Width) + "x" + std::to_string(Height) +
                      ":r=" + std::to_string(StillFrameRate) + ":d=" + d + ",format=rgb24[o0];";
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    // Four pictures leave gaps of (640 - 4 x 130) / 5 = 24, so they stand at x 24, 178, 332 and
    // 486. Each overlay takes the still so far, [o0], and hands on the next, [o1], up to [on].
    const double x = gap + static_cast<double>(i) * (picture + gap);
    graph += "[" + k + ":v]scale=" + number(picture) + ":" + number(picture) +
             ":force_original_aspect_ratio=decrease[p" + k + "];[o" + k + "][p" + k +
             "]overlay=" + number(x) + ":104:shortest=1[o" + std::to_string(i + 1) + "];";
  }
  graph += "[o" + std::to_string(n) + "]" +
           drawText(textFile(piece, unit.theme), 52, Theme::DeepPurple, "(w-text_w)/2", 26);
  for (std::size_t i = 0; i < n; ++i) {
    // The middle of the word's own picture, 89 for the first of four. The word is centred on it,
    // but max() keeps a long one at least 4 units from the left edge.
    const double mid = gap + static_cast<double>(i) * (picture + gap) + picture / 2;
    graph += "," + drawText(textFile(piece, words[i].text), 28, Theme::Ink,
                            "max(4\\," + number(mid) + "-text_w/2)", 252);
  }
  // The title and words form a single chain of filters joined by commas, which gets its output
  // name here.
  graph += ",setsar=1,format=yuv420p[v];";
  // The voice a little after the tune has begun, both as long as the piece.
  graph += "[" + std::to_string(n) +
           ":a]aresample=44100,aformat=channel_layouts=mono,adelay=900,apad,atrim=0:" + d +
           "[s];[" + std::to_string(n + 1) +
           ":a]aresample=44100,aformat=channel_layouts=mono,volume=0.6,apad,atrim=0:" + d +
           "[m];[s][m]amix=inputs=2:duration=first:normalize=0[a]";
  c.insert(c.end(), {"-filter_complex", graph});
  addEncoding(c, StillFrameRate);
  std::string recipe = "media|1";
  for (const auto& a : c) recipe += "|" + a;
  piece.cached = mCache.pathFor(recipe, ".flv");
  c.push_back(FileCache::partOf(piece.cached));
  mPieces[vId] = std::move(piece);
}

// The texts are written before the commands run, as drawtext opens them. ffmpeg writes to the
// partOf() path, and commit() follows once the commands have run, so an unfinished file doesn't
// stand under the cached name.
int MediaMaker::make(const ProcessRunner& vRunner) {
  std::vector<ProcessRunner::Command> commands;
  std::vector<std::string> made;
  for (const auto& [id, piece] : mPieces) {
    if (FileCache::has(piece.cached)) continue;
    for (const auto& [path, text] : piece.texts)
      if (!FileCache::has(path)) std::ofstream(path, std::ios::binary) << text;
    commands.push_back(piece.command);
    made.push_back(piece.cached);
  }
  vRunner.runAll(commands);
  for (const auto& path : made) FileCache::commit(path);
  return static_cast<int>(made.size());
}

// Goes through the planned pieces without checking that they exist, so make() has to come first.
void MediaMaker::place(const std::string& vCourseFolder) const {
  for (const auto& [id, piece] : mPieces)
    FileCache::place(piece.cached, (fs::path(vCourseFolder) / Folder / (id + ".flv")).string());
}
