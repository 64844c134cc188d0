// The time of a question comes from its clock face picture, so that the picture, the spoken
// words and the digits asked always agree; a Learn page carries the spoken hours and minutes
// of every time from 01:00 to 12:59.
#include "ClockPartBuilder.h"

#include <cstdio>

#include "Art.h"
#include "ArtPieces.h"
#include "Theme.h"

namespace {

constexpr double DigitW = 110, DigitH = 150, DigitGap = 16, ColonW = 40;
constexpr double ClockKey = 96, ClockKeyGap = 18;

const char* const Numbers[] = {"twelve", "one",   "two",  "three", "four",   "five",  "six",
                               "seven",  "eight", "nine", "ten",   "eleven", "twelve"};

std::string two(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// The minutes as a clock reader says them: "oh five", "thirty", "forty-two".
std::string minutesSaid(int vMinutes) {
  static const char* const teens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty"};
  if (vMinutes < 10) return std::string("oh ") + Numbers[vMinutes == 0 ? 12 : vMinutes];
  if (vMinutes < 20) return teens[vMinutes - 10];
  std::string said = tens[vMinutes / 10];
  if (vMinutes % 10 != 0) said += std::string("-") + Numbers[vMinutes % 10];
  return said;
}

}  // namespace

std::string ClockPartBuilder::timeOf(const CourseWord& vWord) {
  // The clock faces U+1F550 to U+1F55B show one to twelve o'clock, U+1F55C to U+1F567 the
  // half hours after them; in UTF-8 they are F0 9F 95 90 to F0 9F 95 A7.
  const std::string& e = vWord.emoji;
  if (e.size() < 4 || e.compare(0, 3, "\xF0\x9F\x95") != 0) return "";
  const int c = static_cast<unsigned char>(e[3]) - 0x90;
  if (c < 0 || c > 23) return "";
  return two(c % 12 + 1) + (c < 12 ? "00" : "30");
}

Json ClockPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  Json::Array kids;
  const bool learn = p.type == "Learn";
  // The four digit cards: "Blank", then "Time_0" to "Time_9"; the highlight marks the card
  // the next key fills.
  const double rowW = 4 * DigitW + 3 * DigitGap + ColonW;
  double x = (Theme::StageWidth - rowW) / 2;
  const double y = 130;
  for (int i = 0; i < 4; ++i) {
    Json::Array frames = {Art::shape(Art::roundRect(0, 0, DigitW, DigitH, 22), Theme::White),
                          Art::outline(Art::roundRect(0, 0, DigitW, DigitH, 22), Theme::Mist, 4)};
    for (int d = 0; d <= 9; ++d)
      frames.push_back(Art::span(Art::at(Art::text(std::to_string(d), DigitW, Art::lineHeight(86),
                                                   {86, Theme::Ink, true, "center"}),
                                         0, (DigitH - Art::lineHeight(86)) / 2),
                                 d + 2, d + 2));
    Json::Array mark = {Art::shape(Art::roundRect(0, 0, DigitW - 20, 12, 6), Theme::Orange)};
    frames.push_back(
        Art::named(Art::at(Art::clip(1, std::move(mark)), 10, DigitH + 10), "mcHighlight"));
    Json slot = Art::clip(11, std::move(frames));
    Json::Array labels = {Json::Object{{"name", "Blank"}, {"frame", 1}}};
    for (int d = 0; d <= 9; ++d)
      labels.push_back(Json::Object{{"name", "Time_" + std::to_string(d)}, {"frame", d + 2}});
    slot["labels"] = labels;
    kids.push_back(Art::named(Art::at(std::move(slot), x, y), "mcTime_" + std::to_string(i)));
    x += DigitW + DigitGap;
    if (i == 1) {
      kids.push_back(
          Art::at(Art::text(":", ColonW, Art::lineHeight(80), {80, Theme::Ink, true, "center"}),
                  x - DigitGap / 2, y + (DigitH - Art::lineHeight(80)) / 2 - 6));
      x += ColonW;
    }
  }
  // The number pad: 1 to 5 over 6 to 9 and 0.
  for (int d = 0; d <= 9; ++d) {
    const int at = d == 0 ? 9 : d - 1;
    const double kx = (Theme::StageWidth - (5 * ClockKey + 4 * ClockKeyGap)) / 2 +
                      (at % 5) * (ClockKey + ClockKeyGap);
    const double ky = 380 + (at / 5) * (ClockKey + ClockKeyGap);
    Art::ButtonLook look;
    look.width = ClockKey;
    look.height = ClockKey;
    look.face = Theme::Sky;
    look.text = std::to_string(d);
    look.fontSize = 54;
    kids.push_back(
        Art::named(Art::at(Art::button(m, look), kx, ky), "pbOption_" + std::to_string(d)));
  }
  if (learn) {
    for (int h = 1; h <= 12; ++h) {
      m.addSound("Hour_" + two(h) + "_0.mp3", mSounds.speech(std::string(Numbers[h]) + " o'clock"));
      m.addSound("Hour_" + two(h) + ".mp3", mSounds.speech(Numbers[h]));
    }
    for (int mm = 1; mm <= 59; ++mm)
      m.addSound("Minute_" + two(mm) + ".mp3", mSounds.speech(minutesSaid(mm)));
    // The page ends when the child goes on to the questions.
    Art::ButtonLook next;
    next.width = 110;
    next.round = true;
    next.face = Theme::Green;
    next.text = "▶";
    next.fontSize = 56;
    kids.push_back(
        Art::named(Art::at(Art::button(m, next), Theme::StageWidth - 130, Theme::StageHeight - 126),
                   "pbPart_" + std::to_string(p.index + 1)));
    return Art::clip(1, std::move(kids));
  }
  for (const auto& w : p.words) {
    const std::string time = timeOf(w);
    if (time.empty()) continue;
    // The clip only times the question; it stays hidden and its words are heard beside it.
    Json q = Art::named(Art::clipOnce(30, {}), "mcQuestion_" + time);
    q["visible"] = false;
    kids.push_back(q);
    sound(p, "Question", time, "Show me " + w.text + ".");
  }
  kids.push_back(ArtPieces::scoreboard(m));
  return Art::clip(1, std::move(kids));
}
