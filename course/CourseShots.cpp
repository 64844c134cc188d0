// Each picture stands the scene where the controllers would: clips at their labels, the
// elements a state hides hidden, a few results shown; no controller runs.
#include "CourseShots.h"

#include <filesystem>
#include <functional>

#include "Clock.h"
#include "CourseDescription.h"
#include "Error.h"
#include "MenuBuilder.h"
#include "ModuleLoader.h"
#include "Node.h"
#include "Renderer.h"
#include "Runtime.h"
#include "Settings.h"

namespace {

ElementPtr find(const ElementPtr& vFrom, const std::string& vPath) {
  std::function<ElementPtr(const ElementPtr&, const std::string&)> below =
      [&](const ElementPtr& from, const std::string& name) -> ElementPtr {
    if (auto c = from->childByName(name)) return c;
    for (int i = 0; i < from->numChildren(); ++i)
      if (auto hit = below(from->childAt(i), name)) return hit;
    return nullptr;
  };
  ElementPtr at = vFrom;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = vPath.find('/', start);
    at = below(at, vPath.substr(start, slash == std::string::npos ? slash : slash - start));
    if (!at) throw Error("course shots: no " + vPath);
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
}

int frameOf(const ElementPtr& vClip, const std::string& vLabel) {
  for (const auto& l : vClip->labels())
    if (l.name == vLabel) return l.frame;
  throw Error("course shots: no label " + vLabel);
}

void show(const ElementPtr& vRoot, const std::vector<std::string>& vShown) {
  for (int i = 0; i < vRoot->numChildren(); ++i) {
    auto c = vRoot->childAt(i);
    if (!c->hasName()) continue;
    bool shown = false;
    for (const auto& s : vShown) shown = shown || s == c->name();
    c->setVisible(shown);
  }
}

struct Scene {
  std::shared_ptr<const ModuleData> module;
  std::shared_ptr<Node> root;
};

Scene load(const std::string& vCourse, const std::string& vModule) {
  ModuleLoader loader(vCourse);
  Scene s;
  s.module = loader.load(vModule);
  s.root =
      Node::instantiate(s.module, s.module->symbol(s.module->rootName), nullptr, &Runtime::get());
  return s;
}

void draw(const Scene& vScene, const std::string& vPath, std::vector<std::string>& vWritten) {
  Renderer r(1024, 768);
  r.render(*vScene.root, "");
  if (!r.writePng(vPath)) throw Error("course shots: cannot write " + vPath);
  vWritten.push_back(vPath);
}

// The map as a child who has finished two units sees it: units 1 to 3 open, stars earned.
void mapState(const ElementPtr& vMap) {
  for (int u = 1; u <= 40; ++u) {
    int l = (u + 3) / 4;
    std::string s = std::to_string(l) + "_" + std::to_string(u);
    auto button = find(vMap, "pbUnit_" + s);
    auto stars = find(vMap, "mcStar_" + s);
    button->gotoFrame(u <= 3 ? 1 : 4, false);
    stars->setVisible(u <= 3);
    stars->gotoFrame(u == 1 ? 11 : u == 2 ? 8 : 1, false);
  }
}

}  // namespace

