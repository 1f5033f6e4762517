// Reads files in the golden data file's format: "series NAME BITS..." and
// "case ROUTINE SERIES PERIOD HIGH_PASS_PERIOD DIGEST" records, and checks
// each case's digest against a run of the routines.
import { readFileSync } from "node:fs";

export function readCases(path) {
  const series = new Map();
  const cases = [];
  const extra = [];
  for (const line of readFileSync(path, "utf8").split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    const [kind, ...fields] = line.split(" ");
    if (kind === "series") {
      const [name, ...bits] = fields;
      series.set(name, new Float32Array(new Uint32Array(bits.map((b) => parseInt(b, 16))).buffer));
    } else if (kind === "case") {
      const [routine, name, period, highPassPeriod, digest] = fields;
      cases.push({ routine, series: name, period: Number(period), highPassPeriod: Number(highPassPeriod),
                   digest: BigInt(`0x${digest}`) });
    } else {
      extra.push([kind, ...fields]);
    }
  }
  return { series, cases, extra };
}

export function caseName(c) {
  return c.routine === "filter" ? `filter ${c.series} p${c.period}`
                                : `oscillator ${c.series} p${c.period}/${c.highPassPeriod}`;
}

// The offset basis is the one the native digests use, 1469598103934665603
// (not FNV's published 14695981039346656037): the golden file was written with it.
const kOffsetBasis = 1469598103934665603n;
const kPrime = 0x100000001b3n;
const kMask = (1n << 64n) - 1n;

// 64-bit FNV-1a over the little-endian bytes of result[4] .. result[n-1],
// every NaN counted as 7fc00000.
export function writtenDigest(result) {
  const bits = new Uint32Array(result.buffer, result.byteOffset, result.length);
  let hash = kOffsetBasis;
  for (let i = 4; i < result.length; i++) {
    const word = Number.isNaN(result[i]) ? 0x7fc00000 : bits[i];
    for (let byte = 0; byte < 4; byte++) {
      hash ^= BigInt((word >>> (8 * byte)) & 0xff);
      hash = (hash * kPrime) & kMask;
    }
  }
  return hash;
}

// Each case's name beside its digest, as expected and as computed.
export function digestsOf({ series, cases }, run) {
  return cases.map((c) => {
    const result = run(c, series.get(c.series));
    return { name: caseName(c), expected: c.digest.toString(16), actual: writtenDigest(result).toString(16) };
  });
}
