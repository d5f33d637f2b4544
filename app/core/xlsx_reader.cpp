#include "core/xlsx_reader.h"

#include <array>
#include <cmath>
#include <cstring>

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <zip.h>

#include "core/errors.h"

namespace vx {

namespace {

const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

constexpr int kLastRow = 1048575; // 0-based, the last row a sheet has

[[noreturn]] void tooLarge()
{
    throw FormatError(QStringLiteral("Tệp Excel quá lớn để đọc"));
}

// What one read has spent, against the workbook's bounds: every amount is
// charged before the work it pays for, so a workbook is refused as soon as it
// asks for more, not after.
struct Budget {
    XlsxReadCost &cost;
    qint64 rows = 0;
    qint64 cells = 0;

    static void spend(qint64 &spent, qint64 amount, qint64 bound)
    {
        if (amount > bound - spent)
            tooLarge();
        spent += amount;
    }
    void bytes(qint64 amount) { spend(cost.unpackedBytes, amount, XlsxWorkbook::MaxUnpackedBytes); }
    void element() { spend(cost.elements, 1, XlsxWorkbook::MaxElements); }
    void rowSlots(qint64 amount) { spend(rows, amount, XlsxWorkbook::MaxRows); }
    void cellSlots(qint64 amount) { spend(cells, amount, XlsxWorkbook::MaxCells); }
};

class Archive {
public:
    explicit Archive(const QByteArray &bytes) : m_bytes(bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (!src) {
            zip_error_fini(&error);
            throw FormatError(QStringLiteral("Không đọc được tệp Excel"));
        }
        m_zip = zip_open_from_source(src, ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_source_free(src);
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw FormatError(QStringLiteral("Không đọc được tệp Excel: ") + text);
        }
        zip_error_fini(&error);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    QByteArray read(const QString &name, Budget &budget) const
    {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw FormatError(QStringLiteral("Tệp Excel thiếu phần ") + name);
        // Its size as the archive states it: never more is inflated.
        if (st.size > zip_uint64_t(XlsxWorkbook::MaxUnpackedBytes))
            tooLarge();
        budget.bytes(qint64(st.size));
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            throw FormatError(QStringLiteral("Tệp Excel thiếu phần ") + name);
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        if (got < 0 || zip_uint64_t(got) != st.size)
            throw FormatError(QStringLiteral("Phần hỏng trong tệp Excel: ") + name);
        return out;
    }

private:
    QByteArray m_bytes; // libzip reads from this buffer while open
    zip_t *m_zip = nullptr;
};

[[noreturn]] void hasDtd(const QString &part)
{
    throw FormatError(QStringLiteral("XML hỏng trong %1: có khai báo DTD").arg(part));
}

// One part's markup as the toolkit's reader will see it, checked in one pass
// before that reader runs, for what the element count does not show (see
// XlsxWorkbook::MaxAttributes) and for a document type declaration, which the
// toolkit would read whole, internal subset and all, before the first
// element. `Ch` is a UTF-8 byte or a UTF-16 unit: in both, every markup
// character is one ASCII unit and no unit of another character is one. Where
// the markup breaks off the scan stops: the toolkit's reader fails at that
// same place and reads nothing past it.
template <class Ch>
class MarkupScan {
public:
    MarkupScan(const Ch *begin, const Ch *end, const QString &part)
        : m_p(begin), m_end(end), m_part(part)
    {
    }

    // With `utf8Only`, an XML declaration that names another encoding than
    // UTF-8 is refused: the toolkit would decode the bytes otherwise than
    // this scan reads them.
    void run(bool utf8Only)
    {
        while (skipTo('<')) {
            if (startsWith("<!--")) {
                if (!skipPast("-->", 4))
                    return;
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast("]]>", 9))
                    return;
            } else if (startsWith("<!")) {
                hasDtd(m_part); // a declaration, or a piece of one
            } else if (startsWith("<?")) {
                if (!instruction(utf8Only))
                    return;
            } else if (startsWith("</")) {
                endTag();
                if (!skipPast(">", 2))
                    return;
            } else if (!startTag()) {
                return;
            }
        }
    }

private:
    struct Scope {
        int depth; // of the element that declares
        int declarations;
    };

