#pragma once

// Reads XLSX workbooks from bytes: the sheets in workbook order, each as rows
// of cells. A cell is a QVariant: invalid when the cell is absent or empty,
// QString for text (shared, inline or formula strings), qlonglong for a
// number written without fraction or exponent, double for any other number
// (date-formatted cells are plain numbers: styles are not read), bool for a
// boolean cell; an error cell gives its text ("#N/A").

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace vx {

struct XlsxSheet {
    QString name;
    // rows[r][c]; rows and cells missing in the file are invalid QVariants,
    // rows are only as long as their last present cell.
    QList<QVariantList> rows;

    int rowCount() const { return int(rows.size()); }
    QVariant cell(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
};

struct XlsxWorkbook {
    QList<XlsxSheet> sheets;

    // Throws vx::FormatError when the bytes are not a readable workbook.
    static XlsxWorkbook fromBytes(const QByteArray &bytes);
};

} // namespace vx
