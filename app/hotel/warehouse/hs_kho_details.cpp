#include "hotel/warehouse/hs_kho_details.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/busy_ring.h"

Q_LOGGING_CATEGORY(lcWarehouseDetails, "vx.hotel.warehouse.details")

namespace vx::warehouse {

namespace {

const QColor &DetailsTitle = kui::DarkBlue;
const QColor &DetailsGranted = kui::Green;
const QColor &DetailsRefused = kui::Red;

QWidget *detailsRightChip(const QString &label, bool granted, QWidget *parent)
{
    const QColor c = granted ? DetailsGranted : DetailsRefused;
    auto *chip = new QLabel((granted ? QStringLiteral("✔ ") : QStringLiteral("✖ ")) + label, parent);
    chip->setObjectName(granted ? QStringLiteral("rightGranted") : QStringLiteral("rightRefused"));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; border-radius: 12px;"
                                       " padding: 2px 10px; font-size: 12px; }")
                            .arg(c.name(), c.lighter(190).name()));
    return chip;
}

QWidget *detailsStaffItem(const StaffEntry &e, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("staffRow"));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(8, 6, 8, 6);
    col->setSpacing(2);
    auto *name = kui::heading(e.name.value_or(QStringLiteral("Unknown")), row, 14);
    name->setObjectName(QStringLiteral("staffName"));
    col->addWidget(name);
    auto *position = kui::text(e.position.value_or(QStringLiteral("No position")), row,
        QStringLiteral("color: #616161; font-size: 13px;"));
    position->setObjectName(QStringLiteral("staffPosition"));
    col->addWidget(position);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(detailsRightChip(QStringLiteral("Nhập kho"), e.canImport.value_or(false), row));
    chips->addWidget(detailsRightChip(QStringLiteral("Xuất kho"), e.canExport.value_or(false), row));
    chips->addStretch();
    col->addLayout(chips);
    return row;
}

QFrame *detailsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    return line;
}

QLabel *detailsNote(const QString &text, QWidget *parent)
{
    auto *l = kui::text(text, parent, QStringLiteral("color: #9E9E9E; font-style: italic; font-size: 14px; padding: 8px;"));
    l->setObjectName(QStringLiteral("emptyNote"));
    return l;
}

} // namespace

