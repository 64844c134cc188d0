// The generated sample course: every module loads, the menu holds every element and label the
// menu's states look up, each activity holds what the find activity and the engine need, and
// its sounds and pictures are real files of the right kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CourseDescription.h"
#include "MenuBuilder.h"
#include "ModuleLoader.h"
#include "Screenshot.h"
#include "SoundProbe.h"
#include "TextLayout.h"
#include "TextRuns.h"
#include "Theme.h"
#include "VideoDecoder.h"

namespace fs = std::filesystem;

namespace {

// Loaded on the first call and kept for the whole run. Units are handed out as pointers, and
// activities point to their unit and kind, so the tests rely on this object outliving what they
// take from it.
const CourseDescription& course() {
  static const CourseDescription d = CourseDescription::load(OVAN_COURSE_DESCRIPTION);
  return d;
}

// An activity's module is asked for as id/id, a folder and a module of the same name. Keep the
// returned pointer while using what at, child or withPrefix give back, since those refer into the
// module's own symbols.
std::shared_ptr<ModuleData> load(const std::string& vName) {
  return ModuleLoader(OVAN_SAMPLE_COURSE).load(vName);
}

// Frames count from 1 and both ends belong to the placement: from 3 to 5 is on at 3 and at 5 but
// not at 6. Frame 0 stands for no particular frame and matches everything.
bool on(const Placement& vP, int vFrame) {
  return vFrame == 0 || (vP.from <= vFrame && vFrame <= vP.to);
}

// The child named vName on frame vFrame (0: any frame), or null.
const Placement* child(const Symbol& vClip, const std::string& vName, int vFrame = 0) {
  // The first match in drawing order wins. A clip can hold the same name on several frames, as
  // mcForm does with tfInput_email, so vFrame may stay 0 only where it does not matter which of
  // them is found.
  for (const auto& p : vClip.children)
    if (p.named && p.name == vName && on(p, vFrame)) return &p;
  return nullptr;
}

// The underscore belongs in the prefix, so that mcCorrect_ does not match mcCorrect2_cat. Callers
// cut the prefix off by its length to get the key: mcCorrect_cat gives cat from position 10. The
// pointers refer to vClip's own children and come in drawing order.
std::vector<const Placement*> withPrefix(const Symbol& vClip, const std::string& vPrefix,
                                         int vFrame = 0) {
  std::vector<const Placement*> out;
  for (const auto& p : vClip.children)
    if (p.named && p.name.rfind(vPrefix, 0) == 0 && on(p, vFrame)) out.push_back(&p);
  return out;
}

// The place of the child vName among vClip's children (drawing order), or -1.
int indexOf(const Symbol& vClip, const std::string& vName) {
  // A later child is drawn over an earlier one, so comparing two of these numbers tells which lies
  // on top.
  for (std::size_t i = 0; i < vClip.children.size(); ++i)
    if (vClip.children[i].named && vClip.children[i].name == vName) return static_cast<int>(i);
  return -1;
}

// Since frames count from 1, callers test for a result above 0 to know that the label exists.
int labelFrame(const Symbol& vClip, const std::string& vLabel) {
  for (const auto& l : vClip.labels)
    if (l.name == vLabel) return l.frame;
  return -1;
}

// Follows a path of child names ("mcForm/mcInput_country_id/mcDroplist"), each a direct child.
const Symbol& at(const ModuleData& vModule, const std::string& vPath, int vFrame = 0) {
  // An empty path gives the root clip. In mcForm/mcErrorMsg the slash is at 6, so mcForm is looked
  // up on any frame and the search goes on from 7; vFrame applies to the last name alone. A
  // missing name throws and tells where the path broke, which lets tests check a path by expecting
  // no throw.
  const Symbol* s = vModule.symbol(vModule.rootName).get();
  std::size_t start = 0;
  while (start < vPath.size()) {
    std::size_t slash = vPath.find('/', start);
    std::string name = vPath.substr(start, slash == std::string::npos ? slash : slash - start);
    const Placement* p = child(*s, name, slash == std::string::npos ? vFrame : 0);
    if (!p) throw std::runtime_error("no " + vPath + " (at " + name + ")");
    s = p->symbol.get();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return *s;
}

std::string assetPath(const ModuleData& vModule, const Symbol& vSymbol) {
  return (fs::path(vModule.folder) / vSymbol.file).string();
}

// The menu is loaded once for the whole suite because many tests read it. None may change it, as
// the tests after it would see that. References taken from it are good until the suite ends.
class SampleCourse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { menu = load("Ovan_Menu"); }
  static void TearDownTestSuite() { menu.reset(); }
  static inline std::shared_ptr<ModuleData> menu;
};

TEST_F(SampleCourse, HoldsTheMenuThePlayerAndOneModulePerActivity) {
  // Each module file loads in the tests below; here the folder holds exactly those modules.
  std::set<std::string> found, expected = {"Ovan_Menu", "VideoPlayer"};
  for (const auto& a : course().activities()) expected.insert(a.id + "/" + a.id);
  // The two sets are compared whole, so a leftover module in the folder fails as well as an absent
  // one. Paths lose the course folder and their extension, which turns them into the names load
  // takes, such as LVL01_U01A01/LVL01_U01A01.
  for (const auto& e : fs::recursive_directory_iterator(OVAN_SAMPLE_COURSE))
    if (e.path().extension() == ModuleLoader::Extension)
      found.insert(fs::relative(e.path(), OVAN_SAMPLE_COURSE).replace_extension().string());
  EXPECT_EQ(found, expected);
  auto player = load("VideoPlayer");
  EXPECT_EQ(player->className, "cOvan_VideoPlayer");
  EXPECT_TRUE(child(at(*player, ""), "xvideoDisplay"));
}

TEST_F(SampleCourse, MenuHoldsTheSceneAndItsShared) {
  EXPECT_EQ(menu->className, "cOvan_Menu");
  const Symbol& root = at(*menu, "");
  for (const char* name :
       {"mcLaunch", "mcLoading_Portrait", "mcLoading_Landscape", "mcErrorMsg", "pbSignOut", "mcMap",
        "mcPopup_Activity", "mcPopup_Media", "mcPopup", "mcVideoPlayer", "mcForm"})
    EXPECT_TRUE(child(root, name)) << name;
  EXPECT_GT(at(*menu, "mcLaunch").frames, 1);
  EXPECT_FALSE(at(*menu, "mcLaunch").loop);
  EXPECT_TRUE(child(at(*menu, "mcErrorMsg"), "tfMsg"));
  EXPECT_TRUE(child(at(*menu, "mcErrorMsg"), "pbClose"));
  for (const char* c : {"UI_CursorArrow", "UI_CursorHand", "UI_CursorDrag"})
    EXPECT_EQ(menu->symbol(c)->type, Symbol::Type::Cursor) << c;
  auto bgm = menu->symbol("BGM.mp3");
  ASSERT_TRUE(bgm);
  EXPECT_GT(SoundProbe().duration(assetPath(*menu, *bgm)), 10000);
}

TEST_F(SampleCourse, MapHasEveryUnitStarsAndMediaButtonsAndStandsAtItsLowest) {
  const Symbol& map = at(*menu, "mcMap");
  const Placement* placed = child(at(*menu, ""), "mcMap");
  // Taller than the screen, placed so that its bottom meets the screen's.
  Rect b = map.children.front().symbol->path.bounds();
  EXPECT_GT(b.height, 768 * 4);
  // y grows downward, so a map taller than the screen needs a negative y to show its lower end:
  // one of 4000 would stand at 768 - 4000 = -3232. The height comes from the map's first child,
  // which therefore has to be the shape that spans the whole map.
  EXPECT_DOUBLE_EQ(placed->y, 768 - b.height);
  for (const CourseUnit* u : course().units()) {
    // Three stars for each activity of the unit.
    int maxStars = 3 * static_cast<int>(u->kinds.size());
    std::string s = std::to_string(u->level) + "_" + std::to_string(u->number);
    EXPECT_TRUE(child(map, "pbUnit_" + s)) << s;
    const Placement* star = child(map, "mcStar_" + s);
    ASSERT_TRUE(star) << s;
    EXPECT_EQ(star->symbol->frames, maxStars + 1) << s;
  }
  for (int l = 1; l <= 10; ++l) {
    EXPECT_TRUE(child(map, "pbVideo_" + std::to_string(l)));
    EXPECT_TRUE(child(map, "pbAudio_" + std::to_string(l)));
  }
  // Level 1 lies below level 2: the unit buttons climb as the course goes on.
  EXPECT_GT(child(map, "pbUnit_1_1")->y, child(map, "pbUnit_2_5")->y);
}

// One clip serves all the units, with a labelled frame for each, so the buttons have to be asked
// for on the unit's own frame; without it the search would gather those of the whole course. Their
// drawing order must be the order of the unit's activities.
TEST_F(SampleCourse, ActivityPopupHasAFramePerUnitWithItsActivitiesInOrder) {
  const Symbol& pop = at(*menu, "mcPopup_Activity");
  ASSERT_FALSE(pop.labels.empty());
  EXPECT_EQ(pop.labels.front().name, "Unit_1_1");
  EXPECT_EQ(pop.labels.front().frame, 1);
  for (const CourseUnit* u : course().units()) {
    int f = labelFrame(pop, "Unit_" + std::to_string(u->level) + "_" + std::to_string(u->number));
    ASSERT_GT(f, 0) << u->number;
    auto buttons = withPrefix(pop, "pbActivity_", f);
    auto acts = course().activitiesOf(*u);
    ASSERT_EQ(buttons.size(), acts.size());
    for (std::size_t i = 0; i < acts.size(); ++i) {
      EXPECT_EQ(buttons[i]->name, "pbActivity_" + acts[i].id);
      const Placement* score = child(pop, "mcScore_" + acts[i].id, f);
      ASSERT_TRUE(score) << acts[i].id;
      EXPECT_EQ(score->symbol->frames, 5);
    }
    EXPECT_TRUE(child(pop, "pbClose", f) || child(pop, "pbBack", f));
  }
}

// The five videos of a level need two pages, which differ in the button that turns them: Video_1
// shows items 1 to 3 and pbNext, Video_1_2 shows 4 and 5 and pbPrev. The three audio items fit one
// page, so its turn is null and no such button is asked for.
TEST_F(SampleCourse, MediaPopupPagesHoldTheirControls) {
  const Symbol& media = at(*menu, "mcPopup_Media");
  for (int l = 1; l <= 10; ++l) {
    std::string n = std::to_string(l);
    struct Page {
      std::string label, kind;
      int first, last;
      const char* turn;
    };
    for (const Page& p : {Page{"Video_" + n, "Video", 1, 3, "pbNext"},
                          Page{"Video_" + n + "_2", "Video", 4, 5, "pbPrev"},
                          Page{"Audio_" + n, "Audio", 1, 3, nullptr}}) {
      int f = labelFrame(media, p.label);
      ASSERT_GT(f, 0) << p.label;
      for (int i = p.first; i <= p.last; ++i) {
        char id[32];
        // The level is padded to two digits and the item's number is not: level 1's fourth video
        // is L01_Video_4, and its play button pbPlay_L01_Video_4.
        std::snprintf(id, sizeof id, "L%02d_%s_%d", l, p.kind.c_str(), i);
        for (const char* c : {"cbDownload_", "pbPlay_", "pbStream_"})
          EXPECT_TRUE(child(media, c + std::string(id), f)) << p.label << " " << c << id;
      }
      if (p.turn) {
        EXPECT_TRUE(child(media, p.turn, f)) << p.label;
      }
      EXPECT_TRUE(child(media, "pbClose", f));
    }
  }
}

// Each message of the pop-up is a frame found by its label, so the buttons are looked for on that
// frame. The video screen's parts are nested clips instead; at follows their paths from the root
// and throws at the first name that is not there.
TEST_F(SampleCourse, GeneralPopupAndVideoScreen) {
  const Symbol& pop = at(*menu, "mcPopup");
  struct Row {
    const char* label;
    std::vector<const char*> buttons;
  };
  for (const Row& r :
       {Row{"SignOut", {"pbYes", "pbNo"}}, Row{"Update", {"pbYes", "pbNo"}},
        Row{"Download", {"pbYes", "pbNo"}}, Row{"Wifi", {"pbOK"}}, Row{"Stream", {"pbOK"}}}) {
    int f = labelFrame(pop, r.label);
    ASSERT_GT(f, 0) << r.label;
    for (const char* b : r.buttons) EXPECT_TRUE(child(pop, b, f)) << r.label << " " << b;
  }
  for (const char* path :
       {"mcVideoPlayer/mcVideoHolder", "mcVideoPlayer/mcPlayAnimation",
        "mcVideoPlayer/mcPauseAnimation", "mcVideoPlayer/mcVideoControl/tfPlayedTime",
        "mcVideoPlayer/mcVideoControl/tfLeftTime",
        "mcVideoPlayer/mcVideoControl/mcVideoBar/mcVideoProgress",
        "mcVideoPlayer/mcVideoControl/mcVideoBar/hsVideoDrag",
        "mcVideoPlayer/mcVideoControl/mcVideoBar/hsVideoProgress", "mcVideoPlayer/pbClose"})
    EXPECT_NO_THROW(at(*menu, path)) << path;
}

// The forms share one clip, so a field is checked on the frame of its own form: tfInput_email
// stands in SignIn, SignUp and ForgetPassword. Beyond the listed names, whatever begins with
// tfInput_ on a form's frame must be a text that takes typing.
TEST_F(SampleCourse, EveryFormFrameHoldsItsFields) {
  const Symbol& form = at(*menu, "mcForm");
  struct Form {
    const char* label;
    std::vector<std::string> names;
  };
  const Form forms[] = {
      {"SignIn",
       {"tfInput_email", "tfInput_password", "pbSubmit", "pbForm_SignUp", "pbForm_ForgetPassword"}},
      {"SignUp",
       {"tfInput_first_name", "tfInput_last_name", "tfInput_email", "tfInput_password",
        "tfInput_password2", "mcInput_country_id", "pbSubmit", "pbForm_SignIn"}},
      {"SignUpDone", {"pbForm_SignIn"}},
      {"ForgetPassword", {"tfInput_email", "pbSubmit"}},
      {"ForgetPasswordDone", {"pbForm_SignIn"}},
      {"ChangePassword", {"tfInput_password", "tfInput_password2", "pbSubmit"}},
      {"CreateChild", {"tfInput_child_full_name", "pbSubmit", "pbForm_SelectChild"}},
      {"SelectChild",
       {"tfChild_0", "tfChild_1", "tfChild_2", "pbStart_0", "pbStart_1", "pbStart_2",
        "pbForm_CreateChild"}},
  };
  for (const auto& f : forms) {
    int frame = labelFrame(form, f.label);
    ASSERT_GT(frame, 0) << f.label;
    for (const auto& n : f.names) EXPECT_TRUE(child(form, n, frame)) << f.label << " " << n;
    for (const char* shared : {"mcWgtKeyboard", "mcErrorMsg", "mcHint"})
      EXPECT_TRUE(child(form, shared, frame)) << f.label << " " << shared;
    for (const auto* input : withPrefix(form, "tfInput_", frame))
      EXPECT_TRUE(input->symbol->input) << input->name;
  }
  // The tab order's frames: the sign-up fields, the e-mail alone, the two passwords.
  EXPECT_EQ(labelFrame(form, "SignUp"), 3);
  EXPECT_EQ(labelFrame(form, "ForgetPassword"), 5);
  EXPECT_EQ(labelFrame(form, "ChangePassword"), 13);
  EXPECT_TRUE(child(at(*menu, "mcForm/mcErrorMsg"), "tfMsg"));
  const Symbol& hint = at(*menu, "mcForm/mcHint");
  EXPECT_GT(labelFrame(hint, "Hint_1"), 0);
  EXPECT_TRUE(child(hint, "pbClose"));
  EXPECT_TRUE(child(form, "pbHint_1", labelFrame(form, "SignIn")));
}

// 22 named keys, 52 letters and 10 digits make 84. The count at the end closes the other side: a
// key in the artwork that is not in this list makes the numbers differ.
TEST_F(SampleCourse, KeyboardHasEveryKeyWithACaption) {
  const Symbol& kb = at(*menu, "mcForm/mcWgtKeyboard");
  std::vector<std::string> keys = {
      "v1",     "CA",        "GA",         "Plus",      "Minus",       "Multiply",
      "Divide", "Equal",     "BiggerThan", "SmallThan", "LeftBracket", "RightBracket",
      "At",     "Decimal",   "Comma",      "Dash",      "Underscore",  "Caps",
      "Enter",  "Backspace", "Spacebar",   "Close"};
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back(std::string(1, c));
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) keys.push_back(std::string(1, c));
  for (const auto& k : keys) {
    const Placement* key = child(kb, "pbKey_" + k);
    ASSERT_TRUE(key) << k;
    EXPECT_TRUE(child(*key->symbol, "xText")) << k;
    EXPECT_GE(key->symbol->frames, 4) << k;
  }
  EXPECT_EQ(withPrefix(kb, "pbKey_").size(), keys.size());
}

