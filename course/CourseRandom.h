// The builders' randomness: seeds taken from a text (an activity's identifier), so that a
// rebuild makes the same modules, and a shuffle that needs nothing but the generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

class CourseRandom {
 public:
  static std::uint32_t seedOf(const std::string& vText) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : vText) h = (h ^ c) * 16777619u;
    return h;
  }

  // The same order on every standard library: std::shuffle's is the library's own.
  template <class T>
  static void shuffle(std::vector<T>& vList, std::mt19937& vRandom) {
    for (std::size_t i = vList.size(); i > 1; --i) {
      std::size_t j = vRandom() % i;
      std::swap(vList[i - 1], vList[j]);
    }
  }
};
