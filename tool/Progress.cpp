/*
 * Draws one status line on standard error. The caller names each pass with StartPass before its
 * updates, since the pass number starts at 0; Update redraws the line through ProgressLine; Clear,
 * also run by the destructor, wipes it. shownLength_ carries the last line's length between
 * redraws, so a shorter line can cover a longer one.
 */
#include "Progress.h"

#include <cstdio>

#include "DescriptorStream.h"
#include "ProgressLine.h"

namespace tool {

namespace {
constexpr auto kQuietFor = std::chrono::seconds(2);
constexpr auto kEvery = std::chrono::milliseconds(250);
}  // namespace

Progress::Progress(uint64_t bytesPerPass, int passes)
    : terminal_(IsTerminal(2)),
      escapes_(terminal_ && TerminalTakesEscapes(2)),
      bytesPerPass_(bytesPerPass > 0 ? bytesPerPass : 1),
      passes_(passes),
      start_(Clock::now()) {}

Progress::~Progress() { Clear(); }

void Progress::StartPass(std::string what) {
    ++pass_;
    what_ = std::move(what);
}

void Progress::Update(uint64_t bytesDone, uint64_t rows) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    // Nothing shows in the first two seconds, then at most four redraws a second. After Clear the
    // next update draws at once.
    if (now - start_ < kQuietFor || (shown_ && now - lastShown_ < kEvery)) return;
    lastShown_ = now;
    shown_ = true;
    // The constructor turns a size of 0 into 1, so this never divides by zero; a fraction above 1
    // is shown as 100%.
    const double fraction = static_cast<double>(bytesDone) / static_cast<double>(bytesPerPass_);
    char text[64];
    std::snprintf(text, sizeof text, " (pass %d of %d): %3.0f%%, %llu rows", pass_, passes_,
                  100.0 * (fraction > 1 ? 1 : fraction), static_cast<unsigned long long>(rows));
    const std::string shown = "tavrel: " + what_ + text;
    Show(ProgressLine(shown, shownLength_, escapes_));
    shownLength_ = shown.size();
}

void Progress::Clear() {
    if (!shown_) return;
    Show(ProgressLine("", shownLength_, escapes_));
    shown_ = false;
    shownLength_ = 0;
}

// One write a line: a console shows it whole, never a line half redrawn.
void Progress::Show(const std::string &line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tool
