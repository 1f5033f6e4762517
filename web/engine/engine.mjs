// The tavrel tool's engine (tavrel-engine.wasm) for a page or a worker: read
// a price file's bytes with the tool's options, get back what tavrel writes
// (the CSV bytes, its notes and errors word for word, its exit status) and
// the chart's series and ticks. Every run is synchronous; call it from a
// Web Worker so that a page never waits on it.
//
//   const engine = await loadEngine(fetch(new URL("tavrel-engine.wasm", import.meta.url)));
//   const run = engine.run(bytes, { name: file.name, options: { column: "DAX", period: "20" } });
//   run.status                 0, 1 (bad data) or 2 (bad usage), as tavrel exits
//   run.csv                    Uint8Array: tavrel's standard output (null unless status is 0, or with write: false)
//   run.stderr                 what tavrel prints on standard error, every byte
//   run.messages               its lines without "tavrel: " (notes, then the error if any)
//   run.columns, priceColumn   the header's names, and which one was computed
//   run.symbols                the symbols of a file of several, in order of appearance
//   run.chart                  the series (see chartOf below), null unless status is 0; its SVG (what
//                              --chart writes) only with svg: true or --chart among args
//   run.remedy                 for a refusal that a choice settles (status 2), what to offer, else null:
//                              { undecided: "decimalMark", "headerLine", "order", "symbolColumn", "delimiter"
//                              or "priceColumn", choices: [{ choice, options, words }] }, each choice as the
//                              engine names it ("," "none" "file"), as run options ({ decimal: "," }) and as
//                              tavrel's option ("--decimal ,"); a header line asked for by number has no choices;
//                              parts: the message as text and the options it names, [text, { undecided,
//                              choice, words }, text, ...] (a choice there may be a placeholder: "N"), which
//                              joined with each option's words are tavrel's message
//   engine.header(bytes, { name, options })   the header's names whatever the column, to offer
//                              a choice when a run fails on it ([] when the header is unreadable)
//   options.columnAt           the price column by its place in the header (0 for the first), never
//                              read as a name: header Date,Close,2 with columnAt 1 computes Close
//
// Memory: the module's memory grows as a file needs; no view of it is kept
// across a call, and every array returned is a copy the caller owns.

const AXES = ["time", "numbers", "rows", "sessions"];
const PASSES = [null, "reading", "charting", "writing"];
// What a refusal leaves undecided, by the engine's number, and the run option that settles each choice.
const UNDECIDED = [null, "decimalMark", "headerLine", "order", "symbolColumn", "delimiter", "priceColumn"];
const SETTLES = {
  decimalMark: (choice) => ({ decimal: choice }),
  headerLine: (choice) => (choice === "none" ? { noHeader: true } : { headerLine: choice }),
  order: (choice) => ({ order: choice }),
  symbolColumn: (choice) => ({ by: choice }),
  delimiter: (choice) => ({ delimiter: choice }),
  priceColumn: (choice) => ({ column: choice }),
};
const OPTIONS = {
  column: "--column",
  period: "--period",
  hpPeriod: "--hp-period",
  delimiter: "--delimiter",
  decimal: "--decimal",
  order: "--order",
  by: "--by",
  noHeader: "--no-header",  // true for the flag
  headerLine: "--header-line",
  columnAt: null,  // resolved against the header by run
};

// The word --column reads as the column at `index` of these names: its name
// (a name the header gives twice is refused by name and by number alike),
// else its number where no column is named so; null when neither is.
export function columnWord(names, index) {
  const name = names[index];
  if (name === undefined) return String(index + 1);
  if (name !== "") return name;
  const number = String(index + 1);
  return names.includes(number) ? null : number;
}

// tavrel's arguments for options named as above; a value is given as typed
// (a string, so that "2147483648" is refused as tavrel refuses it), or a
// number; noHeader is true or false.
export function argumentsFor(options = {}) {
  const words = [];
  for (const [key, value] of Object.entries(options)) {
    const flag = OPTIONS[key];
    if (flag === null) continue;
    if (flag === undefined) throw new TypeError(`unknown option ${key} (known: ${Object.keys(OPTIONS).join(", ")})`);
    if (value === undefined || value === null || value === false) continue;
    if (value === true) words.push(flag);
    else words.push(flag, String(value));
  }
  return words;
}

