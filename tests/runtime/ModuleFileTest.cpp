// Module files: bad files are rejected with the file and the JSON pointer of the fault, and no
// path leads outside the course folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "Error.h"
#include "ModuleLoader.h"
#include "TestDriver.h"

namespace {

// Gives the module loader good and bad modules and checks that a bad one is refused with an Error,
// in most tests one that points at the faulty member. parse() takes the text directly, with a
// made-up file path and folder, and serves the syntax, link and depth cases; load() takes a module
// name under the course folder and is tried on real files and symbolic links. Good inputs stand
// beside the bad ones, so a loader that refused everything would fail too.
struct BadCase {
  const char* text;
  const char* pointer;
};

class BadModule : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadModule, IsRejectedWithTheJsonPointerOfTheFault) {
  ModuleLoader loader("/course");
  try {
    loader.parse(GetParam().text, "/course/Bad.ovm", "/course");
    FAIL() << "accepted";
  } catch (const Error& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("/course/Bad.ovm"), std::string::npos) << msg;
    // The quotes round the pointer make the match exact: "/symbols/S" would not pass for
    // "/symbols/S/file", and an empty pointer, which means the whole document, is looked for as
    // two quotes.
    EXPECT_NE(msg.find(std::string("\"") + GetParam().pointer + "\""), std::string::npos) << msg;
  }
}

// Each case pairs a text with the JSON pointer of its fault. Indexes count from 0, so /children/1
// is the second child, and a slash inside a name is written ~1, so "a/b" becomes a~1b. Text that
// is no JSON, or whose top is no object, is blamed on the whole document. Numbers too large for a
// double are refused at their own member. A loop of symbols is reported at the link that closes
// it: with A holding B and B holding A, that is B's child.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadModule,
    ::testing::Values(
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"}}, )", ""},
        BadCase{R"([1, 2])", ""},
        BadCase{R"({"root": "M", "symbols": {"M": {"type": "clip"}}})", "/version"},
        BadCase{R"({"version": 9, "root": "M", "symbols": {"M": {"type": "clip"}}})", "/version"},
        BadCase{R"({"version": 1, "root": "Nope", "symbols": {"M": {"type": "clip"}}})", "/root"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "blob"}}})",
                "/symbols/M/type"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip",
                  "children": [{"name": "a", "type": "shape"}, {"name": "b", "symbol": "X"}]}}})",
                "/symbols/M/children/1/symbol"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip", "frames": 3,
                  "labels": [{"name": "L", "frame": 4}]}}})",
                "/symbols/M/labels/0/frame"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip",
                  "children": [{"type": "shape", "path": "M0 0 L 10"}]}}})",
                "/symbols/M/children/0/path"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"},
                  "a/b": {"type": "shape", "fill": "red"}}})",
                "/symbols/a~1b/fill"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"},
                  "S": {"type": "sound", "file": "../../etc/passwd"}}})",
                "/symbols/S/file"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"},
                  "S": {"type": "bitmap", "file": "/etc/passwd"}}})",
                "/symbols/S/file"},
        BadCase{R"({"version": 1e400, "root": "M", "symbols": {"M": {"type": "clip"}}})",
                "/version"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip",
                  "children": [{"name": "a", "type": "shape"}, {"x": -1e999}]}}})",
                "/symbols/M/children/1/x"},
        BadCase{R"({"version": 1, "root": "A", "symbols": {
                  "A": {"type": "clip", "children": [{"symbol": "B"}]},
                  "B": {"type": "clip", "children": [{"symbol": "A"}]}}})",
                "/symbols/B/children/0/symbol"},
        BadCase{R"({"version": 1, "root": "A", "symbols": {
                  "A": {"type": "clip", "children": [{"symbol": "B"}]},
                  "B": {"type": "container", "children": [{"type": "clip", "children": [
                         {"type": "shape"}, {"symbol": "C"}]}]},
                  "C": {"type": "clip", "children": [{"symbol": "A"}]}}})",
                "/symbols/C/children/0/symbol"},
        BadCase{R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"},
                  "UI_CursorHand": {"type": "cursor", "symbol": "UI_CursorHand"}}})",
                "/symbols/UI_CursorHand/symbol"}));

// Children nested to vDepth levels: inline, or through a chain of named symbols.
std::string inlineNesting(int vDepth) {
  std::string open, close;
  for (int i = 0; i < vDepth; ++i) {
    // Each turn opens one container inside the last. The closing text is the same at every level,
    // so it can grow in step: depth 2 gives two openings and then "]}]}".
    open += R"({"type": "container", "children": [)";
    close += "]}";
  }
  return R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip", "children": [)" + open +
         close + "]}}}";
}

// The text itself stays shallow; the depth comes from the links alone, S0 holding S1 and so on to
// the last, which is empty. A limit that counted only brackets would miss it.
std::string namedNesting(int vDepth) {
  std::string symbols;
  for (int i = 0; i < vDepth; ++i)
    symbols += ",\"S" + std::to_string(i) + "\": {\"type\": \"container\", \"children\": [" +
               (i + 1 < vDepth ? "{\"symbol\": \"S" + std::to_string(i + 1) + "\"}" : "") + "]}";
  return R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip", "children": [
    {"symbol": "S0"}]})" +
         symbols + "}}";
}

