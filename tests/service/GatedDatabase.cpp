// Statements wait at the gate before they reach the server.
#include "GatedDatabase.h"

void GatedDatabase::Gate::openUp() {
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
}

std::vector<Database::Row> GatedDatabase::query(std::string_view vSql,
                                                const std::vector<Value>& vParams) {
  ++mGate.arrived;
  {
    std::unique_lock lock(mGate.mutex);
    mGate.opened.wait(lock, [&] { return mGate.open; });
  }
  ++mGate.statements;
  return mDb.query(vSql, vParams);
}