async function moduleFrom(source) {
  source = await source;
  if (source instanceof WebAssembly.Module) return source;
  if (typeof Response !== "undefined" && source instanceof Response) {
    if (!source.ok) throw new Error(`cannot load the engine: ${source.status} ${source.statusText} for ${source.url}`);
    if (WebAssembly.compileStreaming && source.headers.get("content-type") === "application/wasm")
      return WebAssembly.compileStreaming(source);
    return WebAssembly.compile(await source.arrayBuffer());
  }
  return WebAssembly.compile(source);
}

// How unpacking failed, by the engine's number (pricefile::GzipProblem).
const GZIP_PROBLEM = { cutShort: 1, broken: 2 };

// What a platform's DecompressionStream error says went wrong, in zlib's
// words as tavrel reports them: { problem, detail }, or { junk: true } when
// the platform stops at the end of a member (Chromium unpacks one member and
// refuses any byte after it, where zlib reads on). Node gives zlib's code and
// message (every error may surface only at close); Chromium words both.
export function gzipProblemOf(error) {
  const message = String(error?.message ?? error);
  if (error?.code === "Z_BUF_ERROR" || /Compressed input was truncated/.test(message))
    return { problem: GZIP_PROBLEM.cutShort, detail: "" };
  if (/Junk found after end of compressed data/.test(message)) return { junk: true };
  const invalid = /The compressed data was not valid: (.*?)\.?$/.exec(message);
  return { problem: GZIP_PROBLEM.broken, detail: invalid ? invalid[1] : message };
}

// `bytes` through the platform's DecompressionStream, read here rather than
// through a Response (whose errors say only "Failed to fetch"): { bytes },
// or what gzipProblemOf makes of its error. keep: false drops the output.
async function inflate(bytes, keep = true) {
  const stream = new DecompressionStream("gzip");
  const writer = stream.writable.getWriter(), reader = stream.readable.getReader();
  const chunks = [];
  const reading = (async () => {
    for (let read = await reader.read(); !read.done; read = await reader.read()) if (keep) chunks.push(read.value);
  })();
  reading.catch(() => {});
  try {
    const piece = 1 << 20;
    for (let at = 0; at < bytes.length; at += piece) await writer.write(bytes.subarray(at, at + piece));
    await writer.close();
    await reading;
  } catch (error) {
    return gzipProblemOf(error);
  }
  return { bytes: joinChunks(chunks) };
}

function joinChunks(chunks) {
  const joined = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    joined.set(chunk, at);
    at += chunk.length;
  }
  return joined;
}

// Where the member at the start of `bytes` ends, on a platform that refuses
// what follows it: a shorter start is cut short, a longer one has junk, so
// the end is the one length that unpacks whole (found doubling, then halving).
async function memberEnd(bytes) {
  const cutShort = async (length) => (await inflate(bytes.subarray(0, length), false)).problem === GZIP_PROBLEM.cutShort;
  let low = 0, high = Math.min(bytes.length, 1 << 16);
  while (high < bytes.length && (await cutShort(high))) [low, high] = [high, Math.min(bytes.length, 2 * high)];
  while (high - low > 1) {
    const middle = low + Math.floor((high - low) / 2);
    if (await cutShort(middle)) low = middle;
    else high = middle;
  }
  return high;
}

// A gzip file's content as tavrel unpacks it - every member, and after the
// last one nothing but another - : { bytes }, or { problem, detail }.
async function gunzip(bytes) {
  const members = [];
  for (let rest = bytes; ;) {
    const whole = await inflate(rest);
    if (!whole.junk) {
      if (whole.problem) return whole;
      members.push(whole.bytes);
      return { bytes: members.length === 1 ? members[0] : joinChunks(members) };
    }
    const end = await memberEnd(rest);
    const member = await inflate(rest.subarray(0, end));
    if (!member.bytes) return member;
    members.push(member.bytes);
    rest = rest.subarray(end);
  }
}

function parseTicks(text) {
  return text
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => {
      const [value, label, context] = line.split("\t");
      return { value: Number(value), label, context };
    });
}

// The host's side of the module: its standard output and error, collected
// by fd during a run (dropped otherwise), and the progress callback of a run.
class Host {
  constructor() {
    this.memory = null;
    this.streams = null;  // fd -> chunks of bytes, during a run
    this.onProgress = null;
  }

