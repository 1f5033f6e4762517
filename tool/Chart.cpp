/*
 * Writes one SVG document to a stream, element by element, from a chart model that has already
 * decided the ranges, ticks and lines. WriteChartSvg runs the sequence, and the helpers above it
 * each append one kind of element. A Frame turns data values into drawing units for one panel, and
 * the two panels differ only in their y range and edges. SVG paints in document order, so the
 * order of calls is the order of layers: background, warm-up shading, grid, lines, borders,
 * legends.
 */
#include "Chart.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "XmlText.h"

namespace tool {
namespace {

using chart::FixedPoint;
using chart::LinePoint;
using chart::Range;
using chart::Tick;

// Units of the viewBox. Both panels share the left and right edges, and the 40 units between them
// hold the lower legend and its warm-up label.
constexpr double kWidth = 1200, kHeight = 700;
constexpr double kLeft = 90, kRight = 1170;
constexpr double kPriceTop = 60, kPriceBottom = 440, kOscTop = 480, kOscBottom = 630;
constexpr size_t kLongestName = 40;  // characters of a column name in a legend
constexpr size_t kLongestTitle = 110;
constexpr double kCharacterWidth = 7.5;  // a wide character at the legend's font size
constexpr double kDigitWidth = 7.5;      // a digit or a mark of a tick label, generously

std::string Fixed(double value) { return FixedPoint(value, 1); }

// The map from data to drawing units for one panel. Both ranges need a high different from their
// low, since X and Y divide by the difference.
struct Frame {
    Range x, y;
    double top, bottom;
    bool byRow;  // bars drawn evenly, at their row, rather than at their x
    // With byRow the x range must count rows too, because the row number goes through the same X.
    double At(const LinePoint &point) const { return X(byRow ? static_cast<double>(point.row) : point.x); }
    // In halves, so that no span of finite values overflows.
    double X(double v) const {
        // For a range of 0 to 200, the value 50 gives 90 + 25 / 100 * 1080 = 360. A span from
        // -1.5e308 to 1.5e308 would be infinite if subtracted directly, but halved first it is
        // 1.5e308.
        return kLeft + (v * 0.5 - x.low * 0.5) / (x.high * 0.5 - x.low * 0.5) * (kRight - kLeft);
    }
    // Far outside the panel, a point only sets the direction of a clipped line.
    double Y(double v) const {
        // SVG's y grows downwards, so the share of the range is taken off the bottom edge. In the
        // price panel with a range of 100 to 200, the value 150 gives 440 - 25 / 50 * 380 = 250.
        const double position = bottom - (v * 0.5 - y.low * 0.5) / (y.high * 0.5 - y.low * 0.5) * (bottom - top);
        return std::clamp(position, top - 1e6, bottom + 1e6);
    }
};

// Joins the points in the order given. The colour, width and clip id are written without escaping,
// so pass plain literals, and the id must be one that Panel has defined.
void Polyline(std::ostream &svg, const Frame &frame, const std::vector<LinePoint> &points, const char *colour,
              const char *width, const char *clip) {
    svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width
        << "\" stroke-linejoin=\"round\" clip-path=\"url(#" << clip << ")\" points=\"";
    for (const LinePoint &point : points) svg << Fixed(frame.At(point)) << ',' << Fixed(frame.Y(point.y)) << ' ';
    svg << "\"/>\n";
}

// Labels end 8 units left of the panel, and the dy of 4 lowers the text so that its middle, not
// its baseline, meets the grid line.
void YAxis(std::ostream &svg, const Frame &frame, int tickCount) {
    for (const Tick &tick : NumberTicks(frame.y, tickCount)) {
        const std::string y = Fixed(frame.Y(tick.value));
        svg << "<line x1=\"" << Fixed(kLeft) << "\" x2=\"" << Fixed(kRight) << "\" y1=\"" << y << "\" y2=\"" << y
            << "\" stroke=\"#e6e6e6\"/>\n";
        svg << "<text x=\"" << Fixed(kLeft - 8) << "\" y=\"" << y << "\" text-anchor=\"end\" dy=\"4\">"
            << XmlText(tick.label) << "</text>\n";
    }
}

// Tick values go straight to X, so they must be in the units of the frame's x range: row numbers
// when bars are drawn by row. The grid lines cross both panels, but the labels stand only below
// the lower one.
void XAxis(std::ostream &svg, const Frame &frame, const std::vector<Tick> &ticks, const std::string &name) {
    bool contexts = false;
    for (const Tick &tick : ticks) {
        const std::string x = Fixed(frame.X(tick.value));
        for (const auto &[top, bottom] : {std::pair{kPriceTop, kPriceBottom}, std::pair{kOscTop, kOscBottom}})
            svg << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << Fixed(top) << "\" y2=\"" << Fixed(bottom)
                << "\" stroke=\"#e6e6e6\"/>\n";
        svg << "<text x=\"" << x << "\" y=\"" << Fixed(kOscBottom + 18) << "\" text-anchor=\"middle\">"
            << XmlText(tick.label) << "</text>\n";
        if (!tick.context.empty()) {
            svg << "<text x=\"" << x << "\" y=\"" << Fixed(kOscBottom + 34)
                << "\" text-anchor=\"middle\" fill=\"#666666\">" << XmlText(tick.context) << "</text>\n";
            contexts = true;
        }
    }
    // The name moves down when some tick has a second line of text: y is 686 with contexts and 672
    // without, both within the height of 700.
    svg << "<text x=\"" << Fixed((kLeft + kRight) / 2) << "\" y=\"" << Fixed(kOscBottom + (contexts ? 56 : 42))
        << "\" text-anchor=\"middle\">" << XmlText(name) << "</text>\n";
}

// Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so a two-byte letter
// such as é counts once.
size_t Characters(const std::string &utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Above the panel's top edge and flush right, where it covers no line.
void Legend(std::ostream &svg, double panelTop, const std::vector<std::pair<const char *, std::string>> &entries) {
    // The 32 is the 24 of the line sample and a gap of 8, and the 16 separates entries. A label of
    // 18 characters takes 32 + 135 + 16 = 183.
    auto width = [](const std::string &label) {  // generous: an entity counts as several characters
        return 32 + kCharacterWidth * static_cast<double>(Characters(XmlText(label, kLongestName))) + 16;
    };
    // Starting 16 beyond the right edge cancels the gap that width adds after the last entry. The
    // loop below must advance by the same width, or the entries no longer end at the edge.
    double x = kRight + 16;  // no gap after the last entry
    for (const auto &entry : entries) x -= width(entry.second);
    const double y = panelTop - 8;
    for (const auto &[colour, label] : entries) {
        svg << "<line x1=\"" << Fixed(x) << "\" x2=\"" << Fixed(x + 24) << "\" y1=\"" << Fixed(y - 4) << "\" y2=\""
            << Fixed(y - 4) << "\" stroke=\"" << colour << "\" stroke-width=\"2.5\"/>\n";
        svg << "<text x=\"" << Fixed(x + 32) << "\" y=\"" << Fixed(y) << "\">" << XmlText(label, kLongestName)
            << "</text>\n";
        x += width(label);
    }
}

// Goes inside defs: the rectangle is not drawn, it only limits the lines that name this id.
void Panel(std::ostream &svg, const char *id, double top, double bottom) {
    svg << "<clipPath id=\"" << id << "\"><rect x=\"" << Fixed(kLeft) << "\" y=\"" << Fixed(top) << "\" width=\""
        << Fixed(kRight - kLeft) << "\" height=\"" << Fixed(bottom - top) << "\"/></clipPath>\n";
}

void Border(std::ostream &svg, double top, double bottom) {
    svg << "<rect x=\"" << Fixed(kLeft) << "\" y=\"" << Fixed(top) << "\" width=\"" << Fixed(kRight - kLeft)
        << "\" height=\"" << Fixed(bottom - top) << "\" fill=\"none\" stroke=\"#999999\"/>\n";
}

// The rows where the lines still rise from zero: shaded in both panels, and
// named above each.
void WarmUp(std::ostream &svg, const Frame &frame, double from, double to, const std::string &label) {
    // At least one unit wide, so that a range with equal ends still shows.
    const double left = frame.X(from), right = std::max(frame.X(to), left + 1);
    for (const auto &[top, bottom] : {std::pair{kPriceTop, kPriceBottom}, std::pair{kOscTop, kOscBottom}}) {
        svg << "<rect class=\"warm-up\" x=\"" << Fixed(left) << "\" y=\"" << Fixed(top) << "\" width=\""
            << Fixed(right - left) << "\" height=\"" << Fixed(bottom - top) << "\" fill=\"#eceff3\"/>\n";
        // The label is written unescaped, so it must hold no markup characters.
        svg << "<text x=\"" << Fixed(left) << "\" y=\"" << Fixed(top - 8)
            << "\" font-size=\"11\" font-style=\"italic\" fill=\"#777777\">" << label << "</text>\n";
    }
}

// Leaves the svg element open for WriteChartSvg to close on both of its paths. The font and fill
// set here are inherited by text that sets none of its own.
void Opening(std::ostream &svg, const std::string &title) {
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\" viewBox=\"0 0 " << kWidth << " " << kHeight
        << "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\" fill=\"#333333\">\n";
    svg << "<title>" << XmlText(title) << "</title>\n";
}

void Heading(std::ostream &svg, const std::string &title) {
    // Covers the whole drawing, so whatever should be seen has to come after it.
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << Fixed(kWidth / 2)
        << "\" y=\"32\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\">" << XmlText(title, kLongestTitle)
        << "</text>\n";
}

void NothingToDraw(std::ostream &svg, uint64_t rows) {
    svg << "<text class=\"nothing-to-draw\" x=\"" << Fixed(kWidth / 2) << "\" y=\"" << Fixed(kHeight / 2)
        << "\" text-anchor=\"middle\" font-size=\"16\">Nothing to draw: "
        << (rows == 0 ? std::string("the file has no data rows")
                      : std::to_string(rows) + (rows == 1 ? " row" : " rows"))
        << ", and a chart needs at least " << chart::ChartModel::kFewestRows << ".</text>\n";
}

}  // namespace

void WriteChartSvg(std::ostream &svg, const chart::ChartModel &model, const ChartLabels &labels) {
    Opening(svg, labels.title);
    Heading(svg, labels.title);
    const uint64_t rows = model.RowCount();
    // The ranges and ticks are asked for only once the model is known to be drawable.
    if (!model.Drawable()) {
        NothingToDraw(svg, rows);
        svg << "</svg>\n";
        return;
    }

    const bool byRow = model.ByRow();
    const Range x = model.FullRange(), warmUp = model.WarmUp();
    // Both frames take the same x range, so a row stands at the same x in both panels, and the
    // upper frame can place the warm-up and x ticks for both.
    const Frame upper{x, model.PriceRange(), kPriceTop, kPriceBottom, byRow};
    const Frame lower{x, model.OscillatorRange(), kOscTop, kOscBottom, byRow};
    const bool numbers = model.XAxis() == chart::Axis::Numbers || model.XAxis() == chart::Axis::Rows;
    // The last argument is the axis length in digit widths: 1080 / 7.5 = 144.
    const std::vector<Tick> ticks = model.AxisTicks(numbers ? 10 : 12, (kRight - kLeft) / kDigitWidth);

    svg << "<defs>\n";
    Panel(svg, "price-panel", kPriceTop, kPriceBottom);
    Panel(svg, "oscillator-panel", kOscTop, kOscBottom);
    svg << "</defs>\n";
    // Before the grid, so that the shading does not hide the grid lines.
    WarmUp(svg, upper, warmUp.low, warmUp.high,
           model.ShortSeries()
               ? "warm-up: all of it (the lines settle after " + std::to_string(model.SettlingSpan()) + " rows)"
               : "warm-up");
    svg << "<g class=\"grid\">\n";
    YAxis(svg, upper, 8);
    YAxis(svg, lower, 4);
    XAxis(svg, upper, ticks,
          byRow                                                    ? labels.xName + " (hours without bars left out)"
          : labels.xName.empty() && model.Kind() == AxisKind::Rows ? "row"
                                                                   : labels.xName);
    svg << "</g>\n";
    // This line has no clip path, so it stays in its panel only while the oscillator range
    // includes zero.
    const std::string zero = Fixed(lower.Y(0));
    svg << "<line class=\"zero\" x1=\"" << Fixed(kLeft) << "\" x2=\"" << Fixed(kRight) << "\" y1=\"" << zero
        << "\" y2=\"" << zero << "\" stroke=\"#555555\" stroke-dasharray=\"6 4\"/>\n";
    // The filter follows the price so that it lies on top where they cross.
    Polyline(svg, upper, model.PriceLine(), "#8c9fb7", "1.0", "price-panel");
    Polyline(svg, upper, model.FilterLine(), "#d9480f", "1.6", "price-panel");
    Polyline(svg, lower, model.OscillatorLine(), "#2b8a3e", "1.3", "oscillator-panel");
    Border(svg, kPriceTop, kPriceBottom);
    Border(svg, kOscTop, kOscBottom);

    const std::string period = std::to_string(model.Period()), highPass = std::to_string(model.HighPassPeriod());
    // The colours repeat those given to Polyline above; change them together.
    Legend(svg, kPriceTop, {{"#8c9fb7", labels.priceName}, {"#d9480f", "filter (period " + period + ")"}});
    Legend(svg, kOscTop, {{"#2b8a3e", "oscillator (periods " + period + " and " + highPass + ")"}});
    svg << "</svg>\n";
}

}  // namespace tool
