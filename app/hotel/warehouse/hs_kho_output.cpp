/*
 * Issues goods from warehouse batches against one order, either a single batch from a form or the
 * whole order in one run. Both ways turn a batch and a quantity into a changed batch row and a
 * transaction row, commit the pair locally under table locks, and then post both to the backend. A
 * refused post leaves the local rows standing and is reported as unsynced, not as a failed issue.
 * The dialog keeps the chosen line and batch as indexes into its two lists, so a list and its
 * index have to change together. Its coroutines hold a QPointer to the dialog, because a run goes
 * on after the dialog is gone.
 */
#include "hotel/warehouse/hs_kho_output.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <vector>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/prefs.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "hotel/entry/order_entry_rules.h"
#include "data/table_lock.h"
#include "hotel/warehouse/hs_kho.h"
#include "hotel/warehouse/hs_kho_post.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/plain_label.h"
#include "ui/busy_overlay.h"
#include "ui/question_dialog.h"
#include "ui/number_field.h"

Q_LOGGING_CATEGORY(lcWarehouseOutput, "vx.hotel.warehouse.output")

namespace vx::warehouse {

using data::ChiTietDonModel;
using data::DonHangModel;
using data::GiaoDichKhoModel;
using data::KhoModel;
using data::KhuVucKhoChiTietModel;
using data::LoHangModel;

namespace {

const QColor IssueRed(0xD3, 0x2F, 0x2F);
const QColor IssueGreen(0x38, 0x8E, 0x3C);
const QColor IssueOrange(0xF5, 0x7C, 0x00);
const QColor IssueAccent(0x15, 0x65, 0xC0);
constexpr int IssueOrangeMs = 5000;

// Shown both in the snack bar after a single issue and as the heading of the orange box after a
// bulk run, so a new wording has to fit both places.
const QString IssueUnsyncedText = QStringLiteral("Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ.");

// Absent and empty text count alike. A true result also means the optional holds a value, which
// callers rely on when they dereference it.
bool issueFilled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Gives for example "2024-03-05 07:08:09", with no zone offset. The batch's ngayCapNhat and the
// stored sync stamps share this one format.
QString issueStampText(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes path and body by value, since the coroutine may still be suspended when the caller's
// temporaries are gone. A refusal comes back as a plain status for the caller to judge, while
// whatever postRecord throws passes straight through.
QCoro::Task<int> postIssueRecord(QByteArray path, QByteArray body, std::chrono::milliseconds limit)
{
    const vx::http::Response response = co_await postRecord(std::move(path), std::move(body), limit);
    qCInfo(lcWarehouseOutput).noquote() << "Answer " + QString::number(response.status) + ": " + response.text();
    co_return response.status;
}

QFrame *issueCard(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The selector by object name keeps the border on the frame itself. A rule without it would
    // also apply to the labels and fields inside the card.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }").arg(name));
    return frame;
}

// Appends a heading and an empty box to the given layout. The parent should be the widget that
// carries this layout. The hint is visible while no entry is current, that is at index -1.
QComboBox *issueDropdown(QVBoxLayout *into, QWidget *parent, const QString &label, const QString &hint, const QString &name)
{
    into->addWidget(kui::sizedLabel(label, parent, 14, true));
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    into->addWidget(box);
    return box;
}

// The "• " lines of a result box in one view over one model, painted as
// plain text that wraps as a label of each line did. As tall as its lines
// at the width the layout gives it, up to `limit`, beyond which it scrolls.
class BulkResultLines final : public QListView {
public:
    // The limit is the greatest height in pixels the view asks for, and the spacing is the gap
    // between two lines.
    BulkResultLines(const QStringList &entries, int spacing, int limit, QWidget *parent);
    int spacing() const { return m_spacing; }
    // The line's text height at the view's width, measured once per width.
    int lineHeight(int row) const;
    QSize sizeHint() const override;
    // Not a scroll area's own minimum: the layout takes the lines' height.
    QSize minimumSizeHint() const override { return { 0, 0 }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    int measure(int row, int width) const;

    // Gap in pixels below a line, left out after the last one.
    int m_spacing;
    int m_limit;
    QLabel *m_measure; // hidden: measures a line as its label did
    // The viewport width that m_heights belongs to. It starts at -1, which no viewport has, so the
    // first lookup fills the cache.
    mutable int m_measuredWidth = -1;
    // One height per row, with -1 for a row not measured yet at the current width.
    mutable std::vector<int> m_heights;
};

// Draws and sizes lines with the help of its view. The view is also its parent, so m_view stays
// valid as long as the delegate lives.
class BulkResultDelegate final : public QStyledItemDelegate {
public:
    explicit BulkResultDelegate(BulkResultLines *view) : QStyledItemDelegate(view), m_view(view) { }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The view gives the line its whole width; the spacing goes between lines.
        const bool last = index.row() + 1 >= index.model()->rowCount();
        // With a text height of 32 and a spacing of 6 a line takes 38 pixels, and the last one
        // takes 32, which matches the total that heightForWidth adds up.
        return { 1, m_view->lineHeight(index.row()) + (last ? 0 : m_view->spacing()) };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setFont(m_view->font());
        p->setPen(m_view->palette().color(QPalette::WindowText));
        // The bullet prefix, font and word wrap have to match those in measure(). Otherwise the
        // text would break differently from the height reserved for it and be cut off or leave a
        // gap. Top alignment leaves the spacing blank at the bottom of the row.
        p->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QStringLiteral("• ") + index.data().toString());
        p->restore();
    }

private:
    BulkResultLines *m_view;
};

// Copies the entries into a model that is not changed afterwards, which is why the cached heights
// depend on the width alone.
BulkResultLines::BulkResultLines(const QStringList &entries, int spacing, int limit, QWidget *parent)
    : QListView(parent), m_spacing(spacing), m_limit(limit), m_measure(kui::sizedLabel(QString(), this))
{
    m_measure->setObjectName(QStringLiteral("bulkResultMeasure"));
    m_measure->hide();
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    // The measuring label gets the very font the delegate paints with, so its wrapped height holds
    // for the painted line.
    m_measure->setFont(f);
    m_measure->setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A wrapped line can be as tall as the view itself. Scrolling by whole items would then skip
    // parts of it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Lays the lines out again when the view is resized, which makes the delegate ask for heights
    // at the new width.
    setResizeMode(QListView::Adjust);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tells the layout to ask heightForWidth() for the height instead of taking the one in
    // sizeHint().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    // A view does not take ownership of its delegate or model, so both get the view as parent and
    // are deleted with it.
    setItemDelegate(new BulkResultDelegate(this));
    setModel(new QStringListModel(entries, this));
}

// Wraps one line in the hidden label and returns its height without caching it. heightForWidth()
// tries widths the view does not have yet, and storing those results would spoil the cache
// lineHeight() keeps for the real width.
int BulkResultLines::measure(int row, int width) const
{
    m_measure->setText(QStringLiteral("• ") + model()->index(row, 0).data().toString());
    return m_measure->heightForWidth(width);
}

// Serves the delegate from the cache, measuring a row the first time it is asked for. A row
// outside the list counts as 0 high.
int BulkResultLines::lineHeight(int row) const
{
    const int width = viewport()->width();
    // The viewport also narrows when the vertical scroll bar appears, so the width can change
    // while the view keeps its size. All heights are dropped then, because any line may wrap
    // differently.
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        m_heights.assign(size_t(model()->rowCount()), -1);
    }
    if (row < 0 || size_t(row) >= m_heights.size())
        return 0;
    int &h = m_heights[size_t(row)];
    if (h < 0)
        h = measure(row, width);
    return h;
}

int BulkResultLines::heightForWidth(int width) const
{
    // Only the lines down to the limit count.
    const int rows = model()->rowCount();
    // Starting one spacing below zero cancels the gap added after the last line. Three lines of 16
    // with a spacing of 6 give -6 + 3 * 22 = 60, which is 48 of text and two gaps.
    int total = -m_spacing;
    for (int r = 0; r < rows && total <= m_limit; ++r)
        total += measure(r, width) + m_spacing;
    // An empty list ends at minus one spacing and is raised to 0. A total past the limit, where
    // the loop stopped early, is cut to the limit. The limit must not be negative, as clamp needs
    // its bounds in order.
    return std::clamp(total, 0, m_limit);
}

QSize BulkResultLines::sizeHint() const
{
    // As wide as the widest label of a sample would have asked: the first
    // lines and the longest ones.
    const int rows = model()->rowCount();
    // Pairs of text length and row, so that sorting by the first member still tells which row to
    // measure.
    std::vector<std::pair<qsizetype, int>> longest;
    longest.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        longest.push_back({ model()->index(r, 0).data().toString().size(), r });
    const size_t take = std::min<size_t>(longest.size(), 8);
    // Puts just the longest entries in front, at most 8, and leaves the rest unsorted, which is
    // cheaper than sorting the whole list.
    std::partial_sort(longest.begin(), longest.begin() + qsizetype(take), longest.end(), std::greater<>());
    // The first 32 rows at most, to which the longest ones are added. For 100 entries at most 40
    // texts are measured instead of 100. A row that is in both groups is measured twice, which
    // does not change the maximum.
    std::vector<int> sample(size_t(std::min(rows, 32)));
    std::iota(sample.begin(), sample.end(), 0);
    for (size_t i = 0; i < take; ++i)
        sample.push_back(longest[i].second);
    int width = 0;
    for (int r : sample) {
        m_measure->setText(QStringLiteral("• ") + model()->index(r, 0).data().toString());
        width = std::max(width, m_measure->sizeHint().width());
    }
    return { width, heightForWidth(width) };
}

// A tinted box with a bold heading and one "• " line per entry.
QFrame *issueListBox(QWidget *parent, const QString &name, const QColor &colour, const QString &heading, const QStringList &entries,
    int limit = 0)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    QColor tint = colour;
    // An alpha of 28 out of 255 is about 11 percent, used for the background alone. Border and
    // heading take the full colour.
    tint.setAlpha(28);
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border: 1px solid %6; border-radius: 6px; }")
                           .arg(name)
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue())
                           .arg(tint.alpha())
                           .arg(colour.name()));
    auto *col = new QVBoxLayout(box);
    QLabel *head = kui::sizedLabel(heading, box, 14, true);
    // Heading and lines have the same object names in each box, so a lookup has to start from the
    // box, whose own name differs.
    head->setObjectName(QStringLiteral("bulkResultHeading"));
    head->setWordWrap(true);
    head->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    col->addWidget(head);
    // The box of issued goods passes no entries and gets a heading only. The limit matters just
    // for a list, hence its default of 0.
    if (!entries.isEmpty()) {
        // Hands the column's own spacing to the view, so the gaps between lines equal those
        // between widgets of this column.
        auto *lines = new BulkResultLines(entries, col->spacing(), limit, box);
        lines->setObjectName(QStringLiteral("bulkResultLines"));
        col->addWidget(lines);
    }
    return box;
}

} // namespace

