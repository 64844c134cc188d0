// The first three words of the part are its questions, every word an option. A prompt pops in
// at the bottom, under the sky the pictures move through, and says "Catch the cat!"; a caught
// answer lands on a star beside it.
#include "CatchPartBuilder.h"

#include <cmath>
#include <numbers>

#include "Art.h"
#include "ArtPieces.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr double CatchAreaX = 112, CatchAreaY = 110, CatchAreaW = 800, CatchAreaH = 460;
constexpr double CatchOptionSize = 120;
constexpr int CatchPromptFrames = 36;

}  // namespace

Json CatchPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  Json::Array kids;
  // The sky the options move through, with two clouds.
  Json::Array sky = {Art::shape(Art::roundRect(0, 0, CatchAreaW, CatchAreaH, 40), 0xd6f0ff),
                     Art::shape(Art::circle(140, 110, 46), Theme::White, 0.8),
                     Art::shape(Art::circle(196, 96, 58), Theme::White, 0.8),
                     Art::shape(Art::circle(610, 330, 40), Theme::White, 0.7),
                     Art::shape(Art::circle(660, 318, 52), Theme::White, 0.7)};
  kids.push_back(
      Art::named(Art::at(Art::clip(1, std::move(sky)), CatchAreaX, CatchAreaY), "mcDropArea"));
  // The prompts and answers lie over the moving pictures, so that a picture on its way out
  // never hides the name of the one to catch.
  Json::Array over;
  const std::size_t questions = std::min(Questions, p.words.size());
  for (std::size_t i = 0; i < questions; ++i) {
    const CourseWord& w = p.words[i];
    // The prompt: a banner with the picture to catch.
    const std::string banner = "CatchBanner_" + std::to_string(p.index) + "_" + w.key;
    const std::string line = "Catch the " + w.text + "!";
    const double fs = TextFit::size(line, 380, 40, 20);
    m.symbol(banner) = Art::clip(
        1, {Art::shape(Art::roundRect(0, 6, 560, 110, 36), Theme::Purple),
            Art::shape(Art::roundRect(0, 0, 560, 110, 36), Theme::White),
            Art::at(Art::use(picture(m, w)), 16, 10),
            Art::at(Art::text(line, 400, Art::lineHeight(fs), {fs, Theme::Purple, true, "center"}),
                    140, (110 - Art::lineHeight(fs)) / 2)});
    m.symbol(banner)["children"].array()[2]["scaleX"] = 0.6;
    m.symbol(banner)["children"].array()[2]["scaleY"] = 0.6;
    // It rests at full size on its first frame, where it stays while the pictures move, and
    // swells twice while it is spoken.
    Json::Array pulse;
    for (int f = 1; f <= CatchPromptFrames; ++f) {
      const double t = static_cast<double>(f - 1) / (CatchPromptFrames - 1);
      const double k = 1 + 0.08 * std::pow(std::sin(t * 2 * std::numbers::pi), 2);
      Json c = Art::span(Art::use(banner), f, f);
      c["x"] = 40 + 560 * (1 - k) / 2;
      c["y"] = 600 + 110 * (1 - k) / 2;
      c["scaleX"] = c["scaleY"] = k;
      pulse.push_back(c);
    }
    over.push_back(
        Art::named(Art::clipOnce(CatchPromptFrames, std::move(pulse)), "mcQuestion_" + w.key));
    sound(p, "Question", w.key, line);
    // The answer: the picture in its place along the bottom, on a gold star.
    const double ax = 640 + static_cast<double>(i) * 120;
    Json::Array answer = {Art::shape(Art::star(60, 60, 62, 28), Theme::Gold),
                          Art::at(Art::use(picture(m, w)), 20, 20)};
    answer[1]["scaleX"] = answer[1]["scaleY"] = 80.0 / Theme::PictureSize;
    over.push_back(
        Art::named(Art::at(Art::clipOnce(12, std::move(answer)), ax, 596), "mcAnswer_" + w.key));
  }
  for (const CourseWord& w : p.words) {
    Art::ButtonLook look;
    look.width = CatchOptionSize;
    look.round = true;
    look.face = Theme::White;
    look.picture = picture(m, w);
    look.pictureSize = Theme::PictureSize;
    Json option = Art::button(m, look);
    // The picture drawn within the round face.
    for (auto& c : option["children"].array())
      if (c["symbol"].asString() == look.picture) {
        c["scaleX"] = c["scaleY"] = 0.62;
        c["x"] = (CatchOptionSize - Theme::PictureSize * 0.62) / 2;
        c["y"] = (CatchOptionSize - Theme::PictureSize * 0.62) / 2;
      }
    kids.push_back(Art::named(option, "pbOption_" + w.key));
    // A wrong catch: "That is the dog." over the sky.
    const std::string wrong = "CatchWrong_" + std::to_string(p.index) + "_" + w.key;
    const std::string line = "That is the " + w.text + ".";
    const double fs = TextFit::size(line, 420, 36, 18);
    m.symbol(wrong) = Art::clip(
        1, {Art::shape(Art::roundRect(0, 6, 460, 90, 30), Art::darker(Theme::SoftRed, 0.3)),
            Art::shape(Art::roundRect(0, 0, 460, 90, 30), Theme::White),
            Art::at(Art::text(line, 460, Art::lineHeight(fs), {fs, Theme::Red, true, "center"}), 0,
                    (90 - Art::lineHeight(fs)) / 2)});
    kids.push_back(Art::named(Art::clipOnce(30, Art::popIn(wrong, 282, 330, 460, 90, 30)),
                              "mcTryAgain_" + w.key));
    sound(p, "TryAgain", w.key, line + " Try again!");
  }
  for (auto& c : over) kids.push_back(std::move(c));
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
