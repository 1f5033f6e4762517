/*
 * Answers whether a header name is, or contains, a word that matters to a given decision. Both
 * functions scan the same constant table from the top and stop at the first entry that has the
 * asked use and matches, so the order of entries does not change an answer. They read only the
 * word and its use bits; what the word names and its language are carried in the table but not
 * consulted here. Comparison is byte by byte, with no folding of case, trimming or change of
 * encoding, so the caller has to bring the text into the table's form first: lowered, without
 * surrounding blanks, accents and Chinese characters in the same bytes.
 */
#include "HeaderWords.h"

#include <iterator>

namespace pricefile {
namespace {

// clang-format off
constexpr HeaderWord kHeaderWords[] = {
    {"close",                                    Names::Close,         Language::English, kCloseName},
    {"close/last",                               Names::Close,         Language::English, kCloseName},
    {"schluss",                                  Names::Close,         Language::German,  kCloseName | kCommaLanguage},
    {"schlusskurs",                              Names::Close,         Language::German,  kCloseName | kCommaLanguage},
    {"clôture",                                  Names::Close,         Language::French,  kCloseName | kCommaLanguage},
    {"cierre",                                   Names::Close,         Language::Spanish, kCloseName | kCommaLanguage},
    {"chiusura",                                 Names::Close,         Language::Italian, kCloseName | kCommaLanguage},
    {"slot",                                     Names::Close,         Language::Dutch,   kCloseName | kCommaLanguage},
    {"slotkoers",                                Names::Close,         Language::Dutch,   kCommaLanguage},
    {"adj close",                                Names::AdjustedClose, Language::English, kAdjustedCloseName},
    {"adj. close",                               Names::AdjustedClose, Language::English, kAdjustedCloseName},
    {"adjusted close",                           Names::AdjustedClose, Language::English, kAdjustedCloseName},
    {"price",                                    Names::Price,         Language::English, kOtherCloseName},
    {"last",                                     Names::Price,         Language::English, kOtherCloseName},
    {"\xE6\x94\xB6\xE7\x9B\x98",                 Names::Close,         Language::Chinese, kOtherCloseName},
    {"\xE6\x94\xB6\xE7\x9B\x98\xE4\xBB\xB7",     Names::Close,         Language::Chinese, kOtherCloseName},
    {"koers",                                    Names::Price,         Language::Dutch,   kCommaLanguage},
    {"date",                                     Names::Date,          Language::English, kDateNamePart},
    {"ts",                                       Names::Date,          Language::English, kDateName},
    {"datum",                                    Names::Date,          Language::German,  kDateNamePart | kCommaLanguage},
    {"fecha",                                    Names::Date,          Language::Spanish, kDateName | kDateNamePart | kCommaLanguage},
    {"data",                                     Names::Date,          Language::Italian, kDateName},
    {"\xE6\x97\xA5\xE6\x9C\x9F",                 Names::Date,          Language::Chinese, kDateNamePart},
    {"time",                                     Names::Time,          Language::English, kDateNamePart | kTimeOfDayName},
    {"zeit",                                     Names::Time,          Language::German,  kDateNamePart | kTimeOfDayName},
    {"uhrzeit",                                  Names::Time,          Language::German,  kTimeOfDayName},
    {"heure",                                    Names::Time,          Language::French,  kTimeOfDayName},
    {"hora",                                     Names::Time,          Language::Spanish, kTimeOfDayName},
    {"ora",                                      Names::Time,          Language::Italian, kTimeOfDayName},
    {"\xE6\x97\xB6\xE9\x97\xB4",                 Names::Time,          Language::Chinese, kDateNamePart | kTimeOfDayName},
    {"\xE6\x99\x82\xE9\x96\x93",                 Names::Time,          Language::Chinese, kDateNamePart},
    {"symbol",                                   Names::Symbol,        Language::English, kSymbolName},
    {"ticker",                                   Names::Symbol,        Language::English, kSymbolName},
    {"code",                                     Names::Symbol,        Language::English, kSymbolName},
    {"instrument",                               Names::Symbol,        Language::English, kSymbolName},
    {"eröffnung",                                Names::Open,          Language::German,  kCommaLanguage},
    {"hoch",                                     Names::High,          Language::German,  kCommaLanguage},
    {"tief",                                     Names::Low,           Language::German,  kCommaLanguage},
    {"volumen",                                  Names::Volume,        Language::German,  kCommaLanguage},
    {"ouverture",                                Names::Open,          Language::French,  kCommaLanguage},
    {"plus haut",                                Names::High,          Language::French,  kCommaLanguage},
    {"plus bas",                                 Names::Low,           Language::French,  kCommaLanguage},
    {"apertura",                                 Names::Open,          Language::Spanish, kCommaLanguage},
    {"máximo",                                   Names::High,          Language::Spanish, kCommaLanguage},
    {"mínimo",                                   Names::Low,           Language::Spanish, kCommaLanguage},
    {"massimo",                                  Names::High,          Language::Italian, kCommaLanguage},
    {"minimo",                                   Names::Low,           Language::Italian, kCommaLanguage},
    {"openingskoers",                            Names::Open,          Language::Dutch,   kCommaLanguage},
};
// clang-format on

}  // namespace

// The whole text has to equal the word, which keeps names that share letters apart: adj close
// contains close, yet asked with kCloseName it is not a match, and only kAdjustedCloseName finds
// it. A word that is in the table without the asked use is passed over, so slotkoers answers true
// for kCommaLanguage and false for kCloseName, while slot answers true for both. Empty text
// matches nothing, since no entry is empty.
bool IsHeaderWord(std::string_view text, HeaderWordUse use) {
    for (const HeaderWord &word : kHeaderWords)
        if ((word.uses & use) != 0 && text == word.word) return true;
    return false;
}

// A match anywhere in the text is enough, without regard to word boundaries: trade date and
// timestamp both match with kDateNamePart, and so does update, because it ends in date. A short
// word given that use would therefore catch unrelated names; ts, for one, sits inside contracts,
// and it carries only kDateName, which asks for the whole name when tested with IsHeaderWord. Give
// a new word a use meant for this function only if it is unlikely to turn up inside other names.
bool HoldsHeaderWord(std::string_view text, HeaderWordUse use) {
    for (const HeaderWord &word : kHeaderWords)
        if ((word.uses & use) != 0 && text.find(word.word) != std::string_view::npos) return true;
    return false;
}

}  // namespace pricefile
