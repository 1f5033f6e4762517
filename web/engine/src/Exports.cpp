// The engine's WebAssembly entry points. A run's results stay in the module
// until the next run or tavrel_engine_release; the pointers returned are into
// its memory, valid until then (and only as offsets: memory may grow at any
// call). Standard output and standard error are the host's fd_write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "GzipProblem.h"
#include "InputName.h"

extern "C" {
// The host's progress line; see engine::Progress.
__attribute__((import_module("env"), import_name("tavrel_engine_progress"))) void tavrel_engine_progress(int pass,
                                                                                                         double done,
                                                                                                         double total);
}

namespace {

engine::RunResult last;
std::string text;  // the last list of ticks

void Report(int pass, double done, double total) { tavrel_engine_progress(pass, done, total); }

const chart::ChartModel *Chart() { return last.chart ? &*last.chart : nullptr; }

}  // namespace

extern "C" {

// Runs tavrel over `size` bytes with `count` arguments, each ended by a NUL,
// in `arguments`; returns the exit status, or 3 for gzip input, to be
// unpacked and given again with `unpacked` nonzero. `chart` 1: the chart's
// model too, of the symbol numbered `symbol` (from 0, in order of appearance),
// 2: its SVG as well; `write` zero: no CSV (see engine::Run).
int tavrel_engine_run(const char *bytes, size_t size, int unpacked, const char *arguments, size_t count, int chart,
                      int symbol, int write) {
    last = engine::RunResult{};
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) {
        words.emplace_back(arguments);
        arguments += words.back().size() + 1;
    }
    last = engine::Run({bytes, size}, unpacked != 0, words, chart != 0, chart > 1,
                       symbol > 0 ? static_cast<size_t>(symbol) : 0, write != 0, Report);
    std::fflush(stdout);
    std::fflush(stderr);
    return last.exitStatus;
}

// The header's names, each ended by a NUL, as a run with these arguments
// reads them whichever column it would take (see tavrel_engine_run); the
// text is tavrel_engine_text_size bytes, none when the header is unreadable.
const char *tavrel_engine_header(const char *bytes, size_t size, int unpacked, const char *arguments, size_t count) {
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) {
        words.emplace_back(arguments);
        arguments += words.back().size() + 1;
    }
    text.clear();
    for (const std::string &name : engine::HeaderNames({bytes, size}, unpacked != 0, words)) text += name + '\0';
    return text.data();
}

void tavrel_engine_release() {
    last = engine::RunResult{};
    std::string().swap(text);
}

const char *tavrel_engine_csv() { return last.csv.data(); }
size_t tavrel_engine_csv_size() { return last.csv.size(); }
const char *tavrel_engine_svg() { return last.svg.data(); }
size_t tavrel_engine_svg_size() { return last.svg.size(); }

// The chart: -1 when none was made, else a chart::Axis.
int tavrel_engine_chart_axis() { return Chart() ? static_cast<int>(Chart()->XAxis()) : -1; }
size_t tavrel_engine_chart_size() { return Chart() ? Chart()->Size() : 0; }
const double *tavrel_engine_chart_x() { return Chart() ? Chart()->X() : nullptr; }
const double *tavrel_engine_chart_value() { return Chart() ? Chart()->Value() : nullptr; }
const float *tavrel_engine_chart_price() { return Chart() ? Chart()->Price() : nullptr; }
const float *tavrel_engine_chart_filter() { return Chart() ? Chart()->Filter() : nullptr; }
const float *tavrel_engine_chart_oscillator() { return Chart() ? Chart()->Oscillator() : nullptr; }
double tavrel_engine_chart_settling_span() { return Chart() ? static_cast<double>(Chart()->SettlingSpan()) : 0; }
double tavrel_engine_chart_warm_up_end() { return Chart() ? Chart()->WarmUpEnd() : 0; }
double tavrel_engine_chart_low() { return Chart() ? Chart()->FullRange().low : 0; }
double tavrel_engine_chart_high() { return Chart() ? Chart()->FullRange().high : 0; }