    static bool isSpace(Ch c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool at(char c) const { return m_p < m_end && *m_p == Ch(c); }
    bool startsWith(const char *text) const
    {
        const Ch *p = m_p;
        for (; *text; ++text, ++p)
            if (p == m_end || *p != Ch(*text))
                return false;
        return true;
    }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    // To the next `c`; false when there is none.
    bool skipTo(char c)
    {
        if constexpr (sizeof(Ch) == 1) {
            const void *found = std::memchr(m_p, c, size_t(m_end - m_p));
            m_p = found ? static_cast<const Ch *>(found) : m_end;
        } else {
            m_p = std::find(m_p, m_end, Ch(c));
        }
        return m_p < m_end;
    }
    // Past the first `text` found `from` units on; false when there is none.
    bool skipPast(const char *text, int from)
    {
        m_p += from;
        while (skipTo(text[0])) {
            if (startsWith(text)) {
                m_p += std::strlen(text);
                return true;
            }
            ++m_p;
        }
        return false;
    }
    const Ch *name()
    {
        const Ch *start = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '=' && *m_p != '>' && *m_p != '/'
            && *m_p != '?')
            ++m_p;
        return start;
    }
    static bool equals(const Ch *begin, const Ch *end, const char *text)
    {
        const qsizetype n = qsizetype(std::strlen(text));
        if (end - begin != n)
            return false;
        for (qsizetype i = 0; i < n; ++i)
            if (begin[i] != Ch(text[i]))
                return false;
        return true;
    }
    static bool isUtf8(const Ch *begin, const Ch *end)
    {
        const QString name = text(begin, end).toLower();
        return name == u"utf-8" || name == u"utf8";
    }
    static QString text(const Ch *begin, const Ch *end)
    {
        if constexpr (sizeof(Ch) == 1)
            return QString::fromUtf8(begin, end - begin);
        else
            return QString(reinterpret_cast<const QChar *>(begin), end - begin);
    }
    // One attribute past its name: "=", a quoted value; false when broken.
    bool value(const Ch **begin, const Ch **end)
    {
        skipSpace();
        if (!at('='))
            return false;
        ++m_p;
        skipSpace();
        if (!at('"') && !at('\''))
            return false;
        const char quote = char(*m_p++);
        *begin = m_p;
        if (!skipTo(quote))
            return false;
        *end = m_p++;
        return true;
    }

    bool startTag()
    {
        ++m_p;
        name();
        int attributes = 0;
        int declarations = 0;
        for (;;) {
            skipSpace();
            if (at('>') || startsWith("/>")) {
                const bool empty = at('/');
                m_p += empty ? 2 : 1;
                open(declarations, empty);
                return true;
            }
            const Ch *start = name();
            if (m_p == start)
                return false;
            if (++attributes > XlsxWorkbook::MaxAttributes)
                tooLarge();
            if (equals(start, m_p, "xmlns") || (m_p - start > 6 && equals(start, start + 6, "xmlns:")))
                ++declarations;
            const Ch *from = nullptr;
            const Ch *to = nullptr;
            if (!value(&from, &to))
                return false;
        }
    }
    void open(int declarations, bool empty)
    {
        if (m_depth >= XlsxWorkbook::MaxDepth || declarations > XlsxWorkbook::MaxNamespaces - m_inScope)
            tooLarge();
        if (empty)
            return;
        ++m_depth;
        if (declarations > 0) {
            m_scopes[m_scopeCount++] = Scope { m_depth, declarations };
            m_inScope += declarations;
        }
    }
    void endTag()
    {
        if (m_scopeCount > 0 && m_scopes[m_scopeCount - 1].depth == m_depth)
            m_inScope -= m_scopes[--m_scopeCount].declarations;
        if (m_depth > 0)
            --m_depth;
    }
    // A processing instruction; the XML declaration's encoding checked.
    bool instruction(bool utf8Only)
    {
        m_p += 2;
        const Ch *target = name();
        if (utf8Only && equals(target, m_p, "xml")) {
            for (;;) {
                skipSpace();
                if (startsWith("?>"))
                    break;
                const Ch *start = name();
                const Ch *nameEnd = m_p;
                const Ch *from = nullptr;
                const Ch *to = nullptr;
                if (m_p == start || !value(&from, &to))
                    return false;
                if (equals(start, nameEnd, "encoding") && !isUtf8(from, to))
                    throw FormatError(QStringLiteral("XML hỏng trong %1: bảng mã %2 không được hỗ trợ")
                                          .arg(m_part, text(from, to).left(40)));
            }
        }
        return skipPast("?>", 0);
    }

