// Lighthouse's accessibility audit of the page, in Debian's chromium: a
// score of 100 on the desktop and the mobile preset. (Its other scores vary
// with the machine: bench/web_lighthouse.mjs gives them as figures.)
// Usage: node lighthouse_test.mjs <folder with the built page>
import path from "node:path";
import { check, finish, serve } from "./harness.mjs";
import { audit } from "./lighthouse.mjs";

const webDir = path.resolve(process.argv[2] || "web");
const server = await serve(webDir);
try {
  for (const preset of ["desktop", "mobile"]) {
    const r = await audit(server.url, preset, ["accessibility"]);
    const score = Math.round(100 * r.scores.accessibility);
    check(score === 100, `Lighthouse ${preset}: accessibility ${score} of 100`, r.failing.join(", "));
  }
} finally {
  server.closeAllConnections();
  server.close();
}
finish("Lighthouse");
