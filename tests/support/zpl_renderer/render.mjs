// Draws every ^XA...^XZ label of a ZPL file as a PNG file with zpl-renderer-js,
// a renderer that has nothing to do with this project:
//   node render.mjs RENDERER_FOLDER FILE.zpl WIDTH_MM HEIGHT_MM DOTS_PER_MM OUT_PREFIX
// writes OUT_PREFIX-0.png, OUT_PREFIX-1.png, ... and prints how many.
import fs from "node:fs";
import { createRequire } from "node:module";

const [, , folder, file, width, height, dotsPerMm, prefix] = process.argv;
// The package lives in the test setup's own folder, not beside this script.
const require = createRequire(`${folder}/`);
const { api } = await require("zpl-renderer-js").ready;
const zpl = fs.readFileSync(file, "utf8");
const pngs = await api.zplToBase64MultipleAsync(zpl, Number(width), Number(height), Number(dotsPerMm));
pngs.forEach((png, k) => fs.writeFileSync(`${prefix}-${k}.png`, Buffer.from(png, "base64")));
console.log(pngs.length);
