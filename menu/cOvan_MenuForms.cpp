// The menu's account forms: showing a form, checking and sending it, the service's answers, the
// error boxes, the hint box, the country drop list and the on-screen keyboard.
#include <cmath>

#include "ActivityExchange.h"
#include "Characters.h"
#include "Error.h"
#include "cConnect.h"
#include "cFormTabOrder.h"
#include "cMovieClip.h"
#include "cOvan_Menu.h"
#include "cRadioButton.h"
#include "cScrollView.h"
#include "cString.h"
#include "cTextField.h"
#include "cWgtKeyboard.h"

namespace {

const std::string kFillIn = "Please fill in all the fields.";
const std::string kNoMatch = "Your passwords do not match. Try again.";
const std::string kTooShort = "Password must be at least 8 characters.";
const std::string kNoConnection =
    "Could not connect to the Server. \nPlease check your internet connection.";
constexpr int kMinPassword = 8;
// With two children the button for creating another still shows; with three it is hidden, because
// fShowChildren tests count < kMaxChildren.
constexpr std::size_t kMaxChildren = 3;

// The n-th ancestor of an element; null when the tree is not that deep.
Element* ancestor(const Element* vElement, int vN) {
  // The first step gives the parent, so vN = 4 climbs three more times in the loop. A null start
  // or a tree that ends early gives null, which callers must test.
  Element* at = vElement ? vElement->parent() : nullptr;
  for (int i = 1; at && i < vN; ++i) at = at->parent();
  return at;
}

// A text field is written through its own class and any other element directly. The handle must
// hold an element, since the second path uses it without a test.
void setText(const Handle& vField, const std::string& vText) {
  if (auto* field = vField.as<cTextField>())
    field->pText(vText);
  else
    vField.element()->setText(vText);
}

}  // namespace

// fShowError uses this to choose between the form's error box and the menu's own, and
// fOnServiceError to decide whether to speak at all.
bool cOvan_Menu::fFormShown() const {
  return mForm && mForm->pVisible();
}

std::string cOvan_Menu::fFieldText(const std::string& vName) const {
  return mForm->fGetChild(vName).element()->text();
}

// The label is stored before the state changes because fShowForm reads mCurrForm to know which
// form to bring up.
void cOvan_Menu::fGoForm(const std::string& vForm) {
  mCurrForm = vForm;
  pState(State_GoForm);
}

// ---- GoForm ----

void cOvan_Menu::fShowForm() {
  for (cMovieClip* c : {mPopupActivity, mPopupMedia, mPopup, mVideoPlayer, mMap})
    c->pVisible(false);
  if (mPlatform != "WIN") cSys::fSetOrientation("portrait");
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", false);
  // A form change takes two passes. While the clip stands at another label it is hidden and moved,
  // and the call returns without Signal_Done; the set-up below needs a later call that finds the
  // label reached, since it looks up controls of the new form.
  if (mForm->pCurrentLabel() != mCurrForm) {
    mForm->pVisible(false);
    fMoveTo(mForm, mCurrForm);
    return;
  }
  cFormTabOrder::fApply(*mForm);
  mWgtKeyboard = mForm->fGetChild("mcWgtKeyboard");
  // The remembered field may belong to the previous form. Until fFocusField stores a new one,
  // fPressKey ignores its keys.
  mCurrFocusedElement = nullptr;
  mWgtKeyboard.element()->setVisible(false);
  if (auto* keyboard = mWgtKeyboard.as<cWgtKeyboard>()) keyboard->fHideMathsSymbol(true);
  if (mCurrForm == "SelectChild")
    fShowChildren();
  else
    fResetFormFields();
  // A parent with no child yet has no list of children to go back to.
  if (mCurrForm == "CreateChild") {
    const bool children = mChildList.isArray() && mChildList.size() > 0;
    if (Handle back = mForm->fGetChild("pbForm_SelectChild", false))
      back.element()->setVisible(children);
  }
  mForm->fGetChild("mcErrorMsg").element()->setVisible(false);
  // This must follow the line that hides the error box, or the message would vanish at once.
  // Clearing it makes the message show a single time. fShowFormError is called directly because
  // fShowError would test whether the form is visible, which is settled only further down, and
  // would also change the state.
  if (mCurrForm == "SignIn" && !mSignInMessage.empty()) {
    fShowFormError(mSignInMessage);
    mSignInMessage.clear();
  }
  if (Handle hint = mForm->fGetChild("mcHint", false)) hint.element()->setVisible(false);
  mForm->pVisible(true);
  fShow("pbSignOut", false);
  cSys::fDispatch(this, Signal_Done);
}

