/*
 * Loads, searches, shows and prints the receipt and issue history of the warehouse screen.
 * KhoHistory holds one list per kind and a search text shared by the tabs; fetch() fills a list
 * through readHistory() and announces it with changed(). A tab answers by asking for the matching
 * positions and giving them to its model, whose cards a delegate paints and hit-tests. A card
 * leads to the batch's QR code and label or to a summary sheet of its day. Positions belong to one
 * loaded list, so they are dropped when a fetch replaces it.
 */
#include "hotel/warehouse/hs_kho_history.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/off_thread.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/record.h"
#include "data/sqlite.h"
#include "data/tables/table_support.h"
#include "hotel/forms/form_kit.h"
#include "hotel/warehouse/hs_kho_labels.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "platform/preferences.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "ui/plain_label.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/question_dialog.h"
#include "ui/search_icon.h"

Q_LOGGING_CATEGORY(lcWarehouseHistory, "vx.hotel.warehouse.history")

namespace vx::warehouse {

namespace {
// The screen finds its history tabs through the factory registered here.
[[maybe_unused]] const bool historyTabsRegistered = [] {
    // Registration is the side effect of initialising the constant. Tabs made for the same screen
    // get the same KhoHistory from of(), which is how they come to share the search text and the
    // load count.
    setHistoryTabFactory([](HSKhoScreen *screen, HistoryKind kind, QWidget *parent) -> HistoryTab * {
        return new KhoHistoryTab(KhoHistory::of(screen), kind, parent);
    });
    return true;
}();
} // namespace

using data::GiaoDichKhoModel;
using data::LoHangModel;

namespace {

const QColor HistoryGreen(0x38, 0x8E, 0x3C);
const QColor HistoryOrange(0xF5, 0x7C, 0x00);
const QColor HistoryRed(0xD3, 0x2F, 0x2F);

// Absent and empty text count as the same. Card height, painting and clicks all rest on this test
// for whether a note or a batch id is there, so they agree.
bool historyFilled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString historySign(HistoryKind kind)
{
    return kind == HistoryKind::Receipt ? QStringLiteral("+") : QStringLiteral("-");
}

// ---------------------------------------------------------------- rules

QList<GiaoDichKhoModel> historyRows(const QList<GiaoDichKhoModel> &all, const QString &sign)
{
    // Sorted as pointers, compared in place: a year of rows sorts without
    // moving a record or copying a text.
    std::vector<const GiaoDichKhoModel *> kept;
    kept.reserve(all.size());
    for (const GiaoDichKhoModel &t : all)
        if (t.trangThai == sign)
            kept.push_back(&t);
    // A named static because the lambda returns a reference; a temporary empty text would be gone
    // by the time it is compared.
    static const QString none;
    const auto text = [](const std::optional<QString> &v) -> const QString & { return v ? *v : none; };
    // Newest first: the later day wins, then the later time, and rows equal in both keep their
    // table order through the stable sort. Text comparison gives date order for year-first dates,
    // "2024-05-02" before "2024-05-01"; a row without a day compares as empty text and ends up
    // last.
    std::stable_sort(kept.begin(), kept.end(), [&](const GiaoDichKhoModel *a, const GiaoDichKhoModel *b) {
        const int day = QString::compare(text(a->ngay), text(b->ngay));
        if (day != 0)
            return day > 0;
        return QString::compare(text(a->gio), text(b->gio)) > 0;
    });
    QList<GiaoDichKhoModel> rows;
    rows.reserve(qsizetype(kept.size()));
    for (const GiaoDichKhoModel *t : kept)
        rows.append(*t);
    return rows;
}

// lowered must already be in lower case, since just the fields are folded here. Batch id, user and
// note are searched, the same three fields in the same order as in HistorySearchIndex::append(),
// so that the index and this slower test answer alike.
bool historyMatches(const GiaoDichKhoModel &row, const QString &lowered)
{
    for (const std::optional<QString> *field : { &row.loHangID, &row.nguoiDung, &row.ghiChu })
        if (*field && (*field)->toLower().contains(lowered))
            return true;
    return false;
}

QList<GiaoDichKhoModel> filterHistory(const QList<GiaoDichKhoModel> &rows, const QString &lowered)
{
    if (lowered.isEmpty())
        return rows;
    QList<GiaoDichKhoModel> out;
    for (const GiaoDichKhoModel &t : rows)
        if (historyMatches(t, lowered))
            out.append(t);
    return out;
}

QString historyDayText(const std::optional<QString> &ngay)
{
    if (!ngay)
        return QStringLiteral("N/A");
    // Accepts a bare ISO day or one followed by a time: "2024-03-05" and "2024-03-05T10:00" both
    // give "05/03/2024". Position 10 must be T or a space, so "2024-03-05x" is returned unchanged,
    // as is text that is no date.
    const QDate day = QDate::fromString(ngay->left(10), Qt::ISODate);
    if (!day.isValid() || (ngay->size() > 10 && ngay->at(10) != u'T' && ngay->at(10) != u' '))
        return *ngay;
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// ---------------------------------------------------------------- the search index

namespace {

// Ends each field in the index's text; a search that holds it is answered row by row.
constexpr char16_t IndexSeparator = u'\0';

// The day, then the time, compared as text (above 0: `a` is newer); an absent one is the empty text.
int historyOrder(const GiaoDichKhoModel &a, const GiaoDichKhoModel &b)
{
    const auto text = [](const std::optional<QString> &v) { return v ? QStringView(*v) : QStringView(); };
    const int day = text(a.ngay).compare(text(b.ngay));
    return day != 0 ? day : text(a.gio).compare(text(b.gio));
}

} // namespace

// Adds three separators per row, also for absent fields, because finish() finds the rows by
// counting separators. A row with batch "L1", no user and note "vỡ" becomes "L1", separator,
// separator, "vỡ", separator.
void HistorySearchIndex::append(const GiaoDichKhoModel &row)
{
    for (const std::optional<QString> *field : { &row.loHangID, &row.nguoiDung, &row.ghiChu }) {
        if (*field)
            m_building += **field;
        m_building += QChar(IndexSeparator);
    }
    ++m_rows;
}

// Turns the collected text into its searchable form; it must run after the last append() and
// before a search. If the text can't be indexed, m_whole ends up false and answers() refuses,
// which sends the search to the row-by-row test.
void HistorySearchIndex::finish()
{
    // Lower-casing maps each character on its own (one may become two), so
    // the whole text lowered is each field lowered. In UTF-8 a substring is
    // the same substring of characters as in UTF-16 for valid text, at about
    // half the bytes; text with a lone surrogate stays with the row-by-row search.
    const QString lowered = std::move(m_building).toLower();
    m_building = QString();
    m_starts.clear();
    m_whole = QStringView(lowered).isValidUtf16();
    m_text = m_whole ? lowered.toUtf8() : QByteArray();
    m_text.squeeze(); // the conversion reserves for the worst case
    if (!m_whole)
        return;
    // m_starts gets one entry more than there are rows, so row i spans m_starts[i] to m_starts[i +
    // 1]. Take the fields "a", "b", "c" and a second row of "d" with two empty fields: separators
    // lie at 1, 3, 5, 7, 8, 9, the third and sixth push 6 and 10, and the starts are 0, 6, 10.
    m_starts.reserve(size_t(m_rows) + 1);
    m_starts.push_back(0);
    qsizetype separators = 0;
    const QByteArrayView text(m_text);
    for (qsizetype at = text.indexOf('\0'); at >= 0; at = text.indexOf('\0', at + 1))
        if (++separators % 3 == 0)
            m_starts.push_back(at + 1);
    // A field that holds the separator itself leaves the rows to be searched one by one.
    m_whole = separators == 3 * m_rows;
    // Example: one row whose note holds the separator yields four of them where three are
    // expected. The row starts would then be shifted, so both buffers are emptied.
    if (!m_whole) {
        m_starts.clear();
        m_text.clear();
    }
}

// To be asked before matching(). A needle with a separator could match across two fields, and one
// with a lone surrogate has no faithful UTF-8 form, so both are refused, as is the empty text.
bool HistorySearchIndex::answers(QStringView lowered) const
{
    return m_whole && !lowered.isEmpty() && !lowered.contains(QChar(IndexSeparator)) && lowered.isValidUtf16();
}

// Returns row positions, ascending and without duplicates when the whole text is searched; with
// within, the order of that list is kept. A hit can't span two fields, because the needle holds no
// separator and each field ends in one.
QList<qsizetype> HistorySearchIndex::matching(QStringView lowered, const QList<qsizetype> *within) const
{
    QList<qsizetype> out;
    const QByteArray needle = lowered.toUtf8();
    const QByteArrayView text(m_text);
    if (within) {
        for (qsizetype i : *within)
            if (i >= 0 && i < m_rows && text.sliced(m_starts[size_t(i)], m_starts[size_t(i) + 1] - m_starts[size_t(i)]).contains(needle))
                out.append(i);
        return out;
    }
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            break;
        // Translates a byte offset into a row: upper_bound finds the first start beyond the hit,
        // and the row is the one before. With starts 0, 6, 10 a hit at 7 stops at 10, which is
        // index 2, so the row is 1. The search then goes on at that row's end, so a row with
        // several hits is reported once.
        const qsizetype row = std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin() - 1;
        out.append(row);
        from = m_starts[size_t(row) + 1];
    }
    return out;
}

qsizetype HistorySearchIndex::heapBytes() const
{
    return m_text.capacity() + qsizetype(m_starts.capacity() * sizeof(qsizetype));
}

HistorySearchIndex historySearchIndex(const QList<GiaoDichKhoModel> &rows)
{
    HistorySearchIndex index;
    for (const GiaoDichKhoModel &row : rows)
        index.append(row);
    index.finish();
    return index;
}

// Reads the rows of one sign, newest first, together with their search index. The sign is taken by
// value because the coroutine may still run when the caller's own text is gone. An error leaves
// through the returned task, and fetch() deals with it.
QCoro::Task<HistoryLoad> readHistory(QString sign)
{
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    // The table read's console lines.
    data::ops::log(QStringLiteral("Executing query on table: giaodikhkho"));
    data::ops::log(QStringLiteral("Where clause: null"));
    data::ops::log(QStringLiteral("Where args: null"));
    HistoryLoad load;
    std::vector<qint64> order; // each kept row's place in the table
    {
        // SQLite sorts in its own memory, far faster than moving records
        // about; the rows come newest first and are read straight into records.
        sqlite::Statement st(db->handle(),
            QStringLiteral("SELECT rowid, * FROM giaodikhkho ORDER BY COALESCE(ngay, '') DESC, COALESCE(gio, '') DESC, rowid"));
        QVariantMap columns; // as a row's map would name them
        for (int i = 1; i < st.columnCount(); ++i)
            columns.insert(st.columnName(i), i);
        const data::Fields<GiaoDichKhoModel> &fields = GiaoDichKhoModel::fields();
        // The column of each field is resolved once, so the loop below reads by number and does no
        // name lookup per row. A field without a column gets -1 and is read as an invalid
        // QVariant.
        std::vector<int> at;
        at.reserve(fields.size());
        for (const data::Field<GiaoDichKhoModel> &f : fields) {
            const QVariant column = f.caseTolerant() ? data::lookupCaseTolerant(columns, f.key()) : columns.value(f.key());
            at.push_back(column.isValid() ? column.toInt() : -1);
        }
        while (st.step()) {
            GiaoDichKhoModel row {};
            for (size_t i = 0; i < fields.size(); ++i)
                fields[i].readValue(row, at[i] >= 0 ? st.column(at[i]) : QVariant());
            if (row.trangThai != sign)
                continue;
            order.push_back(st.column(0).toLongLong());
            // The index copies the row's texts, so it has to be fed before the row is moved into
            // the list. order, index and rows grow together, one entry for each row kept.
            load.index.append(row);
            load.rows.append(std::move(row));
        }
    }
    // SQLite compares UTF-8 bytes, the rule UTF-16 units: they differ only
    // beyond the basic plane. Checked, and sorted here when they do.
    bool sorted = true;
    // Compares neighbours by the rule of historyRows(), with the rowid settling ties. An example
    // where the two orders part: in UTF-8, U+FF5E starts with EF and U+1F600 with F0, but in
    // UTF-16 the latter starts with D83D, which is below FF5E.
    for (qsizetype i = 1; i < load.rows.size() && sorted; ++i) {
        const int c = historyOrder(load.rows[i - 1], load.rows[i]);
        sorted = c > 0 || (c == 0 && order[size_t(i) - 1] < order[size_t(i)]);
    }
    if (!sorted) {
        // Positions are sorted in place of the records, and the records are then moved once into
        // their final order. Since the rowid breaks ties, no two rows compare equal and std::sort
        // needn't be stable.
        std::vector<qsizetype> by(size_t(load.rows.size()));
        std::iota(by.begin(), by.end(), qsizetype(0));
        std::sort(by.begin(), by.end(), [&](qsizetype a, qsizetype b) {
            const int c = historyOrder(load.rows[a], load.rows[b]);
            return c != 0 ? c > 0 : order[size_t(a)] < order[size_t(b)];
        });
        QList<GiaoDichKhoModel> rows;
        rows.reserve(load.rows.size());
        for (qsizetype i : by)
            rows.append(std::move(load.rows[i]));
        load.rows = std::move(rows);
        // The index collected so far follows the order SQLite gave, so its positions would name
        // the wrong rows; it is built anew from the sorted list.
        load.index = historySearchIndex(load.rows);
        co_return load;
    }
    load.index.finish();
    co_return load;
}

// ---------------------------------------------------------------- the summary sheet

double SheetGroup::quantity() const
{
    double sum = 0;
    for (const GiaoDichKhoModel &t : rows)
        sum += t.soLuong.value_or(0);
    return sum;
}

int SummarySheet::rowCount() const
{
    int n = 0;
    for (const SheetGroup &g : groups)
        n += int(g.rows.size());
    return n;
}

double SummarySheet::quantity() const
{
    double sum = 0;
    for (const SheetGroup &g : groups)
        sum += g.quantity();
    return sum;
}

QString SummarySheet::title() const
{
    return sign == QStringLiteral("+") ? QStringLiteral("PHIẾU TỔNG NHẬP KHO") : QStringLiteral("PHIẾU TỔNG XUẤT KHO");
}

QString SummarySheet::documentName() const
{
    const QString word = sign == QStringLiteral("+") ? QStringLiteral("Nhap") : QStringLiteral("Xuat");
    // Slashes would read as folders in a file name, so "05/03/2024" becomes "05-03-2024" and a
    // receipt sheet is called "PhieuTong_Nhap_05-03-2024.pdf".
    QString dayText = historyDayText(day);
    dayText.replace(u'/', u'-');
    return QStringLiteral("PhieuTong_") + word + u'_' + dayText + QStringLiteral(".pdf");
}

// Gathers the transactions with the same day and sign as the given one, grouped by the warehouse
// of their batch. The table is read anew, so the sheet doesn't depend on the search or on the list
// being shown.
QCoro::Task<SummarySheet> collectSummarySheet(GiaoDichKhoModel transaction)
{
    data::DBHelper &db = data::DBHelper::instance();
    SummarySheet sheet;
    sheet.day = transaction.ngay.value_or(QString());
    sheet.sign = transaction.trangThai.value_or(QString());
    const QList<GiaoDichKhoModel> all = co_await db.getAllGiaoDichKho();
    for (const GiaoDichKhoModel &t : all) {
        // The day is compared as stored text, not as a date. Rows without a batch id are left out,
        // since the batch is what leads to a warehouse.
        if (t.ngay != transaction.ngay || t.trangThai != transaction.trangThai || !historyFilled(t.loHangID))
            continue;
        const std::optional<LoHangModel> batch = co_await db.getLoHangById(*t.loHangID);
        // A batch that isn't found and a batch without a warehouse id both land in the group
        // "Unknown", so their quantities still count in the totals.
        const QString kho = batch && historyFilled(batch->khoHangID) ? *batch->khoHangID : QStringLiteral("Unknown");
        auto group = std::find_if(sheet.groups.begin(), sheet.groups.end(), [&](const SheetGroup &g) { return g.kho == kho; });
        if (group == sheet.groups.end()) {
            sheet.groups.append(SheetGroup { kho, {} });
            // append() may move the list's storage, which makes the old iterator useless; it is
            // taken again, pointing at the group just added.
            group = sheet.groups.end() - 1;
        }
        group->rows.append(t);
    }
    sheet.creator = vx::prefs::store().getString(QStringLiteral("username")).value_or(QStringLiteral("User"));
    sheet.madeAt = Clock::current().now();
    co_return sheet;
}

namespace {

forms::BlockPtr sheetText(const QString &text, qreal size = 12, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
{
    forms::TextStyle style;
    style.size = size;
    style.bold = bold;
    return forms::text(text, style, align);
}

forms::BlockPtr overviewRow(const QString &label, const QString &value)
{
    return forms::row({ forms::flexItem(sheetText(label, 12, true)), forms::naturalItem(sheetText(value, 12, false, Qt::AlignRight)) },
        forms::MainAxis::SpaceBetween);
}

forms::BlockPtr sheetCell(const QString &text, bool bold = false)
{
    forms::TextStyle style;
    style.size = 12;
    style.bold = bold;
    return forms::cell(text, style, 5);
}

forms::BlockPtr signature(const QString &role)
{
    return forms::column({ sheetText(role, 12, true, Qt::AlignHCenter), forms::gap(50),
                             sheetText(QStringLiteral("(Ký và ghi rõ họ tên)"), 12, false, Qt::AlignHCenter) },
        Qt::AlignHCenter);
}

} // namespace

// Lays the sheet out from its data alone: title and day, totals, a bar and a table per warehouse,
// then who made it and three signature fields. It asks neither the database nor the clock, so
// rendering the same sheet again shows the same creator and time.
QByteArray renderSummarySheet(const SummarySheet &sheet)
{
    const QColor shade(0xE0, 0xE0, 0xE0);
    const QColor light(0xF5, 0xF5, 0xF5);
    forms::Document doc(forms::PageSetup::a4(20));
    doc.setTitle(sheet.title());
    doc.add(sheetText(sheet.title(), 24, true, Qt::AlignHCenter));
    doc.add(forms::gap(10));
    doc.add(sheetText(QStringLiteral("Ngày: ") + historyDayText(sheet.day), 16, true, Qt::AlignHCenter));
    doc.add(forms::gap(20));

    forms::BoxStyle overview;
    overview.padding = QMarginsF(15, 15, 15, 15);
    overview.borderWidth = 1;
    overview.radius = 8;
    doc.add(forms::box(forms::column({ sheetText(QStringLiteral("TỔNG QUAN"), 16, true), forms::gap(8),
                                          overviewRow(QStringLiteral("Tổng số kho:"), QString::number(sheet.groups.size())),
                                          overviewRow(QStringLiteral("Tổng số lô hàng:"), QString::number(sheet.rowCount())),
                                          overviewRow(QStringLiteral("Tổng số giao dịch:"), QString::number(sheet.rowCount())),
                                          overviewRow(QStringLiteral("Tổng số lượng:"), QString::number(sheet.quantity(), 'f', 2)) }),
        overview));
    doc.add(forms::gap(20));

    for (const SheetGroup &group : sheet.groups) {
        forms::BoxStyle bar;
        bar.padding = QMarginsF(10, 10, 10, 10);
        bar.borderWidth = 1;
        bar.fill = shade;
        doc.add(forms::box(sheetText(QStringLiteral("KHO: ") + group.kho + QStringLiteral(" (") + QString::number(group.rows.size())
                                   + QStringLiteral(" giao dịch)"),
                               14, true),
            bar));
        forms::TableStyle grid;
        grid.borderWidth = 0.5;
        grid.borderColor = Qt::black;
        grid.headerFill = shade;
        // Six columns: a fixed one for the running number and five sharing the rest by the weights
        // 3, 2, 2, 2, 3. The header, data and total rows below pass six cells each, so a new
        // column has to be added to all of them.
        auto table = std::make_shared<forms::Table>(QList<forms::TableColumn> { forms::fixedColumn(30), forms::flexColumn(3),
                                                        forms::flexColumn(2), forms::flexColumn(2), forms::flexColumn(2), forms::flexColumn(3) },
            grid);
        QList<forms::BlockPtr> head;
        for (const char *h : { "STT", "Mã lô hàng", "Số lượng", "Giờ", "Người thực hiện", "Ghi chú" })
            head << sheetCell(QString::fromUtf8(h), true);
        table->addRow(head, shade);
        table->setHeaderRows(1);
        int n = 0;
        for (const GiaoDichKhoModel &t : group.rows)
            table->addRow({ sheetCell(QString::number(++n)), sheetCell(t.loHangID.value_or(QStringLiteral("N/A"))),
                sheetCell(vx::decimalText(t.soLuong.value_or(0))), sheetCell(t.gio.value_or(QStringLiteral("N/A"))),
                sheetCell(t.nguoiDung.value_or(QStringLiteral("N/A"))), sheetCell(t.ghiChu.value_or(QString())) });
        table->addRow({ sheetCell(QString()), sheetCell(QStringLiteral("Tổng kho:")), sheetCell(vx::decimalText(group.quantity()), true),
                          sheetCell(QString()), sheetCell(QString()), sheetCell(QString()) },
            light);
        doc.add(table);
        doc.add(forms::gap(20));
    }

    doc.add(forms::gap(30));
    doc.add(forms::keepTogether({ sheetText(QStringLiteral("Thông tin tạo phiếu:"), 12, true), forms::gap(5),
        sheetText(QStringLiteral("Người tạo: ") + sheet.creator),
        sheetText(QStringLiteral("Thời gian tạo: ") + sheet.madeAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))), forms::gap(30),
        forms::row({ forms::flexItem(signature(QStringLiteral("Người lập phiếu"))), forms::flexItem(signature(QStringLiteral("Thủ kho"))),
                       forms::flexItem(signature(QStringLiteral("Kế toán trưởng"))) },
            forms::MainAxis::SpaceEvenly) }));
    return doc.render();
}

// ---------------------------------------------------------------- the label again

QByteArray historyBatchLabelPdf(const QString &loHangID, const QString &productCode)
{
    // The receipt's label with the history's own texts: the id bare, the
    // product code cut at 8.
    forms::Document doc({ { labels::PageSide, labels::PageSide },
        { labels::Margin, labels::Margin, labels::Margin, labels::Margin } });
    doc.setTitle(labels::batchLabelJob(loHangID));
    // The code holds the full batch id; just the text printed below it is cut to 12 characters.
    // The image is made at 600 and placed on the page at BatchQrSide.
    const QImage code = forms::qrImageFor(loHangID, 600, QStringLiteral("Không tạo được mã QR"));
    forms::TextStyle first;
    first.size = 4;
    first.bold = true;
    first.maxLines = 1;
    forms::TextStyle second;
    second.size = 3;
    second.maxLines = 1;
    forms::BoxStyle page;
    page.height = labels::PageSide - 2 * labels::Margin;
    page.childAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    doc.add(forms::box(forms::column({ forms::image(code, QSizeF(labels::BatchQrSide, labels::BatchQrSide)), forms::gap(labels::mm(1)),
                                         forms::text(labels::cut(loHangID, 12), first, Qt::AlignHCenter),
                                         forms::text(QStringLiteral("SP: ") + labels::cut(productCode, 8), second, Qt::AlignHCenter) },
                           Qt::AlignHCenter),
        page));
    return doc.render();
}

// ---------------------------------------------------------------- state

KhoHistory::KhoHistory(HSKhoScreen *screen) : QObject(screen), m_screen(screen)
{
    // of() finds the object by this name; the two texts have to stay equal, or each call would add
    // another history to the screen.
    setObjectName(QStringLiteral("khoHistory"));
}

// Returns the screen's history and makes it on first use. It is a child of the screen and goes
// with it, which is why the coroutines below watch it through a QPointer. The screen must not be
// null.
KhoHistory *KhoHistory::of(HSKhoScreen *screen)
{
    if (auto *found = screen->findChild<KhoHistory *>(QStringLiteral("khoHistory"), Qt::FindDirectChildrenOnly))
        return found;
    return new KhoHistory(screen);
}

const QList<GiaoDichKhoModel> &KhoHistory::rows(HistoryKind kind) const
{
    return load(kind).rows;
}

QList<GiaoDichKhoModel> KhoHistory::filtered(HistoryKind kind) const
{
    return filterHistory(rows(kind), search());
}

// Returns positions in rows(kind), not copies. With within, just those positions are tested, which
// is right when they come from a search for a part of the present text in the same list. The index
// answers where it can; otherwise the rows are tested one by one.
QList<qsizetype> KhoHistory::matching(HistoryKind kind, const QString &lowered, const QList<qsizetype> *within) const
{
    const HistoryLoad &l = load(kind);
    QList<qsizetype> out;
    if (lowered.isEmpty()) {
        out.resize(l.rows.size());
        std::iota(out.begin(), out.end(), qsizetype(0));
        return out;
    }
    if (l.index.answers(lowered))
        return l.index.matching(lowered, within);
    const auto matches = [&](qsizetype i) { return historyMatches(l.rows[i], lowered); };
    if (within) {
        for (qsizetype i : *within)
            if (i < l.rows.size() && matches(i))
                out.append(i);
        return out;
    }
    for (qsizetype i = 0; i < l.rows.size(); ++i)
        if (matches(i))
            out.append(i);
    return out;
}

void KhoHistory::setSearch(const QString &typed)
{
    if (typed == m_typed)
        return;
    m_typed = typed;
    Q_EMIT changed();
}

void KhoHistory::busy(bool on)
{
    if (m_screen)
        m_screen->setBusy(on);
}

void KhoHistory::failed(const QString &text)
{
    if (m_screen)
        m_screen->showErrorSnackBar(text);
}

void KhoHistory::notify(const QString &text, const QColor &colour)
{
    if (m_screen)
        m_screen->notify(text, colour, 4000);
}

// Reads one kind's list and swaps it in, signalling the tabs before and after. The rows in place
// stay until the new ones are complete, so a failed read leaves the former list as it was. After a
// wait, self is checked before a member is touched.
QCoro::Task<> KhoHistory::fetch(HistoryKind kind)
{
    QPointer<KhoHistory> self(this);
    // A count, not a flag: both kinds can be read at once, and with two reads under way the first
    // to end brings it from 2 to 1. The code below takes it back on success and failure alike.
    ++m_loads;
    Q_EMIT changed();
    const QString sign = historySign(kind);
    std::optional<HistoryLoad> loaded;
    // co_await isn't allowed inside a catch block, so the handler just notes the failure and the
    // second read happens after it.
    bool unread = false;
    try {
        loaded = co_await readHistory(sign);
    } catch (...) {
        unread = true;
    }
    std::exception_ptr failure;
    if (unread) {
        // Read again as the table read does, so the message names the row it names.
        try {
            const QList<GiaoDichKhoModel> all = co_await data::DBHelper::instance().getAllGiaoDichKho();
            HistoryLoad again;
            again.rows = historyRows(all, sign);
            again.index = historySearchIndex(again.rows);
            loaded = std::move(again);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        const QString text = describeError(failure);
        qCWarning(lcWarehouseHistory).noquote() << "Error loading history: " + text;
        if (!self)
            co_return;
        failed((kind == HistoryKind::Receipt ? QStringLiteral("Lỗi tải dữ liệu lịch sử nhập kho: ")
                                             : QStringLiteral("Lỗi tải dữ liệu lịch sử xuất kho: "))
            + text);
    } else {
        if (!self)
            co_return;
        Q_EMIT rowsRead(kind);
        HistoryLoad old = std::exchange(load(kind), std::move(*loaded));
        ++(kind == HistoryKind::Receipt ? m_receiptLoads : m_issueLoads);
        // Freeing a year of rows takes longer than showing the new ones: not
        // on this thread (nothing else holds the old rows).
        if (!old.rows.isEmpty())
            vx::offThreadPool()->start([old = std::move(old)]() mutable { old = HistoryLoad {}; });
    }
    --m_loads;
    Q_EMIT changed();
}

// Looks up the batch and its product, then opens a dialog with the QR code. A failed lookup is
// logged and the dialog opens all the same, since the code needs nothing but the id; product
// details that weren't found read "N/A".
QCoro::Task<> KhoHistory::showBatchQr(GiaoDichKhoModel transaction)
{
    const QString id = transaction.loHangID.value_or(QString());
    QPointer<KhoHistory> self(this);
    busy(true);
    std::optional<LoHangModel> batch;
    std::optional<data::DSHangModel> goods;
    try {
        batch = co_await data::DBHelper::instance().getLoHangById(id);
        if (batch && batch->maHangID)
            goods = co_await data::DBHelper::instance().getDSHangByUID(*batch->maHangID);
    } catch (...) {
        qCWarning(lcWarehouseHistory).noquote() << "Error loading batch details: " + describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the checks that may end the coroutine, so a missing window or navigator
    // doesn't leave the screen busy.
    busy(false);
    QWidget *context = m_screen;
    if (!context)
        co_return;
    Navigator *nav = Navigator::of(context);
    if (!nav)
        co_return;

    auto *dialog = new ui::BarrierDialog(context->window());
    dialog->setObjectName(QStringLiteral("batchQrDialog"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(24, 20, 24, 16);
    QLabel *title = kui::sizedLabel(QStringLiteral("Mã QR lô hàng"), dialog, 18, true);
    col->addWidget(title);
    auto *qr = new QLabel(dialog);
    qr->setObjectName(QStringLiteral("batchQr"));
    qr->setFixedSize(200, 200);
    qr->setPixmap(QPixmap::fromImage(forms::qrImage(id, 200)));
    col->addWidget(qr, 0, Qt::AlignHCenter);
    const auto centred = [&](const QString &text, const QString &name, int size, bool bold, bool grey) {
        QLabel *l = kui::sizedLabel(text, dialog, size, bold);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        if (grey)
            l->setStyleSheet(QStringLiteral("color: #757575;"));
        col->addWidget(l);
    };
    const QString productCode = batch && batch->maHangID ? *batch->maHangID : QStringLiteral("N/A");
    centred(QStringLiteral("Mã lô: ") + id, QStringLiteral("qrBatchId"), 14, true, false);
    centred(QStringLiteral("Sản phẩm: ") + (goods && goods->tenSanPham ? *goods->tenSanPham : QStringLiteral("N/A")),
        QStringLiteral("qrProduct"), 13, false, false);
    centred(QStringLiteral("Mã sản phẩm: ") + productCode, QStringLiteral("qrProductCode"), 12, false, true);
    if (batch)
        centred(QStringLiteral("Số lượng: ") + vx::decimalText(batch->soLuongHienTai.value_or(0)), QStringLiteral("qrQuantity"), 12, false, true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("qrClose"));
    close->setFlat(true);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
    buttons->addWidget(close);
    auto *print = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("In"), dialog);
    print->setObjectName(QStringLiteral("qrPrint"));
    const QString labelCode = batch ? batch->maHangID.value_or(QStringLiteral("N/A")) : QStringLiteral("N/A");
    // The dialog can outlast this coroutine, whose locals are gone by then, so the lambda holds
    // copies of the two texts and a guarded pointer to the history.
    QObject::connect(print, &QPushButton::clicked, dialog, [self, id, labelCode] {
        if (self)
            detach(self->printBatchLabel(id, labelCode));
    });
    buttons->addWidget(print);
    col->addLayout(buttons);
    nav->showDialog(dialog);
}

QCoro::Task<> KhoHistory::printBatchLabel(QString loHangID, QString maHangID)
{
    const QString job = labels::batchLabelJob(loHangID);
    const std::function<QByteArray()> build = [loHangID, maHangID] { return historyBatchLabelPdf(loHangID, maHangID); };
    QWidget *context = m_screen;
    co_await labels::printLabel(context, job, build);
}

QCoro::Task<> KhoHistory::printSummarySheet(GiaoDichKhoModel transaction)
{
    // The sheet is gathered by day, so a transaction without one is refused before anything is
    // read.
    if (!transaction.ngay) {
        failed(QStringLiteral("Không thể tạo phiếu tổng: Ngày giao dịch không hợp lệ"));
        co_return;
    }
    QPointer<KhoHistory> self(this);
    busy(true);
    SummarySheet sheet;
    try {
        sheet = co_await collectSummarySheet(transaction);
    } catch (...) {
        if (self)
            busy(false);
        failed(QStringLiteral("Lỗi khi tạo phiếu tổng: ") + describeError(std::current_exception()));
        co_return;
    }
    try {
        // The builder holds its own copy of the sheet and ignores the page format it is called
        // with, because renderSummarySheet() sets up A4 pages with its own margins.
        platform::PrintJob job { sheet.documentName(), platform::PdfPageFormat::a4WithoutMargins(),
            [sheet](const platform::PdfPageFormat &) { return renderSummarySheet(sheet); } };
        // Nothing is written but the printout: a cancelled dialog made no sheet.
        if (co_await platform::Registry::get<platform::Printer>().print(std::move(job)))
            notify(QStringLiteral("Đã tạo phiếu tổng thành công"), HistoryGreen);
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcWarehouseHistory).noquote() << "Error creating comprehensive report: " + text;
        notify(QStringLiteral("Lỗi khi tạo phiếu tổng: ") + text, HistoryRed);
    }
    if (self)
        busy(false);
}

// ---------------------------------------------------------------- a card

HistoryCard historyCard(const GiaoDichKhoModel &row, HistoryKind kind)
{
    // Prepares the texts the card is painted from, labels included. Absent fields read "N/A" and
    // an absent quantity "0". note stays empty and actions false where the data is missing, and
    // cardHeight() makes the same two tests; if one side changes, the content no longer fits the
    // height.
    HistoryCard c;
    c.batch = QStringLiteral("Mã lô: ") + row.loHangID.value_or(QStringLiteral("N/A"));
    c.badge = kind == HistoryKind::Receipt ? QStringLiteral("Nhập kho") : QStringLiteral("Xuất kho");
    c.day = QStringLiteral("Ngày: ") + historyDayText(row.ngay);
    c.time = QStringLiteral("Giờ: ") + row.gio.value_or(QStringLiteral("N/A"));
    c.quantity = QStringLiteral("Số lượng: ") + (row.soLuong ? vx::decimalText(*row.soLuong) : QStringLiteral("0"));
    c.user = QStringLiteral("Người thực hiện: ") + row.nguoiDung.value_or(QStringLiteral("N/A"));
    if (historyFilled(row.ghiChu))
        c.note = QStringLiteral("Ghi chú: ") + *row.ghiChu;
    c.actions = historyFilled(row.loHangID);
    return c;
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GiaoDichKhoModel &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return historyCard(row, m_kind).batch;
    case Qt::ToolTipRole:
        // The painted note is cut to one line; its whole text on hover.
        return historyFilled(row.ghiChu) ? QVariant(ui::plainToolTip(*row.ghiChu)) : QVariant();
    default:
        return {};
    }
}

namespace {

constexpr int CardPad = 12;
constexpr int TitleHeight = 24;
constexpr int LineHeight = 20;
constexpr int StripHeight = 34;

QRect historyCardBox(const QRect &rect)
{
    return rect.adjusted(0, 0, 0, -HistoryCardDelegate::Spacing);
}

} // namespace

// The three fixed lines are day with time, quantity, and user. That gives 12 + 24 + 60 = 96; a
// note adds 20, and below come the strip of 34 or, without a batch id, a padding of 12. With note
// and strip a card is 150 high, with neither 108.
int HistoryCardDelegate::cardHeight(const GiaoDichKhoModel &row)
{
    int h = CardPad + TitleHeight + 3 * LineHeight;
    if (historyFilled(row.ghiChu))
        h += LineHeight;
    h += historyFilled(row.loHangID) ? StripHeight : CardPad;
    return h;
}

// Gives a button's place within the item's rectangle, for painting and for clicks, so that the two
// can't drift apart. For a card 400 wide starting at 0, right() is 399: the QR button spans 278 to
// 387 and the sheet button 174 to 273, with 4 pixels between. None gives an empty rectangle, which
// contains no point.
QRect HistoryCardDelegate::actionRect(const QRect &rect, HistoryAction action)
{
    const QRect card = historyCardBox(rect);
    const QRect strip(card.left(), card.bottom() - StripHeight + 1, card.width(), StripHeight);
    constexpr int QrWidth = 110, SheetWidth = 100;
    switch (action) {
    case HistoryAction::Qr:
        return { strip.right() - CardPad - QrWidth + 1, strip.top() + 2, QrWidth, StripHeight - 6 };
    case HistoryAction::Sheet:
        return { strip.right() - CardPad - QrWidth - 4 - SheetWidth + 1, strip.top() + 2, SheetWidth, StripHeight - 6 };
    case HistoryAction::None:
        break;
    }
    return {};
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return kui::cardSizeHint<HistoryListModel>(
        index, Spacing, [](const HistoryListModel &m, int row) { return cardHeight(m.rowAt(row)); });
}

void HistoryCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    if (!model)
        return;
    const GiaoDichKhoModel &row = model->rowAt(index.row());
    const HistoryCard c = historyCard(row, model->kind());
    const QRect card = historyCardBox(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(Qt::white);
    // A one pixel pen is centred on the outline, so with antialiasing the half pixel inset puts it
    // on whole pixels and keeps it inside the card.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int left = card.left() + CardPad;
    const int width = card.width() - 2 * CardPad;
    int y = card.top() + CardPad;

    QFont badgeFont = option.font;
    badgeFont.setPixelSize(12);
    badgeFont.setBold(true);
    const QFontMetrics bm(badgeFont);
    // The 20 extra are 10 at each end, matching the corner radius of 10, which is half the badge's
    // height, so the text stays clear of the round ends.
    const int badgeWidth = bm.horizontalAdvance(c.badge) + 20;
    const QRect badge(card.right() - CardPad - badgeWidth + 1, y + 1, badgeWidth, 20);
    p->setPen(Qt::NoPen);
    p->setBrush(model->kind() == HistoryKind::Receipt ? HistoryGreen : HistoryOrange);
    p->drawRoundedRect(QRectF(badge), 10, 10);
    p->setFont(badgeFont);
    p->setPen(Qt::white);
    p->drawText(badge, Qt::AlignCenter, c.badge);

    QFont title = option.font;
    title.setPixelSize(15);
    title.setBold(true);
    p->setFont(title);
    p->setPen(QColor(0x21, 0x21, 0x21));
    const int titleWidth = width - badgeWidth - 8;
    p->drawText(QRect(left, y, titleWidth, TitleHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(c.batch, Qt::ElideRight, titleWidth));
    y += TitleHeight;

    QFont line = option.font;
    line.setPixelSize(13);
    const QFontMetrics lm(line);
    p->setFont(line);
    p->setPen(QColor(0x42, 0x42, 0x42));
    const int timeWidth = std::min(width / 2, lm.horizontalAdvance(c.time) + 2);
    p->drawText(QRect(left, y, width - timeWidth - 8, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        lm.elidedText(c.day, Qt::ElideRight, width - timeWidth - 8));
    p->drawText(QRect(card.right() - CardPad - timeWidth + 1, y, timeWidth, LineHeight), Qt::AlignRight | Qt::AlignVCenter,
        lm.elidedText(c.time, Qt::ElideRight, timeWidth));
    y += LineHeight;
    // Quantity and user carry their labels and so are never empty; the test is there for the note,
    // whose line cardHeight() leaves out too.
    for (const QString *text : { &c.quantity, &c.user, &c.note }) {
        if (text->isEmpty())
            continue;
        p->drawText(QRect(left, y, width, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            lm.elidedText(*text, Qt::ElideRight, width));
        y += LineHeight;
    }

    if (c.actions) {
        const int stripTop = card.bottom() - StripHeight + 1;
        p->setPen(QColor(0xEE, 0xEE, 0xEE));
        p->drawLine(card.left() + 1, stripTop, card.right() - 1, stripTop);
        QFont button = option.font;
        button.setPixelSize(13);
        button.setBold(true);
        p->setFont(button);
        p->setPen(kui::Blue);
        // Takes the item's full rectangle, not card: actionRect() removes the spacing itself, and
        // passing card would remove it twice.
        p->drawText(actionRect(option.rect, HistoryAction::Sheet), Qt::AlignCenter, QStringLiteral("Phiếu tổng"));
        p->drawText(actionRect(option.rect, HistoryAction::Qr), Qt::AlignCenter, QStringLiteral("Xem mã QR"));
    }
    p->restore();
}

// Turns a click on a painted button into activated(). The buttons aren't widgets, so the place of
// a left release is compared with the rectangles paint() used. A card without a batch id shows no
// buttons and is skipped; false means the event wasn't used here.
bool HistoryCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *history = qobject_cast<const HistoryListModel *>(model);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (!history || mouse->button() != Qt::LeftButton || index.row() >= history->rowCount())
        return false;
    if (!historyFilled(history->rowAt(index.row()).loHangID))
        return false;
    const QPoint at = mouse->position().toPoint();
    for (HistoryAction a : { HistoryAction::Sheet, HistoryAction::Qr })
        if (actionRect(option.rect, a).contains(at)) {
            Q_EMIT activated(index.row(), a);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- the tab

KhoHistoryTab::KhoHistoryTab(KhoHistory *history, HistoryKind kind, QWidget *parent)
    : HistoryTab(parent), m_history(history), m_kind(kind)
{
    const bool receipts = kind == HistoryKind::Receipt;
    setObjectName(receipts ? QStringLiteral("receiptHistoryTab") : QStringLiteral("issueHistoryTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // 0: loading
    auto *loading = new QWidget(m_pages);
    auto *lc = new QVBoxLayout(loading);
    lc->addStretch(1);
    lc->addWidget(new ui::BusyRing(32, loading), 0, Qt::AlignHCenter);
    lc->addStretch(1);
    m_pages->addWidget(loading);

    // 1: empty
    auto *empty = new QWidget(m_pages);
    auto *ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    QLabel *icon = kui::sizedLabel(receipts ? QStringLiteral("📦") : QStringLiteral("📤"), empty, 64);
    icon->setAlignment(Qt::AlignCenter);
    ec->addWidget(icon);
    QLabel *none = kui::sizedLabel(receipts ? QStringLiteral("Không có lịch sử nhập kho") : QStringLiteral("Không có lịch sử xuất kho"), empty, 16);
    none->setObjectName(QStringLiteral("historyEmpty"));
    none->setAlignment(Qt::AlignCenter);
    ec->addWidget(none);
    auto *reloadButton = new QPushButton(QStringLiteral("Làm mới"), empty);
    reloadButton->setObjectName(QStringLiteral("historyReload"));
    connect(reloadButton, &QPushButton::clicked, this, [this] { this->reload(); });
    ec->addWidget(reloadButton, 0, Qt::AlignHCenter);
    ec->addStretch(1);
    m_pages->addWidget(empty);

    // 2: the search over the cards
    m_listPage = new QWidget(m_pages);
    auto *page = new QVBoxLayout(m_listPage);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(m_listPage);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(receipts ? QStringLiteral("Tìm kiếm lịch sử nhập kho...") : QStringLiteral("Tìm kiếm lịch sử xuất kho..."));
    vx::ui::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_history)
            m_history->setSearch(text);
    });
    searchRow->addWidget(m_search, 1);
    // The desktop's pull-to-refresh.
    auto *again = new QToolButton(m_listPage);
    again->setObjectName(QStringLiteral("historyRefresh"));
    again->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    again->setText(QStringLiteral("⟳"));
    again->setToolTip(QStringLiteral("Làm mới"));
    again->setShortcut(QKeySequence::Refresh);
    connect(again, &QToolButton::clicked, this, [this] { this->reload(); });
    searchRow->addWidget(again);
    page->addLayout(searchRow);
    // Cards differ in height: laid out a batch at a time.
    m_view = kui::cardListView(m_listPage, QStringLiteral("historyList"), true);
    m_model = new HistoryListModel(kind, m_view);
    m_delegate = new HistoryCardDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    connect(m_delegate, &HistoryCardDelegate::activated, this, [this](int row, HistoryAction a) { act(row, a); });
    page->addWidget(m_view, 1);
    m_noResults = kui::sizedLabel(QStringLiteral("Không tìm thấy kết quả"), m_listPage, 15);
    m_noResults->setObjectName(QStringLiteral("historyNoResults"));
    m_noResults->setAlignment(Qt::AlignCenter);
    page->addWidget(m_noResults, 1);
    m_pages->addWidget(m_listPage);

    if (m_history)
        connect(m_history, &KhoHistory::changed, this, [this] { changed(); });
    // Run once by hand, as a history that was loaded before this tab was made won't signal again
    // for it.
    rebuild();
}

// A hidden tab does no search on the signal; it marks itself stale and catches up in showEvent(),
// or earlier when one of the const readers calls catchUp().
void KhoHistoryTab::changed()
{
    // The field follows the shared search at once; the list only where it is seen.
    if (m_history && m_search->text() != m_history->typedSearch()) {
        // Without the blocker setText() would send the text back through textChanged to
        // setSearch().
        const QSignalBlocker quiet(m_search);
        m_search->setText(m_history->typedSearch());
    }
    if (!isVisible()) {
        m_stale = true;
        // Its positions point into the list that was replaced.
        if (m_history && m_lastGeneration != m_history->generation(m_kind)) {
            m_model->setRows(nullptr, {});
            m_lastGeneration = -1;
        }
        return;
    }
    rebuild();
}

void KhoHistoryTab::showEvent(QShowEvent *event)
{
    HistoryTab::showEvent(event);
    if (m_stale)
        rebuild();
}

// Lets the readers below see the current state in a hidden tab. They are const, while the
// postponed rebuild() changes widgets and model, hence the cast.
void KhoHistoryTab::catchUp() const
{
    if (m_stale)
        const_cast<KhoHistoryTab *>(this)->rebuild();
}

QString KhoHistoryTab::view() const
{
    catchUp();
    switch (m_pages->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("empty");
    default:
        // isVisibleTo() asks whether the label would show if its page did, so the answer holds in
        // a hidden tab too; isVisible() would be false there.
        return m_noResults->isVisibleTo(m_listPage) ? QStringLiteral("noResults") : QStringLiteral("list");
    }
}

int KhoHistoryTab::cardCount() const
{
    catchUp();
    // The model may still hold rows from before while the ring is up, so just the list page
    // counts.
    return m_pages->currentIndex() == 2 ? m_model->rowCount() : 0;
}

HistoryCard KhoHistoryTab::card(int row) const
{
    catchUp();
    return historyCard(m_model->rowAt(row), m_kind);
}

QRect KhoHistoryTab::actionRect(int row, HistoryAction action) const
{
    catchUp();
    return HistoryCardDelegate::actionRect(m_view->visualRect(m_model->index(row)), action);
}

bool KhoHistoryTab::isEmpty() const
{
    return !m_history || m_history->rows(m_kind).isEmpty();
}

void KhoHistoryTab::reload()
{
    if (m_history)
        detach(m_history->fetch(m_kind));
}

// Brings the tab in line with the history: field, page, then list. While a read runs it stops at
// the ring and leaves the remembered query and generation, so if the read fails and the list is
// the same, the cards come back without a new search.
void KhoHistoryTab::rebuild()
{
    m_stale = false;
    if (!m_history)
        return;
    if (m_search->text() != m_history->typedSearch()) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(m_history->typedSearch());
    }
    if (m_history->isLoading()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_history->rows(m_kind).isEmpty()) {
        m_model->setRows(nullptr, {});
        m_lastGeneration = -1;
        m_pages->setCurrentIndex(1);
        return;
    }
    m_pages->setCurrentIndex(2);
    const QString query = m_history->search();
    const int generation = m_history->generation(m_kind);
    // Typing on narrows what the last search found; anything else reads all rows.
    const bool narrows = generation == m_lastGeneration && !m_lastQuery.isEmpty() && query.startsWith(m_lastQuery);
    if (generation == m_lastGeneration && query == m_lastQuery)
        return;
    // Example: after "kh" the text "kho" is searched among the rows shown, since a row holding
    // "kho" also holds "kh". From "kho" to "ko", or after a new list, the whole list is searched.
    QList<qsizetype> shown = narrows ? m_history->matching(m_kind, query, &m_model->shown())
                                     : m_history->matching(m_kind, query);
    ++m_refills;
    m_lastQuery = query;
    m_lastGeneration = generation;
    m_noResults->setVisible(shown.isEmpty());
    m_view->setVisible(!shown.isEmpty());
    // The model gets the address of the history's list and the positions to show, not a second
    // list of rows. That is why it is given nullptr elsewhere when the list is empty or was
    // replaced.
    m_model->setRows(&m_history->rows(m_kind), std::move(shown));
}

void KhoHistoryTab::act(int row, HistoryAction action)
{
    if (!m_history || row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because a fetch may swap the list while the sheet or the dialog is still being
    // prepared.
    const GiaoDichKhoModel transaction = m_model->rowAt(row);
    if (action == HistoryAction::Sheet)
        detach(m_history->printSummarySheet(transaction));
    else if (action == HistoryAction::Qr)
        detach(m_history->showBatchQr(transaction));
}

} // namespace vx::warehouse
