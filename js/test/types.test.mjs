// The declarations, compiled with --strict by the TypeScript the page uses and
// by one from before typed arrays had a buffer parameter (5.7), under each
// module resolution they offer, from a project that installed the package.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

const packageDir = fileURLToPath(new URL("..", import.meta.url));
const require = createRequire(import.meta.url);
const compilers = [
  ["typescript", ["nodenext", "bundler"]],
  ["typescript-5.6", ["nodenext", "bundler", "node10"]],
];

let work;
before(() => {
  work = mkdtempSync(join(tmpdir(), "tavrel-js-types-"));
  mkdirSync(join(work, "node_modules"));
  symlinkSync(packageDir, join(work, "node_modules", "tavrel"));
  writeFileSync(join(work, "package.json"), JSON.stringify({ name: "consumer", private: true, type: "module" }));
  for (const name of ["consumer.mts", "consumer.cts"]) copyFileSync(join(packageDir, "test", "types", name), join(work, name));
});
after(() => rmSync(work, { recursive: true, force: true }));

function compile(compiler, resolution, file) {
  const tsc = join(packageDir, "node_modules", compiler, "bin", "tsc");
  const module = { nodenext: "nodenext", bundler: "esnext", node10: "commonjs" }[resolution];
  try {
    execFileSync(process.execPath, [tsc, "--noEmit", "--strict", "--target", "es2022", "--lib", "es2022,dom",
                                    "--module", module, "--moduleResolution", resolution, file],
                 { cwd: work, encoding: "utf8" });
    return "";
  } catch (error) {
    return error.stdout || String(error);
  }
}

for (const [compiler, resolutions] of compilers) {
  const { version } = require(`${compiler}/package.json`);
  for (const resolution of resolutions) {
    // A CommonJS file needs a resolution that knows require; the ES module one runs everywhere.
    const files = resolution === "nodenext" ? ["consumer.mts", "consumer.cts"] : ["consumer.mts"];
    for (const file of files)
      test(`TypeScript ${version}, ${resolution}, ${file}`, () => assert.equal(compile(compiler, resolution, file), ""));
  }
}