// The artwork sets the number of rows: the loop ends at the first missing tfChild_ number. Row i
// shows entry i of mChildList, the index fPickChild expects. With two children and three rows,
// rows 0 and 1 get names and row 2 is hidden with its start button.
void cOvan_Menu::fShowChildren() {
  // No child is chosen while the list is shown; fPickChild sets the identifier again.
  mChildID = -1;
  const std::size_t count = mChildList.isArray() ? mChildList.size() : 0;
  for (std::size_t i = 0;; ++i) {
    Handle name = mForm->fGetChild("tfChild_" + std::to_string(i), false);
    if (!name) break;
    Handle start = mForm->fGetChild("pbStart_" + std::to_string(i));
    if (i < count) setText(name, mChildList.asArray()[i]["full_name"].asString());
    name.element()->setVisible(i < count);
    start.element()->setVisible(i < count);
  }
  mForm->fGetChild("pbForm_CreateChild").element()->setVisible(count < kMaxChildren);
}

// Plain inputs are the tfInput_ fields. An mcInput_ group is treated as a drop list if it has an
// mcDroplist child, and otherwise as a set of radio buttons to be deselected.
void cOvan_Menu::fResetFormFields() {
  for (const Handle& h : mForm->fGetChildList("tfInput_")) {
    setText(h, "");
    const std::string& name = h.element()->name();
    if (name == "tfInput_password" || name == "tfInput_password2")
      h.element()->setDisplayAsPassword(true);
  }
  for (const Handle& h : mForm->fGetChildList("mcInput_")) {
    auto* group = h.as<cMovieClip>();
    if (!group) continue;
    if (Handle list = group->fGetChild("mcDroplist", false)) {
      list.element()->setVisible(false);
      auto* droplist = list.as<cMovieClip>();
      auto* view = droplist ? droplist->fGetChild("svContent").as<cScrollView>() : nullptr;
      // The content is handed over only while the scroll view has none, so later resets leave it
      // in place. fPickCountry counts its ancestors through the scroll view and depends on this
      // nesting.
      if (view && !view->pContent()) view->pContent(droplist->fGetChild("mcContent"));
      // An empty tfOption is how fSubmit recognises that no country has been chosen.
      setText(group->fGetChild("tfOption"), "");
    } else {
      for (auto* option : group->fGetChildList<cRadioButton>("rbOption_")) option->pSelected(false);
    }
  }
}

// ---- Submit ----

void cOvan_Menu::fSubmit() {
  // The menu is disabled before the input is checked. A failed check may simply return, because
  // fShowError has by then hidden the loading clips and set State_Idle.
  pEnabled(false);
  if (Handle popup = mForm->fGetChild("mcPopup", false)) popup.element()->setVisible(false);
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", true);
  // The calls below share Signal_Service, so this name is what tells fOnService which of them an
  // answer belongs to.
  mWebService = mCurrForm;
  if (mCurrForm == "SignIn") {
    mConnect->fSignIn(this, Signal_Service, fFieldText("tfInput_email"),
                      fFieldText("tfInput_password"));
  } else if (mCurrForm == "SignUp") {
    auto* group = mForm->fGetChild("mcInput_country_id").as<cMovieClip>();
    if (!group) throw Error("cOvan_Menu.fSubmit() mcInput_country_id must be a clip");
    const std::string country = group->fGetChild("tfOption").element()->text();
    // The country stands in a group outside the tfInput_ fields, so it is tested separately; one
    // empty value is enough to stop the sign-up.
    bool empty = country.empty();
    for (const Handle& h : mForm->fGetChildList("tfInput_"))
      empty = empty || h.element()->text().empty();
    if (empty) {
      fShowError(kFillIn);
      return;
    }
    if (!fValidPasswords(fFieldText("tfInput_password"), fFieldText("tfInput_password2"))) return;
    mPOSTData = {{"first_name", fFieldText("tfInput_first_name")},
                 {"last_name", fFieldText("tfInput_last_name")}};
    auto* droplist = group->fGetChild("mcDroplist").as<cMovieClip>();
    auto* view = droplist ? droplist->fGetChild("svContent").as<cScrollView>() : nullptr;
    // The entries are looked for in the scroll view's content first, then directly in the drop
    // list in case the content was not handed over.
    auto* content = view ? view->pContent().as<cMovieClip>() : nullptr;
    if (!content) content = droplist ? droplist->fGetChild("mcContent").as<cMovieClip>() : nullptr;
    if (content) {
      // The field holds only the country's text, so the entry with the same text is searched for
      // and the suffix of its name is sent as country_id. The first match wins; without one, no
      // country_id is added.
      for (const Handle& entry : content->fGetChildList("ctOption")) {
        if (entry.element()->text() != country) continue;
        mPOSTData.push_back({"country_id", cString::fSuffix(entry.element()->name())});
        break;
      }
    }
    mConnect->fSignUp(this, Signal_Service, fFieldText("tfInput_email"),
                      fFieldText("tfInput_password"), mPOSTData);
  } else if (mCurrForm == "ForgetPassword") {
    mConnect->fForgetPassword(this, Signal_Service, fFieldText("tfInput_email"));
  } else if (mCurrForm == "ChangePassword") {
    if (!fValidPasswords(fFieldText("tfInput_password"), fFieldText("tfInput_password2"))) return;
    mConnect->fChangePassword(this, Signal_Service, fFieldText("tfInput_password"));
  } else if (mCurrForm == "CreateChild") {
    mConnect->fCreateChild(this, Signal_Service, fFieldText("tfInput_child_full_name"));
  } else {
    // A form that sends nothing leaves the menu as it was.
    pState(State_Idle);
  }
}

