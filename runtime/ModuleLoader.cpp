// Module file reading and checking, on nlohmann-json.
#include "ModuleLoader.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Error.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A refusal inside this file: what() holds the reason and pointer the place. ModuleLoader::parse()
// catches it and joins both with the module's URL into an Error.
class Fault : public std::runtime_error {
 public:
  Fault(std::string vPointer, const std::string& vWhat)
      : std::runtime_error(vWhat), pointer(std::move(vPointer)) {}
  // A JSON pointer such as /symbols/menu/children/2/x; empty when the fault concerns the document
  // as a whole.
  std::string pointer;
};

// Makes one key usable as one step of a JSON pointer: "a/b~c" becomes "a~1b~0c". The text is read
// once, character by character, so the "~" that an escape puts out is not escaped again.
std::string escapePointer(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Builds the document from the parser's events on a stack of its own, so that no file, however
// deep, can overflow the program's stack; it knows at every event the JSON pointer of the value
// being read, so that a fault of the text itself is reported with its place too.
class DocumentBuilder : public nlohmann::json_sax<json> {
 public:
  // Moves the document out, so it is called once, after the parse has ended.
  json take() { return std::move(mResult); }

  bool null() override { return add(json()); }
  bool boolean(bool v) override { return add(json(v)); }
  bool number_integer(number_integer_t v) override { return add(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return add(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return add(json(v)); }
  bool string(string_t& v) override { return add(json(std::move(v))); }
  // JSON text has no binary values; the handler is here because the interface demands it.
  bool binary(binary_t& v) override { return add(json(std::move(v))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& v) override {
    // The key comes before its value, so it waits in the open object until add() uses it.
    // Meanwhile hasKey lets pointer() name the member being read.
    mOpen.back().key = std::move(v);
    mOpen.back().hasKey = true;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }

  // Throws instead of returning false, so a broken text leaves sax_parse() as a Fault, with the
  // place taken from the containers still open.
  bool parse_error(std::size_t vByte, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // 406: a number beyond the range of a double, which the library reports apart.
    std::string what = e.id == 406 ? "number out of range" : "not JSON";
    throw Fault(pointer(), what + " at byte " + std::to_string(vByte));
  }

 private:
  // A container whose end has not been read yet. While hasKey is set, key names the member whose
  // value is being read.
  struct Open {
    json value;
    std::string key;
    bool hasKey = false;
  };

  // Joins the steps from the outermost container inwards. Elements are appended when complete, so
  // an array's size is the index of the one being read: with two children finished, a fault in the
  // third gives ".../children/2". An object between two members adds no step, and the fault then
  // points at the object itself.
  std::string pointer() const {
    std::string out;
    for (const auto& o : mOpen) {
      if (o.value.is_array())
        out += "/" + std::to_string(o.value.size());
      else if (o.hasKey)
        out += "/" + escapePointer(o.key);
    }
    return out;
  }

  bool open(json vContainer) {
    // Tested before the push, so MaxNesting containers may be open at once and the next one is
    // refused. The pointer then names the place of the container that was not opened.
    if (mOpen.size() >= static_cast<std::size_t>(ModuleLoader::MaxNesting))
      throw Fault(pointer(), "the text nests deeper than " +
                                 std::to_string(ModuleLoader::MaxNesting) + " levels");
    mOpen.push_back({std::move(vContainer), {}, false});
    return true;
  }

  bool close() {
    // The finished container leaves the stack before it is added, because add() writes into
    // mOpen.back(), which must by then be its parent.
    json done = std::move(mOpen.back().value);
    mOpen.pop_back();
    return add(std::move(done));
  }

  // With nothing open, the value is the whole document. Otherwise it joins the innermost
  // container.
  bool add(json v) {
    if (mOpen.empty()) {
      mResult = std::move(v);
      return true;
    }
    Open& in = mOpen.back();
    if (in.value.is_array()) {
      in.value.get_ref<json::array_t&>().push_back(std::move(v));
    } else {
      // A member given twice keeps its last value. The key may be moved away, since the next
      // member brings its own through key() before another value arrives.
      in.value.get_ref<json::object_t&>().insert_or_assign(std::move(in.key), std::move(v));
      in.hasKey = false;
    }
    return true;
  }

  // The open containers, outermost first; empty before the first container opens and after the
  // last one closes.
  std::vector<Open> mOpen;
  json mResult;
};

// An asset path inside the module's folder: relative, no "..", no backslash, no drive letter.
bool safeRelative(const std::string& p) {
  // The colon rules out drive letters and URLs alike. A zero byte would end the name early once it
  // reaches a system call that takes C strings.
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos ||
      p.find(':') != std::string::npos || p.find('\0') != std::string::npos)
    return false;
  // Compared part by part, so "img/a..b.png" passes while "img/../b.png" does not.
  for (const auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

// Checks one document and fills the given ModuleData from it. Symbols stay changeable in mSymbols
// while they are read, and reach the module as const when every check has passed. One Reader
// serves one read().
class Reader {
 public:
  Reader(ModuleData& vModule) : mModule(vModule) {}
  // The symbols of a refused file may hold each other, or form a long chain: their links go
  // first, so that each is freed on its own and none is left holding another.
  ~Reader() {
    // After a successful read the module shares these same symbols, so their children must stay.
    if (!mRead)
      for (auto& [name, s] : mSymbols) s->children.clear();
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The version is checked before the other fields, so a file of a newer format is refused for
  // that and not for a field this code does not know. The symbols come last, in steps that depend
  // on each other: register, read, check the nesting, hand over.
  void read(const json& doc) {
    if (!doc.is_object()) throw Fault("", "a module file must hold a JSON object");
    if (!doc.contains("version")) throw Fault("/version", "the version is missing");
    mModule.version = integer(doc["version"], "/version", 1, 1000);
    if (mModule.version > ModuleLoader::Version)
      throw Fault("/version", "version " + std::to_string(mModule.version) + " is newer than " +
                                  std::to_string(ModuleLoader::Version));
    if (doc.contains("stage")) {
      const auto& st = object(doc["stage"], "/stage");
      mModule.stageWidth = number(st, "width", "/stage", 1, 100000, 1024);
      mModule.stageHeight = number(st, "height", "/stage", 1, 100000, 768);
    }
    mModule.frameRate = number(doc, "frameRate", "", 1, 240, 24);
    mModule.className = text(doc, "class", "", "");
    mModule.rootName = text(doc, "root", "", "");
    if (mModule.rootName.empty()) throw Fault("/root", "the root symbol is missing");
    if (!doc.contains("symbols")) throw Fault("/symbols", "the symbol library is missing");
    const auto& syms = object(doc["symbols"], "/symbols");
    // Two passes, so that children may name symbols defined after them.
    for (auto it = syms.begin(); it != syms.end(); ++it) {
      auto s = std::make_shared<Symbol>();
      s->name = it.key();
      mSymbols[it.key()] = s;
    }
    for (auto it = syms.begin(); it != syms.end(); ++it)
      readSymbol(*mSymbols[it.key()], it.value(), "/symbols/" + escapePointer(it.key()));
    // Looked up with count() first, since operator[] on a missing name would insert an empty
    // pointer into the library.
    if (!mSymbols.count(mModule.rootName))
      throw Fault("/root", "no symbol named \"" + mModule.rootName + "\"");
    auto root = mSymbols[mModule.rootName];
    if (root->type != Symbol::Type::Clip && root->type != Symbol::Type::Container)
      throw Fault("/root", "the root must be a clip");
    // This has to wait until the second pass has filled the children it follows. It starts from
    // every library symbol and not just the root, because ModuleData::symbol() can hand out one
    // that the root never draws.
    for (const auto& [name, s] : mSymbols) checkNesting(*s);
    for (auto& [name, s] : mSymbols) mModule.symbols[name] = s;
    mRead = true;
  }

 private:
  // Returns the same reference it was given, so the document must outlive what is read from it.
  static const json& object(const json& j, const std::string& at) {
    if (!j.is_object()) throw Fault(at, "expected an object");
    return j;
  }
  // Accepts a number written as whole: 3 passes, 3.0 is a fraction to the parser and is refused.
  static int integer(const json& j, const std::string& at, int lo, int hi) {
    if (!j.is_number_integer() && !j.is_number_unsigned())
      throw Fault(at, "expected a whole number");
    auto v = j.get<long long>();
    if (v < lo || v > hi)
      throw Fault(at, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }
  // A missing key gives def as it stands, without a range check. A key that is present must hold a
  // number, so null is a fault and not a way to ask for the default.
  static double number(const json& o, const char* key, const std::string& at, double lo, double hi,
                       double def) {
    if (!o.contains(key)) return def;
    const auto& j = o[key];
    std::string where = at + "/" + key;
    if (!j.is_number()) throw Fault(where, "expected a number");
    double v = j.get<double>();
    // Written as a negation so that a NaN, which fails both comparisons, would be refused too.
    if (!(v >= lo && v <= hi)) throw Fault(where, "number out of range");
    return v;
  }
  static int whole(const json& o, const char* key, const std::string& at, int lo, int hi, int def) {
    if (!o.contains(key)) return def;
    return integer(o[key], at + "/" + key, lo, hi);
  }
  static std::string text(const json& o, const char* key, const std::string& at,
                          const std::string& def) {
    if (!o.contains(key)) return def;
    if (!o[key].is_string()) throw Fault(at + "/" + key, "expected a text");
    return o[key].get<std::string>();
  }
  static bool flag(const json& o, const char* key, const std::string& at, bool def) {
    if (!o.contains(key)) return def;
    if (!o[key].is_boolean()) throw Fault(at + "/" + key, "expected true or false");
    return o[key].get<bool>();
  }
  // A missing key reads as an empty text and is a fault here, so callers with an optional colour
  // test for the key first.
  static unsigned color(const json& o, const char* key, const std::string& at) {
    std::string c = text(o, key, at, "");
    if (c.size() != 7 || c[0] != '#' ||
        c.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      throw Fault(at + "/" + key, "expected a colour as #rrggbb");
    // The check above leaves exactly six hex digits, so stoul can neither throw nor overflow:
    // "#ff8000" gives 0xff8000.
    return static_cast<unsigned>(std::stoul(c.substr(1), nullptr, 16));
  }
  static Rect rect(const json& j, const std::string& at) {
    const auto& o = object(j, at);
    return {number(o, "x", at, -1e6, 1e6, 0), number(o, "y", at, -1e6, 1e6, 0),
            number(o, "width", at, 0, 1e6, 0), number(o, "height", at, 0, 1e6, 0)};
  }
  // The asset's path in the module's folder. A symbolic link on the way, to a file or a folder,
  // is followed and must end inside the folder too.
  std::string asset(const json& o, const std::string& at) {
    std::string f = text(o, "file", at, "");
    if (f.empty()) throw Fault(at + "/file", "the asset file is missing");
    auto outside = [&] {
      return Fault(at + "/file", "asset path \"" + f + "\" leads outside the module's folder");
    };
    if (!safeRelative(f)) throw outside();
    fs::path full = fs::path(mModule.folder) / f;
    // Without ".." the path leaves the folder only through a link on its way; most have none,
    // and then one look at each part is all it costs.
    std::error_code ec;
    fs::path step = mModule.folder;
    bool linked = false;
    for (const auto& part : fs::path(f)) {
      step /= part;
      fs::file_status st = fs::symlink_status(step, ec);
      // A part that does not exist ends the walk, since nothing below it can be a link. A missing
      // asset is therefore not refused here.
      if (ec || !fs::exists(st)) break;
      if ((linked = fs::is_symlink(st))) break;
    }
    if (!linked) return full.string();
    // The walk stopped at a link it could read, so ec is clear here. An error in resolving the
    // folder or the asset is carried to the single check below.
    if (mFolder.empty()) mFolder = fs::weakly_canonical(fs::path(mModule.folder), ec);
    fs::path real = ec ? fs::path() : fs::weakly_canonical(full, ec);
    if (ec) throw Fault(at + "/file", "asset path \"" + f + "\" cannot be read: " + ec.message());
    // Both paths are free of links now, so comparing their parts is enough: from /c/m, the target
    // /c/m/img/a.png gives "img/a.png", while /c/m2/a.png gives "../m2/a.png" and is refused.
    fs::path rel = real.lexically_relative(mFolder);
    if (rel.empty() || *rel.begin() == "..") throw outside();
    return full.string();
  }

  // Reads a library symbol or a child defined in place. For the latter, def is the child's own
  // object, which holds the placement's fields as well, and the symbol's name stays empty. Clips
  // come back here through readClip() and readPlacement().
  void readSymbol(Symbol& s, const json& def, const std::string& at) {
    const auto& o = object(def, at);
    // Noted for inline symbols too, because checkNesting() runs later and has just the symbols'
    // addresses to find a place by.
    mAt[&s] = at;
    static const std::pair<const char*, Symbol::Type> kTypes[] = {
        {"clip", Symbol::Type::Clip},   {"container", Symbol::Type::Container},
        {"shape", Symbol::Type::Shape}, {"bitmap", Symbol::Type::Bitmap},
        {"text", Symbol::Type::Text},   {"video", Symbol::Type::Video},
        {"sound", Symbol::Type::Sound}, {"cursor", Symbol::Type::Cursor}};
    std::string type = text(o, "type", at, "");
    bool known = false;
    for (const auto& [n, t] : kTypes)
      if (type == n) s.type = t, known = true;
    if (!known) throw Fault(at + "/type", "unknown symbol type \"" + type + "\"");
    switch (s.type) {
      case Symbol::Type::Clip:
      case Symbol::Type::Container:
        readClip(s, o, at);
        break;
      case Symbol::Type::Shape:
        if (o.contains("path")) {
          // Only the path parser's complaint is caught and given a place. A "path" that is no text
          // already throws a Fault with its own pointer, which passes through.
          try {
            s.path = PathData::parse(text(o, "path", at, ""));
          } catch (const std::invalid_argument& e) {
            throw Fault(at + "/path", e.what());
          }
        }
        // Left unset when the key is missing, which keeps "no fill" apart from black, whose value
        // is 0. The stroke works the same way.
        if (o.contains("fill")) s.fill = color(o, "fill", at);
        s.fillAlpha = number(o, "fillAlpha", at, 0, 1, 1);
        if (o.contains("stroke")) s.stroke = color(o, "stroke", at);
        s.strokeWidth = number(o, "strokeWidth", at, 0, 1000, 1);
        break;
      case Symbol::Type::Bitmap:
        s.file = asset(o, at);
        s.width = number(o, "width", at, 0, 1e5, 0);
        s.height = number(o, "height", at, 0, 1e5, 0);
        break;
      case Symbol::Type::Video:
        s.width = number(o, "width", at, 0, 1e5, 320);
        s.height = number(o, "height", at, 0, 1e5, 240);
        break;
      case Symbol::Type::Sound:
        s.file = asset(o, at);
        break;
      case Symbol::Type::Cursor:
        s.cursorSymbol = text(o, "symbol", at, "");
        // Every library name was registered before this pass, so the order in the file does not
        // matter. drawn() relies on this check when it looks the name up with at().
        if (!mSymbols.count(s.cursorSymbol))
          throw Fault(at + "/symbol", "no symbol named \"" + s.cursorSymbol + "\"");
        s.hotSpot = {number(o, "hotX", at, -1e4, 1e4, 0), number(o, "hotY", at, -1e4, 1e4, 0)};
        break;
      case Symbol::Type::Text:
        readText(s, o, at);
        break;
    }
  }

  void readText(Symbol& s, const json& o, const std::string& at) {
    s.width = number(o, "width", at, 0, 1e5, 100);
    s.height = number(o, "height", at, 0, 1e5, 30);
    // The presence of "html" decides: when both keys are given, "text" is ignored.
    s.html = o.contains("html");
    s.text = s.html ? text(o, "html", at, "") : text(o, "text", at, "");
    s.input = flag(o, "input", at, false);
    // An input field is selectable unless the file says otherwise.
    s.selectable = flag(o, "selectable", at, s.input);
    s.multiline = flag(o, "multiline", at, false);
    s.wordWrap = flag(o, "wordWrap", at, false);
    s.password = flag(o, "password", at, false);
    s.maxChars = whole(o, "maxChars", at, 0, 1000000, 0);
    s.restrict = text(o, "restrict", at, "");
    if (o.contains("style")) {
      std::string sa = at + "/style";
      const auto& st = object(o["style"], sa);
      // Font and size fall back on the initial values in TextStyle, and the colour keeps its own
      // when absent.
      s.style.font = text(st, "font", sa, s.style.font);
      s.style.size = number(st, "size", sa, 1, 1000, s.style.size);
      if (st.contains("color")) s.style.color = color(st, "color", sa);
      s.style.bold = flag(st, "bold", sa, false);
      s.style.italic = flag(st, "italic", sa, false);
      s.style.underline = flag(st, "underline", sa, false);
      s.style.align = text(st, "align", sa, "left");
      if (s.style.align != "left" && s.style.align != "center" && s.style.align != "right")
        throw Fault(sa + "/align", "expected left, center or right");
    }
  }

  void readClip(Symbol& s, const json& o, const std::string& at) {
    // Comes before the labels and children, whose frame ranges are checked against s.frames.
    s.frames = whole(o, "frames", at, 1, 100000, 1);
    // A container's "frames" is still checked, then dropped: its labels and children can name no
    // frame but 1.
    if (s.type == Symbol::Type::Container) s.frames = 1;
    s.loop = flag(o, "loop", at, true);
    s.autoplay = flag(o, "autoplay", at, false);
    if (o.contains("labels")) {
      if (!o["labels"].is_array()) throw Fault(at + "/labels", "expected a list");
      for (std::size_t i = 0; i < o["labels"].size(); ++i) {
        std::string la = at + "/labels/" + std::to_string(i);
        const auto& l = object(o["labels"][i], la);
        FrameLabel label{text(l, "name", la, ""), whole(l, "frame", la, 1, s.frames, 1)};
        if (label.name.empty()) throw Fault(la + "/name", "a label needs a name");
        s.labels.push_back(label);
      }
      // Sorted by frame; the stable sort keeps labels on the same frame in the order of the file.
      std::stable_sort(s.labels.begin(), s.labels.end(),
                       [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
    }
    if (o.contains("children")) {
      if (!o["children"].is_array()) throw Fault(at + "/children", "expected a list");
      s.children.reserve(o["children"].size());
      for (std::size_t i = 0; i < o["children"].size(); ++i)
        s.children.push_back(
            readPlacement(s, o["children"][i], at + "/children/" + std::to_string(i)));
    }
  }

  // One walk over the child's fields: a module holds thousands of children.
  Placement readPlacement(const Symbol& parent, const json& j, const std::string& at) {
    const auto& o = object(j, at);
    Placement p;
    // Kept aside until the walk is over, because the lowest allowed "to" depends on "from". Keys
    // that match no branch are passed over: for an inline child they may be the symbol's own
    // fields, which readSymbol() reads from the same object.
    const json* from = nullptr;
    const json* to = nullptr;
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      auto num = [&](double lo, double hi) {
        if (!v.is_number()) throw Fault(at + "/" + k, "expected a number");
        double d = v.get<double>();
        if (!(d >= lo && d <= hi)) throw Fault(at + "/" + k, "number out of range");
        return d;
      };
      auto boolean = [&]() {
        if (!v.is_boolean()) throw Fault(at + "/" + k, "expected true or false");
        return v.get<bool>();
      };
      if (k == "name") {
        if (!v.is_string()) throw Fault(at + "/name", "expected a text");
        p.name = v.get<std::string>();
        // Set even for an empty name, so that a given name can be told from none.
        p.named = true;
      } else if (k == "symbol") {
        if (!v.is_string()) throw Fault(at + "/symbol", "expected a text");
        auto found = mSymbols.find(v.get<std::string>());
        if (found == mSymbols.end())
          throw Fault(at + "/symbol", "no symbol named \"" + v.get<std::string>() + "\"");
        // Catches the direct case at once; a loop through other symbols, inline ones included, is
        // left to checkNesting().
        if (found->second.get() == &parent)
          throw Fault(at + "/symbol", "a clip cannot hold itself");
        p.symbol = found->second;
      } else if (k == "x") {
        p.x = num(-1e6, 1e6);
      } else if (k == "y") {
        p.y = num(-1e6, 1e6);
      } else if (k == "scaleX") {
        p.scaleX = num(-1e4, 1e4);
      } else if (k == "scaleY") {
        p.scaleY = num(-1e4, 1e4);
      } else if (k == "rotation") {
        p.rotation = num(-1e5, 1e5);
      } else if (k == "rotationY") {
        p.rotationY = num(-1e5, 1e5);
      } else if (k == "alpha") {
        p.alpha = num(0, 1);
      } else if (k == "visible") {
        p.visible = boolean();
      } else if (k == "mouseEnabled") {
        p.mouseEnabled = boolean();
      } else if (k == "mouseChildren") {
        p.mouseChildren = boolean();
      } else if (k == "tabEnabled") {
        p.tabEnabled = boolean();
      } else if (k == "tabIndex") {
        p.tabIndex = integer(v, at + "/tabIndex", -1, 1000000);
      } else if (k == "from") {
        from = &v;
      } else if (k == "to") {
        to = &v;
      } else if (k == "scrollRect") {
        p.scrollRect = rect(v, at + "/scrollRect");
      } else if (k == "tint") {
        unsigned c = color(o, "tint", at);
        // The colour is split into its three bytes: #ff8000 gives 255, 128 and 0.
        p.colorTransform = ColorTransform{
            0, 0, 0, 1, double((c >> 16) & 255), double((c >> 8) & 255), double(c & 255), 0};
      }
    }
    // A "symbol" takes precedence: a "type" next to it is not read.
    if (!p.symbol) {
      if (!o.contains("type")) throw Fault(at, "a child needs a symbol or a type");
      // Bounds the recursion from readSymbol() through readClip() and back, which does run on the
      // program's stack.
      if (mInlineDepth == ModuleLoader::MaxDepth)
        throw Fault(
            at, "children nest deeper than " + std::to_string(ModuleLoader::MaxDepth) + " levels");
      auto inl = std::make_shared<Symbol>();
      ++mInlineDepth;
      readSymbol(*inl, o, at);
      // A Fault skips this step, which does no harm because it ends the whole reading.
      --mInlineDepth;
      p.symbol = inl;
    }
    if (p.symbol->type == Symbol::Type::Sound || p.symbol->type == Symbol::Type::Cursor)
      throw Fault(at, "sounds and cursors cannot be placed");
    // Keeps 1 <= from <= to <= frames. In a clip of 10 frames, a child with just "from": 4 stays
    // from 4 to 10, and one with neither key is there on every frame.
    p.from = from ? integer(*from, at + "/from", 1, parent.frames) : 1;
    p.to = to ? integer(*to, at + "/to", p.from, parent.frames) : parent.frames;
    return p;
  }

  // What a symbol draws inside it: its children's symbols, and a cursor's picture.
  std::vector<const Symbol*> drawn(const Symbol& s) const {
    // The order matters: drawnAt() takes an index in this list as the child's index, and the index
    // after the last child as the cursor's picture.
    std::vector<const Symbol*> out;
    for (const auto& c : s.children) out.push_back(c.symbol.get());
    if (s.type == Symbol::Type::Cursor) out.push_back(mSymbols.at(s.cursorSymbol).get());
    return out;
  }

  // The place in the file where vFrom draws its vIndex-th symbol: the child's "symbol" field, the
  // inline child itself, or a cursor's "symbol".
  std::string drawnAt(const Symbol& vFrom, std::size_t vIndex) const {
    const std::string& at = mAt.at(&vFrom);
    if (vIndex == vFrom.children.size()) return at + "/symbol";
    const Symbol* child = vFrom.children[vIndex].symbol.get();
    auto named = mSymbols.find(child->name);
    // The address is compared as well as the name, since an inline symbol's empty name could match
    // a library symbol with an empty key. An inline child is reported where it is defined, a
    // library symbol where the child refers to it.
    if (named == mSymbols.end() || named->second.get() != child) return mAt.at(child);
    return at + "/children/" + std::to_string(vIndex) + "/symbol";
  }

  // A walk over what vStart draws, on a stack of its own: a symbol that draws itself through any
  // number of others would never end, and one nested too deep would end the program's stack
  // when it is shown. Each symbol is walked once; its height is kept for the walks after.
  void checkNesting(const Symbol& vStart) {
    // One symbol on the way down from the start. height counts the levels found so far from it
    // downwards, itself included, so a symbol that draws nothing has 1.
    struct Step {
      const Symbol* symbol;
      std::vector<const Symbol*> next;
      std::size_t index = 0;
      int height = 1;
    };
    if (mHeight.count(&vStart)) return;
    std::vector<Step> path{{&vStart, drawn(vStart)}};
    // The same symbols as in path, kept as a set for a quick lookup.
    std::set<const Symbol*> onPath{&vStart};
    // index has already moved past the symbol just looked at, hence the 1 taken off.
    auto tooDeep = [&](const Step& vFrom) {
      return Fault(
          drawnAt(*vFrom.symbol, vFrom.index - 1),
          "symbols nest deeper than " + std::to_string(ModuleLoader::MaxDepth) + " levels");
    };
    while (!path.empty()) {
      Step& top = path.back();
      if (top.index == top.next.size()) {
        // top refers into path, so the height is copied before the pop. For a clip holding a clip
        // holding a shape, the heights come out as 1 for the shape, then 2, then 3.
        int height = top.height;
        mHeight[top.symbol] = height;
        onPath.erase(top.symbol);
        path.pop_back();
        if (!path.empty()) path.back().height = std::max(path.back().height, height + 1);
        continue;
      }
      // Taken and counted before the push below, which may move the steps in memory and leave top
      // dangling.
      const Symbol* next = top.next[top.index++];
      if (onPath.count(next)) throw cycle(path, next);
      if (auto known = mHeight.find(next); known != mHeight.end()) {
        top.height = std::max(top.height, known->second + 1);
        // The symbols above top plus the height from top down. With three symbols on the path and
        // a known height of 4 below, top's height is 5 and the total 2 + 5 = 7 levels.
        if (path.size() - 1 + static_cast<std::size_t>(top.height) >
            static_cast<std::size_t>(ModuleLoader::MaxDepth))
          throw tooDeep(top);
        continue;
      }
      // The path already holds MaxDepth symbols, and next would be one more.
      if (path.size() == static_cast<std::size_t>(ModuleLoader::MaxDepth)) throw tooDeep(top);
      onPath.insert(next);
      path.push_back({next, drawn(*next)});
    }
  }

  // A template because Step is local to checkNesting() and cannot be named here.
  template <class Path>
  Fault cycle(const Path& vPath, const Symbol* vAgain) const {
    // Names the loop alone, leaving out the symbols that merely lead to it: a path of start, a, b
    // that meets a again gives "a" holds "b" holds "a". Inline symbols have no name and are
    // skipped.
    std::string names;
    bool in = false;
    for (const auto& step : vPath) {
      in = in || step.symbol == vAgain;
      if (in && !step.symbol->name.empty()) names += "\"" + step.symbol->name + "\" holds ";
    }
    names += "\"" + vAgain->name + "\"";
    const auto& last = vPath.back();
    return Fault(drawnAt(*last.symbol, last.index - 1), "a symbol holds itself: " + names);
  }

  ModuleData& mModule;
  // The library by name. Inline symbols are not in it; their placements own them.
  std::map<std::string, std::shared_ptr<Symbol>> mSymbols;
  // Where each symbol, named or inline, is defined in the file.
  std::map<const Symbol*, std::string> mAt;
  // An entry means that everything below the symbol has been walked without meeting a loop.
  std::map<const Symbol*, int> mHeight;
  // How many inline children are being read inside one another right now.
  int mInlineDepth = 0;
  bool mRead = false;
  // The module's folder with its links resolved, once per file.
  fs::path mFolder;
};

}  // namespace

// Turns a module's name into a full path inside the loader's folder, which ModuleHost sets to the
// course folder or, for a file URL, to the private storage.
std::string ModuleLoader::resolve(const std::string& vFile) const {
  std::string name = vFile;
  // A name too short to end in the extension gets it appended without a comparison, which would
  // otherwise start before the text.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, Extension) != 0) name += Extension;
  fs::path p(name);
  fs::path base = fs::weakly_canonical(fs::path(mCourseFolder));
  fs::path full = p.is_absolute() ? p : base / p;
  // Resolves links and also accepts a path whose end does not exist, so a missing module is
  // reported by load() as unreadable.
  full = fs::weakly_canonical(full);
  auto rel = full.lexically_relative(base);
  // Two different checks: the name as given may hold no ".." or leading slash, even if it would
  // end up inside, and the resolved path must not have left the folder through a link.
  if (!safeRelative(vFile) || rel.empty() || *rel.begin() == "..")
    throw Error("module \"" + vFile + "\" lies outside the course folder " + base.string());
  return full.string();
}

std::shared_ptr<ModuleData> ModuleLoader::load(const std::string& vFile) const {
  std::string path = resolve(vFile);
  // Binary, so that the byte positions in faults match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("module \"" + vFile + "\": cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // The folder comes from the resolved path, so assets are looked up next to the real file when
  // the module was reached through a link.
  return parse(text.str(), path, fs::path(path).parent_path().string());
}

std::shared_ptr<ModuleData> ModuleLoader::parse(const std::string& vText, const std::string& vUrl,
                                                const std::string& vFolder) const {
  auto module = std::make_shared<ModuleData>();
  module->url = vUrl;
  module->folder = vFolder;
  try {
    DocumentBuilder builder;
    // The result needs no check, since the builder's handlers return true or throw.
    json::sax_parse(vText, &builder);
    // Both the Reader and the document are temporaries that live until the end of this statement,
    // so the references into the document hold throughout. On a Fault the Reader's destructor
    // unlinks the symbols before the handler below runs.
    Reader(*module).read(builder.take());
  } catch (const Fault& f) {
    throw Error("module " + vUrl + " at \"" + f.pointer + "\": " + f.what());
  } catch (const json::exception& e) {
    // The library's own exceptions carry no place in the document, so the pointer is left empty.
    throw Error("module " + vUrl + " at \"\": " + e.what());
  }
  return module;
}
