/*
 * Rewrites one line on standard error in place: StartPass names and counts a pass, Update redraws
 * the line at a limited rate, and Clear, also run by the destructor, erases it so that other text
 * starts on an empty line.
 */
#include "Progress.h"

#include <cstdio>

#include "DescriptorStream.h"

namespace tool {

namespace {
constexpr auto kQuietFor = std::chrono::seconds(2);
constexpr auto kEvery = std::chrono::milliseconds(250);
}  // namespace

// An empty input counts as 1 byte, so Update does not divide by zero.
Progress::Progress(uint64_t bytesPerPass, int passes)
    : terminal_(IsTerminal(2)), bytesPerPass_(bytesPerPass > 0 ? bytesPerPass : 1), passes_(passes),
      start_(Clock::now()) {}

Progress::~Progress() { Clear(); }

void Progress::StartPass(std::string what) {
    ++pass_;
    what_ = std::move(what);
}

void Progress::Update(uint64_t bytesDone, uint64_t rows) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    // The quiet time runs from construction, not from each pass. After a Clear the next line may
    // appear at once.
    if (now - start_ < kQuietFor || (shown_ && now - lastShown_ < kEvery)) return;
    lastShown_ = now;
    shown_ = true;
    const double fraction = static_cast<double>(bytesDone) / static_cast<double>(bytesPerPass_);
    std::fprintf(stderr, "\rtavrel: %s (pass %d of %d): %3.0f%%, %llu rows\033[K", what_.c_str(), pass_, passes_,
                 100.0 * (fraction > 1 ? 1 : fraction), static_cast<unsigned long long>(rows));
    std::fflush(stderr);
}

void Progress::Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace tool