// Builds the result of a bulk run without showing it; performBulk() passes it to the navigator.
// The boxes for failures and unsynced batches appear only when they have entries.
ui::BarrierDialog *bulkResultDialog(QWidget *over, const BulkOutcome &outcome)
{
    // Long lists scroll, together within half the window the dialog covers.
    const QWidget *window = over ? over->window() : nullptr;
    const int lists = int(!outcome.failures.isEmpty()) + int(!outcome.unsynced.isEmpty());
    // In a window 900 high a single list may take 450 and two lists 225 each. At 400 high, two
    // lists would get 100 and are raised to 120. Taking at least 1 as divisor avoids a division by
    // zero when there are no lists, and 120 is also used when there is no window.
    const int limit = std::max(120, window ? window->height() / 2 / std::max(lists, 1) : 0);
    const QList<ui::QuestionButton> buttons { { QStringLiteral("bulkResultClose"), QStringLiteral("Đóng"), 1, QColor(), true } };
    ui::BarrierDialog *dialog = ui::makeQuestionDialog(over, QStringLiteral("bulkResult"),
        QStringLiteral("Kết quả xuất toàn bộ"),
        QStringLiteral("Vui lòng kiểm tra lại lịch sử xuất kho để xác nhận các giao dịch."), buttons);
    // Relies on the question dialog having a vertical box layout. The cast is unchecked, so a
    // change of that layout's type has to be followed here.
    auto *column = static_cast<QVBoxLayout *>(dialog->layout());
    // Starts behind the layout's first item and moves on with each box inserted, so the boxes keep
    // their order even when one is left out.
    int at = 1;
    column->insertWidget(at++, issueListBox(dialog, QStringLiteral("bulkIssued"), IssueGreen,
                                   QStringLiteral("Đã xuất thành công: %1/%2 mặt hàng").arg(outcome.issued).arg(outcome.total), {}));
    if (!outcome.failures.isEmpty())
        column->insertWidget(at++, issueListBox(dialog, QStringLiteral("bulkFailures"), IssueRed, QStringLiteral("Không thể xuất:"), outcome.failures, limit));
    if (!outcome.unsynced.isEmpty())
        column->insertWidget(at++, issueListBox(dialog, QStringLiteral("bulkUnsynced"), IssueOrange, IssueUnsyncedText, outcome.unsynced, limit));
    return dialog;
}

namespace {

// One batch's share of a bulk run: true when its rows were written.
QCoro::Task<bool> issueFromBatch(const BulkRequest &request, const LoHangModel &batch, const QString &notes,
    double amount, BulkOutcome &outcome)
{
    const QString id = batch.loHangID.value_or(QString());
    // Declared outside the try block because the posts below need both records after the local
    // write.
    LoHangModel changed;
    GiaoDichKhoModel transaction;
    try {
        const QString transactionId = newIssueTransactionId();
        const QDateTime now = Clock::current().now();
        // Batch and transaction take the same moment, so ngayCapNhat agrees with the transaction's
        // date and time.
        changed = batchAfterIssue(batch, amount, now);
        transaction = issueTransaction(transactionId, now, request.user, request.soPhieu, batch, amount, BulkIssueType, notes);
        co_await writeIssueRows(changed, transaction);
    } catch (...) {
        // A failed local write ends this batch's share alone. The false result tells
        // runBulkIssue() not to count the amount as issued and to go on with the next batch.
        qCWarning(lcWarehouseOutput).noquote() << "Error exporting batch " + id + ": " + describeError(std::current_exception());
        co_return false;
    }
    // Posting starts after the local commit. A refused post is noted in the outcome but still
    // returns true, since the stock has already been drawn locally and drawing the amount from
    // another batch would issue it twice.
    const SyncResult sync = co_await postIssueRows(changed, transaction, BulkIssueTimeout);
    if (!sync.synced) {
        qCWarning(lcWarehouseOutput).noquote() << "Server sync failed for batch " + id + ": " + sync.detail;
        // The detail may hold two messages split by a line break, or start with one when just the
        // second post failed. Trimming and joining with "; " keeps it a single entry of the result
        // list.
        outcome.unsynced.append(id + QStringLiteral(": ") + sync.detail.trimmed().replace(u'\n', QStringLiteral("; ")));
    }
    co_return true;
}

// The warehouse screen opens this dialog through the opener registered here.
[[maybe_unused]] const bool outputDialogRegistered = [] {
    // Runs during static initialisation, and the bool exists just to make that happen. Without a
    // navigator for the screen the opener returns null before it builds a dialog.
    setOutputDialogOpener([](HSKhoScreen *screen, StockDialogArgs args) -> QWidget * {
        Navigator *nav = Navigator::of(screen);
        if (!nav)
            return nullptr;
        auto *dialog = new WarehouseOutputDialog(std::move(args.user), std::move(args.warehouses), std::move(args.orders),
            std::move(args.initialKho), data::DBHelper::instance(), std::move(args.onDone), screen->window());
        nav->showDialog(dialog);
        return dialog;
    });
    return true;
}();

} // namespace

// ---------------------------------------------------------------- rules

