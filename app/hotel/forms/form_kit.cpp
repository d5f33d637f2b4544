/*
 * Builds printable forms from nested blocks and renders them to PDF bytes. A block reports its
 * height for a given width and its natural width, and paints itself into a rectangle; containers
 * work out their children's widths and ask the same questions downwards, so measuring and painting
 * must use the same widths and canvas. Document::render opens the writer, paintOn repeats layOut
 * until the page count settles, and then the pages are painted in order. Tables are the one kind
 * of block that can be split between pages, with their header rows repeated. Text uses a private
 * copy of the form font, which is renamed and registered on first use.
 */
#include "hotel/forms/form_kit.h"

#include "core/pdf_outline.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/errors.h"
#include "core/qr_matrix.h"

namespace vx::forms {

// ------------------------------------------------------------------ fonts

namespace {

constexpr auto FontAsset = ":/assets/fonts/RobotoCondensed-Regular.ttf";
// The face's own family name would also match the system's Roboto Condensed
// Bold and Italic files; under this name the one regular face is all there is.
constexpr auto PrivateFamily = "VX Form Condensed";

// The casts to quint8 matter because char may be signed, and a byte such as 0x80 would otherwise
// spread its sign over the result. Bytes 0x01 0x02 give 258. There is no bounds check, so callers
// must have verified the size.
quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}
quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(be16(b, at)) << 16) | be16(b, at + 2);
}
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xFFFF));
}
// Sums the table as big-endian 32-bit words, wrapping on overflow as the font format expects. The
// copy is padded with zeros to a multiple of 4, so 6 bytes are read as 8, that is, two words.
quint32 tableChecksum(const QByteArray &t)
{
    quint32 sum = 0;
    QByteArray padded = t;
    while (padded.size() % 4)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += be32(padded, i);
    return sum;
}

// The TrueType file with a new naming table: the family, style, unique and
// full names replaced by the private family (Windows Unicode records), every
// other name (the PostScript name among them) kept as it was.
QByteArray withPrivateFamily(const QByteArray &font, const QString &family)
{
    if (font.size() < 12)
        throw Error(QStringLiteral("tệp phông chữ bị hỏng"));
    const int tables = be16(font, 4);
    // The 12-byte header is followed by 16 bytes per table. This check covers every directory read
    // in the loop below.
    if (font.size() < 12 + tables * 16)
        throw Error(QStringLiteral("tệp phông chữ bị hỏng"));
    struct Entry {
        QByteArray tag;
        QByteArray data;
    };
    QList<Entry> entries;
    int nameIndex = -1;
    for (int i = 0; i < tables; ++i) {
        const qsizetype rec = 12 + qsizetype(i) * 16;
        const quint32 offset = be32(font, rec + 8), length = be32(font, rec + 12);
        // Added as qsizetype and not as the 32-bit values from the file, whose sum could wrap
        // round and pass the test.
        if (qsizetype(offset) + qsizetype(length) > font.size())
            throw Error(QStringLiteral("tệp phông chữ bị hỏng"));
        entries.append({ font.mid(rec, 4), font.mid(offset, length) });
        if (entries.last().tag == "name")
            nameIndex = i;
    }
    if (nameIndex < 0)
        throw Error(QStringLiteral("tệp phông chữ không có bảng tên"));

    struct Name {
        quint16 platform, encoding, language, id;
        QByteArray bytes;
    };
    QList<Name> names;
    // Refers into entries, so the old names must be fully read before the new table is stored at
    // that index. The names kept are copies and survive the replacement.
    const QByteArray &old = entries[nameIndex].data;
    if (old.size() >= 6) {
        const int count = be16(old, 2), strings = be16(old, 4);
        // The second condition stops at the last complete 12-byte record when the count claims
        // more than the table holds.
        for (int i = 0; i < count && 6 + (i + 1) * 12 <= old.size(); ++i) {
            const qsizetype r = 6 + qsizetype(i) * 12;
            Name n { be16(old, r), be16(old, r + 2), be16(old, r + 4), be16(old, r + 6), {} };
            // Besides the four basic names this drops the typographic and WWS family and style
            // names (16, 17, 21, 22). A system that prefers those would otherwise still list the
            // face under its old family.
            static const QList<quint16> replaced { 1, 2, 3, 4, 16, 17, 21, 22 };
            if (replaced.contains(n.id))
                continue;
            // A record's offset counts from the start of the string area, not of the table.
            n.bytes = old.mid(strings + be16(old, r + 10), be16(old, r + 8));
            names.append(n);
        }
    }
    auto utf16be = [](const QString &s) {
        QByteArray out;
        for (QChar c : s)
            put16(out, c.unicode());
        return out;
    };
    const QString full = family + QStringLiteral(" Regular");
    for (const auto &[id, value] : QList<std::pair<quint16, QString>> {
             { 1, family }, { 2, QStringLiteral("Regular") }, { 3, full }, { 4, full } })
        names.append({ 3, 1, 0x409, id, utf16be(value) });
    // The format wants name records sorted by these four fields, and the new ones were simply
    // appended at the end.
    std::sort(names.begin(), names.end(), [](const Name &a, const Name &b) {
        return std::tie(a.platform, a.encoding, a.language, a.id)
            < std::tie(b.platform, b.encoding, b.language, b.id);
    });
    QByteArray table, strings;
    put16(table, 0);
    put16(table, quint16(names.size()));
    // The string area begins right after the records: 10 names put it at 6 + 120 = 126.
    put16(table, quint16(6 + names.size() * 12));
    for (const Name &n : names) {
        put16(table, n.platform);
        put16(table, n.encoding);
        put16(table, n.language);
        put16(table, n.id);
        put16(table, quint16(n.bytes.size()));
        // The offset is the size of the string area before this name is added, so it must be
        // written ahead of the append.
        put16(table, quint16(strings.size()));
        strings.append(n.bytes);
    }
    entries[nameIndex].data = table + strings;

    // The header can be copied as it is because the number of tables has not changed.
    QByteArray out = font.left(12);
    // Table data starts after the directory; 17 tables put it at 12 + 272 = 284. The body is
    // padded after each table, so every table starts on a 4-byte boundary, while the recorded
    // length stays the unpadded one.
    qsizetype offset = 12 + qsizetype(tables) * 16;
    QByteArray body;
    for (const Entry &e : entries) {
        out.append(e.tag);
        put32(out, tableChecksum(e.data));
        put32(out, quint32(offset + body.size()));
        put32(out, quint32(e.data.size()));
        body.append(e.data);
        while (body.size() % 4)
            body.append('\0');
    }
    return out + body;
}

} // namespace

