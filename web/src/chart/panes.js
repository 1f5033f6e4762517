// Two uPlot panes on one time axis: the price with the filter line, the
// oscillator with its zero line, the warm-up span shaded. The panes own one
// visible span together (bounds.js) and draw the rows of it as a per-column
// envelope (envelope.js), so both panes move as one, whatever moves them:
// drag to zoom, the wheel (zoom, or pan when sideways), shift-drag, touch
// (one finger pans, two pinch), the keyboard, a double click for everything.
import uPlot from "uplot";

import { boundedView, firstAtOrAfter, nearestRow, panned, zoomed } from "./bounds.js";
import { envelope } from "./envelope.js";
import { extremesPyramid } from "./extremes.js";
import { roundTicks, tickLabels, valueLabel } from "./labels.js";
import { darkScheme, palette } from "./palette.js";
import { oscillatorRange, priceRange } from "./scale.js";
import { sessionBreaks, timeTicks } from "./time-axis.js";


// Wheel and key steps: a zoom factor per pixel of wheel, per key press.
const kWheelZoom = 0.0015, kPinchWheelZoom = 0.01, kKeyZoom = 0.8;

export class Panes {
  // hosts: { top, bottom } elements the plots fill; keys: the element that
  // takes keyboard zoom and pan; onHover(row or null, byKey) while the pointer
  // or the arrow keys move; onView(first, last) when the rows in view change.
  constructor(hosts, keys, onHover, onView = () => {}) {
    this.hosts = hosts;
    this.onHover = onHover;
    this.onView = onView;
    this.data = null;
    this.view = null;
    this.ranges = { top: [0, 1], bottom: [-1, 1] };
    this.axisSize = 60;
    this.lastDrawAt = 0;
    this.hovered = null;
    this.keyRow = null;  // the bar the arrow keys read out, while they do
    this.xTicks = [];
    this.#create(false);
    darkScheme?.addEventListener("change", () => {
      this.#create(this.time);
      if (this.data) this.#setView(this.view);
    });
    keys.addEventListener("keydown", (event) => this.#key(event));
    for (const host of [hosts.top, hosts.bottom]) new ResizeObserver(() => this.resize()).observe(host);
  }

  // data: { x, price, filter, oscillator, settled, label(row), mark, time,
  // value, sessions, pyramids }: pyramids (extremes.js) of price, filter and
  // oscillator, made in the worker (here when missing); on a time axis value[i] is row i's time on the file's
  // clock; x is the same array, or with sessions the row (nights left out).
  // keepView keeps the visible span when the x values are the same.
  show(data, keepView) {
    const sameAxis = keepView && this.data && this.data.x === data.x;
    this.data = data;
    if (this.time !== data.time) this.#create(data.time);
    this.#setView(sameAxis ? this.view : { min: data.x[0], max: data.x[data.x.length - 1] });
  }

  reset() {
    if (this.data) this.#setView({ min: -Infinity, max: Infinity });
  }

  zoom(factor, at = (this.view.min + this.view.max) / 2) {
    if (this.data) this.#setView(zoomed(this.data.x, this.view, factor, at));
  }

  pan(shift) {
    if (this.data) this.#setView(panned(this.data.x, this.view, shift));
  }

  // The rows drawn (first, last) of the visible span.
  visibleRows() {
    const { x } = this.data;
    return { first: firstAtOrAfter(x, this.view.min), last: firstAtOrAfter(x, this.view.max * (1 + 1e-15) + 1e-9) - 1 };
  }

  resize() {
    for (const [plot, host] of [[this.top, this.hosts.top], [this.bottom, this.hosts.bottom]]) {
      const width = host.clientWidth, height = host.clientHeight;
      if (width > 0 && height > 0 && (width !== plot.width || height !== plot.height)) plot.setSize({ width, height });
    }
    if (this.data) this.#setView(this.view);
  }

  #setView(wanted) {
    const data = this.data;
    const { x } = data;
    this.view = boundedView(x, wanted.min, wanted.max);
    const { first, last } = this.visibleRows();
    // One row beyond each edge, so the lines run to the border.
    const from = Math.max(0, first - 1), to = Math.min(x.length, last + 2);
    const columns = Math.max(50, Math.round(this.top.over.clientWidth || this.hosts.top.clientWidth || 1000));
    const pyramids = (data.pyramids ??= {
      price: extremesPyramid(data.price), filter: extremesPyramid(data.filter), oscillator: extremesPyramid(data.oscillator),
    });
    const top = envelope(x, [data.price, data.filter], [pyramids.price, pyramids.filter], from, to, columns);
    const bottom = envelope(x, [data.oscillator], [pyramids.oscillator], from, to, columns);
    this.ranges = { top: priceRange(data, first, last + 1), bottom: oscillatorRange(data, first, last + 1) };
    this.axisSize = this.#axisWidth();
    const { min, max } = this.view;
    if (data.time) this.xTicks = timeTicks({ x, value: data.value, sessions: data.sessions }, min, max, columns);
    this.breaks = data.time ? sessionBreaks({ x, value: data.value, sessions: data.sessions }, min, max, Math.floor(columns / 8)) : [];
    this.top.batch(() => {
      this.top.setData([top.x, top.series[0], top.series[1]], false);
      this.top.setScale("x", { min, max });
    });
    this.bottom.batch(() => {
      this.bottom.setData([bottom.x, bottom.series[0]], false);
      this.bottom.setScale("x", { min, max });
    });
    this.onView(first, last);
  }

