/*
 * Drives the details dialog from a small state: the chosen index, a loading flag and the areas
 * read last. A click on a chip changes the index and starts loadWarehouseAreas(), which waits for
 * the database and drops an answer that no longer fits the choice. After each change rebuild()
 * turns the state into one of three pages. Areas and staff share one model class and one delegate;
 * the staff come from a permission table held in memory, so just the areas involve waiting.
 */
#include "hotel/warehouse/hs_kho_details.h"

#include <QListView>
#include <QPainter>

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

QString detailsRightText(const QString &label, bool granted)
{
    return (granted ? QStringLiteral("✔ ") : QStringLiteral("✖ ")) + label;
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

// Switches the model to area rows. The staff entries are dropped inside the same reset, so a view
// doesn't meet rows of one kind with the flag of the other. An area without an id still gets a
// row, reading "Khu vực N/A".
void DetailsListModel::setAreas(const QList<data::KhuVucKhoModel> &areas)
{
    beginResetModel();
    m_staffList = false;
    m_staff.clear();
    m_areas.clear();
    m_areas.reserve(areas.size());
    for (const data::KhuVucKhoModel &a : areas)
        m_areas << QStringLiteral("Khu vực ") + a.khuVucKhoID.value_or(QStringLiteral("N/A"));
    endResetModel();
}

void DetailsListModel::setStaff(QList<StaffEntry> staff)
{
    beginResetModel();
    m_staffList = true;
    m_areas.clear();
    m_staff = std::move(staff);
    endResetModel();
}

int DetailsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_staffList ? m_staff.size() : m_areas.size());
}

// Absent values become fixed texts or, for the two rights, false: an entry that doesn't say
// whether import is granted is shown as refused. Area rows answer the display role alone.
QVariant DetailsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (!m_staffList)
        return role == Qt::DisplayRole ? QVariant(m_areas.at(index.row())) : QVariant();
    const StaffEntry &e = m_staff.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return e.name.value_or(QStringLiteral("Unknown"));
    case PositionRole:
        return e.position.value_or(QStringLiteral("No position"));
    case ImportRole:
        return e.canImport.value_or(false);
    case ExportRole:
        return e.canExport.value_or(false);
    default:
        return {};
    }
}

QSize DetailsRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DetailsListModel *>(index.model());
    return { 1, model && model->isStaff() ? StaffHeight : AreaHeight };
}

void DetailsRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DetailsListModel *>(index.model());
    if (!model)
        return;
    const QRect r = option.rect;
    // The code below changes font and pen on a painter shared with other rows, so both ways out
    // must call restore().
    p->save();
    if (index.row() > 0)
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(0xEE, 0xEE, 0xEE));
    if (!model->isStaff()) {
        const int icon = 18;
        const QPixmap mark = option.widget ? option.widget->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon, icon) : QPixmap();
        // QRect::right() is the last pixel inside, hence the + 1. In a row 300 wide starting at 0
        // the mark begins at 299 - 4 - 18 + 1 = 278 and ends at 295, leaving 4 free; the text
        // spans 4 to 269, with 8 free pixels before the mark.
        p->drawPixmap(r.right() - 4 - icon + 1, r.center().y() - icon / 2, mark);
        QFont f = option.font;
        f.setPixelSize(14);
        p->setFont(f);
        p->setPen(QColor(0x21, 0x21, 0x21));
        kui::drawElided(p, QRect(r.left() + 4, r.top(), r.width() - icon - 16, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
            index.data().toString());
        p->restore();
        return;
    }
    const int left = r.left() + 8;
    const int width = r.width() - 16;
    QFont name = option.font;
    name.setPixelSize(14);
    name.setBold(true);
    p->setFont(name);
    p->setPen(QColor(0x21, 0x21, 0x21));
    kui::drawElided(p, QRect(left, r.top() + 6, width, 19), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    QFont position = option.font;
    position.setPixelSize(13);
    p->setFont(position);
    p->setPen(QColor(0x61, 0x61, 0x61));
    kui::drawElided(p, QRect(left, r.top() + 27, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(DetailsListModel::PositionRole).toString());
    QFont chip = option.font;
    chip.setPixelSize(12);
    p->setFont(chip);
    int x = left;
    for (const auto &[label, role] : { std::pair { "Nhập kho", int(DetailsListModel::ImportRole) },
             std::pair { "Xuất kho", int(DetailsListModel::ExportRole) } }) {
        const bool granted = index.data(role).toBool();
        const QColor c = granted ? DetailsGranted : DetailsRefused;
        const QString text = detailsRightText(QString::fromUtf8(label), granted);
        const QRect box = kui::chipRect(p, text, x, r.top() + 49 + 11, 10, 22);
        kui::drawChip(p, box, text, c, c.lighter(190), c);
        // The next chip starts 8 pixels after this one: a box from 8 to 87 puts it at 87 + 1 + 8 =
        // 96. The step follows the box made for the text, so a longer label pushes its neighbour
        // along.
        x = box.right() + 1 + 8;
    }
    p->restore();
}

// Builds the fixed frame once: title, chips, stacked pages and footer. What depends on the chosen
// warehouse is left to rebuild(). The permission table is read here and kept, so rights changed in
// the settings later don't show in an open dialog.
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
        // The lambda keeps the chip's position. This holds because m_warehouses isn't changed
        // after construction and m_chips is filled in the same order, which styleChips() relies on
        // too.
        connect(chip, &QPushButton::clicked, this, [this, i] { selectWarehouse(i); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch();
    strip->setWidget(chipRow);
    outer->addWidget(strip);

    // rebuild() picks pages by number, so the order of the addWidget() calls matters: 0 is the
    // busy ring, 1 the note for no warehouses, 2 the scrolling details.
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
    // Comes last because the coroutine runs at once up to its first wait and calls rebuild() on
    // the way, which uses m_body and m_contentLayout.
    vx::detach(loadWarehouseAreas());
}

// A click on the chip already chosen starts no new read, and an index outside the list is ignored,
// so m_selected stays valid for m_warehouses whenever that list isn't empty.
void WarehouseDetailsDialog::selectWarehouse(int index)
{
    if (index == m_selected || index < 0 || index >= m_warehouses.size())
        return;
    m_selected = index;
    styleChips();
    rebuild();
    vx::detach(loadWarehouseAreas());
}

// The dialog can be closed or another chip chosen during the wait, so the code after it checks
// both before touching a member. An empty warehouse list returns before m_selected is used as an
// index.
QCoro::Task<> WarehouseDetailsDialog::loadWarehouseAreas()
{
    if (m_warehouses.isEmpty())
        co_return;
    QPointer<WarehouseDetailsDialog> self(this);
    // Kept for comparison after the wait. With 0 being read, a click on 2 makes m_selected 2; the
    // answer for 0 finds asked == 0 and leaves m_loading set, so the ring stays until the read for
    // 2 ends.
    const int asked = m_selected;
    ++m_reads;
    m_loading = true;
    rebuild();
    QList<data::KhuVucKhoModel> areas;
    try {
        const QString id = m_warehouses[asked].khoHangID.value_or(QString());
        areas = co_await data::DBHelper::instance().getKhuVucKhoByKhoID(id);
    } catch (...) {
        // The log line is written even when the dialog is gone or shows another warehouse; the
        // page and the snack bar are touched just for the warehouse that was asked for.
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

// The colours come from the style sheet chosen here, not from a rule on the "selected" property.
// The loop covers all chips because the one chosen before has to lose its colours too.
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

// Emits stateChanged() on every path out. Loading is tested first, so while a read runs the
// details keep their old widgets behind the ring; otherwise the details page is built anew.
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
    // takeAt() hands over the item but doesn't delete its widget, so both are deleted here; the
    // trailing stretch has no widget, and deleting null does nothing. A card takes its list view
    // with it, which clears the QPointers m_areaList and m_staffList until a new list is made.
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
    else {
        auto *view = new kui::FitListView(areas);
        view->setObjectName(QStringLiteral("areaList"));
        // setModel() and setItemDelegate() take no ownership, so both objects get the view as
        // parent and go when it goes.
        auto *model = new DetailsListModel(view);
        model->setAreas(m_areas);
        view->setItemDelegate(new DetailsRowDelegate(view));
        view->setModel(model);
        areaCol->addWidget(view);
        m_areaList = view;
    }
    m_contentLayout->addWidget(areas);

    m_contentLayout->addWidget(kui::heading(QStringLiteral("NHÂN VIÊN ĐƯỢC PHÂN QUYỀN"), m_content, 15, DetailsTitle));
    auto *staff = kui::card(m_content, QStringLiteral("staffCard"));
    auto *staffCol = new QVBoxLayout(staff);
    // Looked up on each build of the page from the table held in memory. The list is moved into
    // the model below and must not be used after that.
    QList<StaffEntry> entries = staffForWarehouse(kho.khoHangID);
    if (entries.isEmpty())
        staffCol->addWidget(detailsNote(QStringLiteral("Không có nhân viên nào được phân quyền cho kho này"), staff));
    else {
        auto *view = new kui::FitListView(staff);
        view->setObjectName(QStringLiteral("staffList"));
        auto *model = new DetailsListModel(view);
        model->setStaff(std::move(entries));
        view->setItemDelegate(new DetailsRowDelegate(view));
        view->setModel(model);
        staffCol->addWidget(view);
        m_staffList = view;
    }
    m_contentLayout->addWidget(staff);
    m_contentLayout->addStretch();
    m_body->setCurrentIndex(2);
    Q_EMIT stateChanged();
}

} // namespace vx::warehouse
