// A kept list is a packed text, a few bytes beside its fields' own, so that the lists of many
// children fit: ResultSync answers a child's whole list every time, and most lists do not change
// between two syncs.
#include "ResultCache.h"

#include <cstring>
#include <string_view>

namespace {

// What a kept list costs beside its packed text: the slot, the key and the list's own fields.
constexpr std::size_t kSlotBytes = 96;

void putCount(std::string& vOut, std::uint32_t vCount) {
  if (vCount < 0xff) {
    vOut += static_cast<char>(vCount);
    return;
  }
  vOut += '\xff';
  char bytes[sizeof vCount];
  std::memcpy(bytes, &vCount, sizeof vCount);
  vOut.append(bytes, sizeof bytes);
}

void putText(std::string& vOut, std::string_view vText) {
  putCount(vOut, static_cast<std::uint32_t>(vText.size()));
  vOut += vText;
}

void putInt(std::string& vOut, int vValue) {
  char bytes[sizeof vValue];
  std::memcpy(bytes, &vValue, sizeof vValue);
  vOut.append(bytes, sizeof bytes);
}

// Reads what pack wrote; the text is the cache's own, so a short one is a fault of the cache.
class Reader {
 public:
  explicit Reader(std::string_view vText) : mText(vText) {}
  bool done() const { return mAt >= mText.size(); }
  std::uint32_t count() {
    auto first = static_cast<unsigned char>(mText[mAt++]);
    if (first < 0xff) return first;
    std::uint32_t value = 0;
    std::memcpy(&value, mText.data() + mAt, sizeof value);
    mAt += sizeof value;
    return value;
  }
  std::string text() {
    std::uint32_t size = count();
    std::string out(mText.substr(mAt, size));
    mAt += size;
    return out;
  }
  int integer() {
    int value = 0;
    std::memcpy(&value, mText.data() + mAt, sizeof value);
    mAt += sizeof value;
    return value;
  }

 private:
  std::string_view mText;
  std::size_t mAt = 0;
};

}  // namespace

ResultCache::ResultCache(std::size_t vBudgetBytes) : mShardBudget(vBudgetBytes / kShards) {
  for (std::size_t i = 0; i < kShards; ++i)
    mShards[i].keys = RandomKeys(static_cast<unsigned>(i + 1));
}

ResultCache::Shard& ResultCache::shardOf(std::int64_t vChildId) const {
  return mShards[static_cast<std::uint64_t>(vChildId) % kShards];
}

std::shared_ptr<const ResultCache::List> ResultCache::find(std::int64_t vChildId) const {
  if (mShardBudget == 0) return nullptr;
  Shard& shard = shardOf(vChildId);
  std::lock_guard guard(shard.lock);
  auto it = shard.slots.find(vChildId);
  return it == shard.slots.end() ? nullptr : it->second.list;
}

void ResultCache::keep(std::int64_t vChildId, std::int64_t vVersion,
                       const std::vector<ResultEntry>& vList) {
  if (mShardBudget == 0) return;
  auto list = std::make_shared<List>();
  list->version = vVersion;
  list->entries = vList.size();
  list->packed = pack(vList);
  std::size_t size = list->packed.size() + kSlotBytes;
  if (size > mShardBudget) {
    drop(vChildId);
    return;
  }
  Shard& shard = shardOf(vChildId);
  std::lock_guard guard(shard.lock);
  auto [it, added] = shard.slots.try_emplace(vChildId);
  if (added) {
    it->second.place = shard.keys.add(vChildId);
  } else {
    shard.bytes -= it->second.list->packed.size() + kSlotBytes;
  }
  it->second.list = std::move(list);
  shard.bytes += size;
  // Many devices read their lists in turn: with more lists than room, dropping the oldest would
  // drop each list just before its next read, where a random one keeps a steady share of reads
  // served.
  while (shard.bytes > mShardBudget) {
    std::int64_t victim = shard.keys.pick();
    remove(shard, shard.slots.find(victim));
  }
}

void ResultCache::drop(std::int64_t vChildId) {
  if (mShardBudget == 0) return;
  Shard& shard = shardOf(vChildId);
  std::lock_guard guard(shard.lock);
  auto it = shard.slots.find(vChildId);
  if (it != shard.slots.end()) remove(shard, it);
}

void ResultCache::remove(Shard& vShard, std::unordered_map<std::int64_t, Slot>::iterator vAt) {
  vShard.bytes -= vAt->second.list->packed.size() + kSlotBytes;
  std::size_t place = vAt->second.place;
  vShard.slots[vShard.keys.remove(place)].place = place;
  vShard.slots.erase(vAt);
}

std::size_t ResultCache::bytes() const {
  std::size_t total = 0;
  for (const Shard& shard : mShards) {
    std::lock_guard guard(shard.lock);
    total += shard.bytes;
  }
  return total;
}

std::string ResultCache::pack(const std::vector<ResultEntry>& vList) {
  std::string out;
  std::size_t size = 0;
  for (const ResultEntry& e : vList)
    size += e.guid.size() + e.percent.size() + e.timestamp.size() + 3 + 2 * sizeof(int);
  out.reserve(size);
  for (const ResultEntry& e : vList) {
    putText(out, e.guid);
    putInt(out, e.has_score);
    putText(out, e.percent);
    putText(out, e.timestamp);
    putInt(out, e.star);
  }
  return out;
}

std::vector<ResultEntry> ResultCache::unpack(const List& vList) {
  std::vector<ResultEntry> out;
  out.reserve(vList.entries);
  Reader in(vList.packed);
  while (!in.done()) {
    ResultEntry& e = out.emplace_back();
    e.guid = in.text();
    e.has_score = in.integer();
    e.percent = in.text();
    e.timestamp = in.text();
    e.star = in.integer();
  }
  return out;
}
