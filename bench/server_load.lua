-- wrk script for bench/server_load.sh: cycles through the queries of
-- QM_QUERIES (one a line, "#" lines skipped), asking ENDPOINT for each, and
-- prints requests per second and latency percentiles at the end.
local endpoint = os.getenv("QM_ENDPOINT") or "correct"
local file = os.getenv("QM_QUERIES") or "bench/server_queries.txt"

local function encode(s)
  return (s:gsub("[^%w%-%._~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

local paths = {}
for line in io.lines(file) do
  if line ~= "" and line:sub(1, 1) ~= "#" then
    if endpoint == "healthz" then
      -- The HTTP layer alone: no component, no query.
      paths[#paths + 1] = "/healthz"
    else
      paths[#paths + 1] = "/v1/" .. endpoint .. "?q=" .. encode(line)
    end
  end
end

local counter = 0
local threadIndex = 0

function setup(thread)
  thread:set("offset", threadIndex * 97)
  threadIndex = threadIndex + 1
end

function init()
  counter = offset or 0
end

function request()
  counter = counter + 1
  return wrk.format("GET", paths[(counter % #paths) + 1])
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.status + summary.errors.timeout
  io.write(string.format("endpoint: %s, queries: %d\n", endpoint, #paths))
  io.write(string.format("requests: %d in %.1f s, %.0f per second, errors: %d\n",
                         summary.requests, seconds, summary.requests / seconds, errors))
  io.write(string.format("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, p99.9 %.2f, max %.2f\n",
                         latency:percentile(50) / 1000, latency:percentile(90) / 1000,
                         latency:percentile(99) / 1000, latency:percentile(99.9) / 1000, latency.max / 1000))
end
