// What a state machine shows of itself to scripted runs and checks: the name of its state.
#pragma once

#include <string>

class Stateful {
 public:
  virtual ~Stateful() = default;
  virtual std::string fStateName() const = 0;
};
