// Make a book, unscored: page by page the child drags the right picture onto the page and hears
// it; after the last page the finished book is read aloud from its first page.
#pragma once

#include <string>

#include "cOvan_Main.h"

class cMakeBook : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cMakeBook";

  // Show page mPageN; read page mPageN aloud.
  static inline const std::string State_GoPage = "GoPage";
  static inline const std::string State_PlayBook = "PlayBook";
  // The end of a listen button's audio; the end of the sound before the reading.
  static inline const std::string Signal_Audio_Played = "Audio_Played";
  static inline const std::string Signal_Play_Book = "Play_Book";

  explicit cMakeBook(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;
};
