-- wrk's requests for the service benchmark: each request is one command with a token of its own,
-- a (parent, second) pair that no request used before, for as many parents as the file holds.
-- The same script drives the yardstick server, so that both read the same bytes.
-- Environment: OVAN_BENCH_DATA (the file service_load --prepare wrote), OVAN_BENCH_MODE
-- (AccountSync, ResultSync or ResultSyncWrite), OVAN_BENCH_BASE (the first second to use),
-- OVAN_BENCH_THREADS (wrk's thread count).
local data = dofile(os.getenv("OVAN_BENCH_DATA"))
local mode = os.getenv("OVAN_BENCH_MODE")
local base = tonumber(os.getenv("OVAN_BENCH_BASE"))
local threadCount = tonumber(os.getenv("OVAN_BENCH_THREADS"))
local threads = {}
local parentList = {}
for parent, child in data.parents:gmatch("(%d+) (%d+)") do
  table.insert(parentList, {parent, child})
end

function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end

-- Globals of each thread, which done() reads back.
mine, parents, count, bad, headers = nil, 0, 0, 0, nil

function init(args)
  -- Each thread has parents of its own, so that no two threads use one parent's seconds.
  mine = {}
  local last = mode == "AccountSync" and #parentList or data.lists
  for i = id + 1, last, threadCount do
    table.insert(mine, parentList[i])
  end
  parents = #mine
  count = 0
  bad = 0
  headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
end

local function encodedStamp(n)
  -- A later time for each write, URL-encoded as the list holds it (25 characters).
  return (os.date("!%Y-%m-%d %H:%M:%S", 1735689600 + n):gsub(" ", "%%20"):gsub(":", "%%3A"))
end

function request()
  local n = #mine
  local parent = mine[count % n + 1]
  local second = base + math.floor(count / n)
  local token = data.token[second - data.first + 1]
  count = count + 1
  local body = "xNow=" .. second .. "&xToken=" .. token .. "&parent_id=" .. parent[1] ..
      "&Command=" .. (mode == "AccountSync" and "AccountSync" or "ResultSync")
  if mode == "ResultSync" then
    body = body .. "&child_id=" .. parent[2] .. "&" .. data.list
  elseif mode == "ResultSyncWrite" then
    -- One entry newer than before: the stamp of entry count % 160 moves on.
    local at = data.stamp[count % #data.stamp + 1]
    body = body .. "&child_id=" .. parent[2] .. "&" .. data.list:sub(1, at) ..
        encodedStamp(count) .. data.list:sub(at + 26)
  end
  return wrk.format("POST", "/webService/default/index", headers, body)
end

function response(status, _, body)
  if status ~= 200 or not body:find('"status":"success"', 1, true) then
    bad = bad + 1
  end
end

function done(summary, latency, _)
  local rounds, notSuccess = 0, 0
  for _, t in ipairs(threads) do
    local n = t:get("count") or 0
    local p = t:get("parents") or 0
    if p > 0 then rounds = math.max(rounds, math.ceil(n / p)) end
    notSuccess = notSuccess + (t:get("bad") or 0)
  end
  local e = summary.errors
  io.write(string.format(
      "figures %.0f req/s p50 %.3f ms p99 %.3f ms errors %d not-success %d rounds %d\n",
      summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
      latency:percentile(99) / 1000, e.connect + e.read + e.write + e.status + e.timeout,
      notSuccess, rounds))
end