std::vector<std::string> CourseShots::write(const std::string& vFolder) const {
  namespace fs = std::filesystem;
  fs::create_directories(vFolder);
  std::vector<std::string> written;
  // Clips that play by themselves need the loop's clock, even though nothing advances it.
  Settings settings;
  settings.set("course", mCourse);
  Runtime::get().start(settings, std::make_unique<VirtualClock>());
  auto path = [&](const std::string& name) { return (fs::path(vFolder) / name).string(); };

  Scene menu = load(mCourse, "Ovan_Menu");
  auto map = find(menu.root, "mcMap");
  mapState(map);
  show(menu.root, {"mcMap", "pbSignOut"});
  draw(menu, path("course-map.png"), written);

  auto popup = find(menu.root, "mcPopup_Activity");
  popup->gotoFrame(frameOf(popup, "Unit_1_1"), false);
  std::string ids[] = {CourseDescription::activityId(1, 1, 1),
                       CourseDescription::activityId(1, 1, 2)};
  find(popup, "mcScore_" + ids[0])->gotoFrame(4, false);
  find(popup, "mcScore_" + ids[1])->gotoFrame(3, false);
  for (int a = 3; a <= 4; ++a)
    find(popup, "mcScore_" + CourseDescription::activityId(1, 1, a))->setVisible(false);
  show(menu.root, {"mcMap", "pbSignOut", "mcPopup_Activity"});
  draw(menu, path("course-unit.png"), written);

  // A unit whose pop-up offers a learning page and a scene among its games.
  popup->gotoFrame(frameOf(popup, "Unit_1_3"), false);
  for (int a = 1; a <= 4; ++a)
    find(popup, "mcScore_" + CourseDescription::activityId(1, 3, a))->setVisible(a == 1);
  find(popup, "mcScore_" + CourseDescription::activityId(1, 3, 1))->gotoFrame(5, false);
  draw(menu, path("course-unit-learn.png"), written);

  // The media pop-up of level 1: the first video downloaded (play open), the second on its
  // way (the box held, its bar half full), the third neither.
  auto media = find(menu.root, "mcPopup_Media");
  media->gotoFrame(frameOf(media, "Video_1"), false);
  const std::string m[] = {MenuBuilder::mediaId(1, "Video", 1), MenuBuilder::mediaId(1, "Video", 2),
                           MenuBuilder::mediaId(1, "Video", 3)};
  enum { Up = 1, Disabled = 4, SelectedDisabled = 8 };
  const int boxFrame[] = {Disabled, SelectedDisabled, Up};
  for (int i = 0; i < 3; ++i) {
    find(media, "cbDownload_" + m[i])->gotoFrame(boxFrame[i], false);
    find(media, "pbPlay_" + m[i])->gotoFrame(i == 0 ? Up : Disabled, false);
    auto bar = find(media, "mcProgress_" + m[i]);
    bar->setVisible(i == 1);
    find(bar, "xFill")->setScaleX(0.45);
  }
  show(menu.root, {"mcMap", "pbSignOut", "mcPopup_Media"});
  draw(menu, path("course-media.png"), written);

  // The question a parent sees where media may not come over the network in use.
  auto general = find(menu.root, "mcPopup");
  general->gotoFrame(frameOf(general, "Wifi"), false);
  show(menu.root, {"mcMap", "pbSignOut", "mcPopup_Media", "mcPopup"});
  draw(menu, path("course-media-wifi.png"), written);
  general->setVisible(false);

  auto form = find(menu.root, "mcForm");
  show(menu.root, {"mcForm"});
  for (const char* name : {"SignIn", "SignUp"}) {
    form->gotoFrame(frameOf(form, name), false);
    find(form, "mcWgtKeyboard")->setVisible(true);
    draw(menu, path(std::string("course-") + (name[4] == 'I' ? "signin" : "signup") + ".png"),
         written);
  }
  // The child picker with one child: the other rows are gone with their buttons.
  find(form, "mcWgtKeyboard")->setVisible(false);
  form->gotoFrame(frameOf(form, "SelectChild"), false);
  find(form, "tfChild_0")->setText("Mia");
  for (int i = 1; i < 3; ++i) {
    find(form, "tfChild_" + std::to_string(i))->setVisible(false);
    find(form, "pbStart_" + std::to_string(i))->setVisible(false);
  }
  draw(menu, path("course-children.png"), written);
  // The error box with the longest message.
  form->gotoFrame(frameOf(form, "SignIn"), false);
  auto box = find(form, "mcErrorMsg");
  box->setVisible(true);
  find(box, "tfMsg")
      ->setHtmlText("Could not connect to the Server. <br>Please check your internet connection.");
  draw(menu, path("course-error.png"), written);
  box->setVisible(false);
  form->gotoFrame(frameOf(form, "SignUp"), false);
  // The country list open, as the scroll view shows it: a window on the list's top.
  find(form, "mcWgtKeyboard")->setVisible(false);
  auto list = find(form, "mcDroplist");
  list->setVisible(true);
  auto content = find(list, "mcContent");
  content->setScrollRect(Rect{0, 0, 300, MenuBuilder::CountryListHeight});
  find(form, "tfOption")->setText("New Zealand");
  draw(menu, path("course-countries.png"), written);

  std::string id = CourseDescription::activityId(1, 1, 1);
  Scene act = load(mCourse, id + "/" + id);
  auto part = find(act.root, "mcPart_0_Check");
  show(act.root, {"mcPart_0_Check", "cbMenu"});
  for (int i = 0; i < part->numChildren(); ++i) {
    auto c = part->childAt(i);
    if (c->name().rfind("mcCorrect_", 0) == 0 || c->name().rfind("mcAnswer_", 0) == 0 ||
        c->name().rfind("mcWrong_", 0) == 0)
      c->setVisible(false);
  }
  std::vector<std::string> options;
  for (int i = 0; i < part->numChildren(); ++i)
    if (part->childAt(i)->name().rfind("rbOption_", 0) == 0)
      options.push_back(part->childAt(i)->name().substr(9));
  // The question asked here and in the wrong try below: its words on the banner.
  auto asked = find(part, "mcQuestion_" + options[2]);
  asked->setVisible(true);
  find(part, "mcScoreboard")->gotoFrame(2, false);
  find(part, "mcScorebar")->setScaleX(0.4);
  draw(act, path("course-question.png"), written);

  // A wrong first try: the chosen card red with its cross, one question done before it.
  find(part, "rbOption_" + options[0])->setVisible(false);
  find(part, "mcAnswer_" + options[0])->setVisible(true);
  find(part, "rbOption_" + options[1])->gotoFrame(5, false);
  draw(act, path("course-wrong.png"), written);
  // The last try missed too: the right card is shown, with no prize on it, and the question
  // put away.
  asked->setVisible(false);
  find(part, "rbOption_" + options[1])->gotoFrame(1, false);
  find(part, "rbOption_" + options[2])->setVisible(false);
  auto shown = find(part, "mcWrong_" + options[2]);
  shown->setVisible(true);
  shown->gotoFrame(shown->totalFrames(), false);
  draw(act, path("course-shown.png"), written);
  shown->setVisible(false);
  for (const auto& o : options) {
    find(part, "rbOption_" + o)->setVisible(false);
    find(part, "mcAnswer_" + o)->setVisible(true);
  }

  // The result agrees with the score board under it: three stars.
  find(part, "mcScoreboard")->gotoFrame(4, false);
  find(part, "mcScorebar")->setScaleX(1);
  auto messages = find(act.root, "mcMessages");
  messages->gotoFrame(frameOf(messages, "Result_3"), false);
  auto message = find(messages, "mcMessage");
  message->gotoFrame(message->totalFrames(), false);
  show(act.root, {"mcPart_0_Check", "cbMenu", "mcMessages"});
  draw(act, path("course-result.png"), written);
  // A learning page while one option's animation plays: the option hidden, its animation
  // half-way, the resting picture hidden.
  std::string learnId = CourseDescription::activityId(1, 3, 1);
  Scene learn = load(mCourse, learnId + "/" + learnId);
  auto page = find(learn.root, "mcPart_0_Learn");
  show(learn.root, {"mcPart_0_Learn", "cbMenu"});
  std::string playing;
  for (int i = 0; i < page->numChildren(); ++i) {
    auto c = page->childAt(i);
    if (c->name().rfind("rbOption_", 0) == 0 && playing.empty()) {
      playing = c->name().substr(9);
      c->setVisible(false);
    }
  }
  for (int i = 0; i < page->numChildren(); ++i) {
    auto c = page->childAt(i);
    if (c->name().rfind("mcAnimation_", 0) != 0) continue;
    c->setVisible(c->name() == "mcAnimation_" + playing);
    if (c->name() == "mcAnimation_" + playing) c->gotoFrame(30, false);
  }
  draw(learn, path("course-learn.png"), written);

  // A scene near its end, with the button that skips it.
  std::string sceneId = CourseDescription::activityId(1, 2, 1);
  Scene scene = load(mCourse, sceneId + "/" + sceneId);
  show(scene.root, {"mcPart_0_Animation", "cbMenu", "pbSkip"});
  auto animation = find(scene.root, "mcPart_0_Animation/mcAnimation");
  animation->gotoFrame(animation->totalFrames() - 10, false);
  draw(scene, path("course-animation.png"), written);
  // Inside a thing of the room: its own scene, the question's glow not yet shown.
  std::string roomId = CourseDescription::activityId(10, 37, 1);
  Scene room = load(mCourse, roomId + "/" + roomId);
  auto rooms = find(room.root, "mcPart_1_CheckWithSub");
  show(room.root, {"mcPart_1_CheckWithSub", "cbMenu"});
  rooms->gotoFrame(2, false);
  for (int i = 0; i < rooms->numChildren(); ++i)
    if (rooms->childAt(i)->name().rfind("mcCorrect_", 0) == 0) rooms->childAt(i)->setVisible(false);
  find(rooms, "mcScoreboard")->gotoFrame(2, false);
  find(rooms, "mcScorebar")->setScaleX(2.0 / 6);
  draw(room, path("course-subscene.png"), written);
  // The turtle two stones along its way home, the third question asked.
  std::string pathId = CourseDescription::activityId(9, 33, 3);
  Scene way = load(mCourse, pathId + "/" + pathId);
  auto progressPart = find(way.root, "mcPart_1_CheckWithProgress");
  show(way.root, {"mcPart_1_CheckWithProgress", "cbMenu"});
  auto questions = find(progressPart, "mcQuestions");
  questions->gotoFrame(frameOf(questions, "Question_2"), false);
  for (const char* name : {"mcCorrect", "mcWrong", "mcTryAgain"})
    find(questions, name)->setVisible(false);
  auto progress = find(progressPart, "mcProgress");
  progress->gotoFrame(frameOf(progress, "Start_2"), false);
  find(progressPart, "mcScoreboard")->gotoFrame(2, false);
  find(progressPart, "mcScorebar")->setScaleX(2.0 / 4);
  draw(way, path("course-progress.png"), written);
  // The clock game half-way through a time: "02:" entered, the next card marked.
  std::string clockId = CourseDescription::activityId(6, 24, 1);
  Scene clock = load(mCourse, clockId + "/" + clockId);
  auto clockPart = find(clock.root, "mcPart_1_Check");
  show(clock.root, {"mcPart_1_Check", "cbMenu"});
  for (int i = 0; i < 4; ++i) {
    auto slot = find(clockPart, "mcTime_" + std::to_string(i));
    slot->gotoFrame(i == 0 ? 2 : i == 1 ? 4 : 1, false);
    find(slot, "mcHighlight")->setVisible(i == 2);
  }
  find(clockPart, "mcScoreboard")->gotoFrame(2, false);
  find(clockPart, "mcScorebar")->setScaleX(0.4);
  draw(clock, path("course-clock.png"), written);
  // A golf hole: the second question asked, the ball on its way to the hole.
  std::string golfId = CourseDescription::activityId(6, 22, 3);
  Scene golf = load(mCourse, golfId + "/" + golfId);
  auto hole = find(golf.root, "mcLevel_0");
  show(golf.root, {"mcLevel_0", "cbMenu"});
  for (const char* name : {"mcQuestions", "mcOptions"}) {
    auto labelled = find(hole, name);
    labelled->gotoFrame(frameOf(labelled, "Question_1"), false);
  }
  for (const char* name : {"mcCorrect", "mcAnswer"})
    find(hole, std::string("mcOptions/") + name)->setVisible(false);
  for (int i = 0; i < hole->numChildren(); ++i) {
    auto c = hole->childAt(i);
    if (c->name() == "mcCorrect_b")
      c->setVisible(true), c->gotoFrame(14, false);
    else if (c->name().rfind("mcCorrect_", 0) == 0 || c->name().rfind("mcWrong_", 0) == 0 ||
             c->name().rfind("mcTryAgain_", 0) == 0)
      c->setVisible(false);
  }
  find(hole, "mcScoreboard")->gotoFrame(2, false);
  find(hole, "mcScorebar")->setScaleX(0.4);
  draw(golf, path("course-golf.png"), written);
  // The scenes go before the loop they joined.
  menu = {};
  act = {};
  learn = {};
  scene = {};
  room = {};
  way = {};
  clock = {};
  golf = {};
  Runtime::get().stop();
  return written;
}
