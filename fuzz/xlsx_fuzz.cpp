// The XLSX reader given any workbook: it reads one or throws vx::FormatError,
// never crashes, trips a sanitizer, throws anything else (std::bad_alloc
// included: libFuzzer's -rss_limit_mb and -malloc_limit_mb catch a workbook
// that takes the memory) or hangs.
//
// An input is either the bytes of a file (first byte odd) or, to reach the
// XML readers past the zip's checksums, parts separated by a line "--part--"
// that are zipped here (stored): xl/workbook.xml, xl/_rels/workbook.xml.rels,
// xl/sharedStrings.xml, then xl/worksheets/sheet1.xml, sheet2.xml, ...
#include <QByteArray>
#include <QList>
#include <cstdint>

#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "support/zip_parts.h"

namespace {

QString partName(qsizetype i)
{
    switch (i) {
    case 0:
        return QStringLiteral("xl/workbook.xml");
    case 1:
        return QStringLiteral("xl/_rels/workbook.xml.rels");
    case 2:
        return QStringLiteral("xl/sharedStrings.xml");
    default:
        return QStringLiteral("xl/worksheets/sheet%1.xml").arg(i - 2);
    }
}

// The parts of a text (the lines between "--part--" lines) under their names.
QList<std::pair<QString, QByteArray>> partsOf(const QByteArray &text)
{
    QList<std::pair<QString, QByteArray>> parts { { partName(0), QByteArray() } };
    for (const QByteArray &line : text.split('\n')) {
        if (line == "--part--")
            parts.append({ partName(parts.size()), QByteArray() });
        else
            parts.last().second += line + '\n';
    }
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray bytes = data[0] & 1 ? rest : vx::test::zipParts(partsOf(rest), false);
    try {
        const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(bytes);
        qsizetype cells = 0;
        for (const vx::XlsxSheet &sheet : book.sheets)
            for (const QVariantList &row : sheet.rows)
                cells += row.size();
        (void)cells;
    } catch (const vx::FormatError &) {
    }
    return 0;
}
