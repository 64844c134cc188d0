// The PostgreSQL connection: after the server drops it, the next statement finds a new session
// with the same settings.
#include "PostgresDatabase.h"
#include "PostgresSchema.h"

#include <gtest/gtest.h>

namespace {

TEST(PostgresDatabaseTest, ASessionDroppedByTheServerComesBackWithItsSettings) {
  std::string server = PostgresSchema::server();
  if (server.empty()) GTEST_SKIP() << "OVAN_TEST_POSTGRES is not set";
  PostgresDatabase db(server, "SET enable_seqscan = off");
  auto setting = [&] {
    return db.query("SELECT current_setting($1)", {std::string("enable_seqscan")});
  };
  ASSERT_EQ(setting()[0][0], "off");
  std::string pid = *db.query("SELECT pg_backend_pid()", {})[0][0];
  PostgresDatabase(server).query("SELECT pg_terminate_backend($1::int)", {pid});
  // The statement that meets the dropped connection fails; the one after it reconnects.
  try {
    setting();
  } catch (const Database::Failure&) {
  }
  auto after = setting();
  EXPECT_EQ(after[0][0], "off");
  EXPECT_NE(*db.query("SELECT pg_backend_pid()", {})[0][0], pid);
}

}  // namespace
