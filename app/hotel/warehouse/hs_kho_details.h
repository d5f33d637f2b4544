#pragma once

// The read-only warehouse details of the warehouse screen: one chip per
// warehouse, the chosen one's identity, its areas and the staff entries of
// the warehouse permission table with their receipt and issue rights.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

#include "data/models/warehouse_models.h"
#include "hotel/warehouse/hs_kho.h"
#include "ui/barrier_dialog.h"

class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

// The chosen warehouse's areas ("Khu vực …") or its staff entries.
class DetailsListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole: the area's text, or the name ("Unknown" when absent).
    enum Role { PositionRole = Qt::UserRole + 1, ImportRole, ExportRole };
    using QAbstractListModel::QAbstractListModel;
    void setAreas(const QList<data::KhuVucKhoModel> &areas);
    void setStaff(QList<StaffEntry> staff);
    bool isStaff() const { return m_staffList; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    bool m_staffList = false;
    QStringList m_areas;
    QList<StaffEntry> m_staff;
};

// Paints an area row (its text and an information mark) or a staff row (name,
// position and the two right chips), a divider above every row but the first.
class DetailsRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int AreaHeight = 34;
    static constexpr int StaffHeight = 78;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class WarehouseDetailsDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    WarehouseDetailsDialog(QList<data::KhoModel> warehouses, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    const QList<data::KhuVucKhoModel> &areas() const { return m_areas; }
    // How many area reads were started.
    int readsStarted() const { return m_reads; }
    QList<QPushButton *> chips() const { return m_chips; }
    // The painted lists of the chosen warehouse, while they show.
    QListView *areaList() const { return m_areaList; }
    QListView *staffList() const { return m_staffList; }

    void selectWarehouse(int index);
    QCoro::Task<> loadWarehouseAreas();
    QList<StaffEntry> staffForWarehouse(const std::optional<QString> &khoHangID) const;

Q_SIGNALS:
    void stateChanged();

private:
    void rebuild();
    void styleChips();

    QList<data::KhoModel> m_warehouses;
    PermissionTable m_permissions;
    int m_selected = 0;
    bool m_loading = false;
    int m_reads = 0;
    QList<data::KhuVucKhoModel> m_areas;

    QList<QPushButton *> m_chips;
    QStackedWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QListView> m_areaList;
    QPointer<QListView> m_staffList;
};

} // namespace vx::warehouse