WarehouseDetailsDialog::WarehouseDetailsDialog(QList<data::KhoModel> warehouses, QWidget *parent)
    : BarrierDialog(parent)
    , m_warehouses(std::move(warehouses))
    , m_permissions(PermissionTable::fromSettings())
{
    setObjectName(QStringLiteral("WarehouseDetailsDialog"));
    setStyleSheet(QStringLiteral("#WarehouseDetailsDialog { background: #FAFAFA; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(kui::titleBand(QStringLiteral("CHI TIẾT KHO HÀNG"), DetailsTitle, this));

    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("warehouseChips"));
    strip->setFixedHeight(60);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto *chipRow = new QWidget(strip);
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(12, 10, 12, 10);
    chips->setSpacing(8);
    for (int i = 0; i < m_warehouses.size(); ++i) {
        auto *chip = new QPushButton(m_warehouses[i].tenKho.value_or(QStringLiteral("Kho không tên")), chipRow);
        chip->setObjectName(QStringLiteral("warehouseChip"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, i] { selectWarehouse(i); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch();
    strip->setWidget(chipRow);
    outer->addWidget(strip);

    m_body = new QStackedWidget(this);
    auto *busy = new QWidget(m_body);
    auto *busyCol = new QVBoxLayout(busy);
    busyCol->addStretch();
    busyCol->addWidget(new vx::ui::BusyRing(36, busy), 0, Qt::AlignCenter);
    busyCol->addStretch();
    m_body->addWidget(busy);
    auto *none = new QLabel(QStringLiteral("Không có kho hàng nào"), m_body);
    none->setObjectName(QStringLiteral("noWarehouses"));
    none->setAlignment(Qt::AlignCenter);
    m_body->addWidget(none);
    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(16, 12, 16, 12);
    m_contentLayout->setSpacing(10);
    scroll->setWidget(m_content);
    m_body->addWidget(scroll);
    outer->addWidget(m_body, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    footer->addStretch();
    auto *close = kui::filledButton(QStringLiteral("Đóng"), QStringLiteral("closeButton"), DetailsTitle, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    outer->addLayout(footer);

    kui::fitToWindow(this, parent, 900, 0.9);
    styleChips();
    rebuild();
    vx::detach(loadWarehouseAreas());
}

void WarehouseDetailsDialog::selectWarehouse(int index)
{
    if (index == m_selected || index < 0 || index >= m_warehouses.size())
        return;
    m_selected = index;
    styleChips();
    rebuild();
    vx::detach(loadWarehouseAreas());
}

QCoro::Task<> WarehouseDetailsDialog::loadWarehouseAreas()
{
    if (m_warehouses.isEmpty())
        co_return;
    QPointer<WarehouseDetailsDialog> self(this);
    const int asked = m_selected;
    ++m_reads;
    m_loading = true;
    rebuild();
    QList<data::KhuVucKhoModel> areas;
    try {
        areas = co_await data::DBHelper::instance().getKhuVucKhoByKhoID(
            m_warehouses[asked].khoHangID.value_or(QString()));
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseDetails).noquote() << "Error loading warehouse areas: " + error;
        if (self && asked == m_selected) {
            m_loading = false;
            rebuild();
            if (Navigator *nav = Navigator::of(this))
                nav->showSnackBar(QStringLiteral("Lỗi khi tải chi tiết kho: ") + error, DetailsRefused, 3000);
        }
        co_return;
    }
    // The areas of an earlier choice, read while another was made, are dropped.
    if (!self || asked != m_selected)
        co_return;
    m_areas = areas;
    m_loading = false;
    rebuild();
}

QList<StaffEntry> WarehouseDetailsDialog::staffForWarehouse(const std::optional<QString> &khoHangID) const
{
    return m_permissions.forWarehouse(khoHangID);
}

void WarehouseDetailsDialog::styleChips()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool on = i == m_selected;
        m_chips[i]->setProperty("selected", on);
        m_chips[i]->setStyleSheet(on ? QStringLiteral("QPushButton { background: #1565C0; color: white; font-weight: bold;"
                                                      " border: 1px solid #1565C0; border-radius: 16px; padding: 6px 14px; }")
                                     : QStringLiteral("QPushButton { background: white; color: #424242;"
                                                      " border: 1px solid #BDBDBD; border-radius: 16px; padding: 6px 14px; }"));
    }
}

void WarehouseDetailsDialog::rebuild()
{
    if (m_loading) {
        m_body->setCurrentIndex(0);
        Q_EMIT stateChanged();
        return;
    }
    if (m_warehouses.isEmpty()) {
        m_body->setCurrentIndex(1);
        Q_EMIT stateChanged();
        return;
    }
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const data::KhoModel &kho = m_warehouses[m_selected];
    const QString na = QStringLiteral("N/A");

    auto *info = kui::card(m_content, QStringLiteral("infoCard"));
    auto *infoCol = new QVBoxLayout(info);
    infoCol->addWidget(kui::heading(QStringLiteral("THÔNG TIN KHO"), info, 15, DetailsTitle));
    infoCol->addWidget(detailsDivider(info));
    infoCol->addWidget(kui::infoRow(QStringLiteral("Mã kho:"), kho.khoHangID.value_or(na), 120, info));
    infoCol->addWidget(kui::infoRow(QStringLiteral("Tên kho:"), kho.tenKho.value_or(na), 120, info));
    infoCol->addWidget(kui::infoRow(QStringLiteral("Địa chỉ:"), kho.diaChi.value_or(na), 120, info));
    m_contentLayout->addWidget(info);

    m_contentLayout->addWidget(kui::heading(QStringLiteral("KHU VỰC KHO"), m_content, 15, DetailsTitle));
    auto *areas = kui::card(m_content, QStringLiteral("areaCard"));
    auto *areaCol = new QVBoxLayout(areas);
    if (m_areas.isEmpty())
        areaCol->addWidget(detailsNote(QStringLiteral("Chưa có khu vực nào trong kho này"), areas));
    for (int i = 0; i < m_areas.size(); ++i) {
        if (i > 0)
            areaCol->addWidget(detailsDivider(areas));
        auto *row = new QHBoxLayout;
        auto *name = kui::text(QStringLiteral("Khu vực ") + m_areas[i].khuVucKhoID.value_or(na), areas,
            QStringLiteral("font-size: 14px;"));
        name->setObjectName(QStringLiteral("areaRow"));
        row->addWidget(name, 1);
        auto *icon = new QLabel(areas);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(18, 18));
        icon->setStyleSheet(QStringLiteral("border: none;"));
        row->addWidget(icon);
        areaCol->addLayout(row);
    }
    m_contentLayout->addWidget(areas);

    m_contentLayout->addWidget(kui::heading(QStringLiteral("NHÂN VIÊN ĐƯỢC PHÂN QUYỀN"), m_content, 15, DetailsTitle));
    auto *staff = kui::card(m_content, QStringLiteral("staffCard"));
    auto *staffCol = new QVBoxLayout(staff);
    const QList<StaffEntry> entries = staffForWarehouse(kho.khoHangID);
    if (entries.isEmpty())
        staffCol->addWidget(detailsNote(QStringLiteral("Không có nhân viên nào được phân quyền cho kho này"), staff));
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            staffCol->addWidget(detailsDivider(staff));
        staffCol->addWidget(detailsStaffItem(entries[i], staff));
    }
    m_contentLayout->addWidget(staff);
    m_contentLayout->addStretch();
    m_body->setCurrentIndex(2);
    Q_EMIT stateChanged();
}

} // namespace vx::warehouse
