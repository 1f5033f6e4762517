// A file the tool refuses until the user says something the file does not
// (which decimal mark, that there is no header, file order...): the choices
// the engine names (run.remedy), each a control that opens the file again
// with that option. Few choices are buttons; many (columns) a list and Open.
const kMostButtons = 4;

const kAsks = {
  decimalMark: "Decimal mark",
  headerLine: "Header",
  order: "Order",
  symbolColumn: "Symbol column",
  delimiter: "Delimiter",
  priceColumn: "Price column",
};

const kMarks = { ".": "point (.)", ",": "comma (,)" };
const kDelimiters = { ",": "comma (,)", ";": "semicolon (;)", "|": "bar (|)", tab: "tab", "\t": "tab", space: "space", " ": "space" };

// A choice as the control says it.
export function choiceLabel(undecided, choice) {
  switch (undecided) {
    case "decimalMark": return kMarks[choice] ?? choice;
    case "headerLine": return choice === "none" ? "no header: the first line is data" : `line ${choice}`;
    case "order": return choice === "file" ? "compute in file order" : `${choice} order`;
    case "symbolColumn": return choice === "none" ? "no symbol column: one series" : choice;
    case "delimiter": return kDelimiters[choice] ?? choice;
    case "priceColumn": return /^\d+$/.test(choice) ? `column ${choice}` : choice;
    default: return choice;
  }
}

export class RemedyPanel {
  // onChoose(options) with the run options of the choice made.
  constructor({ panel, legend, choices, onChoose }) {
    Object.assign(this, { panel, legend, choices, onChoose });
  }

  // remedy: run.remedy, or null to hide the panel.
  show(remedy) {
    const offered = remedy?.choices ?? [];
    this.panel.hidden = offered.length === 0;
    this.panel.closest("#messages")?.classList.toggle("asking", offered.length > 0);
    if (offered.length === 0) {
      this.choices.replaceChildren();
      return;
    }
    const asks = kAsks[remedy.undecided] ?? remedy.undecided;
    this.legend.textContent = `${asks}: open the file with`;
    if (offered.length <= kMostButtons) {
      this.choices.replaceChildren(...offered.map((choice) => {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.choice = choice.choice;
        const option = document.createElement("code");
        option.textContent = choice.words;
        button.append(`${choiceLabel(remedy.undecided, choice.choice)} `, option);
        button.addEventListener("click", () => this.onChoose(choice.options));
        return button;
      }));
      return;
    }
    const label = document.createElement("label");
    const select = document.createElement("select");
    select.append(new Option("choose…", ""), ...offered.map((choice, i) => {
      const option = new Option(`${choiceLabel(remedy.undecided, choice.choice)} (${choice.words})`, String(i));
      option.dataset.choice = choice.choice;
      return option;
    }));
    // Opened by the button, not on change: arrows step through a list one change at a time.
    const open = document.createElement("button");
    open.type = "button";
    open.textContent = "Open";
    open.disabled = true;
    select.addEventListener("change", () => (open.disabled = select.value === ""));
    open.addEventListener("click", () => select.value !== "" && this.onChoose(offered[Number(select.value)].options));
    label.append(`${asks} `, select);
    this.choices.replaceChildren(label, open);
  }
}
