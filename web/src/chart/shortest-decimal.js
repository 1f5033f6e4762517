// Singles as the tavrel tool writes them, for the legend's exact digits.
// The shortest decimal that reads back as the same single, in the form C++'s
// std::to_chars gives it: fixed or scientific, whichever is shorter (fixed on
// a tie), the exponent with a sign and at least two digits.
export function shortestDecimal(value, decimalMark = ".") {
  const text = shortestText(Math.fround(value));
  return decimalMark === "." ? text : text.replace(".", decimalMark);
}

const kBits = new Float32Array(1), kBitsView = new Uint32Array(kBits.buffer);
let guess = 7;

// The common case without the slow search: a value of at least 1e-3 that is
// not a power of two (its round-trip interval is symmetric, so the fewest
// digits that read back are the nearest ones and more digits read back too)
// and not halfway between two decimals, written in fixed form.
function quickText(value) {
  const magnitude = value < 0 ? -value : value;
  if (!(magnitude >= 1e-3 && magnitude < 1e21)) return null;
  kBits[0] = value;
  if ((kBitsView[0] & 0x7fffff) === 0) return null;
  let p = guess, text = value.toPrecision(p);
  if (Math.fround(Number(text)) === value) {
    while (p > 1) {
      const shorter = value.toPrecision(p - 1);
      if (Math.fround(Number(shorter)) !== value) break;
      text = shorter;
      p--;
    }
  } else {
    while (p < 9) {
      text = value.toPrecision(++p);
      if (Math.fround(Number(text)) === value) break;
    }
  }
  guess = p;
  const longer = value.toPrecision(p + 1);
  if (text.includes("e") || longer.includes("e") || (longer.endsWith("5") && Number(longer) === value) || (text.endsWith("0") && text.includes("."))) return null;
  return text;
}

function shortestText(value) {
  const quick = quickText(value);
  if (quick !== null) return quick;
  if (Number.isNaN(value)) return "nan";
  if (value === Infinity) return "inf";
  if (value === -Infinity) return "-inf";
  if (value === 0) return Object.is(value, -0) ? "-0" : "0";
  const sign = value < 0 ? "-" : "";
  const { digits, exponent } = shortestDigits(Math.abs(value));
  const fixed = fixedForm(digits, exponent, Math.abs(value)), scientific = scientificForm(digits, exponent);
  return sign + (scientific.length < fixed.length ? scientific : fixed);
}

// Significant digits d1 d2 ... dk and the decimal exponent of d1 (value = d1.d2...dk x 10^exponent):
// the fewest digits that read back as the same single, the closest such if several, the
// one with an even last digit if two are as close.
function shortestDigits(value) {
  const powerOfTwo = (new Uint32Array(new Float32Array([value]).buffer)[0] & 0x7fffff) === 0;
  for (let precision = 1; precision <= 9; precision++) {
    const text = value.toPrecision(precision);
    const readsBack = Math.fround(Number(text)) === value;
    // Only a halfway value can round the other way, and only below a power of two is the
    // round-trip interval lopsided: elsewhere the nearest decimal decides.
    if (readsBack && !mayBeHalfway(value, precision)) return decompose(text);
    if (!readsBack && !powerOfTwo) continue;
    const nearest = decompose(text);
    const candidates = [nearest, step(nearest, precision, -1), step(nearest, precision, 1)]
      .filter((c) => Math.fround(Number(`${c.digits}e${c.exponent - c.digits.length + 1}`)) === value);
    if (candidates.length === 0) continue;
    const exact = decompose(value.toPrecision(100));
    const odd = (c) => c.digits.length === precision && Number(c.digits[precision - 1]) % 2 === 1;
    return candidates.reduce((a, b) => {
      const da = distance(a, exact), db = distance(b, exact);
      return db < da || (db === da && odd(a) && !odd(b)) ? b : a;
    });
  }
  throw new Error(`no decimal reads back as ${value}`);
}

function mayBeHalfway(value, precision) {
  const mantissa = value.toPrecision(precision + 1).split("e")[0];
  return mantissa[mantissa.length - 1] === "5";
}

// |a - b| in units of a power of ten low enough for both, exactly.
function distance(a, b) {
  const last = (c) => c.exponent - c.digits.length + 1;
  const low = Math.min(last(a), last(b));
  const scaled = (c) => BigInt(c.digits) * 10n ** BigInt(last(c) - low);
  const difference = scaled(a) - scaled(b);
  return difference < 0n ? -difference : difference;
}

function decompose(text) {
  const [mantissa, exponentText] = text.split("e");
  const [whole, fraction = ""] = mantissa.split(".");
  let digits = whole + fraction;
  let exponent = (exponentText ? Number(exponentText) : 0) + whole.length - 1;
  const leading = digits.length - digits.replace(/^0+/, "").length;
  digits = digits.slice(leading);
  exponent -= leading;
  return { digits: digits.replace(/0+$/, "") || "0", exponent };
}

// The neighbouring decimal of the given precision, one unit in its last place away.
function step({ digits, exponent }, precision, direction) {
  const next = BigInt(digits.padEnd(precision, "0")) + BigInt(direction);
  return next > 0n ? decompose(`${next}e${exponent - precision + 1}`) : { digits, exponent };
}

// A whole number written out in full: the padding zeros cost characters anyway, so the
// closest whole number that reads back is as short.
function fixedForm(digits, exponent, value) {
  if (exponent < 0) return `0.${"0".repeat(-exponent - 1)}${digits}`;
  if (digits.length < exponent + 1) {
    const whole = Math.round(value);
    return Math.fround(whole) === value ? BigInt(whole).toString() : digits + "0".repeat(exponent + 1 - digits.length);
  }
  if (digits.length === exponent + 1) return digits;
  return `${digits.slice(0, exponent + 1)}.${digits.slice(exponent + 1)}`;
}

function scientificForm(digits, exponent) {
  const mantissa = digits.length > 1 ? `${digits[0]}.${digits.slice(1)}` : digits;
  const magnitude = String(Math.abs(exponent)).padStart(2, "0");
  return `${mantissa}e${exponent < 0 ? "-" : "+"}${magnitude}`;
}
