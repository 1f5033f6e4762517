/*
 * Sends rows to descriptor 1 or to the -o file, which is opened in the constructor when not
 * staged, otherwise at the first Write. A file_ with descriptor_ still 1 means not opened yet, so
 * Close belongs after the last Write.
 */
#include "RowTarget.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace tool {

RowTarget::RowTarget(const std::string &output, const FileIdentity &input) {
    if (output.empty() || output == "-") return;
    file_ = std::make_unique<OutputFile>(output, "-o");
    if (file_->Identity() == input)
        throw UsageError("-o " + output + " is the input file; the rows need a file of their own");
    what_ = output;
    if (!file_->IsStaged()) descriptor_ = file_->OpenStraightThrough();
}

RowTarget::~RowTarget() {
    if (descriptor_ != 1) close(descriptor_);
}

void RowTarget::Write(const std::string &bytes) {
    if (descriptor_ == 1 && file_) descriptor_ = file_->OpenEmptied();
    WriteAll(descriptor_, bytes.data(), bytes.size(), what_);
}

void RowTarget::Close() {
    if (descriptor_ == 1) return;
    const int descriptor = descriptor_;
    // Reset before closing, so that the destructor does not close the descriptor again when this
    // throws.
    descriptor_ = 1;
    if (close(descriptor) != 0) throw DataError("cannot write " + what_ + ": " + std::strerror(errno));
}

}  // namespace tool
