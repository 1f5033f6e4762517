// The CSV reader fed one packet per read, so that its buffer ends exactly
// where a case needs it to: between CR and LF, inside quotes, mid-record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "DataError.h"

namespace {

struct Read {
    std::string text, end;
    long line;
};

// At most one packet a read, as a pipe delivers them.
class PacketSource : public pricefile::ByteSource {
public:
    explicit PacketSource(const std::vector<std::string> &packets) : packets_(packets) {}
    size_t Read(char *into, size_t most) override {
        if (next_ == packets_.size()) return 0;
        const std::string &packet = packets_[next_++];
        const size_t count = std::min(most, packet.size());
        EXPECT_EQ(count, packet.size()) << "a packet larger than the reader's buffer";
        std::memcpy(into, packet.data(), count);
        return count;
    }
    void Restart(uint64_t offset) override { EXPECT_EQ(offset, 0u); }

private:
    const std::vector<std::string> &packets_;
    size_t next_ = 0;
};

std::vector<Read> ReadPackets(const std::vector<std::string> &packets) {
    PacketSource source(packets);
    std::vector<Read> records;
    pricefile::RecordReader reader(source, "in", {0, 1}, ',');
    pricefile::Record record;
    while (reader.Next(record)) records.push_back({std::string(record.text), std::string(record.end), record.line});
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
