#pragma once

#include <QCoroTask>
#include <QDate>
#include <functional>
#include <optional>

#include "data/models/orders_models.h"
#include "ui/barrier_dialog.h"

class QComboBox;
class QPushButton;

// Changes the kind and the receive date of a draft uniform order. Closes
// with the result true once the change is saved, after handing the saved
// record to the `setOnSaved` callback.
class EditOrderDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit EditOrderDialog(DongPhucModel order, QWidget *parent = nullptr);

    void setOnSaved(std::function<void(const DongPhucModel &)> onSaved)
    {
        m_onSaved = std::move(onSaved);
    }
    QCoro::Task<> pickDate();
    QCoro::Task<> updateOrder();
    bool isSaving() const { return m_saving; }

private:
    DongPhucModel m_order;
    std::optional<QDate> m_date;
    bool m_saving = false;
    std::function<void(const DongPhucModel &)> m_onSaved;
    QComboBox *m_kind;
    QPushButton *m_dateField;
    QPushButton *m_submit;
};
