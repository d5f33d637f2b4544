#pragma once

// Workbooks too large to keep in the repository, made at run time: a part of
// hundreds of megabytes is streamed into libzip and deflated as it is made,
// and a part named many times is deflated once and its compressed bytes
// copied under every other name. Shared by the reader's tests and its bench.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <utility>
#include <zip.h>

#include "support/zip_memory.h"

namespace vx::test {

inline constexpr const char *MadeSheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// One part's content: `head`, then `fill` over and over, cut so that the
// whole is `size` bytes with `tail` at its end.
struct MadePart {
    QByteArray head;
    QByteArray fill;
    QByteArray tail;
    qint64 size = 0;
};

namespace made_detail {

struct Stream {
    explicit Stream(MadePart p) : part(std::move(p)) { zip_error_init(&error); }
    ~Stream() { zip_error_fini(&error); }
    MadePart part;
    qint64 at = 0;
    zip_error_t error;
};

inline zip_int64_t streamPart(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *s = static_cast<Stream *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        s->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto *out = static_cast<char *>(data);
        const qint64 fillEnd = s->part.size - s->part.tail.size();
        zip_uint64_t written = 0;
        while (written < length && s->at < s->part.size) {
            const QByteArray *from;
            qint64 offset;
            qint64 end;
            if (s->at < s->part.head.size()) {
                from = &s->part.head, offset = s->at, end = s->part.head.size();
            } else if (s->at < fillEnd) {
                from = &s->part.fill;
                offset = (s->at - s->part.head.size()) % s->part.fill.size();
                end = std::min<qint64>(s->part.fill.size(), offset + fillEnd - s->at);
            } else {
                from = &s->part.tail, offset = s->at - fillEnd, end = s->part.tail.size();
            }
            const qint64 n = std::min<qint64>(end - offset, qint64(length - written));
            std::memcpy(out + written, from->constData() + offset, size_t(n));
            written += zip_uint64_t(n);
            s->at += n;
        }
        return zip_int64_t(written);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->part.size);
        st->mtime = 0;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}



} // namespace made_detail

