// Each question's right picture stands at a place of the builder's own choosing, seeded by the
// activity; the ball's flight is drawn frame by frame along a curve to the goal or past it.
#include "BallPartBuilder.h"

#include <random>

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "Theme.h"

namespace {

// Builds one game as a single-frame Json clip. The question banners and the picture rows are two
// clips with one frame per question and the same labels, so both must be moved to the same frame.
// The letters of the right places are collected into the hidden text tfAnswers, and the same
// letters end the names of the options and of the nine hidden flights, which ties an option to its
// answer and its ball.
constexpr int BallQuestions = 5;
constexpr double BallOption = 190;
constexpr double BallSize = 64;
constexpr int BallFrames = 24;
const char* const Places = "abc";

}  // namespace

Json BallPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const bool basket = p.type == "Game";
  const std::string name = clipName(p.type, p.index);
  m.addPicture("Picture_Ball", mPictures.emoji(basket ? "🏀" : "⚪", 64), BallSize);
  m.addPicture("Picture_Goal", mPictures.emoji(basket ? "🥅" : "⛳", 120), 120);
  // The clip name is part of the seed, so one hole's places don't depend on another's, and a
  // rebuild with the same id and name draws the same numbers.
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + name));
  const int n = std::min<int>(BallQuestions, static_cast<int>(p.words.size()));
  const double rowW = 3 * BallOption + 2 * Theme::CardGapX;
  const double x0 = (Theme::StageWidth - rowW) / 2, y0 = 470;
  const double goalX = 452, goalY = 150;
  Json::Array questionFrames, optionFrames, labels;
  std::string key;
  for (int i = 0; i < n; ++i) {
    const int f = i + 1;
    const CourseWord& right = p.words[static_cast<std::size_t>(i)];
    const int at = static_cast<int>(random() % 3);
    key += Places[at];
    labels.push_back(Json::Object{{"name", "Question_" + std::to_string(i)}, {"frame", f}});
    const std::string line = "Find the " + right.text + ".";
    Json::Array q = {Art::shape(Art::roundRect(0, 0, 560, 70, 30), Theme::White),
                     Art::at(Art::text(line, 540, 70, {36, Theme::Ink, true, "center"}), 10, 0)};
    questionFrames.push_back(Art::span(
        Art::named(Art::at(Art::clipOnce(30, std::move(q)), 232, 370), "mcQuestion"), f, f));
    m.addSound(name + "_Question_" + std::to_string(i) + ".mp3", mSounds.speech(line));
    for (int k = 0; k < 3; ++k) {
      // The wrong pictures are words i + 2 and i + 3, wrapping round the list: with at = 1, k = 0
      // gives offset (0 + 3 - 1) % 3 = 2, so i + 3, and k = 2 gives 1, so i + 2. Three different
      // pictures need at least four words.
      const CourseWord& w =
          k == at ? right
                  : p.words[static_cast<std::size_t>((i + 1 + (k + 3 - at) % 3) % p.words.size())];
      const ArtPieces::Card card{x0 + k * (BallOption + Theme::CardGapX), y0, BallOption,
                                 BallOption};
      Json option =
          Art::named(Art::at(pictureCard(m, w, BallOption, BallOption, false), card.x, card.y),
                     std::string("rbOption_") + Places[k]);
      optionFrames.push_back(Art::span(std::move(option), f, f));
      // Only the right place gets the glow; mcCorrect and mcAnswer look alike but are separate
      // clips.
      if (k != at) continue;
      optionFrames.push_back(Art::span(
          Art::named(ArtPieces::feedbackClip(m, "BallRight_" + std::to_string(i), {card}, true, 24),
                     "mcCorrect"),
          f, f));
      optionFrames.push_back(Art::span(
          Art::named(
              ArtPieces::feedbackClip(m, "BallAnswer_" + std::to_string(i), {card}, true, 24),
              "mcAnswer"),
          f, f));
    }
  }
  Json questions = Art::clip(n, std::move(questionFrames));
  questions["labels"] = labels;
  Json options = Art::clip(n, std::move(optionFrames));
  options["labels"] = labels;
  Json answers = Art::named(Art::text(key, 200, 30, {28, Theme::Ink, true, "center"}), "tfAnswers");
  answers["visible"] = false;
  Json::Array kids = {Art::at(Art::use("Picture_Goal"), goalX, goalY)};
  // The flights from each option to the goal (in), past it (out) or short of it (golf's miss
  // before the last try).
  for (int k = 0; k < 3; ++k) {
    // The ball starts centred over its option, (190 - 64) / 2 = 63 pixels in, with its lower edge
    // on the top of the picture.
    const double sx = x0 + k * (BallOption + Theme::CardGapX) + (BallOption - BallSize) / 2;
    const double sy = y0 - BallSize;
    for (const auto& [what, tx, ty] : {std::tuple{"Correct", goalX + 28.0, goalY + 30.0},
                                       {"Wrong", goalX + 190.0, goalY - 60.0},
                                       {"TryAgain", goalX - 40.0, goalY + 120.0}}) {
      Json::Array flight;
      for (int fr = 1; fr <= BallFrames; ++fr) {
        const double t = static_cast<double>(fr) / BallFrames;
        // A straight line to the target, lifted by 320 * t * (1 - t): halfway, at frame 12, the
        // ball is 80 pixels above the line, and at frame 24 the lift is 0 and it is exactly on tx,
        // ty.
        const double x = sx + (tx - sx) * t, y = sy + (ty - sy) * t - 160 * t * (1 - t) * 2;
        flight.push_back(Art::span(Art::at(Art::use("Picture_Ball"), x, y), fr, fr));
      }
      Json clip = Art::named(Art::clipOnce(BallFrames, std::move(flight)),
                             std::string("mc") + what + "_" + Places[k]);
      clip["visible"] = false;
      kids.push_back(clip);
    }
  }
  kids.push_back(Art::named(questions, "mcQuestions"));
  kids.push_back(Art::named(options, "mcOptions"));
  kids.push_back(answers);
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
