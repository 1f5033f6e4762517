// The CSV reader fed one packet per read, so that its buffer ends exactly
// where a case needs it to: between CR and LF, inside quotes, mid-record;
// and records split into fields. Every case runs through each scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "DataError.h"
#include "Dialect.h"
#include "QuoteState.h"

namespace {

// Feeds the CSV reader and the field splitter chosen inputs and compares what comes back, once per
// scanner. PacketSource hands out one packet per read, ReadPackets collects the resulting records,
// and SplitText splits a single record without a reader. Two tests generate every short text over
// a small alphabet and take the expected answer from a plain walk over QuoteState's table; the
// others use hand-written cases. Refusals arrive as DataError and are compared by their effect or
// their message.
struct Read {
    std::string text, end;
    long line;
};

// At most one packet a read, as a pipe delivers them.
class PacketSource : public pricefile::ByteSource {
public:
    explicit PacketSource(const std::vector<std::string> &packets) : packets_(packets) {}
    size_t Read(char *into, size_t most) override {
        // Returning 0 once the packets run out is what ends the input for the reader.
        if (next_ == packets_.size()) return 0;
        const std::string &packet = packets_[next_++];
        const size_t count = std::min(most, packet.size());
        // next_ has already moved on, so the tail of a packet larger than the buffer would never
        // be delivered. The check makes such a case fail by name instead of testing a shortened
        // text.
        EXPECT_EQ(count, packet.size()) << "a packet larger than the reader's buffer";
        std::memcpy(into, packet.data(), count);
        return count;
    }
    // Expects offset 0 alone and leaves next_ as it is, so packets already handed out are not
    // delivered again.
    void Restart(uint64_t offset) override { EXPECT_EQ(offset, 0u); }

private:
    // A reference, not a copy: the caller's packets must outlive the source.
    const std::vector<std::string> &packets_;
    size_t next_ = 0;
};

template <class Scanner>
std::vector<Read> ReadPackets(const std::vector<std::string> &packets) {
    PacketSource source(packets);
    std::vector<Read> records;
    pricefile::BasicRecordReader<Scanner> reader(source, "in", {0, 1}, ',');
    // One Record serves every call to Next, so its text and end are copied into strings before the
    // next call fills it again.
    pricefile::Record record;
    while (reader.Next(record)) records.push_back({std::string(record.text), std::string(record.end), record.line});
    return records;
}

// The fields of `text` as record 7 of "in" and their count, or the message
// it is refused with.
struct Split {
    // All fields in the record, which can exceed the fields kept: "a,b,c,d" with most 2 counts 4
    // and keeps two. It stays 0 when the record is refused, because the assignment is never
    // reached.
    size_t count;
    std::vector<std::string> fields;
    std::string error;
};

template <class Scanner>
Split SplitText(const std::string &text, char delimiter, size_t most) {
    pricefile::Record record;
    record.text = text;
    // Messages count from this line: a fault after one line break inside quotes is reported as
    // "in:8:1", not "in:7:1".
    record.line = 7;
    // No reader has filled this record, so the quote flag is worked out here from the text.
    record.hasQuote = text.find('"') != std::string::npos;
    // The fields come back as views, so text and scratch have to stay alive until the loop at the
    // end has copied each one into a string of its own.
    std::vector<std::string_view> fields;
    std::string scratch;
    Split split{};
    try {
        split.count = pricefile::SplitFields<Scanner>(record, delimiter, "in", fields, scratch, most);
    } catch (const pricefile::DataError &error) {
        split.error = error.what();
    }
    // After a refusal this copies whatever was gathered before the throw, so the tests look at
    // error before they look at fields.
    for (std::string_view field : fields) split.fields.emplace_back(field);
    return split;
}

// Plain function pointers to the template instantiations, so that a test can loop over the
// scanners at run time.
struct Scanner {
    const char *name;
    std::vector<Read> (*read)(const std::vector<std::string> &);
    Split (*split)(const std::string &, char, size_t);
};

const Scanner kScanners[] = {
    {"scalar", ReadPackets<pricefile::ScalarScanner>, SplitText<pricefile::ScalarScanner>},
#if defined(__SSE2__)
    {"sse2", ReadPackets<pricefile::Sse2Scanner>, SplitText<pricefile::Sse2Scanner>},
#endif
};

// Exactly one block of bytes with no quote, delimiter or line end; whatever follows it in a text
// that starts with it begins on a block's edge.
const std::string kSixteen = "abcdefghijklmnop";

struct Case {
    const char *name;
    std::vector<std::string> packets;
    std::vector<Read> records;
};

// The records of `text` as QuoteState's table ends them, at a line end
// outside quotes; "unclosed" as the last when the text ends inside quotes.
std::vector<std::string> RecordsByTheTable(const std::string &text, char delimiter) {
    std::vector<std::string> records;
    pricefile::QuoteState state = pricefile::QuoteState::FieldStart;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only LF ends a record here, which is enough because the generated texts contain no CR.
        if (c == '\n' && state != pricefile::QuoteState::Quoted) {
            records.push_back(text.substr(start, i - start));
            start = i + 1;
            // The next record starts afresh, so a stray quote or a closed field on one line has no
            // effect on the next.
            state = pricefile::QuoteState::FieldStart;
            continue;
        }
        // A delimiter of '\0' means it is not known yet, and then every candidate byte counts as
        // one.
        state = pricefile::Step(state, c, delimiter ? c == delimiter : pricefile::IsDelimiterCandidate(c));
    }
    // Records found earlier are dropped on purpose: RecordsRead also gives up its list when the
    // reader throws, so both sides reduce to the same single word.
    if (state == pricefile::QuoteState::Quoted) return {"unclosed"};
    // A final line end adds no empty record: "a" with one LF gives one record, while a second LF
    // gives another, empty one.
    if (start < text.size()) records.push_back(text.substr(start));
    return records;
}