// An entry's name carries the country's id and not its place in the list, while its text is the
// country's name. The entries stand in mcContent beside the scroll view svContent, not inside its
// xView.
TEST_F(SampleCourse, CountryListIsAScrollViewOfTheDescriptionsCountries) {
  const std::string group = "mcForm/mcInput_country_id";
  int signUp = labelFrame(at(*menu, "mcForm"), "SignUp");
  EXPECT_NO_THROW(at(*menu, group, signUp));
  for (const char* p :
       {"/tfOption", "/pbDroplist", "/mcDroplist/svContent/xBase", "/mcDroplist/svContent/xView",
        "/mcDroplist/svContent/xVScrollBar/xTrack", "/mcDroplist/svContent/xVScrollBar/xThumb"})
    EXPECT_NO_THROW(at(*menu, group + p)) << p;
  const Symbol& content = at(*menu, group + "/mcDroplist/mcContent");
  auto entries = withPrefix(content, "ctOption_");
  ASSERT_EQ(entries.size(), course().countries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]->name, "ctOption_" + std::to_string(course().countries[i].id));
    EXPECT_EQ(entries[i]->symbol->text, course().countries[i].name);
  }
}

// A question part: its score board, its questions and the options that answer them; the
// sounds it must hold go to vSounds.
void checkQuestionPart(const Symbol& p, const std::string& type, int vIndex,
                       std::vector<std::string>& sounds) {
  // An ASSERT here leaves this function but not its caller, which goes on with the sounds gathered
  // so far. The type decides how a question leads to its option: by the key itself, by a character
  // of tfAnswers, or by a pair of keys.
  const Placement* board = child(p, "mcScoreboard");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->symbol->frames, 4);
  EXPECT_TRUE(child(*board->symbol, "mcScorebar"));
  auto questions = withPrefix(p, "mcCorrect_");
  ASSERT_FALSE(questions.empty());
  std::string prefix = type == "CheckWithCombo" ? "cbOption_" : "rbOption_";
  auto options = withPrefix(p, prefix);
  ASSERT_GE(options.size(), 3u);
  for (const auto* o : options) EXPECT_EQ(o->symbol->frames, 8) << o->name;
  std::set<std::string> optionKeys;
  for (const auto* o : options) optionKeys.insert(o->name.substr(prefix.size()));
  const Placement* answers = child(p, "tfAnswers");
  for (const auto* q : questions) {
    std::string key = q->name.substr(10);
    if (type == "Check") {
      EXPECT_TRUE(optionKeys.count(key)) << key;
    }
    if (type == "Check2" || type == "Check3") {
      ASSERT_TRUE(answers);
      // The key is a place in the answer text, and the character there names the option: with the
      // answers bca, mcCorrect_1 leads to c and so to rbOption_c. The place is checked against the
      // length before the character is read.
      std::size_t i = std::stoul(key);
      ASSERT_LT(i, answers->symbol->text.size());
      EXPECT_TRUE(optionKeys.count(std::string(1, answers->symbol->text[i])));
    }
    if (type == "CheckWithCombo") {
      // A pair is named by both its options, so cat_hat needs cbOption_cat and cbOption_hat. The
      // split is at the first underscore, so the first key cannot hold one itself.
      auto us = key.find('_');
      ASSERT_NE(us, std::string::npos);
      EXPECT_TRUE(optionKeys.count(key.substr(0, us)) && optionKeys.count(key.substr(us + 1)));
      EXPECT_TRUE(child(p, "mcWrong_" + key)) << key;
    }
    // No question clips: every question is spoken, and without a wrong clip so is the answer.
    std::string base = type + "_" + std::to_string(vIndex) + "_";
    // The part's type and number go into the name, as in Check_0_Question_cat.mp3. checkActivity
    // resolves the collected names to files once the parts are done.
    sounds.push_back(base + "Question_" + key + ".mp3");
    if (!child(p, "mcWrong_" + key)) sounds.push_back(base + "Wrong_" + key + ".mp3");
  }
  if (type == "CheckWithCombo") {
    for (const auto& k : optionKeys) EXPECT_TRUE(child(p, "mcTryAgain_" + k)) << k;
  }
}

