// Typed reads of signal data; a read of the wrong kind gives the empty value of that kind.
#include "Value.h"

namespace {
const std::string kNoText;
const Bytes kNoBytes;
const Json kNoJson;
}  // namespace

const std::string& Value::asText() const {
  return isText() ? std::get<std::string>(mValue) : kNoText;
}

const Bytes& Value::asBytes() const {
  return isBytes() ? *std::get<std::shared_ptr<const Bytes>>(mValue) : kNoBytes;
}

const Json& Value::asJson() const {
  return isJson() ? std::get<Json>(mValue) : kNoJson;
}
