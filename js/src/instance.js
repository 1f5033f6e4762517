// The library's WebAssembly instance, made on first use from the embedded
// bytes. Where the platform compiles synchronously (Node, Deno, Bun, workers,
// today's browsers) the first call makes it; where it refuses (the main thread
// of older Chrome, for modules over 4 KB), ready() compiles asynchronously and
// a call that comes first says so. Nothing runs at import, so no top-level
// await and no cost for importing.
import { moduleBase64 } from "./module-bytes.js";

const imports = { env: { emscripten_notify_memory_growth() {} } };
let exports = null;
let loading = null;
let loadFailure = null;

function moduleBytes() {
  if (typeof WebAssembly !== "object")
    throw new Error("tavrel needs WebAssembly, which this JavaScript environment does not offer");
  const binary = atob(moduleBase64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function adopt(instance) {
  if (!exports) {
    instance.exports._initialize();
    exports = instance.exports;
  }
  return exports;
}

/** Resolves once the module is ready; needed only where it cannot be compiled synchronously. */
export function ready() {
  if (exports) return Promise.resolve();
  if (!loading) {
    loading = Promise.resolve()
      .then(() => WebAssembly.instantiate(moduleBytes(), imports))
      .then((compiled) => { adopt(compiled.instance); })
      .catch((error) => {
        loadFailure = error;
        throw error;
      });
  }
  return loading;
}

export function wasm() {
  if (exports) return exports;
  const bytes = moduleBytes();
  let instance;
  try {
    instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  } catch (error) {
    const why = error && error.message;
    if (loadFailure) throw new Error(`tavrel: the WebAssembly module could not be loaded (${loadFailure.message})`);
    if (loading) throw new Error("tavrel: the WebAssembly module is still loading: await ready() before the first call");
    throw new Error("tavrel: this platform does not compile WebAssembly synchronously here " +
                    `(${why}): await ready() once before the first call`);
  }
  return adopt(instance);
}
