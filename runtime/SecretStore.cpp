// The service is asked on a thread of its own, so that a bus that never answers costs the start
// at most the wait; a late answer is dropped.
#include "SecretStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <future>
#include <thread>

namespace {
// The one attribute, "key", is what the lookup, store and clear calls below match items by. Each
// passes the name and its value, then a null that ends the argument list.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "org.ovan.Player",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}
}  // namespace

SecretStore::SecretStore(int vWaitMs) {
  // Constructor and thread share the promise, so a thread that outlives the wait still sets its
  // answer in live memory.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> ready = answer->get_future();
  std::thread([answer] {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    bool ok = service != nullptr && error == nullptr;
    if (error) g_error_free(error);
    if (service) g_object_unref(service);
    answer->set_value(ok);
  }).detach();
  // A timeout ends the condition before get(), which would otherwise block until the thread
  // answers.
  mAvailable = ready.wait_for(std::chrono::milliseconds(vWaitMs)) == std::future_status::ready &&
               ready.get();
}

std::optional<std::string> SecretStore::get(const std::string& vKey) {
  if (!mAvailable) return std::nullopt;
  GError* error = nullptr;
  gchar* v = secret_password_lookup_sync(schema(), nullptr, &error, "key", vKey.c_str(), nullptr);
  if (error) g_error_free(error);
  // Null stands for a failed call as well as for a key with no secret; callers see the same empty
  // result.
  if (!v) return std::nullopt;
  // The text is copied before libsecret's own buffer is released.
  std::string out(v);
  secret_password_free(v);
  return out;
}

bool SecretStore::set(const std::string& vKey, const std::string& vValue) {
  if (!mAvailable) return false;
  GError* error = nullptr;
  // The label is for people to read; lookups go by the attribute alone.
  std::string label = "Ovan " + vKey;
  gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), vValue.c_str(),
                                 nullptr, &error, "key", vKey.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok;
}

void SecretStore::remove(const std::string& vKey) {
  if (!mAvailable) return;
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "key", vKey.c_str(), nullptr);
  if (error) g_error_free(error);
}
