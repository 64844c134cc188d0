// List helpers: comparing, finding records by a field, removing, swapping and shuffling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Json.h"

class cArray {
 public:
  // Same length and equal elements at every index.
  template <class T>
  static bool fMatch(const std::vector<T>& vArray1, const std::vector<T>& vArray2) {
    return vArray1 == vArray2;
  }

  // The index of the first record whose field vProperty equals vValue; -1 when none does.
  // Records stored as JSON objects (result lists) are looked up by the field's name.
  static int fFind(const Json::Array& vArray, const std::string& vProperty, const Json& vValue);
  // Records that are structs are looked up by the field itself (&Result::guid).
  template <class T, class M, class V>
  static int fFind(const std::vector<T>& vArray, M T::*vProperty, const V& vValue) {
    for (std::size_t i = 0; i < vArray.size(); ++i)
      if (vArray[i].*vProperty == vValue) return static_cast<int>(i);
    return -1;
  }

  // Removes the first element equal to vItem (for pointers: the same object), if any.
  template <class T, class V>
  static void fRemove(std::vector<T>& vArray, const V& vItem) {
    auto it = std::find(vArray.begin(), vArray.end(), vItem);
    if (it != vArray.end()) vArray.erase(it);
  }

  template <class T>
  static void fSwap(std::vector<T>& vArray, std::size_t vIndex1, std::size_t vIndex2) {
    using std::swap;
    swap(vArray.at(vIndex1), vArray.at(vIndex2));
  }

  // Fisher-Yates, forward: every order equally likely, drawn from the runtime's one source.
  template <class T>
  static void fRandomize(std::vector<T>& vArray) {
    const std::size_t n = vArray.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      auto j = i + static_cast<std::size_t>(std::floor(random() * static_cast<double>(n - i)));
      // std::uniform_real_distribution may round up to exactly 1; j must stay in the list.
      j = std::min(j, n - 1);
      if (j != i) fSwap(vArray, i, j);
    }
  }

 private:
  static double random();
};
