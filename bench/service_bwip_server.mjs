// The peer of bench/service_vs_bwip.sh: bwip-js's documented Node server, one
// worker process per core (its cluster example). PNG through its own request
// handler at /?bcid=...; SVG, which that handler does not make, through its
// toSVG at /svg?bcid=...&text=... Arguments: the port. BWIP_DIR names the
// folder whose node_modules holds bwip-js.
import cluster from "node:cluster";
import http from "node:http";
import os from "node:os";
import { createRequire } from "node:module";

const require = createRequire(process.env.BWIP_DIR + "/node_modules/");
const bwipjs = require("bwip-js");
const port = Number(process.argv[2]);

if (cluster.isPrimary) {
  for (let i = 0; i < os.availableParallelism(); i++) cluster.fork();
} else {
  http
    .createServer((request, response) => {
      if (request.url.startsWith("/?bcid=")) return bwipjs.request(request, response);
      if (request.url.startsWith("/svg?")) {
        const query = new URL(request.url, "http://localhost").searchParams;
        try {
          const svg = bwipjs.toSVG({ bcid: query.get("bcid"), text: query.get("text") });
          response.writeHead(200, { "Content-Type": "image/svg+xml" });
          return response.end(svg);
        } catch (error) {
          response.writeHead(400, { "Content-Type": "text/plain" });
          return response.end(String(error));
        }
      }
      response.writeHead(404);
      response.end();
    })
    .listen(port, "127.0.0.1");
}
