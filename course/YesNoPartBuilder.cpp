// Every other question names the picture truly; the others name another word of the unit, in
// an order of the builder's own, seeded by the activity.
#include "YesNoPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

constexpr int YesNoQuestions = 4;
constexpr double YesNoButton = 170;

}  // namespace

Json YesNoPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  // A part with fewer than four words asks one question for each word.
  const int n = std::min<int>(YesNoQuestions, static_cast<int>(p.words.size()));
  // The seed comes from the activity and the type alone, so building again gives the same
  // questions and the same answer key.
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + p.type));
  std::vector<int> truths;
  // Alternating before the shuffle fixes the balance, and the shuffle changes only the order: four
  // questions hold two true ones, three hold two as well.
  for (int i = 0; i < n; ++i) truths.push_back(i % 2 == 0 ? 1 : 0);
  CourseRandom::shuffle(truths, random);
  // The buttons are centred on x 312 and 712, each 200 from the middle of the stage.
  const ArtPieces::Card yes{312 - YesNoButton / 2, 500, YesNoButton, YesNoButton};
  const ArtPieces::Card no{712 - YesNoButton / 2, 500, YesNoButton, YesNoButton};
  Json::Array questionFrames, optionFrames, labels;
  std::string key;
  for (int i = 0; i < n; ++i) {
    const int f = i + 1;
    const CourseWord& shown = p.words[static_cast<std::size_t>(i)];
    // A false question names the next asked word, and the last one wraps round to the first: with
    // four, question 3 names word 0. A single question is always a true one, so a word never
    // stands in as its own wrong name.
    const CourseWord& named = truths[static_cast<std::size_t>(i)]
                                  ? shown
                                  : p.words[static_cast<std::size_t>((i + 1) % n)];
    key += truths[static_cast<std::size_t>(i)] ? "y" : "n";
    // Labels count from 0 but frames from 1, so "Question_0" is frame 1.
    labels.push_back(Json::Object{{"name", "Question_" + std::to_string(i)}, {"frame", f}});
    const std::string line = "Is it a " + named.text + "?";
    Json::Array q = {Art::shape(Art::roundRect(0, 0, 420, 330, 36), Theme::White)};
    for (auto& c :
         Art::popIn(picture(m, shown), 135, 24, Theme::PictureSize, Theme::PictureSize, 24))
      q.push_back(c);
    // Once popped in, the picture stays while the question is heard and after.
    q.push_back(Art::span(Art::at(Art::use(picture(m, shown)), 135, 24), 25, 48));
    // The size goes down from 40 to no less than 20, so that a long word still fits the line where
    // it can.
    q.push_back(Art::at(Art::text(line, 400, Art::lineHeight(40),
                                  {TextFit::size(line, 400, 40, 20), Theme::Ink, true, "center"}),
                        10, 230));
    questionFrames.push_back(Art::span(
        Art::named(Art::at(Art::clipOnce(48, std::move(q)), 302, 120), "mcQuestion"), f, f));
    sound(p, "Question", std::to_string(i), line);
    // Both feedback clips mark the button that is right for this question, so "mcCorrect" and
    // "mcAnswer" share one place.
    const ArtPieces::Card& right = truths[static_cast<std::size_t>(i)] ? yes : no;
    optionFrames.push_back(Art::span(
        Art::named(ArtPieces::feedbackClip(m, "Right_" + std::to_string(i), {right}, true, 24),
                   "mcCorrect"),
        f, f));
    optionFrames.push_back(Art::span(
        Art::named(ArtPieces::feedbackClip(m, "Answer_" + std::to_string(i), {right}, true, 24),
                   "mcAnswer"),
        f, f));
  }
  // The last letter of each name is the letter used in the answer key. The buttons get no span of
  // their own, unlike the feedback clips, which belong to one question's frame.
  for (const auto& [name, card, face, mark] :
       {std::tuple{"rbOption_y", yes, Theme::Green, "✔"}, {"rbOption_n", no, Theme::Red, "✘"}}) {
    Art::ButtonLook look;
    look.width = YesNoButton;
    look.round = true;
    look.face = face;
    look.selected = Art::darker(face, 0.2);
    look.selectable = true;
    look.text = mark;
    look.fontSize = 90;
    optionFrames.push_back(Art::named(Art::at(Art::button(m, look), card.x, card.y), name));
  }
  Json questions = Art::clip(n, std::move(questionFrames));
  // Both clips take the same labels, so one label finds the matching frame in the questions and in
  // the options.
  questions["labels"] = labels;
  Json options = Art::clip(n, std::move(optionFrames));
  options["labels"] = labels;
  // The key travels in the module as a hidden text, one letter a question: true, false, false,
  // true reads "ynny".
  Json answers = Art::named(Art::text(key, 200, 30, {28, Theme::Ink, true, "center"}), "tfAnswers");
  answers["visible"] = false;
  Json::Array kids = {Art::named(questions, "mcQuestions"), Art::named(options, "mcOptions"),
                      answers, ArtPieces::scoreboard(m)};
  return Art::clip(1, std::move(kids));
}
