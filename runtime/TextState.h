// What a text element holds beside what every element has: its text with formats, its settings,
// caret and selection, and its laid-out form. Only text elements carry one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TextLayout.h"
#include "TextRuns.h"

struct TextState {
  std::string text;
  TextRuns runs;
  TextFormat defaultFormat;
  // The markup the text was given, read back as given until the text or its formats change.
  std::optional<std::string> htmlSource;
  bool editable = false, selectable = false, multiline = false, wordWrap = false;
  bool password = false, mouseWheel = true;
  int maxChars = 0;
  std::string restrict;
  bool background = false, border = false;
  unsigned backgroundColor = 0xFFFFFF, borderColor = 0x000000;
  int caret = 0, selAnchor = 0;
  double boxWidth = 0, boxHeight = 0;
  std::uint64_t contentVersion = 0;
  std::unique_ptr<TextLayout> layout;
  std::uint64_t layoutVersion = 0;
};