namespace {
// Set by formFamily once the face is confirmed, and read by formFont to skip the asset from then
// on. It is not set back to false.
bool familyRegistered = false;
} // namespace

QString formFamily()
{
    // The file is opened on each call, so an asset that can't be opened throws even after
    // registration. Its bytes are read and registered only while the flag is unset.
    QFile file(QString::fromLatin1(FontAsset));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("không đọc được phông chữ của biểu mẫu"));
    bool &registered = familyRegistered;
    if (!registered) {
        const int id = QFontDatabase::addApplicationFontFromData(
            withPrivateFamily(file.readAll(), QString::fromLatin1(PrivateFamily)));
        // A failed load gives a negative id and so an empty list. Looking for the private name
        // also proves that the renaming took effect. The flag is set after this, so a failed
        // attempt is tried again on the next call.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.contains(QString::fromLatin1(PrivateFamily)))
            throw Error(QStringLiteral("không nạp được phông chữ của biểu mẫu"));
        registered = true;
    }
    return QString::fromLatin1(PrivateFamily);
}

QFont formFont(qreal size, bool bold, bool italic)
{
    // Once registered the face stays; the asset is read again by formFamily
    // at the start of every form.
    QFont font(familyRegistered ? QString::fromLatin1(PrivateFamily) : formFamily());
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    // Font merging stays on: only a merging engine keeps the requested weight
    // and style, which is what makes the face draw synthesised bold and italic.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ------------------------------------------------------------------ blocks

namespace {

// A run of text that wraps to the width it is given and may be cut to a number of lines. Layout is
// costly and is asked for several times per form, so the last layout and the natural width are
// cached; the caches take no account of the canvas, so one block should stay with one device.
class TextBlock final : public Block {
public:
    TextBlock(QString text, TextStyle style, Qt::Alignment align)
        : m_text(std::move(text)), m_style(std::move(style)), m_align(align),
          m_font(formFont(m_style.size, m_style.bold, m_style.italic))
    {
        // QTextLayout breaks lines at the line separator and not at a newline. The swap is one
        // character for one, so text positions are unchanged.
        m_text.replace(u'\n', QChar::LineSeparator);
    }

    qreal height(qreal width, const Canvas &canvas) const override
    {
        return laidOut(width, canvas).height;
    }

    qreal naturalWidth(const Canvas &canvas) const override
    {
        // A negative value means not measured yet. An italic text of size 10 whose widest line
        // measures 41.2 comes to 42 + 1 + 3 = 46.
        if (m_natural < 0) {
            const QFontMetricsF fm(m_font, canvas.device);
            qreal widest = 0;
            for (const QString &line : m_text.split(QChar::LineSeparator))
                widest = std::max(widest, fm.horizontalAdvance(line));
            // A point to spare: the line breaker measures in its own rounding.
            // A slanted face also counts the overhang of its last letter.
            m_natural = std::ceil(widest) + 1 + (m_style.italic ? m_style.size * 0.3 : 0);
        }
        return m_natural;
    }

    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override
    {
        // Normally answered from the cache, because the parent has just measured at this same
        // width. Alignments other than centre and right start at the left edge.
        const Lines &lines = laidOut(rect.width(), canvas);
        painter.setPen(m_style.color);
        painter.setFont(m_font);
        for (const Line &line : lines.lines) {
            qreal x = rect.left();
            if (m_align & Qt::AlignHCenter)
                x += (rect.width() - line.width) / 2;
            else if (m_align & Qt::AlignRight)
                x += rect.width() - line.width;
            painter.drawText(QPointF(x, rect.top() + line.baseline), line.text);
        }
    }

private:
    struct Line {
        QString text;
        qreal width;
        qreal baseline;
    };
    struct Lines {
        qreal width = -1;
        qreal height = 0;
        QList<Line> lines;
    };

    const Lines &laidOut(qreal width, const Canvas &canvas) const
    {
        // Only the latest width is remembered, and the initial -1 stands for an empty cache. The
        // returned reference points at the cache itself, so a call with another width changes what
        // an earlier caller sees.
        if (qAbs(m_cache.width - width) < 0.001)
            return m_cache;
        Lines out;
        out.width = width;
        QTextLayout layout(m_text, m_font, canvas.device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The lower bound keeps a zero or negative width, as a narrow box can produce after
            // its padding, away from the line breaker.
            line.setLineWidth(std::max<qreal>(width, 1));
            line.setPosition(QPointF(0, y));
            y += line.height();
            lines.append(line);
        }
        layout.endLayout();
        const QFontMetricsF fm(m_font, canvas.device);
        // A maxLines of 0 or less means no limit.
        const int shown = m_style.maxLines > 0 ? std::min<int>(m_style.maxLines, lines.size()) : lines.size();
        for (int i = 0; i < shown; ++i) {
            const QTextLine &line = lines[i];
            QString text = m_text.mid(line.textStart(), line.textLength());
            // When lines are cut off, the last visible one takes all the remaining text, joined
            // into one line, and is then shortened with an ellipsis. Eliding just its own part
            // would show no ellipsis, since that part already fits.
            if (i == shown - 1 && shown < lines.size())
                text = fm.elidedText(m_text.mid(line.textStart()).replace(QChar::LineSeparator, u' '),
                                     Qt::ElideRight, width);
            // Trimmed before measuring, because trailing blanks would push centred and
            // right-aligned lines off their place.
            while (text.endsWith(u' ') || text.endsWith(QChar::LineSeparator))
                text.chop(1);
            out.lines.append({ text, fm.horizontalAdvance(text), line.y() + line.ascent() });
        }
        out.height = shown > 0 ? lines[shown - 1].y() + lines[shown - 1].height() : 0;
        m_cache = std::move(out);
        return m_cache;
    }

    QString m_text;
    TextStyle m_style;
    Qt::Alignment m_align;
    QFont m_font;
    mutable Lines m_cache;
    mutable qreal m_natural = -1;
};

class SpaceBlock final : public Block {
public:
    SpaceBlock(qreal w, qreal h) : m_w(w), m_h(h) {}
    qreal height(qreal, const Canvas &) const override { return m_h; }
    qreal naturalWidth(const Canvas &) const override { return m_w; }
    void paint(QPainter &, const QRectF &, const Canvas &) const override {}

private:
    qreal m_w, m_h;
};

class ImageBlock final : public Block {
public:
    ImageBlock(QImage image, QSizeF box, qreal opacity)
        : m_image(std::move(image)), m_box(box), m_opacity(opacity) {}
    qreal height(qreal, const Canvas &) const override { return m_box.height(); }
    qreal naturalWidth(const Canvas &) const override { return m_box.width(); }
    void paint(QPainter &painter, const QRectF &rect, const Canvas &) const override
    {
        // A missing image still takes up its box, so the layout around it does not shift.
        if (m_image.isNull())
            return;
        // Scaled to fit whole and centred in the box: a 200 by 100 image in a 50 by 50 box becomes
        // 50 by 25, placed 12.5 below the top.
        QSizeF fitted = QSizeF(m_image.size()).scaled(m_box, Qt::KeepAspectRatio);
        const QRectF target(rect.left() + (m_box.width() - fitted.width()) / 2,
                            rect.top() + (m_box.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.save();
        painter.setOpacity(m_opacity);
        painter.drawImage(target, m_image);
        painter.restore();
    }

private:
    QImage m_image;
    QSizeF m_box;
    qreal m_opacity;
};

// Wraps an optional child with padding, fill, border and fixed sizes. A negative width or height
// in the style means not fixed; a fixed one already includes the padding and wins over what the
// child asks for.
class BoxBlock final : public Block {
public:
    BoxBlock(BlockPtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

    qreal height(qreal width, const Canvas &canvas) const override
    {
        if (m_style.height >= 0)
            return m_style.height;
        const QMarginsF &p = m_style.padding;
        const qreal inner = outerWidth(width) - p.left() - p.right();
        return (m_child ? m_child->height(inner, canvas) : 0) + p.top() + p.bottom();
    }
    qreal naturalWidth(const Canvas &canvas) const override
    {
        if (m_style.width >= 0)
            return m_style.width;
        return (m_child ? m_child->naturalWidth(canvas) : 0) + m_style.padding.left()
            + m_style.padding.right();
    }
    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override
    {
        // The box draws at its own size and not at that of the rectangle, so a fixed width smaller
        // than the space offered stays at the left.
        const QRectF outer(rect.topLeft(), QSizeF(outerWidth(rect.width()), height(rect.width(), canvas)));
        if (m_style.fill.isValid() || m_style.borderWidth > 0) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, m_style.radius > 0);
            painter.setBrush(m_style.fill.isValid() ? QBrush(m_style.fill) : Qt::NoBrush);
            if (m_style.borderWidth > 0) {
                QPen pen(m_style.borderColor, m_style.borderWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            // A pen draws half its width on either side of the path. Pulling the path in by that
            // half keeps the border inside the box: a border of 2 on a 100 by 40 box is drawn
            // along a 98 by 38 frame.
            const qreal half = m_style.borderWidth / 2;
            const QRectF frame = outer.adjusted(half, half, -half, -half);
            if (m_style.radius > 0)
                painter.drawRoundedRect(frame, m_style.radius, m_style.radius);
            else
                painter.drawRect(frame);
            painter.restore();
        }
        if (!m_child)
            return;
        // Padding counts from the outer edge, so a border lies within it and does not move the
        // child.
        const QRectF inner = outer.marginsRemoved(m_style.padding);
        QRectF place = inner;
        // Without a fixed height the child fills the inner area exactly, so there is nothing to
        // align. With a height of 40, no padding and a child of 10, centring starts it 15 down.
        // setTop leaves the bottom edge in place, which is why the height is set afterwards.
        if (m_style.height >= 0) {
            const qreal h = m_child->height(inner.width(), canvas);
            if (m_style.childAlign & Qt::AlignVCenter)
                place.setTop(inner.top() + (inner.height() - h) / 2);
            else if (m_style.childAlign & Qt::AlignBottom)
                place.setTop(inner.bottom() - h);
            place.setHeight(h);
        }
        m_child->paint(painter, place, canvas);
    }

private:
    qreal outerWidth(qreal given) const { return m_style.width >= 0 ? m_style.width : given; }
    BlockPtr m_child;
    BoxStyle m_style;
};

class ColumnBlock final : public Block {
public:
    ColumnBlock(QList<BlockPtr> children, Qt::Alignment align)
        : m_children(std::move(children)), m_align(align) {}

    qreal height(qreal width, const Canvas &canvas) const override
    {
        qreal h = 0;
        for (const BlockPtr &c : m_children)
            h += c->height(childWidth(c, width, canvas), canvas);
        return h;
    }
    qreal naturalWidth(const Canvas &canvas) const override
    {
        qreal w = 0;
        for (const BlockPtr &c : m_children)
            w = std::max(w, c->naturalWidth(canvas));
        return w;
    }
    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override
    {
        qreal y = rect.top();
        for (const BlockPtr &c : m_children) {
            const qreal w = childWidth(c, rect.width(), canvas);
            qreal x = rect.left();
            if (m_align & Qt::AlignHCenter)
                x += (rect.width() - w) / 2;
            else if (m_align & Qt::AlignRight)
                x += rect.width() - w;
            const qreal h = c->height(w, canvas);
            c->paint(painter, QRectF(x, y, w, h), canvas);
            y += h;
        }
    }

private:
    qreal childWidth(const BlockPtr &c, qreal width, const Canvas &canvas) const
    {
        // Justify stretches each child to the full width; otherwise a child gets its natural
        // width, capped at the column's. height and paint both come through here, so what is
        // painted matches what was measured.
        if (m_align & Qt::AlignJustify)
            return width;
        return std::min(width, c->naturalWidth(canvas));
    }
    QList<BlockPtr> m_children;
    Qt::Alignment m_align;
};

class RowBlock final : public Block {
public:
    RowBlock(QList<RowItem> items, MainAxis main, Qt::Alignment cross)
        : m_items(std::move(items)), m_main(main), m_cross(cross) {}

    qreal height(qreal width, const Canvas &canvas) const override
    {
        const QList<qreal> widths = itemWidths(width, canvas);
        qreal h = 0;
        for (int i = 0; i < m_items.size(); ++i)
            h = std::max(h, m_items[i].block->height(widths[i], canvas));
        return h;
    }
    qreal naturalWidth(const Canvas &canvas) const override
    {
        qreal w = 0;
        // A flexible item is counted at its natural width, since its share is known only once the
        // row has a width.
        for (const RowItem &item : m_items)
            w += item.fixed >= 0 ? item.fixed : item.block->naturalWidth(canvas);
        return w;
    }
    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override
    {
        const QList<qreal> widths = itemWidths(rect.width(), canvas);
        qreal used = 0;
        bool anyFlex = false;
        for (int i = 0; i < m_items.size(); ++i) {
            used += widths[i];
            anyFlex = anyFlex || m_items[i].flex > 0;
        }
        // Spare width is given out only when no item is flexible, because flexible items have
        // already taken it. Three items using 70 of 100 leave 30: SpaceBetween makes two gaps of
        // 15, and SpaceEvenly makes four of 7.5, one at each end. A single item under SpaceBetween
        // stays at the left.
        const qreal left = anyFlex ? 0 : std::max<qreal>(0, rect.width() - used);
        const int n = int(m_items.size());
        qreal x = rect.left(), between = 0;
        switch (m_main) {
        case MainAxis::Start:
            break;
        case MainAxis::End:
            x += left;
            break;
        case MainAxis::Center:
            x += left / 2;
            break;
        case MainAxis::SpaceBetween:
            between = n > 1 ? left / (n - 1) : 0;
            break;
        case MainAxis::SpaceEvenly:
            between = left / (n + 1);
            x += between;
            break;
        }
        const qreal rowH = height(rect.width(), canvas);
        for (int i = 0; i < n; ++i) {
            // Each item is painted at its own height and not stretched to the row's; the cross
            // alignment shifts it within the row.
            const qreal h = m_items[i].block->height(widths[i], canvas);
            qreal y = rect.top();
            if (m_cross & Qt::AlignVCenter)
                y += (rowH - h) / 2;
            else if (m_cross & Qt::AlignBottom)
                y += rowH - h;
            m_items[i].block->paint(painter, QRectF(x, y, widths[i], h), canvas);
            x += widths[i] + between;
        }
    }

private:
    QList<qreal> itemWidths(qreal width, const Canvas &canvas) const
    {
        QList<qreal> widths(m_items.size(), 0);
        qreal rest = width, shares = 0;
        for (int i = 0; i < m_items.size(); ++i) {
            const RowItem &item = m_items[i];
            // A fixed width takes precedence over a flex share. Flexible items are still 0 here,
            // so the subtraction below does not count them.
            if (item.fixed >= 0)
                widths[i] = item.fixed;
            else if (item.flex > 0)
                shares += item.flex;
            else
                widths[i] = item.block->naturalWidth(canvas);
            rest -= widths[i];
        }
        if (rest < 0 && shares == 0) {
            // Natural items give way first when the row is too narrow.
            qreal natural = 0;
            for (int i = 0; i < m_items.size(); ++i)
                if (m_items[i].fixed < 0)
                    natural += widths[i];
            // Natural items shrink in proportion and fixed ones keep their width. In a row of 100
            // with a fixed 40 and naturals of 50 and 30, rest is -20 and keep is 60 / 80 = 0.75,
            // giving 37.5 and 22.5. Once fixed items alone exceed the row, keep is 0.
            const qreal keep = natural > 0 ? std::max<qreal>(0, natural + rest) / natural : 0;
            for (int i = 0; i < m_items.size(); ++i)
                if (m_items[i].fixed < 0)
                    widths[i] *= keep;
        }
        if (shares > 0) {
            // A row of 100 with a fixed 40 and flexes of 1 and 2 has 20 per share, so they get 20
            // and 40. When the other items overfill the row, the flexible ones get 0.
            const qreal each = std::max<qreal>(0, rest) / shares;
            for (int i = 0; i < m_items.size(); ++i)
                if (m_items[i].fixed < 0 && m_items[i].flex > 0)
                    widths[i] = each * m_items[i].flex;
        }
        return widths;
    }

    QList<RowItem> m_items;
    MainAxis m_main;
    Qt::Alignment m_cross;
};

// Paints one block centred behind another. The front block alone sets the height, so a taller one
// behind sticks out above and below without moving what follows. The front must not be null; the
// one behind may be.
class StackBlock final : public Block {
public:
    StackBlock(BlockPtr behind, BlockPtr front) : m_behind(std::move(behind)), m_front(std::move(front)) {}
    qreal height(qreal width, const Canvas &canvas) const override { return m_front->height(width, canvas); }
    qreal naturalWidth(const Canvas &canvas) const override
    {
        return std::max(m_front->naturalWidth(canvas), m_behind ? m_behind->naturalWidth(canvas) : 0);
    }
    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override
    {
        if (m_behind) {
            const qreal w = std::min(rect.width(), m_behind->naturalWidth(canvas));
            const qreal h = m_behind->height(w, canvas);
            const qreal fh = m_front->height(rect.width(), canvas);
            m_behind->paint(painter,
                QRectF(rect.left() + (rect.width() - w) / 2, rect.top() + (fh - h) / 2, w, h), canvas);
        }
        m_front->paint(painter, rect, canvas);
    }

private:
    BlockPtr m_behind, m_front;
};

} // namespace

BlockPtr text(const QString &value, const TextStyle &style, Qt::Alignment align)
{
    return std::make_shared<TextBlock>(value, style, align);
}
BlockPtr space(qreal width, qreal height) { return std::make_shared<SpaceBlock>(width, height); }
BlockPtr image(const QImage &img, QSizeF boxSize, qreal opacity)
{
    return std::make_shared<ImageBlock>(img, boxSize, opacity);
}
BlockPtr box(BlockPtr child, const BoxStyle &style) { return std::make_shared<BoxBlock>(std::move(child), style); }
BlockPtr column(QList<BlockPtr> children, Qt::Alignment align)
{
    return std::make_shared<ColumnBlock>(std::move(children), align);
}
BlockPtr row(QList<RowItem> items, MainAxis main, Qt::Alignment cross)
{
    return std::make_shared<RowBlock>(std::move(items), main, cross);
}
BlockPtr stack(BlockPtr behind, BlockPtr front)
{
    return std::make_shared<StackBlock>(std::move(behind), std::move(front));
}
BlockPtr cell(const QString &value, const TextStyle &style, qreal padding, Qt::Alignment align)
{
    return padded(text(value, style, align), padding);
}

// ------------------------------------------------------------------ tables

Table::Table(QList<TableColumn> columns, TableStyle style)
    : m_columns(std::move(columns)), m_style(std::move(style)) {}

void Table::addRow(QList<BlockPtr> cells, QColor fill)
{
    // The measuring and painting loops index a cell for every column, so a short row must be
    // filled up. Cells beyond the last column are kept but not visited by those loops.
    while (cells.size() < m_columns.size())
        cells.append(space(0, 0));
    m_rows.append({ std::move(cells), std::move(fill) });
}

// A negative fixed width marks a flexible column. At a width of 550 with fixed columns of 50 and
// 100, flexes of 1 and 3 share the remaining 400 as 100 and 300. Fixed columns wider than the
// table leave the flexible ones at 0.
QList<qreal> Table::columnWidths(qreal width) const
{
    QList<qreal> widths(m_columns.size(), 0);
    qreal rest = width, shares = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fixed >= 0) {
            widths[i] = m_columns[i].fixed;
            rest -= widths[i];
        } else {
            shares += m_columns[i].flex;
        }
    }
    if (shares > 0)
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].fixed < 0)
                widths[i] = std::max<qreal>(0, rest) * m_columns[i].flex / shares;
    return widths;
}