// The mismatch is reported first, so "abc" and "abd" give that message and not the one about
// length. Length is counted with Characters, not in bytes: 7 fails and 8 passes. On false the
// message is already on screen, and the caller must not send.
bool cOvan_Menu::fValidPasswords(const std::string& vPassword, const std::string& vPassword2) {
  if (vPassword != vPassword2) {
    fShowError(kNoMatch);
    return false;
  }
  if (Characters(vPassword).count() < kMinPassword) {
    fShowError(kTooShort);
    return false;
  }
  return true;
}

// ---- answers ----

void cOvan_Menu::fOnService(const Json& vAnswer) {
  const Json& result = vAnswer["result"];
  // Both answers carry the parent's identifier and lead on to AccountSync, which fetches the
  // children. mWebService moves on before each follow-up call so that the next answer takes the
  // right branch.
  if (mWebService == "SignIn" || mWebService == "ChangePassword") {
    mParentID = static_cast<std::int32_t>(result["parent_id"].asNumber());
    mWebService = "AccountSync";
    mConnect->fAccountSync(this, Signal_Service);
  } else if (mWebService == "SignUp" || mWebService == "ForgetPassword") {
    // The confirmation form's label is built from the call's name: "SignUp" leads to "SignUpDone".
    fGoForm(mWebService + "Done");
  } else if (mWebService == "AccountSync") {
    // Anything but an array becomes an empty one, so the size test below leads to CreateChild.
    mChildList = result["child"].isArray() ? result["child"] : Json(Json::Array{});
    fGoForm(mChildList.size() == 0 ? "CreateChild" : "SelectChild");
  } else if (mWebService == "CreateChild" || mWebService == "DeleteChild") {
    // The child list is fetched again instead of being edited here, which also chooses the next
    // form afresh.
    mWebService = "AccountSync";
    mConnect->fAccountSync(this, Signal_Service);
  } else if (mWebService == "ResultSync" || mWebService == "RetrieveGameAccessData" ||
             mWebService == "UpdateGameAccessData") {
    fOnPlayService(result);
  }
}

// The service answered with a refusal, so its own message is shown. A running activity is also
// told to terminate.
void cOvan_Menu::fOnServiceFailed(const Json& vAnswer) {
  fShowError(vAnswer["result"]["msg"].asString());
  if (cObject* activity = fRunningActivity())
    cSys::fDispatch(activity, ActivityExchange::Signal_Error_Terminate, {}, true);
}

// Without a visible form a connection error changes nothing here: no box appears and the state
// stays.
void cOvan_Menu::fOnServiceError() {
  if (fFormShown()) fShowError(kNoConnection);
}

