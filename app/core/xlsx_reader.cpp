#include "core/xlsx_reader.h"

#include <cmath>

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

#include "core/errors.h"

namespace vx {

namespace {

const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// What one workbook may cost. The workbooks come from outside (the storage
// bucket, a picked file) and a few kilobytes can name a million rows, or one
// sheet part many times: past these the workbook is refused, not read until
// the memory runs out. Far beyond any checklist or staff list: a row and a
// cell slot (empty ones before a cell included) are a few dozen bytes each.
constexpr qint64 kMaxPartBytes = qint64(256) * 1024 * 1024; // one part, unpacked
constexpr qint64 kMaxWorkbookBytes = qint64(512) * 1024 * 1024; // all parts read
constexpr qint64 kMaxRows = qint64(4) * 1024 * 1024; // over every sheet
constexpr qint64 kMaxCells = qint64(4) * 1024 * 1024; // over every row
constexpr qint64 kMaxSharedStrings = qint64(4) * 1024 * 1024;
constexpr int kMaxSheets = 4096;
constexpr int kLastRow = 1048575; // 0-based, the last row a sheet has

[[noreturn]] void tooLarge()
{
    throw FormatError(QStringLiteral("Tệp Excel quá lớn để đọc"));
}

// What is left to spend while one workbook is read.
struct Budget {
    qint64 bytes = kMaxWorkbookBytes;
    qint64 rows = kMaxRows;
    qint64 cells = kMaxCells;

    static void spend(qint64 &left, qint64 amount)
    {
        if (amount > left)
            tooLarge();
        left -= amount;
    }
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
        if (st.size > zip_uint64_t(kMaxPartBytes))
            throw FormatError(QStringLiteral("Phần quá lớn trong tệp Excel: ") + name);
        Budget::spend(budget.bytes, qint64(st.size));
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

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw FormatError(QStringLiteral("XML hỏng trong %1: %2").arg(part, xml.errorString()));
}

QString resolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    // "xl/../x" style targets are rare; collapse the simple case.
    while (path.contains(QStringLiteral("/../"))) {
        const int i = int(path.indexOf(QStringLiteral("/../")));
        const int start = int(path.lastIndexOf(QLatin1Char('/'), i - 1));
        path.remove(start + 1, i + 4 - (start + 1));
    }
    return path;
}

QStringList readSharedStrings(const QByteArray &data)
{
    QStringList out;
    QXmlStreamReader xml(data);
    QString current;
    bool inSi = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"si") {
                inSi = true;
                current.clear();
            } else if (name == u"rPh") {
                ++phonetic;
            } else if (name == u"t" && inSi && phonetic == 0) {
                current += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == u"si") {
                if (out.size() >= kMaxSharedStrings)
                    tooLarge();
                out << current;
                inSi = false;
            } else if (name == u"rPh") {
                --phonetic;
            }
        }
    }
    checkXml(xml, QStringLiteral("sharedStrings"));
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

QVariant numberValue(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (whole.match(t).hasMatch()) {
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

XlsxSheet readSheet(const QString &name, const QByteArray &data, const QStringList &shared,
    const QString &part, Budget &budget)
{
    XlsxSheet sheet;
    sheet.name = name;
    QXmlStreamReader xml(data);
    int rowIndex = -1;
    QVariantList *row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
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
            Budget::spend(budget.rows, rowIndex + 1 - sheet.rows.size());
            sheet.rows.resize(rowIndex + 1);
            row = &sheet.rows[rowIndex];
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
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    v = xml.readElementText();
                    hasV = true;
                } else if (xml.name() == u"is") {
                    hasInline = true;
                    int depth = 1;
                    while (depth > 0 && !xml.atEnd()) {
                        xml.readNext();
                        if (xml.isStartElement()) {
                            if (xml.name() == u"t")
                                inlineText += xml.readElementText();
                            else if (xml.name() == u"rPh")
                                xml.skipCurrentElement();
                            else
                                ++depth;
                        } else if (xml.isEndElement()) {
                            --depth;
                        }
                    }
                } else {
                    xml.skipCurrentElement();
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
                    Budget::spend(budget.cells, col + 1 - row->size());
                    row->resize(col + 1);
                }
                (*row)[col] = value;
            }
        }
    }
    checkXml(xml, part);
    return sheet;
}

} // namespace

XlsxWorkbook XlsxWorkbook::fromBytes(const QByteArray &bytes)
{
    Archive zip(bytes);
    Budget budget;

    // Relationship id -> part path.
    QHash<QString, QString> targets;
    {
        const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
        QXmlStreamReader xml(zip.read(part, budget));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                targets.insert(a.value(QStringLiteral("Id")).toString(),
                               resolveTarget(a.value(QStringLiteral("Target")).toString()));
            }
        }
        checkXml(xml, part);
    }

    QList<std::pair<QString, QString>> sheetParts; // name, part
    {
        const QString part = QStringLiteral("xl/workbook.xml");
        QXmlStreamReader xml(zip.read(part, budget));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                const auto a = xml.attributes();
                QString id = a.value(RelNs, QStringLiteral("id")).toString();
                if (id.isEmpty())
                    id = a.value(QStringLiteral("r:id")).toString();
                const QString target = targets.value(id);
                if (target.isEmpty())
                    throw FormatError(QStringLiteral("Trang tính không có nội dung: ") + id);
                if (sheetParts.size() >= kMaxSheets)
                    tooLarge();
                sheetParts.append({a.value(QStringLiteral("name")).toString(), target});
            }
        }
        checkXml(xml, part);
    }

    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (zip.has(sharedPart))
        shared = readSharedStrings(zip.read(sharedPart, budget));

    XlsxWorkbook book;
    for (const auto &[name, part] : sheetParts)
        book.sheets.append(readSheet(name, zip.read(part, budget), shared, part, budget));
    return book;
}

} // namespace vx