    const Ch *m_p;
    const Ch *m_end;
    const QString &m_part;
    int m_depth = 0;
    int m_inScope = 0; // namespace declarations
    std::array<Scope, XlsxWorkbook::MaxNamespaces> m_scopes {}; // each holds one at least
    int m_scopeCount = 0;
};

// One part's XML, every element read through it counted against the
// budget, at any depth, skipped ones included, and its markup scanned first
// (MarkupScan). A document type declaration is refused: a workbook has none,
// and its entities could make a few kilobytes read as gigabytes of text.
class Xml {
public:
    Xml(const QByteArray &data, QString part, Budget &budget)
        : m_part(std::move(part)), m_budget(budget)
    {
        ++budget.cost.partsParsed;
        // The encoding told as the toolkit tells it. UTF-8 is scanned as it
        // comes; any other is decoded here, and the toolkit reads the decoded
        // text, in which the part's declaration no longer counts.
        const auto encoding = QStringConverter::encodingForData(data, u'<');
        if (!encoding || *encoding == QStringConverter::Utf8) {
            MarkupScan<char>(data.constData(), data.constData() + data.size(), m_part).run(true);
            m_xml.addData(data);
        } else {
            QStringDecoder decode(*encoding);
            const QString text = decode(data);
            const auto *units = reinterpret_cast<const char16_t *>(text.constData());
            MarkupScan<char16_t>(units, units + text.size(), m_part).run(false);
            m_xml.addData(text);
        }
    }

    bool atEnd() const { return m_xml.atEnd(); }
    bool isStartElement() const { return m_xml.isStartElement(); }
    bool isEndElement() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            m_budget.element();
        else if (token == QXmlStreamReader::DTD)
            hasDtd(m_part);
        return token;
    }
    // The next element inside the current one; false at its end.
    bool nextStartElement()
    {
        while (!atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }
    // Past the end of the element just started.
    void skip()
    {
        int depth = 1;
        while (depth > 0 && !atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }
    // The text of the element just started; an element inside it is an
    // error of the XML, so nothing is read past the count.
    QString text() { return m_xml.readElementText(); }

    void finish() const
    {
        if (m_xml.hasError())
            throw FormatError(QStringLiteral("XML hỏng trong %1: %2").arg(m_part, m_xml.errorString()));
    }

private:
    QXmlStreamReader m_xml;
    QString m_part;
    Budget &m_budget;
};

// The part a workbook relationship names: its target relative to xl/, or
// from the archive's root when it starts with "/", its "." and ".." steps
// taken in one pass (a step above the root stays at the root).
QString resolveTarget(QStringView target)
{
    QList<QStringView> steps;
    if (target.startsWith(u'/'))
        target = target.mid(1);
    else
        steps.append(u"xl");
    for (const QStringView step : qTokenize(target, u'/')) {
        if (step == u"..") {
            if (!steps.isEmpty())
                steps.removeLast();
        } else if (step != u".") {
            steps.append(step);
        }
    }
    QString path;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i > 0)
            path += u'/';
        path += steps[i];
    }
    return path;
}

QStringList readSharedStrings(const QByteArray &data, Budget &budget)
{
    QStringList out;
    Xml xml(data, QStringLiteral("sharedStrings"), budget);
    QString current;
    bool inSi = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.next();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"si") {
                inSi = true;
                current.clear();
            } else if (name == u"rPh") {
                ++phonetic;
            } else if (name == u"t" && inSi && phonetic == 0) {
                current += xml.text();
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == u"si") {
                out << current;
                inSi = false;
            } else if (name == u"rPh") {
                --phonetic;
            }
        }
    }
    xml.finish();
    return out;
}

// "BC12" -> column 54 (0-based); -1 when there are no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            col = col * 26 + (c.unicode() - 'A' + 1);
            ++letters;
        } else if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            col = col * 26 + (c.unicode() - 'a' + 1);
            ++letters;
        } else {
            break;
        }
        if (col > 16384)
            return -2;
    }
    return letters ? col - 1 : -1;
}

