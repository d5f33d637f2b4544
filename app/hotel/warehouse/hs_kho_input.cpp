/*
 * Runs the stock receipt form: it collects a warehouse, an area, a product, a quantity, a shelf
 * life and a note, and turns them into one batch row and one transaction row. A click on submit or
 * a scanned batch id leads to the same confirmation, which checks the form, freezes a copy of it
 * and shows the batch id as a QR code. Once confirmed, both rows are committed to the local tables
 * first and only then posted to the server, so a failed post still leaves the receipt stored. The
 * dialog's work is done in coroutines that hold a QPointer to it and look at that pointer after a
 * wait before touching members.
 */
#include "hotel/warehouse/hs_kho_input.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "hotel/forms/form_kit.h"
#include "data/table_lock.h"
#include "hotel/warehouse/hs_kho_labels.h"
#include "hotel/warehouse/hs_kho_post.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/scanner.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"
#include "ui/search_icon.h"
#include "ui/number_field.h"

Q_LOGGING_CATEGORY(lcWarehouseInput, "vx.hotel.warehouse.input")

namespace vx::warehouse {

// The catalogue's shown products, one painted line pair each; the chosen
// one in bold.
class ReceiptProductsModel final : public kui::ShownRowsModel<data::DSHangModel> {
public:
    // The chosen product is read through a pointer into its owner, so the model sees a new choice
    // at once but gets no signal of it. Whoever changes the choice must call chosenChanged() or
    // setRows() for the rows to repaint.
    ReceiptProductsModel(const std::optional<data::DSHangModel> *chosen, QFont font, QObject *parent)
        : ShownRowsModel(parent), m_chosen(chosen), m_bold(std::move(font))
    {
        m_bold.setBold(true);
    }
    using ShownRowsModel::setRows;
    void chosenChanged()
    {
        // The whole range is announced because the model does not know which row was chosen
        // before. The guard keeps an empty list from asking for index(-1).
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), { Qt::DisplayRole, Qt::FontRole });
    }
    // Answers two roles: the display text, whose line break gives each row two lines, and the bold
    // font for the chosen row. Other roles get an empty QVariant, so the view falls back to its
    // defaults.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const data::DSHangModel &p = rowAt(index.row());
        // The uid is compared first as the cheap test, and the whole record after it, so two
        // catalogue rows that share a uid, or both lack one, are not both marked unless they are
        // equal in full.
        const bool chosen = *m_chosen && (*m_chosen)->uid == p.uid && **m_chosen == p;
        if (role == Qt::DisplayRole)
            return QString((chosen ? QStringLiteral("◉  ") : QStringLiteral("○  "))
                + p.tenSanPham.value_or(QStringLiteral("Sản phẩm không tên")) + QStringLiteral("\n      Mã: ")
                + p.sku.value_or(QStringLiteral("N/A")) + QStringLiteral(" | ID: ") + p.uid.value_or(QStringLiteral("N/A")));
        if (role == Qt::FontRole && chosen)
            return m_bold;
        return {};
    }

private:
    // Not owned: it must point to an optional that outlives the model's last use.
    const std::optional<data::DSHangModel> *m_chosen;
    QFont m_bold;
};

using vx::data::DBHelper;
using vx::data::DSHangModel;
using vx::data::GiaoDichKhoModel;
using vx::data::KhoModel;
using vx::data::LoHangModel;

