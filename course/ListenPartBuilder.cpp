// Question i at the labels "Question_<i>": the asked word's picture in "mcQuestions", three
// cards in "mcOptions" each under its speaker. Every card of the part has a letter of its own,
// so that each speaker's sound "Audio_<x>.mp3" says one word.
#include "ListenPartBuilder.h"

#include "Art.h"
#include "ArtPieces.h"
#include "CourseRandom.h"
#include "Theme.h"

namespace {

constexpr int ListenQuestions = 3;
constexpr double ListenCardW = 190, ListenCardH = 150, ListenSpeaker = 90;

}  // namespace

// Each question takes one frame in both the picture clip and the card clip, while its letter joins
// the key. The two clips are filled side by side in one loop, so their frames and labels stay in
// step.
Json ListenPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  m.addPicture("Icon_Ear", mPictures.emoji("👂", 80), 80);
  m.addPicture("Icon_Speaker", mPictures.emoji("🔊", 56), 56);
  // Each question asks for a different word, so a part with two words has two questions of two
  // cards each.
  const int n = std::min<int>(ListenQuestions, static_cast<int>(p.words.size()));
  const int choices = std::min<int>(3, static_cast<int>(p.words.size()));
  auto cards = ArtPieces::optionGrid(choices, ListenCardW, ListenCardH, 300);
  // One generator serves all the questions: the seed makes every build deal the same cards, and an
  // extra draw anywhere would change the orders after it.
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + p.type));
  Json::Array questionFrames, optionFrames, labels;
  std::string key;
  // Runs on from question to question without a reset: three questions of three cards use a to i.
  char letter = 'a';
  for (int i = 0; i < n; ++i) {
    // Labels count from 0 but frames from 1, so "Question_0" stands at frame 1.
    const int f = i + 1;
    const CourseWord& asked = p.words[static_cast<std::size_t>(i)];
    labels.push_back(Json::Object{{"name", "Question_" + std::to_string(i)}, {"frame", f}});
    Json::Array show = {Art::shape(Art::roundRect(0, 0, 200, 180, 28), Theme::White)};
    for (auto& c :
         Art::popIn(picture(m, asked), 25, 15, Theme::PictureSize, Theme::PictureSize, 24))
      show.push_back(c);
    // Once popped in, the picture stays while the question is heard and after.
    show.push_back(Art::span(Art::at(Art::use(picture(m, asked)), 25, 15), 25, 48));
    Json question = Art::named(Art::at(Art::clipOnce(48, std::move(show)), 412, 100), "mcQuestion");
    // Frame 24 is the last of the pop-in, so a jump to this label does not play it again from the
    // start.
    question["labels"] = Json::Array{Json::Object{{"name", "Repeat"}, {"frame", 24}}};
    questionFrames.push_back(Art::span(question, f, f));
    sound(p, "Question", std::to_string(i), "Which speaker says this picture?");
    std::vector<int> order(static_cast<std::size_t>(choices));
    for (int o = 0; o < choices; ++o) order[static_cast<std::size_t>(o)] = o;
    CourseRandom::shuffle(order, random);
    for (int o = 0; o < choices; ++o) {
      // Offset 0 is the asked word and the others are the words after it, wrapping at the end:
      // with four words, question 2 offers words 2, 3 and 0. No word comes twice, as there are
      // never more choices than words.
      const CourseWord& w = p.words[static_cast<std::size_t>((i + order[o]) % p.words.size())];
      const ArtPieces::Card& c = cards[static_cast<std::size_t>(o)];
      const std::string x(1, letter++);
      // Only the asked word's card adds to the key, so letter i of the key answers question i: an
      // order of 2, 0, 1 in question 0 gives "b", and question 1 goes on from "d".
      if (order[o] == 0) {
        key += x;
        optionFrames.push_back(Art::span(
            Art::named(ArtPieces::feedbackClip(m, "Answer_" + x, {c}, true, 24), "mcAnswer"), f,
            f));
      }
      Art::ButtonLook look;
      look.width = ListenCardW;
      look.height = ListenCardH;
      look.face = Theme::Cream;
      look.selected = Theme::Mint;
      look.selectable = true;
      look.picture = "Icon_Ear";
      look.pictureSize = 80;
      optionFrames.push_back(
          Art::span(Art::named(Art::at(Art::button(m, look), c.x, c.y), "rbOption_" + x), f, f));
      Art::ButtonLook speaker;
      speaker.width = ListenSpeaker;
      speaker.round = true;
      speaker.face = Theme::Gold;
      speaker.picture = "Icon_Speaker";
      speaker.pictureSize = 56;
      // Centred over the card, (190 - 90) / 2 = 50 in from its left edge, with a gap of 12 between
      // them.
      optionFrames.push_back(Art::span(
          Art::named(Art::at(Art::button(m, speaker), c.x + (ListenCardW - ListenSpeaker) / 2,
                             c.y - ListenSpeaker - 12),
                     "pbAudio_" + x),
          f, f));
      m.addSound("Audio_" + x + ".mp3", mSounds.speech(w.text));
    }
  }
  Json questions = Art::clip(n, std::move(questionFrames));
  questions["labels"] = labels;
  Json options = Art::clip(n, std::move(optionFrames));
  options["labels"] = labels;
  Json answers = Art::named(Art::text(key, 200, 30, {28, Theme::Ink, true, "center"}), "tfAnswers");
  // The key travels with the part as a text that is not drawn.
  answers["visible"] = false;
  Json::Array kids = {Art::named(questions, "mcQuestions"), Art::named(options, "mcOptions"),
                      answers, ArtPieces::scoreboard(m)};
  return Art::clip(1, std::move(kids));
}
