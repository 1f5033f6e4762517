// Files come back in the encoding they were read in, byte for byte.
import assert from "node:assert/strict";
import { test } from "node:test";

import { decodeBytes, encodeText } from "../src/worker/encoding.js";

test("UTF-16 in both byte orders, UTF-8 with and without a mark, Windows-1252", () => {
  const text = "Datum;Schluss;Währung €\r\n15.03.2024;17.932,50;EUR\r\n";
  const utf16 = (littleEndian) => {
    const bytes = new Uint8Array(2 + 2 * text.length);
    const view = new DataView(bytes.buffer);
    view.setUint16(0, 0xfeff, littleEndian);
    for (let i = 0; i < text.length; i++) view.setUint16(2 + 2 * i, text.charCodeAt(i), littleEndian);
    return bytes;
  };
  const cases = [
    ["utf-16le", utf16(true), text],
    ["utf-16be", utf16(false), text],
    ["utf-8", new TextEncoder().encode(text), text],
    ["utf-8", new TextEncoder().encode(`\uFEFF${text}`), `\uFEFF${text}`],
    // Node 20 decodes 80-9f as Latin-1 does, browsers as Windows-1252 (€, œ): the bytes come back either way.
    ["windows-1252", Uint8Array.from([0x44, 0xe4, 0x80, 0x3b, 0x9c, 0x0a]), /^Dä.;.\n$/],
  ];
  for (const [encoding, bytes, expected] of cases) {
    const read = decodeBytes(bytes);
    assert.equal(read.encoding, encoding);
    if (expected instanceof RegExp) assert.match(read.text, expected);
    else assert.equal(read.text, expected);
    assert.deepEqual(encodeText(read.text, read.encoding), bytes, encoding);
  }
});
