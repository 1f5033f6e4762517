// The tavrel tool, run as a user runs it: fixture files in, exit status,
// standard output and error and the files it writes checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "TavrelFilter.h"

namespace fs = std::filesystem;

namespace {

// The path comes from a macro set by the build. Run puts it in single quotes, but Shell leaves $T
// unquoted, so it must hold no blanks and no single quotes.
const std::string kTool = TAVREL_TOOL_PATH;
// Runs the tool when it is built for another processor (empty otherwise).
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;
// Also part of an expected message below, where the tool names its input by the path it was given.
// Scripts use $F unquoted, so this path must hold no blanks either.
const std::string kFixtures = TAVREL_TOOL_FIXTURES;

// What one run left behind. status is the decoded exit status, 0 to 255, or -1 when the shell that
// ran the command did not exit normally.
struct Result {
    int status;
    std::string out, err;
};

// Runs the tool in two ways, both through a shell that first changes to the test's own directory,
// so relative names in a test mean files in dir_. Run captures the three standard streams and sets
// a time limit; Shell leaves redirections, pipes, signals and limits to the script.
class Tool : public ScratchDirectoryTest {
protected:
    // Runs the tool with the arguments (a shell word list) and optional input.
    Result Run(const std::string &arguments, const std::string *input = nullptr) {
        // The captures lie in dir_ beside the tool's own files, under names no test should give to
        // its files: Run overwrites and then removes them.
        const fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
        // Without input the tool gets an empty regular file, not the standard input of the test
        // program, so it can neither wait for a keyboard nor see a terminal there.
        WriteFile(in, input ? *input : "");
        // A run that hangs fails (status 124) instead of holding up the suite.
        const std::string command = "cd '" + dir_.string() + "' && timeout 60 " + kLauncher + " '" + kTool + "' " +
                                    arguments + " < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                    err.string() + "'";
        // The raw value is a wait status, not an exit status: a tool that exits with 1 gives 256
        // here, which WEXITSTATUS turns back into 1.
        const int raw = std::system(command.c_str());
        Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
        // Removed once they are read, so that FilesInDir afterwards lists only what the test and
        // the tool made, and a leftover of the tool stands out.
        fs::remove(in);
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    // A shell script run in the test's directory with $T the tool (used
    // unquoted, so that a launcher and the tool split into words) and $F the
    // fixtures; returns its exit status.
    int Shell(const std::string &script) {
        // A failed cd ends the shell with 99, a status no test expects, before the script can make
        // or remove files somewhere else. There is no time limit here, unlike in Run: a script
        // that may block has to bring its own timeout.
        const std::string command = "cd '" + dir_.string() + "' || exit 99; T='" + kLauncher + " " + kTool + "'; F='" +
                                    kFixtures + "'; " + script;
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Quoted for the shell, so it fits only into the arguments of Run. Code that opens a fixture
    // itself needs kFixtures, since the quotes would become part of the name.
    std::string Fixture(const std::string &name) const { return "'" + kFixtures + "/" + name + "'"; }

    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        // Directories and dot files are listed too, but nothing inside subdirectories. The order
        // of a directory iterator is unspecified, hence the sort before names are compared with a
        // fixed list.
        for (const auto &entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Splits at each end mark and drops it: "a\n\nb\n" gives "a", "" and "b", with no empty line after
// the last mark. Quotes mean nothing here, so a field with a line break comes out as two lines.
// The mark must not be empty, or the search would never move on.
std::vector<std::string> Lines(const std::string &text, const std::string &end = "\n") {
    std::vector<std::string> lines;
    size_t start = 0, at;
    while ((at = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    // A last line without an end mark still counts.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An index past the end gives an empty string, so a run with too little output fails a comparison
// instead of reading outside the vector.
std::string LineAt(const std::string &text, size_t index) {
    const std::vector<std::string> lines = Lines(text);
    return index < lines.size() ? lines[index] : std::string();
}

TEST_F(Tool, QuotesOnlyWhereNeededAndKeepsByteOrderMarkAndLineEnds) {
    const Result result = Run(Fixture("quoted-bom-crlf.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    // The mark is three bytes long; it is checked first and then cut off, so that lines[0] starts
    // with the header itself.
    ASSERT_EQ(result.out.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> lines = Lines(result.out.substr(3), "\r\n");
    // An assertion, not an expectation, because the lines are indexed up to 7 below. The eight are
    // the header and six rows, one of which takes two lines.
    ASSERT_EQ(lines.size(), 8u) << result.out;
    // Every row exactly as it stood, quotes included; a fully quoted header
    // gets quoted names for the new columns too.
    EXPECT_EQ(lines[0], "\"Symbol\",\"Note\",\"close\",\"filter\",\"oscillator\"");  // "close" in any case
    // The new fields are empty for the first four prices, 1 to 4; the row with price 6 further
    // down has a value.
    EXPECT_EQ(lines[1], "\"ACME\",\"plain\",1,,");
    EXPECT_EQ(lines[2], "\"ACME\",\"with, comma\",2,,");
    EXPECT_EQ(lines[3], "\"ACME\",\"with \"\"quotes\"\"\",3,,");
    EXPECT_EQ(lines[4], "\"ACME\",\"two");  // the quoted line break survives as it was
    // Splitting at CRLF parted this row inside its quoted note, so the break within the field is a
    // CRLF as well.
    EXPECT_EQ(lines[5], "lines\",4,,");
    // Seventeen characters reach just past the quote that opens the filter field: the spaces
    // around the note must survive, while the computed value is left out of the comparison.
    EXPECT_EQ(lines[7].substr(0, 17), "ACME, spaced ,6,\"");
}

TEST_F(Tool, WritesTheChartAndTheCsvToFiles) {
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("ohlcv.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    // With -o the CSV goes to the file alone, and a successful run prints none of it.
    EXPECT_EQ(result.out, "");
    // The reference is a second run of the tool without -o, so this checks that both ways of
    // output agree, not that the numbers are right.
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), Run(Fixture("ohlcv.csv")).out);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv"}));
}

TEST_F(Tool, ChartIsWellFormedSvgWithBothPanels) {
    // A column name that needs escaping in XML, on the bundled sample.
    std::string sample = ReadFile(TAVREL_SAMPLE_CSV);
    // Only the first "DAX" is replaced, which has to be the one in the header for --column to find
    // the new name. A sample without it would make replace throw.
    sample.replace(sample.find("DAX"), 3, "D<A>&X");
    WriteFile(dir_ / "sample.csv", sample);
    // The name needs single quotes here, as the shell would otherwise take <, > and & for its own
    // syntax.
    const Result result = Run("--column 'D<A>&X' --chart chart.svg -o out.csv sample.csv");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svgPath = (dir_ / "chart.svg").string();
    // Needs xmllint on the machine: when it is missing the shell returns a nonzero status and this
    // check fails as well.
    EXPECT_EQ(std::system(("xmllint --noout '" + svgPath + "'").c_str()), 0);
    const std::string svg = ReadFile(svgPath);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"700\""), std::string::npos);
    // No period is given on the command line, so the title also pins the defaults, 10 and 48.
    // Library further down uses the same two.
    EXPECT_NE(svg.find("D&lt;A&gt;&amp;X: median filter (period 10) and oscillator (high-pass period 48)"),
              std::string::npos);
    size_t polylines = 0;
    // Searching on from at + 1 finds the next element, since the current match starts at at.
    for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
    EXPECT_EQ(polylines, 3u);  // price, filter, oscillator
    EXPECT_NE(svg.find("class=\"zero\""), std::string::npos);
    EXPECT_NE(svg.find(">1000<"), std::string::npos);  // x ticks from the day column
    EXPECT_NE(svg.find(">day<"), std::string::npos);
}

// One command line that must fail. The message parts are looked for separately, so neither their
// order nor the text between them is checked; name only labels a failed check.
struct ErrorCase {
    std::string name;
    std::string arguments;
    int status;
    std::vector<std::string> messageParts;
};

// A failed run: its status, nothing on standard output, and every part of
// the message on standard error.
void ExpectFailure(const ErrorCase &c, const Result &result) {
    // Expectations, not assertions, so that one wrong message does not hide the cases that follow
    // it in a table.
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    for (const std::string &part : c.messageParts)
        EXPECT_NE(result.err.find(part), std::string::npos) << c.name << ": \"" << part << "\" not in: " << result.err;
}

TEST_F(Tool, ReportsEveryErrorClearlyWithItsStatus) {
    WriteFile(dir_ / "empty.csv", "");
    WriteFile(dir_ / "words.csv", "Date,Close\n2024-01-02,12.5\n2024-01-03,twelve\n");
    WriteFile(dir_ / "blank.csv", "Date,Close\n2024-01-02,\n");
    // 1e39 would fit a double but lies beyond the largest finite float, about 3.4e38, so it must
    // be refused rather than become infinity.
    WriteFile(dir_ / "huge.csv", "Date,Close\n2024-01-02,1e39\n");
    WriteFile(dir_ / "ragged.csv", "Date,Close\n2024-01-02,1\n2024-01-03\n");
    WriteFile(dir_ / "quote.csv", "Date,Close\n2024-01-02,\"1\n");
    // Semicolons part the fields, so the comma in 1,5 stays inside the cell. The case below
    // insists on the point as decimal mark to make that cell an error.
    WriteFile(dir_ / "comma.csv", "Date;Close\n2024-01-02;1,5\n");
    const ErrorCase cases[] = {
        {"missing file", "no-such.csv", 1, {"cannot read no-such.csv", "No such file"}},
        {"empty input", "empty.csv", 1, {"empty.csv", "empty input"}},
        {"no Close column",
         Fixture("quoted-bom-crlf.csv") + " --column Price",
         1,
         {"no column \"Price\"", "\"Symbol\", \"Note\", \"close\""}},
        {"Yahoo null cell",
         Fixture("yahoo-null.csv"),
         1,
         {"yahoo-null.csv:3", "column \"Close\"", "\"null\" is not a number"}},
        {"word in the column", "words.csv", 1, {"words.csv:3", "\"twelve\" is not a number"}},
        {"the other decimal mark",
         "--decimal . comma.csv",
         1,
         {"\"1,5\" is not a number", "'.' as the decimal mark; see --decimal)"}},
        {"empty cell", "blank.csv", 1, {"blank.csv:2", "\"\" is empty"}},
        {"beyond a single", "huge.csv", 1, {"huge.csv:2", "\"1e39\" is beyond the range"}},
        {"ragged row", "ragged.csv", 1, {"ragged.csv:3", "the row has 1 field, the header 2"}},
        {"unclosed quote", "quote.csv", 1, {"quote.csv", "never closed"}},
        {"period zero", "--period 0 words.csv", 2, {"--period"}},
        {"period not a number", "--period ten words.csv", 2, {"--period"}},
        {"high-pass period negative", "--hp-period -3 words.csv", 2, {"--hp-period"}},
        {"fractional period", "--period 2.5 words.csv", 2, {"--period"}},
        {"unknown option", "--smooth 3 words.csv", 2, {"--smooth"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        ExpectFailure(c, result);
    }
}

TEST_F(Tool, AFailedRunLeavesExistingFilesAndNoLeftovers) {
    // Both targets exist beforehand, so a run that opened them for writing before it had read all
    // its input would leave them empty or half written.
    WriteFile(dir_ / "out.csv", "precious\n");
    WriteFile(dir_ / "chart.svg", "<svg/>\n");
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("yahoo-null.csv"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), "precious\n");
    EXPECT_EQ(ReadFile(dir_ / "chart.svg"), "<svg/>\n");
    // The list also rules out a temporary file left beside the targets.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv"}));

    const Result unwritable = Run("-o no-such-dir/out.csv " + Fixture("ohlcv.csv"));
    // A missing target directory counts as a wrong command line, hence 2, although the input
    // itself is good.
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("-o no-such-dir/out.csv: the directory no-such-dir does not exist"),
              std::string::npos)
        << unwritable.err;
}

TEST_F(Tool, HelpAndVersion) {
    const Result help = Run("--help");
    // Help that was asked for is a success and goes to standard output; the options are looked for
    // there, not on standard error.
    EXPECT_EQ(help.status, 0);
    for (const char *part : {"--column", "--period", "--hp-period", "--chart", "-o", "Examples:"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("tavrel "), std::string::npos) << version.out;
}

// Standard streams closed at start or unable to take the output: a closed
// descriptor is never taken by a file the tool opens (the spool of standard
// input, the input itself), and output that does not arrive is an error.
TEST_F(Tool, ClosedOrFullStandardStreamsAreErrorsNotFiles) {
    // Taken with all streams in order. The fixture runs newest first, so the tool also writes a
    // note to standard error, which lets one input test both streams.
    const std::string expected = Run(Fixture("newest-first.csv")).out;
    // On Linux this is the device behind /dev/full: opening it works and writing fails with "No
    // space left on device". Making device nodes takes privileges, and the test stops here without
    // them.
    ASSERT_EQ(Shell("mknod full c 1 7"), 0);
    // A new descriptor takes the lowest free number, so with standard output closed the next file
    // opened could become descriptor 1 and receive the CSV. The status of a pipeline is that of
    // its last command, here the tool.
    EXPECT_EQ(Shell("cat $F/newest-first.csv | $T >&- 2> err.txt"), 1);
    EXPECT_NE(ReadFile(dir_ / "err.txt").find("tavrel: cannot write the output: Bad file descriptor"),
              std::string::npos)
        << ReadFile(dir_ / "err.txt");
    // Here the input file itself is the one that could land on descriptor 1.
    EXPECT_EQ(Shell("$T $F/newest-first.csv >&- 2> err.txt"), 1);
    // Compared whole, which fixes the order too: the note on the dates comes first, the failed
    // write after it.
    EXPECT_EQ(ReadFile(dir_ / "err.txt"), "tavrel: " + kFixtures +
                                              "/newest-first.csv: the dates in \"Date\" run newest first; computed "
                                              "from the oldest row on, each value written on its own row (--order file "
                                              "computes in file order)\ntavrel: cannot write the output: Bad file "
                                              "descriptor\n");
    // The note, on a closed standard error, goes nowhere rather than into the spool.
    EXPECT_EQ(Shell("cat $F/newest-first.csv | $T -o out.csv 2>&-"), 0);
    // Had the note gone into the spooled input, the rows read back and this file would differ.
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), expected);
    // With standard input closed, the number 0 is free for whatever is opened first, so the tool
    // must report the bad descriptor instead of reading from some other file.
    EXPECT_EQ(Shell("$T -o out.csv - <&- 2> err.txt"), 1);
    EXPECT_NE(ReadFile(dir_ / "err.txt").find("cannot read <stdin>: Bad file descriptor"), std::string::npos)
        << ReadFile(dir_ / "err.txt");
    // Help and version text must arrive as well: a failed write gives 1 even when nothing was
    // computed.
    for (const char *arguments : {"--help", "--version", "$F/newest-first.csv"}) {
        EXPECT_EQ(Shell(std::string("$T ") + arguments + " > full 2> err.txt"), 1) << arguments;
        EXPECT_NE(ReadFile(dir_ / "err.txt").find("tavrel: cannot write the output: No space left on device\n"),
                  std::string::npos)
            << arguments << ": " << ReadFile(dir_ / "err.txt");
        EXPECT_EQ(Shell(std::string("$T ") + arguments + " >&- 2> err.txt"), 1) << arguments;
        EXPECT_NE(ReadFile(dir_ / "err.txt").find("cannot write the output: Bad file descriptor"), std::string::npos)
            << arguments;
    }
}

TEST_F(Tool, KeepsANonUtf8HeaderByteForByte) {
    // The column is chosen by its position, so its name, which is not valid UTF-8, need not be
    // typed.
    const Result result = Run("--column 2 " + Fixture("cp1252-header.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    // Byte 0x80 is the euro sign in Windows-1252 and passes through unchanged, whereas the error
    // message below shows the same name with the sign as the three UTF-8 bytes E2 82 AC.
    EXPECT_EQ(LineAt(result.out, 0), "Datum;Kurs (\x80);Bemerkung;filter;oscillator");
    const Result wrong = Run("--column Price " + Fixture("cp1252-header.csv"));
    EXPECT_NE(wrong.err.find("\"Kurs (\xE2\x82\xAC)\""), std::string::npos) << wrong.err;  // listed as UTF-8
}

TEST_F(Tool, RefusesPeriodsThatDoNotSmoothAndNumbersThatAreNotDecimal) {
    // These run on a fixture that is otherwise accepted, so the option alone causes the refusal.
    // In "--delimiter ::" the first colon is the value given and the second belongs to the
    // message.
    const ErrorCase cases[] = {
        {"period 3", "--period 3", 2, {"--period 3: too small", "smallest useful value is 4"}},
        {"period 1", "--period 1", 2, {"smallest useful value is 4"}},
        {"high-pass period 2", "--hp-period 2", 2, {"--hp-period 2: too small", "smallest useful value is 3"}},
        {"hexadecimal", "--period 0x10", 2, {"--period 0x10: not a whole number"}},
        {"a word", "--period abc", 2, {"--period abc: not a whole number"}},
        {"fraction", "--hp-period 2.5", 2, {"--hp-period 2.5: not a whole number"}},
        {"too large", "--period 99999999999", 2, {"--period 99999999999: too large"}},
        {"delimiter", "--delimiter ab", 2, {"--delimiter ab"}},
        {"delimiter not listed", "--delimiter :", 2, {"--delimiter :: give , ; | tab or space"}},
        {"chart as CSV",
         "--chart out.csv -o o.csv",
         2,
         {"--chart out.csv: the chart is drawn as SVG only; give a name ending in .svg"}},
        {"chart compressed",
         "--chart out.svgz -o o.csv",
         2,
         {"--chart out.svgz: the chart is drawn as SVG only, uncompressed"}},
        {"decimal", "--decimal x", 2, {"--decimal x"}},
        {"order", "--order backwards", 2, {"--order"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments + " " + Fixture("ohlcv.csv"));
        ExpectFailure(c, result);
    }
    // Leading zeros are decimal; the smallest useful periods work.
    EXPECT_EQ(Run("--period 010 " + Fixture("ohlcv.csv")).out, Run("--period 10 " + Fixture("ohlcv.csv")).out);
    // The lowest values accepted, one above the 3 and the 2 refused in the table.
    EXPECT_EQ(Run("--period 4 --hp-period 3 " + Fixture("ohlcv.csv")).status, 0);
}

TEST_F(Tool, WithoutAFileAndATerminalOnStandardInputPrintsTheUsage) {
    // A pseudo-terminal stands in for the keyboard. O_NOCTTY keeps it from becoming the
    // controlling terminal of the test program, and the other end can be opened only after grantpt
    // and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // Nobody types on this terminal, so a tool that tried to read it would wait until timeout ends
    // it with 124 instead of the expected 2.
    const int status = Shell("timeout 20 $T < '" + terminal + "' > out 2> err");
    // Closed only after the run: the master has to stay open for as long as the tool has the
    // terminal as its input.
    close(master);
    EXPECT_EQ(status, 2);
    EXPECT_NE(ReadFile(dir_ / "err").find("standard input is a terminal"), std::string::npos) << ReadFile(dir_ / "err");
}

// lstat looks at the name itself, so a link that leads to a device does not count; neither does a
// missing file.
bool IsCharacterDevice(const fs::path &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

TEST_F(Tool, WritesStraightThroughDevicesFifosAndFollowsSymlinks) {
    const std::string expected = Run(Fixture("ohlcv.csv")).out;
    // Nodes of the test's own, with the numbers of Linux's /dev/null and /dev/full. Should a run
    // replace one by a regular file, only this directory is affected.
    ASSERT_EQ(Shell("mknod null c 1 3 && mknod full c 1 7 && mkfifo fifo"), 0);

    EXPECT_EQ(Shell("$T -o null --chart null-chart.svg $F/ohlcv.csv"), 0);
    // A tool that renamed a finished file over its target would succeed too, but leave a regular
    // file where the device was.
    EXPECT_TRUE(IsCharacterDevice(dir_ / "null"));
    const Result chartToNull = Run("--chart null " + Fixture("ohlcv.csv"));
    // The name lacks .svg, which is refused for other charts; a device is accepted under any name.
    EXPECT_EQ(chartToNull.status, 0) << chartToNull.err;
    EXPECT_EQ(chartToNull.out, expected);
    EXPECT_TRUE(IsCharacterDevice(dir_ / "null"));

    // A device that fails: the error is reported and standard output stays empty.
    const Result full = Run("--chart full " + Fixture("ohlcv.csv"));
    EXPECT_EQ(full.status, 1);
    // The chart is dealt with before the CSV, so when it fails nothing has reached standard output
    // yet.
    EXPECT_EQ(full.out, "");
    EXPECT_NE(full.err.find("cannot write full"), std::string::npos) << full.err;
    EXPECT_TRUE(IsCharacterDevice(dir_ / "full"));

    // Opening a fifo for writing blocks until a reader opens it, so cat starts first, in the
    // background, and both ends have a time limit. The tool's status is saved before wait replaces
    // $?, and wait makes sure that from-fifo is complete before it is compared.
    EXPECT_EQ(
        Shell("timeout 20 cat fifo > from-fifo & timeout 20 $T -o fifo $F/ohlcv.csv; status=$?; wait; exit $status"),
        0);
    EXPECT_EQ(ReadFile(dir_ / "from-fifo"), expected);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));

    // A link (in the test's directory) to our own standard output: written
    // through that descriptor, the link left as it is.
    fs::create_symlink("/proc/self/fd/1", dir_ / "to-stdout");
    EXPECT_EQ(Shell("$T -o to-stdout $F/ohlcv.csv > captured.csv"), 0);
    EXPECT_EQ(ReadFile(dir_ / "captured.csv"), expected);
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-stdout"));

    WriteFile(dir_ / "real.csv", "old\n");
    fs::create_symlink("real.csv", dir_ / "link.csv");
    // Its target does not exist yet: the tool has to create made-by-link.csv rather than replace
    // the link.
    fs::create_symlink("made-by-link.csv", dir_ / "dangling.csv");
    EXPECT_EQ(Run("-o link.csv " + Fixture("ohlcv.csv")).status, 0);
    EXPECT_EQ(Run("-o dangling.csv " + Fixture("ohlcv.csv")).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
    EXPECT_EQ(ReadFile(dir_ / "real.csv"), expected);
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.csv"));
    EXPECT_EQ(ReadFile(dir_ / "made-by-link.csv"), expected);
}

TEST_F(Tool, AReplacedFileKeepsItsModeOwnerAndHardLinks) {
    WriteFile(dir_ / "out.csv", "private\n");
    ASSERT_EQ(chmod((dir_ / "out.csv").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    // Only root may give a file away, so the owner is set and checked only then; other users still
    // test mode and links.
    if (root) ASSERT_EQ(chown((dir_ / "out.csv").c_str(), 4321, 4322), 0);
    // A second name for the same inode. Renaming a new file over out.csv would leave twin.csv with
    // the old text, so the inode and the text of the twin are both compared below.
    fs::create_hard_link(dir_ / "out.csv", dir_ / "twin.csv");
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("ohlcv.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat out, twin;
    ASSERT_EQ(stat((dir_ / "out.csv").c_str(), &out), 0);
    ASSERT_EQ(stat((dir_ / "twin.csv").c_str(), &twin), 0);
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type.
    EXPECT_EQ(out.st_mode & 07777, 0600u);
    if (root) EXPECT_EQ(out.st_uid, 4321u);
    if (root) EXPECT_EQ(out.st_gid, 4322u);
    EXPECT_EQ(out.st_ino, twin.st_ino);
    EXPECT_EQ(ReadFile(dir_ / "twin.csv"), Run(Fixture("ohlcv.csv")).out);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv", "twin.csv"}));
}

// Follows links, unlike IsCharacterDevice. A file that cannot be examined gives 0, which equals
// none of the modes expected below.
mode_t ModeOf(const fs::path &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// New files get the mode the umask leaves, as any program's do; a replaced
// file keeps its own, whatever the umask.
TEST_F(Tool, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    // The umask belongs to the shell started for this script and ends with it. 0666 without the
    // bits of 022 leaves 0644; without those of 077 it leaves 0600.
    EXPECT_EQ(Shell("umask 022 && $T -o new.csv --chart new.svg $F/ohlcv.csv"), 0);
    EXPECT_EQ(ModeOf(dir_ / "new.csv"), 0644u);
    EXPECT_EQ(ModeOf(dir_ / "new.svg"), 0644u);
    EXPECT_EQ(Shell("umask 077 && $T -o private.csv $F/ohlcv.csv"), 0);
    EXPECT_EQ(ModeOf(dir_ / "private.csv"), 0600u);
    WriteFile(dir_ / "shared.csv", "old\n");
    // Set explicitly, since the mode WriteFile leaves depends on the umask of the test program. A
    // file made anew under 077 would end up with 0600 instead.
    ASSERT_EQ(chmod((dir_ / "shared.csv").c_str(), 0644), 0);
    EXPECT_EQ(Shell("umask 077 && $T -o shared.csv $F/ohlcv.csv"), 0);
    EXPECT_EQ(ModeOf(dir_ / "shared.csv"), 0644u);
    EXPECT_EQ(ReadFile(dir_ / "shared.csv"), Run(Fixture("ohlcv.csv")).out);
}

// A relative link is read from the link's own directory, not the working one.
TEST_F(Tool, ARelativeLinkInAnotherDirectoryLeadsFromThere) {
    fs::create_directory(dir_ / "sub");
    // Same name as the right target, one directory up: a link resolved from the working directory
    // would overwrite this file and leave sub/real.csv old.
    WriteFile(dir_ / "real.csv", "unrelated\n");
    WriteFile(dir_ / "sub" / "real.csv", "old\n");
    fs::create_symlink("real.csv", dir_ / "sub" / "link.csv");
    EXPECT_EQ(Run("-o sub/link.csv " + Fixture("ohlcv.csv")).status, 0);
    EXPECT_EQ(ReadFile(dir_ / "sub" / "real.csv"), Run(Fixture("ohlcv.csv")).out);
    EXPECT_EQ(ReadFile(dir_ / "real.csv"), "unrelated\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "sub" / "link.csv"));
}

TEST_F(Tool, ChecksEveryTargetBeforeWritingAnything) {
    fs::create_directory(dir_ / "dir");
    WriteFile(dir_ / "e.csv", "precious\n");
    // A copy, because some cases aim an output at the input and must not touch the shared fixture.
    fs::copy_file(kFixtures + "/ohlcv.csv", dir_ / "s.csv");
    fs::create_symlink("e.csv", dir_ / "e-link.csv");
    // The chart is refused under any name but .svg: links of that name lead to the CSV files.
    fs::create_symlink("e.csv", dir_ / "e-link.svg");
    fs::create_symlink("s.csv", dir_ / "s-link.svg");
    // x.svg does not exist when its case runs, so two targets must be recognized as one without a
    // file to examine. The links give the opposite case: different names, one existing file.
    const ErrorCase cases[] = {
        {"chart onto a directory", "-o e.csv --chart dir s.csv", 2, {"--chart dir: is a directory"}},
        {"chart onto a directory, CSV on standard output", "--chart dir s.csv", 2, {"is a directory"}},
        {"output into a directory", "-o dir/ s.csv", 2, {"-o dir/: names a directory"}},
        {"a missing directory", "-o e.csv --chart none/c.svg s.csv", 2, {"the directory none does not exist"}},
        {"the same file twice", "-o x.svg --chart x.svg s.csv", 2, {"name the same file"}},
        {"the same file through a link", "-o e-link.csv --chart e-link.svg s.csv", 2, {"name the same file"}},
        {"the chart onto the input", "-o s.csv --chart s-link.svg s.csv", 2, {"--chart s-link.svg is the input file"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        ExpectFailure(c, result);
        // Checked after each case, as all of them share the directory: a file changed or left
        // behind is then blamed on the right one.
        EXPECT_EQ(ReadFile(dir_ / "e.csv"), "precious\n") << c.name;
        EXPECT_EQ(ReadFile(dir_ / "s.csv"), ReadFile(kFixtures + "/ohlcv.csv")) << c.name;
        EXPECT_EQ(FilesInDir(),
                  (std::vector<std::string>{"dir", "e-link.csv", "e-link.svg", "e.csv", "s-link.svg", "s.csv"}))
            << c.name;
    }
    // -o onto the input is an update in place: the input is read before it is replaced.
    const std::string expected = Run("s.csv").out;
    // The expected text had to be taken before this run, since afterwards s.csv holds the two new
    // columns as well.
    EXPECT_EQ(Run("-o s.csv s.csv").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "s.csv"), expected);
}

// Numbered rows with prices that wander by less than about half a unit a row. The start value is
// fixed and the 32-bit arithmetic wraps, so the same number of rows gives the same text on each
// call.
std::string RandomWalkCsv(size_t rows) {
    std::string text = "Date,Close\n";
    float price = 100;
    uint32_t state = 12345;
    for (size_t i = 0; i < rows; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, which a float holds exactly, are scaled to 0 up to but not including 1
        // and shifted down by a half. The first state is 87628868, giving 342300 / 16777216 =
        // 0.0204, a step of -0.4796 and a price of about 99.5204.
        price += (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
        text += std::to_string(i) + "," + std::to_string(price) + "\n";
    }
    return text;
}

TEST_F(Tool, LeavesNoStagedFileHoweverTheRunEnds) {
    WriteFile(dir_ / "big.csv", RandomWalkCsv(200000));
    // The reader of standard output goes away early: the chart is in place,
    // complete, before standard output is written.
    EXPECT_EQ(Shell("$T --chart p.svg big.csv | head -c 100 > head.txt"), 0);
    // The status above is that of head, the last command of the pipeline, so the chart itself is
    // the evidence: it must have its beginning and its closing tag, seven characters with the line
    // end.
    EXPECT_EQ(ReadFile(dir_ / "p.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(ReadFile(dir_ / "p.svg").substr(ReadFile(dir_ / "p.svg").size() - 7), "</svg>\n");
    // Removed because the loop below accepts only three names in the directory.
    fs::remove(dir_ / "head.txt");
    fs::remove(dir_ / "p.svg");
    // Interrupted at different moments, by different signals.
    int killed = 0;
    // The signal is sent 0.00 to 0.07 seconds after the start, to catch the run at different
    // stages of reading and writing.
    for (const char *signal : {"TERM", "INT", "HUP"}) {
        for (int delay = 0; delay < 8; ++delay) {
            const int status = Shell("$T -o out.csv --chart out.svg big.csv & pid=$!; sleep 0.0" +
                                     std::to_string(delay) + "; kill -" + signal + " $pid; wait $pid");
            // The shell reports a process ended by a signal as 128 plus its number, for example
            // 143 for TERM; a run that finished first gives 0. Finished outputs from earlier
            // rounds may remain, hence the two allowed names.
            killed += status > 128;
            for (const std::string &name : FilesInDir())
                EXPECT_TRUE(name == "big.csv" || name == "out.csv" || name == "out.svg")
                    << name << " after SIG" << signal;
        }
    }
    EXPECT_GT(killed, 0);  // some runs were interrupted, not all finished first
}

// A hangup ignored by whoever started the tool (nohup) stays ignored: the
// run is not ended by it. Ignored before the fork, so that none arrives
// before the tool inherits it; the tool is still waiting for the end of its
// input when the hangup comes, however fast it reads.
TEST_F(Tool, AnIgnoredHangupStaysIgnored) {
    WriteFile(dir_ / "walk.csv", RandomWalkCsv(20000));
    const std::string expected = Run("walk.csv").out;
    for (const char *delay : {"0.1", "0.3"}) {
        // An ignored signal stays ignored across fork and exec. The sleep keeps the pipe open for
        // half a second, so the hangup after 0.1 or 0.3 seconds finds the tool waiting. $! is the
        // last process of the pipeline, the tool itself; had the hangup ended it, the status would
        // be 129.
        const int status =
            Shell(std::string("trap '' HUP; { cat walk.csv; sleep 0.5; } | $T -o out.csv & pid=$!; sleep ") + delay +
                  "; kill -HUP $pid; wait $pid");
        EXPECT_EQ(status, 0) << "hangup after " << delay << " s";
        EXPECT_TRUE(ReadFile(dir_ / "out.csv") == expected);
    }
}

TEST_F(Tool, ErrorMessagesNameTheFileLineAndWhatToDo) {
    // The length is given because the text contains a NUL, at which the string would otherwise
    // stop. The escape takes three octal digits, so \0002 is a NUL followed by the digit 2; 11 +
    // 13 + 15 bytes make 39.
    WriteFile(dir_ / "nul.csv", std::string("Date,Close\n2024-01-02,1\n2024-01-03,1\0002\n", 39));
    WriteFile(dir_ / "cr.csv", "Date,Close\r2024-01-02,1\r2024-01-03,x\r");
    WriteFile(dir_ / "quote.csv", "Date,Close\n2024-01-02,1\n2024-01-03,\"1\n2024-01-04,2\n");
    WriteFile(dir_ / "stray.csv", "Date,Close\n2024-01-02,1\"2\n");
    WriteFile(dir_ / "after.csv", "Date,Close\n2024-01-02,\"1\"2\n");
    // Eleven characters of two bytes each, low byte first, again with the length given because of
    // the NULs.
    WriteFile(dir_ / "utf16-no-bom.csv", std::string("D\0a\0t\0e\0,\0C\0l\0o\0s\0e\0\n\0", 22));
    WriteFile(dir_ / "semicolons.csv", "Date,Close\n2024-01-02;1\n");
    fs::create_directory(dir_ / "folder");
    // In a position such as nul.csv:3:2 the first number is the line and the second the field, not
    // the character: the stray quote is the 13th character of its line but is reported as 2.
    const ErrorCase cases[] = {
        {"NUL byte in a cell", "nul.csv", 1, {"nul.csv:3:2: column \"Close\": \"1\\x002\" is not a number"}},
        {"CR-only line ends", "cr.csv", 1, {"cr.csv:3:2:", "\"x\" is not a number"}},
        {"unclosed quote", "quote.csv", 1, {"quote.csv:3: a quoted field opened on this line is never closed"}},
        {"stray quote", "stray.csv", 1, {"stray.csv:2:2: a quote inside an unquoted field"}},
        {"text after a quote", "after.csv", 1, {"after.csv:2:2: text after a closing quote"}},
        {"UTF-16 without a byte-order mark", "utf16-no-bom.csv", 1, {"utf16-no-bom.csv:1", "UTF-16"}},
        {"another delimiter in a row", "semicolons.csv", 1, {"semicolons.csv:2: the row has 1 field", "--delimiter"}},
        {"a directory as FILE", "folder", 1, {"cannot read folder: it is a directory"}},
        {"-o into a directory", "-o folder/ " + Fixture("ohlcv.csv"), 2, {"-o folder/: names a directory"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        ExpectFailure(c, result);
    }
    // Out of memory: said so, with what to do.
#ifndef TAVREL_TOOL_SANITIZED        // the sanitizers reserve far more address space than any limit
    if (!kLauncher.empty()) return;  // an emulator needs far more address space than the limit
    // The return above skips the rest of this test under an emulator, so checks that need no
    // memory limit belong before it.
    WriteFile(dir_ / "big.csv", RandomWalkCsv(1000000));
    // The limit is in units of 1024 bytes, about 20 MB in all, and holds only for this shell and
    // what it starts, not for the test program.
    const int status = Shell("ulimit -v 20000 && $T big.csv > out.csv 2> err.txt");
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadFile(dir_ / "err.txt").find("out of memory reading big.csv"), std::string::npos)
        << ReadFile(dir_ / "err.txt");
#endif
}

TEST_F(Tool, StandardInputIsSpooledAndTheSpoolRemoved) {
    fs::create_directory(dir_ / "tmp");
    const std::string expected = Run(Fixture("newest-first.csv")).out;
    // TMPDIR leads the spool into a directory of its own, so whatever is left there after the run
    // must come from the tool.
    EXPECT_EQ(Shell("cat $F/newest-first.csv | TMPDIR=\"$PWD/tmp\" $T --chart c.svg > out.csv 2> err.txt"), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), expected);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

struct Expected {
    std::vector<float> filter, oscillator;
};

// Computes the reference by calling the library directly, with the periods the tool uses when none
// are given. The results are sized beforehand because the functions receive plain pointers and a
// count.
Expected Library(std::vector<float> prices, int32_t period = 10, int32_t highPass = 48) {
    Expected out{std::vector<float>(prices.size()), std::vector<float>(prices.size())};
    const auto n = static_cast<int32_t>(prices.size());
    TavrelFilter(prices.data(), period, n, out.filter.data());
    TavrelOscillator(prices.data(), period, highPass, n, out.oscillator.data());
    return out;
}

// The shortest text that reads back as the same single, as the tool writes it.
std::string ShortestText(float value) {
    // to_chars without a format gives the shortest text that reads back exactly, independent of
    // the locale. It writes no terminating NUL, so the returned end pointer bounds the string.
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Records that cross the reader's buffer, in every shape at once: quoted
// fields holding delimiters, quotes, LF, CR and CRLF, and every kind of line
// end. Shifting the rows a byte at a time puts every shape on the buffer's edge.
TEST_F(Tool, ReadsRecordsOfEveryShapeAcrossItsBuffer) {
    // Rows 0 to 7 end in LF, 8 to 15 in CRLF, 16 to 23 in CR, while the note changes with each
    // row: 24 rows bring every note together with every line end.
    const char *ends[] = {"\n", "\r\n", "\r"};
    const char *notes[] = {"plain",
                           "\"with, comma\"",
                           "\"two\nlines\"",
                           "\"cr\rinside\"",
                           "\"crlf\r\ninside\"",
                           "\"say \"\"hi\"\"\"",
                           "\"\"",
                           ""};
    std::vector<std::string> records, recordEnds;
    std::vector<float> prices;
    for (size_t row = 0; row < 70000; ++row) {
        // Eighths from 1 to 125.875, which a float holds exactly; row 1 gives 919 / 8 + 1 =
        // 115.875. The text in the input therefore reads back as the very number handed to the
        // library.
        const float price = static_cast<float>((row * 7919) % 1000) / 8.0f + 1;
        records.push_back(std::string(notes[row % 8]) + "," + ShortestText(price));
        recordEnds.push_back(ends[(row / 8) % 3]);
        prices.push_back(price);
    }
    // Once for all shifts: only the header's length changes, never the prices.
    const Expected values = Library(prices);
    for (size_t shift = 0; shift < 12; ++shift) {
        // The first name grows from "ote" by one letter a round, which moves everything after it
        // by one byte.
        std::string input = std::string(shift, 'N') + "ote,Close\n";
        std::string expected = std::string(shift, 'N') + "ote,Close,filter,oscillator\n";
        for (size_t row = 0; row < records.size(); ++row) {
            input += records[row] + recordEnds[row];
            expected += records[row];
            // Rows 0 to 3 have no values yet and get two empty fields; the first numbers stand in
            // row 4. The record before them is copied as it was, and its own line end follows.
            expected +=
                row < 4 ? ",," : "," + ShortestText(values.filter[row]) + "," + ShortestText(values.oscillator[row]);
            expected += recordEnds[row];
        }
        WriteFile(dir_ / "shapes.csv", input);
        const Result result = Run("--column Close shapes.csv");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.out == expected) << "shifted by " << shift;  // not printed: megabytes
        // The same input once more through standard input, as no file is named; one shift is
        // enough for that path.
        if (shift == 0) EXPECT_TRUE(Run("--column Close", &input).out == expected);
    }
}

}  // namespace
