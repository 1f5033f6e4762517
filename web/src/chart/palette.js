// The chart's colours, light or dark as the reader's system asks
// (prefers-color-scheme); the page's own colours follow in style.css.
const kLight = { price: "#4a5868", filter: "#c43e0a", oscillator: "#1864ab", zero: "#6c757d", warmUp: "rgba(250, 176, 5, 0.16)",
                 warmUpText: "#7a5400", axis: "#343a40", grid: "#e9ecef", sessionBreak: "#adb5bd" };
const kDark = { price: "#c1c8d0", filter: "#ff8a50", oscillator: "#74c0fc", zero: "#909aa3", warmUp: "rgba(250, 176, 5, 0.13)",
                warmUpText: "#ffd43b", axis: "#ced4da", grid: "#2f3338", sessionBreak: "#5c636a" };

export const darkScheme = typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: dark)") : null;

export function palette() {
  return darkScheme?.matches ? kDark : kLight;
}
