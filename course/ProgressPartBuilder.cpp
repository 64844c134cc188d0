// One question per word at the labels "Question_<i>" of "mcQuestions", each with three
// pictures of which "pbOption_0", the word asked, stands in a place of its own.
#include "ProgressPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "Theme.h"

namespace {

// Builds a part from two timelines that do not depend on each other's frame numbers. The question
// clip has one frame per word, with its three cards and feedback clips; the path clip holds the
// turtle's resting frames and its moves for right and wrong answers. Both are reached through
// their labels, so a label and the frames it covers have to be laid out together. The build also
// registers the pictures and sounds that the clips use in the module.
constexpr int PathSteps = 4;
constexpr int HopFrames = 12;
constexpr double StoneGap = 180, StoneX = 120, StoneY = 680;

}  // namespace

Json ProgressPartBuilder::path(ModuleFile& m, int steps) {
  m.addPicture("Picture_Turtle", mPictures.emoji("🐢", 96), 96);
  m.addPicture("Picture_Home", mPictures.emoji("🏠", 96), 96);
  Json::Array kids, labels;
  // There is one stone more than there are steps, since the last hop needs a place to land. With 4
  // steps the centres run from x = 120 to 840, where the home stands.
  for (int s = 0; s <= steps; ++s) {
    double x = StoneX + StoneGap * s;
    kids.push_back(Art::shape("M" + std::to_string(x - 60) + " " + std::to_string(StoneY) +
                                  " a60 22 0 1 0 120 0 a60 22 0 1 0 -120 0 Z",
                              0xa1887f));
  }
  kids.push_back(Art::at(Art::use("Picture_Home"), StoneX + StoneGap * steps - 48, StoneY - 110));
  auto turtle = [&](double x, double lift, int from, int to) {
    return Art::span(Art::at(Art::use("Picture_Turtle"), x - 48, StoneY - 84 - lift), from, to);
  };
  // Frames count from 1, and this always holds the next free one. With 4 steps the resting frames
  // are 1 to 4; each step then takes 36 frames: Correct_0 is 5 to 16, Wrong_0 17 to 28, TryAgain_0
  // 29 to 40, and Correct_1 starts at 41.
  int frame = 1;
  for (int s = 0; s < steps; ++s) {
    labels.push_back(Json::Object{{"name", "Start_" + std::to_string(s)}, {"frame", frame}});
    kids.push_back(turtle(StoneX + StoneGap * s, 0, frame, frame));
    ++frame;
  }
  for (int s = 0; s < steps; ++s) {
    // A right answer: a hop along an arc to the next stone.
    labels.push_back(Json::Object{{"name", "Correct_" + std::to_string(s)}, {"frame", frame}});
    for (int f = 0; f < HopFrames; ++f, ++frame) {
      // Counting from f + 1 makes t exactly 1 on the last frame, so the hop ends on the next stone
      // with no lift. The lift peaks at 80 when t is 0.5.
      double t = static_cast<double>(f + 1) / HopFrames;
      kids.push_back(turtle(StoneX + StoneGap * (s + t), 80 * 4 * t * (1 - t), frame, frame));
    }
    labels.push_back(
        Json::Object{{"name", "Correct_" + std::to_string(s) + "_End"}, {"frame", frame - 1}});
    // A wrong answer or another try: the turtle shakes its head on its stone.
    for (const char* what : {"Wrong_", "TryAgain_"}) {
      labels.push_back(Json::Object{{"name", what + std::to_string(s)}, {"frame", frame}});
      for (int f = 0; f < HopFrames; ++f, ++frame)
        kids.push_back(turtle(StoneX + StoneGap * s + (f % 2 ? 8 : -8), 0, frame, frame));
      labels.push_back(
          Json::Object{{"name", what + std::to_string(s) + "_End"}, {"frame", frame - 1}});
    }
  }
  // The counter is one past the last frame used, hence the length of frame - 1.
  Json clip = Art::clip(frame - 1, std::move(kids));
  clip["labels"] = labels;
  return Art::named(clip, "mcProgress");
}

Json ProgressPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  const double cw = 200, ch = 200;
  auto cards = ArtPieces::optionGrid(3, cw, ch, 120);
  // One row, clear of the path: the cards end at y = 450, and the turtle's picture at the top of a
  // hop starts at 680 - 84 - 80 = 516.
  for (auto& c : cards) c.y = 250;
  // One generator serves all questions in turn, so an extra draw in the loop would change the
  // places in every later question.
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + p.type));
  Json::Array frames, labels;
  const int n = static_cast<int>(p.words.size());
  for (int i = 0; i < n; ++i) {
    const int f = i + 1;
    const CourseWord& asked = p.words[static_cast<std::size_t>(i)];
    labels.push_back(Json::Object{{"name", "Question_" + std::to_string(i)}, {"frame", f}});
    std::vector<int> places = {0, 1, 2};
    CourseRandom::shuffle(places, random);
    for (int o = 0; o < 3; ++o) {
      // Option 0 is the word asked and the others are the next two, wrapping at the end: with 6
      // words, question 5 offers words 5, 0 and 1. Three different options need at least 3 words.
      const CourseWord& w = p.words[static_cast<std::size_t>((i + o) % n)];
      const ArtPieces::Card& c = cards[static_cast<std::size_t>(places[o])];
      Json card = Art::named(Art::at(pictureCard(m, w, cw, ch, false), c.x, c.y),
                             "pbOption_" + std::to_string(o));
      frames.push_back(Art::span(card, f, f));
    }
    // places[0] is where option 0 went, so both feedback clips below mark the right card.
    const ArtPieces::Card& right = cards[static_cast<std::size_t>(places[0])];
    std::string q = std::to_string(i);
    frames.push_back(Art::span(
        Art::named(ArtPieces::feedbackClip(m, "Right_" + q, {right}, true, 20), "mcCorrect"), f,
        f));
    // After a second wrong try the right picture lights up; after a first one only the turtle
    // shakes its head.
    frames.push_back(Art::span(
        Art::named(ArtPieces::feedbackClip(m, "Shown_" + q, {right}, true, 20), "mcWrong"), f, f));
    // These two clips draw nothing; they only give their names a length in frames.
    frames.push_back(Art::span(Art::named(Art::clipOnce(12, {}), "mcTryAgain"), f, f));
    frames.push_back(Art::span(Art::named(Art::clipOnce(36, {}), "mcQuestion"), f, f));
    sound(p, "Question", q, "Find the " + asked.text + ".");
  }
  Json questions = Art::clip(n, std::move(frames));
  questions["labels"] = labels;
  // The path stops at 4 steps even when there are more question frames, so 6 words still give the
  // labels Start_0 to Start_3.
  Json::Array kids = {Art::named(questions, "mcQuestions"), path(m, std::min(PathSteps, n))};
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
