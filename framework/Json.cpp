// Access to JSON values; arrays and objects are shared until written, so copies stay cheap.
#include "Json.h"

namespace {
// The const reads return references, so their fallbacks need to outlive the call.
const Json kNull;
const Json::Array kNoArray;
const Json::Object kNoObject;
}  // namespace

const Json::Array& Json::asArray() const {
  return isArray() ? *std::get<std::shared_ptr<Array>>(mValue) : kNoArray;
}

const Json::Object& Json::asObject() const {
  return isObject() ? *std::get<std::shared_ptr<Object>>(mValue) : kNoObject;
}

// Copy on write: with b a copy of a, the count is 2, so b.array() first clones the vector and a
// keeps its own. Only this level is cloned; nested arrays stay shared until written themselves.
// Don't write through a kept reference once the Json has been copied, as the copy would change
// too.
Json::Array& Json::array() {
  if (!isArray()) mValue = std::make_shared<Array>();
  auto& p = std::get<std::shared_ptr<Array>>(mValue);
  if (p.use_count() > 1) p = std::make_shared<Array>(*p);
  return *p;
}

Json::Object& Json::object() {
  if (!isObject()) mValue = std::make_shared<Object>();
  auto& p = std::get<std::shared_ptr<Object>>(mValue);
  if (p.use_count() > 1) p = std::make_shared<Object>(*p);
  return *p;
}

bool Json::contains(const std::string& vKey) const {
  return asObject().count(vKey) > 0;
}

// Looks up with find, so reading a missing key adds no member, unlike the non-const operator.
const Json& Json::operator[](const std::string& vKey) const {
  const auto& o = asObject();
  auto it = o.find(vKey);
  return it == o.end() ? kNull : it->second;
}

std::size_t Json::size() const {
  if (isArray()) return asArray().size();
  if (isObject()) return asObject().size();
  return 0;
}

bool Json::operator==(const Json& o) const {
  if (mValue.index() != o.mValue.index()) return false;
  // Contents are compared here, because the variant's own comparison would only compare the shared
  // pointers.
  if (isArray()) return asArray() == o.asArray();
  if (isObject()) return asObject() == o.asObject();
  return mValue == o.mValue;
}
