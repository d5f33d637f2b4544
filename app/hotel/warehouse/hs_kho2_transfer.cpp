#include "hotel/warehouse/hs_kho2_transfer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/warehouse_ops.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/tap_frame.h"

Q_DECLARE_LOGGING_CATEGORY(lcWarehouseMap)

namespace vx::warehouse {

using vx::data::LoHangModel;

namespace {
const QColor Gold(0xD4, 0xAF, 0x37);
const QColor FailRed(0xD3, 0x2F, 0x2F);

QString wholeCount(const std::optional<double> &q)
{
    return QString::number(qint64(std::trunc(q.value_or(0)))) + QStringLiteral(" sản phẩm");
}

} // namespace

QString transferTargetText(const Location &target)
{
    if (!target.tangKe)
        return QStringLiteral("Chung");
    return QStringLiteral("Kệ ") + target.ke.value_or(QString()) + QStringLiteral(" - ") + *target.tangKe;
}

// ---------------------------------------------------------------- highlighted text

HighlightedText::HighlightedText(const QString &text, const QString &query, const QFont &base, const QColor &colour,
    QWidget *parent)
    : QWidget(parent), m_runs(highlightRuns(text, query)), m_base(base), m_colour(colour)
{
    setObjectName(QStringLiteral("highlightedText"));
}

QSize HighlightedText::sizeHint() const
{
    QFont bold = m_base;
    bold.setBold(true);
    double w = 0;
    for (const TextRun &r : m_runs)
        w += QFontMetricsF(r.match ? bold : m_base).horizontalAdvance(r.text);
    return { int(std::ceil(w)) + 2, QFontMetrics(bold).height() + 2 };
}

void HighlightedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont bold = m_base;
    bold.setBold(true);
    QColor mark = Gold;
    mark.setAlpha(77);
    double x = 0;
    const double h = height();
    for (const TextRun &r : m_runs) {
        const QFont &f = r.match ? bold : m_base;
        const double w = QFontMetricsF(f).horizontalAdvance(r.text);
        if (r.match)
            p.fillRect(QRectF(x, 0, w, h), mark);
        p.setFont(f);
        p.setPen(m_colour);
        p.drawText(QRectF(x, 0, w + 1, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, r.text);
        x += w;
    }
}

// ---------------------------------------------------------------- the list

SearchableBatchList::SearchableBatchList(QList<LoHangModel> batches, Locations targets, Confirm confirm,
    QWidget *parent)
    : QWidget(parent), m_batches(std::move(batches)), m_targets(std::move(targets)), m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("batchList"));
    auto *col = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("batchSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm theo mã hàng hoặc mã lô hàng..."));
    m_search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    col->addWidget(m_search);
    auto *countRow = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("batchCount"));
    m_clearFilter = new QPushButton(QStringLiteral("Xóa bộ lọc"), this);
    m_clearFilter->setObjectName(QStringLiteral("clearFilter"));
    m_clearFilter->setFlat(true);
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_clearFilter);
    col->addLayout(countRow);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);
    col->addWidget(scroll, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        qCInfo(lcWarehouseMap).noquote() << "Search query changed: " + text;
        m_query = text;
        rebuild();
    });
    connect(m_clearFilter, &QPushButton::clicked, this, [this] { setSearchText(QString()); });
    rebuild();
}

void SearchableBatchList::setSearchText(const QString &text)
{
    m_search->setText(text); // the field's signal rebuilds
    m_query = text;
    rebuild();
}

QList<LoHangModel> SearchableBatchList::shown() const
{
    QList<LoHangModel> out;
    for (const LoHangModel &b : m_batches)
        if (batchMatches(b, m_query))
            out.append(b);
    return out;
}