int compareBatches(const LoHangModel &a, const LoHangModel &b)
{
    // A negative result puts a first. When both batches have a hanSuDung above 0, it decides
    // alone: 6 against 12 gives -1, and equal values give 0 without a look at the dates.
    const qint64 lifeA = a.hanSuDung.value_or(0);
    const qint64 lifeB = b.hanSuDung.value_or(0);
    if (lifeA > 0 && lifeB > 0)
        return lifeA < lifeB ? -1 : lifeA > lifeB ? 1 : 0;
    // Reached when at least one batch has no usable hanSuDung. The dates are compared as text,
    // which follows the calendar as long as they are written year first in one format.
    if (a.ngayNhap && b.ngayNhap) {
        const int c = QString::compare(*a.ngayNhap, *b.ngayNhap, Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return 0;
}

// Sorts by insertion because compareBatches() can run in a circle, which std::sort does not allow.
// Take a batch with hanSuDung 6 from March, one with 12 from January and one without from
// February: the first precedes the second by hanSuDung, the second precedes the third by date, and
// the third precedes the first by date. The result for such a mix depends on the incoming order.
QList<LoHangModel> offerOrder(QList<LoHangModel> batches)
{
    // Insertion keeps ties in place and never reads outside the list, however
    // inconsistent the comparison is for a mix.
    for (qsizetype i = 1; i < batches.size(); ++i)
        for (qsizetype j = i; j > 0 && compareBatches(batches.at(j), batches.at(j - 1)) < 0; --j)
            batches.swapItemsAt(j, j - 1);
    return batches;
}

// Rounds to six decimals so that binary fractions leave no crumbs. 0.3 less 0.1 less 0.2 comes out
// slightly below zero and settles to 0, which lets the tests against 0 see an empty batch or a
// covered request.
double settledQuantity(double value)
{
    // Infinity and NaN pass through unchanged.
    if (!std::isfinite(value))
        return value;
    const double rounded = std::round(value * 1e6) / 1e6;
    // After the rounding a value is either zero or at least 0.000001 in size, so this mainly turns
    // a negative zero into a plain one.
    return std::abs(rounded) < 1e-9 ? 0.0 : rounded;
}

// Works on a copy and changes just the quantity, the stamp and the state. A batch of 5 less 2
// keeps 3 and stays "Bình thường"; less 5 it becomes 0 and "Đã hết". An absent quantity counts as
// 0. It does not check that q fits, so callers have to limit it first.
LoHangModel batchAfterIssue(const LoHangModel &batch, double q, const QDateTime &now)
{
    LoHangModel changed = batch;
    const double left = settledQuantity(batch.soLuongHienTai.value_or(0) - q);
    changed.soLuongHienTai = left;
    changed.ngayCapNhat = issueStampText(now);
    changed.trangThai = left > 0 ? QStringLiteral("Bình thường") : QStringLiteral("Đã hết");
    return changed;
}

// Time 1700000000000 and number 42 give "GDOUT-1700000000000-0042". The padding to four digits
// keeps ids of one length for numbers up to 9999.
QString issueTransactionId(qint64 epochMs, int drawn)
{
    return QStringLiteral("GDOUT-") + QString::number(epochMs) + u'-' + QStringLiteral("%1").arg(drawn, 4, 10, QLatin1Char('0'));
}

// The drawn number lowers the chance that two issues within the same millisecond share an id, as
// can happen with several batches in a bulk run.
QString newIssueTransactionId()
{
    return issueTransactionId(Clock::current().now().toMSecsSinceEpoch(), vx::hotel::entry::drawWhole(0, 9999));
}

// Fills the record from its arguments alone, without reading the clock. Calling it again with the
// same arguments gives the same record, and runSingleIssue() depends on that.
GiaoDichKhoModel issueTransaction(const QString &id, const QDateTime &now, const QString &user,
    const std::optional<QString> &soPhieu, const LoHangModel &batch, double q, const QString &type, const QString &notes)
{
    GiaoDichKhoModel t;
    t.giaoDichID = id;
    t.ngay = now.toString(QStringLiteral("yyyy-MM-dd"));
    t.gio = now.toString(QStringLiteral("HH:mm:ss"));
    t.nguoiDung = user;
    t.trangThai = QStringLiteral("-");
    t.loaiGiaoDich = type;
    t.maGiaoDich = soPhieu.value_or(QString());
    t.loHangID = batch.loHangID.value_or(QString());
    // The quantity goes in as passed. No sign marks it as an issue.
    t.soLuong = q;
    t.ghiChu = notes;
    return t;
}

QString locationText(const std::optional<KhuVucKhoChiTietModel> &found, const QString &key)
{
    // Without a record, the key itself is shown. It is also what appears after a failed read,
    // since detailedLocation() treats that as nothing found.
    if (!found)
        return QStringLiteral("Vị trí: ") + key;
    // Takes the filled parts in a fixed order and skips the others. A tangKe of "2" and a ke of
    // "A" give "Tầng 2 - Kệ A".
    QStringList parts;
    if (issueFilled(found->tangKe))
        parts << QStringLiteral("Tầng ") + *found->tangKe;
    if (issueFilled(found->phong))
        parts << QStringLiteral("Phòng ") + *found->phong;
    if (issueFilled(found->ke))
        parts << QStringLiteral("Kệ ") + *found->ke;
    if (issueFilled(found->gio))
        parts << QStringLiteral("Giỏ ") + *found->gio;
    // The record exists but names no part, so its own id stands in for the place.
    if (parts.isEmpty())
        return QStringLiteral("Vị trí: ") + found->chiTietID.value_or(QStringLiteral("N/A"));
    return parts.join(QStringLiteral(" - "));
}

QString issueQuantityText(const std::optional<double> &value)
{
    return vx::decimalText(value.value_or(0));
}

namespace {
// Gives an empty text for an absent hanSuDung or one below 1, so callers can append it without a
// test. It brings its own separator.
QString issueLifePart(const LoHangModel &batch)
{
    if (batch.hanSuDung.value_or(0) >= 1)
        return QStringLiteral(" | HSD: ") + QString::number(*batch.hanSuDung) + QStringLiteral(" tháng");
    return {};
}
// Dereferences khuVucKhoID, so the caller must have checked that it is filled. A missing location
// means the cache has no text for it, and the raw id is shown instead.
QString issuePlaceText(const LoHangModel &batch, const std::optional<QString> &location)
{
    return location ? *location : QStringLiteral("Khu vực: ") + *batch.khuVucKhoID;
}
} // namespace

// The entry in the batch box, on a single line. The parts for hanSuDung and place vanish with
// their separators when the batch has neither.
QString batchItemText(const LoHangModel &batch, const std::optional<QString> &location)
{
    QString text = batch.loHangID.value_or(QString()) + QStringLiteral(" | SL: ") + issueQuantityText(batch.soLuongHienTai)
        + issueLifePart(batch);
    if (issueFilled(batch.khuVucKhoID))
        text += QStringLiteral(" | ") + issuePlaceText(batch, location);
    return text;
}

// The same facts as batchItemText() spread over lines, for reading what the narrow box cuts off.
// The hanSuDung part stays on the quantity's line.
QString batchItemTooltip(const LoHangModel &batch, const std::optional<QString> &location)
{
    QString text = batch.loHangID.value_or(QString()) + u'\n' + QStringLiteral("Số lượng: ")
        + issueQuantityText(batch.soLuongHienTai) + issueLifePart(batch) + u'\n';
    if (issueFilled(batch.khuVucKhoID))
        text += issuePlaceText(batch, location);
    return text;
}

// Choosing "HN" also draws on "HN2" when the list has that warehouse. The reverse does not hold:
// "HN2" stays alone. The chosen id comes first, so its batches precede equal ones of the second
// warehouse in the offer order.
QStringList bulkWarehouseIds(const QString &chosen, const QList<KhoModel> &khos)
{
    QStringList ids { chosen };
    const bool hasHn2 = std::any_of(khos.begin(), khos.end(), [](const KhoModel &k) { return k.khoHangID == QStringLiteral("HN2"); });
    if (chosen == QStringLiteral("HN") && hasHn2)
        ids << QStringLiteral("HN2");
    return ids;
}

// An id that is not in the list, or whose warehouse has no name, is shown as it is. Two warehouses
// are joined as "A và B".
QString warehouseNames(const QStringList &ids, const QList<KhoModel> &khos)
{
    QStringList names;
    for (const QString &id : ids) {
        QString name = id;
        for (const KhoModel &k : khos)
            if (k.khoHangID == id) {
                if (issueFilled(k.tenKho))
                    name = *k.tenKho;
                break;
            }
        names << name;
    }
    return names.join(QStringLiteral(" và "));
}

// ---------------------------------------------------------------- the order lines

OrderLineTexts orderLineTexts(const ChiTietDonModel &line)
{
    OrderLineTexts t;
    t.name = issueFilled(line.tenHang) ? *line.tenHang : QStringLiteral("Sản phẩm không tên");
    t.code = QStringLiteral("Mã: ") + (issueFilled(line.idHang) ? *line.idHang : QStringLiteral("N/A"));
    // An absent quantity is written as a literal "0" and does not go through the number
    // formatting.
    t.quantity = QStringLiteral("SL: ") + (line.soLuongYeuCau ? issueQuantityText(line.soLuongYeuCau) : QStringLiteral("0"));
    if (issueFilled(line.donViTinh))
        t.quantity += u' ' + *line.donViTinh;
    return t;
}

// Takes the chosen row along with the lines, so a view reading after the reset does not see an old
// row number on new lines.
void OrderLinesModel::setLines(QList<ChiTietDonModel> lines, std::optional<int> chosen)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_chosen = chosen;
    endResetModel();
}

void OrderLinesModel::setChosen(std::optional<int> row)
{
    if (row == m_chosen)
        return;
    // Keeps the old row so that both it and the new one are repainted. Otherwise the previous
    // highlight would stay on screen.
    const std::optional<int> was = m_chosen;
    m_chosen = row;
    // Either value may be empty, for the first choice or after a reset, and a row outside the list
    // is skipped because it has no index to report.
    for (const std::optional<int> &r : { was, row })
        if (r && *r >= 0 && *r < m_lines.size())
            Q_EMIT dataChanged(index(*r), index(*r), { ChosenRole });
}

int OrderLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist below the invalid root index and no row has children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return orderLineTexts(m_lines.at(index.row())).name;
    case CodeRole:
        return orderLineTexts(m_lines.at(index.row())).code;
    case QuantityRole:
        return orderLineTexts(m_lines.at(index.row())).quantity;
    case ChosenRole:
        // An empty choice compares unequal to any row, so nothing is highlighted then.
        return m_chosen == index.row();
    default:
        return {};
    }
}

