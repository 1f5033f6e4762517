/*
 * Compares an input's first bytes with the signatures of known formats and turns a match into a
 * verdict. Gzip passes if the name allows it; other matches are refused, and input matching none
 * is taken as text. Each refusing branch supplies only the end of a sentence, which the last
 * return completes with the input's name.
 */
#include "Packing.h"

#include <cctype>

#include "InputName.h"
#include "Location.h"

namespace pricefile {
namespace {

// Ignores ASCII case in `name` only, so `suffix` must be given in lower case: DATA.XLSX ends with
// ".xlsx", but nothing would ever match ".XLSX".
bool EndsWith(const std::string &name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// A head shorter than the signature is compared whole and does not match, so empty or very short
// input needs no check of its own.
bool StartsWith(std::string_view head, std::string_view magic) { return head.substr(0, magic.size()) == magic; }

constexpr std::string_view kSaveAsCsv = "save the sheet as CSV (CSV UTF-8) and give that file";

// Workbooks are zip archives themselves, so the signature cannot tell them apart. The name decides
// first, then entry names or a media type readable within `head`; a workbook showing neither gets
// the general zip advice.
std::string ZipProblem(std::string_view head, const std::string &name) {
    if (EndsWith(name, ".xlsx") || EndsWith(name, ".xlsm") || head.find("xl/") != std::string_view::npos)
        return "an Excel workbook, not CSV text; " + std::string(kSaveAsCsv);
    if (EndsWith(name, ".ods") || head.find("opendocument.spreadsheet") != std::string_view::npos)
        return "an OpenDocument spreadsheet, not CSV text; " + std::string(kSaveAsCsv);
    return "a zip archive, not CSV text; unzip it and give the CSV file inside";
}

std::string Decompress(const char *format, const char *command) {
    return std::string(format) + "-compressed, not CSV text; decompress it first (" + command + ")";
}

}  // namespace

Identified IdentifyPacking(std::string_view head, const std::string &name) {
    std::string problem;
    if (StartsWith(head, "\x1f\x8b")) {
        if (name == kStandardInputName || EndsWith(name, ".gz")) return {Packing::Gzip, ""};
        problem =
            "gzip-compressed, though its name does not end in .gz; name it " + name + ".gz, or decompress it (gunzip)";
    } else if (StartsWith(head, "PK\x03\x04") || StartsWith(head, std::string_view("PK\x05\x06", 4))) {
        problem = ZipProblem(head, name);
    } else if (StartsWith(head, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) {
        problem = "an old Excel workbook (.xls) or another Office file, not CSV text; " + std::string(kSaveAsCsv);
    } else if (StartsWith(head, "%PDF")) {
        problem = "a PDF document, not CSV text; export the table as CSV from where it came from";
    } else if (StartsWith(head, "BZh")) {
        problem = Decompress("bzip2", "bunzip2");
    } else if (StartsWith(head, std::string_view("\xfd"
                                                 "7zXZ\x00",
                                                 6))) {
        // The signature tested above ends in a zero byte, so its length is spelled out; made from
        // the bare literal, the view would stop before that byte.
        problem = Decompress("xz", "unxz");
    } else if (StartsWith(head, "\x28\xb5\x2f\xfd")) {
        problem = Decompress("zstd", "unzstd");
    } else if (StartsWith(head, "7z\xbc\xaf\x27\x1c")) {
        problem = "a 7-Zip archive, not CSV text; extract it and give the CSV file inside";
    } else if (StartsWith(head, "PAR1")) {
        problem = "a Parquet file, not CSV text; convert it to CSV first";
    } else if (StartsWith(head, std::string_view("SQLite format 3\x00", 16))) {
        // 16 counts the 15 visible characters and the zero byte after them.
        problem = "an SQLite database, not CSV text; export the table as CSV first";
    } else {
        // The defaults of Identified: Text, with no problem. Empty input ends here too.
        return {};
    }
    return {Packing::Refused, Location(name).Prefix() + "this is " + problem};
}

}  // namespace pricefile