qreal Table::rowHeight(int r, qreal width, const Canvas &canvas) const
{
    const QList<qreal> widths = columnWidths(width);
    qreal h = 0;
    for (int c = 0; c < m_columns.size(); ++c)
        h = std::max(h, m_rows[r].cells[c]->height(widths[c], canvas));
    return h;
}

qreal Table::height(qreal width, const Canvas &canvas) const
{
    qreal h = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        h += rowHeight(r, width, canvas);
    return h;
}

qreal Table::naturalWidth(const Canvas &) const
{
    qreal w = 0;
    // Flexible columns add nothing, so a table made only of them has a natural width of 0 and
    // needs a parent that hands it the full width.
    for (const TableColumn &c : m_columns)
        w += std::max<qreal>(c.fixed, 0);
    return w;
}

void Table::paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const
{
    paintRows(painter, rect, m_headerRows, int(m_rows.size()), true, canvas);
}

// Paints the body rows from first up to but not including last, with the header rows put before
// them if wanted. This lets each page's piece of a split table carry its own header and a closed
// frame. Fills go down before the cells, and the grid comes last so that no fill covers it.
void Table::paintRows(QPainter &painter, const QRectF &rect, int first, int last, bool withHeader,
                      const Canvas &canvas) const
{
    const QList<qreal> widths = columnWidths(rect.width());
    QList<int> rows;
    if (withHeader)
        for (int r = 0; r < std::min<int>(m_headerRows, m_rows.size()); ++r)
            rows.append(r);
    for (int r = first; r < last; ++r)
        rows.append(r);
    if (rows.isEmpty())
        return;
    QList<qreal> tops;
    qreal y = rect.top();
    for (int r : rows) {
        // The row tops are collected so that the rules can be drawn after all the rows.
        tops.append(y);
        const qreal h = rowHeight(r, rect.width(), canvas);
        QColor fill = m_rows[r].fill;
        // A fill given to the row itself wins over the style's header fill.
        if (!fill.isValid() && r < m_headerRows)
            fill = m_style.headerFill;
        if (fill.isValid())
            painter.fillRect(QRectF(rect.left(), y, rect.width(), h), fill);
        qreal x = rect.left();
        for (int c = 0; c < m_columns.size(); ++c) {
            const BlockPtr &b = m_rows[r].cells[c];
            b->paint(painter, QRectF(x, y, widths[c], b->height(widths[c], canvas)), canvas);
            x += widths[c];
        }
        y += h;
    }
    if (m_style.borderWidth <= 0)
        return;
    painter.save();
    painter.setPen(QPen(m_style.borderColor, m_style.borderWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(rect.left(), rect.top(), rect.width(), y - rect.top());
    painter.drawRect(frame);
    // Starts at the second row, as the frame already draws the top edge; the column loop likewise
    // leaves out the right edge.
    for (int i = 1; i < tops.size(); ++i)
        painter.drawLine(QLineF(frame.left(), tops[i], frame.right(), tops[i]));
    qreal x = rect.left();
    for (int c = 0; c + 1 < widths.size(); ++c) {
        x += widths[c];
        painter.drawLine(QLineF(x, frame.top(), x, frame.bottom()));
    }
    painter.restore();
}

// ------------------------------------------------------------------ pages

struct Document::Placed {
    BlockPtr block;
    // Null for a block placed whole, in which case first and last are not used. It points into the
    // object that block keeps alive, so the two must be stored together.
    const Table *table = nullptr;
    int first = 0, last = 0;
    QRectF rect;
};
struct Document::Page {
    QList<Placed> items;
};

Document::Document(PageSetup page) : m_page(std::move(page)) {}

void Document::add(BlockPtr block) { m_content.append(std::move(block)); }

// Splits the content into pages and records where each piece goes, without painting. The page
// count is passed to the header and footer makers and has no other use here, so a wrong guess
// matters only as far as it changes their heights.
QList<Document::Page> Document::layOut(int pageCount, const Canvas &canvas) const
{
    const QRectF area = QRectF(QPointF(0, 0), m_page.size).marginsRemoved(m_page.margins);
    const qreal w = area.width();
    // Absorbs rounding in the summed heights, so a block that exactly fills the page is not pushed
    // to the next one.
    constexpr qreal slack = 0.01;
    QList<Page> pages;
    qreal top = 0, bottom = 0, y = 0;
    auto startPage = [&] {
        pages.append(Page {});
        const int number = int(pages.size());
        // Header and footer are made anew for each page because their content, and so their
        // height, may depend on the number. The body gets what is left between them.
        const BlockPtr header = m_header ? m_header(number, pageCount) : nullptr;
        const BlockPtr footer = m_footer ? m_footer(number, pageCount) : nullptr;
        top = area.top() + (header ? header->height(w, canvas) : 0);
        bottom = area.bottom() - (footer ? footer->height(w, canvas) : 0);
        y = top;
    };
    startPage();
    for (const BlockPtr &block : m_content) {
        const auto *table = dynamic_cast<const Table *>(block.get());
        // A table with no body rows is placed like any other block; the row loop below would find
        // nothing to do and its header would be lost.
        if (!table || table->rowCount() <= table->headerRows()) {
            const qreal h = block->height(w, canvas);
            // A block that doesn't fit moves to a new page unless it is already at the top of one.
            // There it stays and runs over the bottom, since another page would offer no more
            // room.
            if (y + h > bottom + slack && y > top + slack)
                startPage();
            pages.last().items.append({ block, nullptr, 0, 0, QRectF(area.left(), y, w, h) });
            y += h;
            continue;
        }
        qreal headerH = 0;
        for (int r = 0; r < table->headerRows(); ++r)
            headerH += table->rowHeight(r, w, canvas);
        int r = table->headerRows();
        while (r < table->rowCount()) {
            const int first = r;
            qreal segment = headerH;
            while (r < table->rowCount()) {
                const qreal rh = table->rowHeight(r, w, canvas);
                // Suppose the body ends at 700, y is 600, the header takes 20 and rows take 30.
                // Two rows reach 680, and a third would reach 710, so the piece ends after two. At
                // the top of a page the first row is accepted whatever its height, which
                // guarantees that the loop moves on.
                if (y + segment + rh > bottom + slack && (r > first || y > top + slack))
                    break;
                segment += rh;
                ++r;
            }
            // Not even one row fitted under the earlier content. Nothing is placed, so no lone
            // header is left behind, and the new page is sure to take a row.
            if (r == first) {
                startPage();
                continue;
            }
            pages.last().items.append({ block, table, first, r, QRectF(area.left(), y, w, segment) });
            y += segment;
            // A page is started only if rows remain, so the next block can follow directly below
            // the end of the table.
            if (r < table->rowCount())
                startPage();
        }
    }
    return pages;
}

int Document::paintOn(QPdfWriter &writer, QPainter &painter) const
{
    const Canvas canvas { &writer };
    QList<Page> pages;
    int guess = 0;
    // The total shown in a header or footer can change its height and with it the number of pages,
    // so layout is repeated until it yields the count it was given. There is always at least one
    // page, so the first guess of 0 can't match and a second pass follows. The limit of five ends
    // a count that keeps swinging.
    for (int pass = 0; pass < 5; ++pass) {
        pages = layOut(guess, canvas);
        if (int(pages.size()) == guess)
            break;
        guess = int(pages.size());
    }
    const int count = int(pages.size());
    const QRectF area = QRectF(QPointF(0, 0), m_page.size).marginsRemoved(m_page.margins);
    for (int p = 0; p < count; ++p) {
        // The writer already stands on its first page, so a new one is asked for only from the
        // second on.
        if (p > 0 && !writer.newPage())
            throw Error(QStringLiteral("không thêm được trang PDF"));
        const int number = p + 1;
        // Painted first so that it lies under everything else, centred within the margins.
        if (BlockPtr bg = m_background ? m_background(number, count) : nullptr) {
            const qreal bw = std::min(area.width(), bg->naturalWidth(canvas));
            const qreal bh = bg->height(bw, canvas);
            bg->paint(painter,
                QRectF(area.left() + (area.width() - bw) / 2, area.top() + (area.height() - bh) / 2, bw, bh),
                canvas);
        }
        if (BlockPtr header = m_header ? m_header(number, count) : nullptr)
            header->paint(painter, QRectF(area.left(), area.top(), area.width(), header->height(area.width(), canvas)),
                          canvas);
        for (const Placed &item : pages[p].items) {
            if (item.table)
                item.table->paintRows(painter, item.rect, item.first, item.last, true, canvas);
            else
                item.block->paint(painter, item.rect, canvas);
        }
        if (BlockPtr footer = m_footer ? m_footer(number, count) : nullptr) {
            // The footer is placed from the bottom edge upwards, by the same height that layOut
            // reserved for it.
            const qreal h = footer->height(area.width(), canvas);
            footer->paint(painter, QRectF(area.left(), area.bottom() - h, area.width(), h), canvas);
        }
    }
    return count;
}

QByteArray Document::render() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so the layout's numbers can be used
        // for painting without scaling.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(m_page.size, QPageSize::Point));
        // layOut takes the margins off itself; margins set here as well would be counted twice.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("VX GROUP"));
        // Declared after the writer so that it is destroyed first, also when an exception leaves
        // this scope. The scope closes before the buffer is read, so the writer is finished by
        // then.
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("không tạo được tệp PDF"));
        m_lastPageCount = paintOn(writer, painter);
        if (!painter.end())
            throw Error(QStringLiteral("không ghi được tệp PDF"));
    }
    return vx::pdf::withExactPageBox(buffer.data(), m_page.size, 2);
}

// ------------------------------------------------------------------ QR

QImage qrImage(const QString &value, int pixels, QString *failure)
{
    // The text is encoded as UTF-8. On failure the caller gets a null image, and the reason goes
    // through the pointer.
    const QrMatrix code = qrMatrix(value.toUtf8(), failure);
    if (code.isNull())
        return {};
    QImage out(pixels, pixels, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is returned.
        QPainter painter(&out);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const int n = code.width;
        // Whole-pixel edges, so neighbouring modules meet without a seam.
        auto edge = [&](int i) { return int(std::lround(qreal(i) * pixels / n)); };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (code.modules[y * n + x])
                    painter.drawRect(QRect(edge(x), edge(y), edge(x + 1) - edge(x), edge(y + 1) - edge(y)));
    }
    return out;
}

QImage qrImageFor(const QString &text, int pixels, const QString &failure)
{
    QString why;
    QImage image = qrImage(text, pixels, &why);
    // Turns the null image into an error for callers that can't do without the code. The caller's
    // message comes first, followed by the reason when there is one.
    if (image.isNull())
        throw Error(why.isEmpty() ? failure : failure + QStringLiteral(": ") + why);
    return image;
}

} // namespace vx::forms