QSize OrderLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is a token value, as the list stretches a row to its own width. The height must
    // stay the same for all rows because the list is set to uniform item sizes.
    return { 1, RowHeight };
}

// Works from the right: the width of the quantity pill is settled first, and name and code get
// what is left between the circle and the pill.
void OrderLineDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const bool chosen = index.data(OrderLinesModel::ChosenRole).toBool();
    p->save();
    if (chosen)
        p->fillRect(r, QColor(0xE3, 0xF2, 0xFD));
    p->setPen(QColor(0xEE, 0xEE, 0xEE));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    // Switched on after the background and divider are drawn, so these keep hard pixel edges and
    // just the round shapes are smoothed.
    p->setRenderHint(QPainter::Antialiasing);
    // The circle is centred in a column 14 wide that starts 8 from the left edge, hence 8 + 7.
    const QPointF centre(r.left() + 8 + 7, r.center().y() + 0.5);
    p->setPen(QPen(IssueAccent, 1.5));
    p->setBrush(chosen ? QBrush(IssueAccent) : QBrush(Qt::NoBrush));
    p->drawEllipse(centre, 6, 6);

    QFont pill = option.font;
    pill.setPixelSize(12);
    pill.setBold(true);
    p->setFont(pill);
    const QString quantity = index.data(OrderLinesModel::QuantityRole).toString();
    // Capped at half the row so that a long quantity with its unit cannot push the name out. The
    // text is elided to this width when it is cut.
    const int textWidth = std::min(p->fontMetrics().horizontalAdvance(quantity) + 2, r.width() / 2);
    // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 399 with a text
    // width of 52, the pill is 72 wide and starts at 320, which leaves 8 pixels free on the right.
    const QRect pillBox(r.right() - 8 - (textWidth + 20) + 1, r.center().y() - 12, textWidth + 20, 24);
    kui::drawChip(p, pillBox, p->fontMetrics().elidedText(quantity, Qt::ElideRight, textWidth),
        QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9));

    // 8 of margin, 14 for the circle and 10 of gap put the text at 32. With the pill at 320 the
    // text is 320 - 8 - 32 = 280 wide.
    const int left = r.left() + 8 + 14 + 10;
    const int width = pillBox.left() - 8 - left;
    QFont name = option.font;
    name.setPixelSize(14);
    name.setBold(true);
    p->setFont(name);
    p->setPen(option.palette.color(QPalette::Text));
    kui::drawElided(p, QRect(left, r.top() + 4, width, 20), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    QFont code = option.font;
    code.setPixelSize(12);
    p->setFont(code);
    kui::drawElided(p, QRect(left, r.top() + 24, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(OrderLinesModel::CodeRole).toString());
    p->restore();
}

// ---------------------------------------------------------------- writing and posting

QCoro::Task<> writeIssueRows(LoHangModel changed, GiaoDichKhoModel transaction)
{
    // Lives in the coroutine's frame and so covers the wait for the locks as well as the writes.
    const RunningWrite running;
    // After a download of the batches under way has committed, not before.
    const auto locks = co_await vx::data::lockTables({ QStringLiteral("lohang"), QStringLiteral("giaodikhkho") });
    data::DBHelper &db = data::DBHelper::instance();
    sqlite::Database *connection = co_await db.database();
    // The batch's new quantity must never stand without its transaction:
    // a bulk run that read it would draw the same amount again.
    sqlite::Transaction tx(*connection);
    co_await db.updateLoHang(changed);
    co_await db.insertGiaoDichKho(transaction);
    // If either write throws, this line is not reached and neither row is committed. The
    // transaction object is declared after the locks and is destroyed before them, so it has ended
    // when the tables are released.
    tx.commit();
}

QCoro::Task<SyncResult> postIssueRows(LoHangModel changed, GiaoDichKhoModel transaction, std::chrono::milliseconds limit)
{
    // Both records reach the backend, or the program does not end between them.
    const RunningWrite running;
    // Problems with the backend come back in this result and not as an exception, so callers can
    // treat the local issue as done either way.
    SyncResult result;
    try {
        const QByteArray batchPath = "/hotelupdatelohang/" + vx::http::encodeComponent(changed.loHangID.value_or(QString()));
        const QByteArray batchBody = changed.toMap().toJsonBytes();
        const int batchStatus = co_await postIssueRecord(batchPath, batchBody, limit);
        // Only 200 counts as accepted. A refusal is noted, but the transaction is still posted, so
        // the backend may hold one of the two records.
        if (batchStatus != 200) {
            result.synced = false;
            result.detail = QStringLiteral("Lỗi khi cập nhật lô hàng: ") + QString::number(batchStatus);
        }
        const QByteArray transactionPath
            = "/hotelnewgiaodich/" + vx::http::encodeComponent(transaction.giaoDichID.value_or(QString()));
        const QByteArray transactionBody = transaction.toMap().toJsonBytes();
        const int transactionStatus = co_await postIssueRecord(transactionPath, transactionBody, limit);
        if (transactionStatus != 200) {
            result.synced = false;
            // Appended so that both refusals can be read. If the batch was accepted, the detail
            // starts with the line break, and whoever shows it has to allow for that.
            result.detail += QStringLiteral("\nLỗi khi tạo giao dịch: ") + QString::number(transactionStatus);
        }
    } catch (...) {
        // Reached when a post throws instead of answering. If that was the first one, the
        // transaction is not posted at all. The text replaces any status noted before.
        result.synced = false;
        result.detail = QStringLiteral("Lỗi kết nối máy chủ: ") + describeError(std::current_exception());
    }
    co_return result;
}

// Throws StaleBatchError when the stored batch is gone or too small, and passes other local errors
// on; in these cases nothing has been committed. Once the rows are committed, trouble with the
// backend shows up in the returned SyncResult.
QCoro::Task<SyncResult> runSingleIssue(SingleIssue issue)
{
    // From the local rows to the posts and the stamps.
    const RunningWrite running;
    // Id and time are taken once for the whole issue, so the row written locally and the record
    // posted later are the same.
    const QString id = newIssueTransactionId();
    const QDateTime now = Clock::current().now();
    data::DBHelper &db = data::DBHelper::instance();
    LoHangModel changed;
    {
        // The block limits the locks to the local work. They are released before the posts, so a
        // slow server does not keep other users of these tables waiting.
        const auto locks = co_await vx::data::lockTables({ QStringLiteral("lohang"), QStringLiteral("giaodikhkho") });
        sqlite::Database *connection = co_await db.database();
        // Read and write in one local transaction, so the quantity written is
        // the stored one less this issue, never what the form cached.
        sqlite::Transaction tx(*connection);
        const std::optional<LoHangModel> stored = co_await db.getLoHangById(issue.batch.loHangID.value_or(QString()));
        // Both checks come before the first write. The form has made the same comparison, but with
        // the quantity it loaded earlier. Issuing exactly the stored quantity is allowed.
        if (!stored)
            throw StaleBatchError(QStringLiteral("Lô hàng không còn trong kho"));
        if (issue.quantity > stored->soLuongHienTai.value_or(0))
            throw StaleBatchError(QStringLiteral("Số lượng xuất vượt quá số lượng hiện có trong lô hàng"));
        changed = batchAfterIssue(*stored, issue.quantity, now);
        const GiaoDichKhoModel rows
            = issueTransaction(id, now, issue.user, issue.soPhieu, *stored, issue.quantity, SingleIssueType, issue.notes);
        qCInfo(lcWarehouseOutput).noquote() << "Issuing: " + QString::fromUtf8(changed.toMap().toJsonBytes());
        co_await db.updateLoHang(changed);
        co_await db.insertGiaoDichKho(rows);
        tx.commit();
        // Hands the stored batch out of the block, so that the record built below rests on the
        // same data as the row just written.
        issue.batch = *stored;
    }
    const GiaoDichKhoModel transaction
        = issueTransaction(id, now, issue.user, issue.soPhieu, issue.batch, issue.quantity, SingleIssueType, issue.notes);
    const SyncResult sync = co_await postIssueRows(changed, transaction, SingleIssueTimeout);
    // The stamps move on only when both records were accepted. They carry the time taken before
    // the local write, not the time the posts ended.
    if (sync.synced) {
        const QString stamp = issueStampText(now);
        try {
            vx::prefs::setString(QStringLiteral("last_lohang_sync"), stamp);
            vx::prefs::setString(QStringLiteral("last_giaodichkho_sync"), stamp);
        } catch (...) {
            // The issue itself is done; the next download only asks for more.
            qCWarning(lcWarehouseOutput).noquote() << "Sync stamps not saved: " + describeError(std::current_exception());
        }
    }
    co_return sync;
}

// Handles the lines one after another, because two lines may ask for the same goods and the second
// has to read what the first has left. A line that fails does not stop the others. The request is
// taken by value, since the dialog that made it may be closed during the run.
QCoro::Task<BulkOutcome> runBulkIssue(BulkRequest request)
{
    // Every batch of the run is written and posted before the program may end.
    const RunningWrite running;
    data::DBHelper &db = data::DBHelper::instance();
    BulkOutcome outcome;
    // Counts all lines of the order, including those that end up among the failures.
    outcome.total = int(request.lines.size());
    for (const ChiTietDonModel &line : request.lines) {
        const QString name = issueFilled(line.tenHang) ? *line.tenHang : QStringLiteral("Mặt hàng không tên");
        // Without idHang no batch can be looked up, so the line fails with its bare name.
        if (!issueFilled(line.idHang)) {
            outcome.failures << name;
            continue;
        }
        QList<LoHangModel> found;
        for (const QString &kho : request.warehouses) {
            try {
                const QList<LoHangModel> rows = co_await db.getLoHangByMaHangAndKho(*line.idHang, kho);
                for (const LoHangModel &b : rows)
                    if (b.soLuongHienTai.value_or(0) > 0)
                        found << b;
            } catch (...) {
                // A warehouse that cannot be read is skipped, and the line is served from the
                // batches of the others.
                qCWarning(lcWarehouseOutput).noquote()
                    << "Error loading batches for warehouse " + kho + ": " + describeError(std::current_exception());
            }
        }
        // Also the result when reading failed for all warehouses, so the log tells the two cases
        // apart.
        if (found.isEmpty()) {
            outcome.failures << name + QStringLiteral(" (không có lô hàng)");
            continue;
        }
        const QString notes = QStringLiteral("Xuất tự động - ") + line.tenHang.value_or(QStringLiteral("N/A"));
        // For a request of 10 and batches of 4 and 8, the loop below takes 4, then 6, and leaves 2
        // in the second batch. With batches of 4 and 3 it takes both, and the line is reported as
        // short by 3 although 7 were issued.
        double remaining = settledQuantity(line.soLuongYeuCau.value_or(0));
        for (const LoHangModel &batch : offerOrder(found)) {
            if (remaining <= 0)
                break;
            const double current = batch.soLuongHienTai.value_or(0);
            if (current <= 0)
                continue;
            const double amount = std::min(remaining, current);
            // Awaited on the spot because the callee holds references to the request, the batch
            // and the outcome, which live in this frame.
            const bool written = co_await issueFromBatch(request, batch, notes, amount, outcome);
            // Only a share that was written lowers the remainder. After a failure the next batch
            // is asked for the full amount still open.
            if (written)
                remaining = settledQuantity(remaining - amount);
            else
                qCWarning(lcWarehouseOutput).noquote() << "Failed to export from batch " + batch.loHangID.value_or(QString());
        }
        // A line counts as issued only when its request is covered in full. The shortage is shown
        // as a whole number, rounded half away from zero, so 2.5 appears as 3.
        if (remaining <= 0)
            ++outcome.issued;
        else
            outcome.failures << name + QStringLiteral(" (thiếu ") + QString::number(vx::numtext::roundHalfAwayFromZero(remaining))
                    + u' ' + line.donViTinh.value_or(QString()) + u')';
    }
    co_return outcome;
}

// ---------------------------------------------------------------- the dialog

WarehouseOutputDialog::WarehouseOutputDialog(QString user, QList<KhoModel> khos, QList<DonHangModel> orders,
    QString initialKho, data::DBHelper &db, std::function<void()> onDone, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_user(std::move(user))
    , m_khos(std::move(khos))
    , m_db(db)
    , m_onDone(std::move(onDone))
    , m_kho(std::move(initialKho))
{
    setObjectName(QStringLiteral("warehouseOutputDialog"));
    setDismissible(false);
    // Takes an order only when exactly one was passed. With none or several m_order stays empty,
    // no lines are loaded, and validationMessage() asks for an order.
    if (orders.size() == 1)
        m_order = orders.first();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *band = kui::sizedLabel(QStringLiteral("XUẤT KHO"), this, 20, true);
    band->setObjectName(QStringLiteral("outputTitle"));
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 14px;").arg(IssueAccent.name()));
    outer->addWidget(band);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("outputContent"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    scroll->setWidget(content);
    // The stretch gives spare height to the scrolled part, so title and footer stay in view
    // however long the form gets.
    outer->addWidget(scroll, 1);

    // Warehouse and order, side by side.
    auto *top = new QHBoxLayout;
    QFrame *khoCard = issueCard(content, QStringLiteral("warehouseCard"));
    auto *khoCol = new QVBoxLayout(khoCard);
    m_warehouseBox = issueDropdown(khoCol, khoCard, QStringLiteral("Kho hàng"), QStringLiteral("Chọn kho hàng"), QStringLiteral("outputWarehouse"));
    // The id is stored as the entry's data, and the handler below reads it back from there. The
    // visible name may be missing or occur twice.
    for (const KhoModel &k : m_khos)
        m_warehouseBox->addItem(issueFilled(k.tenKho) ? *k.tenKho : QStringLiteral("Kho không tên"), k.khoHangID.value_or(QString()));
    // An id that is not in the list gives -1, which shows the hint, while m_kho keeps the id it
    // was given.
    m_warehouseBox->setCurrentIndex(m_warehouseBox->findData(m_kho));
    // activated() comes from the user's choice and not from setCurrentIndex(), so setting up the
    // box starts no load.
    connect(m_warehouseBox, &QComboBox::activated, this, [this](int index) {
        m_kho = m_warehouseBox->itemData(index).toString();
        if (m_line)
            detach(loadBatches());
    });
    top->addWidget(khoCard, 1);

    QFrame *orderCard = issueCard(content, QStringLiteral("orderCard"));
    auto *orderCol = new QVBoxLayout(orderCard);
    orderCol->addWidget(kui::sizedLabel(QStringLiteral("Đơn hàng:"), orderCard, 14));
    // An empty order lets the card show "N/A" in its fields without a test for each one.
    const DonHangModel order = m_order.value_or(DonHangModel {});
    const QString customer = issueFilled(order.tenKhachHang2) ? *order.tenKhachHang2
        : issueFilled(order.tenKhachHang)                     ? *order.tenKhachHang
                                                         : QStringLiteral("N/A");
    QLabel *orderTitle = kui::sizedLabel(order.soPhieu.value_or(QStringLiteral("N/A")) + QStringLiteral(" - ") + customer, orderCard, 15, true);
    orderTitle->setObjectName(QStringLiteral("orderTitle"));
    orderTitle->setWordWrap(true);
    orderCol->addWidget(orderTitle);
    QLabel *orderDay = kui::sizedLabel(QStringLiteral("Ngày: ") + order.ngay.value_or(QStringLiteral("N/A")), orderCard);
    orderDay->setObjectName(QStringLiteral("orderDay"));
    orderCol->addWidget(orderDay);
    top->addWidget(orderCard, 1);
    body->addLayout(top);

    // The order's lines.
    m_linesSection = new QWidget(content);
    m_linesSection->setObjectName(QStringLiteral("linesSection"));
    auto *linesCol = new QVBoxLayout(m_linesSection);
    linesCol->setContentsMargins(0, 0, 0, 0);
    auto *linesHead = new QHBoxLayout;
    linesHead->addWidget(kui::sizedLabel(QStringLiteral("CHỌN MẶT HÀNG"), m_linesSection, 15, true), 1);
    m_bulk = new QPushButton(QStringLiteral("Xuất toàn bộ"), m_linesSection);
    m_bulk->setObjectName(QStringLiteral("bulkIssue"));
    m_bulk->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 4px; padding: 4px 12px; background: white; }").arg(IssueAccent.name()));
    // The handler cannot await, so the coroutine is detached and reports its errors itself. The
    // other coroutines started from handlers follow the same pattern.
    connect(m_bulk, &QPushButton::clicked, this, [this] { detach(confirmBulk()); });
    linesHead->addWidget(m_bulk);
    linesCol->addLayout(linesHead);
    m_lineList = new QListView(m_linesSection);
    m_lineList->setObjectName(QStringLiteral("orderLines"));
    m_lineList->setFixedHeight(200);
    // The highlighted row is the model's ChosenRole, drawn by the delegate. A selection of the
    // view's own would be a second state to keep in step.
    m_lineList->setSelectionMode(QAbstractItemView::NoSelection);
    m_lineList->setUniformItemSizes(true);
    m_lineList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lineList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lineList->viewport()->setCursor(Qt::PointingHandCursor);
    m_lineModel = new OrderLinesModel(m_lineList);
    m_lineList->setModel(m_lineModel);
    m_lineList->setItemDelegate(new OrderLineDelegate(m_lineList));
    connect(m_lineList, &QListView::clicked, this, [this](const QModelIndex &index) { chooseLine(index.row()); });
    // A key press goes to the widget with the focus whatever lies on top of it, so the busy
    // overlay does not stop it and the flag has to be tested here.
    kui::onRowKey(m_lineList, [this](int row) {
        if (!m_busy)
            chooseLine(row);
    });
    linesCol->addWidget(m_lineList);
    m_linesSection->hide();
    body->addWidget(m_linesSection);

    // Batch and quantity.
    m_batchCard = issueCard(content, QStringLiteral("batchCard"));
    auto *batchCol = new QVBoxLayout(m_batchCard);
    batchCol->addWidget(kui::sizedLabel(QStringLiteral("CHỌN LÔ HÀNG VÀ SỐ LƯỢNG"), m_batchCard, 15, true));
    m_batchBox = issueDropdown(batchCol, m_batchCard, QStringLiteral("Lô hàng"), QStringLiteral("Chọn lô hàng"), QStringLiteral("outputBatch"));
    QFont small = m_batchBox->font();
    small.setPixelSize(12);
    m_batchBox->setFont(small);
    // Sizes the box by a minimum length and not by its entries. The long batch texts would
    // otherwise widen the whole form.
    m_batchBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_batchBox, &QComboBox::activated, this, [this](int index) { chooseBatch(index); });
    m_batchDetails = new QWidget(m_batchCard);
    auto *detailsRow = new QHBoxLayout(m_batchDetails);
    detailsRow->setContentsMargins(0, 8, 0, 0);
    auto *infoBox = new QFrame(m_batchDetails);
    infoBox->setObjectName(QStringLiteral("batchInfoBox"));
    infoBox->setStyleSheet(QStringLiteral("#batchInfoBox { background: #E3F2FD; border-radius: 6px; }"));
    auto *infoCol = new QVBoxLayout(infoBox);
    infoCol->setContentsMargins(8, 8, 8, 8);
    m_batchInfo = kui::sizedLabel(QString(), infoBox);
    m_batchInfo->setObjectName(QStringLiteral("batchInfo"));
    m_batchInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoCol->addWidget(m_batchInfo);
    infoCol->addStretch(1);
    detailsRow->addWidget(infoBox, 1);
    auto *qtyCol = new QVBoxLayout;
    qtyCol->addWidget(kui::sizedLabel(QStringLiteral("Số lượng xuất"), m_batchDetails, 14, true));
    auto *qtyRow = new QHBoxLayout;
    m_quantity = new QLineEdit(m_batchDetails);
    m_quantity->setObjectName(QStringLiteral("outputQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A decimal above 0: a keystroke or paste of no number is refused.
    ui::guardNumberFieldInMessageBar(m_quantity, { numentry::Form::Decimal, false });
    // textEdited() reports typing but not setText(), so filling or capping the quantity from code
    // does not call the handler again.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) { onQuantityEdited(text); });
    qtyRow->addWidget(m_quantity, 1);
    m_unit = kui::sizedLabel(QString(), m_batchDetails);
    m_unit->setObjectName(QStringLiteral("outputUnit"));
    m_unit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    qtyRow->addWidget(m_unit);
    qtyCol->addLayout(qtyRow);
    m_maximum = kui::sizedLabel(QString(), m_batchDetails, 12);
    m_maximum->setObjectName(QStringLiteral("outputMaximum"));
    m_maximum->setStyleSheet(QStringLiteral("color: #616161;"));
    qtyCol->addWidget(m_maximum);
    detailsRow->addLayout(qtyCol, 1);
    batchCol->addWidget(m_batchDetails);
    m_notes = new QLineEdit(m_batchCard);
    m_notes->setObjectName(QStringLiteral("outputNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Ghi chú (không bắt buộc)"));
    batchCol->addWidget(m_notes);
    // Stays hidden until rebuildBatches() has batches to offer.
    m_batchCard->hide();
    body->addWidget(m_batchCard);
    body->addStretch(1);

    // Footer.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    m_done = new QPushButton(QStringLiteral("Hoàn thành"), this);
    m_done->setObjectName(QStringLiteral("outputDone"));
    // Just closes the dialog. The completion callback has already run after each finished issue
    // and is not called here.
    connect(m_done, &QPushButton::clicked, this, [this] { done(0); });
    footer->addWidget(m_done);
    footer->addStretch(1);
    m_reset = new QPushButton(QStringLiteral("Làm mới"), this);
    m_reset->setObjectName(QStringLiteral("outputReset"));
    connect(m_reset, &QPushButton::clicked, this, [this] { resetForNextProduct(); });
    footer->addWidget(m_reset);
    m_issue = new QPushButton(QStringLiteral("Xuất kho"), this);
    m_issue->setObjectName(QStringLiteral("outputIssue"));
    m_issue->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 6px 16px; }"
                                          " QPushButton:disabled { background: #BDBDBD; }")
                               .arg(IssueAccent.name()));
    connect(m_issue, &QPushButton::clicked, this, [this] { detach(submit()); });
    footer->addWidget(m_issue);
    outer->addLayout(footer);

    m_overlay = new ui::BusyOverlay(this);
    m_overlay->hide();
    updateButtons();
    // A QCoro task starts running at once, up to its first suspension. This therefore comes last,
    // when the overlay, the buttons and the lists it touches exist.
    if (m_order)
        detach(loadLines());
}

