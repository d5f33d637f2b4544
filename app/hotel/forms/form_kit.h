#pragma once

// The form kit: printed forms (delivery notes, purchase orders, picking
// slips, labels) are built as a tree of blocks measured in points and laid
// out over the pages of a QPdfWriter that runs at 72 dpi, so one device unit
// is one point. A document flows its content over as many pages as it
// needs: plain blocks move to the next page whole, tables break between rows
// and repeat their header rows. Page headers and footers are built per page
// with the page number and the page count (laid out twice, so "Page 1 of 3"
// is known while page 1 is laid out).
//
// Every text is set in the one Roboto Condensed face of the assets, under a
// family name of its own: bold and italic are synthesised from it, so no
// other face (the system's Roboto Condensed Bold, for one) ends up embedded.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPdfWriter;

namespace vx::forms {

// ------------------------------------------------------------------ fonts

// The family name under which the form face is registered. Throws vx::Error
// when the font asset cannot be read (it is read again at every call, so a
// missing asset is always noticed).
QString formFamily();
// The form face at `size` points, bold and italic synthesised.
QFont formFont(qreal size, bool bold = false, bool italic = false);

// ------------------------------------------------------------------ blocks

// What a block measures and paints on: the PDF device (for font metrics).
struct Canvas {
    QPaintDevice *device = nullptr;
};

class Block {
public:
    virtual ~Block() = default;
    // Height when laid out `width` points wide.
    virtual qreal height(qreal width, const Canvas &canvas) const = 0;
    // The width the block would take on its own (a text on one line, an
    // image's box); used by rows for items without a fixed width or a share.
    virtual qreal naturalWidth(const Canvas &canvas) const = 0;
    virtual void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const = 0;
};
using BlockPtr = std::shared_ptr<const Block>;

struct TextStyle {
    qreal size = 9;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    // Lines beyond this many are left out (0: no limit); the last line shown
    // ends with an ellipsis when text was cut.
    int maxLines = 0;
};

// A text that wraps at word boundaries within its width; `align` is the
// horizontal alignment of its lines (Qt::AlignLeft, AlignHCenter, AlignRight).
BlockPtr text(const QString &text, const TextStyle &style = {}, Qt::Alignment align = Qt::AlignLeft);
// Blank space: `height` points high (in columns) and `width` wide (in rows).
BlockPtr space(qreal width, qreal height);
inline BlockPtr gap(qreal height) { return space(0, height); }
// An image fitted into `box` keeping its aspect ratio, centred, at `opacity`.
BlockPtr image(const QImage &image, QSizeF box, qreal opacity = 1.0);

struct BoxStyle {
    QMarginsF padding;
    qreal borderWidth = 0; // 0: no frame
    QColor borderColor = Qt::black;
    QColor fill; // invalid: none
    qreal radius = 0;
    qreal width = -1; // fixed outer width; < 0: the width given
    qreal height = -1; // fixed outer height; < 0: the child's height plus padding
    Qt::Alignment childAlign = Qt::AlignLeft | Qt::AlignTop; // with a fixed height
};
// A frame around a block: padding, optional border, fill and rounded corners.
BlockPtr box(BlockPtr child, const BoxStyle &style);
inline BlockPtr padded(BlockPtr child, qreal padding)
{
    BoxStyle s;
    s.padding = QMarginsF(padding, padding, padding, padding);
    return box(std::move(child), s);
}

// Blocks one under the other. `align`: the horizontal place of children
// narrower than the column (left, centre, right); Qt::AlignJustify stretches
// every child to the column's width (the default).
BlockPtr column(QList<BlockPtr> children, Qt::Alignment align = Qt::AlignJustify);
// Never split over two pages; plain blocks already are not, so this only
// documents intent at the top of a document's content.
inline BlockPtr keepTogether(QList<BlockPtr> children) { return column(std::move(children)); }

// One item of a row: a fixed width, a share of the width the fixed and
// natural items leave, or (neither) the block's natural width.
struct RowItem {
    BlockPtr block;
    qreal fixed = -1;
    qreal flex = 0;
};
inline RowItem fixedItem(BlockPtr b, qreal width) { return { std::move(b), width, 0 }; }
inline RowItem flexItem(BlockPtr b, qreal share = 1) { return { std::move(b), -1, share }; }
inline RowItem naturalItem(BlockPtr b) { return { std::move(b), -1, 0 }; }

enum class MainAxis { Start, End, Center, SpaceBetween, SpaceEvenly };
// Blocks side by side. `cross`: Qt::AlignTop, AlignVCenter or AlignBottom.
BlockPtr row(QList<RowItem> items, MainAxis main = MainAxis::Start, Qt::Alignment cross = Qt::AlignTop);

// `front` drawn over `behind`; the block is as high as `front`, and `behind`
// is centred on it (a watermark behind a head block).
BlockPtr stack(BlockPtr behind, BlockPtr front);

// ------------------------------------------------------------------ tables

struct TableColumn {
    qreal fixed = -1; // points; < 0: a share
    qreal flex = 1; // share of the width the fixed columns leave
};
inline TableColumn fixedColumn(qreal points) { return { points, 0 }; }
inline TableColumn flexColumn(qreal share) { return { -1, share }; }

struct TableStyle {
    qreal borderWidth = 0.5; // 0: no lines
    QColor borderColor = QColor(0x9E, 0x9E, 0x9E);
    QColor headerFill; // invalid: none
};

// A grid of cells. The first `headerRows` rows are its header: where the
// table runs onto a further page they are drawn again at its top. Rows are
// never split; a page break falls between two rows.
class Table final : public Block {
public:
    Table(QList<TableColumn> columns, TableStyle style = {});

