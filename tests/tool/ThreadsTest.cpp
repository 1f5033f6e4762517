// The tool's output is the same bytes whatever the number of threads: over a
// million rows, so that the rows are cut into many pieces, with quoted fields
// that hold line ends, CRLF and blank lines falling across the cuts; quoted
// fields that read as rows when cut; rows of several symbols; and the sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = TAVREL_TOOL_PATH;
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;  // runs a cross build's tool (empty otherwise)
constexpr long kRows = 1000000;

// YYYY-MM-DD HH:MM, `minutes` after 2000-01-01 00:00.
std::string MinuteText(long minutes) {
    long days = minutes / 1440 + 10957 + 719468;  // civil from days since 1970
    const long era = days / 146097, dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153, day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9, year = yearOfEra + era * 400 + (month <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld", year, month, day, minutes % 1440 / 60,
                  minutes % 60);
    return text;
}

// Rows of Date, Note, Close; every few rows a note quoted across a line end
// of each kind, or with a doubled quote, a CRLF row, a blank line.
std::string Prices(bool newestFirst) {
    std::string text = "Date,Note,Close\n";
    text.reserve(static_cast<size_t>(kRows) * 40);
    unsigned seed = 7;
    long price = 500000;
    for (long i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        price += static_cast<long>(seed >> 16 & 255) - 127;
        text += MinuteText(newestFirst ? kRows - i : i);
        switch (i % 11) {
            case 3: text += ",\"two\nlines\","; break;
            case 5: text += ",\"two\r\nlines\","; break;
            case 7: text += ",\"a \"\"quoted\"\" \rword\","; break;
            default: text += ",,"; break;
        }
        text += std::to_string(price / 100) + "." + std::to_string(price % 100 / 10) + std::to_string(price % 10);
        text += i % 13 == 4 ? "\r\n" : "\n";
        if (i % 5003 == 17) text += "\n";
    }
    return text;
}

// Notes that hold rows: a piece cut inside one note and again inside another
// reads on its own as whole rows (the notes' insides as rows, the text between
// them as a quoted note) and ends outside quotes, though it starts mid-field.
std::string RowsInNotes() {
    std::string text = "Date,Note,Close\n";
    for (long i = 0; i < 60000; ++i)
        text += MinuteText(i) + ",\",1.50\nm,,2.00\nx,\"," + std::to_string(100 + i % 97) + ".25\n";
    return text;
}

// Three symbols, one of them quoted around a delimiter and a line end: in
// turn at first, then in runs of seven, with blank lines between.
std::string Symbols() {
    const char *const symbols[] = {"AAA", "\"B,\nB\"", "CCC"};
    std::string text = "Date,Symbol,Close\n";
    for (long i = 0; i < 400000; ++i) {
        text += MinuteText(i / 3) + "," + symbols[i < 300000 ? i % 3 : i / 7 % 3] + ",";
        text += std::to_string(100 + i * 7919 % 1000 / 10) + "." + std::to_string(i % 10) + "\n";
        if (i % 10007 == 5) text += "\n";
    }
    return text;
}

std::string Utf16(const std::string &text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

class Threads : public ScratchDirectoryTest {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    Result Run(const std::string &arguments) {
        const fs::path out = dir_ / "out.csv", err = dir_ / "err";
        const std::string command = "cd '" + dir_.string() + "' && timeout 120 " + kLauncher + " '" + kTool + "' " +
                                    arguments + " -o '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        Result result{status, ReadFile(out), ReadFile(err)};
        fs::remove(out);
        return result;
    }
    std::string Output(const std::string &arguments) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 0) << arguments << ": " << result.err;
        return result.out;
    }
};

TEST_F(Threads, WriteTheSameBytesAsOne) {
    struct Input {
        const char *name;
        std::string bytes;
        std::string options;
    };
    const Input inputs[] = {
        {"oldest-first.csv", Prices(false)}, {"newest-first.csv", Prices(true)},
        {"utf16.csv", Utf16(Prices(false))}, {"rows-in-notes.csv", RowsInNotes()},
        {"symbols.csv", Symbols()},          {"sample.csv", ReadFile(TAVREL_SAMPLE_CSV), "--column DAX "},
    };
    for (const Input &input : inputs) {
        WriteFile(dir_ / input.name, input.bytes);
        const std::string one = Output(input.options + "--threads 1 " + input.name);
        ASSERT_GT(one.size(), input.bytes.size() / 2) << input.name;
        for (const char *threads : {"2", "7"}) {
            const std::string many = Output(input.options + "--threads " + threads + " " + input.name);
            EXPECT_EQ(many.size(), one.size()) << input.name << " with " << threads << " threads";
            EXPECT_TRUE(many == one) << input.name << " with " << threads << " threads";
        }
        fs::remove(dir_ / input.name);
    }
}

}  // namespace

namespace {

// A bad price far into the file, after cuts inside quoted fields: the same
// message, naming the same line, with any number of threads.
TEST_F(Threads, StopAtTheSameError) {
    std::string text = Prices(false);
    size_t at = 0;
    for (int line = 0; line < 700000; ++line) at = text.find('\n', at) + 1;
    text.insert(at, "2001-01-01 00:00,\"a\nnote\",1.x5\n");
    WriteFile(dir_ / "bad.csv", text);
    const Result one = Run("--threads 1 bad.csv");
    EXPECT_EQ(one.status, 1 << 8);
    EXPECT_EQ(one.err,
              "tavrel: bad.csv:753838:3: column \"Close\": \"1.x5\" is not a number (every cell of the price "
              "column must be a finite number, with '.' as the decimal mark)\n");
    for (const char *threads : {"2", "7"}) {
        const Result many = Run(std::string("--threads ") + threads + " bad.csv");
        EXPECT_EQ(many.status, one.status) << threads << " threads";
        EXPECT_EQ(many.err, one.err) << threads << " threads";
    }
}

}  // namespace

namespace {

// What the first pass learns of the date column, with a cell far into the
// file that settles it (a cell written otherwise, a step back in time, under
// the day-first reading of a/b/YYYY too): the same answer, stop or note with any
// number of threads.
TEST_F(Threads, LearnTheSameOfTheDates) {
    constexpr long kDateRows = 300000, kOdd = 250000;
    auto dayFirst = [](long minutes) {
        const std::string iso = MinuteText(minutes);
        return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) + iso.substr(10);
    };
    struct Dates {
        const char *name;
        std::function<std::string(long row)> write;
    };
    const Dates cases[] = {
        {"another-separator",
         [](long row) {
             std::string text = MinuteText(row);
             if (row == kOdd) text[4] = text[7] = '/';
             return text;
         }},
        {"a-step-back", [](long row) { return MinuteText(row == kOdd ? row - 3000 : row); }},
        {"day-first-step-back", [&](long row) { return dayFirst(row == kOdd ? row - 3000 : row); }},
    };
    for (const Dates &dates : cases) {
        std::string text = "Date,Close\n";
        for (long i = 0; i < kDateRows; ++i) text += dates.write(i) + "," + std::to_string(5000 + i % 89) + ".25\n";
        WriteFile(dir_ / "dates.csv", text);
        const Result one = Run("--threads 1 dates.csv");
        for (const char *threads : {"2", "7"}) {
            const Result many = Run(std::string("--threads ") + threads + " dates.csv");
            EXPECT_EQ(many.status, one.status) << dates.name << " with " << threads << " threads";
            EXPECT_EQ(many.err, one.err) << dates.name << " with " << threads << " threads";
            EXPECT_TRUE(many.out == one.out) << dates.name << " with " << threads << " threads";
        }
    }
}

}  // namespace
