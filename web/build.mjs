// Builds the page into build/web/: the page's bundle (app.js, app.css), the
// worker's bundle with the tool's engine (build/wasm/tavrel-engine.wasm), the
// package and their WebAssembly modules and the sample inside (worker.js),
// and index.html. Nothing is fetched at run time.
import { build } from "esbuild";
import { copyFileSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, "..", "build", "web"));
mkdirSync(out, { recursive: true });
await build({
  entryPoints: { app: join(here, "src", "main.js"), worker: join(here, "src", "worker", "compute.worker.js") },
  bundle: true,
  format: "esm",
  target: "es2022",
  minify: true,
  sourcemap: true,
  loader: { ".csv": "text", ".wasm": "binary" },
  outdir: out,
  logLevel: "warning",
});
copyFileSync(join(here, "index.html"), join(out, "index.html"));
console.log(`build/web: ${out}`);
