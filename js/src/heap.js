// Calls into the module with no checks: singles in, singles out, any period
// the library accepts. Each call borrows two buffers of the module's heap and
// gives them back, however it ends. The second malloc may grow the memory,
// which detaches every view made before it, so views are made only after both.
import { FIRST_WRITTEN } from "./contract.js";
import { wasm } from "./instance.js";

export { FIRST_WRITTEN };

// `inspect`, when given, sees the results while they are still in the
// module's memory and may throw before anything is copied out.
function withHeapBuffers(singles, out, call, inspect) {
  const n = singles.length;
  if (n <= FIRST_WRITTEN) return (out || new Float32Array(n)).fill(NaN);
  const module = wasm();
  const bytes = n * Float32Array.BYTES_PER_ELEMENT;
  const input = module.malloc(bytes);
  const output = input ? module.malloc(bytes) : 0;
  try {
    if (!output) throw new RangeError(`not enough WebAssembly memory for ${n} samples`);
    new Float32Array(module.memory.buffer, input, n).set(singles);
    call(module, input, n, output);
    const written = new Float32Array(module.memory.buffer, output, n);
    if (inspect) inspect(written);
    const result = out ? (out.set(written), out) : written.slice();
    return result.fill(NaN, 0, FIRST_WRITTEN);
  } finally {
    if (output) module.free(output);
    if (input) module.free(input);
  }
}

/** The filter of singles into out (a new Float32Array when not given), of the same length. */
export function filterSingles(singles, period, out, inspect) {
  return withHeapBuffers(singles, out, (module, input, n, output) => module.TavrelFilter(input, period, n, output),
                         inspect);
}

export function oscillatorSingles(singles, period, highPassPeriod, out, inspect) {
  return withHeapBuffers(singles, out, (module, input, n, output) =>
    module.TavrelOscillator(input, period, highPassPeriod, n, output), inspect);
}

export function heapBytes() {
  return wasm().memory.buffer.byteLength;
}
