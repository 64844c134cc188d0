// The layouts keep every target at least 120 units wide for small fingers; the options' order
// on screen is shuffled by a seed taken from the activity's identifier, so a rebuild gives the
// same module.
#include "ActivityBuilder.h"

#include <algorithm>
#include <random>

#include "Art.h"

namespace {

std::uint32_t seedOf(const std::string& vText) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : vText) h = (h ^ c) * 16777619u;
  return h;
}

template <class T>
void shuffle(std::vector<T>& vList, std::mt19937& vRandom) {
  for (std::size_t i = vList.size(); i > 1; --i) {
    std::size_t j = vRandom() % i;
    std::swap(vList[i - 1], vList[j]);
  }
}

const Art::TextLook Title{34, 0x3b3355, true, "center"};

}  // namespace

ActivityBuilder::ActivityBuilder(PictureMaker& vPictures, SoundMaker& vSounds)
    : mPictures(vPictures), mSounds(vSounds) {
  // C major chimes: up for right, down for wrong, a question-like pair for another try.
  mCorrect = mSounds.jingle({{523.25, 659.25, 783.99, 1046.5}, 0.11, 0.35}, "Well done!");
  mWrong = mSounds.jingle({{392.0, 329.63, 261.63}, 0.16, 0.3}, "Oh, no.");
  mTryAgain = mSounds.jingle({{440.0, 587.33}, 0.14, 0.3}, "Try again!");
}

std::string ActivityBuilder::instruction(const std::string& vType) {
  if (vType == "Check") return "Listen and tap the picture!";
  if (vType == "Check2") return "Where is it? Listen and tap!";
  if (vType == "Check3") return "Listen and tap the word!";
  return "Listen and find two pictures!";
}

std::vector<ActivityBuilder::Card> ActivityBuilder::grid(int vCount, double vW, double vH,
                                                         double vTop) {
  int cols = vCount <= 4 ? vCount : (vCount + 1) / 2;
  if (vCount == 4 && vW > 230) cols = 2;
  int rows = (vCount + cols - 1) / cols;
  double gapX = 44, gapY = 40;
  double areaH = 768 - vTop - 30;
  double top = vTop + (areaH - rows * vH - (rows - 1) * gapY) / 2;
  std::vector<Card> cards;
  for (int i = 0; i < vCount; ++i) {
    int r = i / cols, c = i % cols;
    int inRow = std::min(cols, vCount - r * cols);
    double left = (1024 - inRow * vW - (inRow - 1) * gapX) / 2;
    cards.push_back({left + c * (vW + gapX), top + r * (vH + gapY), vW, vH});
  }
  return cards;
}

std::string ActivityBuilder::picture(ModuleFile& vModule, const CourseWord& vWord) {
  std::string name = "Picture_" + vWord.key;
  vModule.addPicture(name, mPictures.emoji(vWord.emoji, PictureSize), PictureSize);
  return name;
}

void ActivityBuilder::sound(PartContext& vPart, const std::string& vWhat, const std::string& vKey,
                            const std::string& vText) {
  vPart.module->addSound(
      vPart.type + "_" + std::to_string(vPart.index) + "_" + vWhat + "_" + vKey + ".mp3",
      mSounds.speech(vText));
}

// A glowing frame over a card: green with a tick for a right answer, red with a cross for a
// wrong one.
std::string ActivityBuilder::highlight(ModuleFile& vModule, const std::string& vName,
                                       const Card& vCard, bool vRight) {
  if (vModule.has(vName)) return vName;
  unsigned col = vRight ? 0x43a047 : 0xe53935;
  double w = vCard.w + 24, h = vCard.h + 24;
  Json::Array kids = {
      Art::shape(Art::roundRect(0, 0, w, h, 34), col, 0.35),
      Art::outline(Art::roundRect(6, 6, w - 12, h - 12, 30), col, 10),
      Art::shape(Art::circle(w - 30, 30, 30), 0xffffff),
      Art::shape(vRight ? Art::tick(w - 52, 8, 44) : Art::cross(w - 50, 10, 40), col)};
  vModule.symbol(vName) = Art::clip(1, std::move(kids));
  return vName;
}

Json::Array ActivityBuilder::feedback(ModuleFile& vModule, const std::string& vName,
                                      const std::vector<Card>& vCards, bool vRight, int vFrames) {
  Json::Array kids;
  for (std::size_t i = 0; i < vCards.size(); ++i) {
    const Card& c = vCards[i];
    std::string sym = highlight(vModule, vName + "_" + std::to_string(i), c, vRight);
    for (auto& p : Art::popIn(sym, c.x - 12, c.y - 12, c.w + 24, c.h + 24, vFrames))
      kids.push_back(p);
  }
  return kids;
}

