// The test menu module, built as JSON: the launch clip, busy indicators, error box, sign-out
// button, the course map, the activity pop-up (one labelled frame per unit), the general pop-up,
// media pop-up and video screen, and the form clip with every form, keyboard and drop list.
#include "MenuScene.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "Json.h"
#include "TestDriver.h"

namespace {

// Builds the text of a menu module as JSON values and hands it to the test driver together with
// the sound, video and activity modules that go with it. Small builders make a symbol, placed()
// gives it a name, a position and perhaps a range of frames, and larger builders nest the results
// into pop-ups and screens. moduleText() gathers these under one root clip, and write() stores
// everything. Child order matters, since later children lie over earlier ones. The unit and level
// arithmetic recurs in several builders and has to stay in step, or the names in the map, pop-up
// and activity modules no longer match.
Json box(double vW, double vH, const char* vFill = "#88aadd") {
  char path[96];
  std::snprintf(path, sizeof path, "M0 0 H%g V%g H0 Z", vW, vH);
  return Json::Object{{"type", "shape"}, {"path", path}, {"fill", vFill}};
}

// Labels come last because few clips have them. The arrays are taken by value, so a caller can
// move in a long list or pass a copy and keep its own.
Json clip(int vFrames = 1, Json::Array vChildren = {}, Json::Array vLabels = {}) {
  return Json::Object{{"type", "clip"},
                      {"frames", vFrames},
                      {"labels", std::move(vLabels)},
                      {"children", std::move(vChildren)}};
}

Json label(const std::string& vName, int vFrame) {
  return Json::Object{{"name", vName}, {"frame", vFrame}};
}

// A placed child: the symbol's fields inline, with its name and place.
Json placed(Json vSymbol, const std::string& vName, double vX, double vY, int vFrom = 0,
            int vTo = 0) {
  Json c = std::move(vSymbol);
  c["name"] = vName;
  c["x"] = vX;
  c["y"] = vY;
  // Frames count from 1, so 0 means no range and leaves both keys out. A start without an end
  // gives a single frame: 5 alone becomes 5 to 5. An end without a start is ignored.
  if (vFrom > 0) {
    c["from"] = vFrom;
    c["to"] = vTo > 0 ? vTo : vFrom;
  }
  return c;
}

Json button(const std::string& vName, double vX, double vY, int vFrom = 0, int vTo = 0) {
  return placed(clip(8, {box(80, 40)}), vName, vX, vY, vFrom, vTo);
}

// An input field is also selectable, a plain text neither. The field is 300 by 30 whatever its
// text, so callers leave room by that size.
Json text(const std::string& vName, double vX, double vY, bool vInput,
          const std::string& vText = "", int vFrom = 0, int vTo = 0) {
  Json t = Json::Object{{"type", "text"},
                        {"text", vText},
                        {"width", 300},
                        {"height", 30},
                        {"input", vInput},
                        {"selectable", vInput},
                        {"style", Json::Object{{"size", 16}, {"font", "DejaVu Sans"}}}};
  return placed(std::move(t), vName, vX, vY, vFrom, vTo);
}

// Used twice, in the form and in the root clip. Both copies carry the same name, so only the
// parent in the path tells them apart.
Json errorBox(double vX, double vY) {
  return placed(
      clip(1, {box(400, 120, "#ffdddd"), text("tfMsg", 10, 10, false), button("pbClose", 300, 70)}),
      "mcErrorMsg", vX, vY);
}

Json keyboard() {
  Json::Array keys{box(1000, 200, "#dddddd")};
  std::vector<std::string> names{
      "Caps",         "Enter",  "Backspace", "Spacebar",   "Close",     "At",
      "Decimal",      "Comma",  "Dash",      "Underscore", "Plus",      "Minus",
      "Multiply",     "Divide", "Equal",     "BiggerThan", "SmallThan", "LeftBracket",
      "RightBracket", "v1",     "CA",        "LL",         "GA"};
  // Lower and upper case letters get keys of their own, so "pbKey_a" and "pbKey_A" are two
  // elements. With the 26 + 26 + 10 added here to the 23 named above, there are 85 keys.
  for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c));
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string(1, c));
  // Sixteen keys to a row; i / 16 is a whole-number division, so index 17 lands in column 1, row
  // 1, at (70, 55). Keys are 80 wide but 60 apart: each reaches 20 under its right neighbour, yet
  // its centre, 40 in, stays uncovered.
  for (std::size_t i = 0; i < names.size(); ++i)
    keys.push_back(button("pbKey_" + names[i], 10 + (i % 16) * 60.0, 10 + (i / 16) * 45.0));
  return placed(clip(1, std::move(keys)), "mcWgtKeyboard", 12, 560);
}

