// A period: a slider for quick moves and a box for any whole number. The box
// applies what it holds on Enter, when it loses focus or after a pause in
// typing, never while a number is half typed; a value the tool would refuse
// marks the box invalid, says why next to it and is not applied.
const kPause = 900;
const kLargestPeriod = 2 ** 31 - 1;

export function periodProblem(name, text, smallest) {
  if (!/^\s*-?\d+\s*$/.test(text)) return `${name}: "${text.trim()}" is not a whole number`;
  const value = Number(text);
  if (value < smallest) return `${name} ${value} is too small: below ${smallest} the recursion no longer smooths`;
  if (value > kLargestPeriod) return `${name} ${value} is too large: at most ${kLargestPeriod}`;
  return "";
}

export class PeriodInput {
  // onApply(value) with every new valid value; onValidity() when the box
  // turns valid or invalid.
  constructor({ name, slider, box, message, smallest, value, onApply, onValidity }) {
    Object.assign(this, { name, slider, box, message, smallest, value, onApply, onValidity });
    this.valid = true;
    let timer = 0;
    slider.addEventListener("input", () => {
      clearTimeout(timer);
      box.value = slider.value;
      this.#commit();
    });
    box.addEventListener("input", () => {
      clearTimeout(timer);
      timer = setTimeout(() => this.#commit(), kPause);
    });
    box.addEventListener("change", () => { clearTimeout(timer); this.#commit(); });
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter") { clearTimeout(timer); this.#commit(); }
    });
  }

  #commit() {
    const problem = periodProblem(this.name, this.box.value, this.smallest);
    this.#mark(problem);
    if (problem) return;
    const value = Number(this.box.value);
    this.slider.value = String(Math.min(value, Number(this.slider.max)));
    if (value !== this.value) {
      this.value = value;
      this.onApply(value);
    }
  }

  #mark(problem) {
    const wasValid = this.valid;
    this.valid = !problem;
    this.message.textContent = problem;
    if (problem) this.box.setAttribute("aria-invalid", "true");
    else this.box.removeAttribute("aria-invalid");
    if (wasValid !== this.valid) this.onValidity();
  }
}