WarehouseOutputDialog::~WarehouseOutputDialog() = default;

// Sized on showing, when the parent's window has its real size. A window of 1600 by 1000 gives
// 1200 by 950, and one narrower than 1200 is filled across. The screen's free area is used when
// there is no parent window or it is empty.
void WarehouseOutputDialog::showEvent(QShowEvent *event)
{
    ui::BarrierDialog::showEvent(event);
    QSize area = parentWidget() ? parentWidget()->window()->size() : QSize();
    if (area.isEmpty() && screen())
        area = screen()->availableSize();
    if (!area.isEmpty())
        resize(std::min(1200, area.width()), int(area.height() * 0.95));
}

// Returns a copy. The index is valid whenever it is set, because the code that empties or replaces
// m_batches also resets m_batch.
std::optional<LoHangModel> WarehouseOutputDialog::chosenBatch() const
{
    if (!m_batch)
        return std::nullopt;
    return m_batches.at(*m_batch);
}

// No value means that the key has not been looked up yet. A key whose lookup failed does have a
// text, the fallback from locationText().
std::optional<QString> WarehouseOutputDialog::cachedLocation(const QString &key) const
{
    const auto it = m_locations.constFind(key);
    if (it == m_locations.constEnd())
        return std::nullopt;
    return *it;
}

