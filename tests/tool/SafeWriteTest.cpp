// How the tool writes its files when the world misbehaves: a full disk, files
// and directories of another user, two targets of which one fails, signals,
// an input that changes while it is read. Each test builds its situation in a
// temporary directory (a small tmpfs mounted there for a full disk) and runs
// the tool through the shell.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = TAVREL_TOOL_PATH;
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;  // runs a cross build's tool (empty otherwise)

std::string PriceCsv(size_t rows) {
    std::string text = "Date,Close\n";
    uint32_t state = 12345;
    float price = 100;
    for (size_t i = 0; i < rows; ++i) {
        state = state * 1664525u + 1013904223u;
        price += static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        text += std::to_string(i) + "," + std::to_string(price) + "\n";
    }
    return text;
}

std::vector<std::string> Names(const fs::path &directory) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class SafeWrite : public ScratchDirectoryTest {
protected:
    void TearDown() override {
        for (const fs::path &mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
        fs::remove(Noise());
        ScratchDirectoryTest::TearDown();
    }

    // Beside the test's directory, so that what a script discards is no file of the run's.
    fs::path Noise() const { return dir_.string() + ".noise"; }

    // Runs a script in the test's directory with $T the tool and $N a file for
    // output nobody reads; returns its exit status.
    int Shell(const std::string &script) {
        const std::string command = "cd '" + dir_.string() + "' || exit 99; T='" + kLauncher + " " + kTool + "'; N='" +
                                    Noise().string() + "'; " + script;
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // What the tool writes for `input`, produced in a directory of its own.
    std::string Expected(const std::string &arguments, const std::string &output) {
        fs::create_directory(dir_ / "expected");
        EXPECT_EQ(Shell("cd expected && $T " + arguments + " 2>\"$N\""), 0);
        const std::string bytes = ReadFile(dir_ / "expected" / output);
        fs::remove_all(dir_ / "expected");
        return bytes;
    }

    // A tmpfs of `kib` KiB at `name` in the test's directory; false when this
    // machine does not let us mount one.
    bool MountSmallFileSystem(const std::string &name, int kib) {
        const fs::path where = dir_ / name;
        fs::create_directory(where);
        const std::string options = "size=" + std::to_string(kib) + "k";
        if (!kLauncher.empty() || mount("tavrel-test", where.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounts_.push_back(where);
        return true;
    }

    // Fills the file system at `where` until `pages` of its pages are free.
    void LeaveFree(const fs::path &where, unsigned long pages) {
        struct statvfs status;
        ASSERT_EQ(statvfs(where.c_str(), &status), 0);
        ASSERT_GT(status.f_bavail, pages);
        WriteFile(where / "filler", std::string((status.f_bavail - pages) * status.f_frsize, 'x'));
        ASSERT_EQ(statvfs(where.c_str(), &status), 0);
        ASSERT_EQ(status.f_bavail, pages);
    }

    static unsigned long Pages(size_t bytes) { return static_cast<unsigned long>((bytes + 4095) / 4096); }

    std::vector<fs::path> mounts_;
};

// A full disk fails before the first byte of a target is touched, and a
// target already replaced is put back when a later one fails.
TEST_F(SafeWrite, AFullDiskChangesNoTarget) {
    if (!MountSmallFileSystem("small", 1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
    WriteFile(dir_ / "in.csv", PriceCsv(3000));
    const std::string csv = Expected("-o out.csv --chart out.svg ../in.csv", "out.csv");
    const std::string svg = Expected("-o out.csv --chart out.svg ../in.csv", "out.svg");
    const std::string old(20000, 'o');  // shorter than either new file
    struct Case {
        const char *name, *arguments, *onSmall;  // the target on the small file system
        size_t newSize;
        std::string error;
    };
    const Case cases[] = {
        {"one hard-linked CSV", "-o small/out.csv in.csv", "out.csv", csv.size(),
         "tavrel: cannot replace small/out.csv: No space left on device\n"},
        {"a chart after a CSV already in place", "-o out.csv --chart small/out.svg in.csv", "out.svg", svg.size(),
         "tavrel: cannot replace small/out.svg: No space left on device; out.csv is as it was\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "out.csv", "old csv\n");
        const fs::path target = dir_ / "small" / c.onSmall;
        WriteFile(target, old);
        fs::create_hard_link(target, dir_ / "small" / "twin");
        // Room for the staged file and a copy of the old bytes, not for the new ones too.
        const unsigned long grows = Pages(c.newSize) - Pages(old.size());
        LeaveFree(dir_ / "small", Pages(c.newSize) + 1 + Pages(old.size()) + grows / 2);
        EXPECT_EQ(Shell("$T " + std::string(c.arguments) + " 2> err.txt"), 1);
        EXPECT_EQ(ReadFile(dir_ / "err.txt"), c.error);
        EXPECT_TRUE(ReadFile(target) == old);  // not printed: kilobytes
        EXPECT_TRUE(ReadFile(dir_ / "small" / "twin") == old);
        EXPECT_TRUE(ReadFile(dir_ / "out.csv") == "old csv\n");
        EXPECT_EQ(Names(dir_ / "small"), (std::vector<std::string>{"filler", c.onSmall, "twin"}));
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"err.txt", "in.csv", "out.csv", "small"}));
        for (const std::string &name : {std::string(c.onSmall), std::string("filler"), std::string("twin")})
            fs::remove(dir_ / "small" / name);
        fs::remove(dir_ / "err.txt");
    }
}

// As another user: the owner of a file is kept or the run refused before any
// work, in a sticky directory too; a directory we may not write is named.
TEST_F(SafeWrite, AnotherUsersFileKeepsItsOwnerOrIsRefusedFirst) {
    if (geteuid() != 0 || !kLauncher.empty()) GTEST_SKIP() << "needs root, to run the tool as another user";
    if (Shell("setpriv --version > \"$N\" 2>&1") != 0) GTEST_SKIP() << "needs setpriv";
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // The tool and its library copied where that user may read them: the
    // build tree may lie in a folder only root can enter.
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    for (const auto &entry : fs::directory_iterator(fs::path(kTool).parent_path()))
        if (entry.path().filename().string().rfind("libTavrelFilter.so", 0) == 0)
            fs::copy(entry.path(), bin / entry.path().filename(), fs::copy_options::copy_symlinks);
    fs::copy(kTool, bin / "tavrel");
    WriteFile(dir_ / "in.csv", PriceCsv(50));
    const std::string expected = Expected("-o out.csv ../in.csv", "out.csv");
    struct Case {
        const char *name;
        mode_t directoryMode, fileMode;
        int status;
        std::string content, error;
    };
    const Case cases[] = {
        {"writable, in a writable directory", 0777, 0666, 0, expected, ""},
        {"writable, in a sticky directory", 01777, 0666, 0, expected, ""},
        {"read-only, in a writable directory", 0777, 0644, 1, "old\n",
         "tavrel: cannot replace d/out.csv: it belongs to user 4321, a new file would not, and it cannot be "
         "written in place: Permission denied\n"},
        {"read-only, in a sticky directory", 01777, 0644, 1, "old\n",
         "tavrel: cannot replace d/out.csv: it belongs to user 4321, a new file would not, and it cannot be "
         "written in place: Permission denied\n"},
        {"writable, in a directory we may not write", 0755, 0666, 1, "old\n",
         "tavrel: cannot create a temporary file in d for -o d/out.csv: Permission denied\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directory(dir_ / "d");
        WriteFile(dir_ / "d" / "out.csv", "old\n");
        ASSERT_EQ(chown((dir_ / "d" / "out.csv").c_str(), 4321, 4321), 0);
        ASSERT_EQ(chmod((dir_ / "d" / "out.csv").c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod((dir_ / "d").c_str(), c.directoryMode), 0);
        const int status = Shell(
            "LD_LIBRARY_PATH=bin setpriv --reuid=65534 --regid=65534 --clear-groups bin/tavrel "
            "-o d/out.csv in.csv 2> err.txt");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ReadFile(dir_ / "err.txt"), c.error);
        EXPECT_EQ(ReadFile(dir_ / "d" / "out.csv"), c.content);
        struct stat out;
        ASSERT_EQ(stat((dir_ / "d" / "out.csv").c_str(), &out), 0);
        EXPECT_EQ(out.st_uid, 4321u);
        EXPECT_EQ(out.st_gid, 4321u);
        EXPECT_EQ(out.st_mode & 07777, c.fileMode);
        EXPECT_EQ(Names(dir_ / "d"), std::vector<std::string>{"out.csv"});
        fs::remove_all(dir_ / "d");
        fs::remove(dir_ / "err.txt");
    }
}

// Every signal that ends the process by default, sent while the staged files
// exist, or raised by the file size limit: the process dies by it and leaves
// no staged file.
TEST_F(SafeWrite, EverySignalThatEndsTheRunRemovesTheStagedFiles) {
    WriteFile(dir_ / "big.csv", PriceCsv(400000));
    const struct {
        const char *name;
        int number;
    } signals[] = {{"TERM", SIGTERM},     {"INT", SIGINT},   {"HUP", SIGHUP},   {"PIPE", SIGPIPE},
                   {"QUIT", SIGQUIT},     {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},
                   {"VTALRM", SIGVTALRM}, {"XCPU", SIGXCPU}, {"PROF", SIGPROF}, {"XFSZ", SIGXFSZ}};
    for (const auto &signal : signals) {
        // Sent once the staged file exists, before the run can finish (a
        // command started with & would have SIGINT and SIGQUIT ignored).
        const int status = Shell(
            "env --default-signal $T -o out.csv --chart out.svg big.csv 2>\"$N\" & pid=$!; "
            "while kill -0 $pid 2>\"$N\" && ! ls -A | grep -q '^\\.out\\.svg\\.tmp-'; do :; done; "
            "kill -s " +
            std::string(signal.name) + " $pid; wait $pid 2>\"$N\"");
        EXPECT_EQ(status, 128 + signal.number) << "SIG" << signal.name;
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"big.csv"}) << "SIG" << signal.name;
    }
    // The file size limit, met while writing the staged CSV.
    EXPECT_EQ(Shell("ulimit -f 2000 && $T -o out.csv big.csv 2>\"$N\""), 128 + SIGXFSZ);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"big.csv"});
}

// Another writer appends to, cuts or replaces the input while the tool reads
// it, once the staged files exist or once the CSV is being written: exit 1,
// nothing written, no value taken from beyond the results.
TEST_F(SafeWrite, AnInputThatChangesWhileItIsReadWritesNothing) {
    const std::string input = PriceCsv(1500000);
    WriteFile(dir_ / "rows.txt", PriceCsv(2000).substr(11));
    const struct {
        const char *name, *when, *change;
    } cases[] = {
        {"rows appended once staged", "-e .out.csv.tmp-*", "cat rows.txt >> in.csv"},
        {"rows appended while writing", "-s .out.csv.tmp-*", "cat rows.txt >> in.csv"},
        {"cut short while writing", "-s .out.csv.tmp-*", "truncate -s 5000000 in.csv"},
        {"replaced under its name", "-e .out.csv.tmp-*", "cp in.csv new.csv && mv new.csv in.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "in.csv", input);
        const int status = Shell(
            "$T -o out.csv in.csv 2> err.txt & pid=$!; "
            "while kill -0 $pid 2>\"$N\" && ! [ " +
            std::string(c.when) + " ]; do :; done; " + c.change + "; wait $pid");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(
            ReadFile(dir_ / "err.txt"),
            "tavrel: in.csv: the file changed while it was being read (run again once nothing else writes to it)\n");
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"err.txt", "in.csv", "rows.txt"}));
        fs::remove(dir_ / "err.txt");
    }
}