namespace {

using kui::Blue;
using kui::Green;
using kui::Orange;
using kui::Red;
// A reference rather than a copy, so that static initialisation here does not read a colour that
// another source file may not have constructed yet.
const QColor &InputBand = kui::DarkGreen;

// Only ASCII digits count, so digits of other scripts give false. An empty text gives true; the
// caller has already fixed the length before it asks.
bool inputAllDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Kept to ASCII on purpose of the barcode check: QChar's own letter test would also take accented
// letters such as "Đ", which here have to count as other characters.
bool inputAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString inputKhoName(const KhoModel &k)
{
    return k.tenKho.value_or(QStringLiteral("Kho không tên"));
}

QString inputAreaText(const QString &id)
{
    return QStringLiteral("Khu vực ") + id;
}

// Returns the card for the caller to place in its layout, and hands back through body the column
// that the section's fields go into. The heading is already the first entry of that column.
QFrame *inputSection(const QString &title, QWidget *parent, QVBoxLayout **body)
{
    auto *card = kui::card(parent, QStringLiteral("inputCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(10);
    col->addWidget(kui::heading(title, card, 15, InputBand));
    *body = col;
    return card;
}

// One POST of a receipt record; the status answered. Throws when no answer
// came in time or at all.
QCoro::Task<int> postReceiptRecord(QByteArray path, QByteArray body)
{
    const vx::http::Response response = co_await postRecord(std::move(path), std::move(body), ReceiptPostTimeout);
    // Every answer is logged with its text, whatever the status, because only the number is passed
    // on to the caller.
    qCInfo(lcWarehouseInput).noquote() << "Response " << response.status << ": " << response.text();
    co_return response.status;
}

} // namespace

// ---------------------------------------------------------------- ids and checks

int drawBetween(int low, int high)
{
    // Four random bytes are joined, high byte first, into one unsigned number, and its remainder
    // by the size of the range is added to low. Both ends can be drawn: for 1000 to 9999 the range
    // holds 9000 values, so the bytes 00 00 23 29 make 9001, the remainder is 1 and the result is
    // 1001. The caller must keep low at or below high, since an empty range would divide by zero.
    const QByteArray b = vx::RandomSource::current().bytes(4);
    quint32 v = 0;
    for (int i = 0; i < 4 && i < b.size(); ++i)
        v = (v << 8) | quint8(b[i]);
    return low + int(v % quint32(high - low + 1));
}

// Builds day, product counter and a random suffix: counter 42 on 5 June 2024 with 4821 drawn gives
// "050624-00042-4821". A missing counter becomes 00000, and one of more than five digits is kept
// whole, since the width only pads. Uniqueness is not checked here; drawUnusedLoHangID() looks the
// id up.
QString generateLoHangID(const std::optional<qint64> &counter)
{
    const QDate today = vx::Clock::current().now().date();
    return today.toString(QStringLiteral("ddMMyy")) + QLatin1Char('-')
        + QStringLiteral("%1").arg(counter.value_or(0), 5, 10, QLatin1Char('0')) + QLatin1Char('-')
        + QString::number(drawBetween(1000, 9999));
}

// Joins the current milliseconds and four random digits, padded with zeros so that a draw of 7
// ends in "-0007". The random part tells apart two ids made in the same millisecond.
QString generateGiaoDichID()
{
    const qint64 ms = vx::Clock::current().now().toMSecsSinceEpoch();
    return QStringLiteral("GDIN-") + QString::number(ms) + QLatin1Char('-')
        + QStringLiteral("%1").arg(drawBetween(0, 9999), 4, 10, QLatin1Char('0'));
}

// Judges a scanned text by its shape alone, without a check digit. It is the first gate for a
// scanned batch id, before the database is asked whether the id is taken.
bool isValidBarcodeFormat(const QString &text)
{
    // Twelve or thirteen digits and nothing else are the shape of UPC-A and EAN-13, which name a
    // product and not a batch. The same length with one letter in it goes on to the tests below.
    if ((text.size() == 12 || text.size() == 13) && inputAllDigits(text))
        return false;
    int digits = 0;
    int others = 0;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        if (!inputAsciiAlnum(c))
            ++others;
    }
    // This return comes before the division, so an empty text never reaches it with a size of
    // zero.
    if (text.size() < 8)
        return false;
    // Either enough digits or one character outside ASCII letters and digits will do. "ABCD1234"
    // has 4 of 8, or 0.5, and passes; "ABCDEFG1" has 0.125 and no other character, so it fails.
    return double(digits) / double(text.size()) >= 0.4 || others > 0;
}

// Returns the message for the first rule that is broken, in the order the form is laid out, or an
// empty text when the form can be stored. Callers test for the empty text, so a new rule must
// return a message that is not empty.
QString validateReceipt(const ReceiptForm &form)
{
    if (!form.khoHangID)
        return QStringLiteral("Vui lòng chọn kho hàng");
    if (!form.khuVucKhoID)
        return QStringLiteral("Vui lòng chọn khu vực kho");
    if (!form.product)
        return QStringLiteral("Vui lòng chọn sản phẩm");
    const std::optional<double> quantity = vx::numtext::parseDecimal(form.quantity);
    if (!quantity || *quantity <= 0)
        return QStringLiteral("Vui lòng nhập số lượng hợp lệ");
    // Zero months means no shelf life and is accepted here. It is refused only by the next rule,
    // for a product marked as having one.
    const std::optional<qint64> months = vx::numtext::parseWholeNumber(form.shelfLife.trimmed());
    if (!months || *months < 0)
        return QStringLiteral("Hạn sử dụng không hợp lệ");
    if (form.product->coThoiHan.value_or(false) && *months == 0)
        return QStringLiteral("Sản phẩm này cần có thời hạn sử dụng");
    return {};
}

// Turns a form into the two linked rows without storing anything. It parses the numbers again, and
// a text that is no number throws FormatError; the other rules belong to validateReceipt(), which
// has to run before.
ReceiptRecords buildReceipt(const ReceiptForm &form, const QString &loHangID, const QString &user)
{
    const std::optional<double> quantity = vx::numtext::parseDecimal(form.quantity);
    const std::optional<qint64> months = vx::numtext::parseWholeNumber(form.shelfLife.trimmed());
    if (!quantity || !months)
        throw vx::FormatError(QStringLiteral("Số không hợp lệ"));
    const QString giaoDichID = generateGiaoDichID();
    // One clock reading serves the date and time fields of both rows, so they agree even when the
    // receipt is made across midnight or the turn of a second.
    const QDateTime now = vx::Clock::current().now();
    const QString day = now.toString(QStringLiteral("yyyy-MM-dd"));
    ReceiptRecords r;
    r.stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.batch.loHangID = loHangID;
    r.batch.soLuongBanDau = *quantity;
    // A new batch starts with its whole quantity still in stock, so the current amount equals the
    // initial one.
    r.batch.soLuongHienTai = *quantity;
    r.batch.ngayNhap = day;
    r.batch.ngayCapNhat = r.stamp;
    // The shelf life is stored as a count of months, not as an end date; 0 stands for none.
    r.batch.hanSuDung = *months;
    r.batch.trangThai = QStringLiteral("Bình thường");
    r.batch.maHangID = form.product ? form.product->uid : std::nullopt;
    r.batch.khoHangID = form.khoHangID;
    r.batch.khuVucKhoID = form.khuVucKhoID;
    r.transaction.giaoDichID = giaoDichID;
    r.transaction.ngay = day;
    r.transaction.gio = now.toString(QStringLiteral("HH:mm:ss"));
    r.transaction.nguoiDung = user;
    r.transaction.trangThai = QStringLiteral("+");
    r.transaction.loaiGiaoDich = QStringLiteral("Nhập kho");
    r.transaction.maGiaoDich = QString();
    // The same batch id in both rows is what ties the transaction to its batch.
    r.transaction.loHangID = loHangID;
    r.transaction.soLuong = *quantity;
    r.transaction.ghiChu = form.note;
    // Left null, unlike maGiaoDich above, which is set to an empty text.
    r.transaction.thucTe = std::nullopt;
    return r;
}

// Works in two stages with different failures. An error in the lock or the local batch is thrown
// to the caller and nothing is posted; once the rows are committed, a failed post no longer throws
// but comes back as synced = false with the reason in detail. The records are taken by value, so
// they live in the coroutine whatever becomes of the dialog.
QCoro::Task<ReceiptSync> storeAndPostReceipt(ReceiptRecords records)
{
    // The local rows, both posts and the stamps: the program does not end between them.
    const RunningWrite running;
    // The bodies are made before the rows are stored and from the same records, so the server is
    // sent the values that the local tables receive.
    const QByteArray batchBody = records.batch.toMap().toJsonBytes();
    const QByteArray transactionBody = records.transaction.toMap().toJsonBytes();
    qCInfo(lcWarehouseInput).noquote() << "Sending LoHang data: " + QString::fromUtf8(batchBody);
    qCInfo(lcWarehouseInput).noquote() << "Sending GiaoDichKho data: " + QString::fromUtf8(transactionBody);

    // Both rows or neither: a batch without its receipt would show stock
    // that no history explains.
    DBHelper &db = DBHelper::instance();
    {
        // After a download of the batches under way has committed, not before.
        const auto locks = co_await vx::data::lockTables({ QStringLiteral("lohang"), QStringLiteral("giaodikhkho") });
        // Both inserts wait in one batch until the commit. The enclosing block then ends and
        // releases the table locks, so other work on these tables is not held up while the two
        // posts wait for the server.
        vx::data::Batch batch = co_await db.startBatch();
        batch.insert(QStringLiteral("lohang"), records.batch.toMap());
        batch.insert(QStringLiteral("giaodikhkho"), records.transaction.toMap());
        co_await db.commitBatch(std::move(batch));
    }

    ReceiptSync sync;
    bool batchOk = false;
    bool transactionOk = false;
    try {
        // The id is encoded because a scanned one may hold characters such as "/" or a space,
        // which would change the path.
        const QByteArray batchPath =
            "/hotelnewlohang/" + vx::http::encodeComponent(records.batch.loHangID.value_or(QString()));
        const int first = co_await postReceiptRecord(batchPath, batchBody);
        // Only status 200 counts as stored. Another status is noted in detail and the transaction
        // is still posted, so detail can end up with a line for each of the two.
        batchOk = first == 200;
        if (!batchOk)
            sync.detail = QStringLiteral("Lỗi khi tạo lô hàng: ") + QString::number(first);
        const QByteArray transactionPath =
            "/hotelnewgiaodich/" + vx::http::encodeComponent(records.transaction.giaoDichID.value_or(QString()));
        const int second = co_await postReceiptRecord(transactionPath, transactionBody);
        transactionOk = second == 200;
        if (!transactionOk)
            sync.detail += QStringLiteral("\nLỗi khi tạo giao dịch: ") + QString::number(second);
    } catch (...) {
        // A post that throws, for example on a timeout, cancels the whole result, even if the
        // batch was answered with 200 before it. The connection error replaces whatever detail was
        // collected.
        batchOk = transactionOk = false;
        sync.detail = QStringLiteral("Lỗi kết nối máy chủ: ") + vx::describeError(std::current_exception());
    }
    // Both answers are needed: with 200 for the batch and 500 for the transaction the receipt
    // counts as not synced, and the stamps below stay as they were.
    sync.synced = batchOk && transactionOk;
    if (sync.synced) {
        auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
        // Both stamps carry the receipt's own time. If one cannot be saved, only a warning is
        // logged, because the receipt itself is already stored and posted.
        if (!prefs.setString(QStringLiteral("last_lohang_sync"), records.stamp)
            || !prefs.setString(QStringLiteral("last_giaodichkho_sync"), records.stamp))
            qCWarning(lcWarehouseInput).noquote() << "Error saving the sync stamps";
    } else {
        qCWarning(lcWarehouseInput).noquote() << "Receipt saved locally, not posted: " + sync.detail;
    }
    co_return sync;
}

// ---------------------------------------------------------------- custom id scan

namespace {

// The viewfinder drawn over the camera area: a dimmed surface with a white square and a caption in
// its centre. It is only decoration and takes no part in the detection.
class BatchScanFrame final : public QWidget {
public:
    explicit BatchScanFrame(QWidget *parent)
        : QWidget(parent)
    {
        // The frame covers the whole camera area, so mouse events have to pass through it to the
        // view underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *col = new QVBoxLayout(this);
        col->addStretch();
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("batchScanBox"));
        box->setFixedSize(250, 250);
        box->setStyleSheet(QStringLiteral("#batchScanBox { border: 2px solid white; background: transparent; }"));
        auto *inner = new QVBoxLayout(box);
        inner->addStretch();
        auto *icon = new QLabel(box);
        icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(40, 40));
        icon->setStyleSheet(QStringLiteral("border: none;"));
        inner->addWidget(icon, 0, Qt::AlignCenter);
        inner->addWidget(kui::text(QStringLiteral("Đang quét..."), box, QStringLiteral("color: white; font-size: 14px;")),
            0, Qt::AlignCenter);
        inner->addStretch();
        col->addWidget(box, 0, Qt::AlignCenter);
        col->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Black with an alpha of 77 out of 255, about 30 percent, which leaves the camera picture
        // visible through the frame.
        p.fillRect(rect(), QColor(0, 0, 0, 77));
    }
};

} // namespace

