#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Numbers.h"

namespace tool {
namespace {

constexpr double kWidth = 1200, kHeight = 700;
constexpr double kLeft = 90, kRight = 1170;
constexpr double kPriceTop = 60, kPriceBottom = 440, kOscTop = 480, kOscBottom = 630;

struct Range {
    double low, high;
};

struct Tick {
    double value;
    std::string label;
};

std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int decimals = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

// YYYY-MM-DD, optionally followed by a time.
std::optional<double> ParseIsoDate(const std::string &cell) {
    int year, month, day, consumed = 0;
    if (std::sscanf(cell.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 || consumed != 10)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

int YearOf(double days) {
    int year = 1970 + static_cast<int>(days / 365.2425);
    while (DaysFromCivil(year, 1, 1) > days) --year;
    while (DaysFromCivil(year + 1, 1, 1) <= days) ++year;
    return year;
}

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them.
std::vector<Tick> NumberTicks(Range range, int count) {
    const double span = range.high - range.low;
    const double rough = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double step = power * (rough / power < 1.5 ? 1 : rough / power < 3.5 ? 2 : rough / power < 7.5 ? 5 : 10);
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    std::vector<Tick> ticks;
    for (double v = std::ceil(range.low / step) * step; v <= range.high + step * 1e-9; v += step)
        ticks.push_back({v, Fixed(std::abs(v) < step * 1e-9 ? 0.0 : v, decimals)});
    return ticks;
}

std::vector<Tick> YearTicks(Range range) {
    const int first = YearOf(range.low) + 1, last = YearOf(range.high);
    const int every = std::max(1, (last - first + 1 + 9) / 10);
    std::vector<Tick> ticks;
    for (int year = first; year <= last; year += every)
        ticks.push_back({static_cast<double>(DaysFromCivil(year, 1, 1)), std::to_string(year)});
    if (ticks.size() < 3) {  // less than a few years: months
        ticks.clear();
        for (int year = first - 1; year <= last; ++year)
            for (unsigned month = 1; month <= 12; ++month) {
                const double day = static_cast<double>(DaysFromCivil(year, month, 1));
                char label[16];
                std::snprintf(label, sizeof label, "%04d-%02u", year, month);
                if (day >= range.low && day <= range.high) ticks.push_back({day, label});
            }
        const size_t every_month = std::max<size_t>(1, (ticks.size() + 11) / 12);
        std::vector<Tick> thinned;
        for (size_t i = 0; i < ticks.size(); i += every_month) thinned.push_back(ticks[i]);
        ticks = thinned;
    }
    return ticks;
}

Range Padded(Range range) {
    if (!(range.high > range.low)) return {range.low - 1, range.high + 1};
    const double pad = (range.high - range.low) * 0.05;
    return {range.low - pad, range.high + pad};
}

void Extend(Range &range, const std::vector<float> &values, size_t from) {
    for (size_t i = from; i < values.size(); ++i) {
        const double v = values[i];
        if (!std::isfinite(v)) continue;
        range.low = std::min(range.low, v);
        range.high = std::max(range.high, v);
    }
}

struct Frame {
    Range x, y;
    double top, bottom;
    double X(double v) const { return kLeft + (v - x.low) / (x.high - x.low) * (kRight - kLeft); }
    double Y(double v) const { return bottom - (v - y.low) / (y.high - y.low) * (bottom - top); }
};

// A line through the points from index `from` on. Thousands of points are
// reduced to the lowest and highest of each pixel column, which draws the
// same picture.
std::string Polyline(const Frame &frame, const XAxis &axis, const std::vector<float> &values,
                     size_t from, const std::string &colour, double width, const std::string &clip) {
    std::string points;
    auto add = [&](size_t i) {
        points += Fixed(frame.X(axis.values[i])) + "," + Fixed(frame.Y(values[i])) + " ";
    };
    size_t i = from;
    while (i < values.size()) {
        const long column = std::lround(frame.X(axis.values[i]));
        size_t low = i, high = i, end = i;
        while (end < values.size() && std::lround(frame.X(axis.values[end])) == column) {
            if (values[end] < values[low]) low = end;
            if (values[end] > values[high]) high = end;
            ++end;
        }
        add(std::min(low, high));
        if (low != high) add(std::max(low, high));
        i = end;
    }
    return "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + Fixed(width) +
           "\" stroke-linejoin=\"round\" clip-path=\"url(#" + clip + ")\" points=\"" + points + "\"/>\n";
}

std::string YAxis(const Frame &frame, int tickCount) {
    std::string out;
    for (const Tick &tick : NumberTicks(frame.y, tickCount)) {
        const std::string y = Fixed(frame.Y(tick.value));
        out += "<line x1=\"" + Fixed(kLeft) + "\" x2=\"" + Fixed(kRight) + "\" y1=\"" + y + "\" y2=\"" + y +
               "\" stroke=\"#e6e6e6\"/>\n";
        out += "<text x=\"" + Fixed(kLeft - 8) + "\" y=\"" + y + "\" text-anchor=\"end\" dy=\"4\">" +
               Escaped(tick.label) + "</text>\n";
    }
    return out;
}

std::string XAxisMarks(const Frame &upper, const XAxis &axis) {
    const std::vector<Tick> ticks = axis.kind == AxisKind::Dates ? YearTicks(upper.x) : NumberTicks(upper.x, 10);
    std::string out;
    for (const Tick &tick : ticks) {
        const std::string x = Fixed(upper.X(tick.value));
        for (const auto &[top, bottom] : {std::pair{kPriceTop, kPriceBottom}, std::pair{kOscTop, kOscBottom}})
            out += "<line x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Fixed(top) + "\" y2=\"" + Fixed(bottom) +
                   "\" stroke=\"#e6e6e6\"/>\n";
        out += "<text x=\"" + x + "\" y=\"" + Fixed(kOscBottom + 18) + "\" text-anchor=\"middle\">" +
               Escaped(tick.label) + "</text>\n";
    }
    out += "<text x=\"" + Fixed((kLeft + kRight) / 2) + "\" y=\"" + Fixed(kOscBottom + 42) +
           "\" text-anchor=\"middle\">" + Escaped(axis.label) + "</text>\n";
    return out;
}

std::string Legend(double x, double y, const std::vector<std::pair<std::string, std::string>> &entries) {
    std::string out = "<rect x=\"" + Fixed(x - 8) + "\" y=\"" + Fixed(y - 14) + "\" width=\"330\" height=\"" +
                      Fixed(20.0 * static_cast<double>(entries.size()) + 8) +
                      "\" fill=\"white\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    for (const auto &[colour, label] : entries) {
        out += "<line x1=\"" + Fixed(x) + "\" x2=\"" + Fixed(x + 24) + "\" y1=\"" + Fixed(y - 4) + "\" y2=\"" +
               Fixed(y - 4) + "\" stroke=\"" + colour + "\" stroke-width=\"2.5\"/>\n";
        out += "<text x=\"" + Fixed(x + 32) + "\" y=\"" + Fixed(y) + "\">" + Escaped(label) + "</text>\n";
        y += 20;
    }
    return out;
}

std::string Panel(const std::string &id, double top, double bottom) {
    return "<clipPath id=\"" + id + "\"><rect x=\"" + Fixed(kLeft) + "\" y=\"" + Fixed(top) + "\" width=\"" +
           Fixed(kRight - kLeft) + "\" height=\"" + Fixed(bottom - top) + "\"/></clipPath>\n";
}

std::string Border(double top, double bottom) {
    return "<rect x=\"" + Fixed(kLeft) + "\" y=\"" + Fixed(top) + "\" width=\"" + Fixed(kRight - kLeft) +
           "\" height=\"" + Fixed(bottom - top) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
}

}  // namespace

XAxis AxisFromColumn(const std::string &name, const std::vector<std::string> &cells) {
    XAxis dates{AxisKind::Dates, name, {}}, numbers{AxisKind::Numbers, name, {}};
    for (const std::string &cell : cells) {
        if (const auto day = ParseIsoDate(cell)) dates.values.push_back(*day);
        if (const auto number = ParseNumber(cell)) numbers.values.push_back(*number);
    }
    auto increasing = [](const std::vector<double> &v) { return std::is_sorted(v.begin(), v.end()); };
    if (!cells.empty() && dates.values.size() == cells.size() && increasing(dates.values)) return dates;
    if (!cells.empty() && numbers.values.size() == cells.size() && increasing(numbers.values)) return numbers;
    return RowAxis(cells.size());
}

XAxis RowAxis(size_t rows) {
    XAxis axis{AxisKind::RowNumbers, "row", {}};
    for (size_t i = 0; i < rows; ++i) axis.values.push_back(static_cast<double>(i + 1));
    return axis;
}

std::string RenderChart(const XAxis &axis, const ChartSeries &series) {
    const size_t n = series.price.size();
    Range x = n > 0 ? Range{axis.values.front(), axis.values.back()} : Range{0, 1};
    if (!(x.high > x.low)) x = {x.low - 1, x.high + 1};

    // The y ranges leave out the first values, which rise from zero.
    Range price{INFINITY, -INFINITY}, oscillator{0, 0};
    Extend(price, series.price, 0);
    Extend(price, series.filter, series.settled);
    Extend(oscillator, series.oscillator, series.settled);
    if (!std::isfinite(price.low)) price = {0, 1};
    const Frame upper{x, Padded(price), kPriceTop, kPriceBottom};
    const Frame lower{x, Padded(oscillator), kOscTop, kOscBottom};

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Fixed(kWidth, 0) + "\" height=\"" +
           Fixed(kHeight, 0) + "\" viewBox=\"0 0 " + Fixed(kWidth, 0) + " " + Fixed(kHeight, 0) +
           "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\" fill=\"#333333\">\n";
    svg += "<title>" + Escaped(series.title) + "</title>\n";
    svg += "<defs>\n" + Panel("price-panel", kPriceTop, kPriceBottom) + Panel("oscillator-panel", kOscTop, kOscBottom) +
           "</defs>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Fixed(kWidth / 2) + "\" y=\"32\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\">" +
           Escaped(series.title) + "</text>\n";
    svg += "<g class=\"grid\">\n" + YAxis(upper, 8) + YAxis(lower, 4) + XAxisMarks(upper, axis) + "</g>\n";
    const std::string zero = Fixed(lower.Y(0));
    svg += "<line class=\"zero\" x1=\"" + Fixed(kLeft) + "\" x2=\"" + Fixed(kRight) + "\" y1=\"" + zero + "\" y2=\"" +
           zero + "\" stroke=\"#555555\" stroke-dasharray=\"6 4\"/>\n";
    svg += Polyline(upper, axis, series.price, 0, "#8c9fb7", 1.0, "price-panel");
    svg += Polyline(upper, axis, series.filter, series.firstValue, "#d9480f", 1.6, "price-panel");
    svg += Polyline(lower, axis, series.oscillator, series.firstValue, "#2b8a3e", 1.3, "oscillator-panel");
    svg += Border(kPriceTop, kPriceBottom) + Border(kOscTop, kOscBottom);
    svg += Legend(kLeft + 16, kPriceTop + 22, {{"#8c9fb7", series.priceLabel}, {"#d9480f", series.filterLabel}});
    svg += Legend(kLeft + 16, kOscTop + 22, {{"#2b8a3e", series.oscillatorLabel}});
    svg += "</svg>\n";
    return svg;
}

}  // namespace tool
