// The readers share one queue of ids; each takes what has gathered and answers every request from
// the one result.
#include "ReadBatcher.h"

#include <charconv>
#include <unordered_map>

ReadBatcher::ReadBatcher(ConnectionPool::Factory vFactory, std::string vSql, std::size_t vReaders)
    : mFactory(std::move(vFactory)),
      mSql(std::move(vSql)),
      mQueue(
          vReaders,
          [this](std::unique_ptr<Database>& db, std::vector<Job>& batch) { runBatch(db, batch); },
          [](const std::vector<Job>& batch, const Job&) { return batch.size() < kMaxBatch; }) {}

ReadBatcher::Rows ReadBatcher::read(std::int64_t vId) {
  Job job{vId, {}};
  // Taken before the push, which moves the job and its promise away.
  auto rows = job.rows.get_future();
  mQueue.push(std::move(job));
  return rows.get();
}

std::size_t ReadBatcher::waiting() {
  return mQueue.waiting();
}

void ReadBatcher::runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch) {
  Rows rows;
  try {
    // If the factory throws, vDb stays empty and a later batch tries again.
    if (!vDb) vDb = mFactory();
    // Ids 5, 9 and 5 give "{5,9,5}".
    std::string ids = "{";
    for (const Job& job : vBatch) {
      if (ids.size() > 1) ids += ',';
      ids += std::to_string(job.id);
    }
    ids += '}';
    rows = vDb->query(mSql, {ids});
  } catch (...) {
    auto error = std::current_exception();
    // Every waiting read gets the same failure, which its get() rethrows.
    for (Job& job : vBatch) job.rows.set_exception(error);
    return;
  }
  // Each id's rows, in the statement's order; an id asked for twice gets its rows twice.
  std::unordered_map<std::int64_t, Rows> byId;
  // Entries exist only for ids asked for, so the lookup below drops rows of other ids.
  for (Job& job : vBatch) byId.try_emplace(job.id);
  for (auto& row : rows) {
    std::int64_t id = 0;
    const std::string* key = row.empty() || !row[0] ? nullptr : &*row[0];
    if (!key || std::from_chars(key->data(), key->data() + key->size(), id).ec != std::errc())
      continue;
    auto it = byId.find(id);
    if (it != byId.end()) it->second.push_back(std::move(row));
  }
  // Counts the jobs still to be answered for each id. With 5 asked for twice, the first job leaves
  // 1 and gets a copy; the second leaves 0 and takes the rows themselves. An id without rows gets
  // an empty list.
  std::unordered_map<std::int64_t, std::size_t> left;
  for (const Job& job : vBatch) ++left[job.id];
  for (Job& job : vBatch) {
    Rows& mine = byId[job.id];
    job.rows.set_value(--left[job.id] == 0 ? std::move(mine) : mine);
  }
}