// The country drop list: names and identifiers as the service seeds them, one name twice.
Json countryGroup() {
  const std::vector<std::pair<int, std::string>> countries{
      {4, "France"}, {7, "Ireland"}, {19, "United Kingdom"}, {22, "Other"}, {23, "Ireland"}};
  Json::Array entries;
  // The element's name carries the country's identifier, not its position, so the two entries
  // reading "Ireland" remain distinct as ctOption_7 and ctOption_23. The fifth entry starts at 128
  // and ends at 158, just past the 150 high view.
  for (std::size_t i = 0; i < countries.size(); ++i)
    entries.push_back(text("ctOption_" + std::to_string(countries[i].first), 0, i * 32.0, false,
                           countries[i].second));
  Json view = placed(clip(1, {box(300, 150, "#ffffff")}), "xView", 0, 0);
  Json scroll = placed(clip(1, {placed(box(300, 150), "xBase", 0, 0), view}), "svContent", 0, 0);
  // mcContent with the entries is a sibling of svContent inside mcDroplist, not a child of its
  // xView. A path to an option has to follow that nesting.
  Json droplist =
      placed(clip(1, {scroll, placed(clip(1, entries), "mcContent", 0, 0)}), "mcDroplist", 0, 40);
  return clip(1, {text("tfOption", 0, 0, false), button("pbDroplist", 310, 0), droplist});
}

Json form() {
  // Frames 3, 5 and 13 hold the sign-up fields, the e-mail alone and the two password fields.
  enum {
    // Each state's number is both the frame its label points to and the frame its fields are
    // placed on, so changing one here moves both together. The clip's 16 frames must reach past
    // the highest.
    SignIn = 1,
    SignUp = 3,
    Forget = 5,
    SignUpDone = 7,
    ForgetDone = 9,
    Create = 11,
    Change = 13,
    Select = 15
  };
  Json::Array c{box(1024, 768, "#fff4d6")};
  // Names such as tfInput_email and pbSubmit come back on several states as separate children.
  // Their frame ranges must not overlap, so that a name stands for one element at a time.
  c.push_back(text("tfInput_email", 100, 100, true, "", SignIn));
  c.push_back(text("tfInput_password", 100, 150, true, "", SignIn));
  c.push_back(button("pbSubmit", 100, 300, SignIn));
  c.push_back(button("pbForm_SignUp", 300, 300, SignIn));
  c.push_back(button("pbForm_ForgetPassword", 500, 300, SignIn));

  c.push_back(text("tfInput_first_name", 100, 60, true, "", SignUp));
  c.push_back(text("tfInput_last_name", 100, 100, true, "", SignUp));
  c.push_back(text("tfInput_email", 100, 140, true, "", SignUp));
  c.push_back(text("tfInput_password", 100, 180, true, "", SignUp));
  c.push_back(text("tfInput_password2", 100, 220, true, "", SignUp));
  c.push_back(placed(countryGroup(), "mcInput_country_id", 500, 60, SignUp));
  c.push_back(button("pbSubmit", 100, 300, SignUp));
  c.push_back(button("pbForm_SignIn", 300, 300, SignUp));

  c.push_back(text("tfInput_email", 100, 100, true, "", Forget));
  c.push_back(button("pbSubmit", 100, 300, Forget));

  // One button serves both "done" states: its range runs from 7 to 9 and so takes in frame 8 as
  // well.
  c.push_back(button("pbForm_SignIn", 300, 300, SignUpDone, ForgetDone));

  c.push_back(text("tfInput_child_full_name", 100, 100, true, "", Create));
  c.push_back(button("pbSubmit", 100, 300, Create));
  c.push_back(button("pbForm_SelectChild", 300, 300, Create));

  c.push_back(text("tfInput_password", 100, 100, true, "", Change));
  c.push_back(text("tfInput_password2", 100, 150, true, "", Change));
  c.push_back(button("pbSubmit", 100, 300, Change));

  // Three child slots, at y 100, 160 and 220. The name field and its start button share the index,
  // which ties a child to its button.
  for (int i = 0; i < 3; ++i) {
    c.push_back(text("tfChild_" + std::to_string(i), 100, 100 + i * 60.0, false, "", Select));
    c.push_back(button("pbStart_" + std::to_string(i), 420, 100 + i * 60.0, Select));
  }
  c.push_back(button("pbForm_CreateChild", 100, 300, Select));

  // From here on the children have no frame range, so they belong to every state of the form.
  // Being added last, they lie over the fields.
  c.push_back(placed(clip(2, {box(300, 100, "#eeeeff"), button("pbClose", 200, 50)},
                          {label("Hint_1", 1), label("Hint_2", 2)}),
                     "mcHint", 600, 400));
  c.push_back(button("pbHint_1", 900, 20));
  c.push_back(errorBox(300, 400));
  c.push_back(keyboard());
  return clip(16, std::move(c),
              {label("SignIn", SignIn), label("SignUp", SignUp), label("ForgetPassword", Forget),
               label("SignUpDone", SignUpDone), label("ForgetPasswordDone", ForgetDone),
               label("CreateChild", Create), label("ChangePassword", Change),
               label("SelectChild", Select)});
}

