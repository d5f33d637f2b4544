#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "support/child_run.h"
#include "support/db_test_support.h"
#include "support/zip_parts.h"
#include "made_workbooks.h"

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

namespace {

// What reading `bytes` ends in: the refusal's text (empty when it read), and
// what the reader had spent by then.
struct XrOutcome {
    QString refusal;
    vx::XlsxReadCost cost;
    vx::XlsxWorkbook book;
};

XrOutcome xrRead(const QByteArray &bytes)
{
    XrOutcome out;
    try {
        out.book = vx::XlsxWorkbook::fromBytes(bytes, &out.cost);
    } catch (const vx::FormatError &e) {
        out.refusal = e.message();
    }
    return out;
}

const QString kXrTooLarge = QString::fromUtf8("Tệp Excel quá lớn để đọc");
constexpr qint64 kXrKiB = 1024;
constexpr qint64 kXrMiB = 1024 * 1024;

} // namespace

// Small files that unpack into far more than any checklist or staff list:
// each is refused by the budget as soon as it is passed, never after reading
// everything it names (the cost spent stays within the bounds, and no part
// is parsed twice).
TEST(XlsxReader, WorkbooksPastTheBudgetAreRefusedWhenItIsPassed)
{
    using vx::XlsxWorkbook;
    const QByteArray noRows = R"(<cols><col min="1" max="1" width="9"/></cols>)";
    const QByteArray row = "<row><c><v>1</v></c></row>";
    struct Case {
        const char *what;
        QByteArray bytes;
        qint64 maxBytes; // unpacked before the refusal
        int maxParsed; // parts parsed before the refusal
    };
    const auto same = [](int) { return 1; };
    const auto own = [](int n) { return n; };
    MadePart inFormula { QByteArray("<worksheet xmlns=\"") + MadeSheetNs + "\"><sheetData><row><c><f>",
        "<x/>", "</f></c></row></sheetData></worksheet>", 0 };
    inFormula.size = inFormula.head.size() + inFormula.tail.size() + 2 * kXrMiB * 4;
    const QList<Case> cases {
        // The sheet entries alone are past the bound: no sheet part is read.
        { "4096 sheets naming one part of 128 KB without rows",
            madeWorkbook(4096, same, madeSheet(128 * kXrKiB, noRows)), 1 * kXrMiB, 2 },
        { "2048 parts of 256 KB", madeWorkbook(2048, own, madeSheet(256 * kXrKiB, noRows)), 1 * kXrMiB, 2 },
        // Refused from its stated size, before it is inflated.
        { "one part of 256 MB", madeWorkbook(1, same, madeSheet(256 * kXrMiB, row, true)), 1 * kXrMiB, 2 },
        // Within the sheet bound: the bytes, then the elements run out.
        { "200 parts of 1 MiB", madeWorkbook(200, own, madeSheet(kXrMiB, noRows)),
            XlsxWorkbook::MaxUnpackedBytes, int(2 + XlsxWorkbook::MaxUnpackedBytes / kXrMiB) },
        { "2 million elements outside rows", madeWorkbook(1, same, madeSheet(8 * kXrMiB, "<x/>")),
            9 * kXrMiB, 3 },
        { "2 million elements inside a cell's formula", madeWorkbook(1, same, inFormula), 9 * kXrMiB, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        EXPECT_LT(c.bytes.size(), 4 * kXrMiB); // what travels is small
        const XrOutcome read = xrRead(c.bytes);
        EXPECT_EQ(read.refusal, kXrTooLarge);
        EXPECT_LE(read.cost.unpackedBytes, c.maxBytes);
        EXPECT_LE(read.cost.unpackedBytes, XlsxWorkbook::MaxUnpackedBytes);
        EXPECT_LE(read.cost.elements, XlsxWorkbook::MaxElements);
        EXPECT_LE(read.cost.partsParsed, c.maxParsed);
    }
}

// Entities declared in the workbook would expand a few kilobytes into
// gigabytes of text: a part with a document type declaration is refused.
TEST(XlsxReader, APartWithADocumentTypeIsRefused)
{
    QByteArray value;
    for (int i = 0; i < 20000; ++i)
        value += "&a;";
    const QByteArray sheet = "<!DOCTYPE worksheet [<!ENTITY a \"" + QByteArray(4000, 'a')
        + "\">]><worksheet xmlns=\"" + MadeSheetNs + "\"><sheetData><row><c t=\"str\"><v>" + value
        + "</v></c></row></sheetData></worksheet>";
    const XrOutcome read = xrRead(madeWorkbook(1, [](int) { return 1; }, MadePart { sheet, " ", "", sheet.size() }));
    EXPECT_TRUE(read.refusal.contains("DTD")) << read.refusal.toStdString();
    EXPECT_TRUE(read.book.sheets.isEmpty());
}

// Sheets that name one part share its rows, read once.
TEST(XlsxReader, APartNamedByManySheetsIsParsedOnce)
{
    const auto same = [](int) { return 1; };
    const XrOutcome read = xrRead(madeWorkbook(
        vx::XlsxWorkbook::MaxSheets, same, madeSheet(64 * kXrKiB, R"(<row><c t="str"><v>x</v></c></row>)", true)));
    ASSERT_EQ(read.refusal, "");
    EXPECT_EQ(read.cost.partsParsed, 3); // relationships, workbook, the sheet part
    ASSERT_EQ(read.book.sheets.size(), vx::XlsxWorkbook::MaxSheets);
    for (const vx::XlsxSheet &sheet : read.book.sheets) {
        EXPECT_GT(sheet.rowCount(), 1000);
        EXPECT_EQ(sheet.cell(sheet.rowCount() - 1, 0).toString(), "x");
    }
    EXPECT_EQ(read.book.sheets.last().name, QString("S%1").arg(vx::XlsxWorkbook::MaxSheets));
    // One sheet past the bound is refused.
    EXPECT_EQ(xrRead(madeWorkbook(vx::XlsxWorkbook::MaxSheets + 1, same, madeSheet(1, " "))).refusal,
        kXrTooLarge);
}

// The bounds leave room for a checklist of 45,000 tasks (ten columns) and a
// staff list of 110,000 salary lines (four).
TEST(XlsxReader, LargeChecklistsAndStaffListsStillRead)
{
    const auto sharedRow = [](int columns) -> QByteArray {
        QByteArray row = "<row>";
        for (int c = 0; c < columns; ++c)
            row += "<c t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
        return row + "</row>";
    };
    QByteArray strings = QByteArray("<sst xmlns=\"") + MadeSheetNs + "\">";
    for (int c = 0; c < 10; ++c)
        strings += "<si><t>" + QByteArray::number(c) + " Tòa nhà VX Tower, sảnh chính</t></si>";
    strings += "</sst>";
    const struct {
        int rows;
        int columns;
    } sizes[] = { { 45000, 10 }, { 110000, 4 } };
    for (const auto &[rows, columns] : sizes) {
        SCOPED_TRACE(rows);
        const QByteArray row = sharedRow(columns);
        const XrOutcome read = xrRead(madeWorkbook(1, [](int) { return 1; },
            madeFills(rows, row, true), { { "xl/sharedStrings.xml", strings } }));
        ASSERT_EQ(read.refusal, "");
        const vx::XlsxSheet &sheet = read.book.sheets.at(0);
        EXPECT_EQ(sheet.rowCount(), rows);
        EXPECT_EQ(sheet.cell(rows - 1, columns - 1).toString(),
            QString::number(columns - 1) + QString::fromUtf8(" Tòa nhà VX Tower, sảnh chính"));
    }
}

namespace {

// The sheet of MadeCell with `count` attributes on its row, or with `count`
// namespace declarations in scope.
QByteArray xrAttributes(int count)
{
    return madeSheetXml("<row" + madeTimes(count - 1, R"( a%="1")") + R"( r="1"><c><v>1</v></c></row>)");
}
QByteArray xrDeclarations(int count)
{
    return madeSheetXml(MadeCell + "<p1:x/>", madeTimes(count - 1, R"( xmlns:p%="u")"));
}

} // namespace

// Workbooks of a few hundred kilobytes at most whose cost the element count
// does not see: the markup the toolkit's reader is slow or greedy on is
// refused before that reader parses the part, and a relationship target of
// many steps is resolved in one pass. Each bound reads, one past it does not.
TEST(XlsxReader, MarkupTheElementCountDoesNotSeeIsRefusedBeforeItIsParsed)
{
    using vx::XlsxWorkbook;
    QList<MadeMarkupCase> cases = madeMarkupWorkbooks();
    cases += {
        { "MaxAttributes on one row", madeOneSheet(xrAttributes(XlsxWorkbook::MaxAttributes)), {} },
        { "one attribute more", madeOneSheet(xrAttributes(XlsxWorkbook::MaxAttributes + 1)), kXrTooLarge },
        { "MaxNamespaces in scope", madeOneSheet(xrDeclarations(XlsxWorkbook::MaxNamespaces)), {} },
        { "one declaration more", madeOneSheet(xrDeclarations(XlsxWorkbook::MaxNamespaces + 1)),
            kXrTooLarge },
        { "MaxDepth levels", madeOneSheet(madeNested(XlsxWorkbook::MaxDepth)), {} },
        { "one level more", madeOneSheet(madeNested(XlsxWorkbook::MaxDepth + 1)), kXrTooLarge },
    };
    for (const MadeMarkupCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        EXPECT_LT(c.bytes.size(), 512 * kXrKiB); // what travels is small
        const XrOutcome read = xrRead(c.bytes);
        EXPECT_EQ(read.refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(read.book.sheets.size(), 1);
            EXPECT_EQ(read.book.sheets[0].cell(0, 0), QVariant(qlonglong(1)));
        } else {
            EXPECT_EQ(read.cost.elements, MadeOneSheetHeadElements);
            EXPECT_EQ(read.cost.partsParsed, 3);
        }
    }
}

// What the scan must let through reads: the text "<!DOCTYPE" in a comment
// or a CDATA section, a part in UTF-16 that declares it, and relationship
// targets with "." and ".." steps or from the archive's root.
TEST(XlsxReader, MarkupWithinTheBoundsReads)
{
    const QString house = QString::fromUtf8("Tòa nhà <!DOCTYPE x>");
    const QByteArray inlineCell
        = "<row><c t=\"inlineStr\"><is><t><![CDATA[" + house.toUtf8() + "]]></t></is></c></row>";
    const QString utf16Sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
        + QString::fromUtf8(madeSheetXml(inlineCell));
    QByteArray utf16("\xff\xfe");
    for (const QChar unit : utf16Sheet)
        utf16 += char(unit.unicode() & 0xff), utf16 += char(unit.unicode() >> 8);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        { "CDATA and a comment", madeOneSheet("<!-- <!DOCTYPE x> -->" + madeSheetXml(inlineCell)) },
        { "UTF-16", madeOneSheet(utf16) },
        { "a step .", madeOneSheet(madeSheetXml(inlineCell), "./worksheets/s1.xml") },
        { "steps ..", madeOneSheet(madeSheetXml(inlineCell), "../xl/worksheets/../worksheets/s1.xml") },
        { "from the root", madeOneSheet(madeSheetXml(inlineCell), "/xl/worksheets/s1.xml") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const XrOutcome read = xrRead(c.bytes);
        ASSERT_EQ(read.refusal, "");
        ASSERT_EQ(read.book.sheets.size(), 1);
        EXPECT_EQ(read.book.sheets[0].cell(0, 0).toString(), house);
    }
}