template <class Reader>
std::vector<std::string> RecordsRead(const std::string &text, char delimiter) {
    Reader reader(std::string_view(text), "in", {0, 1}, delimiter);
    std::vector<std::string> records;
    pricefile::Record record;
    try {
        while (reader.Next(record)) records.emplace_back(record.text);
    } catch (const pricefile::DataError &) {
        return {"unclosed"};
    }
    return records;
}

// The reader's own loop over quoted records is QuoteState's rules written
// out: they end the same records on every text of up to seven bytes of
// quotes, delimiters, other bytes and line ends, its delimiter known or not.
TEST(CsvReader, EndsRecordsAsTheQuotingTableDoes) {
    // With ',' as the known delimiter ';' is an ordinary byte; with '\0' the two are judged as
    // candidates.
    const char kBytes[] = {'"', ',', ';', 'a', '\n'};
    std::string text;
    size_t texts = 0;
    for (size_t length = 1; length <= 7; ++length) {
        // Each digit is an index into kBytes, so the vector spells one text and counting it up
        // visits all texts of this length.
        std::vector<size_t> digits(length, 0);
        for (;;) {
            text.clear();
            for (size_t digit : digits) text += kBytes[digit];
            ++texts;
            for (char delimiter : {',', '\0'}) {
                const std::vector<std::string> expected = RecordsByTheTable(text, delimiter);
                ASSERT_EQ(RecordsRead<pricefile::BasicRecordReader<pricefile::ScalarScanner>>(text, delimiter),
                          expected)
                    << "\"" << text << "\", delimiter " << int(delimiter);
#if defined(__SSE2__)
                ASSERT_EQ(RecordsRead<pricefile::BasicRecordReader<pricefile::Sse2Scanner>>(text, delimiter), expected)
                    << "\"" << text << "\", delimiter " << int(delimiter);
#endif
            }
            // Counts like an odometer whose first digit turns fastest: at length 2, {4,0} wraps to
            // {0,1}. From {4,4} every digit wraps, k reaches length and the texts of that length
            // are done.
            size_t k = 0;
            while (k < length && ++digits[k] == std::size(kBytes)) digits[k++] = 0;
            if (k == length) break;
        }
    }
    // 5 + 25 + 125 + 625 + 3125 + 15625 + 78125 = 97655, which proves that the counting skipped no
    // text and ended where it should.
    EXPECT_EQ(texts, size_t{97655});
}

// The fields of a one-line `text` as QuoteState's table reads them; empty
// when the table finds a stray quote, text after a closing quote or a quote
// never closed, which the splitter refuses.
std::vector<std::string> FieldsByTheTable(const std::string &text, char delimiter) {
    using pricefile::QuoteState;
    // One empty field to begin with, since even an empty line has one; each delimiter outside
    // quotes adds another.
    std::vector<std::string> fields(1);
    QuoteState state = QuoteState::FieldStart;
    for (char c : text) {
        const QuoteState before = state;
        state = pricefile::Step(state, c, c == delimiter);
        // Step carries on past both faults, so they are recognised by comparing the state before
        // the byte with the state after it.
        const bool stray = (before == QuoteState::Unquoted && c == '"') ||
                           (before == QuoteState::Closed && state == QuoteState::Unquoted);
        if (stray) return {};
        // In "a""b" the opening quote is dropped, the second quote moves to Closed and is dropped,
        // and the third moves back to Quoted and is kept, which leaves a"b.
        if (state == QuoteState::FieldStart)
            fields.emplace_back();
        else if (c != '"' || (before == QuoteState::Closed && state == QuoteState::Quoted))
            fields.back() += c;  // a doubled quote stands for one
    }
    // An empty list can stand for a refusal because an accepted line has at least one field.
    if (state == QuoteState::Quoted) return {};
    return fields;
}