Json map() {
  Json::Array c{box(1024, MenuScene::MapHeight, "#c8e6c9")};
  for (int u = 1; u <= 40; ++u) {
    // Four units make a level: units 1 to 4 give 1, unit 5 gives 2 and unit 40 gives 10. The map
    // has all 40 units even when the scene asks for fewer in the pop-up.
    int l = (u + 3) / 4;
    std::string suffix = std::to_string(l) + "_" + std::to_string(u);
    double x = 200 + ((u - 1) % 4) * 180.0, y = MenuScene::unitY(u);
    c.push_back(button("pbUnit_" + suffix, x, y));
    c.push_back(placed(clip(13, {box(60, 20, "#ffd700")}), "mcStar_" + suffix, x, y + 45));
  }
  for (int l = 1; l <= 10; ++l) {
    // Level with the level's last unit, which is its highest on the map. For level 1 that is unit
    // 4 at 4640, so the buttons stand at 4620, left and right of the unit columns.
    double y = MenuScene::unitY(4 * l) - 20;
    c.push_back(button("pbVideo_" + std::to_string(l), 40, y));
    c.push_back(button("pbAudio_" + std::to_string(l), 900, y));
  }
  // Sets the map's lower edge on the stage's: 768 - 5200 is -4432, which puts unit 1, at 5000 on
  // the map, at 568 on the stage.
  return placed(clip(1, std::move(c)), "mcMap", 0, 768 - MenuScene::MapHeight);
}

Json activityPopup(const MenuScene& vScene) {
  Json::Array c{box(800, 500, "#ffffff"), button("pbClose", 700, 10)};
  Json::Array labels;
  for (int u = 1; u <= vScene.units; ++u) {
    int l = (u + 3) / 4;
    // The unit's number over the whole course is also its frame, and the label has the same level
    // and unit suffix as the map's pbUnit_ button.
    labels.push_back(label("Unit_" + std::to_string(l) + "_" + std::to_string(u), u));
    for (int a = 1; a <= vScene.activitiesPerUnit; ++a) {
      std::string id = MenuScene::activityId(u, a);
      // Shown on the unit's frame alone. Steps of 150 let five activities fit the 800 wide box;
      // the fifth ends at 730 and a sixth would start at 800.
      c.push_back(button("pbActivity_" + id, 50 + (a - 1) * 150.0, 200, u));
      c.push_back(placed(clip(5, {box(60, 20, "#ffd700")}), "mcScore_" + id, 50 + (a - 1) * 150.0,
                         260, u, u));
    }
  }
  return placed(clip(vScene.units, std::move(c), std::move(labels)), "mcPopup_Activity", 100, 100);
}

Json generalPopup() {
  return placed(clip(5,
                     {box(500, 300, "#ffffff"), button("pbYes", 50, 200), button("pbNo", 200, 200),
                      button("pbOK", 350, 200), button("pbCancel", 350, 20)},
                     {label("SignOut", 1), label("Update", 2), label("Download", 3),
                      label("Wifi", 4), label("Stream", 5)}),
                "mcPopup", 250, 200);
}

