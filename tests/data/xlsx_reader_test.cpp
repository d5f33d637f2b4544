#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "support/child_run.h"
#include "support/db_test_support.h"
#include "support/zip_parts.h"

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

namespace {

const char *const kXrWorksheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook written by hand: `entries` sheets in xl/workbook.xml, the n-th
// naming relationship rId<n + 1>, each relationship its own part or, with
// `sharedPart`, every entry the one part xl/worksheets/s.xml.
QByteArray xrWorkbook(const QList<QByteArray> &sheetData, int entries = -1, bool sharedPart = false)
{
    if (entries < 0)
        entries = int(sheetData.size());
    QByteArray sheets, rels;
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        const QByteArray part = sharedPart ? QByteArray("s") : QByteArray("s" + n);
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/" + part
            + ".xml\" Type=\"x\"/>";
    }
    QList<std::pair<QString, QByteArray>> parts {
        { "xl/workbook.xml",
            QByteArray("<workbook xmlns=\"") + kXrWorksheetNs
                + "\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships\"><sheets>"
                + sheets + "</sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                + rels + "</Relationships>" },
    };
    for (qsizetype i = 0; i < sheetData.size(); ++i)
        parts.append({ sharedPart ? QStringLiteral("xl/worksheets/s.xml")
                                  : QStringLiteral("xl/worksheets/s%1.xml").arg(i + 1),
            QByteArray("<worksheet xmlns=\"") + kXrWorksheetNs + "\"><sheetData>" + sheetData[i]
                + "</sheetData></worksheet>" });
    return vx::test::zipParts(parts);
}

} // namespace

TEST(XlsxReader, InlineStringsAndRejectedInput)
{
    // Inline strings, cells without references, a formula string.
    const QByteArray bytes = xrWorkbook(
        { R"(<row r="1"><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><r><t>b</t></r><r><t>c</t></r></is></c></row>)"
          R"(<row r="3"><c r="C3" t="str"><v>=x</v></c><c r="D3"><v>1E3</v></c></row>)" });
    const auto book = vx::XlsxWorkbook::fromBytes(bytes);
    const auto &s = book.sheets.at(0);
    EXPECT_EQ(s.cell(0, 0).toString(), "a");
    EXPECT_EQ(s.cell(0, 1).toString(), "bc");
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cell(2, 2).toString(), "=x");
    EXPECT_EQ(s.cell(2, 3).toDouble(), 1000.0);

    EXPECT_THROW(vx::XlsxWorkbook::fromBytes("PK not really"), vx::FormatError);
    EXPECT_THROW(vx::XlsxWorkbook::fromBytes(QByteArray()), vx::FormatError);
}

TEST(XlsxReader, RowNumbersPastTheirRangeAreRefused)
{
    for (const char *r :
        { "-2147483648", "-1", "0", "1048577", "2147483648", "99999999999999999999", "x", "1.5" }) {
        SCOPED_TRACE(r);
        const QByteArray bytes
            = xrWorkbook({ QByteArray("<row r=\"") + r + "\"><c><v>1</v></c></row>" });
        EXPECT_THROW(vx::XlsxWorkbook::fromBytes(bytes), vx::FormatError);
    }
    const auto last = vx::XlsxWorkbook::fromBytes(
        xrWorkbook({ R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)" }));
    EXPECT_EQ(last.sheets.at(0).rowCount(), 1048576);
    EXPECT_EQ(last.sheets.at(0).cell(1048575, 16383).toLongLong(), 7);
}

// A few kilobytes that name a million rows many times, or a cell at the last
// column in every row, are refused as a workbook that cannot be read, not
// read until the memory runs out (std::bad_alloc, which no caller expects).
TEST(XlsxReader, AWorkbookThatWouldTakeTheMemoryIsRefused)
{
    const vx::test::ChildResult child
        = vx::test::runTestInChild(QStringLiteral("XlsxReaderChild.BoundedWorkbooks"));
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
}

TEST(XlsxReaderChild, BoundedWorkbooks)
{
    if (!vx::test::inChildRun())
        GTEST_SKIP() << "runs in the child of AWorkbookThatWouldTakeTheMemoryIsRefused";
    vx::test::limitAddressSpace(qint64(3) << 30);
    const QByteArray lastRow = R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row>)";
    const QByteArray everySheet = xrWorkbook({ lastRow }, 400, true);
    EXPECT_LT(everySheet.size(), 8000);
    EXPECT_THROW(vx::XlsxWorkbook::fromBytes(everySheet), vx::FormatError);
    QByteArray wide;
    for (int r = 1; r <= 20000; ++r)
        wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r)
            + "\"><v>1</v></c></row>";
    EXPECT_THROW(vx::XlsxWorkbook::fromBytes(xrWorkbook({ wide })), vx::FormatError);
    EXPECT_THROW(
        vx::XlsxWorkbook::fromBytes(xrWorkbook({ "<row/>" }, 5000, true)), vx::FormatError);
    // Within the bounds the same shapes read.
    EXPECT_EQ(vx::XlsxWorkbook::fromBytes(xrWorkbook({ lastRow }, 3, true)).sheets.size(), 3);
}