// A zip of the `small` parts (name, bytes) and of `made` under each of
// `madeNames`, deflated; empty when libzip fails.
inline QByteArray zipMadeParts(const QList<std::pair<QString, QByteArray>> &small, const MadePart &made,
    const QStringList &madeNames)
{
    using namespace made_detail;
    // The made part alone, deflated once, quickly.
    zip_source_t *onceOut = nullptr;
    zip_t *once = openArchiveInMemory(&onceOut);
    if (!once)
        return {};
    zip_source_t *stream = zip_source_function(once, streamPart, new Stream(made));
    const zip_int64_t index = stream ? zip_file_add(once, "part", stream, 0) : -1;
    if (index < 0 || zip_set_file_compression(once, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0) {
        zip_source_free(stream);
        zip_discard(once);
        zip_source_free(onceOut);
        return {};
    }
    const QByteArray deflated = closeArchiveInMemory(once, onceOut);
    if (deflated.isEmpty())
        return {};

    zip_source_t *from = zip_source_buffer_create(deflated.constData(), zip_uint64_t(deflated.size()), 0, nullptr);
    zip_t *source = from ? zip_open_from_source(from, ZIP_RDONLY, nullptr) : nullptr;
    if (!source) {
        zip_source_free(from);
        return {};
    }
    zip_source_t *out = nullptr;
    zip_t *archive = openArchiveInMemory(&out);
    bool added = archive != nullptr;
    for (qsizetype i = 0; added && i < small.size(); ++i) {
        const auto &[name, data] = small[i];
        zip_source_t *part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!part || zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(part);
            added = false;
        }
    }
    // Every other name gets the compressed bytes as they are.
    for (qsizetype i = 0; added && i < madeNames.size(); ++i) {
        zip_source_t *copy = zip_source_zip(archive, source, 0, ZIP_FL_COMPRESSED, 0, -1);
        if (!copy || zip_file_add(archive, madeNames[i].toUtf8().constData(), copy, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(copy);
            added = false;
        }
    }
    QByteArray bytes;
    if (added) {
        bytes = closeArchiveInMemory(archive, out);
    } else if (archive) {
        zip_discard(archive);
        zip_source_free(out);
    }
    zip_discard(source);
    return bytes;
}

// A workbook of `sheets` sheets, the n-th (from 1) naming the part
// xl/worksheets/s<partOf(n)>.xml, each part `made`; `extra` parts beside
// (xl/sharedStrings.xml).
template <class PartOf>
QByteArray madeWorkbook(int sheets, PartOf partOf, const MadePart &made,
    const QList<std::pair<QString, QByteArray>> &extra = {})
{
    QByteArray entries, rels;
    QStringList names;
    for (int n = 1; n <= sheets; ++n) {
        const QByteArray id = QByteArray::number(n);
        const QByteArray part = "worksheets/s" + QByteArray::number(partOf(n)) + ".xml";
        entries += "<sheet name=\"S" + id + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
        rels += "<Relationship Id=\"rId" + id + "\" Target=\"" + part + "\" Type=\"x\"/>";
        const QString name = QStringLiteral("xl/") + QString::fromUtf8(part);
        if (!names.contains(name))
            names << name;
    }
    QList<std::pair<QString, QByteArray>> small {
        { QStringLiteral("xl/workbook.xml"),
            QByteArray("<workbook xmlns=\"") + MadeSheetNs
                + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                + entries + "</sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels
                + "</Relationships>" },
    };
    small += extra;
    return zipMadeParts(small, made, names);
}

// A sheet part of `fill` repeated `count` times inside <sheetData> or,
// outside every row, after it.
inline MadePart madeFills(qint64 count, const QByteArray &fill, bool inSheetData = false)
{
    const QByteArray open = QByteArray("<worksheet xmlns=\"") + MadeSheetNs + "\">";
    MadePart part = inSheetData ? MadePart { open + "<sheetData>", fill, "</sheetData></worksheet>", 0 }
                                : MadePart { open + "<sheetData/>", fill, "</worksheet>", 0 };
    part.size = part.head.size() + part.tail.size() + count * fill.size();
    return part;
}

// The same, of about `size` bytes.
inline MadePart madeSheet(qint64 size, const QByteArray &fill, bool inSheetData = false)
{
    return madeFills(std::max<qint64>(0, size / fill.size() - 1), fill, inSheetData);
}

// A workbook of the one sheet "S1" whose part xl/worksheets/s1.xml is `sheet`
// as written, named by the relationship target `target`.
inline QByteArray madeOneSheet(const QByteArray &sheet, const QByteArray &target = "worksheets/s1.xml")
{
    const QList<std::pair<QString, QByteArray>> small {
        { QStringLiteral("xl/workbook.xml"),
            QByteArray("<workbook xmlns=\"") + MadeSheetNs
                + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Target=\"" + target + "\" Type=\"x\"/></Relationships>" },
    };
    return zipMadeParts(small, MadePart { sheet, " ", "", sheet.size() },
        { QStringLiteral("xl/worksheets/s1.xml") });
}

// The elements of a madeOneSheet workbook's relationships and workbook parts:
// a refusal that has spent no more came before one element of its sheet part
// was parsed.
inline constexpr qint64 MadeOneSheetHeadElements = 5;

// A worksheet of `sheetData`, its opening tag given the attributes `open`.
inline QByteArray madeSheetXml(const QByteArray &sheetData, const QByteArray &open = "")
{
    return QByteArray("<worksheet xmlns=\"") + MadeSheetNs + "\"" + open + "><sheetData>" + sheetData
        + "</sheetData></worksheet>";
}

// `count` times `text`, each "%" in it replaced by the number of times before.
inline QByteArray madeTimes(int count, const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(text).replace('%', QByteArray::number(i));
    return out;
}

// The one cell A1 = 1.
inline const QByteArray MadeCell = "<row><c><v>1</v></c></row>";

// A worksheet of MadeCell with elements nested `depth` deep.
inline QByteArray madeNested(int depth)
{
    return madeSheetXml(MadeCell + madeTimes(depth - 2, "<x>") + madeTimes(depth - 2, "</x>"));
}

// Workbooks whose cost the reader's element count does not see, one of each
// kind of markup the toolkit's XML reader is slow or greedy on, each within
// the bounds of bytes, elements, rows, cells and sheets: how each ends.
struct MadeMarkupCase {
    const char *what;
    QByteArray bytes;
    QString refusal; // empty: it reads, its cell A1 being 1
};

inline QList<MadeMarkupCase> madeMarkupWorkbooks()
{
    const QString tooLarge = QString::fromUtf8("Tệp Excel quá lớn để đọc");
    const QString dtdRefusal = QString::fromUtf8("XML hỏng trong xl/worksheets/s1.xml: có khai báo DTD");
    const QByteArray dtd
        = "<!DOCTYPE worksheet [" + madeTimes(100000, "<!ATTLIST worksheet a% CDATA #IMPLIED>") + "]>";
    return {
        { "nested namespace declarations",
            madeOneSheet(madeSheetXml(
                madeTimes(2000, R"(<x xmlns:a="u" xmlns:b="u">)") + madeTimes(2000, "</x>"))),
            tooLarge },
        { "80,000 flat namespace declarations, prefixed elements",
            madeOneSheet(madeSheetXml(
                MadeCell + madeTimes(20000, "<p1:x/>"), madeTimes(80000, R"( xmlns:p%="u")"))),
            tooLarge },
        { "100,000 attributes on one row",
            madeOneSheet(madeSheetXml("<row" + madeTimes(100000, R"( a%="1")") + "><c><v>1</v></c></row>")),
            tooLarge },
        { "elements nested 100,000 deep", madeOneSheet(madeNested(100000)), tooLarge },
        { "a DTD of 100,000 declarations", madeOneSheet(dtd + madeSheetXml(MadeCell)), dtdRefusal },
        { "a DTD after a comment", madeOneSheet("<!-- x -->" + dtd + madeSheetXml(MadeCell)), dtdRefusal },
        { "a DTD in an encoding the scan does not read",
            madeOneSheet(R"(<?xml version="1.0" encoding="IBM037"?>)" + dtd + madeSheetXml(MadeCell)),
            QString::fromUtf8("XML hỏng trong xl/worksheets/s1.xml: bảng mã IBM037 không được hỗ trợ") },
        { "a relationship target of 200,000 steps a/../",
            madeOneSheet(madeSheetXml(MadeCell), madeTimes(200000, "a/../") + "worksheets/s1.xml"), {} },
    };
}

} // namespace vx::test
