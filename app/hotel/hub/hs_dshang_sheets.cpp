#include "hotel/hub/hs_dshang_sheets.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "hotel/hub/hs_goods.h"
#include "ui/bottom_sheet.h"
#include "ui/image_loader.h"

namespace vx::hotel {

using data::DSHangModel;
using data::GiaoDichKhoModel;
using data::LoHangModel;
using data::TonKhoModel;

namespace {

const QColor SheetText(0x21, 0x21, 0x21);
const QColor SheetMuted(0x75, 0x75, 0x75);
const QColor SheetOrange(0xFF, 0x98, 0x00);
const QColor SheetRed(0xF4, 0x43, 0x36);

QLabel *sheetLabel(const QString &text, int px, bool bold, const QColor &colour, QWidget *parent = nullptr)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setProperty("textColor", colour);
    label->setWordWrap(true);
    return label;
}

QLabel *badge(const QString &text, const QColor &colour)
{
    auto *label = vx::ui::plainLabel(text);
    label->setObjectName(QStringLiteral("statusBadge"));
    label->setProperty("textColor", colour);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; "
                                        "border-radius: 10px; padding: 2px 8px; font-size: 12px; }")
                             .arg(colour.name(), QColor(colour.red(), colour.green(), colour.blue(), 30).name(QColor::HexArgb)));
    return label;
}

ui::BottomSheet *newSheet(const QString &name)
{
    auto *sheet = new ui::BottomSheet;
    sheet->setObjectName(name);
    sheet->setHeightRange(0.8, 0.5, 0.95);
    return sheet;
}

QVBoxLayout *scrolledColumn(QLayout *into, QWidget *owner)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setStyleSheet(QStringLiteral("background: white;"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(6);
    scroll->setWidget(content);
    into->addWidget(scroll);
    return column;
}

QWidget *picture(const QString &address)
{
    auto *image = new ui::NetworkImage;
    image->setObjectName(QStringLiteral("productPicture"));
    image->setMaxHeight(200);
    image->setFixedHeight(200);
    image->setFailureText(QString());
    image->setSource(address);
    return image;
}

QWidget *cardFrame(const QString &name, QVBoxLayout **column)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FAFAFA; border: 1px solid #E0E0E0; "
                                       "border-radius: 8px; }")
                            .arg(name));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(12, 10, 12, 10);
    (*column)->setSpacing(4);
    return card;
}

QHBoxLayout *twoSides(QVBoxLayout *column, QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->addWidget(left, 1);
    if (right)
        row->addWidget(right, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(row);
    return row;
}

QWidget *batchCard(const LoHangModel &batch, const QDateTime &now)
{
    QVBoxLayout *col = nullptr;
    QWidget *card = cardFrame(QStringLiteral("batchCard"), &col);
    const StatusColor status = batchStatusColor(batch.trangThai);
    QLabel *id = sheetLabel(QStringLiteral("Lô: ") + batch.loHangID.value_or(QStringLiteral("N/A")), 14, true, SheetText);
    id->setObjectName(QStringLiteral("batchId"));
    twoSides(col, id, badge(batch.trangThai.value_or(QStringLiteral("Không xác định")), statusColor(status)));
    col->addWidget(sheetLabel(
        QStringLiteral("SL ban đầu: ") + quantityText(batch.soLuongBanDau, QStringLiteral("N/A")), 13, false, SheetText));
    const bool empty = batch.soLuongHienTai && *batch.soLuongHienTai == 0;
    col->addWidget(sheetLabel(QStringLiteral("SL hiện tại: ") + quantityText(batch.soLuongHienTai, QStringLiteral("0")),
        13, false, empty ? SheetRed : QColor(Qt::black)));
    const Expiry expiry = batchExpiry(batch, now);
    QLabel *shelf = nullptr;
    if (batch.hanSuDung) {
        const QColor c = expiry == Expiry::Expired ? SheetRed : expiry == Expiry::Soon ? SheetOrange : QColor(Qt::black);
        shelf = sheetLabel(QStringLiteral("Hạn SD: %1 ngày").arg(*batch.hanSuDung), 13, false, c);
        shelf->setObjectName(QStringLiteral("shelfLife"));
    }
    twoSides(col,
        sheetLabel(QStringLiteral("Ngày nhập: ") + storedDateText(batch.ngayNhap, false, QStringLiteral("N/A")), 13, false,
            SheetText),
        shelf);
    if (expiry == Expiry::Expired || expiry == Expiry::Soon) {
        const bool expired = expiry == Expiry::Expired;
        const QColor c = expired ? SheetRed : SheetOrange;
        auto *note = new QLabel(expired ? QStringLiteral("Đã hết hạn") : QStringLiteral("Sắp hết hạn"));
        note->setObjectName(QStringLiteral("expiryNote"));
        note->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 4px; "
                                           "padding: 2px 6px; font-size: 12px; font-weight: bold; }")
                                .arg(c.name()));
        col->addWidget(note, 0, Qt::AlignLeft);
    }
    col->addWidget(sheetLabel(QStringLiteral("Cập nhật: ") + storedDateText(batch.ngayCapNhat, true, QStringLiteral("N/A")),
        12, false, SheetMuted));
    if (batch.khuVucKhoID)
        col->addWidget(sheetLabel(QStringLiteral("Khu vực: ") + *batch.khuVucKhoID, 12, false, SheetMuted));
    return card;
}

