// The form tab order: the fields of frames 3, 5 and 13 of the account form clip.
#include "cFormTabOrder.h"

#include <algorithm>
#include <map>

#include "cMovieClip.h"

// Looks up a frame's input field names in a fixed table, then sorts those elements by where they
// lie and numbers them for tabbing. The table's own order only settles fields at exactly the same
// spot.
const std::vector<std::string>& cFormTabOrder::fFields(int vFrame) {
  static const std::map<int, std::vector<std::string>> kFields{
      {3,
       {"tfInput_password", "tfInput_password2", "tfInput_email", "tfInput_last_name",
        "tfInput_first_name"}},
      {5, {"tfInput_email"}},
      {13, {"tfInput_password2", "tfInput_password"}}};
  static const std::vector<std::string> kNone;
  auto it = kFields.find(vFrame);
  return it == kFields.end() ? kNone : it->second;
}

void cFormTabOrder::fApply(const cMovieClip& vForm) {
  std::vector<ElementPtr> fields;
  for (const auto& name : fFields(vForm.pCurrentFrame()))
    fields.push_back(vForm.fGetChild(name).element());
  // Fields at (x 90, y 40), (0, 10) and (5, 40) get positions 3, 1 and 2.
  std::stable_sort(fields.begin(), fields.end(), [](const ElementPtr& a, const ElementPtr& b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  int position = 1;
  for (const auto& f : fields) {
    f->setTabEnabled(true);
    f->setTabIndex(position++);
  }
}
