#include "core/xlsx_writer.h"

#include <QFile>
#include <cmath>
#include <xlsxwriter.h>

#include "core/errors.h"
#include "core/export_folder.h"

namespace vx {
namespace {

[[noreturn]] void xlsxWriterFail(const QString &what, lxw_error code)
{
    throw Error(what + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(code)));
}

} // namespace

XlsxWriter::XlsxWriter(const QString &path)
    : m_staged(std::make_unique<exports::StagedFile>(exports::StagedFile::At { path }))
{
    const QByteArray local = QFile::encodeName(m_staged->stagedPath());
    m_book = workbook_new(local.constData());
    if (!m_book)
        throw Error(QStringLiteral("Không tạo được bảng tính ") + path);
    m_wrap = workbook_add_format(m_book);
    format_set_text_wrap(m_wrap);
}

XlsxWriter::~XlsxWriter()
{
    if (!m_book)
        return;
    // libxlsxwriter frees a workbook only by writing it: write, then drop the
    // half-made file; the previous file at the path stays as it was.
    workbook_close(m_book);
}

XlsxWriter::Sheet &XlsxWriter::addSheet(const QString &name)
{
    if (!m_book)
        throw Error(QStringLiteral("Bảng tính đã đóng"));
    const QByteArray utf8 = name.toUtf8();
    const lxw_error valid = workbook_validate_sheet_name(m_book, utf8.constData());
    if (valid != LXW_NO_ERROR)
        xlsxWriterFail(
            QStringLiteral("Tên trang tính không hợp lệ \"") + name + QLatin1Char('"'), valid);
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, utf8.constData());
    if (!sheet)
        throw Error(QStringLiteral("Không thêm được trang tính ") + name);
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(sheet, m_wrap)));
    return *m_sheets.back();
}

void XlsxWriter::close()
{
    if (!m_book)
        return;
    lxw_workbook *book = std::exchange(m_book, nullptr);
    m_sheets.clear();
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        xlsxWriterFail(QStringLiteral("Không ghi được bảng tính"), result);
    m_staged->commit();
}

QString XlsxWriter::path() const
{
    return m_staged->path();
}

void XlsxWriter::Sheet::appendRow(const QVariantList &cells)
{
    const int row = m_rows;
    for (int c = 0; c < cells.size(); ++c)
        writeCell(row, c, cells.at(c));
    m_rows = std::max(m_rows, row + 1);
}

void XlsxWriter::Sheet::writeCell(int row, int column, const QVariant &value)
{
    m_rows = std::max(m_rows, row + 1);
    if (!value.isValid() || value.isNull())
        return;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    lxw_error result = LXW_NO_ERROR;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float: {
        // A non-finite number makes a cell the spreadsheet programs report as
        // damaged: it is no number, so the cell stays empty.
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return;
        result = worksheet_write_number(m_sheet, r, c, d, nullptr);
        break;
    }
    case QMetaType::Bool:
        result = worksheet_write_boolean(m_sheet, r, c, value.toBool() ? 1 : 0, nullptr);
        break;
    default: {
        const QString text = value.toString();
        const QByteArray utf8 = text.toUtf8();
        result = worksheet_write_string(
            m_sheet, r, c, utf8.constData(), text.contains(QLatin1Char('\n')) ? m_wrap : nullptr);
    }
    }
    if (result != LXW_NO_ERROR)
        xlsxWriterFail(
            QStringLiteral("Không ghi được ô %1:%2").arg(row + 1).arg(column + 1), result);
    m_columns = std::max(m_columns, column + 1);
}

void XlsxWriter::Sheet::writeNumber(int row, int column, double value)
{
    if (!std::isfinite(value)) {
        m_rows = std::max(m_rows, row + 1);
        return;
    }
    const lxw_error result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr);
    if (result != LXW_NO_ERROR)
        xlsxWriterFail(QStringLiteral("Không ghi được ô %1:%2").arg(row + 1).arg(column + 1), result);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void XlsxWriter::Sheet::writeBool(int row, int column, bool value)
{
    const lxw_error result
        = worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr);
    if (result != LXW_NO_ERROR)
        xlsxWriterFail(QStringLiteral("Không ghi được ô %1:%2").arg(row + 1).arg(column + 1), result);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void XlsxWriter::Sheet::writeUtf8(int row, int column, const char *utf8, bool wrap)
{
    const lxw_error result = worksheet_write_string(
        m_sheet, lxw_row_t(row), lxw_col_t(column), utf8, wrap ? m_wrap : nullptr);
    if (result != LXW_NO_ERROR)
        xlsxWriterFail(QStringLiteral("Không ghi được ô %1:%2").arg(row + 1).arg(column + 1), result);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void XlsxWriter::Sheet::setDataColumnsWidth(double width)
{
    if (m_columns > 0)
        worksheet_set_column(m_sheet, 0, lxw_col_t(m_columns - 1), width, nullptr);
}

} // namespace vx
