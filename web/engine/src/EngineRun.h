// One run of the tool over a file's bytes in memory: the same passes as
// tavrel's, with the CSV, the chart's series and the SVG kept for the caller.
// Notes and errors go to standard error word for word as the tool prints them.
#ifndef TAVREL_ENGINE_ENGINE_RUN_H
#define TAVREL_ENGINE_ENGINE_RUN_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChartModel.h"
#include "OptionNeeded.h"

namespace engine {

using ChartModel = chart::ChartModel;

struct RunResult {
    int exitStatus = 0;                // the tool's: 0, 1 for bad data, 2 for bad usage
    std::string csv;                   // what tavrel writes, empty unless the run succeeded
    std::string svg;                   // what --chart writes, when --chart or the SVG was asked for
    std::optional<ChartModel> chart;   // with its rows
    std::vector<std::string> columns;  // the header's names
    size_t priceColumn = 0;
    std::vector<std::string> symbols;  // in the order they first appear, when the file has several
    size_t chartedSymbol = 0;          // the one the chart draws
    char delimiter = ',', decimalMark = '.';
    std::string labels;               // each charted row's date (and time) as written, in chart order,
    std::vector<uint32_t> labelEnds;  // ending here in labels; none on an axis of rows
    size_t priceDecimals = 0;         // the most decimals the charted prices are written with
    // A refusal that a choice settles (status 2): what is undecided, the
    // choices, and each worded as the tool's option.
    pricefile::Undecided undecided = pricefile::Undecided::Unnamed;
    std::vector<std::string> choices, choiceOptions;
    std::vector<pricefile::RemedyPart> remedyParts;  // the message, with the options it names apart
};

// Called now and then with the pass (1 reading, 2 charting, 3 writing) and
// the bytes done of the total.
using Progress = void (*)(int pass, double done, double total);

// The exit status for gzip input, which the host unpacks and gives again.
constexpr int kUnpackGzip = 3;

// `arguments` as tavrel takes them after its name, FILE naming the bytes in
// messages (- for <stdin>); with `chart` or --chart, the chart's model is made as
// --chart makes it (and only --chart says when there is nothing to draw), and its
// SVG too with `svg` or --chart (a page draws the model itself); `symbol`:
// which of several symbols the chart draws (the tool's is the first, 0).
// `unpacked`: the bytes are gzip input unpacked by the host. Without `write`
// the CSV is not written (the run still reads, checks and computes all of it,
// so its status, notes and errors are the tool's).
RunResult Run(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments, bool chart, bool svg,
              size_t symbol, bool write, Progress progress);

// The header's names as a run with these arguments reads them, whichever
// column it would take: for offering a choice when the run fails on the
// column. Empty when the header itself cannot be read.
std::vector<std::string> HeaderNames(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments);

}  // namespace engine

#endif
