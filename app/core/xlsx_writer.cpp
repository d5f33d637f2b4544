/*
 * Builds one workbook in a staged file and moves it to its path once everything has been written.
 * The constructor opens the book on the staged path, addSheet() hands out sheets that write
 * straight into that book, and close() finishes the book before committing the staged file. Sheets
 * share the writer's book pointer and wrap format, and each tracks how many rows and columns it
 * has used. Result codes from cell writes go through check(), which turns a non-zero one into an
 * Error.
 */
#include "core/xlsx_writer.h"

#include <QFile>
#include <cmath>

#include "core/errors.h"
#include "core/export_folder.h"

namespace vx {

XlsxWriter::XlsxWriter(const QString &path, QString failure)
    : m_failure(std::move(failure))
    , m_staged(std::make_unique<exports::StagedFile>(exports::StagedFile::At { path }))
{
    // The staged file is created before this block, so its own errors keep their text, while an
    // error from opening the book gets the caller's prefix through fail().
    try {
        m_book = xlsx::openBook(m_staged->stagedPath(), path);
    } catch (const Error &e) {
        fail(e.message());
    }
    // Must precede any addSheet(), because each sheet copies this value when it is built.
    m_wrap = m_book->addFormat(xlsx::CellFormat().wrapped());
}

void XlsxWriter::fail(const QString &what) const
{
    throw Error(m_failure.isEmpty() ? what : m_failure + QStringLiteral(": ") + what);
}

// Defined here because the header only forward-declares StagedFile, and unique_ptr needs the
// complete type to delete it.
XlsxWriter::~XlsxWriter() = default;

XlsxWriter::Sheet &XlsxWriter::addSheet(const QString &name)
{
    if (!m_book)
        throw Error(QStringLiteral("Bảng tính đã đóng"));
    const QByteArray utf8 = name.toUtf8();
    const int valid = m_book->validateSheetName(utf8.constData());
    if (valid != 0)
        fail(QStringLiteral("Tên trang tính không hợp lệ \"") + name + QStringLiteral("\": ")
            + m_book->errorText(valid));
    const int sheet = m_book->addSheet(utf8.constData());
    if (sheet < 0)
        fail(QStringLiteral("Không thêm được trang tính ") + name);
    // Each sheet has its own allocation, so references returned earlier stay valid when the vector
    // grows. Plain new is used because make_unique cannot reach the private constructor.
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(this, sheet, m_wrap)));
    return *m_sheets.back();
}

XlsxWriter::Format XlsxWriter::addFormat(const xlsx::CellFormat &format)
{
    if (!m_book)
        throw Error(QStringLiteral("Bảng tính đã đóng"));
    return m_book->addFormat(format);
}

void XlsxWriter::close()
{
    if (!m_book)
        return;
    // Taking the book out first makes a second close() return at once and later addSheet() or
    // addFormat() calls throw, even if this one fails. Sheet references die here too, since their
    // book pointer would dangle.
    const std::unique_ptr<xlsx::Book> book = std::move(m_book);
    m_sheets.clear();
    const int result = book->close();
    if (result != 0)
        fail(QStringLiteral("Không ghi được bảng tính: ") + book->errorText(result));
    m_staged->commit();
}

QString XlsxWriter::path() const
{
    return m_staged->path();
}

void XlsxWriter::Sheet::check(int result, int row, int column) const
{
    // Indexes count from 0 but the message counts from 1: row 0, column 2 reads "1:3".
    if (result != 0)
        m_writer->fail(QStringLiteral("Không ghi được ô %1:%2: ").arg(row + 1).arg(column + 1)
            + m_book->errorText(result));
}

void XlsxWriter::Sheet::wrote(int row, int column)
{
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void XlsxWriter::Sheet::appendRow(const QVariantList &cells)
{
    // Fixed before the loop, since writeCell() raises m_rows as it goes.
    const int row = m_rows;
    for (int c = 0; c < cells.size(); ++c)
        writeCell(row, c, cells.at(c));
    // Only matters for an empty list, which still takes up a blank row.
    m_rows = std::max(m_rows, row + 1);
}

void XlsxWriter::Sheet::writeCell(int row, int column, const QVariant &value)
{
    // An empty cell counts towards the rows but not the columns: {5, null} as first row gives one
    // row and one column.
    m_rows = std::max(m_rows, row + 1);
    if (!value.isValid() || value.isNull())
        return;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        writeNumber(row, column, value.toDouble(), NoFormat);
        return;
    case QMetaType::Bool:
        writeBool(row, column, value.toBool());
        return;
    default: {
        const QString text = value.toString();
        writeText(row, column, text, text.contains(QLatin1Char('\n')) ? m_wrap : NoFormat);
    }
    }
}

void XlsxWriter::Sheet::writeNumber(int row, int column, double value)
{
    writeNumber(row, column, value, NoFormat);
}

void XlsxWriter::Sheet::writeNumber(int row, int column, double value, Format format)
{
    // A non-finite number makes a cell the spreadsheet programs report as
    // damaged: it is no number, so the cell stays empty.
    if (!std::isfinite(value)) {
        m_rows = std::max(m_rows, row + 1);
        return;
    }
    check(m_book->writeNumber(m_sheet, row, column, value, format), row, column);
    wrote(row, column);
}

void XlsxWriter::Sheet::writeBool(int row, int column, bool value)
{
    check(m_book->writeBool(m_sheet, row, column, value, NoFormat), row, column);
    wrote(row, column);
}

void XlsxWriter::Sheet::writeUtf8(int row, int column, const char *utf8, bool wrap)
{
    check(m_book->writeString(m_sheet, row, column, utf8, wrap ? m_wrap : NoFormat), row, column);
    wrote(row, column);
}

void XlsxWriter::Sheet::writeText(int row, int column, const QString &text, Format format)
{
    const QByteArray utf8 = text.toUtf8();
    check(m_book->writeString(m_sheet, row, column, utf8.constData(), format), row, column);
    wrote(row, column);
}

void XlsxWriter::Sheet::mergeRange(
    int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text, Format format)
{
    const QByteArray utf8 = text.toUtf8();
    check(m_book->mergeRange(
              m_sheet, firstRow, firstColumn, lastRow, lastColumn, utf8.constData(), format),
        firstRow, firstColumn);
    // The far corner is recorded, so a merge over columns 0 to 3 makes columnCount() at least 4.
    wrote(lastRow, lastColumn);
}

void XlsxWriter::Sheet::setDataColumnsWidth(double width)
{
    // Covers only columns written so far, so call it after the rows. With none, the last index
    // would be -1.
    if (m_columns > 0)
        setColumnsWidth(0, m_columns - 1, width);
}

void XlsxWriter::Sheet::setColumnsWidth(int firstColumn, int lastColumn, double width)
{
    check(m_book->setColumnsWidth(m_sheet, firstColumn, lastColumn, width), 0, firstColumn);
}

} // namespace vx
