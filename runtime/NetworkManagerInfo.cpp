// Two calls per ask, each bounded: the device list, then each device's properties. Any failure
// (no bus, no NetworkManager, an answer of another shape) leaves the interface out.
#include "NetworkManagerInfo.h"

#include <gio/gio.h>

namespace {

// The limit holds per call, so waits add up: a list of three devices means up to four calls, or
// about 2 s waiting for replies.
constexpr int kTimeoutMs = 500;
constexpr const char* kService = "org.freedesktop.NetworkManager";

// NMMetered: 0 unknown, 1 yes, 2 no, 3 guess-yes, 4 guess-no.
enum { MeteredYes = 1, MeteredNo = 2, MeteredGuessYes = 3, MeteredGuessNo = 4 };

// Returns null on failure; otherwise the caller owns one reference, to the shared system bus or to
// a connection of its own. The message-bus flag makes GDBus register with the bus, without which
// it routes no calls.
GDBusConnection* connect(const std::string& vBus) {
  GError* error = nullptr;
  GDBusConnection* bus =
      vBus.empty()
          ? g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error)
          : g_dbus_connection_new_for_address_sync(
                vBus.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return bus;
}

// GDBus checks the answer against vReply and reports a mismatch as an error, so a non-null result
// can be unpacked with a fixed format string. The no-auto-start flag keeps a mere question from
// starting the service.
GVariant* call(GDBusConnection* vBus, const char* vPath, const char* vInterface,
               const char* vMethod, GVariant* vArgs, const char* vReply) {
  GError* error = nullptr;
  GVariant* r = g_dbus_connection_call_sync(vBus, kService, vPath, vInterface, vMethod, vArgs,
                                            G_VARIANT_TYPE(vReply), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                            kTimeoutMs, nullptr, &error);
  if (error) g_error_free(error);
  return r;
}

}  // namespace

std::map<std::string, bool> NetworkManagerInfo::metered(const std::string& vBus) {
  std::map<std::string, bool> out;
  GDBusConnection* bus = connect(vBus);
  if (!bus) return out;
  GVariant* devices =
      call(bus, "/org/freedesktop/NetworkManager", kService, "GetDevices", nullptr, "(ao)");
  if (devices) {
    GVariantIter* paths = nullptr;
    g_variant_get(devices, "(ao)", &paths);
    const char* path = nullptr;
    // path points into devices, which must therefore live until the loop ends.
    while (g_variant_iter_loop(paths, "&o", &path)) {
      GVariant* props =
          call(bus, path, "org.freedesktop.DBus.Properties", "GetAll",
               g_variant_new("(s)", "org.freedesktop.NetworkManager.Device"), "(a{sv})");
      if (!props) continue;
      GVariant* dict = g_variant_get_child_value(props, 0);
      const char* name = nullptr;
      guint32 metered = 0;
      // name points into dict; using it as a map key copies it before dict is released.
      if (g_variant_lookup(dict, "Interface", "&s", &name) &&
          g_variant_lookup(dict, "Metered", "u", &metered)) {
        // A state of 0 matches neither test and adds no entry, which hostInterfaces turns into an
        // empty optional.
        if (metered == MeteredYes || metered == MeteredGuessYes) out[name] = true;
        if (metered == MeteredNo || metered == MeteredGuessNo) out[name] = false;
      }
      g_variant_unref(dict);
      g_variant_unref(props);
    }
    g_variant_iter_free(paths);
    g_variant_unref(devices);
  }
  g_object_unref(bus);
  return out;
}
