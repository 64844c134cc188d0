// The one error class of the system: artwork and programming errors carry the message that names
// the class and operation ("cSprite.fGetChild() no mcPart_1").
#pragma once

#include <stdexcept>
#include <string>

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& vMessage) : std::runtime_error(vMessage) {}
};
