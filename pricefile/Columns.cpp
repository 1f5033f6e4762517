/*
 * Picks the price column from a header's names, either the one the user gave or, when none was
 * given, the best ranked of the names that can mean a closing price. A given name is tried in its
 * exact spelling, then in any case, then as a column number. Ambiguity is refused with a DataError
 * that lists the columns concerned. Indexes count from 0 in the code and in the returned choice,
 * from 1 in messages and in numbers the user gives.
 */
#include "Columns.h"

#include <algorithm>

#include "AsciiText.h"
#include "DataError.h"
#include "HeaderWords.h"
#include "Location.h"
#include "Quoted.h"

namespace pricefile {
namespace {

std::string WithoutStars(std::string text) {
    while (!text.empty() && text.back() == '*') text.pop_back();
    return text;
}

// <CLOSE> as MetaTrader and Stooq write it: the name without its brackets.
std::string WithoutBrackets(std::string text) {
    // The size test leaves a bare "<>" as it is rather than making it an empty name.
    if (text.size() > 2 && text.front() == '<' && text.back() == '>') return text.substr(1, text.size() - 2);
    return text;
}

std::string List(const std::vector<std::string> &names) {
    std::string list;
    for (const std::string &name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    return list;
}

// A header read as one column whose name holds spaces: its names are most
// likely separated by spaces, which only --delimiter says.
std::string SpacedHint(const std::vector<std::string> &names) {
    if (names.size() != 1 || names[0].find(' ') == std::string::npos) return "";
    return "; the header is one column: if its names are separated by spaces, say so with --delimiter ' '";
}

// Turns indexes from 0 into a phrase counting from 1: {1, 4} gives "2 and 5", and {0, 2, 3} gives
// "1, 3 and 4".
std::string Positions(const std::vector<size_t> &at) {
    std::string out;
    for (size_t i = 0; i < at.size(); ++i)
        out += (i == 0 ? "" : i + 1 == at.size() ? " and " : ", ") + std::to_string(at[i] + 1);
    return out;
}

// Indexes come back in header order, so front() is the leftmost match, the one the error messages
// suggest by number.
std::vector<size_t> Matching(const std::vector<std::string> &names, const std::string &wanted, bool anyCase) {
    std::vector<size_t> at;
    for (size_t i = 0; i < names.size(); ++i)
        if (anyCase ? Lower(names[i]) == Lower(wanted) : names[i] == wanted) at.push_back(i);
    return at;
}

// Compares exact spellings only, so "Close" beside "close" passes.
void RefuseDuplicates(const std::vector<std::string> &names, size_t chosen, const std::string &source) {
    const std::vector<size_t> same = Matching(names, names[chosen], false);
    if (same.size() > 1)
        throw DataError(Location{source}.Prefix() + "the header names " + Quoted(names[chosen]) +
                        " more than once (columns " + Positions(same) +
                        "); rename one, or choose one by number with --column " + std::to_string(same.front() + 1));
}

// Gives each name a rank, lower being better, and takes the single name of the lowest rank found.
// Two or more at that rank are an error, since nothing in the header tells them apart.
ColumnChoice ChooseDefault(const std::vector<std::string> &names, const std::string &source) {
    // Close beats Close* beats Adj Close beats Price or Last: Yahoo exports Close and Adj Close side by side.
    std::vector<size_t> candidates;
    // Runs parallel to candidates: rank[k] belongs to the column candidates[k].
    std::vector<int> rank;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = Lower(names[i]);
        // Stars go first, so that a closing bracket hidden behind one is seen: "<close>*" becomes
        // "<close>", then "close".
        const std::string bare = WithoutBrackets(WithoutStars(name));
        // Stays -1 for a name that cannot be the close, which keeps the column out of candidates.
        int r = -1;
        if (names[i] == "Close")
            r = 0;
        else if (name == "close")
            r = 1;
        else if (IsHeaderWord(bare, kCloseName))
            r = 2;
        else if (IsHeaderWord(bare, kAdjustedCloseName))
            r = 3;
        else if (IsHeaderWord(bare, kOtherCloseName))
            r = 4;
        if (r >= 0) {
            candidates.push_back(i);
            rank.push_back(r);
        }
    }
    if (candidates.empty())
        throw DataError(Location{source}.Prefix() + "no column \"Close\"; the columns are " + List(names) +
                        " (choose one with --column NAME or --column NUMBER)" + SpacedHint(names));
    // min_element needs at least one entry to point at, which the throw above ensures.
    const int best = *std::min_element(rank.begin(), rank.end());
    std::vector<size_t> bestAt;
    for (size_t k = 0; k < candidates.size(); ++k)
        if (rank[k] == best) bestAt.push_back(candidates[k]);
    if (bestAt.size() > 1) {
        // "Close" (columns 2 and 5), but "Price" (column 2) and "Last" (column 3).
        bool oneName = true;
        // Decides the wording. Two columns "Close" share one name followed by their numbers;
        // "close" in column 1 and "CLOSE" in column 2 tie at rank 1 but differ, so each is listed
        // with its own number.
        for (size_t at : bestAt) oneName = oneName && names[at] == names[bestAt[0]];
        std::string each = oneName ? Quoted(names[bestAt[0]]) + " (columns " + Positions(bestAt) + ")" : "";
        for (size_t k = 0; k < bestAt.size() && !oneName; ++k)
            each += (k == 0                   ? ""
                     : k + 1 == bestAt.size() ? " and "
                                              : ", ") +
                    Quoted(names[bestAt[k]]) + " (column " + std::to_string(bestAt[k] + 1) + ")";
        throw DataError(Location{source}.Prefix() + "several columns could be the close: " + each +
                        "; choose one with --column NUMBER");
    }
    const size_t chosen = bestAt.front();
    RefuseDuplicates(names, chosen, source);
    std::string note;
    // A note is made only when something was passed over: for "close" and "Close" the second
    // column wins with rank 0 against 1, and the note names "close" as the one not used. With a
    // single candidate it stays empty.
    if (candidates.size() > 1) {
        std::vector<std::string> others;
        for (size_t i : candidates)
            if (i != chosen) others.push_back(names[i]);
        note = "using column " + std::to_string(chosen + 1) + " " + Quoted(names[chosen]) + " (not " + List(others) +
               "; choose with --column)";
    }
    return {chosen, note};
}

}  // namespace

ColumnChoice ChooseColumn(const std::vector<std::string> &names, const std::string &given, const std::string &source) {
    // Names are matched trimmed, as the header's are.
    const size_t first = given.find_first_not_of(" \t"), last = given.find_last_not_of(" \t");
    // A name of nothing but spaces and tabs becomes empty and so asks for the default, like no
    // name at all.
    const std::string wanted = first == std::string::npos ? "" : given.substr(first, last - first + 1);
    if (wanted.empty()) return ChooseDefault(names, source);
    // The exact pass comes first so that a header with both "close" and "Close" can still be
    // addressed by spelling. Given "CLOSE", the first pass finds nothing and the second finds two,
    // which is refused.
    for (bool anyCase : {false, true}) {
        const std::vector<size_t> at = Matching(names, wanted, anyCase);
        if (at.size() == 1) {
            RefuseDuplicates(names, at.front(), source);
            return {at.front(), ""};
        }
        if (at.size() > 1)
            throw DataError(Location{source}.Prefix() + "the header names " + Quoted(wanted) + " more than once" +
                            (anyCase ? " (in different cases)" : "") + " (columns " + Positions(at) +
                            "); rename one, or choose one by number with --column " + std::to_string(at.front() + 1));
    }
    // Reached only when no name matched, so a column actually called "2" wins over column number
    // 2. At most 8 digits are accepted, which keeps stoul from overflowing; a longer run of digits
    // is reported as an unknown name.
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 9) {
        const size_t number = std::stoul(wanted);
        // "3" gives index 2. "0" fails the lower bound, which also keeps number - 1 from wrapping.
        if (number >= 1 && number <= names.size()) return {number - 1, ""};
        throw DataError(Location{source}.Prefix() + "--column " + wanted + ": the header has " +
                        std::to_string(names.size()) + " columns; the columns are " + List(names) + SpacedHint(names));
    }
    throw DataError(Location{source}.Prefix() + "no column " + Quoted(wanted) + "; the columns are " + List(names) +
                    " (choose one with --column NAME or --column NUMBER)" + SpacedHint(names));
}

}  // namespace pricefile