void SearchableBatchList::rebuild()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr); // out of the list at once; gone once its events are done
            w->deleteLater();
        }
        delete item;
    }
    const QList<LoHangModel> passing = shown();
    m_count->setText(QStringLiteral("Tìm thấy ") + QString::number(passing.size()) + QStringLiteral(" lô hàng"));
    m_clearFilter->setVisible(!m_query.isEmpty());
    if (passing.isEmpty()) {
        auto *none = new QWidget(m_list);
        none->setObjectName(QStringLiteral("noMatches"));
        auto *c = new QVBoxLayout(none);
        auto *icon = new QLabel(QStringLiteral("🔍"), none);
        icon->setAlignment(Qt::AlignCenter);
        c->addWidget(icon);
        const auto line = [&](const QString &text) {
            auto *l = new QLabel(text, none);
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignCenter);
            c->addWidget(l);
        };
        if (!m_query.isEmpty()) {
            line(QStringLiteral("Không tìm thấy lô hàng nào"));
            line(QStringLiteral("với từ khóa \"") + m_query + QLatin1Char('"'));
        } else {
            line(QStringLiteral("Không có lô hàng nào"));
        }
        line(QStringLiteral("Thử tìm kiếm với từ khóa khác"));
        m_listLayout->addWidget(none);
        m_listLayout->addStretch();
        return;
    }
    for (const LoHangModel &b : passing) {
        const bool matched = !m_query.isEmpty();
        auto *card = new vx::ui::TapFrame([this, b] { if (m_confirm) m_confirm(b); }, m_list);
        card->setObjectName(QStringLiteral("transferCard"));
        card->setProperty("matched", matched);
        card->setStyleSheet(matched ? QStringLiteral("#transferCard { background: white; border: 2px solid #D4AF37; border-radius: 8px; }")
                                    : QStringLiteral("#transferCard { background: white; border: none; border-radius: 8px; }"));
        auto *col = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        QFont titleFont = card->font();
        titleFont.setPixelSize(15);
        titleFont.setBold(true);
        head->addWidget(new HighlightedText(b.maHangID.value_or(QStringLiteral("N/A")), m_query, titleFont,
                            QColor(0x2E, 0x7D, 0x32), card),
            1);
        auto *badge = new QLabel(wholeCount(b.soLuongHienTai), card);
        badge->setObjectName(QStringLiteral("quantityBadge"));
        badge->setStyleSheet(QStringLiteral("background: #43A047; color: white; border-radius: 10px; padding: 2px 8px;"));
        head->addWidget(badge);
        col->addLayout(head);
        auto *idRow = new QHBoxLayout;
        auto *idLabel = new QLabel(QStringLiteral("Mã lô hàng:"), card);
        idLabel->setFixedWidth(120);
        idLabel->setStyleSheet(QStringLiteral("color: #616161; font-weight: bold;"));
        idRow->addWidget(idLabel);
        idRow->addWidget(new HighlightedText(b.loHangID.value_or(QStringLiteral("N/A")), m_query, card->font(),
                             QColor(0x21, 0x21, 0x21), card),
            1);
        col->addLayout(idRow);
        col->addWidget(infoRow(QStringLiteral("Vị trí hiện tại"),
            b.khuVucKhoID ? QStringLiteral("Vị trí ") + *b.khuVucKhoID : QStringLiteral("N/A"), card));
        col->addWidget(infoRow(QStringLiteral("Ngày nhập"), dateText(b.ngayNhap), card));
        if (b.hanSuDung)
            col->addWidget(infoRow(QStringLiteral("Hạn sử dụng"), shelfLifeText(*b.hanSuDung), card));
        auto *move = new QPushButton(QStringLiteral("⬆ Chuyển về đây"), card);
        move->setObjectName(QStringLiteral("moveButton"));
        move->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                           " border-radius: 6px; padding: 6px 12px; }"));
        connect(move, &QPushButton::clicked, card, [this, b] { if (m_confirm) m_confirm(b); });
        col->addWidget(move, 0, Qt::AlignRight);
        m_listLayout->addWidget(card);
    }
    m_listLayout->addStretch();
}

// ---------------------------------------------------------------- the dialog