Json ActivityBuilder::scoreboard(ModuleFile& vModule) const {
  Json::Array kids = {Art::shape(Art::roundRect(0, 0, 250, 88, 24), 0xffffff, 0.9)};
  for (auto& s : Art::stars(vModule, 3, 3, 53, 8, 44, 4, 4)) kids.push_back(s);
  kids.push_back(Art::shape(Art::roundRect(16, 62, 218, 16, 8), 0xe0dcec));
  Json bar = Art::named(
      Art::at(Art::clip(1, {Art::shape(Art::roundRect(0, 0, 218, 16, 8), 0x66bb6a)}), 16, 62),
      "mcScorebar");
  bar["scaleX"] = 0.0;
  kids.push_back(bar);
  Json board = Art::clip(4, std::move(kids));
  board["loop"] = false;
  return Art::named(Art::at(std::move(board), 756, 12), "mcScoreboard");
}

Json ActivityBuilder::checkPart(PartContext& p) {
  ModuleFile& m = *p.module;
  bool captions = p.index % 2 == 1;  // a second Check part shows the words under the pictures
  double cw = 200, ch = captions ? 230 : 200;
  auto cards = grid(static_cast<int>(p.words.size()), cw, ch, 120);
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    const Card& c = cards[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = 0xffffff;
    look.selected = 0xc8f7c5;
    look.selectable = true;
    look.caption = 0x3b3355;
    look.picture = picture(m, w);
    look.pictureSize = PictureSize;
    look.captionBelow = captions;
    look.text = captions ? w.text : "";
    look.fontSize = 28;
    kids.push_back(Art::named(Art::at(Art::button(m, look), c.x, c.y), "rbOption_" + w.key));
    // The answer marker: the card turned into a gold star once its question is answered.
    Json::Array marker = {Art::shape(Art::roundRect(0, 0, cw, ch, 24), 0xfff3c4),
                          Art::shape(Art::star(cw / 2, ch / 2, 70, 30), 0xffc933)};
    kids.push_back(
        Art::named(Art::at(Art::clip(1, std::move(marker)), c.x, c.y), "mcAnswer_" + w.key));
    Json::Array burst = feedback(m, "Right_" + std::to_string(i), {c}, true, 24);
    for (auto& b : Art::popIn(picture(m, w), c.x + (cw - PictureSize) / 2,
                              c.y + (captions ? 12 : (ch - PictureSize) / 2), PictureSize,
                              PictureSize, 24, 1))
      burst.push_back(b);
    Json correct = Art::clip(24, std::move(burst));
    correct["loop"] = false;
    kids.push_back(Art::named(correct, "mcCorrect_" + w.key));
    sound(p, "Question", w.key, "Find the " + w.text + ".");
    sound(p, "Wrong", w.key, "Oh, no. Look for the " + w.text + " next time.");
    sound(p, "TryAgain", w.key, "That is the " + w.text + ". Try again!");
  }
  Json count = Art::named(Art::text("4", 40, 30, Title), "tfQuestionCount");
  count["visible"] = false;
  kids.push_back(count);
  kids.push_back(scoreboard(m));
  return Art::clip(1, std::move(kids));
}

Json ActivityBuilder::keyedPart(PartContext& p) {
  ModuleFile& m = *p.module;
  bool words = p.type == "Check3";
  double cw = words ? 300 : 210, ch = words ? 130 : 210;
  auto cards = grid(static_cast<int>(p.words.size()), cw, ch, 150);
  Json::Array kids;
  std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = words ? 0xfff8e1 : 0xffffff;
    look.selected = 0xc8f7c5;
    look.selectable = true;
    look.caption = 0x3b3355;
    if (words) {
      look.text = w.text;
      look.fontSize = w.text.size() > 10 ? 34 : 44;
    } else {
      look.picture = picture(m, w);
      look.pictureSize = PictureSize;
    }
    kids.push_back(Art::named(Art::at(Art::button(m, look), cards[i].x, cards[i].y),
                              "rbOption_" + std::string(1, letters[i])));
    if (!words)
      sound(p, "TryAgain", std::string(1, letters[i]), "That is the " + w.text + ". Try again!");
  }
  // Question q asks for the word of option key[q]; the asking order is the engine's shuffle.
  std::mt19937 random(seedOf(p.activity->id + p.type));
  std::vector<int> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  shuffle(order, random);
  std::string key;
  for (std::size_t q = 0; q < order.size(); ++q) {
    int o = order[q];
    key += letters[static_cast<std::size_t>(o)];
    const CourseWord& w = p.words[static_cast<std::size_t>(o)];
    std::string qs = std::to_string(q);
    Json correct = Art::clip(20, feedback(m, "Right_" + std::string(1, letters[o]),
                                          {cards[static_cast<std::size_t>(o)]}, true, 20));
    correct["loop"] = false;
    kids.push_back(Art::named(correct, "mcCorrect_" + qs));
    if (words) {
      sound(p, "Question", qs, "Tap the word: " + w.text + ".");
      sound(p, "Wrong", qs, "Oh, no. The word was: " + w.text + ".");
    } else {
      sound(p, "Question", qs, "Where is the " + w.text + "?");
      sound(p, "Wrong", qs, "Oh, no. Look for the " + w.text + " next time.");
    }
  }
  Json answers = Art::named(Art::text(key, 200, 30, Title), "tfAnswers");
  answers["visible"] = false;
  kids.push_back(answers);
  if (words) {
    // A big ear shows that the word is to be heard, not seen.
    std::string ear = "Picture_Listen";
    m.addPicture(ear, mPictures.emoji("👂", 90), 90);
    kids.push_back(Art::at(Art::use(ear), 467, 118));
  }
  kids.push_back(scoreboard(m));
  return Art::clip(1, std::move(kids));
}

