// Reading and writing JSON text for the framework's Json values, on nlohmann-json. Reading builds
// the value from the parser's events on a stack of its own, so that no input, however deep, can
// overflow the program's stack; input nested deeper than Json::MaxDepth is refused.
#include <nlohmann/json.hpp>

#include "Error.h"
#include "Json.h"

namespace {

class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Json take() { return std::move(mResult); }

  bool null() override { return add(Json()); }
  bool boolean(bool v) override { return add(Json(v)); }
  bool number_integer(number_integer_t v) override { return add(Json(static_cast<double>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return add(Json(static_cast<double>(v))); }
  bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
  bool string(string_t& v) override { return add(Json(std::move(v))); }
  bool binary(binary_t&) override { return add(Json()); }

  bool start_object(std::size_t) override { return open(Json(Json::Object{})); }
  bool key(string_t& v) override {
    mOpen.back().key = std::move(v);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json(Json::Array{})); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t vByte, const std::string&,
                   const nlohmann::detail::exception& e) override {
    throw Error("Json.parse() " + std::string(e.what()) + " (byte " + std::to_string(vByte) + ")");
  }

 private:
  struct Open {
    Json value;
    std::string key;  // the member that the next value becomes, in an object
  };

  bool open(Json vContainer) {
    if (mOpen.size() >= static_cast<std::size_t>(Json::MaxDepth))
      throw Error("Json.parse() the text nests deeper than " + std::to_string(Json::MaxDepth) +
                  " levels");
    mOpen.push_back({std::move(vContainer), {}});
    return true;
  }

  bool close() {
    Json done = std::move(mOpen.back().value);
    mOpen.pop_back();
    return add(std::move(done));
  }

  // A value goes into the innermost open container, or is the whole text's value. A member
  // given twice keeps its last value.
  bool add(Json v) {
    if (mOpen.empty()) {
      mResult = std::move(v);
      return true;
    }
    Open& in = mOpen.back();
    if (in.value.isArray())
      in.value.array().push_back(std::move(v));
    else
      in.value.object()[in.key] = std::move(v);
    return true;
  }

  std::vector<Open> mOpen;
  Json mResult;
};

nlohmann::json toNlohmann(const Json& v) {
  if (v.isBool()) return v.asBool();
  if (v.isNumber()) {
    double d = v.asNumber();
    // Whole numbers are written without a fraction, as a web service expects ids and counts;
    // the range comes first, since a number beyond it has no integer to turn into.
    if (d > -9.0e15 && d < 9.0e15 && d == static_cast<double>(static_cast<long long>(d)))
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
  Builder b;
  try {
    nlohmann::json::sax_parse(vText, &b);
  } catch (const nlohmann::json::exception& e) {
    throw Error(std::string("Json.parse() ") + e.what());
  }
  return b.take();
}

std::string Json::dump() const {
  return toNlohmann(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