    void addRow(QList<BlockPtr> cells, QColor fill = {});
    void setHeaderRows(int count) { m_headerRows = count; }
    int headerRows() const { return m_headerRows; }
    int rowCount() const { return int(m_rows.size()); }

    QList<qreal> columnWidths(qreal width) const;
    qreal rowHeight(int row, qreal width, const Canvas &canvas) const;

    qreal height(qreal width, const Canvas &canvas) const override;
    qreal naturalWidth(const Canvas &canvas) const override;
    void paint(QPainter &painter, const QRectF &rect, const Canvas &canvas) const override;
    // The header rows and then rows [first, last) in `rect`, one grid.
    void paintRows(QPainter &painter, const QRectF &rect, int first, int last,
                   bool withHeader, const Canvas &canvas) const;

private:
    struct Row {
        QList<BlockPtr> cells;
        QColor fill;
    };
    QList<TableColumn> m_columns;
    TableStyle m_style;
    QList<Row> m_rows;
    int m_headerRows = 0;
};
using TablePtr = std::shared_ptr<Table>;

// A cell: the text with an inner margin on every side.
BlockPtr cell(const QString &text, const TextStyle &style, qreal padding,
              Qt::Alignment align = Qt::AlignLeft);

// ------------------------------------------------------------------ pages

// Page sizes in points. A4 is 210 × 297 mm.
inline constexpr qreal A4Width = 595.28;
inline constexpr qreal A4Height = 841.89;
inline constexpr qreal PointsPerMm = 72.0 / 25.4;

struct PageSetup {
    QSizeF size = { A4Width, A4Height }; // points
    QMarginsF margins; // points; the content area is the page less these
    static PageSetup a4(qreal margin) { return { { A4Width, A4Height }, { margin, margin, margin, margin } }; }
    // A page of `widthMm` × `heightMm` millimetres with no margin (labels).
    static PageSetup millimetres(qreal widthMm, qreal heightMm)
    {
        return { { widthMm * PointsPerMm, heightMm * PointsPerMm }, {} };
    }
};

// Builds a page's header, footer or background from the page number (from
// 1) and the page count; null for none on that page.
using PageBuilder = std::function<BlockPtr(int page, int pageCount)>;

class Document final {
public:
    explicit Document(PageSetup page = PageSetup::a4(28));

    // Content, flowed top to bottom. A Table added here breaks between rows;
    // any other block moves to the next page whole when it does not fit (and
    // is cut off at the bottom margin when it does not fit on a page of its own).
    void add(BlockPtr block);
    void setHeader(PageBuilder header) { m_header = std::move(header); }
    // Footers sit at the bottom of the content area.
    void setFooter(PageBuilder footer) { m_footer = std::move(footer); }
    // Painted first, over the whole content area, behind everything.
    void setBackground(PageBuilder background) { m_background = std::move(background); }
    void setTitle(const QString &title) { m_title = title; }

    // The PDF's bytes, every page box exactly the page size; throws
    // vx::Error when the writer or the painter fails.
    QByteArray render() const;
    // Pages of the last render.
    int pageCount() const { return m_lastPageCount; }

    // Paints the pages onto a writer the caller has set up (72 dpi, the
    // page size of this document, no margins). Returns the page count.
    int paintOn(QPdfWriter &writer, QPainter &painter) const;

private:
    struct Placed;
    struct Page;
    QList<Page> layOut(int pageCount, const Canvas &canvas) const;

    PageSetup m_page;
    QList<BlockPtr> m_content;
    PageBuilder m_header, m_footer, m_background;
    QString m_title;
    mutable int m_lastPageCount = 0;
};

// ------------------------------------------------------------------ QR

// A QR code of `text` (UTF-8, error correction level L, the smallest
// version that holds it) as a `pixels` × `pixels` image, black square
// modules on white. A null image when the text cannot be encoded, or when
// the QR module cannot be opened, its reason then in `failure` (when given).
QImage qrImage(const QString &text, int pixels = 200, QString *failure = nullptr);
// As qrImage, for a document that cannot go without its code: when there is
// none, throws vx::Error reading `failure`, followed by the module's reason
// when the module is the cause.
QImage qrImageFor(const QString &text, int pixels, const QString &failure);

} // namespace vx::forms
