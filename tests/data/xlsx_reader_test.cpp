#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "support/db_test_support.h"

using namespace vx::test;

TEST(XlsxReader, ReadsSheetsInOrderWithTypedCells)
{
    const QByteArray bytes = makeWorkbook(
        {
            {{"Tên", "Số", "Thập phân", "Ngày", "Đúng"},
             {QString::fromUtf8("Nước lau kính"), qlonglong(12), 12.5, QDate(2024, 1, 1), true},
             {},
             {QVariant(), QVariant(), -3.25}},
            {{"x"}},
        },
        {"Dữ liệu", "Khác"});
    const auto book = vx::XlsxWorkbook::fromBytes(bytes);
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets[0].name, QString::fromUtf8("Dữ liệu"));
    EXPECT_EQ(book.sheets[1].name, QString::fromUtf8("Khác"));
    const auto &s = book.sheets[0];
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.cell(0, 0).toString(), QString::fromUtf8("Tên"));
    EXPECT_EQ(s.cell(1, 0).toString(), QString::fromUtf8("Nước lau kính"));
    EXPECT_EQ(s.cell(1, 1).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(s.cell(1, 1).toLongLong(), 12);
    EXPECT_EQ(s.cell(1, 2).metaType().id(), QMetaType::Double);
    EXPECT_EQ(s.cell(1, 2).toDouble(), 12.5);
    EXPECT_EQ(s.cell(1, 3).toLongLong(), 45292); // a date cell is its serial number
    EXPECT_EQ(s.cell(1, 4).metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(s.rows[2].isEmpty());
    EXPECT_FALSE(s.cell(3, 0).isValid());
    EXPECT_EQ(s.cell(3, 2).toDouble(), -3.25);
    EXPECT_FALSE(s.cell(9, 9).isValid());
}

TEST(XlsxReader, InlineStringsAndRejectedInput)
{
    // A minimal workbook written by hand: inline strings, cells without
    // references, a formula string.
    const QByteArray sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><r><t>b</t></r><r><t>c</t></r></is></c></row>)"
        R"(<row r="3"><c r="C3" t="str"><v>=x</v></c><c r="D3"><v>1E3</v></c></row>)"
        R"(</sheetData></worksheet>)";
    QTemporaryDir dir;
    const QString zipPath = dir.filePath("h.xlsx");
    {
        QDir(dir.path()).mkpath("src/xl/_rels");
        QDir(dir.path()).mkpath("src/xl/worksheets");
        auto write = [&](const QString &name, const QByteArray &data) {
            QFile f(dir.filePath("src/" + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write("xl/workbook.xml",
              R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        write("xl/_rels/workbook.xml.rels",
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/s.xml" Type="x"/></Relationships>)");
        write("xl/worksheets/s.xml", sheet);
        QProcess zip;
        zip.setWorkingDirectory(dir.filePath("src"));
        zip.start("python3", {"-c", "import zipfile,os,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                    "for r,_,fs in os.walk('.'):\n  [z.write(os.path.join(r,f)) for f in fs]\nz.close()",
                              zipPath});
        ASSERT_TRUE(zip.waitForFinished());
    }
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto book = vx::XlsxWorkbook::fromBytes(f.readAll());
    const auto &s = book.sheets.at(0);
    EXPECT_EQ(s.cell(0, 0).toString(), "a");
    EXPECT_EQ(s.cell(0, 1).toString(), "bc");
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cell(2, 2).toString(), "=x");
    EXPECT_EQ(s.cell(2, 3).toDouble(), 1000.0);

    EXPECT_THROW(vx::XlsxWorkbook::fromBytes("PK not really"), vx::FormatError);
    EXPECT_THROW(vx::XlsxWorkbook::fromBytes(QByteArray()), vx::FormatError);
}