// Builds a page that ends in one of two ways: a detected code accepts it, and the back button in
// the header rejects it. Without a registered scanner a busy ring takes the place of the camera,
// and the back button remains the way out.
CustomLoHangIDScanScreen::CustomLoHangIDScanScreen(QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("CustomLoHangIDScanScreen"));
    setDismissible(false);
    setStyleSheet(QStringLiteral("#CustomLoHangIDScanScreen { background: #FAFAFA; }"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *header = new vx::ui::PageHeader(QStringLiteral("Quét mã lô hàng"), this);
    // The qualified call runs QDialog's own done() and passes by any override. With Rejected the
    // accepted signal is not sent, so the caller's text stays empty.
    header->setBackHandler([this] { QDialog::done(QDialog::Rejected); });
    col->addWidget(header);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("scanArea"));
    auto *areaCol = new QVBoxLayout(m_area);
    areaCol->setContentsMargins(0, 0, 0, 0);
    if (auto scanner = vx::platform::Registry::find<vx::platform::Scanner>()) {
        m_view = scanner->createView(m_area);
        areaCol->addWidget(m_view);
        connect(m_view, &vx::platform::ScannerView::detected, this, [this](const QStringList &codes) {
            // The first text that is not empty wins. A camera can report the same code again while
            // the page is closing, and m_text being filled keeps accept() from running twice.
            if (!m_text.isEmpty() || codes.isEmpty() || codes.first().isEmpty())
                return;
            m_text = codes.first();
            accept();
        });
    } else {
        areaCol->addWidget(new vx::ui::BusyRing(36, m_area), 0, Qt::AlignCenter);
    }
    m_overlay = new BatchScanFrame(m_area);
    col->addWidget(m_area, 1);

    auto *card = kui::card(this, QStringLiteral("scanHintCard"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->addWidget(kui::heading(QStringLiteral("Quét mã lô hàng tùy chỉnh"), card, 15));
    auto *hint = kui::text(QStringLiteral("Hướng camera vào mã vạch GS1-128 hoặc Code 128.\n"
                                          "Lưu ý: Mã UPC, EAN-13 hoặc văn bản thông thường không được chấp nhận."),
        card, QStringLiteral("font-size: 13px; color: #424242;"));
    hint->setAlignment(Qt::AlignCenter);
    cardCol->addWidget(hint);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 12, 16, 16);
    bottom->addWidget(card);
    col->addLayout(bottom);
    if (parent)
        resize(parent->window()->size());
}

void CustomLoHangIDScanScreen::resizeEvent(QResizeEvent *event)
{
    BarrierDialog::resizeEvent(event);
    // The overlay is in no layout, so its size is set by hand from the rectangle of its parent
    // m_area. It is raised because the camera view is its sibling and could otherwise cover it.
    // The test covers a resize that comes before the overlay exists.
    if (m_overlay) {
        m_overlay->setGeometry(m_area->rect());
        m_overlay->raise();
    }
}

// ---------------------------------------------------------------- dialog

WarehouseInputDialog::WarehouseInputDialog(QString user, QList<KhoModel> warehouses, QString initialKho,
    std::function<void()> onDone, QWidget *parent)
    : BarrierDialog(parent)
    , m_user(std::move(user))
    , m_warehouses(std::move(warehouses))
    , m_onDone(std::move(onDone))
{
    // The widgets are built first, then the initial state is shown, and the two loads start last.
    // That order matters because setBusy(), which both loads use, touches m_overlay, m_submit and
    // m_listBusy.
    setObjectName(QStringLiteral("WarehouseInputDialog"));
    setDismissible(false);
    setStyleSheet(QStringLiteral("#WarehouseInputDialog { background: #F5F5F5; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(kui::titleBand(QStringLiteral("NHẬP KHO"), InputBand, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(12);

    // THÔNG TIN KHO
    QVBoxLayout *khoCol = nullptr;
    col->addWidget(inputSection(QStringLiteral("THÔNG TIN KHO"), content, &khoCol));
    m_khoBox = new vx::ui::SearchableDropdown(content);
    m_khoBox->setObjectName(QStringLiteral("khoBox"));
    m_khoBox->setHint(QStringLiteral("Chọn kho hàng"));
    QList<std::pair<QString, QString>> names;
    for (const KhoModel &k : m_warehouses)
        names.append({ inputKhoName(k), k.khoHangID.value_or(QString()) });
    // Keeps the shown texts together with the warehouse ids, so that a picked text can be turned
    // back into its id, and an id into its text in refreshAreas().
    m_khoEntries = kui::PickEntries(names);
    m_khoBox->setItems(m_khoEntries.texts());
    m_areaBox = new vx::ui::SearchableDropdown(content);
    m_areaBox->setObjectName(QStringLiteral("areaBox"));
    m_areaBox->setHint(QStringLiteral("Chọn khu vực kho"));
    khoCol->addWidget(kui::labelled(QStringLiteral("Kho hàng"), m_khoBox, content));
    khoCol->addWidget(kui::labelled(QStringLiteral("Khu vực kho"), m_areaBox, content));
    connect(m_khoBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &name) {
        if (const auto id = m_khoEntries.idOf(name))
            chooseWarehouse(*id);
    });
    // The dropdown reports only the shown text, so each area's text is built again with
    // inputAreaText() and compared. The items have to be made by the same function, as
    // refreshAreas() does, or no pick would match.
    connect(m_areaBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &text) {
        for (const auto &a : m_areas)
            if (inputAreaText(a.khuVucKhoID.value_or(QString())) == text) {
                chooseArea(a.khuVucKhoID.value_or(QString()));
                return;
            }
    });

    // CHỌN SẢN PHẨM
    QVBoxLayout *productCol = nullptr;
    col->addWidget(inputSection(QStringLiteral("CHỌN SẢN PHẨM"), content, &productCol));
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm sản phẩm..."));
    vx::ui::addSearchIcon(m_search);
    m_search->setMinimumHeight(36);
    productCol->addWidget(m_search);
    // Each change of the text filters the loaded catalogue in memory; the database is not asked
    // again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { searchProducts(t); });
    auto *listArea = new QStackedWidget(content);
    listArea->setFixedHeight(200);
    m_listBusy = new QWidget(listArea);
    auto *busyCol = new QVBoxLayout(m_listBusy);
    busyCol->addWidget(new vx::ui::BusyRing(32, m_listBusy), 0, Qt::AlignCenter);
    // The order of the two pages is relied on by setBusy(): page 0 is the ring and page 1 the
    // list.
    listArea->addWidget(m_listBusy);
    m_productList = new QListView(listArea);
    m_productList->setObjectName(QStringLiteral("productList"));
    // Lets the view measure one row and use its size for the rest, which suits rows that share the
    // same two-line layout and keeps a long catalogue quick to lay out.
    m_productList->setUniformItemSizes(true);
    m_productList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model gets the address of m_product, so chooseProduct() only has to set that member and
    // refresh the rows.
    m_productsModel = new ReceiptProductsModel(&m_product, m_productList->font(), m_productList);
    m_productList->setModel(m_productsModel);
    listArea->addWidget(m_productList);
    productCol->addWidget(listArea);
    connect(m_productList, &QListView::clicked, this, [this](const QModelIndex &index) {
        const int row = index.row();
        // A row is a position in the filtered list, not in the catalogue. If m_shownProducts is
        // {4, 9}, a click on row 1 chooses product 9.
        if (row >= 0 && row < m_shownProducts.size())
            chooseProduct(int(m_shownProducts[row]));
    });
    m_selectedBox = new QFrame(content);
    m_selectedBox->setObjectName(QStringLiteral("selectedProduct"));
    m_selectedBox->setStyleSheet(QStringLiteral("#selectedProduct { background: #E8F5E9; border: 1px solid #A5D6A7;"
                                                " border-radius: 8px; }"));
    m_selectedLayout = new QVBoxLayout(m_selectedBox);
    productCol->addWidget(m_selectedBox);
    m_selectedBox->hide();

    // THÔNG TIN NHẬP KHO
    QVBoxLayout *inputCol = nullptr;
    col->addWidget(inputSection(QStringLiteral("THÔNG TIN NHẬP KHO"), content, &inputCol));
    m_quantity = new QLineEdit(QStringLiteral("1"), content);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_shelfLife = new QLineEdit(QStringLiteral("0"), content);
    m_shelfLife->setObjectName(QStringLiteral("shelfLifeField"));
    m_shelfLife->setPlaceholderText(QStringLiteral("Nhập 0 nếu không có hạn sử dụng"));
    m_shelfLife->setInputMethodHints(Qt::ImhDigitsOnly);
    // A keystroke or paste of no number is refused with its reason: the
    // quantity is a decimal above 0, the shelf life whole months from 0.
    ui::guardNumberFieldInMessageBar(m_quantity, { numentry::Form::Decimal, false });
    ui::guardNumberFieldInMessageBar(m_shelfLife, { numentry::Form::Whole, false });
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("noteField"));
    // Room for three lines of text plus 16 pixels for the margins: with a line spacing of 18 the
    // field is 70 pixels high.
    m_note->setFixedHeight(3 * m_note->fontMetrics().lineSpacing() + 16);
    inputCol->addWidget(kui::labelled(QStringLiteral("Số lượng"), m_quantity, content));
    inputCol->addWidget(kui::labelled(QStringLiteral("Hạn sử dụng (tháng)"), m_shelfLife, content));
    inputCol->addWidget(kui::labelled(QStringLiteral("Ghi chú"), m_note, content));
    col->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Rejected); });
    m_submit = kui::filledButton(QStringLiteral("Nhập kho"), QStringLiteral("submitButton"), InputBand, this);
    connect(m_submit, &QPushButton::clicked, this, [this] { vx::detach(showConfirmationDialog()); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_submit);
    outer->addLayout(buttons);

    m_overlay = new vx::ui::BusyOverlay(this);
    kui::fitToWindow(this, parent, 900, 0.9);

    // An empty id means that no warehouse is chosen yet. m_kho then stays unset and
    // loadWarehouseAreas() returns at once.
    if (!initialKho.isEmpty())
        m_kho = initialKho;
    refreshAreas();
    refreshProducts();
    // The two loads do not wait for each other. A failure is caught and reported inside each one,
    // so the areas can still arrive when the products do not.
    vx::detach(loadWarehouseAreas());
    vx::detach(loadProducts());
}

