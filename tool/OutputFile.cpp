#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tool {
namespace {

std::runtime_error Failure(const std::string &what, const std::string &path) {
    return std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

// mkstemp creates files readable by the owner only; give the result the
// permissions any new file gets.
void UsualPermissions(int descriptor) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
}

bool WriteAll(int descriptor, const std::string &content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = write(descriptor, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

OutputFile::~OutputFile() {
    if (!staged_.empty()) unlink(staged_.c_str());
}

void OutputFile::Stage(const std::string &content) {
    const size_t slash = path_.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string pattern = directory + "." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) throw Failure("write", path_);
    staged_ = buffer.data();
    UsualPermissions(descriptor);
    const bool written = WriteAll(descriptor, content);
    const bool closed = close(descriptor) == 0;
    if (!written || !closed) throw Failure("write", path_);
}

void OutputFile::Commit() {
    if (rename(staged_.c_str(), path_.c_str()) != 0) throw Failure("replace", path_);
    staged_.clear();
}

}  // namespace tool