// The splitter's fast paths are the same rules: on every line of up to
// eight bytes of quotes, delimiters and other bytes, it keeps the fields the
// table reads or refuses the line where the table does.
TEST(CsvReader, SplitsFieldsAsTheQuotingTableDoes) {
    // No line end among them, as the table walk reads a single line. Lengths 1 to 8 give 4 + 16 +
    // ... + 65536 = 87380 lines for each scanner.
    const char kBytes[] = {'"', ',', ';', 'a'};
    std::string text;
    for (size_t length = 1; length <= 8; ++length) {
        std::vector<size_t> digits(length, 0);
        for (;;) {
            text.clear();
            for (size_t digit : digits) text += kBytes[digit];
            const std::vector<std::string> expected = FieldsByTheTable(text, ',');
            for (const Scanner &scanner : kScanners) {
                const Split split = scanner.split(text, ',', static_cast<size_t>(-1));
                // A refusal becomes the empty list FieldsByTheTable returns; only the fact of the
                // refusal is compared here, not its wording.
                ASSERT_EQ(split.error.empty() ? split.fields : std::vector<std::string>(), expected)
                    << scanner.name << ": \"" << text << "\"";
            }
            size_t k = 0;
            while (k < length && ++digits[k] == std::size(kBytes)) digits[k++] = 0;
            if (k == length) break;
        }
    }
}

TEST(CsvReader, FindsEachRecordAndItsLineEndWhereverTheInputIsCut) {
    const Case cases[] = {
        {"CRLF cut between CR and LF", {"a,1\r", "\nb,2\r\n"}, {{"a,1", "\r\n", 1}, {"b,2", "\r\n", 2}}},
        {"CR alone, then the next record", {"a,1\r", "b,2\r"}, {{"a,1", "\r", 1}, {"b,2", "\r", 2}}},
        {"CR alone at the end", {"a,1\r"}, {{"a,1", "\r", 1}}},
        {"no line end at the end", {"a,1\n", "b,", "2"}, {{"a,1", "\n", 1}, {"b,2", "", 2}}},
        {"mixed ends and blank lines",
         {"a\n\r\n", "b\r\rc"},
         {{"a", "\n", 1}, {"", "\r\n", 2}, {"b", "\r", 3}, {"", "\r", 4}, {"c", "", 5}}},
        {"quoted line breaks cut anywhere",
         {"\"x\r", "\ny\",1\r", "\n\"p\rq\"", ",2\n3,4\n"},
         {{"\"x\r\ny\",1", "\r\n", 1}, {"\"p\rq\",2", "\n", 3}, {"3,4", "\n", 5}}},
        {"doubled quotes cut between them", {"\"a\"", "\"b\",1\n"}, {{"\"a\"\"b\",1", "\n", 1}}},
        {"a doubled quote keeps the field open", {"\"a\"\"\nb\",1\n"}, {{"\"a\"\"\nb\",1", "\n", 1}}},
        {"a quote after text after a closing quote is stray",
         {"\"a\"x\"\nc,2\n"},
         {{"\"a\"x\"", "\n", 1}, {"c,2", "\n", 2}}},
        {"a stray quote does not open a field", {"a\"b,1\n", "c,2\n"}, {{"a\"b,1", "\n", 1}, {"c,2", "\n", 2}}},
        {"line ends past a block of sixteen",
         {kSixteen + "q,1\r\n" + kSixteen + kSixteen + ",2\r" + kSixteen + "\n"},
         {{kSixteen + "q,1", "\r\n", 1}, {kSixteen + kSixteen + ",2", "\r", 2}, {kSixteen, "\n", 3}}},
        {"CR and LF on either side of a block's edge",
         {kSixteen.substr(0, 15) + "\r\n" + kSixteen.substr(0, 14) + "\r\r\n"},
         {{kSixteen.substr(0, 15), "\r\n", 1}, {kSixteen.substr(0, 14), "\r", 2}, {"", "\r\n", 3}}},
        {"a quote after a block of plain bytes",
         {kSixteen + ",\"q\nr\",1\n" + kSixteen + "\"x\n"},
         {{kSixteen + ",\"q\nr\",1", "\n", 1}, {kSixteen + "\"x", "\n", 3}}},
        {"a block of blank lines",
         {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nz"},
         {{"", "\n", 1},
          {"", "\n", 2},
          {"", "\n", 3},
          {"", "\n", 4},
          {"", "\n", 5},
          {"", "\n", 6},
          {"", "\n", 7},
          {"", "\n", 8},
          {"", "\n", 9},
          {"", "\n", 10},
          {"", "\n", 11},
          {"", "\n", 12},
          {"", "\n", 13},
          {"", "\n", 14},
          {"", "\n", 15},
          {"", "\n", 16},
          {"", "\n", 17},
          {"z", "", 18}}},
    };
    for (const Scanner &scanner : kScanners)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(scanner.name) + ": " + c.name);
            const std::vector<Read> records = scanner.read(c.packets);
            // An ASSERT, because the loop below indexes both lists with the same i.
            ASSERT_EQ(records.size(), c.records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].text, c.records[i].text) << "record " << i;
                EXPECT_EQ(records[i].end, c.records[i].end) << "record " << i;
                EXPECT_EQ(records[i].line, c.records[i].line) << "record " << i;
            }
        }
}