WarehouseInputDialog::~WarehouseInputDialog() = default;

QList<DSHangModel> WarehouseInputDialog::filteredProducts() const
{
    QList<DSHangModel> out;
    for (qsizetype i : m_shownProducts)
        out.append(m_products[i]);
    return out;
}

// Takes a snapshot of the fields with the numbers still as typed. They are parsed in
// validateReceipt() and again in buildReceipt().
ReceiptForm WarehouseInputDialog::form() const
{
    return { m_kho, m_area, m_product, m_quantity->text(), m_shelfLife->text(), m_note->toPlainText() };
}

QCoro::Task<> WarehouseInputDialog::loadWarehouseAreas()
{
    if (!m_kho)
        co_return;
    QPointer<WarehouseInputDialog> self(this);
    // Each load takes the next number, and after the wait only the load with the latest number may
    // write. If warehouse A takes 1 and B takes 2 before A has answered, A's areas come back with
    // 1 against 2 and are dropped.
    const quint64 generation = ++m_areaGeneration;
    // A copy, because m_kho can change while the query runs.
    const QString kho = *m_kho;
    setBusy(true);
    QList<vx::data::KhuVucKhoModel> areas;
    try {
        areas = co_await DBHelper::instance().getKhuVucKhoByKhoID(kho);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseInput).noquote() << "Error loading warehouse areas: " + error;
        if (self) {
            setBusy(false);
            notify(QStringLiteral("Lỗi khi tải khu vực kho: ") + error, Red);
        }
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // The areas of a warehouse chosen before another was: dropped.
    if (generation != m_areaGeneration)
        co_return;
    m_areas = areas;
    // The first area is chosen beforehand so that a warehouse with a single area needs no pick.
    // With no areas the choice is empty, and validateReceipt() asks for one.
    m_area = m_areas.isEmpty() ? std::nullopt : m_areas.first().khuVucKhoID;
    refreshAreas();
}