// A learning page: options with their animations and speakers, the resting picture and the
// button that goes on to the part after it.
void checkLearnPage(const Symbol& p, int vIndex, std::size_t vParts,
                    std::vector<std::string>& sounds) {
  // An option brings an animation, a speaker button and a sound under the same key. The page then
  // needs exactly one way on, to the part that follows: in an activity of two parts, page 0 has
  // pbPart_1, and 1 is below 2. A learning page in last place fails here, in agreement with the
  // description's own rule.
  auto options = withPrefix(p, "rbOption_");
  ASSERT_GE(options.size(), 4u);
  for (const auto* o : options) {
    std::string key = o->name.substr(9);
    EXPECT_TRUE(child(p, "mcAnimation_" + key)) << key;
    EXPECT_TRUE(child(p, "pbAudio_" + key)) << key;
    sounds.push_back("Audio_" + key + ".mp3");
  }
  EXPECT_TRUE(child(p, "mcAnimation_Base"));
  auto next = withPrefix(p, "pbPart_");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]->name, "pbPart_" + std::to_string(vIndex + 1));
  EXPECT_LT(static_cast<std::size_t>(vIndex + 1), vParts);
}

// A part of the find's later types or of its two variants: what its player looks up.
void checkLaterPart(const Symbol& p, const std::string& type, int vIndex, std::size_t vParts,
                    std::vector<std::string>& sounds) {
  const std::string base = type + "_" + std::to_string(vIndex) + "_";
  if (type != "LearnWithSub" && type != "CheckNoLimit") {
    const Placement* board = child(p, "mcScoreboard");
    ASSERT_TRUE(board);
    EXPECT_TRUE(child(*board->symbol, "mcScorebar"));
  }
  // These types keep a main view and a scene for each thing in it within one clip. A thing's key
  // is also the label of its scene: rbOption_farm on the Main frame leads to the frame labelled
  // farm. A learning scene needs a way back; the other two types need a spoken question for the
  // thing and for each question inside its scene.
  if (type == "LearnWithSub" || type == "CheckWithSub" || type == "CheckWithSub2") {
    const int main = labelFrame(p, "Main");
    ASSERT_GT(main, 0);
    auto things = withPrefix(p, "rbOption_", main);
    ASSERT_GE(things.size(), 2u);
    for (const auto* t : things) {
      const std::string key = t->name.substr(9);
      const int scene = labelFrame(p, key);
      ASSERT_GT(scene, 0) << "the scene of " << key;
      EXPECT_FALSE(withPrefix(p, "rbOption_", scene).empty()) << key;
      if (type == "LearnWithSub") {
        EXPECT_TRUE(child(p, "mcAnimation_" + key, main)) << key;
        EXPECT_TRUE(child(p, "pbBack", scene)) << key;
      } else {
        EXPECT_TRUE(child(p, "mcCorrect_" + key, main)) << key;
        sounds.push_back(base + "Question_" + key + ".mp3");
        for (const auto* q : withPrefix(p, "mcCorrect_", scene))
          sounds.push_back(base + "Question_" + q->name.substr(10) + ".mp3");
      }
    }
    if (type == "LearnWithSub") {
      auto next = withPrefix(p, "pbPart_", main);
      ASSERT_EQ(next.size(), 1u);
      EXPECT_EQ(next[0]->name, "pbPart_" + std::to_string(vIndex + 1));
      EXPECT_LT(static_cast<std::size_t>(vIndex + 1), vParts);
    }
  } else if (type == "CheckWithSub3") {
    // Each box has a partner under the same key, and the equal counts make sure that no cbOption2_
    // stands without one. Question, right and wrong clips come in two sets as well, so one key
    // asks for seven more elements and two sounds.
    auto boxes = withPrefix(p, "cbOption_");
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(withPrefix(p, "cbOption2_").size(), boxes.size());
    for (const auto* b : boxes) {
      const std::string key = b->name.substr(9);
      for (const char* kind : {"cbOption2_", "mcQuestion_", "mcQuestion2_", "mcCorrect_",
                               "mcWrong_", "mcCorrect2_", "mcWrong2_"})
        EXPECT_TRUE(child(p, kind + key)) << kind << key;
      sounds.push_back(base + "Question_" + key + ".mp3");
      sounds.push_back(base + "Question2_" + key + ".mp3");
    }
  } else if (type == "CheckWithProgress") {
    const Symbol& questions = *child(p, "mcQuestions")->symbol;
    const Symbol& progress = *child(p, "mcProgress")->symbol;
    // The loops below run until a label is missing, so without these two checks a clip with no
    // labels would pass with nothing looked at. The numbers have to run without a gap: a Start_3
    // after a missing Start_2 is not reached.
    ASSERT_GT(labelFrame(questions, "Question_0"), 0);
    ASSERT_GT(labelFrame(progress, "Start_0"), 0);
    for (int s = 0; labelFrame(progress, "Start_" + std::to_string(s)) > 0; ++s) {
      for (const std::string run : {"Correct_", "Wrong_", "TryAgain_"}) {
        const std::string from = run + std::to_string(s);
        EXPECT_GT(labelFrame(progress, from), 0) << from;
        EXPECT_GT(labelFrame(progress, from + "_End"), 0) << from;
      }
    }
    for (int i = 0; labelFrame(questions, "Question_" + std::to_string(i)) > 0; ++i) {
      const int f = labelFrame(questions, "Question_" + std::to_string(i));
      for (const char* name : {"mcQuestion", "mcCorrect", "mcWrong", "mcTryAgain", "pbOption_0"})
        EXPECT_TRUE(child(questions, name, f)) << name << " at " << f;
      sounds.push_back(base + "Question_" + std::to_string(i) + ".mp3");
    }
  } else if (type == "CheckWithListen" || type == "YesNo" || type == "YesNo2") {
    const Symbol& questions = *child(p, "mcQuestions")->symbol;
    const Symbol& options = *child(p, "mcOptions")->symbol;
    const Placement* answers = child(p, "tfAnswers");
    ASSERT_TRUE(answers);
    const std::string& key = answers->symbol->text;
    ASSERT_FALSE(key.empty());
    // The answer text has one character per question: with ba, question 0 is answered by
    // rbOption_b on its frame. Questions and options are two clips that have to agree on the frame
    // number of a question, not just on its label.
    for (std::size_t i = 0; i < key.size(); ++i) {
      const int f = labelFrame(questions, "Question_" + std::to_string(i));
      ASSERT_GT(f, 0) << i;
      EXPECT_EQ(labelFrame(options, "Question_" + std::to_string(i)), f);
      EXPECT_TRUE(child(questions, "mcQuestion", f)) << i;
      EXPECT_TRUE(child(options, "rbOption_" + key.substr(i, 1), f)) << i;
      EXPECT_TRUE(child(options, "mcAnswer", f)) << i;
      if (type == "CheckWithListen") {
        for (const auto* o : withPrefix(options, "rbOption_", f))
          sounds.push_back("Audio_" + o->name.substr(9) + ".mp3");
      } else {
        EXPECT_TRUE(child(options, "mcCorrect", f)) << i;
      }
      sounds.push_back(base + "Question_" + std::to_string(i) + ".mp3");
    }
  } else {
    // The last branch names its type, so a part type that no check knows fails here and does not
    // pass unseen.
    ASSERT_EQ(type, "CheckNoLimit");
    auto questions = withPrefix(p, "mcCorrect_");
    ASSERT_GE(questions.size(), 3u);
    for (const auto* q : questions) {
      const std::string key = q->name.substr(10);
      EXPECT_TRUE(child(p, "rbOption_" + key)) << key;
      sounds.push_back(base + "Question_" + key + ".mp3");
    }
  }
}

