// Module controllers: the prefix table of the element factory and the three module buttons.
#include "cModule.h"

#include "Error.h"
#include "cString.h"

namespace {
// Turns named artwork elements into wrappers and handles the signals common to modules. fCreate
// walks a shared table of rows, compares the element's name with each prefix, checks the element's
// kind and calls the row's factory. registerPrefix changes that same table, so it has to run
// before the elements it concerns are wrapped. Clicks that climb to a module end there, and three
// button names end the program or the module.
struct PrefixRow {
  std::string prefix;
  ElementKind kind;
  cModule::Factory factory;
};

cDisplayObject* plainClip(const ElementPtr& e) {
  return new cMovieClip(e);
}
// Text elements cannot use plainClip, because the cMovieClip constructor raises an error for an
// element that is not a timeline clip.
cDisplayObject* plainText(const ElementPtr& e) {
  return new cDisplayObject(e);
}
cDisplayObject* module(const ElementPtr& e) {
  return new cModule(e);
}

// In the order the prefixes are tested; the first match wins.
std::vector<PrefixRow>& prefixTable() {
  // The rows are built at the first call, so registerPrefix finds them filled however early in the
  // program it runs.
  static std::vector<PrefixRow> rows{
      {"mc", ElementKind::Clip, plainClip}, {"mo", ElementKind::Clip, module},
      {"pb", ElementKind::Clip, plainClip}, {"hs", ElementKind::Clip, plainClip},
      {"cb", ElementKind::Clip, plainClip}, {"rb", ElementKind::Clip, plainClip},
      {"sb", ElementKind::Clip, plainClip}, {"tf", ElementKind::Text, plainText},
      {"ct", ElementKind::Text, plainText}, {"sv", ElementKind::Clip, plainClip},
      {"cr", ElementKind::Clip, plainClip}};
  return rows;
}

const char* kindName(ElementKind vKind) {
  switch (vKind) {
    case ElementKind::Container:
      return "container";
    case ElementKind::Clip:
      return "timeline clip";
    case ElementKind::Text:
      return "text element";
    case ElementKind::Shape:
      return "shape";
    case ElementKind::Bitmap:
      return "bitmap";
    case ElementKind::Video:
      return "video display";
  }
  return "element";
}
}  // namespace

cModule::cModule(const ElementPtr& vElement) : cMovieClip(vElement) {}

cObject* cModule::fCreate(const ElementPtr& vElement) {
  if (!vElement || !vElement->hasName()) return nullptr;
  const std::string& name = vElement->name();
  for (const auto& row : prefixTable()) {
    if (!cString::fIsPrefix(name, row.prefix)) continue;
    // The name decides first. A wrong kind raises an error at once and later rows are not tried.
    if (vElement->kind() != row.kind)
      throw Error("cModule.fCreate() " + name + " must be a " + kindName(row.kind) + ", not a " +
                  kindName(vElement->kind()));
    // The new wrapper has already registered itself in the cDisplayObject constructor, so the
    // caller must not delete it.
    return row.factory(vElement);
  }
  return nullptr;
}

void cModule::registerPrefix(const std::string& vPrefix, ElementKind vKind, Factory vFactory) {
  for (auto& row : prefixTable()) {
    if (row.prefix == vPrefix) {
      row.kind = vKind;
      row.factory = vFactory;
      return;
    }
  }
  // A new row is tested last, so a longer prefix that begins with an existing one, such as "mcBig"
  // after "mc", is never reached.
  prefixTable().push_back({vPrefix, vKind, vFactory});
}

bool cModule::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Start || vSignal == Signal_End || vSignal == Signal_Added ||
      vSignal == Signal_Removed || vSignal == Signal_Resume || vSignal == Signal_Resize)
    return false;
  if (vSignal == Signal_Click) {
    Handle target(vTarget);
    // A target without an element gives an empty name, which matches no button.
    const std::string name = target ? target.element()->name() : std::string();
    if (name == "pbQuit")
      cSys::fExit();
    else if (name == "pbClose" || name == "pbBack")
      cSys::fEndModule(name.substr(2));
    return false;
  }
  return cMovieClip::fOnSignal(vTarget, vSignal, vData);
}

std::string cModule::pathOf(const std::string& vUrl) {
  return cString::joinPath(cString::splitPath(vUrl));
}

std::string cModule::folderOf(const std::string& vUrl) {
  auto pieces = cString::splitPath(vUrl);
  // For "a/b/c.x" the pieces are a, b and c.x, so the folder is b; for plain "c.x" it is c.x
  // itself.
  return pieces.size() >= 2 ? pieces[pieces.size() - 2] : pieces.back();
}

std::string cModule::fileNameOf(const std::string& vUrl) {
  return cString::splitPath(vUrl).back();
}
