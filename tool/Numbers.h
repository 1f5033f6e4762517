// Cells as numbers: reading a price, writing a result.
#ifndef TAVREL_TOOL_NUMBERS_H
#define TAVREL_TOOL_NUMBERS_H

#include <optional>
#include <string>

namespace tool {

// A finite number that fits a single, with surrounding spaces allowed;
// nothing otherwise.
std::optional<float> ParsePrice(const std::string &cell);

// Any number as a double (for the chart's x axis); nothing otherwise.
std::optional<double> ParseNumber(const std::string &cell);

// The shortest decimal that reads back as the same single.
std::string ShortestDecimal(float value);

}  // namespace tool

#endif