BatchTransferDialog::BatchTransferDialog(HSKho2Screen *screen, QString shelf, Locations targets, QWidget *parent)
    : QDialog(parent), m_screen(screen), m_shelf(std::move(shelf)), m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("batchTransfer"));
    setModal(true);
    if (QWidget *win = parent ? parent->window() : nullptr)
        resize(int(win->width() * 0.9), int(win->height() * 0.8));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("transferHeader"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#transferHeader { background: #D4AF37; }"));
    auto *head = new QHBoxLayout(band);
    auto *title = new QLabel(QStringLiteral("Chuyển lô hàng về kệ ") + m_shelf, band);
    title->setObjectName(QStringLiteral("transferTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 17px;"));
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("closeTransfer"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("color: white; border: none; font-size: 18px;"));
    head->addWidget(title, 1);
    head->addWidget(close);
    col->addWidget(band);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_body = new QStackedWidget(this);
    auto *wait = new QWidget(m_body);
    auto *waitCol = new QVBoxLayout(wait);
    waitCol->addWidget(new vx::ui::BusyRing(36, wait), 0, Qt::AlignCenter);
    m_body->addWidget(wait);
    col->addWidget(m_body, 1);
    vx::detach(load());
}

QCoro::Task<> BatchTransferDialog::load()
{
    QPointer<BatchTransferDialog> self(this);
    QPointer<HSKho2Screen> screen = m_screen;
    if (!screen)
        co_return;
    const QString shelf = m_shelf;
    const QList<LoHangModel> batches = co_await screen->fetchAvailableBatchesForTransfer(shelf);
    if (!self)
        co_return;
    if (batches.isEmpty()) {
        auto *none = new QWidget(m_body);
        none->setObjectName(QStringLiteral("noMovable"));
        auto *c = new QVBoxLayout(none);
        c->addStretch();
        auto *icon = new QLabel(QStringLiteral("📦"), none);
        icon->setAlignment(Qt::AlignCenter);
        c->addWidget(icon);
        auto *text = new QLabel(QStringLiteral("Không có lô hàng khả dụng để chuyển"), none);
        text->setAlignment(Qt::AlignCenter);
        c->addWidget(text);
        c->addStretch();
        m_body->addWidget(none);
        m_body->setCurrentWidget(none);
        co_return;
    }
    m_list = new SearchableBatchList(batches, m_targets, [this](const LoHangModel &b) { showConfirmation(b); }, m_body);
    m_body->addWidget(m_list);
    m_body->setCurrentWidget(m_list);
}