// At most `most` ticks of the chart's x axis from `low` to `high`, as lines of
// value, label and context separated by tabs; tavrel_engine_text_size bytes.
const char *tavrel_engine_ticks(double low, double high, int most) {
    text.clear();
    if (!Chart()) return text.data();
    char value[32];
    for (const chart::Tick &tick : Chart()->Ticks(low, high, most)) {
        std::snprintf(value, sizeof value, "%.17g", tick.value);
        text += value;
        text += '\t' + tick.label + '\t' + tick.context + '\n';
    }
    return text.data();
}

// About `count` round ticks from `low` to `high` (a value axis), as above.
const char *tavrel_engine_number_ticks(double low, double high, int count) {
    text.clear();
    if (!(low < high)) return text.data();
    char value[32];
    for (const chart::Tick &tick : chart::NumberTicks({low, high}, count)) {
        std::snprintf(value, sizeof value, "%.17g", tick.value);
        text += value;
        text += '\t' + tick.label + '\t' + tick.context + '\n';
    }
    return text.data();
}

size_t tavrel_engine_text_size() { return text.size(); }

// What messages call standard input ("-"), as text above.
const char *tavrel_engine_standard_input_name() {
    text = pricefile::kStandardInputName;
    return text.data();
}

// What tavrel says when gzip input of this `name` fails to unpack for the
// `problem` (a pricefile::GzipProblem; `detail`: zlib's words for broken
// data), as text above: the host unpacks gzip and words its failures so.
const char *tavrel_engine_gzip_message(int problem, const char *name, const char *detail) {
    text = pricefile::GzipMessage(static_cast<pricefile::GzipProblem>(problem), name, detail);
    return text.data();
}

// The header's names, then the symbols, each ended by a NUL, as text above.
const char *tavrel_engine_columns() {
    text.clear();
    for (const std::string &name : last.columns) text += name + '\0';
    return text.data();
}
const char *tavrel_engine_symbols() {
    text.clear();
    for (const std::string &name : last.symbols) text += name + '\0';
    return text.data();
}
size_t tavrel_engine_price_column() { return last.priceColumn; }
size_t tavrel_engine_charted_symbol() { return last.chartedSymbol; }
int tavrel_engine_delimiter() { return static_cast<unsigned char>(last.delimiter); }
int tavrel_engine_decimal_mark() { return static_cast<unsigned char>(last.decimalMark); }

// After a refusal that a choice settles: what is undecided (a
// pricefile::Undecided, 0 for none), the choices and each worded as the
// tool's option, each ended by a NUL, as text above.
int tavrel_engine_undecided() { return static_cast<int>(last.undecided); }
const char *tavrel_engine_choices() {
    text.clear();
    for (const std::string &choice : last.choices) text += choice + '\0';
    return text.data();
}
const char *tavrel_engine_choice_options() {
    text.clear();
    for (const std::string &option : last.choiceOptions) text += option + '\0';
    return text.data();
}

// The refusal's message in parts, four a part, each ended by a NUL: the text
// before an option, the option's Undecided (0 for none, at the end), its
// choice, and the option as the tool words it.
const char *tavrel_engine_remedy_parts() {
    text.clear();
    for (const pricefile::RemedyPart &part : last.remedyParts) {
        const bool named = part.undecided != pricefile::Undecided::Unnamed;
        text += part.text + '\0' + std::to_string(static_cast<int>(part.undecided)) + '\0' + part.choice + '\0' +
                (named ? pricefile::OptionFor(part.undecided, part.choice) : std::string()) + '\0';
    }
    return text.data();
}

// The charted rows' labels: their text, and where each ends in it.
const char *tavrel_engine_labels() { return last.labels.data(); }
size_t tavrel_engine_labels_size() { return last.labels.size(); }
const uint32_t *tavrel_engine_label_ends() { return last.labelEnds.data(); }
size_t tavrel_engine_label_count() { return last.labelEnds.size(); }
// The most decimals the charted prices are written with.
size_t tavrel_engine_price_decimals() { return last.priceDecimals; }

}  // extern "C"
