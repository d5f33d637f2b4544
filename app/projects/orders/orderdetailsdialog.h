#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

#include "data/models/orders_models.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
namespace vx::ui {
class PageHeader;
}
namespace vx::uniforms {
class UniformLinesView;
}

// One uniform order over the whole window: its header and lines; while the
// order is a draft ("Nháp" exactly) lines can be added and deleted, the
// header edited and the order sent. `onChange` runs after each change.
class OrderDetailsDialog final : public QDialog {
    Q_OBJECT
public:
    OrderDetailsDialog(DongPhucModel order, QList<ChiTietDPModel> lines,
        std::function<void()> onChange, QWidget *parent = nullptr);

    // The order as shown: the record opened with, or the one an edit saved.
    const DongPhucModel &order() const { return m_order; }
    const QList<ChiTietDPModel> &details() const { return m_details; }
    bool isDraft() const { return m_draft; }
    vx::ui::PageHeader *header() const { return m_header; }
    // The lines, painted rows of one model; in a draft each row ends in a bin.
    vx::uniforms::UniformLinesView *linesView() const { return m_lines; }

    QCoro::Task<> updateOrderStatus();
    // Asks first; "Xóa" then runs removeLine.
    void deleteOrderItem(const ChiTietDPModel &line);
    // Deletes the line on the backend, then locally.
    QCoro::Task<> removeLine(ChiTietDPModel line);
    QCoro::Task<> editOrder();
    void showAddItemDialog();
    QCoro::Task<> refreshDetails();
    void showLineSheet(const ChiTietDPModel &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeaderPanel(QWidget *parent);

    DongPhucModel m_order;
    QList<ChiTietDPModel> m_details;
    std::function<void()> m_onChange;
    bool m_draft;
    bool m_sending = false;
    bool m_deleting = false;
    vx::ui::PageHeader *m_header;
    QPushButton *m_send = nullptr;
    QVBoxLayout *m_body;
    QPointer<QWidget> m_content;
    vx::uniforms::UniformLinesView *m_lines;
    QLabel *m_empty;
};
