// Which delimiter a header line or a "sep=" line names: one line a case.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Dialect.h"

namespace {

TEST(Dialect, TheDelimiterIsTheMostFrequentCandidateOutsideQuotes) {
    const struct {
        std::string header;
        char delimiter;
    } cases[] = {
        {"Date,Open,High,Low,Close", ','},
        {"Datum;Er\xC3\xB6"
         "ffnung;Schluss",
         ';'},
        {"<DATE>\t<TIME>\t<CLOSE>", '\t'},
        {"Date|Close", '|'},
        {"Close", ','},  // none at all: a one-column comma file
        {"", ','},
        {"Datum;Kurs (EUR, letzter);Volumen", ';'},  // a comma inside a name, outnumbered
        {"\"a,b,c\";Close", ';'},                    // quoted commas do not count
        {"\"a\"\"b,c\";Close", ';'},                 // nor after a doubled quote inside the field
        {"Size 5\";Close;Volume,Lots", ';'},         // a quote inside a name opens no field, as the reader takes it
        {"Date\tClose,Adj Close\tVolume", '\t'},
        {"a|b|c|d;e;f,g", '|'},
        // A tie goes to the more common delimiter: , before ; before tab before |.
        {"Date;Close,Volume", ','},
        {"Date;Close\tVolume", ';'},
        {"Date\tClose|Volume", '\t'},
        {"a|b;c;d|e", ';'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pricefile::DetectDelimiter(c.header), c.delimiter) << "\"" << c.header << "\"";
}

TEST(Dialect, ASeparatorLineNamesOneByte) {
    const struct {
        std::string line;
        std::optional<char> delimiter;
    } cases[] = {
        {"sep=;", ';'},
        {"sep=,", ','},
        {"sep=\t", '\t'},
        {"sep=|", '|'},
        {"sep=", std::nullopt},
        {"sep=;;", std::nullopt},
        {"sep =;", std::nullopt},
        {"SEP=;", std::nullopt},
        {"\"sep=;\"", std::nullopt},
        {"Date;Close", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(pricefile::SeparatorLine(c.line), c.delimiter) << "\"" << c.line << "\"";
}

}  // namespace
