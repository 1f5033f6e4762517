// The bar between the panes: drag it, or focus it and use the up and down
// arrows, to share the height between price and oscillator.
export function bindSeparator(separator, container, onChange) {
  const set = (percent) => {
    const share = Math.max(20, Math.min(85, Math.round(percent)));
    container.style.setProperty("--top-share", String(share));
    separator.setAttribute("aria-valuenow", String(share));
    onChange();
  };
  separator.addEventListener("pointerdown", (event) => {
    separator.setPointerCapture(event.pointerId);
    const move = (e) => {
      const box = container.getBoundingClientRect();
      set(((e.clientY - box.top) / box.height) * 100);
    };
    const up = () => {
      separator.removeEventListener("pointermove", move);
      separator.removeEventListener("pointerup", up);
    };
    separator.addEventListener("pointermove", move);
    separator.addEventListener("pointerup", up);
  });
  separator.addEventListener("keydown", (event) => {
    const now = Number(separator.getAttribute("aria-valuenow"));
    const step = { ArrowUp: -5, ArrowDown: 5, PageUp: -15, PageDown: 15 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    set(now + step);
  });
}
