// A batch goes out as one upsert of the rows of all its requests, given as arrays; when it fails,
// each request of it is tried alone, so that one request's failure (a child deleted meanwhile)
// stays its own.
#include "ResultBatcher.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <string_view>

namespace {

// One element of a PostgreSQL array literal, quoted, so that any text reads back as it was.
void appendElement(std::string& vArray, std::string_view vText) {
  vArray += vArray.size() > 1 ? ",\"" : "\"";
  for (char c : vText) {
    if (c == '"' || c == '\\') vArray += '\\';
    vArray += c;
  }
  vArray += '"';
}

}  // namespace

ResultBatcher::ResultBatcher(ConnectionPool::Factory vFactory, std::size_t vWriters)
    : mFactory(std::move(vFactory)),
      mQueue(
          vWriters,
          [this](std::unique_ptr<Database>& db, std::vector<Job>& batch) { runBatch(db, batch); },
          [](const std::vector<Job>& batch, const Job&) {
            std::size_t rows = 0;
            for (const Job& job : batch) rows += job.entries->size();
            return rows < kBatchRows;
          }) {}

ResultBatcher::Outcome ResultBatcher::write(std::int64_t vChildId,
                                            const std::vector<const ResultEntry*>& vEntries,
                                            std::int64_t vReadVersion, std::int64_t vNewVersion,
                                            std::int64_t vSyncedAt) {
  if (vEntries.empty()) return {};
  Job job{vChildId, &vEntries, vReadVersion, vNewVersion, vSyncedAt, {}};
  auto outcome = job.outcome.get_future();
  mQueue.push(std::move(job));
  return outcome.get();
}

std::size_t ResultBatcher::waiting() {
  return mQueue.waiting();
}

void ResultBatcher::runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch) {
  // Without a connection no request of the batch can be written; trying each alone would only
  // wait for the server once more for each.
  if (!vDb) {
    try {
      vDb = mFactory();
    } catch (...) {
      for (Job& job : vBatch) job.outcome.set_exception(std::current_exception());
      return;
    }
  }
  try {
    auto outcomes = upsert(*vDb, vBatch);
    for (std::size_t i = 0; i < vBatch.size(); ++i) vBatch[i].outcome.set_value(outcomes[i]);
    return;
  } catch (...) {
    if (vBatch.size() == 1) {
      vBatch[0].outcome.set_exception(std::current_exception());
      return;
    }
  }
  for (Job& job : vBatch) {
    std::vector<Job> alone;
    alone.push_back(std::move(job));
    runBatch(vDb, alone);
  }
}

