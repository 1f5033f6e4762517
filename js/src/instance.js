// The library's WebAssembly instance, created once from the embedded bytes.
import { moduleBase64 } from "./module-bytes.js";

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const { instance } = await WebAssembly.instantiate(decodeBase64(moduleBase64), {
  env: { emscripten_notify_memory_growth() {} },
});
instance.exports._initialize();

export const wasm = instance.exports;
