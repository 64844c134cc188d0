// Families kept by parent, in shards with a lock and a count of writes each; room is made by
// dropping a family picked at random, as the result lists do.
#include "FamilyCache.h"

#include <algorithm>

namespace {

// A slot's own cost beside its strings: the map's node, the family's control block and the key.
constexpr std::size_t kFamilySlotBytes = 160;

std::size_t heapBytes(const std::string& vText) {
  // A short text lives inside its string.
  return vText.capacity() > 15 ? vText.capacity() + 1 : 0;
}

}  // namespace

// The budget is split evenly over the 64 shards: 64,000 bytes leave 1,000 to each. A total below
// 64 rounds down to 0, which turns keeping off just as 0 itself does.
FamilyCache::FamilyCache(std::size_t vBudgetBytes) : mShardBudget(vBudgetBytes / kShards) {
  for (std::size_t i = 0; i < kShards; ++i)
    mShards[i].keys = RandomKeys(static_cast<unsigned>(i + 1));
}

FamilyCache::Shard& FamilyCache::shardOf(std::int64_t vParentId) const {
  // The cast lets a negative number serve as an index too: parent 130 goes to shard 2, and -1 to
  // shard 63.
  return mShards[static_cast<std::uint64_t>(vParentId) % kShards];
}

std::size_t FamilyCache::sizeOf(const Store::Parent& vFamily) {
  std::size_t size = kFamilySlotBytes + heapBytes(vFamily.email) + heapBytes(vFamily.sealedDigest) +
                     (vFamily.sealedTemporary ? heapBytes(*vFamily.sealedTemporary) : 0) +
                     vFamily.children.capacity() * sizeof(Store::Child);
  for (const auto& c : vFamily.children) size += heapBytes(c.fullName);
  return size;
}

FamilyCache::Family FamilyCache::find(std::int64_t vParentId) const {
  if (mShardBudget == 0) return nullptr;
  Shard& shard = shardOf(vParentId);
  std::lock_guard guard(shard.lock);
  auto it = shard.slots.find(vParentId);
  // The caller gets its own share of the family, which stays valid after the slot is replaced or
  // dropped.
  return it == shard.slots.end() ? nullptr : it->second.family;
}

std::uint64_t FamilyCache::ticket(std::int64_t vParentId) const {
  Shard& shard = shardOf(vParentId);
  std::lock_guard guard(shard.lock);
  return shard.writes;
}

void FamilyCache::keep(std::uint64_t vTicket, Store::Parent vFamily) {
  if (mShardBudget == 0) return;
  std::int64_t id = vFamily.id;
  vFamily.children.shrink_to_fit();
  auto family = std::make_shared<const Store::Parent>(std::move(vFamily));
  Shard& shard = shardOf(id);
  std::lock_guard guard(shard.lock);
  // The count belongs to the shard, so a write to a neighbour voids the ticket as well: with
  // ticket 7, a write of parent 67 makes the count 8, and a read of parent 3 is not kept.
  if (shard.writes != vTicket) return;
  put(shard, id, std::move(family));
}

void FamilyCache::added(Store::Parent vNewParent) {
  if (mShardBudget == 0) return;
  std::int64_t id = vNewParent.id;
  auto family = std::make_shared<const Store::Parent>(std::move(vNewParent));
  Shard& shard = shardOf(id);
  std::lock_guard guard(shard.lock);
  ++shard.writes;
  put(shard, id, std::move(family));
}

void FamilyCache::addChild(std::int64_t vParentId, Store::Child vChild) {
  changeChildren(vParentId, [&](std::vector<Store::Child>& vChildren) {
    // Children are listed by number, as the file lists them.
    auto at = std::lower_bound(
        vChildren.begin(), vChildren.end(), vChild.id,
        [](const Store::Child& vKept, std::int64_t vId) { return vKept.id < vId; });
    // With children 3, 7 and 9 kept, 8 goes in before 9, while a second report of 7 changes
    // nothing.
    if (at == vChildren.end() || at->id != vChild.id) vChildren.insert(at, std::move(vChild));
  });
}

void FamilyCache::removeChild(std::int64_t vParentId, std::int64_t vChildId) {
  changeChildren(vParentId, [&](std::vector<Store::Child>& vChildren) {
    std::erase_if(vChildren, [&](const Store::Child& c) { return c.id == vChildId; });
  });
}

// vChange runs with the shard locked and must not call back into the cache, since the mutex is not
// recursive.
void FamilyCache::changeChildren(std::int64_t vParentId,
                                 const std::function<void(std::vector<Store::Child>&)>& vChange) {
  if (mShardBudget == 0) return;
  Shard& shard = shardOf(vParentId);
  std::lock_guard guard(shard.lock);
  // Counted even when the parent is not kept: a read under way may hold the children as they were
  // before this write, and its keep has to fail.
  ++shard.writes;
  auto it = shard.slots.find(vParentId);
  if (it == shard.slots.end()) return;
  // A family handed out stays as it was for whoever holds it.
  Store::Parent changed = *it->second.family;
  vChange(changed.children);
  put(shard, vParentId, std::make_shared<const Store::Parent>(std::move(changed)));
}

void FamilyCache::drop(std::int64_t vParentId) {
  if (mShardBudget == 0) return;
  Shard& shard = shardOf(vParentId);
  std::lock_guard guard(shard.lock);
  ++shard.writes;
  auto it = shard.slots.find(vParentId);
  if (it != shard.slots.end()) remove(shard, it);
}

void FamilyCache::put(Shard& vShard, std::int64_t vParentId, Family vFamily) {
  std::size_t size = sizeOf(*vFamily);
  auto [it, fresh] = vShard.slots.try_emplace(vParentId);
  if (fresh) {
    it->second.place = vShard.keys.add(vParentId);
  } else {
    // The old size leaves the total before the new one enters: with 900 bytes in the shard, a
    // family growing from 200 to 400 gives 1,100, and a budget of 1,000 starts the loop below.
    vShard.bytes -= it->second.bytes;
  }
  it->second.family = std::move(vFamily);
  it->second.bytes = size;
  vShard.bytes += size;
  // The family just put in can be picked as well, and one larger than the shard's budget does not
  // stay.
  while (vShard.bytes > mShardBudget && !vShard.keys.empty()) {
    std::int64_t victim = vShard.keys.pick();
    remove(vShard, vShard.slots.find(victim));
  }
}

void FamilyCache::remove(Shard& vShard, std::unordered_map<std::int64_t, Slot>::iterator vAt) {
  vShard.bytes -= vAt->second.bytes;
  std::size_t place = vAt->second.place;
  // The key handed back is recorded at the freed place. The erase comes last, since operator[]
  // would make an empty slot anew if that key were the parent being removed.
  vShard.slots[vShard.keys.remove(place)].place = place;
  vShard.slots.erase(vAt);
}

std::size_t FamilyCache::bytes() const {
  std::size_t total = 0;
  for (const Shard& shard : mShards) {
    // One shard is locked at a time, so under concurrent writes the sum mixes slightly different
    // moments.
    std::lock_guard guard(shard.lock);
    total += shard.bytes;
  }
  return total;
}
