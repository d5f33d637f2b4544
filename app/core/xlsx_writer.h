#pragma once

// Writes an XLSX workbook with libxlsxwriter: sheets in the order they are
// added (no default sheet), rows of QVariant cells. A cell is written by its
// type: text (a text with line breaks is shown wrapped), whole or decimal
// number, bool; an invalid or null value, and a number that is not finite,
// leave the cell empty. The workbook is written through a staged file
// (vx::exports::StagedFile): renamed over the path only when complete and on
// the disk; a failure leaves the previous file as it was.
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

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vx {
namespace exports {
class StagedFile;
}

class XlsxWriter final {
public:
    class Sheet final {
    public:
        // Rows go one below the other, from the first row.
        void appendRow(const QVariantList &cells);
        void writeCell(int row, int column, const QVariant &value);
        // The same without a QVariant, for workbooks of many cells.
        void writeNumber(int row, int column, double value);
        void writeBool(int row, int column, bool value);
        void writeUtf8(int row, int column, const char *utf8, bool wrap = false);
        // Width (in column-width units) of every column that holds a cell.
        void setDataColumnsWidth(double width);
        int rowCount() const { return m_rows; }
        int columnCount() const { return m_columns; }

    private:
        friend class XlsxWriter;
        Sheet(lxw_worksheet *sheet, lxw_format *wrap)
            : m_sheet(sheet)
            , m_wrap(wrap)
        {
        }
        lxw_worksheet *m_sheet;
        lxw_format *m_wrap;
        int m_rows = 0;
        int m_columns = 0;
    };

    // The file is written by close(); an existing file of that path is replaced
    // then, and only then.
    explicit XlsxWriter(const QString &path);
    // Without close() nothing usable is left behind.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    Sheet &addSheet(const QString &name);
    void close();
    // Where the workbook goes: the path, its name shortened when too long.
    QString path() const;

private:
    std::unique_ptr<exports::StagedFile> m_staged;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_wrap = nullptr;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

} // namespace vx
