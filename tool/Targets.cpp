/*
 * Checks the CSV and chart targets against the input and each other, then writes them so that
 * staged files change together or not at all. The constructor makes every check before it prepares
 * anything. Write fills the staged files, commits them through CommitStaged, and only then writes
 * to targets that cannot be taken back.
 */
#include "Targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "InputName.h"
#include "Signals.h"

namespace tool {
namespace {

constexpr const char *kSameFile = ": input file is output file";

bool IsRegularFile(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

Targets::Targets(const std::string &csv, const std::string &chart, const InputFile &input) {
    if (!csv.empty() && csv != "-") csv_ = std::make_unique<OutputFile>(csv, "-o");
    chartToStandardOutput_ = chart == "-";
    if (!chart.empty() && !chartToStandardOutput_) chart_ = std::make_unique<OutputFile>(chart, "--chart");
    // Written through a descriptor, the input would be read while it grows
    // or after it was emptied; staged, it is read before it is replaced.
    if ((!csv_ || chartToStandardOutput_) && IsRegularFile(1) && IdentityOfDescriptor(1) == input.Identity())
        throw UsageError(input.Name() + kSameFile +
                         (input.Name() == pricefile::kStandardInputName
                              ? std::string(" (standard input and standard output are the same file; write the "
                                            "result to another file)")
                              : " (standard output is " + input.Name() +
                                    "; write the result to another file, or update it with -o " + input.Name() + ")"));
    // Only a target that is not staged is refused here. A staged -o may name the input, as its
    // rows go to a separate file until the reading is over.
    if (csv_ && !csv_->IsStaged() && csv_->Identity() == input.Identity())
        throw UsageError("-o " + csv_->Path() + kSameFile + " (it is " + input.Name() +
                         " through a descriptor; give -o the file's own name to update it)");
    // The chart is refused in either case: putting it in place would replace the input's data with
    // a drawing.
    if (chart_ && chart_->Identity() == input.Identity())
        throw UsageError("--chart " + chart_->Path() + " is the input file; the chart needs a file of its own");
    if (csv_ && chart_ && csv_->Identity() == chart_->Identity())
        throw UsageError("-o " + csv_->Path() + " and --chart " + chart_->Path() +
                         " name the same file; give each its own");
    // Comes after every check, so a refused command creates no staged file.
    for (OutputFile *target : {csv_.get(), chart_.get()})
        if (target && target->IsStaged()) target->Prepare();
}

void Targets::Write(const std::function<void(int descriptor, const std::string &what)> &writeCsv,
                    const std::string &svg) {
    OutputFile *const csv = csv_.get(), *const chart = chart_.get();
    if (csv && csv->IsStaged()) writeCsv(csv->BeginStaging(), csv->Path());
    if (chart && chart->IsStaged()) WriteAll(chart->BeginStaging(), svg.data(), svg.size(), chart->Path());
    CommitStaged();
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
    // At most one of these two lines writes, since a chart on standard output makes
    // CsvToStandardOutput false. Without -o the CSV is then not written at all.
    if (CsvToStandardOutput()) writeCsv(1, "the output");
    if (chartToStandardOutput_) WriteAll(1, svg.data(), svg.size(), "the output");
}

void Targets::CommitStaged() {
    // Renamed files first; a file updated in place, the likelier to fail, last.
    std::vector<OutputFile *> staged;
    // If -o is updated in place and the chart is renamed, the chart goes first; targets of the
    // same kind keep the order CSV, chart.
    for (bool inPlace : {false, true})
        for (OutputFile *target : {csv_.get(), chart_.get()})
            if (target && target->IsStaged() && target->UpdatesInPlace() == inPlace) staged.push_back(target);
    // All are flushed before the first is put in place, so a failure here leaves every target
    // untouched.
    for (OutputFile *target : staged) target->Finish();
    // A signal now would leave some targets replaced and others not: it waits.
    const SignalsHeld held;
    for (size_t i = 0; i < staged.size(); ++i) {
        try {
            staged[i]->PutInPlace(staged.size() == 1);
        } catch (const DataError &error) {
            std::string message = error.what(), why;
            // Goes back from the failed target to the first: with i = 1 it restores 1, then 0. The
            // failed one is included because it may have been partly changed. Only the earlier
            // ones are reported as restored, while a failed restore is reported for any of them.
            for (size_t j = i + 1; j-- > 0;) {
                if (staged[j]->Restore(why)) {
                    if (j < i) message += "; " + staged[j]->Path() + " is as it was";
                } else {
                    message += "; " + why;
                }
            }
            throw DataError(message);
        }
    }
    // Past this point the old contents are gone, so it waits until every PutInPlace has succeeded.
    // Signals are still held here.
    for (OutputFile *target : staged) target->Discard();
}

}  // namespace tool
