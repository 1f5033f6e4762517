// The words header names are matched against, in every language the files
// come in: what each names, its language, and which decisions read it.
#ifndef TAVREL_PRICEFILE_HEADER_WORDS_H
#define TAVREL_PRICEFILE_HEADER_WORDS_H

#include <string_view>

namespace pricefile {

enum class Names : unsigned char { Close, AdjustedClose, Price, Date, Time, Symbol, Open, High, Low, Volume };
enum class Language : unsigned char { English, German, French, Spanish, Italian, Dutch, Chinese };

// The decisions a word takes part in; one word can take part in several.
enum HeaderWordUse : unsigned {
    kCloseName = 1u << 0,          // the default price column, ahead of the adjusted close
    kAdjustedCloseName = 1u << 1,  // the default price column after the close names
    kOtherCloseName = 1u << 2,     // the default price column where no close is named
    kDateName = 1u << 3,           // a column of that name holds dates
    kDateNamePart = 1u << 4,       // a column whose name contains the word holds dates
    kTimeOfDayName = 1u << 5,      // a column of that name holds times of day
    kSymbolName = 1u << 6,         // a column of that name holds symbols
    kCommaLanguage = 1u << 7,      // the header's language writes decimal commas
};

struct HeaderWord {
    std::string_view word;  // lowered, as it is compared
    Names names;
    Language language;
    unsigned uses;
};

// Whether `text` (already lowered as the caller matches) is a word with `use`.
bool IsHeaderWord(std::string_view text, HeaderWordUse use);
// Whether `text` contains a word with `use`.
bool HoldsHeaderWord(std::string_view text, HeaderWordUse use);

}  // namespace pricefile

#endif
