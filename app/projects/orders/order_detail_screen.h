#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/models/orders_models.h"
#include "ui/write_guard.h"

class QDialog;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vx::orders {

class OrderItemPicker;
namespace detail_lines {
class LinesList;
}

// One supply order: its header against the norm, its lines, its life cycle
// and the line pickers. The ordering side's and the approving side's screens
// are this one design with their differences (see Side).
class OrderDetailScreen : public QWidget {
    Q_OBJECT
public:
    enum class Side { Ordering, Approving };

    OrderDetailScreen(QString orderId, Side side, QWidget *parent = nullptr);
    ~OrderDetailScreen() override;

    QString orderId() const { return m_orderId; }
    Side side() const { return m_side; }
    bool isLoading() const { return m_loading; }
    std::optional<OrderModel> order() const { return m_order; }
    QList<OrderChiTietModel> lines() const { return m_lines; }
    QList<OrderMatHangModel> catalogue() const { return m_catalogue; }
    // Texts of the buttons the screen now offers (header, then lines).
    QStringList visibleButtons() const;
    QPushButton *button(const QString &objectName) const;
    // A send, header edit, deletion or decision of this order is on its way
    // (from this screen or another one of the same order).
    bool isActionRunning() const;
    // Holds the header's action buttons from a press to the end of its write.
    vx::ui::WriteGuard holdActions() const;
    bool actionsHeld() const;

    QCoro::Task<> loadOrderDetails();
    QCoro::Task<> loadAvailableItems();
    QCoro::Task<> sendOrder();
    QCoro::Task<> editOrder();
    QCoro::Task<> deleteOrder();
    QCoro::Task<> updateOrderStatus(QString status);
    QCoro::Task<> showAddItemDialog();
    QCoro::Task<> addItemsFromPreviousMonth();
    void showDeleteItemsDialog();

Q_SIGNALS:
    void detailsLoaded();
    void itemsLoaded();
    void operationFinished(); // a save, copy or removal ran to its end

private:
    class ActionScope;

    void redraw();
    void updateActionButtons();
    QWidget *buildHeaderCard(QWidget *parent);
    QCoro::Task<bool> confirm(QString objectName, QString title, QString text, QString no, QString yes,
                              QString yesColor);
    QCoro::Task<> saveFromPicker(QPointer<OrderItemPicker> picker);
    // `hold` keeps the removal dialog's buttons held until the write ends.
    QCoro::Task<> removeLines(QPointer<QDialog> dialog, QStringList uids, vx::ui::WriteGuard hold = {});
    QCoro::Task<> saveEdit(QPointer<QDialog> dialog, std::optional<QString> kind, QString issue, QString note);

    QString m_orderId;
    Side m_side;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<OrderModel> m_order;
    QList<OrderChiTietModel> m_lines;
    QList<OrderMatHangModel> m_catalogue;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QList<QPointer<QPushButton>> m_buttons;
    QPointer<detail_lines::LinesList> m_lineList;
};

} // namespace vx::orders