// Raising the overlay puts it above its sibling widgets, so it covers the whole form.
void WarehouseOutputDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_overlay->setVisible(busy);
    if (busy)
        m_overlay->raise();
    updateButtons();
}

// The bulk button has a flag of its own because the confirmation is open before the dialog becomes
// busy. Call this after any change of m_batch, m_busy or m_bulkHeld.
void WarehouseOutputDialog::updateButtons()
{
    m_issue->setEnabled(!m_busy && m_batch.has_value());
    m_bulk->setEnabled(!m_busy && !m_bulkHeld);
}

QCoro::Task<> WarehouseOutputDialog::loadLines()
{
    if (!m_order || !m_order->soPhieu)
        co_return;
    // The dialog can be deleted while the query runs. The pointer is tested after the wait, before
    // any member is touched.
    QPointer<WarehouseOutputDialog> self(this);
    setBusy(true);
    // The choice is dropped before the wait, since its indexes refer to the lists that are about
    // to be replaced.
    m_line.reset();
    m_batch.reset();
    m_batches.clear();
    try {
        QList<ChiTietDonModel> lines = co_await m_db.getChiTietDonBySoPhieu(*m_order->soPhieu);
        if (!self)
            co_return;
        m_lines = std::move(lines);
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcWarehouseOutput).noquote() << "Error loading order lines: " + text;
        if (!self)
            co_return;
        ui::showScreenSnack(this, QStringLiteral("Lỗi khi tải chi tiết đơn hàng: ") + text, ui::SnackTone::Failure);
    }
    // Reached after a failure too. The lines are then those held before, so the form is rebuilt in
    // a consistent state either way.
    setBusy(false);
    rebuildLines();
    rebuildBatches();
}

