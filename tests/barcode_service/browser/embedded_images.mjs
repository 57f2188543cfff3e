// A page of another origin (its own loopback server) embeds barcodes of the
// service by <img>; headless Chromium shows it and saves a screenshot.
// Arguments: the service's port, the screenshot's file. Prints what the page
// saw of each image as JSON.
import http from "node:http";
import { createRequire } from "node:module";

const require = createRequire(process.env.PUPPETEER_DIR + "/node_modules/");
const puppeteer = require("puppeteer-core");

const [servicePort, screenshot] = process.argv.slice(2);
// Another origin: 127.0.0.2 and a port of its own.
const service = `http://127.0.0.1:${servicePort}`;
const page_html = `<!doctype html>
<html><head><meta charset="utf-8"><title>Herbarium labels</title>
<style>body { font-family: sans-serif; background: #fff; margin: 24px }
figure { display: inline-block; margin: 16px; text-align: center }</style></head>
<body><h1>Specimen labels</h1>
<figure><img id="code128" src="${service}/barcode/code128.png?data=KRT000417&dpi=300" alt="Code 128"><figcaption>Code 128 PNG</figcaption></figure>
<figure><img id="qr" src="${service}/barcode/qr.svg?data=KRT000418&module_width=1" alt="QR Code"><figcaption>QR Code SVG</figcaption></figure>
<figure><img id="code39" src="${service}/barcode/code39.svgz?data=KRT000419&module_width=0.5" alt="Code 39"><figcaption>Code 39 SVGZ</figcaption></figure>
</body></html>`;

const origin = http.createServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  response.end(page_html);
});
await new Promise((resolve) => origin.listen(0, "127.0.0.2", resolve));
const pageAddress = `http://127.0.0.2:${origin.address().port}/labels.html`;

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--force-device-scale-factor=1"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 600 });
  const answers = [];
  page.on("response", (response) => {
    if (response.url().startsWith(service)) answers.push({ url: response.url(), status: response.status() });
  });
  await page.goto(pageAddress, { waitUntil: "networkidle0", timeout: 30000 });
  const images = await page.$$eval("img", (elements) =>
    elements.map((image) => ({ id: image.id, complete: image.complete, width: image.naturalWidth, height: image.naturalHeight })),
  );
  await page.screenshot({ path: screenshot });
  console.log(JSON.stringify({ page: pageAddress, images, answers }));
} finally {
  await browser.close();
  origin.close();
}
