// The module libVxWorkbook (core/xlsx_book.h): a Book on libxlsxwriter.

#include <QList>
#include <xlsxwriter.h>

#include "core/xlsx_book.h"

namespace {

// Sheet and format numbers are positions in the two lists. The objects behind them belong to the
// workbook, so the lists only borrow them and nothing here frees them one by one.
class LxwBook final : public vx::xlsx::Book {
public:
    explicit LxwBook(lxw_workbook *book)
        : m_book(book)
    {
    }
    ~LxwBook() override
    {
        // workbook_close is also what frees the workbook, so a book dropped without close() goes
        // through it here; after close() the pointer is null and nothing is left to do.
        if (m_book)
            workbook_close(m_book);
    }

    int validateSheetName(const char *utf8) override
    {
        return workbook_validate_sheet_name(m_book, utf8);
    }
    int addSheet(const char *utf8) override
    {
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, utf8);
        // A refused sheet is not appended, so the numbers stay without gaps: the first sheet added
        // is 0, the next accepted one 1.
        if (!sheet)
            return -1;
        m_sheets.append(sheet);
        return int(m_sheets.size()) - 1;
    }
    int addFormat(const vx::xlsx::CellFormat &format) override
    {
        lxw_format *f = workbook_add_format(m_book);
        if (format.bold)
            format_set_bold(f);
        if (format.fontSize > 0)
            format_set_font_size(f, format.fontSize);
        if (format.fill) {
            format_set_bg_color(f, lxw_color_t(*format.fill));
            format_set_pattern(f, LXW_PATTERN_SOLID);
        }
        if (format.centred)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (format.wrap)
            format_set_text_wrap(f);
        m_formats.append(f);
        return int(m_formats.size()) - 1;
    }
    int writeNumber(int sheet, int row, int column, double value, int format) override
    {
        return worksheet_write_number(
            m_sheets[sheet], lxw_row_t(row), lxw_col_t(column), value, formatAt(format));
    }
    int writeBool(int sheet, int row, int column, bool value, int format) override
    {
        return worksheet_write_boolean(
            m_sheets[sheet], lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, formatAt(format));
    }
    int writeString(int sheet, int row, int column, const char *utf8, int format) override
    {
        return worksheet_write_string(
            m_sheets[sheet], lxw_row_t(row), lxw_col_t(column), utf8, formatAt(format));
    }
    int mergeRange(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn,
        const char *utf8, int format) override
    {
        return worksheet_merge_range(m_sheets[sheet], lxw_row_t(firstRow), lxw_col_t(firstColumn),
            lxw_row_t(lastRow), lxw_col_t(lastColumn), utf8, formatAt(format));
    }
    int setColumnsWidth(int sheet, int firstColumn, int lastColumn, double width) override
    {
        // The null format sets the width alone and gives the columns no default format.
        return worksheet_set_column(
            m_sheets[sheet], lxw_col_t(firstColumn), lxw_col_t(lastColumn), width, nullptr);
    }
    int close() override
    {
        // workbook_close frees the sheets and formats, so the borrowed pointers are dropped first.
        m_sheets.clear();
        m_formats.clear();
        // m_book is null before the result is known, so the destructor does not close the workbook
        // a second time, even when this close reports an error.
        return workbook_close(std::exchange(m_book, nullptr));
    }
    QString errorText(int code) const override
    {
        return QString::fromUtf8(lxw_strerror(lxw_error(code)));
    }

private:
    lxw_format *formatAt(int format) const
    {
        // Only NoFormat is handled apart; another number must be one that addFormat() returned for
        // this book.
        return format == NoFormat ? nullptr : m_formats[format];
    }

    lxw_workbook *m_book;
    QList<lxw_worksheet *> m_sheets;
    QList<lxw_format *> m_formats;
};

} // namespace

// extern "C" keeps the symbol's name unmangled, since openBook() looks it up as the text
// "vx_open_workbook". The caller owns the returned Book; openBook() puts it in a unique_ptr at
// once and turns a null into its error.
extern "C" Q_DECL_EXPORT vx::xlsx::Book *vx_open_workbook(const char *localPath)
{
    lxw_workbook *book = workbook_new(localPath);
    return book ? new LxwBook(book) : nullptr;
}