// Pages "Video_1" (three items, "pbNext"), "Video_1_2" (one item, "pbPrev" and a "pbNext" that
// leads nowhere further), "Audio_7" and "Audio_7_2"; each item a download box with its bar, a
// play and a stream button.
Json mediaPopup() {
  struct Page {
    const char* label;
    std::vector<std::string> items;
    bool next, prev;
  };
  const Page pages[] = {
      {"Video_1", {"L01_Video_1", "L01_Video_2", "L01_Video_3"}, true, false},
      {"Video_1_2", {"L01_Video_4"}, true, true},
      {"Audio_7", {"L07_Audio_1"}, true, false},
      {"Audio_7_2", {"L07_Audio_2"}, false, true},
  };
  Json::Array c{box(500, 400, "#ffeecc"), button("pbClose", 410, 10)};
  Json::Array labels;
  int f = 0;
  for (const Page& p : pages) {
    // f goes up before it is used, so pages take frames 1 to 4 in array order and the items below
    // land on their page's frame. After the loop f is the frame count for the clip.
    labels.push_back(label(p.label, ++f));
    for (std::size_t i = 0; i < p.items.size(); ++i) {
      const std::string& m = p.items[i];
      double y = 60 + i * 90.0;
      c.push_back(button("cbDownload_" + m, 20, y, f));
      Json bar =
          clip(1, {box(80, 8, "#cccccc"), placed(clip(1, {box(80, 8, "#33aa33")}), "xFill", 0, 0)});
      c.push_back(placed(std::move(bar), "mcProgress_" + m, 20, y + 45, f));
      c.push_back(button("pbPlay_" + m, 120, y, f));
      c.push_back(button("pbStream_" + m, 220, y, f));
    }
    if (p.next) c.push_back(button("pbNext", 400, 340, f));
    if (p.prev) c.push_back(button("pbPrev", 20, 340, f));
  }
  return placed(clip(f, std::move(c), std::move(labels)), "mcPopup_Media", 250, 150);
}

// The video screen: the area at (112, 80), the two animations over it, which let clicks through
// to it, and the control with its times and bar. The bar's hot spot is drawn from 20 to 620 of
// its 600 width, as artwork with a margin is, so that its right end lies past its width.
Json videoScreen() {
  // Placed at (432, 225) and 160 wide and high, the animation is centred on (512, 305), the middle
  // of the 800 by 450 video area.
  auto animation = [](const std::string& vName) {
    Json a = placed(clip(4, {box(160, 160, "#ffffff")}), vName, 432, 225);
    a["mouseEnabled"] = false;
    a["mouseChildren"] = false;
    return a;
  };
  Json progress = placed(clip(1, {box(600, 24, "#ffd700")}), "mcVideoProgress", 0, 0);
  // Offset by half its width, the knob has its centre on the bar's left end, and vertically on 12,
  // the middle of the 24 high bar.
  Json knob = placed(clip(1, {box(44, 44, "#ffffff")}), "hsVideoDrag", -22, -10);
  Json track =
      Json::Object{{"type", "shape"}, {"path", "M20 0 H620 V44 H20 Z"}, {"fill", "#ffffff"}};
  // The shift of -20 undoes the artwork's margin: its 20 to 620 covers exactly 0 to 600 of the
  // bar. At 44 high from -10, it reaches 10 beyond the bar above and below.
  Json hot = placed(clip(1, {track}), "hsVideoProgress", -20, -10);
  hot["alpha"] = 0.01;
  Json bar = placed(clip(1, {box(600, 24, "#5a5275"), progress, knob, hot}), "mcVideoBar", 130, 34);
  // The bar comes after tfPlayedTime, whose field runs from 10 to 310 and so reaches under the bar
  // starting at 130.
  Json control =
      placed(clip(1, {box(860, 90, "#3b3355"), text("tfPlayedTime", 10, 24, false, "00:00"), bar,
                      text("tfLeftTime", 750, 24, false, "00:00")}),
             "mcVideoControl", 82, 570);
  return placed(clip(1, {box(1024, 768, "#000000"),
                         placed(clip(1, {box(800, 450, "#000000")}), "mcVideoHolder", 112, 80),
                         animation("mcPlayAnimation"), animation("mcPauseAnimation"), control,
                         button("pbClose", 20, 14)}),
                "mcVideoPlayer", 0, 0);
}