QWidget *transactionCard(const GiaoDichKhoModel &t)
{
    QVBoxLayout *col = nullptr;
    QWidget *card = cardFrame(QStringLiteral("transactionCard"), &col);
    const TransactionKind kind = transactionKind(t.loaiGiaoDich);
    const QColor kc = kind == TransactionKind::Incoming ? QColor(0x4C, 0xAF, 0x50)
        : kind == TransactionKind::Outgoing             ? SheetRed
                                                        : QColor(0x9E, 0x9E, 0x9E);
    const QString arrow = kind == TransactionKind::Incoming ? QStringLiteral("↓")
        : kind == TransactionKind::Outgoing                 ? QStringLiteral("↑")
                                                            : QStringLiteral("⇅");
    auto *top = new QHBoxLayout;
    QLabel *arrowLabel = sheetLabel(arrow, 18, true, kc);
    arrowLabel->setObjectName(QStringLiteral("kindArrow"));
    arrowLabel->setWordWrap(false);
    top->addWidget(arrowLabel);
    QLabel *kindLabel = sheetLabel(t.loaiGiaoDich.value_or(QStringLiteral("Không xác định")), 14, true, kc);
    kindLabel->setObjectName(QStringLiteral("kindText"));
    top->addWidget(kindLabel, 1);
    top->addWidget(sheetLabel(storedDateText(t.ngay, false, QStringLiteral("N/A")) + QLatin1Char(' ')
            + t.gio.value_or(QStringLiteral("N/A")),
        12, false, SheetMuted));
    col->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    if (t.maGiaoDich)
        left->addWidget(sheetLabel(QStringLiteral("Mã GD: ") + *t.maGiaoDich, 12, false, SheetText));
    if (t.loHangID)
        left->addWidget(sheetLabel(QStringLiteral("Lô: ") + *t.loHangID, 12, false, SheetText));
    middle->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    QLabel *qty = sheetLabel(QStringLiteral("SL: ") + quantityText(t.soLuong, QStringLiteral("N/A")), 14, true, kc);
    qty->setAlignment(Qt::AlignRight);
    right->addWidget(qty);
    if (t.thucTe && t.thucTe != t.soLuong) {
        QLabel *actual = sheetLabel(QStringLiteral("Thực tế: ") + quantityText(*t.thucTe), 12, false, SheetOrange);
        actual->setObjectName(QStringLiteral("actualQuantity"));
        actual->setAlignment(Qt::AlignRight);
        right->addWidget(actual);
    }
    middle->addLayout(right);
    col->addLayout(middle);

    if (t.nguoiDung || t.trangThai) {
        auto *who = new QHBoxLayout;
        if (t.nguoiDung)
            who->addWidget(sheetLabel(QStringLiteral("Người dùng: ") + *t.nguoiDung, 12, false, SheetMuted), 1);
        else
            who->addStretch(1);
        if (t.trangThai)
            who->addWidget(badge(*t.trangThai, statusColor(transactionStatusColor(t.trangThai))));
        col->addLayout(who);
    }
    if (t.ghiChu && !t.ghiChu->isEmpty()) {
        QLabel *note = sheetLabel(QStringLiteral("Ghi chú: ") + *t.ghiChu, 12, false, SheetText);
        note->setStyleSheet(QStringLiteral("QLabel { background: #F5F5F5; border-radius: 4px; padding: 6px; }"));
        col->addWidget(note);
    }
    return card;
}

QHBoxLayout *headingWithCount(QVBoxLayout *column, const QString &heading, const QString &count, const QString &name)
{
    auto *row = new QHBoxLayout;
    row->addWidget(sheetLabel(heading, 16, true, SheetText), 1);
    QLabel *c = sheetLabel(count, 13, false, SheetMuted);
    c->setObjectName(name);
    c->setWordWrap(false);
    row->addWidget(c);
    column->addLayout(row);
    return row;
}

QLabel *emptyLine(const QString &text, const QString &name)
{
    QLabel *l = sheetLabel(text, 14, false, SheetMuted);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(80);
    return l;
}

} // namespace

