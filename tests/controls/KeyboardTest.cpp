// The on-screen keyboard's captions, case switch and maths keys, and the form's tab order.
#include "ControlScene.h"
#include "cFormTabOrder.h"
#include "cPushButton.h"
#include "cWgtKeyboard.h"

namespace {
// Builds a keyboard clip out of named keys and checks how the names become captions, which keys
// are visible and which clicks reach the module; a separate scene checks the tab order of form
// fields. Keys are found as pbKey_ plus their name, so the names in the scene, the helpers and the
// expectations must agree. The keyboard wrapper exists only because the probe controller creates
// it for that element name.
const std::string kKeySymbols = R"(
    "Key":{"type":"clip","children":[
      {"name":"xBase","symbol":"Base8"},
      {"name":"xText","type":"text","text":"?","x":2,"y":4,"width":56,"height":22,
       "style":{"font":"DejaVu Sans","size":14,"align":"center"}}]}
)";

const char* const kOtherKeys[] = {"0",        "7",      "Minus", "Dash",       "Plus",
                                  "Multiply", "Divide", "Equal", "BiggerThan", "SmallThan",
                                  "v1",       "At",     "Caps",  "Enter",      "Backspace"};

class KeyboardTest : public ControlScene {
 protected:
  // A keyboard of every letter key and the keys above, in rows of 13.
  cWgtKeyboard* startKeyboard() {
    // Makes 26 + 26 + 15 = 67 keys. Key i goes to column i % 13 and row i / 13: "q" is number 16,
    // so it stands at x 3 * 62 = 186, y 40.
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (const char* k : kOtherKeys) names.emplace_back(k);
    std::string keys;
    for (std::size_t i = 0; i < names.size(); ++i)
      keys += std::string(i ? "," : "") + R"({"name":"pbKey_)" + names[i] +
              R"(","symbol":"Key","x":)" + std::to_string(62 * (i % 13)) + R"(,"y":)" +
              std::to_string(40 * (i / 13)) + "}";
    start(R"({"name":"mcWgtKeyboard","type":"clip","y":100,"children":[)" + keys + "]}",
          kKeySymbols);
    return wrapper<cWgtKeyboard>("mcWgtKeyboard");
  }
  cPushButton* key(const std::string& vName) { return wrapper<cPushButton>("pbKey_" + vName); }
  // Counts the visible keys from vFirst to vLast inclusive. Each name in the range must have a
  // key, as the wrapper is used without a null check.
  int shown(char vFirst, char vLast) {
    int n = 0;
    for (char c = vFirst; c <= vLast; ++c) n += key(std::string(1, c))->pVisible();
    return n;
  }
};
}  // namespace

TEST_F(KeyboardTest, KeysGetTheirCaptionsFromTheirNames) {
  ASSERT_NE(startKeyboard(), nullptr);
  // Names with a symbol of their own turn into it, while single characters and words such as Enter
  // stay as they are. Minus gives an en dash and Dash a plain hyphen.
  struct Case {
    const char* key;
    const char* caption;
  } cases[] = {{"q", "q"},           {"Q", "Q"},         {"7", "7"},
               {"Minus", "\u2013"},  {"Dash", "-"},      {"Multiply", "\u00D7"},
               {"Divide", "\u00F7"}, {"v1", "|"},        {"At", "@"},
               {"Caps", "Caps"},     {"Enter", "Enter"}, {"Backspace", "Backspace"}};
  for (const auto& c : cases) EXPECT_EQ(key(c.key)->pText(), c.caption) << c.key;
}

TEST_F(KeyboardTest, CapsSwapsTheLowerAndUpperCaseLetters) {
  auto* k = startKeyboard();
  EXPECT_EQ(shown('a', 'z'), 26);
  EXPECT_EQ(shown('A', 'Z'), 0);
  k->fCaseSwitch();
  EXPECT_EQ(shown('a', 'z'), 0);
  EXPECT_EQ(shown('A', 'Z'), 26);
  // Only letters take part in the switch; digits and named keys stay visible.
  EXPECT_TRUE(key("7")->pVisible());
  EXPECT_TRUE(key("Caps")->pVisible());
  k->fCaseSwitch();
  EXPECT_EQ(shown('a', 'z'), 26);
  EXPECT_EQ(shown('A', 'Z'), 0);
}

