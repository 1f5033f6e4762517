// Two uPlot panes on one time axis: the price with the filter line, the
// oscillator with its zero line. The warm-up span is shaded and left out of
// the value scales; the panes share the crosshair, drag-to-zoom, wheel zoom
// and shift-drag pan; a double click shows everything again.
import uPlot from "uplot";

const kAxisWidth = 72;
export const kColors = { price: "#5b6b7d", filter: "#d9480f", oscillator: "#1c7ed6", zero: "#868e96", warmUp: "rgba(250, 176, 5, 0.16)" };

function firstIndexAtOrAfter(x, value) {
  let lo = 0, hi = x.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (x[mid] < value) lo = mid + 1; else hi = mid;
  }
  return lo;
}

export class Panes {
  constructor(top, bottom, onCursor) {
    this.view = null;
    this.elements = [top, bottom];
    this.onCursor = onCursor;
    this.lastDrawAt = 0;
    this.#create(false);
  }

  // uPlot fixes an axis as time or plain numbers when it is made.
  #create(time) {
    this.top?.destroy();
    this.bottom?.destroy();
    this.time = time;
    this.top = this.#pane(this.elements[0], 360, [
      { label: "price", stroke: kColors.price, width: 1 },
      { label: "filter", stroke: kColors.filter, width: 1.5 },
    ], false, time);
    this.bottom = this.#pane(this.elements[1], 220, [{ label: "oscillator", stroke: kColors.oscillator, width: 1.25 }], true, time);
  }

  // view: { x, xKind, price, filter, oscillator, settled }
  show(view, keepZoom) {
    const previous = this.view;
    this.view = view;
    const nulls = (values) => Array.from(values, (v) => (Number.isNaN(v) ? null : v));
    const x = view.x;
    const time = view.xKind === "time";
    if (this.time !== time) this.#create(time);
    const zoom = keepZoom && previous && previous.x === x ? { min: this.top.scales.x.min, max: this.top.scales.x.max } : null;
    this.top.setData([x, view.price, nulls(view.filter)], !zoom);
    this.bottom.setData([x, nulls(view.oscillator)], !zoom);
    if (zoom) this.#setX(zoom.min, zoom.max);
  }

  resize(width) {
    for (const plot of [this.top, this.bottom]) plot.setSize({ width, height: plot.height });
  }

  #setX(min, max, except) {
    for (const plot of [this.top, this.bottom]) if (plot !== except) plot.setScale("x", { min, max });
  }

  // The value range over the visible, settled rows of the pane's series.
  #range(seriesOf) {
    return (u) => {
      const view = this.view;
      if (!view || view.x.length === 0) return [0, 1];
      const n = view.x.length;
      const i0 = firstIndexAtOrAfter(view.x, u.scales.x.min ?? view.x[0]);
      const i1 = Math.min(n, firstIndexAtOrAfter(view.x, (u.scales.x.max ?? view.x[n - 1]) + 1e-9));
      const from = view.settled < i1 ? Math.max(i0, view.settled) : Math.max(i0, 4);
      let low = Infinity, high = -Infinity;
      for (const values of seriesOf(view))
        for (let i = from; i < i1; i++) {
          const v = values[i];
          if (v < low) low = v;
          if (v > high) high = v;
        }
      if (!(low <= high)) return [-1, 1];
      const pad = (high - low) * 0.05 || Math.abs(high) * 0.05 || 1;
      return [low - pad, high + pad];
    };
  }

  #pane(element, height, series, showTimeAxis, time) {
    const isTop = !showTimeAxis;
    const plot = new uPlot({
      width: element.clientWidth || 900,
      height,
      padding: [12, 28, showTimeAxis ? 0 : 10, 0],
      legend: { show: false },
      cursor: { sync: { key: "tavrel", setSeries: false }, drag: { x: true, y: false }, points: { size: 6 } },
      scales: {
        x: { time },
        y: { range: this.#range(isTop ? (v) => [v.price, v.filter] : (v) => [v.oscillator]) },
      },
      axes: [
        { show: showTimeAxis, stroke: "#495057", grid: { stroke: "#eef0f2" } },
        { size: kAxisWidth, stroke: "#495057", grid: { stroke: "#eef0f2" } },
      ],
      series: [{}, ...series],
      hooks: {
        draw: [(u) => this.#decorate(u, !isTop)],
        setCursor: [(u) => this.onCursor(u.cursor.idx)],
        setScale: [(u, key) => {
          if (key === "x" && !this.syncing) {
            this.syncing = true;
            this.#setX(u.scales.x.min, u.scales.x.max, u);
            this.syncing = false;
          }
        }],
        ready: [(u) => this.#wheelAndPan(u)],
      },
    }, [[], ...series.map(() => [])], element);
    return plot;
  }

  #decorate(u, zeroLine) {
    const view = this.view;
    if (!view || view.x.length === 0) return;
    const { ctx, bbox } = u;
    ctx.save();
    ctx.beginPath();
    ctx.rect(bbox.left, bbox.top, bbox.width, bbox.height);
    ctx.clip();
    const last = Math.min(view.settled, view.x.length) - 1;
    if (last >= 0) {
      const left = u.valToPos(view.x[0], "x", true), right = u.valToPos(view.x[last], "x", true);
      if (right > bbox.left) {
        ctx.fillStyle = kColors.warmUp;
        ctx.fillRect(left, bbox.top, right - left, bbox.height);
        ctx.fillStyle = "#9c6b00";
        ctx.font = `${12 * devicePixelRatio}px sans-serif`;
        ctx.textAlign = "left";
        ctx.textBaseline = "top";
        ctx.fillText("warm-up", Math.max(left, bbox.left) + 6 * devicePixelRatio, bbox.top + 4 * devicePixelRatio);
      }
    }
    if (zeroLine) {
      const y = u.valToPos(0, "y", true);
      ctx.strokeStyle = kColors.zero;
      ctx.setLineDash([4 * devicePixelRatio, 4 * devicePixelRatio]);
      ctx.beginPath();
      ctx.moveTo(bbox.left, y);
      ctx.lineTo(bbox.left + bbox.width, y);
      ctx.stroke();
    }
    ctx.restore();
    this.lastDrawAt = performance.now();
  }

  #wheelAndPan(u) {
    const over = u.over;
    over.addEventListener("wheel", (event) => {
      event.preventDefault();
      const { min, max } = u.scales.x;
      const at = u.posToVal(event.offsetX, "x");
      const factor = event.deltaY < 0 ? 0.8 : 1.25;
      this.#setX(at - (at - min) * factor, at + (max - at) * factor);
    }, { passive: false });
    over.addEventListener("mousedown", (event) => {
      if (!event.shiftKey) return;
      event.stopPropagation();
      const start = event.clientX, { min, max } = u.scales.x;
      const perPixel = (max - min) / u.bbox.width * devicePixelRatio;
      const move = (e) => this.#setX(min - (e.clientX - start) * perPixel, max - (e.clientX - start) * perPixel);
      const up = () => { document.removeEventListener("mousemove", move); document.removeEventListener("mouseup", up); };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
    }, { capture: true });
  }
}
