// The controller of one scene module and base of every module controller: the element factory,
// the location of the module file, and the buttons every module understands.
#pragma once

#include <string>
#include <vector>

#include "cMovieClip.h"

class cModule : public cMovieClip {
 public:
  static inline const std::string ClassName = "cModule";

  explicit cModule(const ElementPtr& vElement);

  // The element factory: a new wrapper for vElement by the first prefix of the table below that
  // its name begins with (case-sensitive), or null when none does (unnamed elements, "xBase"
  // and the other sub-elements that controls manage themselves). A prefix on an element of
  // another kind than the table expects is an artwork error and raises one that names the
  // element and the kind expected.
  //
  //   "mc" cMovieClip, "mo" cModule, "pb" cPushButton, "hs" cHotSpot, "cb" cCheckBox,
  //   "rb" cRadioButton, "sb" cScrollBar: timeline clips; "tf" cTextField, "ct" cClickableText:
  //   text elements; "sv" cScrollView, "cr" cCarousel: timeline clips.
  //
  // The control classes live above the framework and fill in their rows with registerPrefix
  // when the program starts; until a row is filled its clips get a plain cMovieClip and its
  // text elements a plain cDisplayObject.
  static cObject* fCreate(const ElementPtr& vElement);

  using Factory = cDisplayObject* (*)(const ElementPtr& vElement);
  // Makes vFactory the factory of vPrefix for elements of vKind: replaces the row of a prefix the
  // table has (keeping its place in the order) or adds a row at the end. Affects every module
  // started afterwards; call it once at start-up, before the first module starts.
  static void registerPrefix(const std::string& vPrefix, ElementKind vKind, Factory vFactory);
  template <class T>
  static void registerPrefix(const std::string& vPrefix, ElementKind vKind) {
    registerPrefix(vPrefix, vKind, [](const ElementPtr& e) -> cDisplayObject* { return new T(e); });
  }

  // Start, End, Added, Removed, Resume and Resize stop here; every click stops here, after
  // "pbQuit" has ended the program and "pbClose" or "pbBack" the module (with the data "Close"
  // or "Back").
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

  // The location the runtime loaded the module file from.
  std::string pUrl() const { return cSys::fGetUrl(*mPeer); }
  // pUrl split at every "/" and backslash: all pieces but the last joined with "/", the piece
  // before the last (the only one when there is no separator), the last piece. URL escapes
  // stay as they are.
  std::string pPath() const { return pathOf(pUrl()); }
  std::string pFolder() const { return folderOf(pUrl()); }
  std::string pFileName() const { return fileNameOf(pUrl()); }
  static std::string pathOf(const std::string& vUrl);
  static std::string folderOf(const std::string& vUrl);
  static std::string fileNameOf(const std::string& vUrl);
};
