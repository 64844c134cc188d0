// A JSON value as controllers read web-service answers and stored lists; parsing and writing are
// the runtime's (Json::parse, Json::dump).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;
  // The deepest nesting of arrays and objects that parse accepts: far beyond any answer or
  // stored list, and shallow enough that the values' own recursion (copy, compare, write,
  // destroy) stays a small part of the stack.
  static constexpr int MaxDepth = 256;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool v) : mValue(v) {}
  Json(int v) : mValue(static_cast<double>(v)) {}
  Json(std::int64_t v) : mValue(static_cast<double>(v)) {}
  Json(double v) : mValue(v) {}
  Json(const char* v) : mValue(std::string(v)) {}
  Json(std::string v) : mValue(std::move(v)) {}
  Json(Array v) : mValue(std::make_shared<Array>(std::move(v))) {}
  Json(Object v) : mValue(std::make_shared<Object>(std::move(v))) {}

  // Throws Error with the place of the fault when vText is not JSON or nests deeper than
  // MaxDepth.
  static Json parse(const std::string& vText);
  std::string dump() const;

  bool isNull() const { return mValue.index() == 0; }
  bool isBool() const { return std::holds_alternative<bool>(mValue); }
  bool isNumber() const { return std::holds_alternative<double>(mValue); }
  bool isString() const { return std::holds_alternative<std::string>(mValue); }
  bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(mValue); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(mValue); }

  // Typed reads with a fallback for a value of another kind, as answers from outside may be.
  bool asBool(bool vElse = false) const { return isBool() ? std::get<bool>(mValue) : vElse; }
  double asNumber(double vElse = 0) const { return isNumber() ? std::get<double>(mValue) : vElse; }
  std::string asString(const std::string& vElse = "") const {
    return isString() ? std::get<std::string>(mValue) : vElse;
  }
  const Array& asArray() const;
  const Object& asObject() const;
  Array& array();    // makes this an array when it is not one
  Object& object();  // makes this an object when it is not one

  bool contains(const std::string& vKey) const;
  // The member vKey, or null when this is no object or has no such member.
  const Json& operator[](const std::string& vKey) const;
  Json& operator[](const std::string& vKey) { return object()[vKey]; }
  std::size_t size() const;

  bool operator==(const Json& o) const;

 private:
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      mValue;
};