Json ActivityBuilder::comboPart(PartContext& p) {
  ModuleFile& m = *p.module;
  double cw = 190, ch = 190;
  auto cards = grid(static_cast<int>(p.words.size()), cw, ch, 120);
  Json::Array kids;
  for (std::size_t i = 0; i < p.words.size(); ++i) {
    const CourseWord& w = p.words[i];
    Art::ButtonLook look;
    look.width = cw;
    look.height = ch;
    look.face = 0xffffff;
    look.selected = 0xfff59d;
    look.selectable = true;
    look.picture = picture(m, w);
    look.pictureSize = PictureSize;
    kids.push_back(
        Art::named(Art::at(Art::button(m, look), cards[i].x, cards[i].y), "cbOption_" + w.key));
    Json tryAgain = Art::clip(16, feedback(m, "Wrong_" + std::to_string(i), {cards[i]}, false, 16));
    tryAgain["loop"] = false;
    kids.push_back(Art::named(tryAgain, "mcTryAgain_" + w.key));
  }
  // The pairs: the options taken two by two in an order of their own.
  std::mt19937 random(seedOf(p.activity->id + "pairs"));
  std::vector<std::size_t> order(p.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  shuffle(order, random);
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    std::size_t a = order[i], b = order[i + 1];
    const CourseWord &wa = p.words[a], &wb = p.words[b];
    std::string q = wa.key + "_" + wb.key;
    Json right = Art::clip(20, feedback(m, "Right_" + std::to_string(a) + "_" + std::to_string(b),
                                        {cards[a], cards[b]}, true, 20));
    right["loop"] = false;
    kids.push_back(Art::named(right, "mcCorrect_" + q));
    // The wrong feedback shows where the two pictures were.
    Json wrong = Art::clip(20, feedback(m, "Show_" + std::to_string(a) + "_" + std::to_string(b),
                                        {cards[a], cards[b]}, true, 20));
    wrong["loop"] = false;
    kids.push_back(Art::named(wrong, "mcWrong_" + q));
    sound(p, "Question", q, "Find the " + wa.text + " and the " + wb.text + ".");
  }
  kids.push_back(scoreboard(m));
  return Art::clip(1, std::move(kids));
}