  imports() {
    const wasi = {
      fd_write: (fd, iovs, count, written) => {
        const view = new DataView(this.memory.buffer);
        let total = 0;
        for (let i = 0; i < count; i++) {
          const at = view.getUint32(iovs + 8 * i, true), length = view.getUint32(iovs + 8 * i + 4, true);
          if (this.streams && (fd === 1 || fd === 2))
            this.streams[fd].push(new Uint8Array(this.memory.buffer, at, length).slice());
          total += length;
        }
        view.setUint32(written, total, true);
        return 0;
      },
      fd_read: (fd, iovs, count, read) => {
        new DataView(this.memory.buffer).setUint32(read, 0, true);  // no standard input: at its end
        return 0;
      },
      fd_seek: () => 70,  // ESPIPE: the streams are pipes
      fd_close: () => 0,
      environ_sizes_get: (count, size) => {
        const view = new DataView(this.memory.buffer);
        view.setUint32(count, 0, true);
        view.setUint32(size, 0, true);
        return 0;
      },
      environ_get: () => 0,
      proc_exit(code) {
        throw new Error(`the engine exited with status ${code}`);
      },
    };
    const env = {
      emscripten_notify_memory_growth() {},
      __syscall_stat64: () => -44,  // ENOENT: the engine sees no files
      tavrel_engine_progress: (pass, done, total) => {
        if (this.onProgress) this.onProgress({ pass: PASSES[pass], done, total });
      },
    };
    return { env, wasi_snapshot_preview1: wasi };
  }

  // What the run wrote to `fd`, in one array.
  written(fd) {
    const chunks = this.streams[fd];
    const joined = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) joined.set(chunk, (at += chunk.length) - chunk.length);
    return joined;
  }
}

// Copies out of the module's memory, and the files and arguments put in;
// a view is made afresh each time, as the memory may have grown.
class Memory {
  constructor(exports) {
    this.e = exports;
    this.decoder = new TextDecoder();
  }

  bytesAt(pointer, size) {
    return new Uint8Array(this.e.memory.buffer, pointer >>> 0, size >>> 0).slice();
  }

  copy(Type, pointer, count) {
    return count === 0 ? new Type(0) : new Type(this.e.memory.buffer, pointer >>> 0, count).slice();
  }

  decode(bytes) {
    return this.decoder.decode(bytes);
  }

  // The engine's last text (tavrel_engine_text_size bytes at `pointer`).
  text(pointer) {
    return this.decode(this.bytesAt(pointer, this.e.tavrel_engine_text_size()));
  }

  // The engine's last text as a list of names, each ended by a NUL.
  names(pointer) {
    return this.text(pointer).split("\0").slice(0, -1);
  }

  // tavrel's words for a failed unpacking (a GZIP_PROBLEM) of input `name`.
  gzipMessage(problem, name, detail) {
    const encoder = new TextEncoder();
    const namePointer = this.allocate(encoder.encode(`${name}\0`));
    let detailPointer = 0;
    try {
      detailPointer = this.allocate(encoder.encode(`${detail}\0`));
      return this.text(this.e.tavrel_engine_gzip_message(problem, namePointer, detailPointer));
    } finally {
      this.e.free(namePointer);
      if (detailPointer) this.e.free(detailPointer);
    }
  }

  allocate(bytes) {
    const pointer = this.e.malloc(Math.max(1, bytes.length)) >>> 0;
    if (pointer === 0) throw new RangeError(`out of memory: the engine cannot hold ${bytes.length} bytes`);
    new Uint8Array(this.e.memory.buffer, pointer, bytes.length).set(bytes);
    return pointer;
  }

  // call(inputPointer, argumentsPointer) with the file and tavrel's
  // arguments (each ended by a NUL) in the module, freed after it.
  withFile(input, words, call) {
    const encoded = new TextEncoder().encode(words.map((word) => `${word}\0`).join(""));
    const inputPointer = this.allocate(input);
    let argumentsPointer = 0;
    try {
      argumentsPointer = this.allocate(encoded);
      return call(inputPointer, argumentsPointer);
    } finally {
      this.e.free(inputPointer);
      if (argumentsPointer) this.e.free(argumentsPointer);
    }
  }
}

