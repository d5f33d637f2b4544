#pragma once

// Writes an XLSX workbook with libxlsxwriter (in the module core/xlsx_book.h
// names, opened with the first workbook): sheets in the order they are
// added (no default sheet), rows of QVariant cells. A cell is written by its
// type: text (a text with line breaks is shown wrapped), whole or decimal
// number, bool; an invalid or null value, and a number that is not finite,
// leave the cell empty. The workbook is written through a staged file
// (vx::exports::StagedFile): renamed over the path only when complete and on
// the disk; a failure leaves the previous file as it was. Formats made by
// addFormat() give cells their look; a cell written without one has the
// workbook's default.
//
//   vx::XlsxWriter book(path);
//   auto &sheet = book.addSheet("Tổng hợp");
//   sheet.appendRow({"Ngày", "Số báo cáo"});
//   sheet.appendRow({"2024-05-01", 12});
//   sheet.setDataColumnsWidth(25);
//   book.close();   // writes the file; throws vx::Error on failure

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/xlsx_book.h"

namespace vx {
namespace exports {
class StagedFile;
}

class XlsxWriter final {
public:
    // A format of this workbook (addFormat()); NoFormat for the default look.
    using Format = int;
    static constexpr Format NoFormat = xlsx::Book::NoFormat;

    class Sheet final {
    public:
        // Rows go one below the other, from the first row.
        void appendRow(const QVariantList &cells);
        void writeCell(int row, int column, const QVariant &value);
        // The same without a QVariant, for workbooks of many cells.
        void writeNumber(int row, int column, double value);
        void writeBool(int row, int column, bool value);
        void writeUtf8(int row, int column, const char *utf8, bool wrap = false);
        // Cells of the given format. A number that is not finite leaves the
        // cell empty; so does an empty text, blank with its format if any.
        void writeNumber(int row, int column, double value, Format format);
        void writeText(int row, int column, const QString &text, Format format);
        // One cell over the rows and columns given (both ends included),
        // holding `text`.
        void mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
            const QString &text, Format format = NoFormat);
        // Width (in column-width units) of every column that holds a cell.
        void setDataColumnsWidth(double width);
        // Width of the columns from `firstColumn` to `lastColumn`.
        void setColumnsWidth(int firstColumn, int lastColumn, double width);
        int rowCount() const { return m_rows; }
        int columnCount() const { return m_columns; }

    private:
        friend class XlsxWriter;
        Sheet(const XlsxWriter *writer, int sheet, Format wrap)
            : m_writer(writer)
            , m_book(writer->m_book.get())
            , m_sheet(sheet)
            , m_wrap(wrap)
        {
        }
        void check(int result, int row, int column) const;
        void wrote(int row, int column);
        const XlsxWriter *m_writer;
        xlsx::Book *m_book;
        int m_sheet;
        Format m_wrap;
        int m_rows = 0;
        int m_columns = 0;
    };

    // The file is written by close(); an existing file of that path is replaced
    // then, and only then. With `failure` given, a failure of the workbook
    // itself (not of the export folder) reads "<failure>: <reason>".
    explicit XlsxWriter(const QString &path, QString failure = {});
    // Without close() nothing usable is left behind.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    Sheet &addSheet(const QString &name);
    Format addFormat(const xlsx::CellFormat &format);
    void close();
    // Where the workbook goes: the path, its name shortened when too long.
    QString path() const;

private:
    [[noreturn]] void fail(const QString &what) const;

    QString m_failure;
    std::unique_ptr<exports::StagedFile> m_staged;
    std::unique_ptr<xlsx::Book> m_book;
    Format m_wrap = NoFormat;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

} // namespace vx
