// The .xlsx writer: the model mapped onto libxlsxwriter, one lxw_format per format of the model that
// is used. Numbers carry the 16 significant digits that libxlsxwriter writes.
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/shared.h"

namespace platform::workbook::detail {
namespace {

// The errors of libxlsxwriter that come from a failed file operation.
bool IsFileError(lxw_error err) {
    switch (err) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return true;
        default:
            return false;
    }
}

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const { workbook_close(wb); }
};

lxw_format_alignments ToLxw(HAlign align) {
    switch (align) {
        case HAlign::Left:
            return LXW_ALIGN_LEFT;
        case HAlign::Center:
            return LXW_ALIGN_CENTER;
        case HAlign::Right:
            return LXW_ALIGN_RIGHT;
        case HAlign::General:
            break;
    }
    return LXW_ALIGN_NONE;
}

constexpr uint8_t kFormatText = 49;  // the built-in number format "@"

// The largest number whose 16 significant digits still read back as a finite number: the digits of
// a larger one round up beyond the largest double.
constexpr double kLargestWritten = 1.797693134862315e308;

double AsWritten(double number) {
    return std::fabs(number) > kLargestWritten ? std::copysign(kLargestWritten, number) : number;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether "_xHHHH_", the way a workbook writes a character it cannot hold in XML, starts at i.
bool EscapeAt(const std::string& text, size_t i) {
    return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && IsHex(text[i + 2]) &&
           IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_';
}

// A text as libxlsxwriter takes it, a C string whose "_xHHHH_" readers take for a character: a
// literal "_xHHHH_" keeps its underscore escaped, and NUL, which would end the string, is written
// as its escape (libxlsxwriter escapes the other control characters itself). An escape counts as
// seven characters against a cell's 32767, so a long text that needs them loses its end.
std::string AsWritten(const std::string& text) {
    if (text.find('\0') == std::string::npos && text.find("_x") == std::string::npos) {
        return text;
    }
    constexpr size_t kMaxCharacters = 32767;
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escape = text[i] == '\0' ? "_x0000_" : EscapeAt(text, i) ? "_x005F_" : nullptr;
        const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        const size_t count = escape != nullptr ? 7 : starts_character ? 1 : 0;
        if (characters + count > kMaxCharacters) {
            break;
        }
        characters += count;
        if (escape != nullptr) {
            out += escape;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

class XlsxWriter {
  public:
    explicit XlsxWriter(const Workbook& book) : book_(book), shared_(*book.shared_) {}

    SaveResult Save(const std::string& path) {
        OutputFile file(path);
        if (!file.ok()) {
            return file.open_failure();
        }
        file.CloseFd();  // libxlsxwriter writes the file by name

        // Not constant-memory mode: it saves little time for a log workbook, and its inline strings
        // make the file larger and slower to open than shared strings.
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(path.c_str(), &options));
        if (!wb) {
            return {false, "the workbook could not be created"};
        }
        // The workbook's first format is its Normal style: with the default font there, cells of the
        // default format need no format of their own.
        lxw_format* normal = STAILQ_FIRST(wb->formats);
        format_set_font_name(normal, shared_.font_name.c_str());
        format_set_font_size(normal, shared_.font_size);
        formats_.assign(shared_.formats.size(), nullptr);
        made_.assign(shared_.formats.size(), false);
        if (book_.SheetCount() == 0) {
            workbook_add_worksheet(wb.get(), "Sheet1");
        }
        for (size_t i = 0; i < book_.SheetCount(); ++i) {
            const Sheet& sheet = book_.sheet(i);
            lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheet.name().c_str());
            if (ws == nullptr) {
                return {false, "the sheet name \"" + sheet.name() + "\" was refused"};
            }
            if (const lxw_error err = WriteSheet(wb.get(), ws, sheet); err != LXW_NO_ERROR) {
                return {false, lxw_strerror(err)};
            }
        }
        errno = 0;
        const lxw_error err = workbook_close(wb.release());
        if (err != LXW_NO_ERROR) {
            // A file or zip error leaves the system's reason (a full disk, say) in errno.
            const int system_error = errno;
            if (system_error != 0 && IsFileError(err)) {
                return SystemFailure(path, system_error);
            }
            return {false, path + ": " + lxw_strerror(err)};
        }
        SaveResult result{true, {}};
        result.ok = file.Keep(result);
        return result;
    }

  private:
    lxw_format* FormatOf(lxw_workbook* wb, uint16_t index) {
        if (made_[index]) {
            return formats_[index];
        }
        const Format& f = shared_.formats[index];
        lxw_format* format = nullptr;
        if (index != 0) {
            format = workbook_add_format(wb);
            format_set_font_name(format, shared_.FontName(f).c_str());
            format_set_font_size(format, shared_.FontSize(f));
            if (f.bold) {
                format_set_bold(format);
            }
            if (f.align != HAlign::General) {
                format_set_align(format, ToLxw(f.align));
            }
            if (const auto rgb = PaletteRgb(f.fill)) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, *rgb);
            }
            if (f.borders) {
                format_set_border(format, LXW_BORDER_THIN);
            }
            if (f.number_format == NumberFormat::Text) {
                format_set_num_format_index(format, kFormatText);
            }
        }
        made_[index] = true;
        formats_[index] = format;
        return format;
    }

    lxw_error WriteSheet(lxw_workbook* wb, lxw_worksheet* ws, const Sheet& sheet) {
        for (const ColumnWidth& w : sheet.column_widths()) {
            worksheet_set_column(ws, static_cast<lxw_col_t>(w.first_col - 1),
                                 static_cast<lxw_col_t>(w.last_col - 1), w.width, nullptr);
        }
        // The merges first: merging writes its own blank cells, which the cells below replace.
        for (const Range& m : sheet.merges()) {
            const lxw_error err = worksheet_merge_range(
                ws, static_cast<lxw_row_t>(m.first_row - 1), static_cast<lxw_col_t>(m.first_col - 1),
                static_cast<lxw_row_t>(m.last_row - 1), static_cast<lxw_col_t>(m.last_col - 1), "", nullptr);
            if (err != LXW_NO_ERROR) {
                return err;
            }
        }
        const auto& rows = sheet.rows_;
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            const auto row = static_cast<lxw_row_t>(r);
            for (size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                const auto col = static_cast<lxw_col_t>(c);
                lxw_error err = LXW_NO_ERROR;
                switch (cell.kind) {
                    case CellKind::Text:
                        err = worksheet_write_string(ws, row, col,
                                                     AsWritten(shared_.strings[cell.text]).c_str(),
                                                     FormatOf(wb, cell.format));
                        break;
                    case CellKind::Number:
                        err = worksheet_write_number(ws, row, col, AsWritten(cell.number),
                                                     FormatOf(wb, cell.format));
                        break;
                    case CellKind::Empty:
                        if (cell.format != 0) {
                            err = worksheet_write_blank(ws, row, col, FormatOf(wb, cell.format));
                        }
                        break;
                }
                if (err != LXW_NO_ERROR) {
                    return err;
                }
            }
        }
        if (const auto& f = sheet.auto_filter()) {
            return worksheet_autofilter(
                ws, static_cast<lxw_row_t>(f->first_row - 1), static_cast<lxw_col_t>(f->first_col - 1),
                static_cast<lxw_row_t>(f->last_row - 1), static_cast<lxw_col_t>(f->last_col - 1));
        }
        return LXW_NO_ERROR;
    }

    const Workbook& book_;
    const Shared& shared_;
    std::vector<lxw_format*> formats_;  // owned by the lxw_workbook
    std::vector<bool> made_;
};

SaveResult WriteXlsx(const Workbook& book, const std::string& path) {
    return XlsxWriter(book).Save(path);
}

}  // namespace platform::workbook::detail