Json ActivityBuilder::messages(ModuleFile& m, const CourseActivity& a) {
  const auto& parts = a.kind->parts;
  int frames = static_cast<int>(parts.size()) + 4;
  Json::Array labels, kids;
  // A soft veil over the whole activity behind every message.
  kids.push_back(Art::shape(Art::rect(0, 0, 1024, 768), 0x2d2640, 0.45));
  for (std::size_t n = 0; n < parts.size(); ++n) {
    int f = static_cast<int>(n) + 1;
    labels.push_back(Json::Object{{"name", "Start_" + std::to_string(n)}, {"frame", f}});
    std::string banner = "Banner_" + std::to_string(n);
    Json::Array b = {
        Art::shape(Art::roundRect(0, 6, 700, 220, 40), 0x7e57c2),
        Art::shape(Art::roundRect(0, 0, 700, 220, 40), 0xffffff),
        Art::at(Art::text("Part " + std::to_string(n + 1), 700, 50, {30, 0x7e57c2, true, "center"}),
                0, 28),
        Art::at(Art::text(instruction(parts[n]), 640, 110, Title), 30, 90)};
    m.symbol(banner) = Art::clip(1, std::move(b));
    Json msg = Art::clip(36, Art::popIn(banner, 162, 260, 700, 220, 36));
    msg["loop"] = false;
    kids.push_back(Art::span(Art::named(msg, "mcMessage"), f, f));
  }
  static const char* cheers[] = {"Keep trying!", "Good!", "Great job!", "Super star!"};
  for (int stars = 0; stars <= 3; ++stars) {
    int f = static_cast<int>(parts.size()) + 1 + stars;
    labels.push_back(Json::Object{{"name", "Result_" + std::to_string(stars)}, {"frame", f}});
    Json::Array r = {
        Art::shape(Art::roundRect(162, 146, 700, 470, 48), 0x7e57c2),
        Art::shape(Art::roundRect(162, 140, 700, 470, 48), 0xffffff),
        Art::at(Art::text(cheers[stars], 700, 70, {48, 0x7e57c2, true, "center"}), 162, 170)};
    // The stars appear one after another, each growing into its place.
    for (int s = 0; s < 3; ++s) {
      std::string sym = Art::starSymbol(m, 130, s < stars);
      for (auto& p : Art::popIn(sym, 247 + s * 180, 270, 130, 130, 36, 1 + s * 8)) r.push_back(p);
    }
    Art::ButtonLook next;
    next.width = 300;
    next.height = 100;
    next.face = 0x43a047;
    next.text = "Next ▶";
    next.fontSize = 40;
    r.push_back(Art::named(Art::at(Art::button(m, next), 362, 450), "pbNextActivity"));
    Json msg = Art::clip(36, std::move(r));
    msg["loop"] = false;
    kids.push_back(Art::span(Art::named(msg, "mcMessage"), f, f));
  }
  Json clip = Art::clip(frames, std::move(kids));
  clip["labels"] = labels;
  clip["loop"] = false;
  return Art::named(clip, "mcMessages");
}

Json::Array ActivityBuilder::menu(ModuleFile& m) {
  m.addPicture("Icon_Repeat", mPictures.emoji("🔄", 56), 56);
  m.addPicture("Icon_Home", mPictures.emoji("🏠", 56), 56);
  Art::ButtonLook look;
  look.width = 84;
  look.round = true;
  look.face = 0x7e57c2;
  look.selected = 0x5e35b1;
  look.selectable = true;
  look.text = "☰";
  look.fontSize = 40;
  Json cb = Art::named(Art::at(Art::button(m, look), 18, 14), "cbMenu");
  look.text = "";
  look.face = 0xffffff;
  look.picture = "Icon_Repeat";
  look.pictureSize = 56;
  look.selectable = false;
  Json repeat = Art::named(Art::at(Art::button(m, look), 18, 114), "pbRepeat");
  look.picture = "Icon_Home";
  Json quit = Art::named(Art::at(Art::button(m, look), 18, 214), "pbQuit");
  return {cb, repeat, quit};
}

ModuleFile ActivityBuilder::build(const CourseActivity& a) {
  ModuleFile m(a.id + "/" + a.id, ClassName);
  m.addCursors();
  m.addSound("FB_Correct.mp3", mCorrect);
  m.addSound("FB_Wrong.mp3", mWrong);
  m.addSound("FB_TryAgain.mp3", mTryAgain);

  const CourseUnit& u = *a.unit;
  std::mt19937 random(seedOf(a.id));
  Json::Array kids;
  // The background: the unit's colour, a few soft bubbles and a meadow along the bottom.
  unsigned bg = 0xf3efff;
  kids.push_back(Art::shape(Art::rect(0, 0, 1024, 768), bg));
  for (int i = 0; i < 7; ++i) {
    double x = static_cast<double>(random() % 1024), y = 110 + static_cast<double>(random() % 560);
    double r = 30 + static_cast<double>(random() % 70);
    kids.push_back(Art::shape(Art::circle(x, y, r), 0xffffff, 0.55));
  }
  kids.push_back(
      Art::shape("M0 700 C250 660 420 730 620 690 C800 655 930 700 1024 680 V768 H0 Z", 0xb9e4a8));
  kids.push_back(Art::at(Art::text(u.theme + " · " + a.kind->title, 620, 60, Title), 122, 26));

  for (std::size_t n = 0; n < a.kind->parts.size(); ++n) {
    PartContext p{&m, &a, a.kind->parts[n], static_cast<int>(n), u.words};
    shuffle(p.words, random);
    if (p.type == "Check2" || p.type == "Check3")
      p.words.resize(std::min<std::size_t>(4, p.words.size()));
    Json part = p.type == "Check"            ? checkPart(p)
                : p.type == "CheckWithCombo" ? comboPart(p)
                                             : keyedPart(p);
    kids.push_back(Art::named(part, "mcPart_" + std::to_string(n) + "_" + p.type));
  }
  kids.push_back(messages(m, a));
  for (auto& c : menu(m)) kids.push_back(c);
  m.symbol("Main") = Art::clip(1, std::move(kids));
  return m;
}
