// The keys in a plain list: a key leaves by taking the last one's place.
#include "RandomKeys.h"

std::size_t RandomKeys::add(std::int64_t vKey) {
  mKeys.push_back(vKey);
  return mKeys.size() - 1;
}

std::int64_t RandomKeys::pick() {
  return mKeys[mPick() % mKeys.size()];
}

std::int64_t RandomKeys::remove(std::size_t vPlace) {
  std::int64_t last = mKeys.back();
  mKeys[vPlace] = last;
  mKeys.pop_back();
  return last;
}
