// Cells as numbers: reading a price in the file's own notation, writing a
// result, and the whole numbers of the options.
#ifndef TAVREL_PRICEFILE_NUMBERS_H
#define TAVREL_PRICEFILE_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pricefile {

// How a file writes its numbers: the decimal mark and the one thousands
// separator that may go with it (the other mark of '.' and ',').
struct Notation {
    char decimal = '.';
    char thousands() const { return decimal == '.' ? ',' : '.'; }
};

enum class NumberProblem { None, Empty, NotANumber, OutOfRange };

// A number rounded to the nearest single (1e-50 is 0), refused when that is
// infinite: surrounding spaces allowed, one optional sign, the notation's
// decimal mark, thousands separators only in whole groups of three
// (1,234,567.5), any number of digits.
NumberProblem ParsePrice(std::string_view cell, Notation notation, float &value);

// A cell without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text);

// Any number as a double, in the same notation; nothing otherwise.
std::optional<double> ParseNumber(std::string_view cell, Notation notation = {});

// The shortest decimal that reads back as the same single: written at `at`
// (room for 32 characters), returning its end; or as a string.
char *PutShortestDecimal(float value, char *at);
std::string ShortestDecimal(float value);

// A decimal whole number, as an option takes it: digits only (leading zeros
// are decimal, not octal), an optional '-'.
enum class WholeNumberProblem { None, NotWhole, TooLarge };
WholeNumberProblem ParseWholeNumber(std::string_view text, int32_t &value);

}  // namespace pricefile

#endif
