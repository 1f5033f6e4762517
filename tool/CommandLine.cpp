/*
 * Turns the arguments into checked Settings, or into an exit status when the run ends here.
 * Describe ties each option to a field of Options, the parser fills those fields, and Checked
 * converts them and refuses bad values and combinations by throwing UsageError. ParseCommandLine
 * catches that and the parser's own errors, so a caller sees only the returned CommandLine.
 * RunOptionsOf later passes on the part of the settings that the run over the input needs.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Errors.h"
#include "Message.h"
#include "Numbers.h"
#include "OrderedWork.h"
#include "TavrelFilter.h"

namespace tool {
namespace {

constexpr int32_t kSmallestPeriod = TAVREL_SMALLEST_PERIOD;
constexpr int32_t kSmallestHighPassPeriod = TAVREL_SMALLEST_HIGH_PASS_PERIOD;
constexpr int32_t kMostThreads = 1024;

// The options as typed.
struct Options {
    // Numbers such as the periods and the thread count stay text here, so that the checks can
    // quote them as typed and word their own messages.
    std::string input;
    std::string column;
    // The help text in Describe states these defaults by hand, so change both together.
    std::string period = "10", highPassPeriod = "48";
    std::string output, chart;
    std::string delimiter, decimal;
    std::string order = "time";
    bool noHeader = false;
    std::string by;
    // Zero means not given; a typed 0 is refused by the PositiveNumber check.
    long headerLine = 0;
    std::string threads;
    bool stream = false, follow = false;
};

// Both parsing problems throw, so value is used only after a clean parse. The lower limit is
// tested here because the parser is not given it: with a smallest of 4, the text 3 parses but is
// refused. The text in why lands in the middle of a sentence, after "too small; ".
int32_t PeriodOption(const std::string &name, const std::string &text, int32_t smallest, const char *why) {
    int32_t value = 0;
    switch (pricefile::ParseWholeNumber(text, value)) {
        case pricefile::WholeNumberProblem::NotWhole:
            throw UsageError(name + " " + text + ": not a whole number (write it in decimal digits, for example " +
                             name + " 10)");
        case pricefile::WholeNumberProblem::TooLarge:
            throw UsageError(name + " " + text + ": too large (at most " + std::to_string(TAVREL_LARGEST_PERIOD) + ")");
        case pricefile::WholeNumberProblem::None: break;
    }
    if (value < smallest)
        throw UsageError(name + " " + text + ": too small; " + why + ", so the smallest useful value is " +
                         std::to_string(smallest));
    return value;
}

// No value means the option was not given and the delimiter is to be found from the header line.
std::optional<char> DelimiterOption(const std::string &text) {
    if (text.empty()) return std::nullopt;
    // Three spellings of a tab: the word, a backslash and a t as two characters, and the tab
    // character itself.
    if (text == "tab" || text == "\\t" || text == "\t") return '\t';
    if (text == "space" || text == " ") return ' ';
    if (text == "," || text == ";" || text == "|") return text[0];
    throw UsageError("--delimiter " + text + ": give , ; | tab or space");
}

std::optional<char> DecimalOption(const std::string &text) {
    if (text.empty()) return std::nullopt;
    if (text == "." || text == ",") return text[0];
    throw UsageError("--decimal " + text + ": give . or ,");
}

// The range check applies to a typed number only; the default is returned as it comes. Testing for
// less than 1 before the cast keeps a negative number from turning into a huge unsigned one.
unsigned ThreadsOption(const std::string &text) {
    if (text.empty()) return pricefile::DefaultThreads();
    int32_t value = 0;
    if (pricefile::ParseWholeNumber(text, value) != pricefile::WholeNumberProblem::None || value < 1 ||
        value > kMostThreads)
        throw UsageError("--threads " + text + ": give a whole number from 1 to " + std::to_string(kMostThreads));
    return static_cast<unsigned>(value);
}

// The parser keeps references to the fields of options, so that object must outlive the parse.
// Only --order and --header-line have their values checked by the parser here; the other values
// are left to Checked.
void Describe(CLI::App &app, Options &options) {
    app.set_version_flag("--version", TAVREL_VERSION_LINE);
    app.add_option("FILE", options.input,
                   "CSV file with a header row; - for standard input (the default when it is not a terminal)");
    app.add_option("--column", options.column,
                   "price column, by name or number from 1 (default: the column named Close, any case)")
        ->type_name("NAME|N");
    app.add_option("--period", options.period,
                   "smoothing period in samples, at least " + std::to_string(kSmallestPeriod) + " (default 10)")
        ->type_name("N");
    app.add_option("--hp-period", options.highPassPeriod,
                   "high-pass period of the oscillator in samples, at least " +
                       std::to_string(kSmallestHighPassPeriod) + " (default 48)")
        ->type_name("N");
    app.add_option("-o,--output", options.output, "write the CSV here instead of standard output")->type_name("FILE");
    app.add_option("--chart", options.chart, "also draw an SVG chart of the price, filter and oscillator")
        ->type_name("FILE.svg");
    app.add_option("--delimiter", options.delimiter,
                   "field delimiter: , ; | tab or space (default: from the header line)")
        ->type_name("CHAR");
    app.add_option("--decimal", options.decimal, "decimal mark of the prices: . or , (default: from the file)")
        ->type_name("MARK");
    // Any other word fails in the parser, so Checked needs to compare with "file" only.
    app.add_option("--order", options.order,
                   "time: compute oldest row first when the dates run newest first (default); file: in file order")
        ->check(CLI::IsMember({"time", "file"}));
    app.add_option("--by", options.by,
                   "symbol column: each symbol a series of its own (default: a column named Symbol, Ticker, Code "
                   "or Instrument, else one of names or codes that repeat while the dates repeat across them); "
                   "none: one series")
        ->type_name("NAME|none");
    app.add_option("--threads", options.threads,
                   "threads that write the rows, at least 1 (default: one a core); the output is the same with any")
        ->type_name("N");
    app.add_flag("--no-header", options.noHeader,
                 "the first line is data, not column names (then choose the price column with --column N)");
    app.add_option("--header-line", options.headerLine,
                   "the line of column names, counting from 1 (default: the first line the rows after it fit)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    app.add_flag("--stream", options.stream,
                 "write each row with its values as soon as its line arrives, reading the input once (a pipe is "
                 "not spooled); the layout is decided once the header and 8 rows after it are in");
    app.add_flag("--follow", options.follow,
                 "print FILE's rows, then each row appended to it as its line is completed, as tail -f does, "
                 "until interrupted");
    app.footer(
        "Examples:\n"
        "  tavrel prices.csv > indicators.csv\n"
        "  tavrel --column DAX --period 20 -o dax.csv --chart dax.svg data/eu-stock-markets.csv\n"
        "  curl -s https://example.com/quotes.csv | tavrel --hp-period 30 -\n\n"
        "Two-digit years are read as POSIX %y reads them: 69-99 are 1969-1999, 00-68 are 2000-2068.\n"
        "Exit status:\n"
        "  0      success\n"
        "  1      bad input data (a missing or unreadable input, no price column, a cell that is not a\n"
        "         number, ...), output that cannot be written, or out of memory\n"
        "  2      bad usage (an unknown option or a bad value, a target that is a directory, the same\n"
        "         file twice, ...), and a file that needs an option to be read right: --decimal, or\n"
        "         --no-header without --column N\n"
        "  128+n  ended by signal n (141: SIGPIPE), after removing the staged files\n"
        "With -o or --chart, nothing is written unless the whole run succeeds; standard output\n"
        "comes last. With --stream or --follow, -o FILE is written a row at a time, as it arrives.\n");
}

// Only SVG is drawn: a name that asks for another format (another image,
// compressed SVG, a CSV) is refused rather than given SVG bytes. A name
// without an extension (a device, a FIFO) is written as it is.
void CheckChartName(const std::string &chart, const std::string &output) {
    // An empty output means standard output as well, so both spellings would mix the chart with
    // the CSV in one stream.
    if (chart == "-" && (output.empty() || output == "-"))
        throw UsageError(
            "--chart -: the CSV goes to standard output too; write it to a file with -o FILE, or the "
            "chart with --chart FILE.svg");
    const size_t dot = chart.rfind('.');
    // A separator after the last dot means the dot belongs to a directory: out.d/chart has no
    // extension and passes. An empty name, when no chart is asked for, returns here too.
    if (dot == std::string::npos || chart.find_first_of("/\\", dot) != std::string::npos) return;
    std::string extension = chart.substr(dot + 1);
    // Lower case, so that .SVG passes too. The cast to unsigned char is needed because tolower is
    // undefined for negative values other than EOF.
    for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The suggested name swaps the extension: for prices.png it is prices.svg.
    if (extension != "svg")
        throw UsageError("--chart " + chart + ": the chart is drawn as SVG only" +
                         (extension == "svgz" ? std::string(", uncompressed") : std::string()) +
                         "; give a name ending in .svg (for example --chart " + chart.substr(0, dot) + ".svg)");
}

// A run a row at a time writes its rows as they arrive: no staged target.
void CheckRowAtATime(const Options &options) {
    if (!options.stream && !options.follow) return;
    const std::string name = options.follow ? "--follow" : "--stream";
    if (options.stream && options.follow)
        throw UsageError("--stream and --follow: give one (--follow FILE follows a file, --stream reads a pipe)");
    // An empty input stands for standard input, just as "-" does, and neither names a file that
    // could be followed.
    if (options.follow && (options.input.empty() || options.input == "-"))
        throw UsageError("--follow needs a FILE to follow; for standard input use --stream");
    // Rows leave as they arrive, so the whole series is never at hand for drawing.
    if (!options.chart.empty())
        throw UsageError(name + " writes each row as it arrives; a chart needs the whole series (run without " + name +
                         " for --chart)");
}

// Works through the options in order and throws at the first bad one, so a user sees one problem
// at a time. Settings are returned only when every check has passed.
Settings Checked(const CLI::App &app, const Options &options) {
    // The count tells an option given as blank from one not given: both leave column without a
    // name, but only the second means the default column.
    if (app.count("--column") > 0 && options.column.find_first_not_of(" \t") == std::string::npos)
        throw UsageError("--column needs a name or a number (for example --column Close or --column 5)");
    Settings settings;
    settings.input = options.input;
    settings.column = options.column;
    settings.period = PeriodOption("--period", options.period, kSmallestPeriod,
                                   "below 4 the smoothing coefficient leaves (0, 1] and the filter no longer smooths");
    settings.highPassPeriod = PeriodOption("--hp-period", options.highPassPeriod, kSmallestHighPassPeriod,
                                           "below 3 the high-pass coefficient leaves (0, 1] and the oscillator "
                                           "no longer smooths");
    CheckChartName(options.chart, options.output);
    settings.output = options.output;
    settings.chart = options.chart;
    settings.delimiter = DelimiterOption(options.delimiter);
    settings.decimal = DecimalOption(options.decimal);
    settings.order = options.order == "file" ? pricefile::ComputeOrder::File : pricefile::ComputeOrder::Time;
    settings.layout.noHeader = options.noHeader;
    settings.layout.by = options.by;
    settings.layout.headerLine = options.headerLine;
    settings.threads = ThreadsOption(options.threads);
    // Looks at the options in combination, after their single values have been checked.
    CheckRowAtATime(options);
    settings.stream = options.stream;
    settings.follow = options.follow;
    return settings;
}

// The help or the version on standard output, which must take it all: a
// full or closed one is an error, as for the CSV.
int PrintAndExit(const CLI::App &app, const CLI::ParseError &request) {
    // Collected in a string first, so that the number of bytes written can be compared with the
    // number there should be.
    std::ostringstream text;
    const int status = app.exit(request, text, text);
    const std::string bytes = text.str();
    // A short write need not set errno, so it is cleared first, and EIO stands in when it is still
    // zero afterwards.
    errno = 0;
    // The flush pushes out what stdio still buffers; without it a full disk would show only at
    // exit, after success had been reported.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        Say(std::string("cannot write the output: ") + std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return status;
}

}  // namespace

// A caller must test settings, not exitStatus, to know whether to go on: after --help the status
// is 0 but there are no settings.
CommandLine ParseCommandLine(int argc, char **argv) {
    Options options;
    CLI::App app{
        "Runs the smoothed median filter and the median high-pass oscillator over one column of a\n"
        "CSV price series and writes the series back with two more columns, filter and oscillator.\n"
        "The first four rows have those cells empty: each value needs a window of five samples.",
        "tavrel"};
    Describe(app, options);
    app.allow_windows_style_options(false);  // on Windows too: /data/x.csv is a file, not an option
    try {
        app.parse(argc, argv);
        // Inside the try block, so that a UsageError from the checks ends the same way as an error
        // from the parser.
        return {Checked(app, options), 0};
    } catch (const CLI::ParseError &error) {
        // The parser reports --help and --version by throwing as well, with exit code 0; its other
        // codes all become 2 below.
        if (error.get_exit_code() == 0) return {std::nullopt, PrintAndExit(app, error)};  // --help, --version
        Say(std::string(error.what()) + "\nRun with --help for more information.");
        return {std::nullopt, 2};
    } catch (const UsageError &error) {
        Say(std::string(error.what()) + "\nRun with --help for more information.");
        return {std::nullopt, 2};
    }
}

pricefile::RunOptions RunOptionsOf(const Settings &settings, bool chart) {
    // Matched to the fields of RunOptions by position, so the order here must follow theirs. The
    // input and output names and the row-at-a-time flags are not part of it, and the chart is
    // passed as a yes or no rather than a name.
    return {settings.delimiter, settings.decimal,        settings.column, settings.layout, settings.order,
            settings.period,    settings.highPassPeriod, chart,           settings.threads};
}

}  // namespace tool
