#pragma once

// The read-only warehouse details of the warehouse screen: one chip per
// warehouse, the chosen one's identity, its areas and the staff entries of
// the warehouse permission table with their receipt and issue rights.

#include <QCoroTask>
#include <QList>

#include "data/models/warehouse_models.h"
#include "hotel/warehouse/hs_kho.h"
#include "ui/barrier_dialog.h"

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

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
};

} // namespace vx::warehouse
