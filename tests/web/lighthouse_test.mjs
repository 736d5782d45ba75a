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
    const r = await audit(server.url, preset, ["accessibility"]).catch((err) => {
      // The browser itself went away under Lighthouse (seen once on a
      // loaded machine: "Protocol error ... Connection closed"): once more,
      // in a browser of its own; a second loss fails the test.
      if (!/Protocol error|Connection closed|Target closed/.test(String(err))) throw err;
      console.log(`note Lighthouse ${preset}: the browser went away (${String(err).split("\n")[0]}): once more`);
      return audit(server.url, preset, ["accessibility"]);
    });
    const score = Math.round(100 * r.scores.accessibility);
    check(score === 100, `Lighthouse ${preset}: accessibility ${score} of 100`, r.failing.join(", "));
  }
} finally {
  server.closeAllConnections();
  server.close();
}
finish("Lighthouse");