// Loads the whole catalogue once and prepares it for the search. From the end of the wait to
// refreshProducts() nothing suspends, so no other code sees the new products with the old search
// texts.
QCoro::Task<> WarehouseInputDialog::loadProducts()
{
    QPointer<WarehouseInputDialog> self(this);
    setBusy(true);
    QList<DSHangModel> products;
    try {
        products = co_await DBHelper::instance().getAllDSHang();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseInput).noquote() << "Error loading products: " + error;
        if (self) {
            setBusy(false);
            notify(QStringLiteral("Lỗi khi tải danh sách hàng: ") + error, Red);
        }
        co_return;
    }
    if (!self)
        co_return;
    // The list lets go of the old rows before they are replaced.
    m_shownProducts.clear();
    m_productsModel->setRows(&m_products, {});
    m_products = products;
    // Each product's searched texts lowered once, not at every keystroke.
    m_productSearchTexts.clear();
    m_productSearchTexts.reserve(m_products.size() * 4);
    for (const DSHangModel &p : std::as_const(m_products))
        for (const std::optional<QString> *field : { &p.tenSanPham, &p.sku, &p.uid, &p.maNhapKho })
            m_productSearchTexts << (*field ? (*field)->toLower() : QString());
    setBusy(false);
    refreshProducts();
}

void WarehouseInputDialog::chooseWarehouse(const QString &khoHangID)
{
    // The chosen area belonged to the former warehouse, so it is cleared together with the change.
    // validateReceipt() refuses the form until an area is set again, by the load or by hand.
    m_kho = khoHangID;
    m_area.reset();
    refreshAreas();
    vx::detach(loadWarehouseAreas());
}

void WarehouseInputDialog::chooseArea(const QString &khuVucKhoID)
{
    m_area = khuVucKhoID;
    refreshAreas();
}

void WarehouseInputDialog::chooseProduct(int indexInCatalogue)
{
    if (indexInCatalogue < 0 || indexInCatalogue >= m_products.size())
        return;
    // A copy of the record, not an index, so the choice stays valid when a search hides its row.
    m_product = m_products[indexInCatalogue];
    refreshProducts();
    refreshSelection();
}

