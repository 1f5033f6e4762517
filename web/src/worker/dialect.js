// The CSV dialects the tavrel tool reads: the delimiter from a "sep=X" first
// line or from the header line (comma, semicolon, tab or bar), and the
// decimal mark: a point in comma-separated files; elsewhere a comma when the
// price column holds one.
const kDelimiters = [",", ";", "\t", "|"];

export function splitSeparatorLine(text) {
  const match = /^sep=(.)\r?\n/.exec(text);
  return match ? { delimiter: match[1], rest: text.slice(match[0].length), separatorLine: match[0] } : null;
}

// The delimiter that occurs most often outside quotes in the header line.
export function detectDelimiter(text) {
  const counts = new Map(kDelimiters.map((d) => [d, 0]));
  let quoted = false;
  for (const c of text) {
    if (c === '"') quoted = !quoted;
    else if (!quoted && (c === "\n" || c === "\r")) break;
    else if (!quoted && counts.has(c)) counts.set(c, counts.get(c) + 1);
  }
  let best = ",";
  for (const d of kDelimiters) if (counts.get(d) > counts.get(best)) best = d;
  return best;
}

export function lineEndOf(text) {
  const end = text.indexOf("\n");
  return end > 0 && text[end - 1] === "\r" ? "\r\n" : "\n";
}

export function decimalMarkOf(delimiter, cells) {
  return delimiter !== "," && cells.some((cell) => cell.includes(",")) ? "," : ".";
}

export function delimiterName(delimiter) {
  return { ",": "comma", ";": "semicolon", "\t": "tab", "|": "bar" }[delimiter] ?? JSON.stringify(delimiter);
}
