-- wrk: every request asks for another code, so that no cache answers for
-- the renderer. Argument: the address up to the code, such as
-- "/barcode/code128.png?data=". Prints one line "RESULT requests/s p99-ms
-- errors requests" at the end.
local threads = 0
function setup(thread)
  thread:set("id", threads)
  threads = threads + 1
end

function init(args)
  prefix = args[1]
  counter = 0
end

function request()
  counter = counter + 1
  return wrk.format("GET", prefix .. string.format("KRT%d%07d", id, counter))
end

function done(summary, latency, requests)
  local errors = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.timeout
  io.write(string.format("RESULT %.1f %.3f %d %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(99) / 1000, errors, summary.requests))
end
