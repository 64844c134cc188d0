// The schema has a random name, so that test runs sharing a server never meet.
#include "PostgresSchema.h"

#include "Crypto.h"
#include "PostgresDatabase.h"

#include <cstdlib>

std::string PostgresSchema::server() {
  const char* server = std::getenv("OVAN_TEST_POSTGRES");
  return server ? server : "";
}

PostgresSchema::PostgresSchema(std::string vServer)
    : mServer(std::move(vServer)), mName("t_" + Crypto::toHex(Crypto::randomBytes(6))) {
  PostgresDatabase(mServer).executeScript("CREATE SCHEMA " + mName);
  mConnection = mServer + (mServer.find('?') == std::string::npos ? "?" : "&") +
                "options=-csearch_path%3D" + mName;
}

PostgresSchema::~PostgresSchema() {
  try {
    PostgresDatabase(mServer).executeScript("DROP SCHEMA " + mName + " CASCADE");
  } catch (const Database::Failure&) {
    // The server went away; its throwaway cluster goes with it.
  }
}