// What the rhyme match, the catch, the memory game and listen-and-record look up in their
// modules, beside the engine's own elements.
void checkMovingActivity(const ModuleData& m, const CourseActivity& vActivity) {
  // Clip names depend on the class: the rhyme match has mcLevel_0, the others mcPart_0_ followed
  // by the type. checkActivity returns right after this call, so what these four classes need in
  // their parts is checked here, their sounds as symbols of the module.
  const Symbol& root = at(m, "");
  const std::string& cls = vActivity.kind->className;
  const auto& parts = vActivity.kind->parts;
  const Symbol& messages = at(m, "mcMessages");
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string name = cls == "cHintMatch_RhymeIt"
                                 ? "mcLevel_" + std::to_string(n)
                                 : "mcPart_" + std::to_string(n) + "_" + parts[n];
    const Placement* part = child(root, name);
    ASSERT_TRUE(part) << name;
    const Symbol& p = *part->symbol;
    if (parts[n] != "Record") {
      EXPECT_TRUE(child(p, "mcScoreboard")) << name;
    }
    if (cls == "cHintMatch_RhymeIt") {
      const auto groups = withPrefix(p, "mcQuestion_").size();
      EXPECT_EQ(groups, 2u);
      EXPECT_TRUE(child(p, "mcOptionHolder"));
      for (std::size_t g = 0; g < groups; ++g) {
        EXPECT_TRUE(child(p, "mcDrop_" + std::to_string(g)));
        EXPECT_TRUE(child(p, "mcHolder_" + std::to_string(g) + "_0"));
      }
      for (const auto* o : withPrefix(p, "mcOption_")) {
        const std::string key = o->name.substr(9);
        // Cut at the last underscore, so that the number goes and a word with an underscore of its
        // own stays whole: cat_0 gives cat. Options of the same word share one right and one wrong
        // clip, while each has its own sound, such as Level_0_mcOption_cat_0.mp3.
        const std::string word = key.substr(0, key.rfind('_'));
        EXPECT_TRUE(child(p, "mcCorrect_" + word) && child(p, "mcWrong_" + word)) << key;
        EXPECT_TRUE(m.symbol("Level_" + std::to_string(n) + "_" + o->name + ".mp3")) << key;
      }
    } else if (cls == "cHintCatch") {
      EXPECT_TRUE(child(p, "mcDropArea"));
      const auto questions = withPrefix(p, "mcQuestion_");
      EXPECT_FALSE(questions.empty());
      for (const auto* q : questions)
        EXPECT_TRUE(child(p, "mcAnswer_" + q->name.substr(11))) << q->name;
      for (const auto* o : withPrefix(p, "pbOption_"))
        EXPECT_TRUE(child(p, "mcTryAgain_" + o->name.substr(9))) << o->name;
    } else if (cls == "cMemory") {
      const auto pictures = withPrefix(p, "mcPicture_"), words = withPrefix(p, "mcWord_");
      EXPECT_EQ(pictures.size(), words.size());
      // Pictures and words are counted together, and the hot spots are numbered through both: 4 of
      // each need hsOption_0 to hsOption_7.
      for (std::size_t i = 0; i < pictures.size() + words.size(); ++i)
        EXPECT_TRUE(child(p, "hsOption_" + std::to_string(i))) << i;
      const Placement* clock = child(p, "mcTimer");
      ASSERT_TRUE(clock);
      EXPECT_TRUE(child(*clock->symbol, "tfTime"));
      EXPECT_GT(labelFrame(messages, "TimesUp"), 0);
    } else if (cls == "cPlayRecord") {
      const Placement* scene = child(p, "mcAnimation");
      ASSERT_TRUE(scene);
      for (const char* l : {"Intro", "Intro_End", "Start_0", "End_0", "Start_2", "End_2"})
        EXPECT_GT(labelFrame(*scene->symbol, l), 0) << l;
      const Placement* control = child(p, "mcControl");
      ASSERT_TRUE(control);
      for (const char* b : {"pbReplay", "pbRecord", "pbStop", "pbPlayback", "pbNext"}) {
        const Placement* button = child(*control->symbol, b);
        ASSERT_TRUE(button) << b;
        EXPECT_TRUE(child(*button->symbol, "mcBlink")) << b;
      }
      EXPECT_TRUE(m.symbol("FX_Record.mp3"));
      EXPECT_GT(labelFrame(messages, "Result"), 0);
    }
  }
}

// A drag part of vClass: every item's hot spot with its image, and what it is dropped on: the
// match game's cards holding the placed item, the matching game's places, or the book with its
// pages; each drop target solid through its "mcHitArea".
void checkDragPart(const Symbol& p, const std::string& vClass, const std::string& type, int vIndex,
                   std::vector<std::string>& sounds) {
  const std::string n = std::to_string(vIndex);
  // What an item is dropped on depends on the class. The book has a single mcDrop for its items
  // and a page labelled with each key; in cMatching an item has a place of its own; otherwise the
  // target under the item's key must also hold the mcCorrect_ clip for it.
  auto items = withPrefix(p, "hsOption_");
  ASSERT_GE(items.size(), 3u);
  // A target needs a mcHitArea with something in it, since an empty clip covers no area to drop
  // on. The ASSERTs leave just this lambda, so the caller goes on after a bad target.
  auto solid = [&](const Placement* vTarget) {
    ASSERT_TRUE(vTarget);
    const Placement* hit = child(*vTarget->symbol, "mcHitArea");
    ASSERT_TRUE(hit) << vTarget->name;
    EXPECT_FALSE(hit->symbol->children.empty()) << vTarget->name;
  };
  for (const auto* item : items) {
    const std::string key = item->name.substr(9);
    EXPECT_TRUE(child(p, "mcDrag_" + key)) << key;
    if (vClass == "cMakeBook") {
      EXPECT_TRUE(child(p, "mcPicture_" + key)) << key;
      EXPECT_GT(labelFrame(*child(p, "mcBook")->symbol, "Page_" + key), 0) << key;
      sounds.push_back("Drag_" + n + "_Audio_" + key + ".mp3");
    } else if (vClass == "cMatching") {
      solid(child(p, "mcDrop_" + key));
      sounds.push_back("Drag_" + n + "_Audio_" + key + ".mp3");
    } else {
      const Placement* target = child(p, "mcDrop_" + key);
      solid(target);
      EXPECT_TRUE(child(*target->symbol, "mcCorrect_" + key)) << key;
      // The question's sound carries the part's type, while the other two start with Drag whatever
      // the type: item cat of a Drag2 part at index 1 has Drag2_1_Question_cat.mp3 but
      // Drag_1_Correct_cat.mp3.
      sounds.push_back(type + "_" + n + "_Question_" + key + ".mp3");
      sounds.push_back("Drag_" + n + "_Correct_" + key + ".mp3");
      sounds.push_back("Drag_" + n + "_Wrong_" + key + ".mp3");
    }
  }
  if (vClass == "cMakeBook") {
    EXPECT_GT(labelFrame(*child(p, "mcBook")->symbol, "Title"), 0);
    EXPECT_GE(items.size(), 4u);
    EXPECT_LE(items.size(), 6u);
    solid(child(p, "mcDrop"));
    for (const char* b : {"mcPageNumber", "pbPrev", "pbNext"}) EXPECT_TRUE(child(p, b)) << b;
    sounds.push_back("Drag_" + n + "_PlayBook.mp3");
  }
  if (vClass == "cMakeBook" || vClass == "cMatching")
    sounds.push_back("Drag_" + n + "_Instructions.mp3");
  else
    EXPECT_TRUE(child(p, "mcScoreboard"));
}

// The quiz games' parts and game clips: typed answers with their keypad, the clock with its
// digit cards, number pad and spoken times, the question cards, and the ball games' questions
// at labels with a throw for every option.
void checkQuizPart(const Symbol& p, const std::string& vClass, const std::string& type,
                   const std::string& vName, int vIndex, std::vector<std::string>& sounds) {
  // The class decides which elements are looked for. The type decides whether a score board is
  // needed and, for the clock, whether the part teaches or asks.
  const std::string base = type + "_" + std::to_string(vIndex) + "_";
  if (type != "Learn") {
    EXPECT_TRUE(child(p, "mcScoreboard")) << vName;
  }
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (vClass == "cHintInput") {
    auto questions = withPrefix(p, "mcQuestion_");
    ASSERT_GE(questions.size(), 3u);
    EXPECT_TRUE(child(p, "tfInput"));
    for (const char* k : {"pbInput_Clear", "pbInput_Enter"}) EXPECT_TRUE(child(p, k)) << k;
    for (const auto* q : questions) {
      const std::string key = q->name.substr(11);
      // An answer may have at most four characters, and each of them needs its key on the pad: 12
      // asks for pbInput_1 and pbInput_2.
      EXPECT_LE(key.size(), 4u) << key;
      for (const char* f : {"mcCorrect_", "mcWrong_"}) EXPECT_TRUE(child(p, f + key)) << key;
      for (char c : key) EXPECT_TRUE(child(p, "pbInput_" + std::string(1, c))) << key;
      sounds.push_back(base + "Question_" + key + ".mp3");
    }
  } else if (vClass == "cHintFind_Time") {
    for (int i = 0; i < 4; ++i) {
      const Placement* slot = child(p, "mcTime_" + std::to_string(i));
      ASSERT_TRUE(slot) << i;
      EXPECT_EQ(labelFrame(*slot->symbol, "Blank"), 1);
      for (int d = 0; d <= 9; ++d)
        EXPECT_GT(labelFrame(*slot->symbol, "Time_" + std::to_string(d)), 1) << d;
      EXPECT_TRUE(child(*slot->symbol, "mcHighlight"));
    }
    for (int d = 0; d <= 9; ++d) EXPECT_TRUE(child(p, "pbOption_" + std::to_string(d))) << d;
    if (type == "Learn") {
      EXPECT_TRUE(child(p, "pbPart_" + std::to_string(vIndex + 1)));
      // Numbers are padded to two digits. An hour has two recordings, such as Hour_07_0.mp3 and
      // Hour_07.mp3, and the minutes start at 01, so nothing is asked for at minute 0.
      for (int h = 1; h <= 12; ++h) {
        sounds.push_back("Hour_" + two(h) + "_0.mp3");
        sounds.push_back("Hour_" + two(h) + ".mp3");
      }
      for (int m = 1; m <= 59; ++m) sounds.push_back("Minute_" + two(m) + ".mp3");
    } else {
      auto questions = withPrefix(p, "mcQuestion_");
      ASSERT_GE(questions.size(), 3u);
      for (const auto* q : questions) {
        const std::string time = q->name.substr(11);
        ASSERT_EQ(time.size(), 4u) << time;
        // 0730 splits into 07 and 30. The length is asserted first, so that both halves have two
        // characters; hours run from 01 to 12 and minutes up to 59.
        const int hh = std::stoi(time.substr(0, 2)), mm = std::stoi(time.substr(2));
        EXPECT_TRUE(hh >= 1 && hh <= 12 && mm <= 59) << time;
        sounds.push_back(base + "Question_" + time + ".mp3");
      }
    }
  } else if (vClass == "cHintFind_Multiple") {
    // The prefix has no underscore here because the cards themselves are wanted. A question such
    // as mcQuestion_cat is a child of its card and is looked up inside it, and its right and wrong
    // clips lie one level deeper, in mcPicture.
    auto cards = withPrefix(p, "mcQuestion");
    ASSERT_GE(cards.size(), 1u);
    for (const auto* card : cards) {
      const Placement* picture = child(*card->symbol, "mcPicture");
      ASSERT_TRUE(picture) << card->name;
      auto buttons = withPrefix(*card->symbol, "pbQuestion_");
      ASSERT_GE(buttons.size(), 2u) << card->name;
      for (const auto* b : buttons) {
        const std::string x = b->name.substr(11);
        EXPECT_TRUE(child(*card->symbol, "mcQuestion_" + x)) << x;
        for (const char* f : {"pbOption_", "mcCorrect_", "mcWrong_"})
          EXPECT_TRUE(child(*picture->symbol, f + x)) << f << x;
        sounds.push_back(base + "Question_" + x + ".mp3");
      }
    }
  } else {
    const Placement* questions = child(p, "mcQuestions");
    const Placement* options = child(p, "mcOptions");
    const Placement* answers = child(p, "tfAnswers");
    ASSERT_TRUE(questions && options && answers);
    const std::string& key = answers->symbol->text;
    ASSERT_GE(key.size(), 3u);
    for (std::size_t i = 0; i < key.size(); ++i) {
      const std::string label = "Question_" + std::to_string(i);
      // The question's frame is looked up in each clip by its label, so the two numbers may
      // differ. Character i of tfAnswers names the option that must stand on that frame. The sound
      // starts with the clip's name and not with the type: mcGame_Question_0.mp3 or
      // mcLevel_2_Question_0.mp3.
      const int f = labelFrame(*questions->symbol, label);
      ASSERT_GT(f, 0) << label;
      EXPECT_TRUE(child(*questions->symbol, "mcQuestion", f)) << label;
      const int g = labelFrame(*options->symbol, label);
      ASSERT_GT(g, 0) << label;
      EXPECT_TRUE(child(*options->symbol, "rbOption_" + key.substr(i, 1), g)) << label;
      for (const char* c : {"mcAnswer", "mcCorrect"})
        EXPECT_TRUE(child(*options->symbol, c, g)) << c << label;
      sounds.push_back(vName + "_Question_" + std::to_string(i) + ".mp3");
    }
    for (const auto* o : withPrefix(*options->symbol, "rbOption_")) {
      const std::string x = o->name.substr(9);
      for (const char* c : {"mcCorrect_", "mcWrong_", "mcTryAgain_"})
        EXPECT_TRUE(child(p, c + x)) << c << x;
    }
  }
}

