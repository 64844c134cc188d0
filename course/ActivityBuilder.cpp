// The layouts keep every target at least 120 units wide for small fingers; the options' order
// on screen is shuffled by a seed taken from the activity's identifier, so a rebuild gives the
// same module.
#include "ActivityBuilder.h"

#include <algorithm>
#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "PartBuilders.h"
#include "Theme.h"

namespace {

// Shared by the part instructions, the closing banner and the page heading. A larger size has to
// fit all their boxes: 640 by 120 in the banners, 620 by 60 in the heading.
const Art::TextLook Title{34, Theme::Ink, true, "center"};

}  // namespace

// The picture and sound makers are kept by reference, so both must outlive this object. The three
// jingles are made once here, and build() adds the same results to each module.
ActivityBuilder::ActivityBuilder(PictureMaker& vPictures, SoundMaker& vSounds, VideoMaker& vVideos)
    : mPictures(vPictures), mSounds(vSounds), mParts(vPictures, vSounds, vVideos) {
  // C major chimes: up for right, down for wrong, a question-like pair for another try.
  mCorrect = mSounds.jingle({{523.25, 659.25, 783.99, 1046.5}, 0.11, 0.35}, "Well done!");
  mWrong = mSounds.jingle({{392.0, 329.63, 261.63}, 0.16, 0.3}, "Oh, no.");
  mTryAgain = mSounds.jingle({{440.0, 587.33}, 0.14, 0.3}, "Try again!");
}