  // Both panes' value axes as wide as the wider labels, so the plots line up.
  #axisWidth() {
    let longest = 0;
    for (const [low, high] of Object.values(this.ranges)) {
      const { ticks, step } = roundTicks(low, high);
      for (const text of tickLabels(ticks.length ? ticks : [low, high], step)) longest = Math.max(longest, text.length);
    }
    return Math.max(48, 8 * longest + 22);
  }

  #create(time) {
    this.top?.destroy();
    this.bottom?.destroy();
    this.time = time;
    const colors = (this.colors = palette());
    // Whole pixels: drawn without a GPU, a jagged line of a fractional width took about 100 ms a frame.
    this.top = this.#pane(this.hosts.top, "top", [
      { label: "price", stroke: colors.price, width: 1 },
      { label: "filter", stroke: colors.filter, width: 2 },
    ], false);
    this.bottom = this.#pane(this.hosts.bottom, "bottom", [{ label: "oscillator", stroke: colors.oscillator, width: 1 }], true);
  }

  #pane(host, name, series, timeAxis) {
    const { axis: axisColor, grid } = this.colors;
    const plot = new uPlot({
      width: host.clientWidth || 900,
      height: host.clientHeight || 300,
      padding: [8, 12, timeAxis ? 0 : 4, 0],
      legend: { show: false },
      cursor: {
        // The crosshair follows in the other pane, a drag does not: one drag is one zoom.
        sync: { key: "tavrel", setSeries: false, scales: ["x", null], filters: { pub: (type) => type !== "mousedown" && type !== "mouseup" } },
        drag: { x: true, y: false, setScale: false },
        points: { show: false },
        bind: { dblclick: () => () => { this.reset(); return null; } },
      },
      // Times get their own ticks (time-axis.js), on the file's clock and in the browser's locale.
      scales: { x: { time: false, auto: false }, y: { range: () => this.ranges[name] } },
      axes: [
        { ...(timeAxis ? { stroke: axisColor, ticks: { stroke: grid }, ...(this.time ? { size: 46 } : {}) }
          : { size: 0, values: (u, ticks) => ticks.map(() => ""), ticks: { show: false } }),
          grid: { stroke: grid },
          ...(this.time ? { splits: () => this.xTicks.map((tick) => tick.x) } : {}),
          ...(this.time && timeAxis ? { values: () => this.xTicks.map((tick) => tick.label) } : {}) },
        { size: () => this.axisSize, stroke: axisColor, grid: { stroke: grid }, ticks: { stroke: grid },
          values: (u, ticks, axis, space, step) => tickLabels(ticks, step, this.data?.mark) },
      ],
      series: [{}, ...series],
      hooks: {
        draw: [(u) => this.#decorate(u, timeAxis)],
        setSelect: [(u) => this.#selected(u)],
        setCursor: [(u) => this.#cursor(u, timeAxis)],
        ready: [(u) => this.#bindPointer(u, timeAxis)],
      },
    }, [[], ...series.map(() => [])], host);
    return plot;
  }

  #selected(u) {
    const { left, width } = u.select;
    if (width > 2) this.#setView({ min: u.posToVal(left, "x"), max: u.posToVal(left + width, "x") });
    u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
  }

  #cursor(u, timeAxis) {
    const { left, top } = u.cursor;
    const inside = this.data && left >= 0;
    const row = inside ? nearestRow(this.data.x, u.posToVal(left, "x")) : null;
    if (timeAxis && !this.movingByKey) this.onHover(row);
    const labels = u.crosshairLabels;
    if (!labels) return;
    const overLeft = u.over.offsetLeft, overTop = u.over.offsetTop;
    labels.y.hidden = !(inside && this.hovered === u && top >= 0);
    // The level line only in the pane under the pointer.
    u.cursorLevel ??= u.root.querySelector(".u-cursor-y");
    if (u.cursorLevel) u.cursorLevel.style.visibility = this.hovered === u ? "" : "hidden";
    if (!labels.y.hidden) {
      labels.y.textContent = valueLabel(u.posToVal(top, "y"), 6, this.data.mark);
      labels.y.style.top = `${overTop + top}px`;
      labels.y.style.width = `${overLeft}px`;
    }
    if (labels.x) {
      labels.x.hidden = !inside;
      if (inside) {
        labels.x.textContent = this.data.label(row);
        labels.x.style.left = `${overLeft + u.valToPos(this.data.x[row], "x")}px`;
        labels.x.style.top = `${overTop + u.over.clientHeight + 3}px`;
      }
    }
  }

  #decorate(u, zeroLine) {
    const data = this.data;
    if (!data || data.x.length === 0) return;
    const { ctx, bbox } = u;
    const px = devicePixelRatio;
    ctx.save();
    ctx.beginPath();
    ctx.rect(bbox.left, bbox.top, bbox.width, bbox.height);
    ctx.clip();
    const last = Math.min(data.settled, data.x.length) - 1;
    if (last >= 0) {
      const left = u.valToPos(data.x[0], "x", true), right = u.valToPos(data.x[last], "x", true);
      if (right > bbox.left) {
        ctx.fillStyle = this.colors.warmUp;
        ctx.fillRect(left, bbox.top, right - left, bbox.height);
        ctx.fillStyle = this.colors.warmUpText;
        ctx.font = `${12 * px}px system-ui, sans-serif`;
        ctx.textAlign = "left";
        ctx.textBaseline = "top";
        ctx.fillText("warm-up", Math.max(left, bbox.left) + 6 * px, bbox.top + 4 * px);
      }
    }
    // Where one session ends and the next opens (nights and weekends take no room).
    ctx.strokeStyle = this.colors.sessionBreak;
    ctx.setLineDash([2 * px, 3 * px]);
    ctx.lineWidth = px;
    for (const at of this.breaks ?? []) {
      const x = Math.round(u.valToPos(at, "x", true)) + 0.5;
      ctx.beginPath();
      ctx.moveTo(x, bbox.top);
      ctx.lineTo(x, bbox.top + bbox.height);
      ctx.stroke();
    }
    ctx.setLineDash([]);
    if (zeroLine) {
      const y = u.valToPos(0, "y", true);
      ctx.strokeStyle = this.colors.zero;
      ctx.setLineDash([4 * px, 4 * px]);
      ctx.beginPath();
      ctx.moveTo(bbox.left, y);
      ctx.lineTo(bbox.left + bbox.width, y);
      ctx.stroke();
    }
    ctx.restore();
    this.lastDrawAt = performance.now();
  }

  #key(event) {
    if (!this.data || event.altKey || event.ctrlKey || event.metaKey) return;
    const forget = (then) => () => { this.keyRow = null; then(); };
    const actions = {
      "+": () => this.zoom(kKeyZoom), "=": () => this.zoom(kKeyZoom), "-": () => this.zoom(1 / kKeyZoom),
      ArrowLeft: () => this.#moveRow(event.shiftKey ? -this.#page() : -1),
      ArrowRight: () => this.#moveRow(event.shiftKey ? this.#page() : 1),
      Home: forget(() => this.pan(-Infinity)), End: forget(() => this.pan(Infinity)),
      "0": forget(() => this.reset()), Escape: forget(() => { this.reset(); this.onHover(null); }),
    };
    const action = actions[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  }

  // A page of bars: the visible rows but one, so that one stays in sight.
  #page() {
    const { first, last } = this.visibleRows();
    return Math.max(1, last - first);
  }

  // The keyboard's readout moves `by` bars from where it is (from the last
  // bar in sight at first); the view follows it, and the crosshair shows it.
  #moveRow(by) {
    const { x } = this.data;
    if (x.length === 0) return;
    const { first, last } = this.visibleRows();
    const from = this.keyRow !== null && this.keyRow >= first && this.keyRow <= last ? this.keyRow : last;
    const row = Math.max(0, Math.min(x.length - 1, from + by));
    this.keyRow = row;
    if (x[row] > this.view.max) this.pan(x[row] - this.view.max);
    else if (x[row] < this.view.min) this.pan(x[row] - this.view.min);
    const left = this.bottom.valToPos(x[row], "x");
    this.movingByKey = true;
    try {
      this.bottom.setCursor({ left, top: -10 });
      this.top.setCursor({ left, top: -10 });
    } finally {
      this.movingByKey = false;
    }
    this.onHover(row, true);
  }

  #bindPointer(u, timeAxis) {
    const over = u.over;
    over.style.touchAction = "none";
    u.crosshairLabels = { y: this.#label(u, "y"), x: timeAxis ? this.#label(u, "x") : null };
    over.addEventListener("mouseenter", () => { this.hovered = u; });
    over.addEventListener("mouseleave", () => {
      if (this.hovered === u) this.hovered = null;
      u.crosshairLabels.y.hidden = true;
      this.onHover(null);
    });
    const perPixel = () => (this.view.max - this.view.min) / Math.max(1, over.clientWidth);
    over.addEventListener("wheel", (event) => {
      event.preventDefault();
      if (!this.data) return;
      const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? over.clientHeight : 1;
      const dx = event.deltaX * unit, dy = event.deltaY * unit;
      if (!event.ctrlKey && (Math.abs(dx) > Math.abs(dy) || event.shiftKey)) this.pan((dx || dy) * perPixel());
      else this.zoom(Math.exp(dy * (event.ctrlKey ? kPinchWheelZoom : kWheelZoom)), u.posToVal(event.offsetX, "x"));
    }, { passive: false });
    over.addEventListener("mousedown", (event) => {
      if (!event.shiftKey || !this.data) return;
      event.stopPropagation();
      const start = event.clientX, view = this.view, step = perPixel();
      const move = (e) => this.#setView(panned(this.data.x, view, -(e.clientX - start) * step));
      const up = () => { document.removeEventListener("mousemove", move); document.removeEventListener("mouseup", up); };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
    }, { capture: true });
    this.#bindTouch(u, perPixel);
  }

  // One finger pans, two pinch around their midpoint.
  #bindTouch(u, perPixel) {
    const over = u.over, touches = new Map();
    let start = null;
    const snapshot = () => {
      const points = [...touches.values()];
      const box = over.getBoundingClientRect();
      const mid = points.reduce((sum, p) => sum + p.x, 0) / points.length - box.left;
      const spread = points.length > 1 ? Math.abs(points[0].x - points[1].x) : 0;
      return { mid, spread, view: this.view, step: perPixel(), at: u.posToVal(mid, "x") };
    };
    over.addEventListener("pointerdown", (event) => {
      if (event.pointerType !== "touch" || !this.data) return;
      try { over.setPointerCapture(event.pointerId); } catch { /* a pointer the browser does not track */ }
      touches.set(event.pointerId, { x: event.clientX });
      start = snapshot();
    });
    over.addEventListener("pointermove", (event) => {
      if (!touches.has(event.pointerId) || !start) return;
      touches.get(event.pointerId).x = event.clientX;
      const now = snapshot();
      if (touches.size > 1 && start.spread > 0 && now.spread > 0)
        this.#setView(zoomed(this.data.x, start.view, start.spread / now.spread, start.at));
      else this.#setView(panned(this.data.x, start.view, -(now.mid - start.mid) * start.step));
    });
    for (const type of ["pointerup", "pointercancel"])
      over.addEventListener(type, (event) => {
        touches.delete(event.pointerId);
        start = touches.size ? snapshot() : null;
      });
  }

  #label(u, axis) {
    const label = document.createElement("div");
    label.className = `crosshair-label ${axis}`;
    label.hidden = true;
    label.setAttribute("aria-hidden", "true");
    u.over.parentElement.append(label);
    return label;
  }
}
