// The book stands in the middle of the page with its empty picture frame; the pictures wait in
// a row below it, each with its listen button; the stickers of the pages done line up beside.
#include "BookPartBuilder.h"

#include <random>

#include "Art.h"
#include "CourseRandom.h"
#include "TextFit.h"
#include "Theme.h"

namespace {

// Lays out the picture book and everything around it in one single-frame clip. build cuts the word
// list first, then book draws the cover on frame 1 and page i on frame i + 2, and the page numbers
// follow the same frames, so mcBook and mcPageNumber have to be turned together. The page index i
// also ends the names of a page's button, speaker, dragged picture, sticker and sound, whatever
// place the picture has in the row.
constexpr double BookX = 200, BookY = 92, BookW = 624, BookH = 410;
// The 200 pixel slot is centred on the page: (624 - 200) / 2 = 212. build adds BookX and BookY to
// lay the drop area over it.
constexpr double BookSlotX = 212, BookSlotY = 36, BookSlotSize = 200;  // in the book
constexpr double BookItemSize = 132, BookItemGap = 20, BookItemY = 536;
constexpr int BookItemPicture = 108;
constexpr double BookSpeakerSize = 52;
constexpr double BookStickerSize = 64;
// Six stickers still end above the row of pictures: the last runs from 92 + 5 * 70 = 442 to 506,
// and the row starts at 536.
constexpr std::size_t BookMostPages = 6;

}  // namespace

// Reads p.words as it stands, so build must have cut the list before; otherwise the book would
// have more pages than there are pictures.
Json BookPartBuilder::book(Context& p) {
  ModuleFile& m = *p.module;
  const auto& unit = *p.activity->unit;
  const int pages = static_cast<int>(p.words.size());
  Json::Array kids = {
      Art::shape(Art::roundRect(0, 8, BookW, BookH, 28), Art::darker(Theme::Purple, 0.3))};
  Json::Array labels = {Json::Object{{"name", "Title"}, {"frame", 1}}};
  // The cover: the book's title over three of its pictures.
  Json::Array cover = {
      Art::shape(Art::roundRect(0, 0, BookW, BookH, 28), Theme::Purple),
      Art::outline(Art::roundRect(14, 14, BookW - 28, BookH - 28, 20), Theme::Gold, 6),
      Art::at(
          Art::text("My book of", BookW, Art::lineHeight(34), {34, Theme::White, true, "center"}),
          0, 40),
      Art::at(
          Art::text(unit.theme, BookW - 40, Art::lineHeight(54),
                    {TextFit::size(unit.theme, BookW - 60, 54, 24), Theme::Gold, true, "center"}),
          20, 96)};
  for (int i = 0; i < std::min(3, pages); ++i) {
    Json pic = Art::use(picture(m, p.words[static_cast<std::size_t>(i)]));
    Art::at(pic, 72 + i * 170, 210);
    pic["scaleX"] = 0.8;
    pic["scaleY"] = 0.8;
    cover.push_back(pic);
  }
  kids.push_back(Art::span(Art::clip(1, std::move(cover)), 1, 1));
  for (int i = 0; i < pages; ++i) {
    const CourseWord& w = p.words[static_cast<std::size_t>(i)];
    const std::string line = "This is the " + w.text + ".";
    Json::Array page = {
        Art::shape(Art::roundRect(0, 0, BookW, BookH, 28), Theme::White),
        Art::shape(Art::roundRect(BookSlotX, BookSlotY, BookSlotSize, BookSlotSize, 22),
                   Theme::Cream),
        Art::outline(Art::roundRect(BookSlotX, BookSlotY, BookSlotSize, BookSlotSize, 22),
                     Theme::Purple, 4),
        Art::at(Art::text(line, BookW - 60, Art::lineHeight(40),
                          {TextFit::size(line, BookW - 80, 40, 20), Theme::Ink, true, "center"}),
                30, 262)};
    kids.push_back(Art::span(Art::clip(1, std::move(page)), i + 2, i + 2));
    labels.push_back(Json::Object{{"name", "Page_" + std::to_string(i)}, {"frame", i + 2}});
  }
  Json clip = Art::clip(pages + 1, std::move(kids));
  clip["labels"] = labels;
  return Art::named(Art::at(clip, BookX, BookY), "mcBook");
}