// What the find activity and the engine look up in one activity module.
void checkActivity(const CourseActivity& vActivity, bool vProbe) {
  // The elements that every activity needs come first; four classes then go to checkMovingActivity
  // and are done. For the rest, the parts add the sounds they need to one list, which is resolved
  // to files at the end. The trace puts the activity's id on failures, also on those from the
  // functions called here.
  SCOPED_TRACE(vActivity.id);
  auto m = load(vActivity.id + "/" + vActivity.id);
  EXPECT_EQ(m->className, vActivity.kind->className);
  const Symbol& root = at(*m, "");
  for (const char* n : {"mcMessages", "cbMenu", "pbRepeat", "pbQuit"})
    EXPECT_TRUE(child(root, n)) << n;
  for (const char* s : {"FB_Correct.mp3", "FB_Wrong.mp3", "FB_TryAgain.mp3"})
    EXPECT_TRUE(m->symbol(s)) << s;
  const auto& parts = vActivity.kind->parts;
  const std::string& cls = vActivity.kind->className;
  if (cls == "cHintMatch_RhymeIt" || cls == "cHintCatch" || cls == "cMemory" ||
      cls == "cPlayRecord") {
    checkMovingActivity(*m, vActivity);
    return;
  }
  const bool golf = cls == "cHintFind_Golf", ball = golf || cls == "cHintFind_Basketball";
  const bool quiz =
      ball || cls == "cHintInput" || cls == "cHintFind_Time" || cls == "cHintFind_Multiple";
  // The ball games have no parts: a game clip, or a clip per hole.
  ASSERT_EQ(withPrefix(root, ball ? (golf ? "mcLevel_" : "mcGame") : "mcPart_").size(),
            parts.size());
  std::vector<std::string> sounds;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string& type = parts[n];
    std::string name = ball ? (golf ? "mcLevel_" + std::to_string(n) : "mcGame")
                            : "mcPart_" + std::to_string(n) + "_" + type;
    const Placement* part = child(root, name);
    ASSERT_TRUE(part) << name;
    const Symbol& p = *part->symbol;
    // The class is asked before the type: quiz classes also have part types such as Learn and
    // Check, with other contents than the find's, and would be measured against the wrong elements
    // if the type were tried first.
    if (quiz) {
      checkQuizPart(p, cls, type, name, static_cast<int>(n), sounds);
    } else if (type == "Learn") {
      checkLearnPage(p, static_cast<int>(n), parts.size(), sounds);
    } else if (type == "Animation") {
      const Placement* scene = child(p, "mcAnimation");
      ASSERT_TRUE(scene);
      // A short scene: more than a second, less than ten, that stops at its end.
      EXPECT_GT(scene->symbol->frames, 24);
      EXPECT_LT(scene->symbol->frames, 240);
      EXPECT_FALSE(scene->symbol->loop);
      EXPECT_TRUE(child(root, "pbSkip"));
      // The skip button is drawn over the parts.
      EXPECT_GT(indexOf(root, "pbSkip"), indexOf(root, name));
    } else if (type == "Video" || type == "Video2") {
      // The video's area, its captions in step, and its file beside the module.
      EXPECT_TRUE(child(p, "mcVideoHolder"));
      const Placement* sub = child(p, "mcSub");
      ASSERT_TRUE(sub);
      EXPECT_GT(sub->symbol->frames, 24);
      EXPECT_FALSE(sub->symbol->loop);
      // A Video part has to be skippable, so the button must be drawn over it; Video2 is not held
      // to that.
      if (type == "Video") {
        EXPECT_GT(indexOf(root, "pbSkip"), indexOf(root, name));
      }
      EXPECT_TRUE(std::filesystem::is_regular_file(std::string(OVAN_SAMPLE_COURSE) + "/" +
                                                   vActivity.id + "/" + vActivity.id + "_Video_" +
                                                   std::to_string(n) + ".flv"));
    } else if (type == "Drag" || type == "Drag2") {
      checkDragPart(p, vActivity.kind->className, type, static_cast<int>(n), sounds);
    } else if (type == "Check" || type == "Check2" || type == "Check3" ||
               type == "CheckWithCombo") {
      checkQuestionPart(p, type, static_cast<int>(n), sounds);
    } else {
      checkLaterPart(p, type, static_cast<int>(n), parts.size(), sounds);
    }
    const Symbol& messages = at(*m, "mcMessages");
    // A part opens with a message. Its label is Level_ and the number for golf, plain Start for
    // basketball with its one game clip, and Start_ and the number otherwise.
    int start = labelFrame(messages, ball ? (golf ? "Level_" + std::to_string(n) : "Start")
                                          : "Start_" + std::to_string(n));
    ASSERT_GT(start, 0);
    EXPECT_TRUE(child(messages, "mcMessage", start));
  }
  const Symbol& messages = at(*m, "mcMessages");
  for (int s = 0; s <= 3; ++s) {
    int f = labelFrame(messages, "Result_" + std::to_string(s));
    ASSERT_GT(f, 0) << s;
    const Placement* msg = child(messages, "mcMessage", f);
    ASSERT_TRUE(msg);
    // Looked for on the message's last frame, since the message may play before it rests and the
    // button has to be there at its end.
    EXPECT_TRUE(child(*msg->symbol, "pbNextActivity", msg->symbol->frames)) << s;
  }
  if (vActivity.kind->className == "cMatching" || vActivity.kind->className == "cMakeBook") {
    EXPECT_GT(labelFrame(messages, "Result"), 0);
  }
  // Each message has a label of its own, and an unscored activity's shows no count of stars.
  std::set<std::string> names;
  for (const auto& l : messages.labels) EXPECT_TRUE(names.insert(l.name).second) << l.name;
  // Where Result is absent labelFrame gives -1, which differs from the four frames found above, so
  // this holds for scored activities too. It fails when Result shares a frame with one of the star
  // counts.
  for (int s = 0; s <= 3; ++s)
    EXPECT_NE(labelFrame(messages, "Result"), labelFrame(messages, "Result_" + std::to_string(s)));
  if (ball) {
    EXPECT_GT(labelFrame(messages, "Summary"), 0);
  }
  sounds.insert(sounds.end(), {"FB_Correct.mp3", "FB_Wrong.mp3", "FB_TryAgain.mp3"});
  SoundProbe probe;
  for (const auto& s : sounds) {
    auto sym = m->symbol(s);
    ASSERT_TRUE(sym && sym->type == Symbol::Type::Sound) << s;
    std::string file = assetPath(*m, *sym);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    if (vProbe) {
      EXPECT_GT(probe.duration(file), 300) << file;
    }
  }
}

TEST_F(SampleCourse, EveryActivityHoldsWhatTheFindActivityNeeds) {
  auto all = course().activities();
  for (std::size_t i = 0; i < all.size(); ++i)
    // Each sound of the first unit plays; the rest are shared files made the same way.
    checkActivity(all[i], all[i].unit->number == 1);
}

