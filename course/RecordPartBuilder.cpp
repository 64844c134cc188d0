// The scene's timeline: "Intro" to "Intro_End" the friend pops in; then per line n the frames
// "Start_<n>" to "End_<n>", its bubble growing in while the friend bounces. Each line's voice is
// "Record_<part>_Line_<n>.mp3", which the activity plays with the line.
#include "RecordPartBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "Error.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

// Lays a short scene and its control bar into one part. The two frame counts fix the whole
// timeline: the friend's movement, the labels and the bubbles are each worked out from them, so
// they stay in step when a count changes. Each line adds a bubble symbol and a voice to the
// module, both named by part and line. The bar's buttons share one glow symbol, which is made the
// first time a module needs it.
constexpr int RecordIntroFrames = 24, RecordLineFrames = 48;
constexpr double RecordButtonSize = 100;

}  // namespace

Json RecordPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const auto& lines = p.activity->kind->lines;
  if (lines.empty())
    throw Error("ovan-course: the kind " + p.activity->kind->name + " has no lines");
  // With three lines this is 24 + 3 * 48 = 168 frames: the introduction is 1 to 24 and the lines
  // are 25 to 72, 73 to 120 and 121 to 168.
  const int frames = RecordIntroFrames + static_cast<int>(lines.size()) * RecordLineFrames;
  // The cue after a line: two rising notes, then "Now you!".
  m.addSound("FX_Record.mp3", mSounds.jingle({{659.25, 880.0}, 0.12, 0.3}, "Now you!"));
  m.addPicture("Picture_Friend", mPictures.emoji("🦉", Theme::PictureSize), Theme::PictureSize);
  Json::Array scene = {Art::shape(Art::roundRect(0, 0, 860, 420, 40), 0xe3f6ff),
                       Art::shape("M0 330 C200 300 420 350 640 320 C760 305 820 320 860 316 V380 "
                                  "C860 402 842 420 820 420 H40 C18 420 0 402 0 380 Z",
                                  Theme::Meadow)};
  // The friend: popping in during the introduction, then a gentle bounce on every frame.
  for (int f = 1; f <= frames; ++f) {
    double s = 1, hop = 0;
    if (f <= RecordIntroFrames) {
      // Grows from about 0.34 on frame 1 and is held at full size from frame 19 on, where the sum
      // passes 1.
      s = std::min(1.0, 0.3 + 0.9 * f / RecordIntroFrames);
    } else {
      // The remainder restarts the bounce at each line's first frame. The absolute sine over 4 pi
      // gives four hops a line, 12 frames each, starting from the ground.
      double t =
          static_cast<double>((f - RecordIntroFrames - 1) % RecordLineFrames) / RecordLineFrames;
      hop = std::abs(std::sin(t * 4 * std::numbers::pi));
    }
    // One copy per frame, each shown on that frame alone, so the friend is drawn once at a time.
    Json c = Art::span(Art::use("Picture_Friend"), f, f);
    const double size = 200 * s;
    // Keeps the middle at x = 170 and, without a hop, the foot at y = 330 while the size changes:
    // at size 100 the corner is at 120, 230, and 230 + 100 is 330 again.
    c["x"] = 70 + (200 - size) / 2;
    c["y"] = 130 - 16 * hop + (200 - size);
    c["scaleX"] = c["scaleY"] = size / Theme::PictureSize;
    scene.push_back(c);
  }
  Json::Array labels = {Json::Object{{"name", "Intro"}, {"frame", 1}},
                        Json::Object{{"name", "Intro_End"}, {"frame", RecordIntroFrames}}};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int first = RecordIntroFrames + 1 + static_cast<int>(n) * RecordLineFrames;
    labels.push_back(Json::Object{{"name", "Start_" + std::to_string(n)}, {"frame", first}});
    labels.push_back(Json::Object{{"name", "End_" + std::to_string(n)},
                                  {"frame", first + RecordLineFrames - 1}});
    // The part's index is in the name so that two such parts in one module do not overwrite each
    // other's bubbles.
    const std::string bubble = "Bubble_" + std::to_string(p.index) + "_" + std::to_string(n);
    const double fs = TextFit::size(lines[n], 440, 40, 20);
    m.symbol(bubble) = Art::clip(
        1, {Art::shape(Art::roundRect(0, 6, 480, 140, 40), Art::darker(Theme::Purple, 0.2)),
            Art::shape(Art::roundRect(0, 0, 480, 140, 40), Theme::White),
            Art::shape("M0 110 L-40 150 L40 120 Z", Theme::White),
            Art::at(Art::text(lines[n], 460, Art::lineHeight(fs), {fs, Theme::Ink, true, "center"}),
                    10, (140 - Art::lineHeight(fs)) / 2)});
    for (auto& c : Art::popIn(bubble, 320, 60, 480, 140, first + RecordLineFrames - 1, first))
      scene.push_back(c);
    m.addSound("Record_" + std::to_string(p.index) + "_Line_" + std::to_string(n) + ".mp3",
               mSounds.speech(lines[n]));
  }
  Json animation = Art::clip(frames, std::move(scene));
  animation["labels"] = labels;
  // The scene must not start over by itself after the last line.
  animation["loop"] = false;
  Json::Array kids = {Art::named(Art::at(animation, 82, 110), "mcAnimation")};

  // The control bar: one round button a step, each with the glow that calls the child to it.
  static const std::pair<const char*, const char*> steps[] = {{"pbReplay", "🔁"},
                                                              {"pbRecord", "🎙️"},
                                                              {"pbStop", "⏹️"},
                                                              {"pbPlayback", "👂"},
                                                              {"pbNext", "➡️"}};
  if (!m.has("Blink")) {
    Json::Array glow;
    for (int f = 1; f <= 24; ++f) {
      // The glow swells from 0.35 to 0.8 at frame 12 and is back at 0.35 on frame 24, so it
      // repeats without a jump.
      const double a = 0.35 + 0.45 * std::abs(std::sin(f * std::numbers::pi / 24));
      Json ring = Art::span(Art::outline(Art::circle(RecordButtonSize / 2, RecordButtonSize / 2,
                                                     RecordButtonSize / 2 + 9),
                                         Theme::Gold, 10),
                            f, f);
      ring["alpha"] = a;
      glow.push_back(ring);
    }
    Json blink = Art::clip(24, std::move(glow));
    blink["autoplay"] = true;
    m.symbol("Blink") = blink;
  }
  Json::Array bar;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // Skips the "pb" of the button's name: "pbReplay" gives "Icon_Replay". A name added to the
    // table needs a prefix of two letters as well.
    const std::string icon = std::string("Icon_") + (steps[i].first + 2);
    m.addPicture(icon, mPictures.emoji(steps[i].second, 56), 56);
    Art::ButtonLook look;
    look.width = RecordButtonSize;
    look.round = true;
    // Wrapping one side in a string compares the text; two bare char pointers would compare
    // addresses.
    look.face = steps[i].first == std::string("pbRecord") ? Theme::Red : Theme::Purple;
    look.picture = icon;
    look.pictureSize = 56;
    Json button = Art::button(m, look);
    // Added after the button's own children, so the glow lies over its face.
    button["children"].array().push_back(Art::named(Art::use("Blink"), "mcBlink"));
    // Buttons 100 wide at every 150 leave gaps of 50, room for the glow ring that reaches beyond
    // the button's edge.
    bar.push_back(Art::named(Art::at(button, static_cast<double>(i) * 150, 0), steps[i].first));
  }
  kids.push_back(Art::named(Art::at(Art::clip(1, std::move(bar)), 172, 580), "mcControl"));
  return Art::clip(1, std::move(kids));
}
