// A caller of the web-service client: keeps every answer signal it hears, with its data.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cObject.h"

class Answers : public cObject {
 public:
  bool fOnSignal(cObject*, const std::string& vSignal, const Value& vData) override {
    heard.emplace_back(vSignal, vData);
    return false;
  }
  const std::string& lastSignal() const { return heard.back().first; }
  const Value& lastData() const { return heard.back().second; }

  std::vector<std::pair<std::string, Value>> heard;
};