// Every text below vSymbol whose lines, as the player lays them out, do not fit the box the
// player clips it to, with vWhere in front.
void cutTexts(const Symbol& vSymbol, const std::string& vWhere, std::set<std::string>& vOut) {
  // Goes through the children of all frames and down into clips. A text is laid out with its own
  // style and its box's width, and its size plus a gutter on both sides may exceed the box by half
  // a unit at most, which lets rounding through. Input fields are passed over.
  for (const auto& p : vSymbol.children) {
    const Symbol& s = *p.symbol;
    // Texts that are never shown (answer keys, counts) hold data, not words for the child; a
    // hidden clip (an error box, the keyboard, a drop list) shows its texts when it opens.
    if (!p.visible && s.type == Symbol::Type::Text) continue;
    if (s.type != Symbol::Type::Text || s.text.empty() || s.input) {
      cutTexts(s, vWhere, vOut);
      continue;
    }
    TextFormat f;
    f.font = s.style.font;
    f.size = s.style.size;
    f.bold = s.style.bold;
    f.italic = s.style.italic;
    f.underline = s.style.underline;
    f.align = s.style.align;
    f.color = 0;
    f.leading = 0;
    TextRuns runs;
    // The run's length is counted in characters as a reader sees them, not in bytes; a byte count
    // would be too long for accented text.
    runs.reset(Graphemes(s.text).count(), f);
    TextLayout layout(s.text, runs, s.width, s.wordWrap, false);
    const double g = 2 * TextLayout::Gutter;
    if (layout.textHeight() + g > s.height + 0.5 || layout.textWidth() + g > s.width + 0.5)
      vOut.insert(vWhere + ": \"" + s.text + "\" needs " + std::to_string(layout.textWidth()) +
                  " x " + std::to_string(layout.textHeight()) + " in " + std::to_string(s.width) +
                  " x " + std::to_string(s.height));
  }
}

// The text vText as the player lays it out in the box and style of vBox: its width and height
// with the gutters.
std::pair<double, double> laidOut(const Symbol& vBox, const std::string& vText) {
  // The text is a parameter of its own so that a box can be tried with words it does not hold,
  // such as each country name in the field for the chosen one. Compare the result directly with
  // the box's size, as the gutters are already in it.
  TextFormat f;
  f.font = vBox.style.font;
  f.size = vBox.style.size;
  f.bold = vBox.style.bold;
  f.align = vBox.style.align;
  TextRuns runs;
  runs.reset(Graphemes(vText).count(), f);
  TextLayout layout(vText, runs, vBox.width, vBox.wordWrap, false);
  const double g = 2 * TextLayout::Gutter;
  return {layout.textWidth() + g, layout.textHeight() + g};
}

// The box a placement covers in its parent: bitmaps and texts by their size, shapes by their
// path, clips by what their first frame draws.
Rect boundsOf(const Placement& vP) {
  // The box is found in the symbol's own space, then scaled and moved by the placement: a clip
  // whose children span 20 to 50 in x, placed at 100 with a scale of 2, covers 140 to 200. A clip
  // with nothing on frame 1 gives an empty box at its own place.
  const Symbol& s = *vP.symbol;
  Rect r;
  if (s.type == Symbol::Type::Shape) {
    r = s.path.bounds();
  } else if (s.type == Symbol::Type::Text || s.type == Symbol::Type::Bitmap) {
    r = {0, 0, s.width, s.height};
  } else {
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const auto& c : s.children) {
      if (!on(c, 1)) continue;
      Rect b = boundsOf(c);
      // The first child sets the corners, so that the zeros they start from are not taken in;
      // otherwise a clip drawn from 20 on would seem to start at 0.
      if (!any) x1 = b.x, y1 = b.y, x2 = b.x + b.width, y2 = b.y + b.height;
      x1 = std::min(x1, b.x), y1 = std::min(y1, b.y);
      x2 = std::max(x2, b.x + b.width), y2 = std::max(y2, b.y + b.height);
      any = true;
    }
    r = {x1, y1, x2 - x1, y2 - y1};
  }
  return {vP.x + r.x * vP.scaleX, vP.y + r.y * vP.scaleY, r.width * vP.scaleX,
          r.height * vP.scaleY};
}

// Boxes that just touch do not overlap: 0 to 10 and 10 to 20 share an edge, and 10 < 10 is false.
bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether vSymbol, on frame vFrame (0: any) and at any depth below, draws a library symbol
// whose name begins with vPrefix.
bool draws(const Symbol& vSymbol, const std::string& vPrefix, int vFrame = 0) {
  // The name tested is the library symbol's, not the placement's. vFrame holds for vSymbol's own
  // children; further down any frame counts, as a nested clip has frames of its own.
  for (const auto& p : vSymbol.children)
    if (on(p, vFrame) && (p.symbol->name.rfind(vPrefix, 0) == 0 || draws(*p.symbol, vPrefix)))
      return true;
  return false;
}

// Whether vSymbol, on frame vFrame (0: any) and at any depth below, fills a shape with vColor.
bool fills(const Symbol& vSymbol, unsigned vColor, int vFrame = 0) {
  for (const auto& p : vSymbol.children) {
    if (!on(p, vFrame)) continue;
    const Symbol& s = *p.symbol;
    if (s.type == Symbol::Type::Shape && s.fill == vColor && !p.colorTransform) return true;
    if (fills(s, vColor)) return true;
  }
  return false;
}

// Contrast as the web's accessibility guidelines define it, from relative luminance.
double luminance(unsigned c) {
  auto lin = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((c >> 16) & 255) + 0.7152 * lin((c >> 8) & 255) + 0.0722 * lin(c & 255);
}