void WarehouseOutputDialog::rebuildLines()
{
    m_linesSection->setVisible(!m_lines.isEmpty());
    m_lineModel->setLines(m_lines, m_line);
}

// Clears what belongs to the previous line first and rebuilds the empty batch part, so its batches
// are no longer on screen while the new ones load. The same happens for a line without idHang, for
// which loadBatches() returns at once.
void WarehouseOutputDialog::chooseLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_line = index;
    m_batch.reset();
    m_batches.clear();
    m_quantity->clear();
    m_lineModel->setChosen(m_line);
    rebuildBatches();
    detach(loadBatches());
}

QCoro::Task<> WarehouseOutputDialog::loadBatches()
{
    if (!m_line || m_kho.isEmpty())
        co_return;
    // A copy and not a reference, because m_lines can be replaced while the coroutine is
    // suspended.
    const ChiTietDonModel line = m_lines.at(*m_line);
    if (!issueFilled(line.idHang))
        co_return;
    QPointer<WarehouseOutputDialog> self(this);
    setBusy(true);
    m_batch.reset();
    try {
        const QList<LoHangModel> rows = co_await m_db.getLoHangByMaHangAndKho(*line.idHang, m_kho);
        if (!self)
            co_return;
        QList<LoHangModel> offered;
        for (const LoHangModel &b : rows)
            if (b.soLuongHienTai.value_or(0) > 0)
                offered << b;
        offered = offerOrder(std::move(offered));
        for (const LoHangModel &b : offered)
            if (issueFilled(b.khuVucKhoID)) {
                // The result is not used here. The call fills the cache that rebuildBatches()
                // reads below, since building the entries cannot wait for the database.
                co_await detailedLocation(*b.khuVucKhoID);
                if (!self)
                    co_return;
            }
        // List and index are set together after the last wait, so nothing else can run between
        // them and see one without the other. Index 0 preselects the batch that offerOrder() put
        // first.
        m_batches = std::move(offered);
        if (!m_batches.isEmpty())
            m_batch = 0;
        rebuildBatches();
        if (m_batch)
            fillQuantity();
        else
            m_quantity->clear();
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcWarehouseOutput).noquote() << "Error loading batches: " + text;
        if (!self)
            co_return;
        ui::showScreenSnack(this, QStringLiteral("Lỗi khi tìm kiếm lô hàng: ") + text, ui::SnackTone::Failure);
    }
    setBusy(false);
}

// Reads a place once per key and keeps its text for the life of the dialog. The key is taken by
// value so that it outlasts the wait.
QCoro::Task<QString> WarehouseOutputDialog::detailedLocation(QString key)
{
    if (const auto cached = cachedLocation(key))
        co_return *cached;
    QPointer<WarehouseOutputDialog> self(this);
    std::optional<KhuVucKhoChiTietModel> found;
    try {
        // Counts reads of the database; answers from the cache do not raise it.
        ++m_locationReads;
        found = co_await m_db.getKhuVucKhoChiTietByChiTietID(key);
    } catch (...) {
        // A failed read is treated like a missing record. Its fallback text is cached as well, so
        // the key is not read again in this dialog.
        found.reset();
    }
    const QString text = locationText(found, key);
    // Only the cache needs the dialog. The text is returned even if the dialog is gone, and the
    // caller tests for that itself.
    if (self)
        m_locations.insert(key, text);
    co_return text;
}

// Fills the box in the order of m_batches, so a position in the box is also the index into the
// list, which chooseBatch() relies on. Changing the box from code does not emit activated().
void WarehouseOutputDialog::rebuildBatches()
{
    m_batchBox->clear();
    for (const LoHangModel &b : m_batches) {
        const std::optional<QString> place = issueFilled(b.khuVucKhoID) ? cachedLocation(*b.khuVucKhoID) : std::nullopt;
        m_batchBox->addItem(batchItemText(b, place));
        m_batchBox->setItemData(m_batchBox->count() - 1, ui::plainToolTip(batchItemTooltip(b, place)), Qt::ToolTipRole);
    }
    // -1 leaves the box without a current entry and brings back its hint.
    m_batchBox->setCurrentIndex(m_batch.value_or(-1));
    m_batchCard->setVisible(!m_batches.isEmpty());
    refreshBatchInfo();
    updateButtons();
}

void WarehouseOutputDialog::refreshBatchInfo()
{
    m_batchDetails->setVisible(m_batch.has_value());
    if (!m_batch)
        return;
    const LoHangModel &b = m_batches.at(*m_batch);
    QStringList lines { QStringLiteral("Thông tin lô hàng:"), QStringLiteral("Mã lô: ") + b.loHangID.value_or(QStringLiteral("N/A")),
        QStringLiteral("Số lượng có sẵn: ") + (b.soLuongHienTai ? issueQuantityText(b.soLuongHienTai) : QStringLiteral("0")) };
    if (b.hanSuDung.value_or(0) > 0)
        lines << QStringLiteral("Hạn sử dụng: ") + QString::number(*b.hanSuDung) + QStringLiteral(" tháng");
    if (issueFilled(b.khuVucKhoID))
        lines << QStringLiteral("📍 ") + issuePlaceText(b, cachedLocation(*b.khuVucKhoID));
    m_batchInfo->setText(lines.join(u'\n'));
    m_maximum->setText(QStringLiteral("Tối đa: ") + issueQuantityText(b.soLuongHienTai));
    // The unit belongs to the order line and not to the batch, so it is empty when no line is
    // chosen.
    const std::optional<QString> unit = m_line ? m_lines.at(*m_line).donViTinh : std::nullopt;
    m_unit->setText(unit.value_or(QString()));
}

// An index outside the list clears the choice, which also hides the details and disables the issue
// button.
void WarehouseOutputDialog::chooseBatch(int index)
{
    if (index < 0 || index >= m_batches.size()) {
        m_batch.reset();
        m_quantity->clear();
    } else {
        m_batch = index;
        fillQuantity();
    }
    refreshBatchInfo();
    updateButtons();
}

void WarehouseOutputDialog::fillQuantity()
{
    if (!m_batch || !m_line)
        return;
    // Proposes the requested quantity, limited to what the batch holds: 10 requested from a batch
    // of 4 puts 4 into the field.
    const double requested = m_lines.at(*m_line).soLuongYeuCau.value_or(0);
    const double current = m_batches.at(*m_batch).soLuongHienTai.value_or(0);
    m_quantity->setText(issueQuantityText(std::min(requested, current)));
}

void WarehouseOutputDialog::onQuantityEdited(const QString &text)
{
    if (!m_batch)
        return;
    // Typing 12 for a batch of 8 turns the field into 8. Text that is not a number yet is left
    // alone while the user types and is refused later by validationMessage().
    const std::optional<double> typed = numtext::parseDecimal(text);
    const double current = m_batches.at(*m_batch).soLuongHienTai.value_or(0);
    if (typed && *typed > current) {
        const QString capped = issueQuantityText(current);
        m_quantity->setText(capped);
        m_quantity->setCursorPosition(int(capped.size()));
    }
}

