// Reading and writing JSON text for the framework's Json values, on nlohmann-json.
#include <nlohmann/json.hpp>

#include "Error.h"
#include "Json.h"

namespace {

Json fromNlohmann(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      return Json(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return Json(j.get<double>());
    case nlohmann::json::value_t::string:
      return Json(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Json::Array a;
      a.reserve(j.size());
      for (const auto& e : j) a.push_back(fromNlohmann(e));
      return Json(std::move(a));
    }
    case nlohmann::json::value_t::object: {
      Json::Object o;
      for (auto it = j.begin(); it != j.end(); ++it) o.emplace(it.key(), fromNlohmann(it.value()));
      return Json(std::move(o));
    }
    default:
      return Json();
  }
}

nlohmann::json toNlohmann(const Json& v) {
  if (v.isBool()) return v.asBool();
  if (v.isNumber()) {
    double d = v.asNumber();
    // Whole numbers are written without a fraction, as a web service expects ids and counts.
    if (d == static_cast<double>(static_cast<long long>(d)) && d > -9.0e15 && d < 9.0e15)
      return static_cast<long long>(d);
    return d;
  }
  if (v.isString()) return v.asString();
  if (v.isArray()) {
    auto a = nlohmann::json::array();
    for (const auto& e : v.asArray()) a.push_back(toNlohmann(e));
    return a;
  }
  if (v.isObject()) {
    auto o = nlohmann::json::object();
    for (const auto& [k, e] : v.asObject()) o[k] = toNlohmann(e);
    return o;
  }
  return nullptr;
}

}  // namespace

Json Json::parse(const std::string& vText) {
  try {
    return fromNlohmann(nlohmann::json::parse(vText));
  } catch (const nlohmann::json::exception& e) {
    throw Error(std::string("Json.parse() ") + e.what());
  }
}

std::string Json::dump() const {
  return toNlohmann(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
