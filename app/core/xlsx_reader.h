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

// What one read spent, kept up to date while it runs (so that it also tells
// how far a refused workbook got).
struct XlsxReadCost {
    qint64 unpackedBytes = 0; // parts inflated, all parts together
    qint64 elements = 0; // XML elements read, every part and every depth
    int partsParsed = 0; // XML parts parsed, each at most once
};

struct XlsxWorkbook {
    // What a workbook may cost before it is refused as too large ("Tệp Excel
    // quá lớn để đọc"). The workbooks come from outside (the storage bucket, a
    // picked file), and a few kilobytes can unpack into gigabytes or name
    // one part thousands of times. Sized from the largest workbooks the
    // program reads, the checklist (ten columns) and the staff salary lines
    // (four): room for some 45,000 tasks or 110,000 salary lines as
    // spreadsheet programs write them (about 350 and 150 bytes, 21 and 9
    // elements a row), refused in well under a second when passed.
    static constexpr qint64 MaxUnpackedBytes = qint64(16) * 1024 * 1024;
    static constexpr qint64 MaxElements = qint64(1024) * 1024;
    // Row and cell slots held, the empty ones before a present one included
    // (a cell at the last row of a sheet holds a million rows).
    static constexpr qint64 MaxRows = qint64(2) * 1024 * 1024;
    static constexpr qint64 MaxCells = qint64(1024) * 1024;
    static constexpr int MaxSheets = 256;
    // What one element may ask of the XML reader beyond its count: the
    // toolkit compares each attribute with every one before it on the same
    // element, looks each prefixed name up through every namespace
    // declaration in scope, and keeps every open element. A part is refused
    // before it is parsed when one element has more attributes (its namespace
    // declarations included) than MaxAttributes, when more declarations than
    // MaxNamespaces are in scope at once or elements nest deeper than
    // MaxDepth. Spreadsheet programs write at most some twenty attributes on
    // an element, a dozen declarations and ten levels.
    static constexpr int MaxAttributes = 64;
    static constexpr int MaxNamespaces = 32;
    static constexpr int MaxDepth = 256;

    QList<XlsxSheet> sheets;

    // Throws vx::FormatError when the bytes are not a readable workbook or
    // would cost more than the bounds above. Touches no object but its own:
    // it may run on any thread. `cost`, when given, is filled as the read goes.
    static XlsxWorkbook fromBytes(const QByteArray &bytes, XlsxReadCost *cost = nullptr);
};

} // namespace vx