double contrast(unsigned a, unsigned b) {
  // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
  // give 1, and black on white gives 1.05 / 0.05 = 21.
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

unsigned blend(unsigned vUnder, unsigned vOver, double vAlpha) {
  // Mixes one channel, rounds it and shifts it back to its place: white at 0.5 over black gives
  // 127.5, so 128, and the whole colour becomes 0x808080.
  auto ch = [&](int shift) {
    double u = (vUnder >> shift) & 255, o = (vOver >> shift) & 255;
    return static_cast<unsigned>(std::lround(u + (o - u) * vAlpha)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// The colour a shape placement paints: its tint, else its own fill.
unsigned paint(const Placement& vP) {
  // With a tint the three offsets are taken as the colour itself and the fill is left out, which
  // fits tints that replace the colour entirely. A shape without a fill reads as white.
  if (vP.colorTransform)
    return static_cast<unsigned>(vP.colorTransform->redOffset) << 16 |
           static_cast<unsigned>(vP.colorTransform->greenOffset) << 8 |
           static_cast<unsigned>(vP.colorTransform->blueOffset);
  return vP.symbol->fill.value_or(0xffffff);
}

// Each text of vClip on frame vFrame with its colour and the colour under its middle, both
// as they end up under the shapes drawn over them.
struct Seen {
  std::string text;
  unsigned ink = 0, under = 0;
};
std::vector<Seen> textColours(const Symbol& vClip, int vFrame) {
  // Goes through vClip's direct children in drawing order; only texts and shapes take part. A text
  // finds its ground among the shapes drawn before it, and shapes drawn after it are blended into
  // both its colours. A white veil at 0.5 over black text on white leaves the ground white and
  // makes the ink 0x808080, which brings the contrast under 4.5.
  std::vector<Seen> out;
  std::vector<std::pair<Point, std::size_t>> mids;
  unsigned under = 0xffffff;
  std::vector<const Placement*> drawn;
  for (const auto& p : vClip.children) {
    if (!on(p, vFrame)) continue;
    const Symbol& s = *p.symbol;
    Rect b = boundsOf(p);
    Point mid{b.x + b.width / 2, b.y + b.height / 2};
    if (s.type == Symbol::Type::Text) {
      // The last opaque shape under the text's middle is what it stands on.
      under = 0xffffff;
      // A later opaque shape replaces an earlier one, and a see-through one is passed over. With
      // no opaque shape under the middle the ground stays white.
      for (const auto* d : drawn)
        if (boundsOf(*d).contains(mid) && d->alpha * d->symbol->fillAlpha >= 1) under = paint(*d);
      mids.push_back({mid, out.size()});
      out.push_back({s.text, s.style.color, under});
      continue;
    }
    if (s.type != Symbol::Type::Shape) continue;
    drawn.push_back(&p);
    double a = p.alpha * s.fillAlpha;
    for (auto& [m, i] : mids)
      if (b.contains(m)) {
        out[i].ink = blend(out[i].ink, paint(p), a);
        out[i].under = blend(out[i].under, paint(p), a);
      }
  }
  return out;
}

TEST_F(SampleCourse, NoTextIsCutOff) {
  std::set<std::string> cut;
  cutTexts(at(*menu, ""), "Ovan_Menu", cut);
  for (const auto& a : course().activities()) {
    auto m = load(a.id + "/" + a.id);
    cutTexts(at(*m, ""), a.id, cut);
  }
  for (const auto& c : cut) ADD_FAILURE() << c;
}

TEST_F(SampleCourse, PicturesArePngsOfTheirSize) {
  std::string id = course().activities().front().id;
  for (const auto& m : {menu, load(id + "/" + id)}) {
    int seen = 0;
    for (const auto& [name, sym] : m->symbols) {
      if (sym->type != Symbol::Type::Bitmap) continue;
      auto img = Screenshot::read(assetPath(*m, *sym));
      EXPECT_EQ(img.width, sym->width) << name;
      EXPECT_EQ(img.height, sym->height) << name;
      // Something is drawn: a picture is not a clear square.
      int opaque = 0;
      // The top byte of a pixel is its opacity. More than a twentieth of the picture has to be
      // nearly solid: over 500 pixels in a picture of 100 by 100.
      for (auto px : img.pixels) opaque += (px >> 24) > 200;
      EXPECT_GT(opaque, img.width * img.height / 20) << name;
      ++seen;
    }
    EXPECT_GT(seen, 5);
  }
}

// Where a text's lines stand in its parent: its laid-out size, placed by its alignment.
Rect inkOf(const Placement& vText) {
  // Measures the laid-out words and not the box, as a control may stand over the empty end of a
  // wide text box. In a box 200 wide, words of 80 start at 60 when centred, at 120 when set right
  // and at 0 otherwise.
  const Symbol& s = *vText.symbol;
  auto [w, h] = laidOut(s, s.text);
  double x = s.style.align == "center"  ? (s.width - w) / 2
             : s.style.align == "right" ? s.width - w
                                        : 0;
  // An input field keeps its whole box for what is typed into it.
  if (s.input) return boundsOf(vText);
  return {vText.x + x * vText.scaleX, vText.y, w * vText.scaleX, h * vText.scaleY};
}

// Every text below vSymbol (on any frame, shown or hidden) that a control drawn after it on the
// same frame lies over, with vWhere in front.
void coveredTexts(const Symbol& vSymbol, const std::string& vWhere, std::set<std::string>& vOut) {
  // Compares a text with the later children of the same clip, since those are drawn over it. Their
  // frames must meet as well: placements on 1 to 4 and on 3 to 6 do, because the later start, 3,
  // is not after the earlier end, 4.
  const auto& kids = vSymbol.children;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Placement& t = kids[i];
    coveredTexts(*t.symbol, vWhere + "/" + t.name, vOut);
    if (t.symbol->type != Symbol::Type::Text) continue;
    for (std::size_t j = i + 1; j < kids.size(); ++j) {
      const Placement& c = kids[j];
      bool control = c.named && (c.name.rfind("pb", 0) == 0 || c.name.rfind("rb", 0) == 0 ||
                                 c.name.rfind("cb", 0) == 0);
      bool together = std::max(t.from, c.from) <= std::min(t.to, c.to);
      if (control && together && c.visible && overlap(inkOf(t), boundsOf(c)))
        vOut.insert(vWhere + ": " + c.name + " lies over the text \"" + t.symbol->text + "\" " +
                    t.name);
    }
  }
}

TEST_F(SampleCourse, NoTextIsCoveredByAControl) {
  std::set<std::string> covered;
  coveredTexts(at(*menu, ""), "Ovan_Menu", covered);
  for (const auto& a : course().activities()) {
    auto m = load(a.id + "/" + a.id);
    coveredTexts(at(*m, ""), a.id, covered);
  }
  for (const auto& c : covered) ADD_FAILURE() << c;
}

TEST_F(SampleCourse, LaunchIsAGreetingNotAWait) {
  const Symbol& launch = at(*menu, "mcLaunch");
  EXPECT_LT(launch.frames / menu->frameRate, 0.6);
}

// A chosen option that is not the answer is drawn red with a cross and shakes; the tick, the
// green and the gold belong to an answer the child found.
TEST_F(SampleCourse, AWrongChoiceLooksWrongAndAShownAnswerEarnsNoPrize) {
  for (const auto& a : course().activities()) {
    SCOPED_TRACE(a.id);
    auto m = load(a.id + "/" + a.id);
    const auto& parts = a.kind->parts;
    for (std::size_t n = 0; n < parts.size(); ++n) {
      const std::string& type = parts[n];
      if (type == "CheckWithCombo") {
        // The pair shown after the last try: not green, which a found pair turns.
        const Symbol& p = at(*m, "mcPart_" + std::to_string(n) + "_" + type);
        for (const auto* shown : withPrefix(p, "mcWrong_"))
          EXPECT_FALSE(draws(*shown->symbol, "Show_") || fills(*shown->symbol, Theme::Green))
              << shown->name;
      }
      // The rest is for the three types whose rbOption_ clips have frames for a wrong choice; the
      // combo part was dealt with above.
      if (type != "Check" && type != "Check2" && type != "Check3") continue;
      const Symbol& p = at(*m, "mcPart_" + std::to_string(n) + "_" + type);
      for (const auto* o : withPrefix(p, "rbOption_")) {
        // Frames 5 to 8 are the four that show an option as wrongly chosen. Each must carry the
        // cross and lack the tick, as any of them may be the one on screen.
        for (int f = 5; f <= 8; ++f) {
          EXPECT_FALSE(draws(*o->symbol, "Badge_Tick", f)) << o->name << " frame " << f;
          EXPECT_TRUE(draws(*o->symbol, "Badge_Cross", f)) << o->name << " frame " << f;
        }
        // The shake is a nested clip that plays by itself and has more than 4 frames. It has to be
        // there on frame 5, the first of the four.
        bool shakes = false;
        for (const auto& c : o->symbol->children)
          shakes = shakes || (on(c, 5) && c.symbol->autoplay && c.symbol->frames > 4);
        EXPECT_TRUE(shakes) << o->name;
      }
      for (const auto* marker : withPrefix(p, "mcAnswer_"))
        EXPECT_FALSE(fills(*marker->symbol, Theme::Gold)) << marker->name;
      // In Check the clip mcWrong_ shows the answer after a miss and is paired with mcCorrect_ by
      // its key, so it must exist before its colours can be judged.
      if (type != "Check") continue;
      for (const auto* q : withPrefix(p, "mcCorrect_")) {
        const Placement* shown = child(p, "mcWrong_" + q->name.substr(10));
        ASSERT_TRUE(shown) << q->name;
        EXPECT_FALSE(fills(*shown->symbol, Theme::Gold)) << shown->name;
        EXPECT_FALSE(draws(*shown->symbol, "Right_")) << shown->name;
        EXPECT_FALSE(draws(*shown->symbol, "Badge_Tick")) << shown->name;
      }
    }
  }
}

TEST_F(SampleCourse, UnitLabelsReadInEveryStateAndStayInTheirCircles) {
  const Symbol& map = at(*menu, "mcMap");
  // The circle fills a square of UnitSize from the button's own origin, so r is its radius and its
  // centre lies at r, r.
  const double r = MenuBuilder::UnitSize / 2;
  for (const CourseUnit* u : course().units()) {
    std::string s = std::to_string(u->level) + "_" + std::to_string(u->number);
    const Placement* unit = child(map, "pbUnit_" + s);
    ASSERT_TRUE(unit);
    // Up, over, down and locked.
    for (int f = 1; f <= 4; ++f) {
      auto seen = textColours(*unit->symbol, f);
      ASSERT_EQ(seen.size(), 2u) << s;
      for (const auto& t : seen)
        EXPECT_GE(contrast(t.ink, t.under), 4.5)
            << "unit " << s << " frame " << f << " \"" << t.text << "\" " << std::hex << t.ink
            << " on " << t.under;
    }
    // The theme has to pass twice: its words fit their box, and the box lies within the circle.
    // The point of a box farthest from the centre is a corner, so four corners inside put the
    // whole box inside.
    for (const auto& c : unit->symbol->children) {
      if (c.symbol->type != Symbol::Type::Text || c.symbol->text != u->theme) continue;
      auto [w, h] = laidOut(*c.symbol, c.symbol->text);
      EXPECT_LE(w, c.symbol->width + 0.5) << u->theme;
      EXPECT_LE(h, c.symbol->height + 0.5) << u->theme;
      Rect b = boundsOf(c);
      for (Point p : {Point{b.x, b.y}, Point{b.x + b.width, b.y}, Point{b.x, b.y + b.height},
                      Point{b.x + b.width, b.y + b.height}})
        EXPECT_LE(std::hypot(p.x - r, p.y - r), r + 0.5)
            << u->theme << " at " << p.x << ", " << p.y;
    }
    // The stars: big enough to see, inside the unit's band and clear of the screen's edges
    // when the map stands at its lowest.
    const Placement* stars = child(map, "mcStar_" + s);
    ASSERT_TRUE(stars);
    for (const auto& c : stars->symbol->children)
      if (c.symbol->name.rfind("Star_", 0) == 0) {
        EXPECT_GE(boundsOf(c).width, 24) << s;
      }
    Rect b = boundsOf(*stars);
    double lowest = 768 - MenuBuilder::mapHeight();
    // Level 1 has the lowest band, which ends at the map's bottom. Each level above ends one
    // LevelHeight higher, so for level 3 two of them are taken off.
    double bandBottom = MenuBuilder::mapHeight() - (u->level - 1) * MenuBuilder::LevelHeight;
    EXPECT_LE(b.y + b.height, bandBottom - 8) << s;
    EXPECT_GE(b.x, 8) << s;
    EXPECT_LE(b.x + b.width, 1024 - 8) << s;
    // Adding lowest, the map's y on the screen when it stands at its lowest, turns the stars'
    // place on the map into one on the screen.
    if (u->level == 1) {
      EXPECT_LE(lowest + b.y + b.height, 768 - 8) << s;
    }
  }
}

TEST_F(SampleCourse, FormsShowWholeMessagesFieldsAndLists) {
  const Symbol& form = at(*menu, "mcForm");
  // The error boxes hold three lines, clear of their OK button.
  for (const char* box : {"mcErrorMsg", "mcForm/mcErrorMsg"}) {
    const Symbol& e = at(*menu, box);
    const Placement* msg = child(e, "tfMsg");
    const Placement* ok = child(e, "pbClose");
    ASSERT_TRUE(msg && ok);
    auto [w, h] = laidOut(*msg->symbol, "Could not connect\nto the Server.\nPlease check.");
    EXPECT_LE(h, msg->symbol->height + 0.5) << box;
    EXPECT_LE(msg->y + msg->symbol->height, ok->y) << box;
  }
  // No hint button lies over a field the parent types into.
  for (const auto& ff : MenuBuilder::formFrames())
    for (const auto* hint : withPrefix(form, "pbHint_", ff.frame))
      for (const auto* input : withPrefix(form, "tfInput_", ff.frame))
        EXPECT_FALSE(overlap(boundsOf(*hint), boundsOf(*input)))
            << ff.label << ": " << hint->name << " over " << input->name;
  // The country field: a prompt, every name fits where the chosen one shows, and the open list
  // stays on the card.
  int signUp = labelFrame(form, "SignUp");
  const Placement* group = child(form, "mcInput_country_id", signUp);
  ASSERT_TRUE(group);
  const Symbol& drop = at(*menu, "mcForm/mcInput_country_id/pbDroplist");
  bool prompt = false;
  for (const auto& c : drop.children)
    prompt = prompt || (c.symbol->type == Symbol::Type::Text && !c.symbol->text.empty());
  EXPECT_TRUE(prompt);
  const Placement* option = child(*group->symbol, "tfOption");
  ASSERT_TRUE(option);
  for (const auto& c : course().countries) {
    auto [w, h] = laidOut(*option->symbol, c.name);
    EXPECT_LE(w, option->symbol->width + 0.5) << c.name;
    EXPECT_LE(h, option->symbol->height + 0.5) << c.name;
  }
  const Placement* list = child(*group->symbol, "mcDroplist");
  ASSERT_TRUE(list);
  // The card has no name to look up and is taken to be the first unnamed clip among the form's
  // children, so an unnamed clip added before it would be measured in its place.
  const Placement* card = nullptr;
  for (const auto& c : form.children)
    if (!c.named && c.symbol->type == Symbol::Type::Clip && !card) card = &c;
  ASSERT_TRUE(card);
  // The list's entries show through the scroll view's window, which the open list is.
  const Placement* view = child(*list->symbol, "svContent");
  ASSERT_TRUE(view);
  Rect panel = boundsOf(*card), open = boundsOf(*view);
  // open is measured within the list, so the places of the list and of the field are added to
  // bring it into the form's space, where panel already is.
  EXPECT_LE(group->y + list->y + open.y + open.height, panel.y + panel.height - 8);
  // The child picker draws nothing in a row but the child's name and start button, so that a
  // row without a child is empty.
  int select = labelFrame(form, "SelectChild");
  Rect rows{152, 108, 720, 3 * 94};
  for (const auto& c : form.children) {
    // A child that spans more than one frame is left out, so what remains belongs to this frame
    // alone. The rows reach from y 108 to 390, three of 94 each.
    if (!on(c, select) || c.from != c.to) continue;
    bool own = c.named && (c.name.rfind("tfChild_", 0) == 0 || c.name.rfind("pbStart_", 0) == 0);
    if (!own && overlap(boundsOf(c), rows))
      ADD_FAILURE() << "SelectChild: " << (c.named ? c.name : c.symbol->name) << " in the rows";
  }
}

TEST_F(SampleCourse, KeyboardKeysShowDifferentCaptions) {
  const Symbol& kb = at(*menu, "mcForm/mcWgtKeyboard");
  std::map<std::string, std::string> byCaption;
  for (const auto* key : withPrefix(kb, "pbKey_")) {
    const Placement* caption = child(*key->symbol, "xText");
    ASSERT_TRUE(caption) << key->name;
    // emplace leaves an entry that is already there, so a repeated caption comes back with fresh
    // false and with it pointing at the key that had it first, which gives the message both names.
    auto [it, fresh] = byCaption.emplace(caption->symbol->text, key->name);
    EXPECT_TRUE(fresh) << key->name << " and " << it->second << " both show \""
                       << caption->symbol->text << "\"";
  }
  // The en dash of Minus and the hyphen of Dash: keys of different colours.
  auto face = [&](const std::string& vKey) {
    const Placement* key = child(kb, "pbKey_" + vKey);
    // The face is the key's second child. A missing key gives 0, so with both missing the colours
    // would be equal and the check would fail.
    return key ? paint(key->symbol->children[1]) : 0u;
  };
  EXPECT_NE(face("Minus"), face("Dash"));
}

TEST_F(SampleCourse, TheResultCoversTheLastPartsScoreBoard) {
  for (const auto& a : course().activities()) {
    SCOPED_TRACE(a.id);
    auto m = load(a.id + "/" + a.id);
    const Symbol& messages = at(*m, "mcMessages");
    Rect board{Theme::ScoreboardX, Theme::ScoreboardY, 250, 88};
    for (int s = 0; s <= 3; ++s) {
      int f = labelFrame(messages, "Result_" + std::to_string(s));
      bool covered = false;
      for (const auto& c : messages.children) {
        if (!on(c, f) || c.symbol->type != Symbol::Type::Shape || c.symbol->fillAlpha < 1) continue;
        Rect b = boundsOf(c);
        // One opaque shape must cover the whole board; several that cover it together do not
        // count. The limit on the width leaves out a shape across the full 1024 of the screen, so
        // a backdrop cannot stand in for the result's own panel.
        covered = covered ||
                  (b.x <= board.x && b.y <= board.y && b.x + b.width >= board.x + board.width &&
                   b.y + b.height >= board.y + board.height && b.width < 1024);
      }
      EXPECT_TRUE(covered) << "Result_" << s;
    }
  }
}

// A find's question stands on a banner with its spoken words, between the title and the
// options, and its speaker "pbQuestion" lies over neither; the read-and-tap find, whose cards
// are the words, has only the speaker.
TEST_F(SampleCourse, FindQuestionsShowTheirWordsAndASpeakerClearOfTheOptions) {
  const std::set<std::string> finds = {"Check", "CheckNoLimit", "Check2", "Check3",
                                       "CheckWithCombo"};
  // Counted so that the last check can tell whether a banner was looked at; if the names stopped
  // matching, the loops would otherwise pass with nothing tested.
  int banners = 0;
  for (const auto& a : course().activities()) {
    // The typed answers and the clock game draw their "Check" parts their own way.
    if (a.kind->className == "cHintInput" || a.kind->className == "cHintFind_Time") continue;
    auto m = load(a.id + "/" + a.id);
    for (const auto& part : at(*m, "").children) {
      const std::string& name = part.name;
      if (name.rfind("mcPart_", 0) != 0) continue;
      // In mcPart_0_Check the prefix takes 7 characters and the next underscore is at 8, so n is 0
      // and type is Check.
      const std::size_t typeAt = name.find('_', 7);
      const std::string n = name.substr(7, typeAt - 7), type = name.substr(typeAt + 1);
      if (!finds.count(type)) continue;
      SCOPED_TRACE(a.id + "/" + name);
      std::vector<Rect> options, shown;
      const Placement* speaker = nullptr;
      for (const auto& c : part.symbol->children) {
        if (c.name.rfind("rbOption_", 0) == 0 || c.name.rfind("cbOption_", 0) == 0)
          options.push_back(boundsOf(c));
        if (c.name == "pbQuestion") speaker = &c;
        if (c.name.rfind("mcQuestion_", 0) != 0) continue;
        ++banners;
        shown.push_back(boundsOf(c));
        EXPECT_TRUE(m->symbol(type + "_" + n + "_Question_" + c.name.substr(11) + ".mp3"))
            << c.name << " has no spoken question";
      }
      ASSERT_TRUE(speaker);
      // Holds both ways: Check3 must have no banner, and the other types at least one.
      EXPECT_EQ(shown.empty(), type == "Check3");
      Rect board{Theme::ScoreboardX, Theme::ScoreboardY, 250, 88};
      for (const Rect& b : shown) {
        EXPECT_GE(b.y, 86) << "under the title";
        EXPECT_FALSE(overlap(b, boundsOf(*speaker)));
        for (const Rect& o : options) EXPECT_FALSE(overlap(b, o));
      }
      EXPECT_FALSE(overlap(boundsOf(*speaker), board));
      for (const Rect& o : options) EXPECT_FALSE(overlap(boundsOf(*speaker), o));
    }
  }
  EXPECT_GT(banners, 0);
}
}  // namespace

// Every item of the media pop-up has its file under media/, as the service serves it: a short,
// small FLV with pictures and sound and a key frame index, so that a stream seeks cheaply.
TEST_F(SampleCourse, EveryMediaItemHasAShortFileWithAKeyFrameIndex) {
  const Symbol& media = at(*menu, "mcPopup_Media");
  std::set<std::string> ids, files;
  for (const Placement* box : withPrefix(media, "cbDownload_")) ids.insert(box->name.substr(11));
  // The set drops repeated names, so its size also shows that no two items share an id.
  ASSERT_EQ(ids.size(), 10u * (MenuBuilder::VideosPerLevel + MenuBuilder::AudiosPerLevel));
  for (const auto& e : fs::directory_iterator(fs::path(OVAN_SAMPLE_COURSE) / "media"))
    files.insert(e.path().stem().string());
  EXPECT_EQ(files, ids);
  for (const std::string& m : ids) {
    SCOPED_TRACE(m);
    const std::string path = (fs::path(OVAN_SAMPLE_COURSE) / "media" / (m + ".flv")).string();
    VideoDecoder d;
    ASSERT_TRUE(d.open(
        path, [] { return false; }, 5))
        << d.why();
    EXPECT_GE(d.duration(), 10);
    EXPECT_LE(d.duration(), 20);
    EXPECT_LE(d.width(), 640);
    EXPECT_LE(d.height(), 360);
    EXPECT_TRUE(d.hasVideo());
    d.setAudioOutput(22050, 1);
    EXPECT_TRUE(d.hasAudio());
    int pictures = 0;
    // Steps until the first picture or until there is no more to read, so a file without pictures
    // leaves the count at 0 and is caught below.
    while (pictures == 0 && d.step([&](VideoPicture&&) { ++pictures; }, [](AudioChunk&&) {}) ==
                                VideoDecoder::Step::More) {
    }
    EXPECT_EQ(pictures, 1);
    std::ifstream in(path, std::ios::binary);
    // The index helps a stream only if it comes ahead of the pictures, so just the first 4096
    // bytes are searched for its name. A shorter file leaves zeros at the end of the buffer, which
    // do not affect the search.
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_NE(head.find("filepositions"), std::string::npos) << "no key frame index";
  }
}