// Keeps warehouse, order and lines, so that the next line can be issued straight away. Clearing
// the mark through setChosen() repaints one row instead of resetting the list.
void WarehouseOutputDialog::resetForNextProduct()
{
    m_line.reset();
    m_batch.reset();
    m_batches.clear();
    m_quantity->clear();
    m_notes->clear();
    m_lineModel->setChosen(std::nullopt);
    rebuildBatches();
}

// Returns the first problem found, or an empty text when the form can be submitted. The order
// matters: the quantity check reads the chosen batch, which the check before it guarantees.
QString WarehouseOutputDialog::validationMessage() const
{
    if (m_kho.isEmpty())
        return QStringLiteral("Vui lòng chọn kho hàng");
    if (!m_order)
        return QStringLiteral("Vui lòng chọn đơn hàng");
    if (!m_line)
        return QStringLiteral("Vui lòng chọn mặt hàng");
    if (!m_batch)
        return QStringLiteral("Vui lòng chọn lô hàng");
    const std::optional<double> q = numtext::parseDecimal(m_quantity->text());
    if (!q || *q <= 0)
        return QStringLiteral("Vui lòng nhập số lượng hợp lệ");
    // Compares with the quantity loaded into the form. runSingleIssue() repeats the test with the
    // stored one.
    if (*q > m_batches.at(*m_batch).soLuongHienTai.value_or(0))
        return QStringLiteral("Số lượng xuất vượt quá số lượng hiện có trong lô hàng");
    return {};
}

QCoro::Task<> WarehouseOutputDialog::submit()
{
    const QString refusal = validationMessage();
    if (!refusal.isEmpty()) {
        ui::showScreenSnack(this, refusal, ui::SnackTone::Failure);
        co_return;
    }
    // An empty refusal above guarantees order, batch and number, so the dereferences hold.
    // Everything the run needs is copied here, before the first wait.
    SingleIssue issue { m_user, m_order->soPhieu, m_batches.at(*m_batch), *numtext::parseDecimal(m_quantity->text()), m_notes->text() };
    QPointer<WarehouseOutputDialog> self(this);
    QPointer<Navigator> nav = Navigator::of(this);
    // A copy, so the callback can still run when the dialog is closed before the issue has
    // finished.
    const std::function<void()> onDone = m_onDone;
    setBusy(true);
    SyncResult sync;
    try {
        sync = co_await runSingleIssue(std::move(issue));
    } catch (const StaleBatchError &stale) {
        // The form showed an old quantity: say so and offer the batches as they are now.
        qCWarning(lcWarehouseOutput).noquote() << "Stale batch: " + stale.message();
        if (self) {
            setBusy(false);
            ui::showScreenSnack(this, stale.message(), ui::SnackTone::Failure);
            detach(loadBatches());
        }
        // Nothing was written, so neither the form is reset nor the completion callback called.
        co_return;
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcWarehouseOutput).noquote() << "Error in _submitWarehouseOutput: " + text;
        if (self) {
            setBusy(false);
            ui::showScreenSnack(this, QStringLiteral("Lỗi khi xuất kho: ") + text, ui::SnackTone::Failure);
        }
        co_return;
    }
    // The message goes through the navigator because the dialog may be gone by now.
    if (nav) {
        if (sync.synced)
            nav->showSnackBar(QStringLiteral("Xuất kho thành công"), IssueGreen);
        else
            nav->showSnackBar(IssueUnsyncedText + u'\n' + sync.detail, IssueOrange, IssueOrangeMs);
    }
    // The form is cleared after an unsynced issue too. The goods have left the local stock, and
    // submitting the same form again would issue them a second time.
    if (self) {
        setBusy(false);
        resetForNextProduct();
    }
    if (onDone)
        onDone();
}

QCoro::Task<> WarehouseOutputDialog::confirmBulk()
{
    // From the press to the end of the run: the second click of a double
    // click, or a press under the confirmation, starts nothing.
    if (m_bulkHeld || m_busy)
        co_return;
    m_bulkHeld = true;
    updateButtons();
    // Frees the button on whichever way the coroutine ends: refusal, exception or finished run. It
    // holds a QPointer because the dialog may be deleted first.
    struct Release {
        QPointer<WarehouseOutputDialog> dialog;
        ~Release()
        {
            if (dialog) {
                dialog->m_bulkHeld = false;
                dialog->updateButtons();
            }
        }
    } release { this };
    // Fixed before the question is asked and passed on to the run, so the warehouses named in the
    // text are the ones drawn from.
    const QStringList ids = bulkWarehouseIds(m_kho, m_khos);
    const QString text = QStringList {
        QStringLiteral("Bạn có chắc chắn muốn xuất toàn bộ hàng hóa trong đơn hàng này?"),
        QString(),
        QStringLiteral("Hệ thống sẽ tự động:"),
        QStringLiteral("• Xuất tất cả mặt hàng theo số lượng yêu cầu"),
        QStringLiteral("• Sử dụng lô hàng có sẵn tốt nhất từ kho: ") + warehouseNames(ids, m_khos),
        QStringLiteral("• Ưu tiên lô hàng có hạn sử dụng sớm nhất"),
        QStringLiteral("• Xuất với số lượng tối đa có thể"),
    }.join(u'\n');
    const QList<ui::QuestionButton> buttons {
        { QStringLiteral("bulkCancel"), QStringLiteral("Hủy"), 1, QColor(), true },
        { QStringLiteral("bulkConfirm"), QStringLiteral("Xác nhận xuất toàn bộ"), 2, IssueAccent, false },
    };
    ui::BarrierDialog *dialog = ui::makeQuestionDialog(this, QStringLiteral("bulkConfirmation"),
        QStringLiteral("Xác nhận xuất toàn bộ"), text, buttons);
    QLabel *warning = kui::sizedLabel(QStringLiteral("Lưu ý: Hệ thống có thể xảy ra sai sót. Vui lòng kiểm tra kỹ trước khi xác nhận."), dialog);
    warning->setObjectName(QStringLiteral("bulkWarning"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("background: #FFF3E0; border: 1px solid #FB8C00; border-radius: 6px; padding: 8px; color: #E65100;"));
    static_cast<QVBoxLayout *>(dialog->layout())->insertWidget(2, warning);
    QPointer<WarehouseOutputDialog> self(this);
    const int answer = co_await ui::runQuestionDialog(this, dialog);
    // 2 is the value of the confirming button in the list above. Any other answer leaves without
    // issuing.
    if (!self || answer != 2)
        co_return;
    // Awaited and not detached, so that the release object above keeps the button held until the
    // run has ended.
    co_await performBulk(ids);
}

QCoro::Task<> WarehouseOutputDialog::performBulk(QStringList warehouses)
{
    if (!m_order || m_lines.isEmpty()) {
        ui::showScreenSnack(this, QStringLiteral("Không có đơn hàng hoặc mặt hàng nào để xuất"), ui::SnackTone::Failure);
        co_return;
    }
    // Copies the lines, so the run does not depend on what happens to the form meanwhile.
    BulkRequest request { m_user, m_order->soPhieu, m_lines, std::move(warehouses) };
    QPointer<WarehouseOutputDialog> self(this);
    QPointer<Navigator> nav = Navigator::of(this);
    const std::function<void()> onDone = m_onDone;
    setBusy(true);
    BulkOutcome outcome;
    try {
        outcome = co_await runBulkIssue(std::move(request));
    } catch (...) {
        // Failures of single batches are collected in the outcome by runBulkIssue(). What arrives
        // here ended the run as a whole, so there is no result to show.
        const QString text = describeError(std::current_exception());
        qCWarning(lcWarehouseOutput).noquote() << "Error in bulk export: " + text;
        if (self) {
            setBusy(false);
            ui::showScreenSnack(this, QStringLiteral("Lỗi khi xuất toàn bộ: ") + text, ui::SnackTone::Failure);
        }
        co_return;
    }
    if (self) {
        setBusy(false);
        // The run drew on the batches the form offers: offer them as stored now.
        if (m_line)
            detach(loadBatches());
    }
    if (nav) {
        // The result is shown even if the dialog was closed during the run, then over the
        // navigator's window.
        QWidget *over = self ? static_cast<QWidget *>(self.data()) : nav->window();
        nav->showDialog(bulkResultDialog(over, outcome));
    }
    // Called after any completed run, also one with shortages, because some batches may have been
    // drawn on.
    if (onDone)
        onDone();
}

} // namespace vx::warehouse