Json BookPartBuilder::build(Context& p) {
  ModuleFile& m = *p.module;
  // The list is shortened in the caller's Context itself, so whoever reads p.words after this sees
  // at most six words too.
  if (p.words.size() > BookMostPages) p.words.resize(BookMostPages);
  const int pages = static_cast<int>(p.words.size());
  const double size = Theme::PictureSize;
  const std::string n = std::to_string(p.index);
  Json::Array kids = {book(p)};
  // The page number under the book: none on the cover.
  Json::Array numbers;
  for (int i = 0; i < pages; ++i)
    numbers.push_back(
        Art::span(Art::clip(1, {Art::shape(Art::circle(30, 30, 30), Theme::Gold),
                                Art::at(Art::text(std::to_string(i + 1), 60, Art::lineHeight(30),
                                                  {30, Theme::Ink, true, "center"}),
                                        0, 8)}),
                  i + 2, i + 2));
  kids.push_back(Art::named(
      Art::at(Art::clip(pages + 1, std::move(numbers)), BookX + BookW / 2 - 30, BookY + BookH - 74),
      "mcPageNumber"));
  // The one place the pictures go: solid over the page's frame.
  kids.push_back(Art::named(
      Art::at(Art::clip(1, {Art::named(
                               Art::clip(1, {Art::shape(Art::rect(0, 0, BookSlotSize, BookSlotSize),
                                                        Theme::White, 0.01)}),
                               "mcHitArea")}),
              BookX + BookSlotX, BookY + BookSlotY),
      "mcDrop"));
  m.addPicture("Icon_Speaker", mPictures.emoji("🔊", 34), 34);
  const double rowW = pages * BookItemSize + (pages - 1) * BookItemGap;
  // The items stand in another order than the pages, the same at every rebuild.
  std::vector<int> order(static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) order[static_cast<std::size_t>(i)] = i;
  std::mt19937 random(CourseRandom::seedOf(p.activity->id + "/" + n));
  CourseRandom::shuffle(order, random);
  for (int i = 0; i < pages; ++i) {
    const CourseWord& w = p.words[static_cast<std::size_t>(i)];
    const std::string key = std::to_string(i);
    // order[i] is the place in the row of page i's picture: order {2, 0, 1} puts the picture of
    // page 0 at the third place, 2 * 152 = 304 pixels from the left end of the row.
    const int slot = order[static_cast<std::size_t>(i)];
    const double x = (Theme::StageWidth - rowW) / 2 + slot * (BookItemSize + BookItemGap);
    Art::ButtonLook look;
    look.width = BookItemSize;
    look.height = BookItemSize;
    look.face = Theme::White;
    // The button draws its picture at the picture's own size.
    look.picture = "Small_" + w.key;
    m.addPicture(look.picture, mPictures.emoji(w.emoji, BookItemPicture), BookItemPicture);
    look.pictureSize = BookItemPicture;
    kids.push_back(Art::named(Art::at(Art::button(m, look), x, BookItemY), "hsOption_" + key));
    Art::ButtonLook speaker;
    speaker.width = BookSpeakerSize;
    speaker.round = true;
    speaker.face = Theme::Gold;
    speaker.selected = Theme::Orange;
    speaker.selectable = true;
    speaker.picture = "Icon_Speaker";
    speaker.pictureSize = 34;
    // The speaker's middle lies on the right edge of the picture button, and a third of its height
    // stands out above it.
    kids.push_back(
        Art::named(Art::at(Art::button(m, speaker), x + BookItemSize - BookSpeakerSize / 2,
                           BookItemY - BookSpeakerSize / 3),
                   "rbAudio_" + key));
    // Lying on the page, the picture stands in the middle of its frame.
    Json drag =
        Art::named(Art::at(Art::clip(1, {Art::at(Art::use(picture(m, w)), (BookSlotSize - size) / 2,
                                                 (BookSlotSize - size) / 2)}),
                           x, BookItemY),
                   "mcDrag_" + key);
    // The dragged clip's origin stands for the corner of the page's frame, so moving it to
    // mcDrop's position centres the picture there with no further offset.
    drag["visible"] = false;
    kids.push_back(drag);
    Json sticker = Art::use(picture(m, w));
    Art::at(sticker, 8, 8);
    // The picture shrinks to 64 - 16 = 48 pixels, which leaves the 8 pixel margin on both sides of
    // the circle's box.
    sticker["scaleX"] = (BookStickerSize - 16) / size;
    sticker["scaleY"] = (BookStickerSize - 16) / size;
    kids.push_back(Art::named(
        Art::at(Art::clip(1, {Art::shape(Art::circle(BookStickerSize / 2, BookStickerSize / 2,
                                                     BookStickerSize / 2),
                                         Theme::Gold),
                              sticker}),
                944, BookY + i * (BookStickerSize + 6)),
        "mcPicture_" + key));
    // The spoken sentence repeats the line book() prints on page i; a change to one needs the same
    // change in the other.
    m.addSound("Drag_" + n + "_Audio_" + key + ".mp3",
               mSounds.speech("This is the " + w.text + "."));
  }
  Art::ButtonLook turn;
  turn.width = 84;
  turn.round = true;
  turn.face = Theme::Purple;
  turn.text = "◀";
  turn.fontSize = 40;
  // At 84 pixels wide, the button ends at 188, 12 pixels before the book; the right one at 836
  // starts 12 pixels after it. Only the text of turn changes between the two.
  kids.push_back(Art::named(Art::at(Art::button(m, turn), 104, BookY + BookH / 2 - 42), "pbPrev"));
  turn.text = "▶";
  kids.push_back(Art::named(Art::at(Art::button(m, turn), 836, BookY + BookH / 2 - 42), "pbNext"));
  m.addSound("Drag_" + n + "_Instructions.mp3",
             mSounds.speech("Let's make a book! Put the right picture on every page."));
  m.addSound("Drag_" + n + "_PlayBook.mp3", mSounds.speech("Your book is ready. Let's read it!"));
  return Art::clip(1, std::move(kids));
}