// Lays out one frame per message. With three parts, one of them "Memory", and a closing label,
// frames 1 to 3 introduce the parts, 4 to 7 are "Result_0" to "Result_3", 8 is "Result", 9 is
// "TimesUp" and 10 is the closing banner. The part list must not be empty, because the last part
// is asked for its closing label.
Json ActivityBuilder::messages(ModuleFile& m, const CourseActivity& a) {
  const auto& parts = a.kind->parts;
  int frames = static_cast<int>(parts.size()) + 4;
  Json::Array labels;
  // A soft veil over the whole activity behind every message.
  Json::Array kids = {ArtPieces::veil()};
  for (std::size_t n = 0; n < parts.size(); ++n) {
    int f = static_cast<int>(n) + 1;
    labels.push_back(Json::Object{
        {"name", mParts.of(a.kind->className, parts[n]).introLabel(parts[n], static_cast<int>(n))},
        {"frame", f}});
    std::string banner = "Banner_" + std::to_string(n);
    Json::Array b = {Art::shape(Art::roundRect(0, 6, 700, 220, 40), Theme::Purple),
                     Art::shape(Art::roundRect(0, 0, 700, 220, 40), Theme::White),
                     Art::at(Art::text("Part " + std::to_string(n + 1), 700, Art::lineHeight(30),
                                       {30, Theme::Purple, true, "center"}),
                             0, 28),
                     Art::at(Art::text(mParts.of(a.kind->className, parts[n]).instruction(parts[n]),
                                       640, 120, Title),
                             30, 88)};
    // The banner goes into the library because popIn() places a symbol by its name, here once for
    // each of 36 frames.
    m.symbol(banner) = Art::clip(1, std::move(b));
    Json msg = Art::clipOnce(36, Art::popIn(banner, 162, 260, 700, 220, 36));
    // The span covers the label's own frame alone. No two messages share a frame, which is why
    // they can all be called "mcMessage".
    kids.push_back(Art::span(Art::named(msg, "mcMessage"), f, f));
  }
  // The result is the whole activity's, the score board under it the last part's alone: the
  // result covers the board, so that the child sees one count of stars.
  int firstResult = static_cast<int>(parts.size()) + 1;
  // Inserted at the front, so it lies under the veil and the messages. It spans just the four star
  // results; the plain "Result" and the later frames do not get it.
  kids.insert(kids.begin(),
              Art::span(Art::shape(Art::roundRect(Theme::ScoreboardX - 8, Theme::ScoreboardY - 8,
                                                  266, 104, 30),
                                   Theme::Lavender),
                        firstResult, firstResult + 3));
  static const char* cheers[] = {"Keep trying!", "Good!", "Great job!", "Super star!"};
  for (int stars = 0; stars <= 3; ++stars) {
    // Must stay in step with firstResult above: with three parts, two stars land on frame 6.
    int f = static_cast<int>(parts.size()) + 1 + stars;
    labels.push_back(Json::Object{{"name", "Result_" + std::to_string(stars)}, {"frame", f}});
    Json::Array r = {Art::shape(Art::roundRect(162, 146, 700, 470, 48), Theme::Purple),
                     Art::shape(Art::roundRect(162, 140, 700, 470, 48), Theme::White),
                     Art::at(Art::text(cheers[stars], 700, Art::lineHeight(48),
                                       {48, Theme::Purple, true, "center"}),
                             162, 166)};
    // The stars appear one after another, each growing into its place.
    for (int s = 0; s < 3; ++s) {
      // Stars are filled from the left: a result of 2 gives gold, gold, grey.
      std::string sym = Art::starSymbol(m, 130, s < stars);
      // The stars start at frames 1, 9 and 17. popIn() needs eight frames to settle, so the last
      // one is at rest by frame 25, well within the 36 of the message.
      for (auto& p : Art::popIn(sym, 247 + s * 180, 270, 130, 130, 36, 1 + s * 8)) r.push_back(p);
    }
    Art::ButtonLook next;
    next.width = 300;
    next.height = 100;
    next.face = Theme::Green;
    next.text = "Next ▶";
    next.fontSize = 40;
    r.push_back(Art::named(Art::at(Art::button(m, next), 362, 450), "pbNextActivity"));
    Json msg = Art::clipOnce(36, std::move(r));
    kids.push_back(Art::span(Art::named(msg, "mcMessage"), f, f));
  }
  // The message of an activity without a score, and the clock's end in a memory game.
  const bool timed = std::find(parts.begin(), parts.end(), "Memory") != parts.end();
  std::vector<std::pair<std::string, std::string>> more = {{"Result", "Well done!"}};
  if (timed) more.push_back({"TimesUp", "Time is up!"});
  for (const auto& [label, cheer] : more) {
    // The count starts at the last star result, so raising it before use gives the next free
    // frame. The clip's length grows with each message added.
    const int f = ++frames;
    labels.push_back(Json::Object{{"name", label}, {"frame", f}});
    const std::string panel = "Message_" + label;
    Json::Array r = {
        Art::shape(Art::roundRect(0, 6, 700, 300, 48), Theme::Purple),
        Art::shape(Art::roundRect(0, 0, 700, 300, 48), Theme::White),
        Art::at(Art::text(cheer, 700, Art::lineHeight(48), {48, Theme::Purple, true, "center"}), 0,
                40)};
    m.symbol(panel) = Art::clip(1, std::move(r));
    Json::Array shown = Art::popIn(panel, 162, 200, 700, 300, 36);
    // Only "Result" offers the way on; "TimesUp" is shown without a button. The button is added
    // after the panel's placements and has no span, so it lies on top at full size from the first
    // frame.
    if (label == "Result") {
      Art::ButtonLook next;
      next.width = 300;
      next.height = 100;
      next.face = Theme::Green;
      next.text = "Next ▶";
      next.fontSize = 40;
      shown.push_back(Art::named(Art::at(Art::button(m, next), 362, 360), "pbNextActivity"));
    }
    kids.push_back(Art::span(Art::named(Art::clipOnce(36, std::move(shown)), "mcMessage"), f, f));
  }
  // Only the builder of the last part is asked. An empty label means no closing banner, and no
  // frame is used up for it.
  if (std::string closing = mParts.of(a.kind->className, parts.back()).closingLabel();
      !closing.empty()) {
    // A game's last word before its result.
    int f = ++frames;
    labels.push_back(Json::Object{{"name", closing}, {"frame", f}});
    m.symbol("Banner_" + closing) =
        Art::clip(1, {Art::shape(Art::roundRect(0, 6, 700, 220, 40), Theme::Purple),
                      Art::shape(Art::roundRect(0, 0, 700, 220, 40), Theme::White),
                      Art::at(Art::text("What a game!", 640, 120, Title), 30, 50)});
    Json msg = Art::clipOnce(36, Art::popIn("Banner_" + closing, 162, 260, 700, 220, 36));
    kids.push_back(Art::span(Art::named(msg, "mcMessage"), f, f));
  }
  // Built last, because the number of frames is final only after the optional messages have been
  // counted.
  Json clip = Art::clipOnce(frames, std::move(kids));
  clip["labels"] = labels;
  return Art::named(clip, "mcMessages");
}

