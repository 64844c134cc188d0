// Headless redraws: the renderer alone.
#include "HeadlessDisplay.h"

void HeadlessDisplay::present(const Node& vRoot) {
  mLastDamage = mRenderer.render(vRoot, Runtime::get().message());
}
