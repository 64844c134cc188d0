// The daemon is dbus-daemon with its session configuration; the stand-in registers its objects
// from the thread whose context then serves them, and owns NetworkManager's name before the test
// asks anything.
#include "FakeNetworkManager.h"

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Starts a private bus daemon and plays NetworkManager on it for a given map of device names and
// metered values. The constructor reads the daemon's address and process id, starts serve() on a
// thread and waits on a promise, which also carries a failed setup back to it. serve() then runs a
// GLib main loop that answers calls through two tables of callbacks, until the destructor quits
// the loop, joins the thread and stops the daemon. The order of the interfaces in this XML
// matters, since serve() picks them by position.
const char* kXml = R"(<node>
  <interface name="org.freedesktop.NetworkManager">
    <method name="GetDevices"><arg type="ao" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.NetworkManager.Device">
    <property name="Interface" type="s" access="read"/>
    <property name="Metered" type="u" access="read"/>
  </interface>
</node>)";

// Index 0 gives ".../Devices/1". The device list and the registration both use this, so each
// listed path has its object.
std::string devicePath(std::size_t vIndex) {
  return "/org/freedesktop/NetworkManager/Devices/" + std::to_string(vIndex + 1);
}

}  // namespace

FakeNetworkManager::FakeNetworkManager(std::map<std::string, unsigned> vDevices, bool vRunning)
    : mRunning(vRunning) {
  // The map is sorted by name, so the paths are numbered in that order, whatever order the caller
  // wrote.
  for (const auto& [name, metered] : vDevices) mDevices.push_back({name, metered});
  // With --fork the started command ends while the daemon lives on, so its process id is needed to
  // stop it. Both values go to descriptor 1, the address line first.
  FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!out) throw std::runtime_error("dbus-daemon cannot be started");
  char line[512] = {};
  if (std::fgets(line, sizeof line, out)) mAddress = line;
  if (std::fgets(line, sizeof line, out)) mDaemon = std::atoi(line);
  ::pclose(out);
  // fgets keeps the line's end, which is no part of the address.
  while (!mAddress.empty() && (mAddress.back() == '\n' || mAddress.back() == '\r'))
    mAddress.pop_back();
  if (mAddress.empty() || mDaemon <= 0) throw std::runtime_error("dbus-daemon gave no address");
  std::promise<void> ready;
  auto started = ready.get_future();
  mThread = std::thread([this, &ready] { serve(&ready); });
  try {
    started.get();
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the thread is joined and the
    // daemon stopped here; destroying a joinable std::thread would end the program.
    mThread.join();
    ::kill(mDaemon, SIGTERM);
    throw;
  }
}

FakeNetworkManager::~FakeNetworkManager() {
  g_main_loop_quit(mLoop);
  // The loop is released only after the thread that runs it has ended.
  mThread.join();
  g_main_loop_unref(mLoop);
  ::kill(mDaemon, SIGTERM);
}

void FakeNetworkManager::serve(std::promise<void>* vReady) {
  GMainContext* context = g_main_context_new();
  // GIO delivers calls to the context that is the thread's default when an object is registered,
  // so this must come before the registrations below.
  g_main_context_push_thread_default(context);
  mLoop = g_main_loop_new(context, FALSE);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      mAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, &error);
  if (!bus || !info) {
    vReady->set_exception(std::make_exception_ptr(std::runtime_error("no fake NetworkManager")));
    return;
  }
  GDBusInterfaceVTable manager{};
  manager.method_call = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant*, GDBusMethodInvocation* vCall, gpointer vSelf) {
    auto* self = static_cast<FakeNetworkManager*>(vSelf);
    GVariantBuilder paths;
    // The builder has its type from the start, so a map without devices still gives a valid empty
    // list.
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    for (std::size_t i = 0; i < self->mDevices.size(); ++i)
      g_variant_builder_add(&paths, "o", devicePath(i).c_str());
    g_dbus_method_invocation_return_value(vCall, g_variant_new("(ao)", &paths));
  };
  GDBusInterfaceVTable device{};
  device.get_property = [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* vProperty, GError**, gpointer vDevice) -> GVariant* {
    auto* d = static_cast<Device*>(vDevice);
    if (g_strcmp0(vProperty, "Interface") == 0) return g_variant_new_string(d->name.c_str());
    // The interface declares just two properties, so what is not "Interface" is "Metered".
    return g_variant_new_uint32(d->metered);
  };
  std::vector<guint> ids;
  ids.push_back(g_dbus_connection_register_object(bus, "/org/freedesktop/NetworkManager",
                                                  info->interfaces[0], &manager, this, nullptr,
                                                  nullptr));
  // GLib keeps the address of each element, so mDevices must not grow or move while the objects
  // are registered.
  for (std::size_t i = 0; i < mDevices.size(); ++i)
    ids.push_back(g_dbus_connection_register_object(bus, devicePath(i).c_str(), info->interfaces[1],
                                                    &device, &mDevices[i], nullptr, nullptr));
  // Requested after the registrations, so whoever finds the name finds the objects too. When not
  // running, the bus works but this name is not requested on it.
  GVariant* owned =
      !mRunning ? nullptr
                : g_dbus_connection_call_sync(
                      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", g_variant_new("(su)", "org.freedesktop.NetworkManager", 0u),
                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  if (owned) g_variant_unref(owned);
  // This lets the constructor return. A call that arrives before the loop runs waits in the
  // context.
  vReady->set_value();
  g_main_loop_run(mLoop);
  // The objects go before the connection closes, while the devices they point to still exist.
  for (guint id : ids) g_dbus_connection_unregister_object(bus, id);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  g_dbus_node_info_unref(info);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}
