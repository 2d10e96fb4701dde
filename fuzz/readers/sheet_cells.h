// The cells of the first sheet of a workbook file, as the fuzz targets' own readers find them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace fuzzread {

struct CellValue {
    enum Kind { Text, Number, Other } kind = Other;  // Other: an error, a boolean, a formula
    std::string text;                                // Text: UTF-8
    double number = 0;                               // Number
    bool operator==(const CellValue&) const = default;
};

// By (row, column), both 1-based; only the cells that hold a value.
using SheetCells = std::map<std::pair<int, int>, CellValue>;

// A file read, or why it is not a workbook that a reader takes.
struct ReadResult {
    std::optional<SheetCells> cells;
    std::string error;
};

// An .xls file: a compound file whose "Workbook" stream holds BIFF8 records.
ReadResult ReadXls(const std::string& bytes);

// An .xlsx file: a zip of XML parts; the first sheet through the shared strings.
ReadResult ReadXlsx(const std::string& bytes);

}  // namespace fuzzread
