// The CSV reader fed one packet per read, so that its buffer ends exactly
// where a case needs it to: between CR and LF, inside quotes, mid-record.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CsvReader.h"
#include "DataError.h"

namespace {

struct Read {
    std::string text, end;
    long line;
};

std::vector<Read> ReadPackets(const std::vector<std::string> &packets) {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    for (const std::string &packet : packets) EXPECT_EQ(write(ends[1], packet.data(), packet.size()), static_cast<ssize_t>(packet.size()));
    close(ends[1]);
    std::vector<Read> records;
    pricefile::RecordReader reader(ends[0], "in", {0, 1}, ',');
    pricefile::Record record;
    try {
        while (reader.Next(record))
            records.push_back({std::string(record.text), std::string(record.end), record.line});
    } catch (...) {
        close(ends[0]);
        throw;
    }
    close(ends[0]);
    return records;
}

struct Case {
    const char *name;
    std::vector<std::string> packets;
    std::vector<Read> records;
};

TEST(CsvReader, FindsEachRecordAndItsLineEndWhereverTheInputIsCut) {
    const Case cases[] = {
        {"CRLF cut between CR and LF", {"a,1\r", "\nb,2\r\n"}, {{"a,1", "\r\n", 1}, {"b,2", "\r\n", 2}}},
        {"CR alone, then the next record", {"a,1\r", "b,2\r"}, {{"a,1", "\r", 1}, {"b,2", "\r", 2}}},
        {"CR alone at the end", {"a,1\r"}, {{"a,1", "\r", 1}}},
        {"no line end at the end", {"a,1\n", "b,", "2"}, {{"a,1", "\n", 1}, {"b,2", "", 2}}},
        {"mixed ends and blank lines", {"a\n\r\n", "b\r\rc"}, {{"a", "\n", 1}, {"", "\r\n", 2}, {"b", "\r", 3}, {"", "\r", 4}, {"c", "", 5}}},
        {"quoted line breaks cut anywhere", {"\"x\r", "\ny\",1\r", "\n\"p\rq\"", ",2\n3,4\n"},
         {{"\"x\r\ny\",1", "\r\n", 1}, {"\"p\rq\",2", "\n", 3}, {"3,4", "\n", 5}}},
        {"doubled quotes cut between them", {"\"a\"", "\"b\",1\n"}, {{"\"a\"\"b\",1", "\n", 1}}},
        {"a stray quote does not open a field", {"a\"b,1\n", "c,2\n"}, {{"a\"b,1", "\n", 1}, {"c,2", "\n", 2}}},
    };
    for (const Case &c : cases) {
        const std::vector<Read> records = ReadPackets(c.packets);
        ASSERT_EQ(records.size(), c.records.size()) << c.name;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].text, c.records[i].text) << c.name << ", record " << i;
            EXPECT_EQ(records[i].end, c.records[i].end) << c.name << ", record " << i;
            EXPECT_EQ(records[i].line, c.records[i].line) << c.name << ", record " << i;
        }
    }
}

TEST(CsvReader, NamesTheLineOfAQuoteThatIsNeverClosed) {
    try {
        ReadPackets({"a,1\n", "b,\"2\n", "c,3\n"});
        FAIL() << "no error";
    } catch (const pricefile::DataError &error) {
        EXPECT_NE(std::string(error.what()).find("in:2: a quoted field opened on this line is never closed"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