TEST_F(KeyboardTest, TheMathsKeysHideAndComeBack) {
  auto* k = startKeyboard();
  const char* maths[] = {"Plus", "Minus", "Multiply", "Divide", "Equal", "BiggerThan", "SmallThan"};
  // The argument is the visibility wanted: false hides the keys and true brings them back.
  k->fHideMathsSymbol(false);
  for (const char* m : maths) {
    EXPECT_FALSE(key(m)->pVisible()) << m;
    EXPECT_FALSE(key(m)->pPeer()->mouseEnabled()) << m;
  }
  EXPECT_TRUE(key("Dash")->pVisible());
  k->fHideMathsSymbol(true);
  for (const char* m : maths) EXPECT_TRUE(key(m)->pVisible()) << m;
  // Being visible is not enough: the click shows that the key takes the mouse again too.
  driver.click(centre("pbKey_Plus"));
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"pbKey_Plus:Click"}));
}

TEST_F(KeyboardTest, KeyClicksTravelOnToTheModule) {
  startKeyboard();
  driver.click(centre("pbKey_q"));
  driver.click(centre("pbKey_Caps"));
  EXPECT_EQ(reached("Click"), (std::vector<std::string>{"pbKey_q:Click", "pbKey_Caps:Click"}));
}

TEST_F(KeyboardTest, OnlyAControllerThatAsksForItGetsAKeyboard) {
  const std::string text =
      R"({"version":1,"class":"cModule","root":"Main","symbols":{"Main":{"type":"clip",)"
      R"("children":[{"name":"mcWgtKeyboard","type":"clip","children":[]}]}}})";
  // Started directly, since start() always names cProbe, whose fCreate would make the keyboard.
  // Under plain cModule the same element becomes an ordinary movie clip.
  driver.startModule(text, "cModule");
  cObject* w = cSys::fGetObject(driver.find("mcWgtKeyboard").get());
  EXPECT_NE(dynamic_cast<cMovieClip*>(w), nullptr);
  EXPECT_EQ(dynamic_cast<cWgtKeyboard*>(w), nullptr);
}

TEST_F(KeyboardTest, TheFormsFieldsTabTopToBottomOnTheFramesThatListThem) {
  auto field = [](const char* vName, int vFrom, int vTo, int vY) {
    return std::string(R"({"name":")") + vName + R"(","type":"text","input":true,"text":"",)" +
           R"("width":200,"height":24,"x":10,"y":)" + std::to_string(vY) + R"(,"from":)" +
           std::to_string(vFrom) + R"(,"to":)" + std::to_string(vTo) + "}";
  };
  // The fields are listed out of order, with y at 120, 160, 80, 40 and 0, so that the order of the
  // children can't pass for the tab order.
  start(R"({"name":"mcForm","type":"clip","frames":13,"children":[)" +
        field("tfInput_password", 3, 3, 120) + "," + field("tfInput_password2", 3, 3, 160) + "," +
        field("tfInput_email", 3, 5, 80) + "," + field("tfInput_last_name", 3, 3, 40) + "," +
        field("tfInput_first_name", 3, 3, 0) + "," + field("tfInput_password", 13, 13, 0) + "," +
        field("tfInput_password2", 13, 13, 40) + "]}");
  auto* form = wrapper<cMovieClip>("mcForm");
  EXPECT_EQ(cFormTabOrder::fFields(1).size(), 0u);
  // The fields exist only on their own frames, so the form has to reach frame 3 and settle before
  // the order is applied.
  form->fStop(3);
  driver.settle();
  cFormTabOrder::fApply(*form);
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) {
    // The first Tab enters the first field, so five presses visit all five.
    driver.key("Tab");
    order.push_back(driver.runtime().focus()->name());
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"tfInput_first_name", "tfInput_last_name", "tfInput_email",
                                      "tfInput_password", "tfInput_password2"}));
  form->fStop(13);
  driver.settle();
  // Applied again for the new frame, where the two password fields are now numbered from 1.
  cFormTabOrder::fApply(*form);
  EXPECT_EQ(driver.find("mcForm/tfInput_password")->tabIndex(), 1);
  EXPECT_EQ(driver.find("mcForm/tfInput_password2")->tabIndex(), 2);
}