// Digits with an optional sign, nothing else.
bool isWholeNumber(QStringView t)
{
    qsizetype i = t.startsWith(u'+') || t.startsWith(u'-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    return true;
}

QVariant numberValue(const QString &text)
{
    const QString t = text.trimmed();
    if (isWholeNumber(t)) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    // "nan" and "inf" are read by the toolkit's parser but are no numbers.
    if (!ok || !std::isfinite(d))
        throw FormatError(QStringLiteral("Ô số không hợp lệ: ") + t.left(40));
    return d;
}

// One sheet part's rows.
QList<QVariantList> readSheetRows(const QByteArray &data, const QStringList &shared,
    const QString &part, Budget &budget)
{
    QList<QVariantList> rows;
    Xml xml(data, part, budget);
    int rowIndex = -1;
    QVariantList *row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.next();
        if (!xml.isStartElement())
            continue;
        const auto elem = xml.name();
        if (elem == u"row") {
            const auto r = xml.attributes().value(QStringLiteral("r"));
            bool ok = true;
            const qint64 index = r.isEmpty() ? rowIndex + 1 : r.toLongLong(&ok) - 1;
            if (!ok || index < 0 || index <= rowIndex || index > kLastRow)
                throw FormatError(QStringLiteral("Số hàng không hợp lệ trong ") + part);
            rowIndex = int(index);
            budget.rowSlots(rowIndex + 1 - rows.size());
            rows.resize(rowIndex + 1);
            row = &rows[rowIndex];
            nextColumn = 0;
        } else if (elem == u"c" && row) {
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QStringLiteral("t")).toString();
            const auto ref = attrs.value(QStringLiteral("r"));
            int col = ref.isEmpty() ? nextColumn : columnOf(ref);
            if (col < 0)
                throw FormatError(QStringLiteral("Ô không hợp lệ trong ") + part);
            nextColumn = col + 1;

            QString v;
            QString inlineText;
            bool hasV = false, hasInline = false;
            while (xml.nextStartElement()) {
                if (xml.name() == u"v") {
                    v = xml.text();
                    hasV = true;
                } else if (xml.name() == u"is") {
                    hasInline = true;
                    int depth = 1;
                    while (depth > 0 && !xml.atEnd()) {
                        xml.next();
                        if (xml.isStartElement()) {
                            if (xml.name() == u"t")
                                inlineText += xml.text();
                            else if (xml.name() == u"rPh")
                                xml.skip();
                            else
                                ++depth;
                        } else if (xml.isEndElement()) {
                            --depth;
                        }
                    }
                } else {
                    xml.skip();
                }
            }

            QVariant value;
            if (type == u"s") {
                if (hasV) {
                    bool ok = false;
                    const int i = v.trimmed().toInt(&ok);
                    if (!ok || i < 0 || i >= shared.size())
                        throw FormatError(QStringLiteral("Chuỗi dùng chung không tồn tại trong ") + part);
                    value = shared[i];
                }
            } else if (type == u"inlineStr") {
                if (hasInline)
                    value = inlineText;
            } else if (type == u"str" || type == u"e" || type == u"d") {
                if (hasV)
                    value = v;
            } else if (type == u"b") {
                if (hasV)
                    value = v.trimmed() == u"1" || v.trimmed() == u"true";
            } else if (hasV && !v.isEmpty()) {
                value = numberValue(v);
            }
            if (value.isValid()) {
                if (row->size() <= col) {
                    budget.cellSlots(col + 1 - row->size());
                    row->resize(col + 1);
                }
                (*row)[col] = value;
            }
        }
    }
    xml.finish();
    return rows;
}

} // namespace

XlsxWorkbook XlsxWorkbook::fromBytes(const QByteArray &bytes, XlsxReadCost *cost)
{
    XlsxReadCost local;
    XlsxReadCost &spent = cost ? *cost : local;
    spent = {};
    Budget budget { spent };
    Archive zip(bytes);

    // Relationship id -> its target as written; resolved into a part path
    // only for the relationships a sheet names, each once.
    QHash<QString, QString> targets;
    QHash<QString, QString> resolved;
    {
        Xml xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), budget),
            QStringLiteral("xl/_rels/workbook.xml.rels"), budget);
        while (!xml.atEnd()) {
            xml.next();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                targets.insert(a.value(QStringLiteral("Id")).toString(),
                               a.value(QStringLiteral("Target")).toString());
            }
        }
        xml.finish();
    }

    QList<std::pair<QString, QString>> sheetParts; // name, part
    {
        Xml xml(zip.read(QStringLiteral("xl/workbook.xml"), budget), QStringLiteral("xl/workbook.xml"),
            budget);
        while (!xml.atEnd()) {
            xml.next();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                const auto a = xml.attributes();
                QString id = a.value(RelNs, QStringLiteral("id")).toString();
                if (id.isEmpty())
                    id = a.value(QStringLiteral("r:id")).toString();
                if (sheetParts.size() >= MaxSheets)
                    tooLarge();
                auto part = resolved.constFind(id);
                if (part == resolved.constEnd()) {
                    const auto written = targets.constFind(id);
                    part = resolved.insert(
                        id, written == targets.constEnd() ? QString() : resolveTarget(*written));
                }
                const QString target = *part;
                if (target.isEmpty())
                    throw FormatError(QStringLiteral("Trang tính không có nội dung: ") + id);
                sheetParts.append({a.value(QStringLiteral("name")).toString(), target});
            }
        }
        xml.finish();
    }

    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (zip.has(sharedPart))
        shared = readSharedStrings(zip.read(sharedPart, budget), budget);

    // Sheets that name the same part share its rows: it is read once.
    QHash<QString, QList<QVariantList>> read;
    XlsxWorkbook book;
    for (const auto &[name, part] : sheetParts) {
        auto found = read.constFind(part);
        if (found == read.constEnd())
            found = read.insert(part, readSheetRows(zip.read(part, budget), shared, part, budget));
        book.sheets.append(XlsxSheet { name, *found });
    }
    return book;
}

} // namespace vx
