#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

#include "core/errors.h"
#include "core/export_folder.h"
#include "core/xlsx_reader.h"
#include "core/xlsx_writer.h"
#include "support/test_env.h"

namespace {

class ExportStagingTest : public vx::test::AppTest {
protected:
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Everything in the export folder but the named files.
    static QStringList leftovers(const QStringList &expected)
    {
        QStringList names = QDir(vx::exports::folder())
                                .entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &e : expected)
            names.removeAll(e);
        return names;
    }
};

// A failing export leaves the last good file byte for byte, whichever writer
// failed, and leaves no half-written file behind.
TEST_F(ExportStagingTest, AFailedExportLeavesThePreviousFileAsItWas)
{
    const QString name = QStringLiteral("cham_cong_T5.xlsx");
    const QString path = vx::exports::reserveNew(name);
    {
        vx::XlsxWriter book(path);
        book.addSheet(QStringLiteral("Tháng")).appendRow({ QStringLiteral("Ngày"), 12 });
        book.close();
    }
    const QByteArray good = bytesOf(path);
    ASSERT_FALSE(good.isEmpty());

    // Reserving the name again touches nothing.
    EXPECT_EQ(vx::exports::reserveNew(name), path);
    EXPECT_EQ(bytesOf(path), good);

    // A text over a cell's limit fails the workbook half way.
    EXPECT_THROW(
        {
            vx::XlsxWriter book(path);
            auto &sheet = book.addSheet(QStringLiteral("Tháng"));
            sheet.appendRow({ QString(40000, QLatin1Char('x')) });
            book.close();
        },
        vx::Error);
    EXPECT_EQ(bytesOf(path), good);

    // A device writer that never commits.
    {
        vx::exports::StagedFile staged(name);
        staged.file()->write("một nửa");
    }
    EXPECT_EQ(bytesOf(path), good);
    EXPECT_EQ(leftovers({ name }), QStringList());

    // A committed one replaces it.
    {
        vx::exports::StagedFile staged(name);
        staged.file()->write("mới");
        EXPECT_EQ(staged.commit(), path);
    }
    EXPECT_EQ(bytesOf(path), QByteArray("mới"));
    EXPECT_EQ(vx::exports::writeNew(name, "lần nữa"), path);
    EXPECT_EQ(bytesOf(path), QByteArray("lần nữa"));
    EXPECT_EQ(leftovers({ name }), QStringList());
}

// A number that is not finite never reaches a workbook cell: it stays empty.
TEST_F(ExportStagingTest, NonFiniteNumbersLeaveTheirCellEmpty)
{
    const QString path = vx::exports::reserveNew(QStringLiteral("so.xlsx"));
    vx::XlsxWriter book(path);
    auto &sheet = book.addSheet(QStringLiteral("Số"));
    sheet.appendRow({ std::numeric_limits<double>::quiet_NaN(), 1.5,
        std::numeric_limits<double>::infinity() });
    sheet.writeNumber(1, 0, -std::numeric_limits<double>::infinity());
    book.close();
    const vx::XlsxWorkbook read = vx::XlsxWorkbook::fromBytes(bytesOf(path));
    ASSERT_EQ(read.sheets.size(), 1);
    const vx::XlsxSheet &cells = read.sheets.first();
    EXPECT_FALSE(cells.cell(0, 0).isValid());
    EXPECT_EQ(cells.cell(0, 1).toDouble(), 1.5);
    EXPECT_FALSE(cells.cell(0, 2).isValid());
    EXPECT_FALSE(cells.cell(1, 0).isValid());
}

} // namespace