void WarehouseInputDialog::searchProducts(const QString &text)
{
    // Lowered here once, to match the product texts that are already in lower case.
    m_searchText = text.toLower();
    refreshProducts();
}

void WarehouseInputDialog::updateSubmit()
{
    // Two separate reasons can hold the button back: a load or write under way, and an open
    // confirmation. Both have to be over, so code that ends one of them calls this instead of
    // enabling the button itself.
    m_submit->setEnabled(!m_busy && !m_confirming);
}

void WarehouseInputDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_overlay->setVisible(busy);
    if (busy)
        m_overlay->raise();
    updateSubmit();
    // The list page is swapped for the ring along with the overlay. The stack is found through the
    // parent of m_listBusy, since it is not kept as a member.
    if (auto *stack = qobject_cast<QStackedWidget *>(m_listBusy->parentWidget()))
        stack->setCurrentIndex(busy ? 0 : 1);
    Q_EMIT stateChanged();
}

void WarehouseInputDialog::refreshAreas()
{
    // Writes the state into both dropdowns and does not read from them: m_kho, m_area and m_areas
    // are the source, so they have to be changed before this is called.
    m_khoBox->setValue(m_kho ? m_khoEntries.textOf(*m_kho) : QString());
    QStringList items;
    for (const auto &a : m_areas)
        items << inputAreaText(a.khuVucKhoID.value_or(QString()));
    m_areaBox->setItems(items);
    m_areaBox->setValue(m_area ? inputAreaText(*m_area) : QString());
    Q_EMIT stateChanged();
}

void WarehouseInputDialog::refreshProducts()
{
    QList<qsizetype> shown;
    // True when the prepared texts match the catalogue in number. Otherwise the slower branch
    // below lowers the four fields on the spot and gives the same result.
    const bool lowered = m_productSearchTexts.size() == m_products.size() * 4;
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        bool match = m_searchText.isEmpty();
        if (!match && lowered) {
            for (qsizetype f = 0; f < 4 && !match; ++f)
                match = m_productSearchTexts.at(i * 4 + f).contains(m_searchText);
        } else if (!match) {
            const DSHangModel &p = m_products[i];
            for (const std::optional<QString> *field : { &p.tenSanPham, &p.sku, &p.uid, &p.maNhapKho })
                match = match || (*field && (*field)->toLower().contains(m_searchText));
        }
        if (match)
            shown.append(i);
    }
    // With the same rows shown, only the mark and the bold font need repainting, as after a click
    // on a product. After a reload this branch cannot keep old rows, because loadProducts() has
    // emptied both the list and the model before.
    if (shown == m_shownProducts && m_productsModel->rowCount() == shown.size()) {
        m_productsModel->chosenChanged();
    } else {
        m_shownProducts = shown;
        m_productsModel->setRows(&m_products, std::move(shown));
    }
    Q_EMIT stateChanged();
}

void WarehouseInputDialog::refreshSelection()
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. Without it the lines of the former product would stay in the box.
    while (QLayoutItem *item = m_selectedLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_product) {
        m_selectedBox->hide();
        return;
    }
    const DSHangModel &p = *m_product;
    const QString na = QStringLiteral("N/A");
    m_selectedLayout->addWidget(kui::heading(QStringLiteral("Sản phẩm đã chọn:"), m_selectedBox, 14, InputBand));
    const QStringList lines { QStringLiteral("Tên: ") + p.tenSanPham.value_or(na), QStringLiteral("Mã: ") + p.sku.value_or(na),
        QStringLiteral("Đơn vị: ") + p.donVi.value_or(na),
        QStringLiteral("Mã số: ") + (p.counter ? QString::number(*p.counter) : na) };
    for (const QString &line : lines) {
        auto *label = kui::text(line, m_selectedBox, QStringLiteral("font-size: 13px;"));
        label->setWordWrap(false);
        m_selectedLayout->addWidget(label);
    }
    if (p.coThoiHan.value_or(false)) {
        auto *flag = kui::text(QStringLiteral("Sản phẩm có thời hạn sử dụng"), m_selectedBox,
            QStringLiteral("color: #D32F2F; font-style: italic; font-size: 13px;"));
        flag->setObjectName(QStringLiteral("shelfLifeFlag"));
        flag->setWordWrap(false);
        m_selectedLayout->addWidget(flag);
    }
    auto *scan = new QPushButton(QStringLiteral("Quét mã lô hàng tùy chỉnh"), m_selectedBox);
    scan->setIcon(QIcon::fromTheme(QStringLiteral("scanner"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    scan->setObjectName(QStringLiteral("customIdButton"));
    scan->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #2E7D32; color: #2E7D32; border-radius: 6px;"
                                       " padding: 6px 12px; background: white; }"));
    connect(scan, &QPushButton::clicked, this, [this] { vx::detach(scanCustomLoHangID()); });
    m_selectedLayout->addWidget(scan, 0, Qt::AlignLeft);
    // Measured after all lines are in, since the box grows by one line for a product with a shelf
    // life. The minimum keeps the layout from squeezing the lines together.
    m_selectedBox->setMinimumHeight(m_selectedLayout->sizeHint().height());
    m_selectedBox->show();
    Q_EMIT stateChanged();
}

void WarehouseInputDialog::notify(const QString &text, const QColor &colour, int ms)
{
    // Without a navigator above the dialog the message is dropped, so callers that need a trace of
    // an error also write it to the log.
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(text, colour, ms);
}

QCoro::Task<QString> WarehouseInputDialog::drawUnusedLoHangID(DSHangModel product)
{
    // The table has no key: a drawn id that is already there would make
    // later updates change both batches, so it is drawn again.
    QString id = generateLoHangID(product.counter);
    // Each round looks the id up and draws a new one only if it is taken, for at most 50 lookups.
    // Counter and day stay the same, so the redraws differ in the last four digits, which have
    // 9000 possible values. An error from the lookup goes to the caller.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto existing = co_await DBHelper::instance().getLoHangById(id);
        if (!existing)
            break;
        id = generateLoHangID(product.counter);
    }
    co_return id;
}