ui::BottomSheet *makeGoodsSheet(const DSHangModel &item)
{
    ui::BottomSheet *sheet = newSheet(QStringLiteral("goodsDetailSheet"));
    QVBoxLayout *col = scrolledColumn(sheet->body(), sheet);
    if (item.hinhAnh && !item.hinhAnh->isEmpty())
        col->addWidget(picture(*item.hinhAnh));
    QLabel *name = sheetLabel(item.tenSanPham && !item.tenSanPham->isEmpty() ? *item.tenSanPham
                                                                             : QStringLiteral("Không có tên"),
        22, true, SheetText);
    name->setObjectName(QStringLiteral("goodsSheetName"));
    col->addWidget(name);
    col->addSpacing(8);
    for (const DetailLine &line : goodsDetailLines(item)) {
        if (line.kind == DetailLine::Heading) {
            col->addSpacing(10);
            QLabel *h = sheetLabel(line.label, 17, true, QColor(0x15, 0x65, 0xC0));
            h->setObjectName(QStringLiteral("detailHeading"));
            col->addWidget(h);
            continue;
        }
        if (line.kind == DetailLine::Text) {
            col->addWidget(sheetLabel(line.value, 14, false, SheetText));
            continue;
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("infoRow"));
        row->setProperty("label", line.label);
        row->setProperty("value", line.value);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        QLabel *l = sheetLabel(line.label + QLatin1Char(':'), 14, true, SheetMuted);
        l->setFixedWidth(170);
        h->addWidget(l, 0, Qt::AlignTop);
        h->addWidget(sheetLabel(line.value, 14, false, SheetText), 1);
        col->addWidget(row);
    }
    col->addStretch();
    return sheet;
}

ui::BottomSheet *makeStockSheet(const TonKhoModel &row, const DSHangModel *product, const QList<LoHangModel> &batches,
    const QList<GiaoDichKhoModel> &transactions, const QDateTime &now)
{
    ui::BottomSheet *sheet = newSheet(QStringLiteral("stockDetailSheet"));
    auto *header = new QWidget(sheet);
    auto *hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(20, 4, 20, 8);
    if (product && product->hinhAnh && !product->hinhAnh->isEmpty())
        hcol->addWidget(picture(*product->hinhAnh));
    QLabel *name = sheetLabel(product && product->tenSanPham && !product->tenSanPham->isEmpty()
            ? *product->tenSanPham
            : QStringLiteral("Sản phẩm không xác định"),
        20, true, SheetText);
    name->setObjectName(QStringLiteral("stockSheetName"));
    hcol->addWidget(name);
    QLabel *code = sheetLabel(
        QStringLiteral("Mã: ") + (product ? product->uid.value_or(QString()) : QStringLiteral("N/A")), 13, false, SheetMuted);
    code->setObjectName(QStringLiteral("stockSheetCode"));
    hcol->addWidget(code);
    sheet->body()->addWidget(header);

    auto *tabs = new QTabWidget(sheet);
    tabs->setObjectName(QStringLiteral("stockSheetTabs"));
    sheet->body()->addWidget(tabs, 1);

    auto *batchPage = new QWidget;
    auto *bl = new QVBoxLayout(batchPage);
    bl->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *bcol = scrolledColumn(bl, batchPage);
    QVBoxLayout *summary = nullptr;
    bcol->addWidget(cardFrame(QStringLiteral("stockSummary"), &summary));
    const auto summaryRow = [summary](const QString &label, const QString &value, const QColor &colour) {
        auto *r = new QHBoxLayout;
        r->addWidget(sheetLabel(label, 13, false, SheetMuted), 1);
        QLabel *v = sheetLabel(value, 14, true, colour);
        v->setAlignment(Qt::AlignRight);
        r->addWidget(v);
        summary->addLayout(r);
    };
    summaryRow(QStringLiteral("Kho hàng:"), row.khoHangID.value_or(QStringLiteral("Không xác định")), SheetText);
    summaryRow(QStringLiteral("Số lượng hiện tại:"), quantityText(row.soLuongHienTai, QStringLiteral("0")),
        stockLevelColor(stockLevel(row.soLuongHienTai, row.soLuongDuTru)));
    summaryRow(QStringLiteral("Dự trữ tối thiểu:"), quantityText(row.soLuongDuTru, QStringLiteral("N/A")), SheetText);
    if (row.soLuongCanXuat)
        summaryRow(QStringLiteral("Cần xuất:"), quantityText(*row.soLuongCanXuat), SheetOrange);
    bcol->addSpacing(8);
    headingWithCount(bcol, QStringLiteral("Chi tiết lô hàng"), QString::number(batches.size()) + QStringLiteral(" lô"),
        QStringLiteral("batchCount"));
    if (batches.isEmpty())
        bcol->addWidget(emptyLine(QStringLiteral("Không có lô hàng nào"), QStringLiteral("noBatches")));
    for (const LoHangModel &b : batches)
        bcol->addWidget(batchCard(b, now));
    bcol->addStretch();
    tabs->addTab(batchPage, sheet->style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Chi tiết lô"));

    auto *historyPage = new QWidget;
    auto *hl = new QVBoxLayout(historyPage);
    hl->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *tcol = scrolledColumn(hl, historyPage);
    headingWithCount(tcol, QStringLiteral("Lịch sử xuất nhập"),
        QString::number(transactions.size()) + QStringLiteral(" giao dịch"), QStringLiteral("transactionCount"));
    if (transactions.isEmpty())
        tcol->addWidget(emptyLine(QStringLiteral("Không có giao dịch nào"), QStringLiteral("noTransactions")));
    for (const GiaoDichKhoModel &t : transactions)
        tcol->addWidget(transactionCard(t));
    tcol->addStretch();
    tabs->addTab(historyPage, sheet->style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Lịch sử XN"));
    tabs->setCurrentIndex(0);
    return sheet;
}

} // namespace vx::hotel