// Each staged file reaches the disk before it is renamed over the target:
// seen in the system calls the tool makes.
TEST_F(SafeWrite, AStagedFileIsSyncedBeforeItIsRenamed) {
    if (!kLauncher.empty() || Shell("strace -V > \"$N\" 2>&1") != 0) GTEST_SKIP() << "needs strace";
    WriteFile(dir_ / "in.csv", PriceCsv(100));
    // A leak checker cannot run under a tracer.
    ASSERT_EQ(Shell("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                    "strace -f -o trace.txt -e trace=openat,fsync,rename,renameat,renameat2 "
                    "$T -o out.csv --chart out.svg in.csv 2>\"$N\""),
              0);
    std::ifstream trace(dir_ / "trace.txt");
    const std::regex created("openat\\(.*\"\\./(\\.out\\.(csv|svg)\\.tmp-[A-Za-z0-9]+)\".*O_CREAT.* = ([0-9]+)");
    const std::regex synced("fsync\\(([0-9]+)\\) += 0");
    const std::regex renamed("rename.*\"\\./(\\.out\\.(csv|svg)\\.tmp-[A-Za-z0-9]+)\"");
    std::map<std::string, std::string> descriptorOf;  // staged file -> its descriptor, until synced
    std::vector<std::string> syncedFiles, renamedFiles;
    for (std::string line; std::getline(trace, line);) {
        std::smatch match;
        if (std::regex_search(line, match, created))
            descriptorOf[match[1]] = match[3];
        else if (std::regex_search(line, match, synced)) {
            for (const auto &[file, descriptor] : descriptorOf)
                if (descriptor == match[1].str()) syncedFiles.push_back(file);
        } else if (std::regex_search(line, match, renamed)) {
            renamedFiles.push_back(match[1]);
            EXPECT_NE(std::find(syncedFiles.begin(), syncedFiles.end(), match[1].str()), syncedFiles.end())
                << match[1] << " renamed before it was synced";
        }
    }
    EXPECT_EQ(renamedFiles.size(), 2u);
}

}  // namespace

// Room for the rows is claimed past the end of a file in memory that takes
// standard output while the input is read: a run that fails keeps none of
// it, and a file written at its end gets the rows after what it held.
TEST_F(SafeWrite, StandardOutputKeepsNoRoomPastWhatIsWritten) {
    if (!MountSmallFileSystem("memory", 16 << 10)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string input = PriceCsv(200000);
    WriteFile(dir_ / "in.csv", input);
    WriteFile(dir_ / "bad.csv", input + "200000,x\n");
    EXPECT_EQ(Shell("$T bad.csv > memory/out.csv 2>\"$N\""), 1);
    struct stat status;
    ASSERT_EQ(stat((dir_ / "memory" / "out.csv").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_LE(status.st_blocks * 512, 4096) << "blocks kept past the end";

    const std::string expected = Expected("../in.csv > out.csv", "out.csv");
    WriteFile(dir_ / "memory" / "out.csv", "kept\n");
    EXPECT_EQ(Shell("$T in.csv >> memory/out.csv 2>\"$N\""), 0);
    EXPECT_TRUE(ReadFile(dir_ / "memory" / "out.csv") == "kept\n" + expected);
}