// One look is changed step by step for all three buttons, so whatever is not reset carries over:
// the width of 84 and the round shape hold for each. Steps of 100 units leave gaps of 16 between
// them.
Json::Array ActivityBuilder::menu(ModuleFile& m) {
  m.addPicture("Icon_Repeat", mPictures.emoji("🔄", 56), 56);
  m.addPicture("Icon_Home", mPictures.emoji("🏠", 56), 56);
  Art::ButtonLook look;
  look.width = 84;
  look.round = true;
  look.face = Theme::Purple;
  look.selected = Theme::DeepPurple;
  look.selectable = true;
  look.text = "☰";
  look.fontSize = 40;
  Json cb = Art::named(Art::at(Art::button(m, look), 18, 14), "cbMenu");
  // Without this the menu sign would be drawn over the icons, since button() draws a picture and a
  // text together when both are set.
  look.text = "";
  look.face = Theme::White;
  look.picture = "Icon_Repeat";
  look.pictureSize = 56;
  // Back to four frames: these two are plain push buttons without selected states or a tick badge.
  look.selectable = false;
  Json repeat = Art::named(Art::at(Art::button(m, look), 18, 114), "pbRepeat");
  look.picture = "Icon_Home";
  Json quit = Art::named(Art::at(Art::button(m, look), 18, 214), "pbQuit");
  return {cb, repeat, quit};
}

// Children are added from back to front: background, heading, parts, children shared by the parts,
// messages, menu. That order decides what covers what.
ModuleFile ActivityBuilder::build(const CourseActivity& a) {
  ModuleFile m(a.id + "/" + a.id, a.kind->className);
  m.addCursors();
  m.addSound("FB_Correct.mp3", mCorrect);
  m.addSound("FB_Wrong.mp3", mWrong);
  m.addSound("FB_TryAgain.mp3", mTryAgain);

  const CourseUnit& u = *a.unit;
  // This one generator feeds the bubbles first and the word shuffles after them. Adding a bubble
  // or another draw therefore changes the order of the options in every activity.
  std::mt19937 random(CourseRandom::seedOf(a.id));
  Json::Array kids;
  // The background: a few soft bubbles and a meadow along the bottom.
  kids.push_back(
      Art::shape(Art::rect(0, 0, Theme::StageWidth, Theme::StageHeight), Theme::Lavender));
  for (int i = 0; i < 7; ++i) {
    // The draws are taken in the order x, y, radius. Centres fall at 0 to 1023 across and 110 to
    // 669 down, which keeps them below the heading.
    double x = static_cast<double>(random() % 1024), y = 110 + static_cast<double>(random() % 560);
    double r = 30 + static_cast<double>(random() % 70);
    kids.push_back(Art::shape(Art::circle(x, y, r), Theme::White, 0.55));
  }
  // Added after the bubbles, so it hides the lower ends of those that reach into it.
  kids.push_back(Art::shape("M0 700 C250 660 420 730 620 690 C800 655 930 700 1024 680 V768 H0 Z",
                            Theme::Meadow));
  // Starts at 122 to clear the menu button, which ends at 18 + 84 = 102.
  kids.push_back(Art::at(Art::text(u.theme + " · " + a.kind->title, 620, 60, Title), 122, 26));

  Json::Array shared;
  for (std::size_t n = 0; n < a.kind->parts.size(); ++n) {
    const std::string& type = a.kind->parts[n];
    PartBuilder& builder = mParts.of(a.kind->className, type);
    PartBuilder::Context p{&m, &a, type, static_cast<int>(n), u.words};
    CourseRandom::shuffle(p.words, random);
    // The cut follows the shuffle, so a limit picks random words, not the first of the unit. A
    // limit of 0 means all words. The minimum keeps resize() from adding blank words: a limit of 6
    // with four words leaves four.
    if (std::size_t limit = builder.optionLimit(type); limit > 0)
      p.words.resize(std::min(limit, p.words.size()));
    kids.push_back(Art::named(builder.build(p), builder.childName(p)));
    for (auto& c : builder.moduleChildren(m)) {
      // Parts can ask for the same module child, as two parts of one type do. The name decides,
      // and the first one made is kept.
      bool known = std::any_of(shared.begin(), shared.end(), [&](const Json& vOther) {
        return vOther["name"].asString() == c["name"].asString();
      });
      if (!known) shared.push_back(std::move(c));
    }
  }
  for (auto& c : shared) kids.push_back(std::move(c));
  kids.push_back(messages(m, a));
  // Comes after the messages, so that their veil does not cover the menu.
  for (auto& c : menu(m)) kids.push_back(c);
  m.symbol("Main") = Art::clip(1, std::move(kids));
  return m;
}
