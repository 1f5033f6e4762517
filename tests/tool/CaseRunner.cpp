// The tool's cases as folders of bytes: each folder under cases/ holds a
// command line (`cmd`), the files it reads, and what it must produce, byte for
// byte: standard output (`expout`), standard error (`experr`), the exit status
// (`expstatus`, 0 when absent) and every file it writes (`expected/NAME`). A
// missing expout or experr means nothing may be printed there; a file the run
// creates or changes without an `expected/` copy fails the case.
//
// The run happens in a copy of the folder under the system's temporary
// directory, with LC_ALL=C, TZ=UTC (a cmd may set another) and an empty
// standard input unless the cmd redirects it; `tavrel` in cmd is the built
// tool. TAVREL_UPDATE_CASES=1 writes what the tool produced into the case
// folders instead of comparing: for making a case, whose bytes are then
// checked by hand before they are committed.
//
// Every case runs with --threads 1, 2 and 7: the bytes must not change.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCases = TAVREL_TOOL_CASES;
const std::string kTool = TAVREL_TOOL_PATH;
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;  // runs a cross build's tool (empty otherwise)

// The files of a case that describe it rather than feed it.
bool IsCaseDescription(const fs::path &relative) {
    const std::string first = relative.begin()->string();
    return first == "cmd" || first == "expout" || first == "experr" || first == "expstatus" || first == "expected";
}

// Every regular file under `root`, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    }
    return files;
}

std::string Optional(const fs::path &path) { return fs::exists(path) ? ReadFile(path) : std::string(); }

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    if (!fs::is_directory(kCases)) return names;
    for (const auto &entry : fs::recursive_directory_iterator(kCases))
        if (entry.is_regular_file() && entry.path().filename() == "cmd")
            names.push_back(fs::relative(entry.path().parent_path(), kCases).string());
    std::sort(names.begin(), names.end());
    return names;
}

using CaseAndThreads = std::tuple<std::string, int>;

std::string TestName(const ::testing::TestParamInfo<CaseAndThreads> &info) {
    std::string name = std::get<0>(info.param);
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_threads" + std::to_string(std::get<1>(info.param));
}

// Writes `text` to `path`, or removes it when the text is what an absent file means.
void Store(const fs::path &path, const std::string &text, const std::string &absent) {
    if (text == absent) {
        fs::remove(path);
        return;
    }
    fs::create_directories(path.parent_path());
    WriteFile(path, text);
}

class ToolCase : public ScratchDirectoryTest, public ::testing::WithParamInterface<CaseAndThreads> {};

TEST_P(ToolCase, ProducesItsExpectedBytes) {
    const fs::path source = kCases / std::get<0>(GetParam());
    const std::string threads = std::to_string(std::get<1>(GetParam()));
    const fs::path work = dir_ / "work";
    fs::create_directories(work);
    for (const auto &entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        if (IsCaseDescription(relative)) continue;
        if (entry.is_directory())
            fs::create_directories(work / relative);
        else
            fs::copy(entry.path(), work / relative, fs::copy_options::copy_symlinks);
    }
    const std::map<std::string, std::string> before = FilesUnder(work);

    std::string cmd = ReadFile(source / "cmd");
    while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\r')) cmd.pop_back();
    WriteFile(dir_ / "script", "tavrel() { timeout 60 " + kLauncher + " '" + kTool + "' --threads " + threads +
                                   " \"$@\"; }\n" + cmd + "\n");
    WriteFile(dir_ / "stdin", "");
    const std::string command =
        "cd '" + work.string() + "' && env LC_ALL=C TZ=UTC sh ../script < ../stdin > ../stdout 2> ../stderr";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    const std::string out = ReadFile(dir_ / "stdout"), err = ReadFile(dir_ / "stderr");

    std::map<std::string, std::string> written;  // files the run created or changed
    for (const auto &[name, bytes] : FilesUnder(work)) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != bytes) written[name] = bytes;
    }

    if (std::getenv("TAVREL_UPDATE_CASES")) {
        if (threads != "1") GTEST_SKIP() << "updated with one thread";
        Store(source / "expout", out, "");
        Store(source / "experr", err, "");
        Store(source / "expstatus", std::to_string(status) + "\n", "0\n");
        fs::remove_all(source / "expected");
        for (const auto &[name, bytes] : written) {
            fs::create_directories((source / "expected" / name).parent_path());
            WriteFile(source / "expected" / name, bytes);
        }
        GTEST_SKIP() << "updated " << source;
    }

    EXPECT_EQ(out, Optional(source / "expout")) << "standard output of: " << cmd;
    EXPECT_EQ(err, Optional(source / "experr")) << "standard error of: " << cmd;
    const std::string expectedStatus = Optional(source / "expstatus");
    EXPECT_EQ(status, expectedStatus.empty() ? 0 : std::stoi(expectedStatus)) << cmd << "\n" << err;

    const fs::path expected = source / "expected";
    const std::map<std::string, std::string> wanted =
        fs::exists(expected) ? FilesUnder(expected) : std::map<std::string, std::string>{};
    for (const auto &[name, bytes] : wanted) {
        const auto found = written.find(name);
        if (found == written.end())
            ADD_FAILURE() << name << ": not written by: " << cmd;
        else
            EXPECT_EQ(found->second, bytes) << name << " as written by: " << cmd;
    }
    for (const auto &[name, bytes] : written)
        if (!wanted.count(name)) ADD_FAILURE() << name << ": written, but the case expects no such file";
    for (const auto &[name, bytes] : before)
        if (!fs::exists(work / name)) ADD_FAILURE() << name << ": removed by: " << cmd;
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolCase,
                         ::testing::Combine(::testing::ValuesIn(CaseNames()), ::testing::Values(1, 2, 7)), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToolCase);

}  // namespace
