/*
 * Edits finished PDF files at the byte level, without a PDF library. One function adds a single
 * bookmark by appending an incremental update: it reads the last trailer, follows it to the
 * catalog and the page tree, then writes new objects, a cross-reference section and a trailer
 * behind the untouched original bytes. The other rewrites page boxes in memory without changing
 * the length, so recorded offsets stay valid.
 */
#include "core/pdf_outline.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

namespace vx::pdf {

namespace {

// The dictionary of object `number` (the text between its first "<<" and the
// last ">>" before "endobj"), or empty when it is not found. An object given
// again by a later update is read from its last definition.
QByteArray objectDictionary(const QByteArray &pdf, int number)
{
    const QRegularExpression header(QStringLiteral("(?:^|[\\r\\n])%1 0 obj\\b").arg(number));
    qsizetype start = -1;
    // Latin-1 maps each byte to one character, so match positions are also byte offsets into
    // `pdf`.
    for (auto it = header.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        start = it.next().capturedEnd();
    if (start < 0)
        return {};
    const qsizetype end = pdf.indexOf("endobj", start);
    if (end < 0)
        return {};
    const qsizetype open = pdf.indexOf("<<", start);
    const qsizetype close = pdf.lastIndexOf(">>", end);
    if (open < 0 || open > end || close < open)
        return {};
    return pdf.mid(open + 2, close - open - 2);
}

// Reads an indirect reference such as "/Root 5 0 R" as 5. It gives -1 when the key is absent or
// the generation isn't 0; looking up object -1 then finds nothing.
int reference(const QByteArray &dictionary, const char *key)
{
    const QRegularExpression pattern(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    const auto match = pattern.match(QString::fromLatin1(dictionary));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A text string in UTF-16BE with its byte-order mark, written in hex so that no
// character of the title needs escaping.
QByteArray textString(const QString &text)
{
    // Each UTF-16 unit takes four hex digits: "A" gives <FEFF0041>.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Entries must be exactly 20 bytes, since readers find them by multiplication.
QByteArray xrefLine(qsizetype offset)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

} // namespace

bool addOutlineEntry(const QString &path, const QString &title)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = file.readAll();
    file.close();

    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return false;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(QString::fromLatin1(trailer));
    const auto previous =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startxrefAt)));
    const int root = reference(trailer, "Root");
    const int info = reference(trailer, "Info");
    if (!size.hasMatch() || !previous.hasMatch() || root < 0)
        return false;
    const QByteArray catalog = objectDictionary(pdf, root);
    // An existing outline is left alone, so a second call on the same file returns false.
    if (catalog.isEmpty() || catalog.contains("/Outlines"))
        return false;
    const QByteArray pages = objectDictionary(pdf, reference(catalog, "Pages"));
    const auto firstKid =
        QRegularExpression(QStringLiteral("/Kids\\s*\\[\\s*(\\d+)\\s+0\\s+R")).match(QString::fromLatin1(pages));
    if (!firstKid.hasMatch())
        return false;

    // /Size is one past the highest object number, so it is the first free one: with /Size 12 the
    // new objects are 12 and 13, and the new /Size is 14.
    const int outlines = size.captured(1).toInt();
    const int item = outlines + 1;
    QByteArray update;
    if (!pdf.endsWith('\n'))
        update += '\n';
    // Offsets count from the start of the whole file, including the newline that may have been put
    // first in `update`. Each must be taken just before its object is appended.
    const qsizetype base = pdf.size();
    const auto at = [&] { return base + update.size(); };

    const qsizetype outlinesAt = at();
    update += QByteArray::number(outlines) + " 0 obj\n<<\n/Type /Outlines\n/First " + QByteArray::number(item)
              + " 0 R\n/Last " + QByteArray::number(item) + " 0 R\n/Count 1\n>>\nendobj\n";
    const qsizetype itemAt = at();
    update += QByteArray::number(item) + " 0 obj\n<<\n/Title " + textString(title) + "\n/Parent "
              + QByteArray::number(outlines) + " 0 R\n/Dest [" + firstKid.captured(1).toLatin1()
              + " 0 R /XYZ null null null]\n>>\nendobj\n";
    // The catalog keeps its number and all its entries; this later definition replaces the earlier
    // one.
    const qsizetype catalogAt = at();
    update += QByteArray::number(root) + " 0 obj\n<<" + catalog + "\n/Outlines " + QByteArray::number(outlines)
              + " 0 R\n>>\nendobj\n";

    const qsizetype xrefAt = at();
    update += "xref\n0 1\n0000000000 65535 f \n";
    update += QByteArray::number(root) + " 1\n" + xrefLine(catalogAt);
    update += QByteArray::number(outlines) + " 2\n" + xrefLine(outlinesAt) + xrefLine(itemAt);
    update += "trailer\n<<\n/Size " + QByteArray::number(item + 1) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
    if (info >= 0)
        update += "/Info " + QByteArray::number(info) + " 0 R\n";
    // /Prev chains to the earlier table, through which all unchanged objects are still found.
    update += "/Prev " + previous.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt)
              + "\n%%EOF\n";

    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(update) == update.size();
    file.close();
    // After a short write the file is cut back to its original length.
    if (!written)
        file.resize(base);
    return written;
}

QByteArray withExactPageBox(QByteArray pdf, QSizeF size, int decimals)
{
    const QByteArray key = "/MediaBox [";
    const auto number = [decimals](qreal v) {
        QByteArray t = QByteArray::number(v, 'f', decimals);
        // Trailing zeros go only after a point: "842.00" becomes "842", while "100" stays.
        while (t.contains('.') && t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
        return t;
    };
    const QByteArray exact = "0 0 " + number(size.width()) + ' ' + number(size.height());
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + key.size())) {
        const qsizetype from = at + key.size();
        const qsizetype to = pdf.indexOf(']', from);
        if (to < 0)
            break;
        const qsizetype room = to - from;
        // A box too short for the exact numbers keeps its old text, because growing it would shift
        // every later object.
        if (exact.size() > room)
            continue;
        const QByteArray padded = exact + QByteArray(room - exact.size(), ' ');
        pdf.replace(from, room, padded);
    }
    return pdf;
}

} // namespace vx::pdf
