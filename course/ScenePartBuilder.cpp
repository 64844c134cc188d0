// The room holds three of the unit's words as things to tap; each one's own scene, the things
// next to it, shows it in the corner and holds the other words. A question part asks
// every thing of the room and one word inside each.
#include "ScenePartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr double SceneCardW = 190, SceneCardH = 220;
constexpr int SceneAnimationFrames = 36;

}  // namespace

void ScenePartBuilder::option(Context& p, Json::Array& kids, const CourseWord& w, double x,
                              double y, int frame) {
  ModuleFile& m = *p.module;
  kids.push_back(
      Art::span(Art::named(Art::at(pictureCard(m, w, SceneCardW, SceneCardH, true), x, y),
                           "rbOption_" + w.key),
                frame, frame));
  ArtPieces::Card card{x, y, SceneCardW, SceneCardH};
  if (p.type == "LearnWithSub") {
    // The picture grows out of its card and settles, its word said with it.
    Json::Array a = {Art::shape(Art::roundRect(0, 0, SceneCardW, SceneCardH, 24), Theme::Mint)};
    for (auto& c : Art::popIn(picture(m, w), (SceneCardW - Theme::PictureSize) / 2, 12,
                              Theme::PictureSize, Theme::PictureSize, SceneAnimationFrames))
      a.push_back(c);
    Json anim = Art::at(Art::clipOnce(SceneAnimationFrames, std::move(a)), x, y);
    kids.push_back(Art::span(Art::named(anim, "mcAnimation_" + w.key), frame, frame));
    return;
  }
  kids.push_back(
      Art::span(Art::named(ArtPieces::feedbackClip(m, "Right_" + w.key, {card}, true, 20),
                           "mcCorrect_" + w.key),
                frame, frame));
  sound(p, "Question", w.key, "Find the " + w.text + ".");
  sound(p, "Wrong", w.key, "Oh, no. Look for the " + w.text + " next time.");
  sound(p, "TryAgain", w.key, "That is the " + w.text + ". Try again!");
}

Json ScenePartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const std::size_t things = std::min<std::size_t>(3, p.words.size() / 2);
  Json::Array kids, labels;
  labels.push_back(Json::Object{{"name", "Main"}, {"frame", 1}});
  // The room: a wall, a floor, a window.
  kids.push_back(Art::span(Art::shape(Art::roundRect(60, 120, 904, 560, 40), 0xffe9c7), 1, 1));
  kids.push_back(Art::span(Art::shape(Art::roundRect(60, 520, 904, 160, 40), 0xd7a86e), 1, 1));
  kids.push_back(Art::span(Art::shape(Art::roundRect(420, 150, 184, 120, 16), 0xbfe6ff), 1, 1));
  for (std::size_t i = 0; i < things; ++i)
    option(p, kids, p.words[i], 140 + 270 * static_cast<double>(i), 330, 1);
  for (std::size_t i = 0; i < things; ++i) {
    const CourseWord& thing = p.words[i];
    const int frame = static_cast<int>(i) + 2;
    labels.push_back(Json::Object{{"name", thing.key}, {"frame", frame}});
    // Inside the thing: its picture big in the corner, the other words on a soft panel.
    kids.push_back(
        Art::span(Art::shape(Art::roundRect(60, 120, 904, 560, 40), Art::lighter(Theme::Sky, 0.75)),
                  frame, frame));
    kids.push_back(Art::span(Art::at(Art::use(picture(m, thing)), 90, 140), frame, frame));
    const std::string caption = "Next to the " + thing.text;
    kids.push_back(Art::span(
        Art::at(Art::text(caption, 620, Art::lineHeight(44),
                          {TextFit::size(caption, 620, 44, 24), Theme::Ink, true, "left"}),
                270, 185),
        frame, frame));
    std::size_t placed = 0;
    for (std::size_t k = things; k < p.words.size() && placed < 3; ++k, ++placed)
      option(p, kids, p.words[k], 180 + 230 * static_cast<double>(placed), 400, frame);
    if (p.type == "LearnWithSub") {
      Art::ButtonLook back;
      back.width = 110;
      back.round = true;
      back.face = Theme::Purple;
      back.text = "◀";
      back.fontSize = 52;
      kids.push_back(
          Art::span(Art::named(Art::at(Art::button(m, back), 836, 560), "pbBack"), frame, frame));
    } else {
      Json ask =
          Art::named(Art::text("1", 40, 30, {28, Theme::Ink, true, "center"}), "tfQuestionNum");
      ask["visible"] = false;
      kids.push_back(Art::span(ask, frame, frame));
    }
  }
  if (p.type == "LearnWithSub") {
    Art::ButtonLook next;
    next.width = 120;
    next.round = true;
    next.face = Theme::Green;
    next.text = "▶";
    next.fontSize = 56;
    kids.push_back(Art::span(
        Art::named(Art::at(Art::button(m, next), Theme::StageWidth - 140, Theme::StageHeight - 136),
                   "pbPart_" + std::to_string(p.index + 1)),
        1, 1));
  } else {
    kids.push_back(ArtPieces::scoreboard(m));
  }
  Json part = Art::clip(static_cast<int>(things) + 1, std::move(kids));
  part["labels"] = labels;
  return part;
}
