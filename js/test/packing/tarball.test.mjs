// npm pack from a checkout with no dist/ (prepack builds it), what the
// tarball holds, and the tarball installed offline into a new project, where
// the golden cases run through import and through require, in Node and in
// every runtime TAVREL_JS_RUNTIMES lists (paths separated by ":"; node, bun
// and deno are known by their names). Runs on its own, after the other
// tests, as it rebuilds dist/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

import { projectVersion } from "../../scripts/project-version.mjs";

const packageDir = fileURLToPath(new URL("../..", import.meta.url));
const repository = join(packageDir, "..");
const casesPath = join(repository, "tests", "golden", "cases.txt");
const runtimes = [process.execPath, ...(process.env.TAVREL_JS_RUNTIMES || "").split(":").filter(Boolean)];

const kFiles = [
  "LICENSE", "README.md", "dist/checks.js", "dist/contract.js", "dist/heap.js", "dist/index.cjs", "dist/index.d.cts",
  "dist/index.d.ts", "dist/index.js", "dist/instance.js", "dist/module-bytes.js", "dist/plain-types/index.d.cts",
  "dist/plain-types/index.d.ts", "dist/stream.js", "package.json",
];

let work, packed;
before(() => {
  work = mkdtempSync(join(tmpdir(), "tavrel-js-pack-"));
  rmSync(join(packageDir, "dist"), { recursive: true, force: true });
  const output = execFileSync("npm", ["pack", "--json", "--pack-destination", work, "--cache", join(work, "cache")],
                              { cwd: packageDir, encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  [packed] = JSON.parse(output.slice(output.indexOf("[")));
});
after(() => rmSync(work, { recursive: true, force: true }));

test("the tarball: the built package, its README and LICENSE, MIT, the project's version", () => {
  assert.deepEqual(packed.files.map((f) => f.path).sort(), kFiles);
  const unpacked = join(work, "unpacked");
  mkdirSync(unpacked);
  execFileSync("tar", ["-xzf", join(work, packed.filename), "-C", unpacked]);
  const manifest = JSON.parse(readFileSync(join(unpacked, "package", "package.json"), "utf8"));
  assert.equal(manifest.license, "MIT");
  assert.equal(manifest.version, projectVersion(readFileSync(join(repository, "CMakeLists.txt"), "utf8")));
  assert.equal(readFileSync(join(unpacked, "package", "LICENSE"), "utf8"), readFileSync(join(repository, "LICENSE"), "utf8"));
  assert.match(readFileSync(join(unpacked, "package", "README.md"), "utf8"), /await ready\(\)/);
});

function runCommand(runtime, script) {
  const name = basename(runtime);
  if (name.startsWith("deno")) return [runtime, ["run", "--quiet", "--allow-read", "--allow-env", script]];
  return [runtime, [script]];
}

test("installed offline into a new project: the golden cases through import and require", () => {
  const project = join(work, "project");
  mkdirSync(project);
  writeFileSync(join(project, "package.json"), JSON.stringify({ name: "consumer", private: true, version: "1.0.0" }));
  execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--cache", join(work, "cache"), join(work, packed.filename)],
               { cwd: project, stdio: ["ignore", "ignore", "inherit"] });
  const support = pathToFileURL(join(packageDir, "test", "support", "golden-run.mjs")).href;
  writeFileSync(join(project, "golden.mjs"), `import * as tavrel from "tavrel";
import { goldenReport } from ${JSON.stringify(support)};
console.log(goldenReport(tavrel, ${JSON.stringify(casesPath)}, "import"));\n`);
  writeFileSync(join(project, "golden.cjs"), `const tavrel = require("tavrel");
import(${JSON.stringify(support)}).then((m) => console.log(m.goldenReport(tavrel, ${JSON.stringify(casesPath)}, "require")));\n`);
  const count = readFileSync(casesPath, "utf8").split("\n")
    .filter((l) => /^case (filter \S+ ([4-9]|\d\d+) |oscillator \S+ ([4-9]|\d\d+) ([3-9]|\d\d+) )/.test(l)).length;
  assert.ok(count > 100);
  for (const runtime of runtimes) {
    for (const [script, how] of [["golden.mjs", "import"], ["golden.cjs", "require"]]) {
      const [command, args] = runCommand(runtime, script);
      const output = execFileSync(command, args, { cwd: project, encoding: "utf8" });
      assert.equal(output, `${how}: ${count} golden cases, all match\n`, `${runtime} ${script}`);
    }
  }
});

// The README's JavaScript quick start, pasted into a new folder beside the tarball.
function readmeBlock(readme, name) {
  const found = new RegExp(`<!-- quick start: ${name} -->\n\`\`\`[a-z]*\n([\\s\\S]*?)^\`\`\``, "m").exec(readme);
  assert.ok(found, `README.md: no block after <!-- quick start: ${name} -->`);
  return found[1];
}

test("the README's JavaScript quick start prints what the README shows", () => {
  const readme = readFileSync(join(repository, "README.md"), "utf8");
  const user = join(work, "user");
  mkdirSync(user);
  copyFileSync(join(work, packed.filename), join(user, packed.filename));
  const offline = { npm_config_offline: "true", npm_config_cache: join(work, "cache"), npm_config_audit: "false",
                    npm_config_fund: "false" };
  const output = execFileSync("sh", ["-e", "-c", readmeBlock(readme, "javascript")],
                              { cwd: user, encoding: "utf8", env: { ...process.env, ...offline } });
  assert.equal(output.slice(output.lastIndexOf("Float32Array")), readmeBlock(readme, "javascript output"));
});