// Form errors stay in the form's box. Otherwise the menu's own box is used, after a turn to
// landscape except on "WIN". Both paths end in State_Idle.
void cOvan_Menu::fShowError(const std::string& vMsg) {
  fShow("mcLoading_Landscape", false);
  fShow("mcLoading_Portrait", false);
  if (fFormShown()) {
    fShowFormError(vMsg);
  } else {
    if (mPlatform != "WIN") cSys::fSetOrientation("landscape");
    auto* box = fGetChild("mcErrorMsg").as<cMovieClip>();
    if (!box) throw Error("cOvan_Menu.fShowError() mcErrorMsg must be a clip");
    setText(box->fGetChild("tfMsg"), vMsg);
    box->pVisible(true);
  }
  pState(State_Idle);
}

void cOvan_Menu::fShowFormError(const std::string& vMsg) {
  auto* box = mForm->fGetChild("mcErrorMsg").as<cMovieClip>();
  if (!box) throw Error("cOvan_Menu.fShowError() the form's mcErrorMsg must be a clip");
  box->fGetChild("tfMsg").element()->setHtmlText(vMsg);
  box->pVisible(true);
}

// ---- form clicks ----

void cOvan_Menu::fShowHint(const std::string& vHint) {
  Handle hint = mForm->fGetChild("mcHint", false);
  if (auto* box = hint.as<cMovieClip>()) {
    box->fStop("Hint_" + vHint);
    box->pVisible(true);
  }
}

// The list is found through the button's parent, so the same code serves whichever group the
// button stands in.
void cOvan_Menu::fToggleDroplist(const Handle& vButton) {
  Element* group = vButton.element()->parent();
  ElementPtr list = group ? group->childByName("mcDroplist") : nullptr;
  if (list) list->setVisible(!list->visible());
}

// The entry sits in the content clip, in the scroll view's view, in the scroll view, in the drop
// list, in the group that holds the chosen country's field.
void cOvan_Menu::fPickCountry(const Handle& vEntry) {
  Element* list = ancestor(vEntry.element().get(), 4);
  Element* group = ancestor(vEntry.element().get(), 5);
  // A fifth ancestor cannot exist without a fourth, so this test covers list as well.
  if (!group) return;
  if (ElementPtr option = group->childByName("tfOption"))
    setText(Handle(option), vEntry.element()->text());
  list->setVisible(false);
}

// ---- the on-screen keyboard ----

void cOvan_Menu::fFocusField(const Handle& vField) {
  const ElementPtr& e = vField.element();
  // The caret goes to the end because fPressKey adds and removes text there.
  int end = e->textLength();
  e->setSelection(end, end);
  if (mWgtKeyboard) mWgtKeyboard.element()->setVisible(true);
  mCurrFocusedElement = vField;
}

void cOvan_Menu::fPressKey(const std::string& vKey) {
  if (!mCurrFocusedElement) return;
  const ElementPtr& field = mCurrFocusedElement.element();
  // A maxChars of 0 means no limit. With a limit of 10, a field holding 9 characters has room and
  // one holding 10 has none.
  const bool room = field->maxChars() == 0 || field->textLength() < field->maxChars();
  std::string add;
  if (vKey == "Backspace") {
    // Cutting by Characters removes a whole last character, where cutting a byte could split a
    // multi-byte one. An empty field is left alone.
    Characters text(field->text());
    if (text.count() > 0) setText(mCurrFocusedElement, text.slice(0, text.count() - 1));
  } else if (vKey == "Caps") {
    if (auto* keyboard = mWgtKeyboard.as<cWgtKeyboard>()) keyboard->fCaseSwitch();
  } else if (vKey == "Close") {
    // Closing only hides the keyboard; the field stays remembered.
    if (mWgtKeyboard) mWgtKeyboard.element()->setVisible(false);
  } else if (vKey == "Decimal" || vKey == "Comma" || vKey == "Spacebar" || vKey == "Enter") {
    if (room)
      add = vKey == "Decimal" ? "." : vKey == "Comma" ? "," : vKey == "Spacebar" ? " " : "\n";
  } else if (vKey == "Dash" || vKey == "Underscore" || vKey == "At" || vKey == "LeftBracket" ||
             vKey == "RightBracket" || vKey == "v1" || vKey == "CA" || vKey == "LL" ||
             vKey == "GA" || cWgtKeyboard::fIsMathsKey(vKey)) {
    add = cWgtKeyboard::fCaption(vKey);
  } else if (room) {
    // A key with no special name is its own text, so "a" adds "a".
    add = vKey;
  }
  if (!add.empty()) {
    setText(mCurrFocusedElement, field->text() + add);
    // The length is read again after the text is set, so the caret lands behind the added text.
    int end = field->textLength();
    field->setSelection(end, end);
  }
}