// The last run's chart, copied out of the module; null when it has none.
function chartOf(memory) {
  const e = memory.e;
  const axis = e.tavrel_engine_chart_axis();
  if (axis < 0) return null;
  const n = e.tavrel_engine_chart_size() >>> 0;
  return {
    // time and numbers: x is the first column's value (a time: seconds since
    // 1970 on the file's own clock, to be shown as UTC); rows: the row from 1;
    // sessions: intraday bars drawn by row, x counting them from 0, the
    // nights and weekends left out.
    axis: AXES[axis],
    x: memory.copy(Float64Array, e.tavrel_engine_chart_x(), n),
    value: memory.copy(Float64Array, e.tavrel_engine_chart_value(), n),  // the time, number or row each x stands for
    price: memory.copy(Float32Array, e.tavrel_engine_chart_price(), n),
    filter: memory.copy(Float32Array, e.tavrel_engine_chart_filter(), n),  // NaN before the first written value
    oscillator: memory.copy(Float32Array, e.tavrel_engine_chart_oscillator(), n),
    priceDecimals: e.tavrel_engine_price_decimals(),  // the most decimals its prices are written with
    settlingSpan: e.tavrel_engine_chart_settling_span(),  // rows after which the start-up swing is gone
    warmUpEnd: e.tavrel_engine_chart_warm_up_end(),       // the same place on the x axis
    range: { low: e.tavrel_engine_chart_low(), high: e.tavrel_engine_chart_high() },  // as tavrel's chart spans x
    // What --chart writes, when asked for (engine.ticks gives the axis's ticks).
    svg: e.tavrel_engine_svg_size() === 0 ? null : memory.decode(memory.bytesAt(e.tavrel_engine_svg(), e.tavrel_engine_svg_size())),
    // Each row's date (and time) as the file writes them, UTF-8 bytes
    // ending at labelEnds[i]; null on an axis of rows.
    labels: e.tavrel_engine_label_count() === 0 ? null : {
      bytes: memory.bytesAt(e.tavrel_engine_labels(), e.tavrel_engine_labels_size()),
      ends: memory.copy(Uint32Array, e.tavrel_engine_label_ends(), e.tavrel_engine_label_count()),
    },
  };
}

// What the last run's refusal leaves to a choice (see run.remedy), else null.
function remedyOf(memory) {
  const e = memory.e;
  const undecided = UNDECIDED[e.tavrel_engine_undecided()] ?? null;
  if (undecided === null) return null;
  const choices = memory.names(e.tavrel_engine_choices()), words = memory.names(e.tavrel_engine_choice_options());
  const fields = memory.names(e.tavrel_engine_remedy_parts()), parts = [];
  for (let i = 0; i + 3 < fields.length; i += 4) {
    if (fields[i] !== "") parts.push(fields[i]);
    const named = UNDECIDED[Number(fields[i + 1])] ?? null;
    if (named !== null)
      parts.push({ undecided: named, choice: fields[i + 2], words: fields[i + 3] });
  }
  return {
    undecided,
    choices: choices.map((choice, i) => ({ choice, options: SETTLES[undecided](choice), words: words[i] })),
    parts,
  };
}

// A run's result from its status, what it wrote and the engine's state after it.
function resultOf(memory, status, stdout, stderr, write) {
  const e = memory.e;
  const errors = memory.decode(stderr);
  return {
    status,
    kind: ["ok", "data", "usage", "gzip"][status] ?? "data",
    csv: status === 0 && write ? memory.bytesAt(e.tavrel_engine_csv(), e.tavrel_engine_csv_size()) : null,
    stdout: memory.decode(stdout),  // --help and --version
    stderr: errors,
    messages: errors
      .split("\n")
      .filter((line) => line !== "")
      .map((line) => line.replace(/^tavrel: /, "")),
    columns: status === 0 ? memory.names(e.tavrel_engine_columns()) : [],  // the header's names
    priceColumn: e.tavrel_engine_price_column(),  // the index of the one computed
    symbols: status === 0 ? memory.names(e.tavrel_engine_symbols()) : [],  // empty unless several
    chartedSymbol: e.tavrel_engine_charted_symbol(),
    delimiter: String.fromCharCode(e.tavrel_engine_delimiter()),
    decimalMark: String.fromCharCode(e.tavrel_engine_decimal_mark()),
    chart: status === 0 ? chartOf(memory) : null,
    remedy: status === 2 ? remedyOf(memory) : null,
  };
}

// A run that stops before the engine is called, as a refused one reads.
function refusal(status, message) {
  return { status, kind: ["ok", "data", "usage"][status], csv: null, stdout: "", stderr: `tavrel: ${message}\n`,
           messages: [message], columns: [], priceColumn: 0, symbols: [], chartedSymbol: 0, delimiter: ",",
           decimalMark: ".", chart: null, remedy: null };
}