TEST(ModuleLoader, ReadsChildrenNestedToTheLimitAndRefusesDeeper) {
  ModuleLoader loader("/course");
  // The root is the first level.
  EXPECT_NO_THROW(loader.parse(inlineNesting(ModuleLoader::MaxDepth - 1), "/course/I.ovm", "/c"));
  EXPECT_NO_THROW(loader.parse(namedNesting(ModuleLoader::MaxDepth - 1), "/course/N.ovm", "/c"));
  // One level past the limit tests the boundary; the huge depths test that the refusal comes
  // before recursion can exhaust the stack.
  for (const auto& text : {inlineNesting(ModuleLoader::MaxDepth), inlineNesting(100000),
                           namedNesting(ModuleLoader::MaxDepth), namedNesting(20000)}) {
    try {
      loader.parse(text, "/course/Deep.ovm", "/course");
      FAIL() << "accepted " << text.size() << " bytes";
    } catch (const Error& e) {
      std::string msg = e.what();
      EXPECT_EQ(msg.rfind("module /course/Deep.ovm at \"/symbols/", 0), 0u) << msg.substr(0, 300);
      EXPECT_NE(msg.find("deeper than"), std::string::npos) << msg.substr(0, 300);
    }
  }
}

TEST(ModuleLoader, RefusesAnAssetLinkedFromOutsideTheModulesFolder) {
  TestDriver d;
  namespace fs = std::filesystem;
  // This file lies in the course folder but outside the folder of module M, so the narrower of the
  // two is the border tested.
  d.writeFile("secret.txt", "not for a module");
  d.writeFile("M/sounds/own.wav", "RIFF");
  fs::path folder = fs::path(d.courseFolder()) / "M";
  fs::create_symlink(fs::path(d.courseFolder()) / "secret.txt", folder / "linked.png");
  // Here the link is a folder on the way to the asset, not the asset itself.
  fs::create_symlink("/etc", folder / "pictures");
  fs::create_symlink("sounds/own.wav", folder / "inside.wav");
  ModuleLoader loader(d.courseFolder());
  auto module = [](const std::string& vType, const std::string& vFile) {
    return R"({"version": 1, "root": "M", "symbols": {"M": {"type": "clip"},
      "A": {"type": ")" +
           vType + R"(", "file": ")" + vFile + R"("}}})";
  };
  for (const auto& [type, file] : {std::pair{"bitmap", "linked.png"},
                                   {"sound", "linked.png"},
                                   {"bitmap", "pictures/hostname"}}) {
    // Each turn overwrites the one module file and loads it through the same loader, so load() has
    // to read the text as it is now.
    d.writeModule("M/M", module(type, file));
    try {
      loader.load("M/M");
      FAIL() << file << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("\"/symbols/A/file\""), std::string::npos) << e.what();
    }
  }
  d.writeModule("M/M", module("sound", "inside.wav"));
  // A link whose target stays inside the module's folder is accepted, and the path kept is that of
  // the link, not of sounds/own.wav.
  EXPECT_EQ(loader.load("M/M")->symbol("A")->file, (folder / "inside.wav").string());
}

TEST(ModuleLoader, ModuleNamesMayNotLeaveTheCourseFolder) {
  TestDriver d;
  d.writeModule("In/In", R"({"version":1,"root":"M","symbols":{"M":{"type":"clip"}}})");
  ModuleLoader loader(d.courseFolder());
  EXPECT_NO_THROW(loader.load("In/In"));
  // The third name starts in a real folder and then climbs out: In/../../x stands for an x beside
  // the course folder.
  for (const char* bad : {"../outside", "/etc/passwd", "In/../../x", "C:\\x"})
    EXPECT_THROW(loader.load(bad), Error) << bad;
}

TEST(ModuleLoader, ReadsFramesLabelsAndPlacements) {
  ModuleLoader loader("/c");
  auto m = loader.parse(R"({"version":1,"stage":{"width":800,"height":600},"frameRate":30,
    "class":"cX","root":"M","symbols":{
      "M":{"type":"clip","frames":10,"labels":[{"name":"B","frame":7},{"name":"A","frame":1}],
           "children":[{"name":"mcA","symbol":"S","x":5,"from":2,"to":4}]},
      "S":{"type":"shape","path":"M0 0 h10 v10 h-10 z","fill":"#00ff00"}}})",
                        "/c/M.ovm", "/c");
  EXPECT_EQ(m->stageWidth, 800);
  EXPECT_EQ(m->frameRate, 30);
  EXPECT_EQ(m->className, "cX");
  auto root = m->symbol("M");
  ASSERT_EQ(root->labels.size(), 2u);
  EXPECT_EQ(root->labels[0].name, "A") << "labels in frame order";
  EXPECT_EQ(root->children[0].from, 2);
  EXPECT_EQ(root->children[0].to, 4);
  // The path's steps are relative: right 10, down 10, left 10, then closed, which spans (0, 0) to
  // (10, 10).
  EXPECT_EQ(m->symbol("S")->path.bounds(), (Rect{0, 0, 10, 10}));
}

}  // namespace