TEST(CsvReader, SplitsARecordIntoItsFields) {
    // The largest size_t, so no limit on the fields kept.
    const size_t all = static_cast<size_t>(-1);
    // In an expected message the numbers after "in" are the line and then the field, not the byte:
    // a,b"c,d is refused at 7:2 because the quote stands in the second field.
    const struct {
        std::string text;
        char delimiter;
        size_t most;
        Split split;
    } cases[] = {
        {"a,b,c", ',', all, {3, {"a", "b", "c"}, ""}},
        {"", ',', all, {1, {""}, ""}},
        {",", ',', all, {2, {"", ""}, ""}},
        {"a,,b,", ',', all, {4, {"a", "", "b", ""}, ""}},
        {" a , b ", ',', all, {2, {" a ", " b "}, ""}},  // spaces are the field's
        {"a;b,c", ';', all, {2, {"a", "b,c"}, ""}},
        {"a\tb;c\td", '\t', all, {3, {"a", "b;c", "d"}, ""}},
        {kSixteen + "," + kSixteen.substr(0, 15) + ",x," + kSixteen,
         ',',
         all,
         {4, {kSixteen, kSixteen.substr(0, 15), "x", kSixteen}, ""}},
        {",,,,,,,,,,,,,,,,,", ',', all, {18, std::vector<std::string>(18), ""}},  // a delimiter on every lane
        {"a,b,c,d", ',', 2, {4, {"a", "b"}, ""}},                                 // counted, not kept
        {std::string(40, ','), ',', 0, {41, {}, ""}},
        {"\"a,b\",c", ',', all, {2, {"a,b", "c"}, ""}},
        {"\"a\"\"b\",\"\"\"\"", ',', all, {2, {"a\"b", "\""}, ""}},
        {"\"\",x,\"\"", ',', all, {3, {"", "x", ""}, ""}},
        {"x,\"two\r\nlines\",\"cr\ralone\"", ',', all, {3, {"x", "two\r\nlines", "cr\ralone"}, ""}},
        {kSixteen + ";\"" + kSixteen + "," + kSixteen + "\";y",
         ';',
         all,
         {3, {kSixteen, kSixteen + "," + kSixteen, "y"}, ""}},
        {"a,b\"c,d",
         ',',
         all,
         {0, {}, "in:7:2: a quote inside an unquoted field (quote the whole field and double the quote inside it)"}},
        {"\"a\"b,1",
         ',',
         all,
         {0,
          {},
          "in:7:1: text after a closing quote (a quoted field must end at the delimiter; double a quote that belongs "
          "to the field)"}},
        {"\"a\nb\"c",
         ',',
         all,
         {0,
          {},
          "in:8:1: text after a closing quote (a quoted field must end at the delimiter; double a quote that belongs "
          "to the field)"}},
        {"x,\"ab", ',', all, {0, {}, "in:7:2: a quoted field is never closed (add the closing quote)"}},
    };
    for (const Scanner &scanner : kScanners)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(scanner.name) + ": \"" + c.text + "\"");
            const Split split = scanner.split(c.text, c.delimiter, c.most);
            EXPECT_EQ(split.error, c.split.error);
            // A refused record has no count or fields worth comparing, only its message.
            if (c.split.error.empty()) {
                EXPECT_EQ(split.count, c.split.count);
                EXPECT_EQ(split.fields, c.split.fields);
            }
        }
}

TEST(CsvReader, NamesTheLineOfAQuoteThatIsNeverClosed) {
    try {
        ReadPackets<pricefile::FastestScanner>({"a,1\n", "b,\"2\n", "c,3\n"});
        // Reached only if nothing was thrown; without it a reader that accepted the text would
        // pass.
        FAIL() << "no error";
    } catch (const pricefile::DataError &error) {
        EXPECT_NE(std::string(error.what()).find("in:2: a quoted field opened on this line is never closed"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