void writeWav(const std::string& vPath, int vSamples) {
  std::ofstream f(vPath, std::ios::binary);
  // The number's bytes go out as they lie in memory. WAV fields are little-endian, so this relies
  // on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f << "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 plus one
  // byte per sample remain.
  u32(36 + vSamples);
  f << "WAVEfmt ";
  // Plain PCM, one channel, 1000 samples a second at 8 bits, hence also 1000 bytes a second. The
  // 2000 samples that write() asks for last two seconds.
  u32(16), u16(1), u16(1), u32(1000), u32(1000), u16(1), u16(8);
  f << "data";
  u32(vSamples);
  // 8-bit WAV samples are unsigned with silence at 128, so the wave swings between 88 and 168 and
  // never leaves the byte's range.
  for (int i = 0; i < vSamples; ++i) f.put(static_cast<char>(128 + 40 * std::sin(i * 0.3)));
}

}  // namespace

std::string MenuScene::activityId(int vUnit, int vActivity) {
  char id[32];
  // The level is worked out from the unit, so callers cannot pass a mismatched pair. Unit 5,
  // activity 2 gives "LVL02_U05A02".
  std::snprintf(id, sizeof id, "LVL%02d_U%02dA%02d", (vUnit + 3) / 4, vUnit, vActivity);
  return id;
}

std::string MenuScene::moduleText() const {
  // Listed from back to front: the general pop-up lies over the sign-out button, the form over
  // that, and the root's own error box on top of all.
  Json::Array children{box(1024, 768, "#ffffff"), map(),
                       placed(clip(5, {box(1024, 768, "#333366")}), "mcLaunch", 0, 0),
                       placed(clip(1, {box(100, 100)}), "mcLoading_Portrait", 460, 340),
                       placed(clip(1, {box(100, 100)}), "mcLoading_Landscape", 460, 340),
                       activityPopup(*this), mediaPopup(), videoScreen(),
                       // Over the video screen, so that a parent can sign out while it plays.
                       button("pbSignOut", 920, 10), generalPopup(), placed(form(), "mcForm", 0, 0),
                       errorBox(300, 300)};
  // The BGM.mp3 symbol names bgm.wav, which write() creates; the text alone does not bring the
  // sound with it.
  Json module = Json::Object{
      {"version", 1},
      {"stage", Json::Object{{"width", 1024}, {"height", 768}}},
      {"frameRate", 24},
      {"class", className},
      {"root", "Main"},
      {"symbols", Json::Object{{"Main", clip(1, std::move(children))},
                               {"BGM.mp3", Json::Object{{"type", "sound"}, {"file", "bgm.wav"}}}}}};
  return module.dump();
}

void MenuScene::write(TestDriver& vDriver, const std::string& vActivityClass) const {
  vDriver.writeModule("Ovan_Menu", moduleText());
  writeWav(vDriver.courseFolder() + "/bgm.wav", 2000);
  // The video element has the same 800 by 450 size as mcVideoHolder on the video screen.
  vDriver.writeModule("VideoPlayer", R"({"version": 1, "class": "cOvan_VideoPlayer", "root": "Main",
    "symbols": {"Main": {"type": "clip", "children": [
      {"name": "xvideoDisplay", "type": "video", "width": 800, "height": 450}]}}})");
  // The same two bounds shape the activity pop-up, so each activity button there has a module
  // here; the defaults give 40 times 2, or 80.
  for (int u = 1; u <= units; ++u) {
    for (int a = 1; a <= activitiesPerUnit; ++a) {
      std::string id = activityId(u, a);
      // The module has the activity's identifier both as its folder and as its own name. The class
      // name is spliced into the JSON unescaped, so it must hold no quote or backslash.
      vDriver.writeModule(
          id + "/" + id,
          R"({"version":1,"class":")" + vActivityClass +
              R"(","root":"Main","symbols":{"Main":{"type":"clip","children":[)"
              R"({"type":"shape","path":"M0 0 H1024 V768 H0 Z","fill":"#ffffff"}]}}})");
    }
  }
}
