#include "Targets.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace tool {

Targets::Targets(const std::string &csv, const std::string &chart, const InputFile &input) {
    if (!csv.empty() && csv != "-") csv_ = std::make_unique<OutputFile>(csv, "-o");
    chartToStandardOutput_ = chart == "-";
    if (!chart.empty() && !chartToStandardOutput_) chart_ = std::make_unique<OutputFile>(chart, "--chart");
    if (chart_ && chart_->Identity() == input.Identity())
        throw UsageError("--chart " + chart_->Path() + " is the input file; the chart needs a file of its own");
    if (csv_ && chart_ && csv_->Identity() == chart_->Identity())
        throw UsageError("-o " + csv_->Path() + " and --chart " + chart_->Path() +
                         " name the same file; give each its own");
}

void Targets::Write(const std::function<void(int descriptor, const std::string &what)> &writeCsv,
                    const std::string &svg) {
    OutputFile *const csv = csv_.get(), *const chart = chart_.get();
    if (csv && csv->IsStaged()) writeCsv(csv->BeginStaging(), csv->Path());
    if (chart && chart->IsStaged()) WriteAll(chart->BeginStaging(), svg.data(), svg.size(), chart->Path());
    if (csv && csv->IsStaged()) csv->Commit();
    if (chart && chart->IsStaged()) chart->Commit();
    if (chart && !chart->IsStaged()) {
        const int descriptor = chart->OpenStraightThrough();
        WriteAll(descriptor, svg.data(), svg.size(), chart->Path());
        if (close(descriptor) != 0) throw DataError("cannot write " + chart->Path() + ": " + std::strerror(errno));
    }
    if (csv && !csv->IsStaged()) {
        const int descriptor = csv->OpenStraightThrough();
        writeCsv(descriptor, csv->Path());
        if (close(descriptor) != 0) throw DataError("cannot write " + csv->Path() + ": " + std::strerror(errno));
    }
    if (!csv && !chartToStandardOutput_) writeCsv(1, "the output");
    if (chartToStandardOutput_) WriteAll(1, svg.data(), svg.size(), "the output");
}

}  // namespace tool
