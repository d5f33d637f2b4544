#pragma once

// The workbook library behind vx::XlsxWriter (core/xlsx_writer.h).
// libxlsxwriter lives in the module libVxWorkbook beside libApp, opened with
// the first workbook written (platform/linux/facility_module.h): a run that
// exports nothing never loads it. The module makes a Book; nothing of the
// library's own reaches this side.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace vx::xlsx {

// A cell format. The workbook writes each format that a cell uses once,
// in the order of first use; formats that differ in nothing share one.
struct CellFormat {
    bool bold = false;
    // Points; 0 keeps the workbook's default size.
    double fontSize = 0;
    // A solid fill of this colour (0xRRGGBB).
    std::optional<quint32> fill;
    bool centred = false;
    bool wrap = false;

    // CellFormat().bolded().sized(14) and so on.
    CellFormat &bolded()
    {
        bold = true;
        return *this;
    }
    CellFormat &sized(double points)
    {
        fontSize = points;
        return *this;
    }
    CellFormat &filled(quint32 rgb)
    {
        fill = rgb;
        return *this;
    }
    CellFormat &centre()
    {
        centred = true;
        return *this;
    }
    CellFormat &wrapped()
    {
        wrap = true;
        return *this;
    }
};

// One workbook being written, its sheets and formats counted from 0 in the
// order they are added. Each call gives the library's error code, 0 when it
// went well; errorText() words it.
class Book {
public:
    static constexpr int NoFormat = -1;

    // Unclosed, the workbook is written all the same (the library frees it
    // only so): the caller drops the half-made file.
    virtual ~Book() = default;
    virtual int validateSheetName(const char *utf8) = 0;
    // The new sheet's index, or -1 when the library refuses the name.
    virtual int addSheet(const char *utf8) = 0;
    virtual int addFormat(const CellFormat &format) = 0;
    virtual int writeNumber(int sheet, int row, int column, double value, int format) = 0;
    virtual int writeBool(int sheet, int row, int column, bool value, int format) = 0;
    // An empty text leaves the cell empty, or blank with its format when it has one.
    virtual int writeString(int sheet, int row, int column, const char *utf8, int format) = 0;
    virtual int mergeRange(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
        const char *utf8, int format)
        = 0;
    virtual int setColumnsWidth(int sheet, int firstColumn, int lastColumn, double width) = 0;
    // Writes the file; the book takes no more calls after it.
    virtual int close() = 0;
    virtual QString errorText(int code) const = 0;
};

// The module's entry: a workbook at the file `localPath` (in the file
// system's encoding), or nullptr when the library cannot make it.
using OpenBook = Book *(*)(const char *localPath);

// A workbook at `localPath` from the module; throws vx::Error, its text in
// Vietnamese, when the module cannot be opened or the library makes none.
std::unique_ptr<Book> openBook(const QString &localPath, const QString &shownPath);

} // namespace vx::xlsx
