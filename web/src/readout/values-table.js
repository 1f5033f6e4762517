// The rows in view as a table, for reading the chart without seeing it: each
// row's date, price, filter and oscillator as the legend writes them. Filled
// only while it is open, a moment after the view settles; a view of more rows
// than kMostRows lists every k-th of them and says so.
const kMostRows = 1000, kSettle = 150;

export class ValuesTable {
  // details: the <details> holding it; body, caption, head: its parts;
  // cells(row) gives a row's texts.
  constructor({ details, body, caption, head }) {
    Object.assign(this, { details, body, caption, head });
    this.timer = 0;
    this.wanted = null;
    details.addEventListener("toggle", () => this.#fill());
  }

  // columns: the header's texts; cells(row): [date, price, filter, oscillator].
  show(columns, cells, first, last) {
    this.wanted = { columns, cells, first, last };
    clearTimeout(this.timer);
    if (this.details.open) this.timer = setTimeout(() => this.#fill(), kSettle);
  }

  #fill() {
    if (!this.details.open || !this.wanted) return;
    const { columns, cells, first, last } = this.wanted;
    const count = Math.max(0, last - first + 1), every = Math.max(1, Math.ceil(count / kMostRows));
    this.head.replaceChildren(...columns.map((text) => {
      const cell = document.createElement("th");
      cell.scope = "col";
      cell.textContent = text;
      return cell;
    }));
    const rows = [];
    for (let row = first; row <= last; row += every) {
      const line = document.createElement("tr");
      for (const [i, text] of cells(row).entries()) {
        const cell = document.createElement(i === 0 ? "th" : "td");
        if (i === 0) cell.scope = "row";
        cell.textContent = text;
        line.append(cell);
      }
      rows.push(line);
    }
    this.body.replaceChildren(...rows);
    this.caption.textContent = count === 0 ? "No rows in view"
      : every === 1 ? `The ${count} rows in view` : `One row in ${every} of the ${count} rows in view`;
  }
}
