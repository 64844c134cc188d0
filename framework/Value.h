// The data a signal carries: null, Boolean, number, text, bytes, a JSON value, a display element
// or an object. Handlers take it by const reference and read it with the typed accessors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Json.h"

// Holds the data of a signal as exactly one of eight kinds. The constructor chosen by the
// argument's type fixes the kind, the is... tests ask for it, and the as... reads give the held
// value or an empty one, so a handler may read without testing first. Copies of a Value share one
// unchangeable byte buffer and keep an element alive, but an object is a bare pointer whose owner
// must outlast its use.
class Element;
class cObject;
using ElementPtr = std::shared_ptr<Element>;
using Bytes = std::vector<std::uint8_t>;

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : mValue(v) {}
  Value(int v) : mValue(static_cast<double>(v)) {}
  // Numbers are kept as double, so integers beyond 2^53 may be rounded.
  Value(std::int64_t v) : mValue(static_cast<double>(v)) {}
  Value(double v) : mValue(v) {}
  // Without this overload a string literal would turn into a bool, a conversion C++ prefers to
  // building a std::string.
  Value(const char* v) : mValue(std::string(v)) {}
  Value(std::string v) : mValue(std::move(v)) {}
  Value(Bytes v) : mValue(std::make_shared<const Bytes>(std::move(v))) {}
  Value(Json v) : mValue(std::move(v)) {}
  Value(ElementPtr v) : mValue(std::move(v)) {}
  Value(cObject* v) : mValue(v) {}

  // A null element or object pointer still counts as its own kind, not as null.
  bool isNull() const { return mValue.index() == 0; }
  bool isBool() const { return std::holds_alternative<bool>(mValue); }
  bool isNumber() const { return std::holds_alternative<double>(mValue); }
  bool isText() const { return std::holds_alternative<std::string>(mValue); }
  bool isBytes() const { return std::holds_alternative<std::shared_ptr<const Bytes>>(mValue); }
  bool isJson() const { return std::holds_alternative<Json>(mValue); }
  bool isElement() const { return std::holds_alternative<ElementPtr>(mValue); }
  bool isObject() const { return std::holds_alternative<cObject*>(mValue); }

  bool asBool() const { return isBool() && std::get<bool>(mValue); }
  double asNumber() const { return isNumber() ? std::get<double>(mValue) : 0; }
  // Drops the fraction: 2.9 gives 2 and -2.9 gives -2. The number must fit an int.
  int asInt() const { return static_cast<int>(asNumber()); }
  const std::string& asText() const;
  const Bytes& asBytes() const;
  const Json& asJson() const;
  ElementPtr asElement() const { return isElement() ? std::get<ElementPtr>(mValue) : nullptr; }
  cObject* asObject() const { return isObject() ? std::get<cObject*>(mValue) : nullptr; }

  // Bytes and elements are equal only when they share the same pointer; JSON compares by contents.
  bool operator==(const Value& o) const = default;

 private:
  // The empty kind must stay first, since isNull tests for index 0.
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<const Bytes>, Json,
               ElementPtr, cObject*>
      mValue;
};
