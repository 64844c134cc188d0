// A batch goes out as one upsert of the rows of all its requests, given as arrays; when it fails,
// each request of it is tried alone, so that one request's failure (a child deleted meanwhile)
// stays its own.
#include "ResultBatcher.h"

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

std::size_t ResultBatcher::write(std::int64_t vChildId,
                                 const std::vector<const ResultEntry*>& vEntries) {
  if (vEntries.empty()) return 0;
  Job job{vChildId, &vEntries, {}};
  auto written = job.written.get_future();
  mQueue.push(std::move(job));
  return written.get();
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
      for (Job& job : vBatch) job.written.set_exception(std::current_exception());
      return;
    }
  }
  try {
    auto written = upsert(*vDb, vBatch);
    for (std::size_t i = 0; i < vBatch.size(); ++i) vBatch[i].written.set_value(written[i]);
    return;
  } catch (...) {
    if (vBatch.size() == 1) {
      vBatch[0].written.set_exception(std::current_exception());
      return;
    }
  }
  for (Job& job : vBatch) {
    std::vector<Job> alone;
    alone.push_back(std::move(job));
    runBatch(vDb, alone);
  }
}

std::vector<std::size_t> ResultBatcher::upsert(Database& vDb, std::vector<Job>& vBatch) {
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
  // The rows go in the order the requests gave them, so that new entries keep their order.
  auto written = vDb.query(
      "INSERT INTO results AS r (child_id, guid, has_score, percent, stamp, star)"
      " SELECT * FROM unnest(CAST($1 AS BIGINT[]), CAST($2 AS TEXT[]), CAST($3 AS INTEGER[]),"
      " CAST($4 AS TEXT[]), CAST($5 AS TEXT[]), CAST($6 AS INTEGER[]))"
      " ON CONFLICT (child_id, guid) DO UPDATE SET has_score = excluded.has_score,"
      " percent = excluded.percent, stamp = excluded.stamp, star = excluded.star"
      " WHERE excluded.stamp > r.stamp RETURNING child_id, guid",
      {children, guids, scores, percents, stamps, stars});
  std::vector<std::size_t> counts(vBatch.size(), 0);
  for (const auto& row : written) {
    std::int64_t child = 0;
    if (row.size() < 2 || !row[0] || !row[1] ||
        std::from_chars(row[0]->data(), row[0]->data() + row[0]->size(), child).ec != std::errc())
      continue;
    auto it = rows.find({child, *row[1]});
    if (it != rows.end()) ++counts[it->second.job];
  }
  return counts;
}