// A failed unpacking of gzip input, worded by the engine as tavrel words it.
function gzipRefusal(first, message) {
  return { ...first, status: 1, kind: "data", stderr: `tavrel: ${message}\n`, messages: [message] };
}

// source: a WebAssembly.Module, the module's bytes, a Response or a promise of one.
export async function loadEngine(source) {
  const module = await moduleFrom(source);
  const host = new Host();
  const instance = await WebAssembly.instantiate(module, host.imports());
  const e = instance.exports;
  host.memory = e.memory;
  e._initialize();
  const memory = new Memory(e);
  const standardInput = memory.text(e.tavrel_engine_standard_input_name());
  const shownName = (name) => (name === "-" ? standardInput : name);

  return {
    // bytes: the file (Uint8Array or ArrayBuffer); name: the file's name in
    // messages (default "-", which tavrel calls <stdin>); options: see
    // argumentsFor; args: tavrel's own arguments instead, FILE among them;
    // chart: false to skip the chart; svg: true for its SVG too (made anyway
    // with --chart); symbol: which of several symbols the chart draws (an
    // index into run.symbols; tavrel's chart draws the first); write: false
    // to compute without writing the CSV (run.csv null;
    // status, notes and errors as with it); onProgress({ pass, done, total }).
    // unpacked: the bytes are a gzip file's content (see runFile). Gzip
    // input itself gives status 3, kind "gzip": runFile unpacks it.
    run(bytes, { name = "-", options = {}, args = null, chart = true, svg = false, symbol = 0, unpacked = false,
                 write = true, onProgress: progress = null } = {}) {
      const input = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      if (!args && options.columnAt !== undefined && options.columnAt !== null) {
        const { columnAt, ...rest } = options;
        const word = columnWord(this.header(input, { name, options: rest, unpacked }), columnAt);
        if (word === null) return refusal(2, `${shownName(name)}: column ${columnAt + 1} has no name and another column is named ${columnAt + 1}; rename one`);
        options = { ...rest, column: word };
      }
      const words = args ?? [...argumentsFor(options), "--", name];
      host.streams = { 1: [], 2: [] };
      host.onProgress = progress;
      let status;
      try {
        status = memory.withFile(input, words, (inputPointer, argumentsPointer) =>
          e.tavrel_engine_run(inputPointer, input.length, unpacked ? 1 : 0, argumentsPointer, words.length,
                              chart ? (svg ? 2 : 1) : 0, symbol, write ? 1 : 0));
      } finally {
        host.onProgress = null;
      }
      const [stdout, stderr] = [host.written(1), host.written(2)];
      host.streams = null;
      return resultOf(memory, status, stdout, stderr, write);
    },

    // The header's names as run reads them with these settings, whichever
    // column it would take; [] when the header itself cannot be read.
    header(bytes, { name = "-", options = {}, args = null, unpacked = false } = {}) {
      const input = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      const words = args ?? [...argumentsFor(options), "--", name];
      return memory.withFile(input, words, (inputPointer, argumentsPointer) =>
        memory.names(e.tavrel_engine_header(inputPointer, input.length, unpacked ? 1 : 0, argumentsPointer,
                                            words.length)));
    },

    // As run, with gzip input unpacked first, as tavrel unpacks it (through
    // the platform's DecompressionStream).
    async runFile(bytes, settings = {}) {
      const first = this.run(bytes, settings);
      if (first.status !== 3) return first;
      const name = shownName(settings.args ? settings.args.at(-1) : settings.name ?? "-");
      const unpacked = await gunzip(bytes);
      if (unpacked.problem) return gzipRefusal(first, memory.gzipMessage(unpacked.problem, name, unpacked.detail));
      return this.run(unpacked.bytes, { ...settings, unpacked: true });
    },

    // The tool's ticks for the x axis of the last run's chart from low to
    // high, at most `most`: [{ value, label, context }], value on the x axis.
    ticks(low, high, most = 12) {
      return parseTicks(memory.text(e.tavrel_engine_ticks(low, high, most)));
    },

    // About `count` round ticks for a value axis from low to high.
    numberTicks(low, high, count = 8) {
      return parseTicks(memory.text(e.tavrel_engine_number_ticks(low, high, count)));
    },

    // The memory the module holds now, in bytes.
    memoryBytes: () => e.memory.buffer.byteLength,
  };
}
