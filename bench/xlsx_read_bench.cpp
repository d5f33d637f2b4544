// How long the XLSX reader takes on the two workbooks the program reads, on
// large ones within its bounds, and how soon it refuses small files that
// would unpack far past them or whose markup would cost more than their
// elements show. Each line: the file's size, the best of three reads (wall
// and CPU time), what the read spent and how it ended.
#include <QFile>
#include <cstdio>

#include "bench_time.h"
#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "data/made_workbooks.h"

namespace {

using vx::test::MadePart;
using vx::test::madeFills;
using vx::test::madeSheet;
using vx::test::madeWorkbook;

// The source directory is fixed at compile time, so the working directory does not matter. A file
// that cannot be opened gives empty bytes and shows up as 0.0 KB in its line.
QByteArray fileBytes(const char *path)
{
    QFile f(QStringLiteral(VX_SOURCE_DIR "/") + QString::fromUtf8(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void measure(const char *what, const QByteArray &bytes)
{
    // Kept outside the timed function and filled through a pointer, so the cost can still be
    // printed when the read ends in an exception and returns no workbook.
    vx::XlsxReadCost cost;
    QString ending;
    // The CPU time has its own minimum, so it may come from another run than the best wall time
    // beside it.
    double cpuMs = 1e300;
    const double ms = vx::bench::bestMs(3, [&] {
        const double cpuStart = vx::bench::threadCpuMs();
        // Only a FormatError counts as a refusal and is timed like a result; any other exception
        // is not caught here.
        try {
            const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(bytes, &cost);
            qsizetype rows = 0;
            for (const vx::XlsxSheet &sheet : book.sheets)
                rows += sheet.rowCount();
            ending = QStringLiteral("read, %1 sheets, %2 rows").arg(book.sheets.size()).arg(rows);
        } catch (const vx::FormatError &e) {
            ending = QStringLiteral("refused: ") + e.message();
        }
        // Placed after the catch so that refused reads are measured as well.
        cpuMs = std::min(cpuMs, vx::bench::threadCpuMs() - cpuStart);
    });
    std::printf("%-52s %8.1f KB %9.1f ms (CPU %9.1f ms)  unpacked %6.1f MB, %8lld elements, %4d parts "
                "parsed; %s\n",
        what, double(bytes.size()) / 1024, ms, cpuMs, double(cost.unpackedBytes) / (1024 * 1024),
        static_cast<long long>(cost.elements), cost.partsParsed, ending.toUtf8().constData());
}

} // namespace

int main()
{
    constexpr qint64 KiB = 1024, MiB = 1024 * 1024;
    // These map a sheet's number to the part it names: with same, every sheet names part 1; with
    // own, sheet n names part n.
    const auto same = [](int) { return 1; };
    const auto own = [](int n) { return n; };
    const QByteArray noRows = R"(<cols><col min="1" max="1" width="9"/></cols>)";

    measure("checklist_data.xlsx (assets)", fileBytes("assets/data/checklist_data.xlsx"));
    measure("staff_data.xlsx (demo backend)", fileBytes("tools/demo_backend/data/staff_data.xlsx"));

    // A cell of type "s" holds an index into the shared strings, not text. Two columns give cells
    // with the values 0 and 1.
    const auto sharedRow = [](int columns) -> QByteArray {
        QByteArray row = "<row>";
        for (int c = 0; c < columns; ++c)
            row += "<c t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
        return row + "</row>";
    };
    QByteArray strings = QByteArray("<sst xmlns=\"") + vx::test::MadeSheetNs + "\">";
    // Ten strings cover the indexes 0 to 9 used by the widest row below; a wider row needs more
    // entries here.
    for (int c = 0; c < 10; ++c)
        strings += "<si><t>" + QByteArray::number(c) + " Tòa nhà VX Tower</t></si>";
    strings += "</sst>";
    const QList<std::pair<QString, QByteArray>> shared { { "xl/sharedStrings.xml", strings } };
    const QByteArray task = sharedRow(10), line = sharedRow(4);
    // This makes 450,000 cells and the staff list 440,000, so the two differ mainly in how many
    // rows hold them.
    measure("checklist of 45,000 tasks", madeWorkbook(1, same, madeFills(45000, task, true), shared));
    measure("staff list of 110,000 salary lines",
        madeWorkbook(1, same, madeFills(110000, line, true), shared));

    // The part is 128 KB, but unpacking it again for each of the 4,096 sheets would come to 512
    // MB.
    measure("4096 sheets naming one 128 KB part without rows",
        madeWorkbook(4096, same, madeSheet(128 * KiB, noRows)));
    // Also 512 MB in total, this time spread over parts that are each small.
    measure("2048 parts of 256 KB", madeWorkbook(2048, own, madeSheet(256 * KiB, noRows)));
    measure("one part of 256 MB", madeWorkbook(1, same, madeSheet(256 * MiB, "<row><c><v>1</v></c></row>", true)));
    measure("200 parts of 1 MiB without rows", madeWorkbook(200, own, madeSheet(MiB, noRows)));
    // The same amount of text as the line before but with no markup in the filler, which separates
    // the cost of bytes from that of elements.
    measure("200 parts of 1 MiB of blanks", madeWorkbook(200, own, madeSheet(MiB, "        ")));
    // The filler is 4 bytes long, so 8 MiB hold 2,097,152 elements; the 6-byte empty row below
    // needs 12 MiB for the same number.
    measure("2 million elements outside rows", madeWorkbook(1, same, madeSheet(8 * MiB, "<x/>")));
    measure("2 million empty rows", madeWorkbook(1, same, madeSheet(12 * MiB, "<row/>", true)));
    for (const vx::test::MadeMarkupCase &c : vx::test::madeMarkupWorkbooks())
        measure(c.what, c.bytes);
    return 0;
}