std::vector<ResultBatcher::Outcome> ResultBatcher::upsert(Database& vDb, std::vector<Job>& vBatch) {
  // One row per child and guid: where two requests of the batch write the same one, the newer
  // entry goes (the earlier request on a tie), and the other request sees it was not written,
  // as when the two had come one after the other.
  struct Row {
    const ResultEntry* entry;
    std::size_t job;
  };
  using Rows = std::map<std::pair<std::int64_t, std::string_view>, Row>;
  Rows rows;
  std::vector<Rows::const_iterator> order;
  for (std::size_t j = 0; j < vBatch.size(); ++j)
    for (const ResultEntry* e : *vBatch[j].entries) {
      auto [it, added] = rows.try_emplace({vBatch[j].child, e->guid}, Row{e, j});
      if (added)
        order.push_back(it);
      else if (e->timestamp > it->second.entry->timestamp)
        it->second = Row{e, j};
    }
  std::string children = "{", guids = "{", scores = "{", percents = "{", stamps = "{", stars = "{";
  for (auto it : order) {
    const ResultEntry& e = *it->second.entry;
    if (children.size() > 1) {
      children += ',';
      scores += ',';
      stars += ',';
    }
    children += std::to_string(it->first.first);
    appendElement(guids, e.guid);
    scores += std::to_string(e.has_score);
    appendElement(percents, e.percent);
    appendElement(stamps, e.timestamp);
    stars += std::to_string(e.star);
  }
  for (auto* array : {&children, &guids, &scores, &percents, &stamps, &stars}) *array += '}';
  // Each child's results version moves once, from the version its request read to its new one.
  // A child with two requests in the batch moves from neither's: each request knows only its own
  // entries. The children go in order of their ids, so that two batches lock them in one order.
  std::map<std::int64_t, std::size_t> firstJob;
  std::vector<bool> alone(vBatch.size(), true);
  for (std::size_t j = 0; j < vBatch.size(); ++j) {
    auto [it, added] = firstJob.try_emplace(vBatch[j].child, j);
    if (!added) alone[it->second] = alone[j] = false;
  }
  std::string ids = "{", reads = "{", news = "{";
  // The batch's requests came within moments of each other: the latest time stands for all.
  std::int64_t syncedAt = 0;
  for (const Job& job : vBatch) syncedAt = std::max(syncedAt, job.syncedAt);
  for (auto [child, j] : firstJob) {
    if (ids.size() > 1) {
      ids += ',';
      reads += ',';
      news += ',';
    }
    ids += std::to_string(child);
    reads += std::to_string(alone[j] ? vBatch[j].readVersion : std::int64_t{-1});
    news += std::to_string(vBatch[j].newVersion);
  }
  for (auto* array : {&ids, &reads, &news}) *array += '}';
  // The rows go in the order the requests gave them, so that new entries keep their order. A
  // version that another write moved meanwhile moves to the new one plus one, which tells the
  // request that its list is no longer the child's.
  auto rowsBack = vDb.query(
      "WITH w AS (INSERT INTO results AS r (child_id, guid, has_score, percent, stamp, star)"
      " SELECT * FROM unnest(CAST($1 AS BIGINT[]), CAST($2 AS TEXT[]), CAST($3 AS INTEGER[]),"
      " CAST($4 AS TEXT[]), CAST($5 AS TEXT[]), CAST($6 AS INTEGER[]))"
      " ON CONFLICT (child_id, guid) DO UPDATE SET has_score = excluded.has_score,"
      " percent = excluded.percent, stamp = excluded.stamp, star = excluded.star"
      " WHERE excluded.stamp > r.stamp RETURNING child_id, guid),"
      " v AS (UPDATE children c SET results_version = CASE WHEN c.results_version = n.old"
      " THEN n.new ELSE n.new + 1 END, synced_at = CASE WHEN c.synced_at < $10 THEN $10"
      " ELSE c.synced_at END FROM unnest(CAST($7 AS BIGINT[]), CAST($8 AS BIGINT[]),"
      " CAST($9 AS BIGINT[])) AS n(id, old, new) WHERE c.id = n.id"
      " RETURNING c.id, c.results_version)"
      " SELECT 0, child_id, guid FROM w"
      " UNION ALL SELECT 1, id, CAST(results_version AS TEXT) FROM v",
      {children, guids, scores, percents, stamps, stars, ids, reads, news, syncedAt});
  std::vector<Outcome> outcomes(vBatch.size());
  auto number = [](const std::optional<std::string>& v, std::int64_t& out) {
    return v && std::from_chars(v->data(), v->data() + v->size(), out).ec == std::errc();
  };
  for (const auto& row : rowsBack) {
    std::int64_t child = 0;
    if (row.size() < 3 || !row[0] || !row[2] || !number(row[1], child)) continue;
    if (*row[0] == "0") {
      auto it = rows.find({child, *row[2]});
      if (it != rows.end()) ++outcomes[it->second.job].written;
      continue;
    }
    std::int64_t version = 0;
    auto job = firstJob.find(child);
    if (job != firstJob.end() && alone[job->second] && number(row[2], version))
      outcomes[job->second].moved = version == vBatch[job->second].newVersion;
  }
  return outcomes;
}
