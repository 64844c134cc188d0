// A schema of the test's own on the PostgreSQL server that OVAN_TEST_POSTGRES names, dropped with
// everything in it at the end; the tests on PostgreSQL skip when no server is named.
#pragma once

#include <string>

class PostgresSchema {
 public:
  // The server's connection text, or empty when OVAN_TEST_POSTGRES is not set.
  static std::string server();

  explicit PostgresSchema(std::string vServer);
  ~PostgresSchema();
  PostgresSchema(const PostgresSchema&) = delete;
  PostgresSchema& operator=(const PostgresSchema&) = delete;

  // A connection text whose statements find their tables in this schema.
  const std::string& connection() const { return mConnection; }

 private:
  std::string mServer;
  std::string mName;
  std::string mConnection;
};
