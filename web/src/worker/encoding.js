// Text of a file as the tavrel tool reads it, and back to the same encoding:
// UTF-16 with a byte-order mark (little- or big-endian), else UTF-8 (a mark
// stays in the text), else Windows-1252.
export function decodeBytes(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder("utf-16le").decode(bytes.subarray(2)), encoding: "utf-16le" };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder("utf-16be").decode(bytes.subarray(2)), encoding: "utf-16be" };
  try {
    return { text: new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes), encoding: "utf-8" };
  } catch {
    return { text: new TextDecoder("windows-1252").decode(bytes), encoding: "windows-1252" };
  }
}

export function encodeText(text, encoding) {
  if (encoding === "utf-8") return new TextEncoder().encode(text);
  if (encoding === "windows-1252") return Uint8Array.from(text, (c) => windows1252Byte(c));
  const littleEndian = encoding === "utf-16le";
  const bytes = new Uint8Array(2 * text.length + 2);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0xfeff, littleEndian);
  for (let i = 0; i < text.length; i++) view.setUint16(2 + 2 * i, text.charCodeAt(i), littleEndian);
  return bytes;
}

let fromCharacter;
function windows1252Byte(character) {
  if (!fromCharacter) {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    fromCharacter = new Map(Array.from(new TextDecoder("windows-1252").decode(all), (c, i) => [c, i]));
  }
  return fromCharacter.get(character) ?? 0x3f;
}
