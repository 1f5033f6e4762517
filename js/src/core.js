// Calls into the module with no checks: singles in, singles out, any period
// the library accepts. Each call borrows two buffers of the module's heap and
// gives them back, however it ends.
import { wasm } from "./instance.js";

const kFirstWritten = 4;

function withHeapBuffers(singles, call) {
  const n = singles.length;
  if (n <= kFirstWritten) return new Float32Array(n).fill(NaN);
  const bytes = n * Float32Array.BYTES_PER_ELEMENT;
  const input = wasm.malloc(bytes);
  const output = input ? wasm.malloc(bytes) : 0;
  try {
    if (!output) throw new RangeError(`not enough WebAssembly memory for ${n} samples`);
    new Float32Array(wasm.memory.buffer, input, n).set(singles);
    call(input, n, output);
    return new Float32Array(wasm.memory.buffer, output, n).slice().fill(NaN, 0, kFirstWritten);
  } finally {
    if (output) wasm.free(output);
    if (input) wasm.free(input);
  }
}

export function filterSingles(singles, period) {
  return withHeapBuffers(singles, (input, n, output) => wasm.TavrelFilter(input, period, n, output));
}

export function oscillatorSingles(singles, period, highPassPeriod) {
  return withHeapBuffers(singles, (input, n, output) =>
    wasm.TavrelOscillator(input, period, highPassPeriod, n, output));
}

export function heapBytes() {
  return wasm.memory.buffer.byteLength;
}