QDialog *BatchTransferDialog::showConfirmation(const LoHangModel &batch)
{
    if (m_targets.isEmpty()) {
        vx::ui::showNotice(this, QStringLiteral("Không tìm thấy vị trí đích hợp lệ"), true);
        return nullptr;
    }
    const Location target = *m_targets.first();
    auto *dialog = new vx::ui::BarrierDialog(this);
    dialog->setObjectName(QStringLiteral("transferConfirm"));
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Xác nhận chuyển lô hàng"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    col->addWidget(title);
    col->addWidget(new QLabel(QStringLiteral("Bạn có chắc chắn muốn chuyển lô hàng này không?"), dialog));
    auto *box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("confirmBox"));
    box->setStyleSheet(QStringLiteral("#confirmBox { background: #F5F5F5; border-radius: 8px; }"));
    auto *boxCol = new QVBoxLayout(box);
    auto *head = new QLabel(QStringLiteral("Thông tin lô hàng:"), box);
    head->setStyleSheet(QStringLiteral("font-weight: bold;"));
    boxCol->addWidget(head);
    boxCol->addWidget(infoRow(QStringLiteral("Mã hàng"), batch.maHangID.value_or(QStringLiteral("N/A")), box));
    boxCol->addWidget(infoRow(QStringLiteral("Mã lô hàng"), batch.loHangID.value_or(QStringLiteral("N/A")), box));
    boxCol->addWidget(infoRow(QStringLiteral("Số lượng"), wholeCount(batch.soLuongHienTai), box));
    boxCol->addWidget(infoRow(QStringLiteral("Chuyển đến"), transferTargetText(target), box));
    col->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelTransfer"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(QStringLiteral("Xác nhận chuyển"), dialog);
    confirm->setObjectName(QStringLiteral("confirmTransfer"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                          " border-radius: 6px; padding: 6px 14px; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<HSKho2Screen> screen = m_screen;
    connect(confirm, &QPushButton::clicked, this, [this, dialog, screen, batch, target] {
        dialog->accept();
        accept();
        if (screen)
            vx::detach(screen->transferBatch(batch, target));
    });
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

// ---------------------------------------------------------------- the screen's side

QWidget *HSKho2Screen::showBatchTransferDialog(const QString &shelf, const Locations &targets)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new BatchTransferDialog(this, shelf, targets, nav->window());
    nav->showDialog(dialog);
    return dialog;
}

QCoro::Task<QList<LoHangModel>> HSKho2Screen::fetchAvailableBatchesForTransfer(QString shelf)
{
    QPointer<HSKho2Screen> self(this);
    qCInfo(lcWarehouseMap).noquote() << "=== FETCHING AVAILABLE BATCHES ===";
    qCInfo(lcWarehouseMap).noquote() << "Current Aisle: " + shelf;
    qCInfo(lcWarehouseMap).noquote() << "Selected Warehouse: " + m_selectedWarehouse.value_or(QStringLiteral("null"));
    try {
        if (!m_selectedWarehouse)
            throw vx::Error(QStringLiteral("No warehouse selected"));
        const QString kho = *m_selectedWarehouse;
        const QList<LoHangModel> all = co_await vx::data::DBHelper::instance().getAllLoHangByKhoID(kho);
        if (!self)
            co_return QList<LoHangModel> {};
        qCInfo(lcWarehouseMap).noquote() << "Total batches in warehouse: " + QString::number(all.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(3, all.size()); ++i)
            qCInfo(lcWarehouseMap).noquote() << "  " + all[i].loHangID.value_or(QString());
        QStringList log;
        const QList<LoHangModel> offered = movableBatches(all, shelf, m_floorDetails, &log);
        for (const QString &line : log)
            qCInfo(lcWarehouseMap).noquote() << line;
        qCInfo(lcWarehouseMap).noquote() << "Available batches after filtering: " + QString::number(offered.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(5, offered.size()); ++i)
            qCInfo(lcWarehouseMap).noquote() << "  " + offered[i].loHangID.value_or(QString());
        co_return offered;
    } catch (...) {
        qCWarning(lcWarehouseMap).noquote()
            << "Error fetching available batches: " + vx::describeError(std::current_exception());
    }
    co_return QList<LoHangModel> {};
}

QCoro::Task<> HSKho2Screen::transferBatch(LoHangModel batch, Location target)
{
    if (!batch.loHangID || !target.chiTietID) {
        notify(QStringLiteral("Thông tin không hợp lệ"), FailRed, 3000);
        co_return;
    }
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    refresh();
    const QString loHangID = *batch.loHangID;
    const QString chiTietID = *target.chiTietID;
    qCInfo(lcWarehouseMap).noquote() << "=== TRANSFER BATCH REQUEST ===";
    qCInfo(lcWarehouseMap).noquote() << "Method: POST" << "batch" << loHangID << "target" << chiTietID
                                     << "item" << batch.maHangID.value_or(QString()) << "shelf"
                                     << target.ke.value_or(QString()) << target.tangKe.value_or(QString());
    QString message;
    bool success = false;
    try {
        const vx::http::Response response = co_await postTransfer(loHangID, chiTietID);
        qCInfo(lcWarehouseMap).noquote() << "=== TRANSFER BATCH RESPONSE ===" << response.status;
        if (response.status == 200) {
            qCInfo(lcWarehouseMap).noquote() << "Transfer successful, refreshing data...";
            // A screen closed meanwhile has no floor to reload.
            if (!self)
                co_return;
            if (!m_selectedFloor)
                throw vx::Error(QStringLiteral("No floor selected"));
            const QString floor = *m_selectedFloor;
            co_await loadFloorDetails(floor);
            success = true;
            message = QStringLiteral("Đã chuyển lô hàng thành công");
        } else {
            qCWarning(lcWarehouseMap).noquote() << "Transfer failed with status: " + QString::number(response.status);
            message = QStringLiteral("Lỗi chuyển lô hàng: ") + QString::number(response.status)
                + QStringLiteral("\nPhản hồi: ") + response.text();
        }
    } catch (...) {
        const auto error = std::current_exception();
        const QString text = vx::describeError(error);
        qCWarning(lcWarehouseMap).noquote() << "=== TRANSFER BATCH ERROR ===" << text;
        message = transferFailureHeading(error) + QStringLiteral(": ") + text;
    }
    if (!self)
        co_return;
    m_isLoading = false;
    refresh();
    notify(message, success ? QColor(0x43, 0xA0, 0x47) : FailRed, 3000);
}

} // namespace vx::warehouse
