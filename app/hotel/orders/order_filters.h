#pragma once

// The filter panel of the order lists and its choice dialogs. They only
// write the list's filter state; the list filters again itself.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

#include "ui/barrier_dialog.h"
#include "ui/bottom_sheet.h"

class QCheckBox;
class QRadioButton;

namespace vx::hotel {

class OrderListView;

// One radio entry per value with "Xoá lọc" and "Đóng"; the entry of the
// current value is marked. A tap on an entry closes it as Picked.
class OrderChoiceDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    enum Result { Closed = 0, Picked = 1, Cleared = 2 };
    // Entries are (value, label) pairs.
    OrderChoiceDialog(const QString &objectName, const QString &title, const QList<QPair<QString, QString>> &entries,
                      const std::optional<QString> &current, QWidget *parent = nullptr);
    QString picked() const { return m_picked; }
    const QList<QRadioButton *> &entries() const { return m_entries; }

Q_SIGNALS:
    void valuePicked(const QString &value);

private:
    QString m_picked;
    QList<QRadioButton *> m_entries;
};

// "Lọc đơn hàng": the date range, the creator, the status, the pending-only
// switch and "Xoá tất cả bộ lọc". Every row closes the panel before it acts.
class OrderFilterPanel final : public ui::BottomSheet {
    Q_OBJECT
public:
    explicit OrderFilterPanel(OrderListView *list, QWidget *parent = nullptr);
    // The row's second line ("dateRow", "agentRow", "statusRow").
    QString rowText(const QString &row) const;
    QCheckBox *pendingSwitch() const { return m_pending; }
    // A tap on a row: "dateRow", "agentRow", "statusRow" or "clearRow".
    void tapRow(const QString &row);

private:
    QPointer<OrderListView> m_list;
    QCheckBox *m_pending = nullptr;
};

} // namespace vx::hotel