// The common path for both ways in: without customId an unused id is drawn, with one the scanned
// id is used as it stands. The form is checked before anything opens, and the copy that was
// checked is the one shown and later stored.
QCoro::Task<> WarehouseInputDialog::showConfirmationDialog(std::optional<QString> customId)
{
    // One confirmation at a time: the second click of a double click, or a
    // scan that ends while one is open, asks nothing more.
    if (m_confirming)
        co_return;
    // What the confirmation shows is what is stored: the form as it is now.
    const ReceiptForm confirmed = form();
    const QString problem = validateReceipt(confirmed);
    if (!problem.isEmpty()) {
        notify(problem, Red);
        co_return;
    }
    QPointer<WarehouseInputDialog> self(this);
    m_confirming = true;
    m_submit->setEnabled(false);
    // Clears the flag on every way out of the coroutine, early returns and exceptions included.
    // Since it lives until the end, the button also stays off while submitWarehouseInput() runs.
    // The QPointer covers a dialog that was destroyed during a wait.
    struct Done {
        QPointer<WarehouseInputDialog> dialog;
        ~Done()
        {
            if (dialog) {
                dialog->m_confirming = false;
                dialog->updateSubmit();
            }
        }
    } done { self };
    QString id;
    if (customId) {
        id = *customId;
    } else {
        try {
            // The dereference is covered by validateReceipt(), which has just required a product,
            // and nothing has suspended since.
            const DSHangModel product = *m_product;
            id = co_await drawUnusedLoHangID(product);
        } catch (...) {
            if (self)
                notify(QStringLiteral("Lỗi khi nhập kho: ") + vx::describeError(std::current_exception()), Red);
            co_return;
        }
        if (!self)
            co_return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    vx::ui::BarrierDialog *confirm = buildConfirmation(id, customId.has_value(), confirmed);
    m_confirmation = confirm;
    const RouteHandle route = nav->showDialog(confirm);
    // Waits until the confirmation closes. The dialog underneath may be gone by then, so self is
    // tested before the answer is used.
    const QVariant answer = co_await nav->result(route);
    if (!self)
        co_return;
    // Only the confirm button closes the route with this text; the cancel button rejects the
    // dialog and so stores nothing.
    if (answer.toString() == QLatin1String("confirm")) {
        m_confirmedId = id;
        co_await submitWarehouseInput(id, confirmed);
    }
}

// Only builds the window; the caller shows it and waits for its answer. The form must have passed
// validateReceipt(), because the product is dereferenced without a test. The texts come from f and
// not from the fields, so they match what is stored afterwards.
vx::ui::BarrierDialog *WarehouseInputDialog::buildConfirmation(const QString &id, bool custom, const ReceiptForm &f)
{
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("receiptConfirmation"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 16, 20, 12);
    col->setSpacing(8);
    auto *title = kui::heading(QStringLiteral("Xác nhận nhập kho"), dialog, 18);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addWidget(kui::text(QStringLiteral("Bạn có chắc chắn muốn thực hiện nhập kho với thông tin sau:"), dialog,
        QStringLiteral("font-size: 14px;")));
    const DSHangModel &p = *f.product;
    const double quantity = vx::numtext::parseDecimal(f.quantity).value_or(0);
    const qint64 months = vx::numtext::parseWholeNumber(f.shelfLife.trimmed()).value_or(0);
    QString khoName = QStringLiteral("N/A");
    for (const KhoModel &k : m_warehouses)
        if (k.khoHangID == f.khoHangID) {
            khoName = k.tenKho.value_or(QStringLiteral("N/A"));
            break;
        }
    QList<std::pair<QString, QString>> rows {
        { QStringLiteral("Sản phẩm:"), p.tenSanPham.value_or(QStringLiteral("N/A")) },
        { QStringLiteral("Kho hàng:"), khoName },
        { QStringLiteral("Khu vực:"), inputAreaText(f.khuVucKhoID.value_or(QString())) },
        { QStringLiteral("Số lượng:"), vx::decimalText(quantity) + QLatin1Char(' ') + p.donVi.value_or(QString()) },
    };
    // Zero months means no shelf life, so the row is left out instead of showing 0.
    if (months >= 1)
        rows.append({ QStringLiteral("Hạn sử dụng:"), QString::number(months) + QStringLiteral(" tháng") });
    if (!f.note.isEmpty())
        rows.append({ QStringLiteral("Ghi chú:"), f.note });
    for (const auto &[label, value] : rows)
        col->addWidget(kui::infoRow(label, value, 110, dialog));
    if (custom) {
        auto *strip = kui::text(QStringLiteral("Bạn đang sử dụng mã lô hàng tùy chỉnh"), dialog,
            QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 6px; padding: 8px; font-size: 13px;"));
        strip->setObjectName(QStringLiteral("customIdStrip"));
        col->addWidget(strip);
    }
    auto *block = kui::card(dialog, QStringLiteral("qrBlock"));
    auto *blockCol = new QVBoxLayout(block);
    blockCol->addWidget(kui::heading(QStringLiteral("Mã QR lô hàng:"), block, 14));
    auto *qr = new QLabel(block);
    qr->setObjectName(QStringLiteral("batchQrImage"));
    qr->setFixedSize(150, 150);
    // The picture holds the batch id alone, the same text as the label below it, at the 150 pixels
    // of its frame.
    qr->setPixmap(QPixmap::fromImage(vx::forms::qrImage(id, 150)));
    blockCol->addWidget(qr, 0, Qt::AlignHCenter);
    auto *idLabel = kui::heading(QStringLiteral("Mã lô: ") + id, block, 14);
    idLabel->setObjectName(QStringLiteral("batchIdLabel"));
    idLabel->setAlignment(Qt::AlignCenter);
    blockCol->addWidget(idLabel);
    auto *uidLabel = kui::text(QStringLiteral("Mã sản phẩm: ") + p.uid.value_or(QStringLiteral("N/A")), block,
        QStringLiteral("font-size: 12px; color: #616161;"));
    uidLabel->setAlignment(Qt::AlignCenter);
    blockCol->addWidget(uidLabel);
    auto *print = kui::filledButton(QStringLiteral("🖨  In mã QR (5x5 cm)"), QStringLiteral("printButton"), Blue, block);
    blockCol->addWidget(print, 0, Qt::AlignHCenter);
    col->addWidget(block);
    const QString uid = p.uid.value_or(QString());
    QPointer<WarehouseInputDialog> self(this);
    // The confirmation is a separate window that could outlast this dialog, so the handler holds a
    // QPointer and copies of both ids instead of a bare this.
    connect(print, &QPushButton::clicked, dialog, [self, id, uid] {
        if (self)
            vx::detach(self->printQRCode(id, uid));
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = kui::filledButton(QStringLiteral("Xác nhận"), QStringLiteral("confirmButton"), InputBand, dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    QPointer<vx::ui::BarrierDialog> guard(dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, [guard] {
        // Closing goes through the navigator so that the text "confirm" reaches
        // showConfirmationDialog() as the result of the route.
        if (Navigator *nav = guard ? Navigator::of(guard) : nullptr)
            nav->close(nav->routeOf(guard), QStringLiteral("confirm"));
    });
    // The width is fixed, and the height follows the content, which varies with the optional rows
    // and the strip for a custom id.
    dialog->resize(460, dialog->sizeHint().height());
    return dialog;
}

// Stores a receipt under the given id, from the confirmed copy or, without one, from the fields as
// they are now. The check runs again because this second way has not been through the
// confirmation. An error before the rows are committed leaves the dialog open with its input; once
// they are stored, the dialog closes whether the posts succeeded or not.
QCoro::Task<> WarehouseInputDialog::submitWarehouseInput(QString loHangID, std::optional<ReceiptForm> confirmed)
{
    const ReceiptForm f = confirmed ? *confirmed : form();
    const QString problem = validateReceipt(f);
    if (!problem.isEmpty()) {
        notify(problem, Red);
        co_return;
    }
    QPointer<WarehouseInputDialog> self(this);
    // The messages outlive the dialog, which closes before they show.
    QPointer<Navigator> nav(Navigator::of(this));
    // Copied before the wait, because the member goes away with the dialog while the write carries
    // on to its end.
    const std::function<void()> onDone = m_onDone;
    setBusy(true);
    ReceiptSync sync;
    try {
        ReceiptRecords records = buildReceipt(f, loHangID, m_user);
        sync = co_await storeAndPostReceipt(std::move(records));
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseInput).noquote() << "Error in _submitWarehouseInput: " + error;
        if (self) {
            // Ends the busy state only. When called from the confirmation, the submit button comes
            // back a moment later, as m_confirming is cleared at the end of that coroutine.
            setBusy(false);
            notify(QStringLiteral("Lỗi khi nhập kho: ") + error, Red);
        }
        co_return;
    }
    if (self) {
        setBusy(false);
        // Closed before the message is shown, so the message goes through the navigator pointer
        // taken earlier and not through notify(), which needs the dialog.
        QDialog::done(QDialog::Accepted);
    }
    if (nav) {
        if (sync.synced)
            nav->showSnackBar(QStringLiteral("Nhập kho thành công"), Green, 3000);
        else
            nav->showSnackBar(
                QStringLiteral("Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ.\n") + sync.detail, Orange, 5000);
    }
    // Runs for a receipt that is only stored locally as well, since the stock has changed in
    // either case. After an error above it is not reached.
    if (onDone)
        onDone();
}

QCoro::Task<> WarehouseInputDialog::scanCustomLoHangID()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<WarehouseInputDialog> self(this);
    auto *page = new CustomLoHangIDScanScreen(window());
    QPointer<CustomLoHangIDScanScreen> pageGuard(page);
    auto text = std::make_shared<QString>();
    // The text is copied at the moment of acceptance, while the page certainly exists. The shared
    // string is held by both the handler and this coroutine, so the page is not needed after the
    // wait.
    connect(page, &QDialog::accepted, this, [page, text] { *text = page->scannedText(); });
    const RouteHandle route = nav->showDialog(page);
    co_await nav->result(route);
    // An empty text means that the page was left without a scan, which is no error and shows no
    // message.
    if (!self || text->isEmpty())
        co_return;
    co_await checkLoHangIDUniqueness(*text);
}

// Takes a scanned id through two gates, its shape and then the lookup among the batches, before
// the confirmation opens with it. Unlike a drawn id it cannot be replaced by another, so a taken
// one ends here with a message.
QCoro::Task<> WarehouseInputDialog::checkLoHangIDUniqueness(QString id)
{
    QPointer<WarehouseInputDialog> self(this);
    setBusy(true);
    bool exists = false;
    try {
        if (!isValidBarcodeFormat(id)) {
            setBusy(false);
            notify(QStringLiteral("Mã vạch không hợp lệ. Vui lòng quét mã vạch chuẩn GS1-128 hoặc Code 128."), Red);
            co_return;
        }
        const std::optional<LoHangModel> found = co_await DBHelper::instance().getLoHangById(id);
        exists = found.has_value();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        if (self) {
            setBusy(false);
            notify(QStringLiteral("Lỗi kiểm tra mã lô hàng: ") + error, Red);
        }
        co_return;
    }
    if (!self)
        co_return;
    // The busy state ends before the confirmation opens; otherwise the overlay would stay over the
    // form during the question.
    setBusy(false);
    if (exists) {
        notify(QStringLiteral("Mã lô hàng \"") + id
                + QStringLiteral("\" đã tồn tại trong hệ thống. Vui lòng sử dụng mã khác."),
            Red);
        co_return;
    }
    co_await showConfirmationDialog(id);
}

QCoro::Task<> WarehouseInputDialog::printQRCode(QString loHangID, QString productUid)
{
    const QString job = labels::batchLabelJob(loHangID);
    // The PDF is made when printLabel() calls this function, not here. Both texts are captured by
    // value, so building it does not depend on the dialog or on this coroutine's arguments.
    std::function<QByteArray()> build = [loHangID, productUid] { return labels::batchLabelPdf(loHangID, productUid); };
    co_await labels::printLabel(this, job, std::move(build));
}

// Opens the form over the given screen and returns it, or null when the screen has no navigator.
// That is tested before the dialog is made, so none is created that could not be shown. The
// arguments are moved out of args, and the loads have already started when the dialog is handed to
// the navigator.
QWidget *showWarehouseInputDialogOver(HSKhoScreen *screen, StockDialogArgs args)
{
    Navigator *nav = Navigator::of(screen);
    if (!nav)
        return nullptr;
    auto *dialog = new WarehouseInputDialog(std::move(args.user), std::move(args.warehouses),
        std::move(args.initialKho), std::move(args.onDone), screen->window());
    nav->showDialog(dialog);
    return dialog;
}

} // namespace vx::warehouse
