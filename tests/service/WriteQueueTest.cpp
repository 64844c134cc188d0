// The SQLite file's one writer: writes from many threads share transactions, a failing write is
// undone alone, and what was acknowledged is in the file.
#include "SqliteDatabase.h"
#include "TempFolder.h"
#include "WriteQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(WriteQueueTest, AFailingWriteIsUndoneAloneAndTheOthersAreCommitted) {
  TempFolder folder;
  auto file = folder.path() / "queue.db";
  constexpr int kWriters = 32;
  std::atomic<int> acknowledged{0};
  std::atomic<int> refused{0};
  {
    WriteQueue queue(std::make_unique<SqliteDatabase>(file));
    queue.run([](Database& db) {
      db.executeScript("CREATE TABLE t (n INTEGER NOT NULL UNIQUE, note TEXT NOT NULL)");
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
      threads.emplace_back([&, i] {
        try {
          queue.run([i](Database& db) {
            db.query("INSERT INTO t (n, note) VALUES ($1, $2)",
                     {std::int64_t{i}, std::string("first")});
            // Every fourth write breaks the unique rule after its first row went in: the row
            // must go with it.
            if (i % 4 == 3)
              db.query("INSERT INTO t (n, note) VALUES ($1, $2)",
                       {std::int64_t{i}, std::string("clash")});
          });
          ++acknowledged;
        } catch (const Database::Failure&) {
          ++refused;
        }
      });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(acknowledged.load(), kWriters - kWriters / 4);
  EXPECT_EQ(refused.load(), kWriters / 4);
  SqliteDatabase db(file);
  auto rows = db.query("SELECT n FROM t ORDER BY n", {});
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kWriters - kWriters / 4));
  for (const auto& row : rows) EXPECT_NE(std::stoi(*row[0]) % 4, 3) << *row[0];
}

}  // namespace
