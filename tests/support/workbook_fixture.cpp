// makeWorkbook (support/db_test_support.h) on its own: only the executables
// that make fixture workbooks link libxlsxwriter, the rest of the suite
// loads it as the program does, with the first export.

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include "support/db_test_support.h"

namespace vx::test {

// Writes a real file, as the library is given a path, and returns its bytes before the temporary
// folder is deleted with dir.
QByteArray makeWorkbook(const QList<QList<QVariantList>> &sheets, const QStringList &names)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    for (int s = 0; s < sheets.size(); ++s) {
        // Sheets beyond the names are numbered from 1: three sheets with one name "A" become A,
        // Sheet2, Sheet3.
        const QByteArray name
            = (s < names.size() ? names[s] : QStringLiteral("Sheet%1").arg(s + 1)).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        for (int r = 0; r < sheets[s].size(); ++r) {
            const QVariantList &row = sheets[s][r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                const auto rr = lxw_row_t(r);
                const auto cc = lxw_col_t(c);
                switch (v.metaType().id()) {
                // An invalid QVariant leaves its cell unwritten but still takes its column: "a",
                // invalid, 3 fills A and C.
                case QMetaType::UnknownType:
                    break;
                case QMetaType::QString:
                    worksheet_write_string(ws, rr, cc, v.toString().toUtf8().constData(), nullptr);
                    break;
                case QMetaType::Bool:
                    worksheet_write_boolean(ws, rr, cc, v.toBool(), nullptr);
                    break;
                case QMetaType::QDate: {
                    const QDate d = v.toDate();
                    lxw_datetime dt = { d.year(), d.month(), d.day(), 0, 0, 0 };
                    // A workbook stores a date as a number; the format is what marks it as a date.
                    worksheet_write_datetime(ws, rr, cc, &dt, dateFmt);
                    break;
                }
                default:
                    worksheet_write_number(ws, rr, cc, v.toDouble(), nullptr);
                }
            }
        }
    }
    // The file is written only here, so it must be closed before it is read. Closing also frees
    // the workbook with its sheets and formats.
    if (workbook_close(wb) != LXW_NO_ERROR)
        return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace vx::test
