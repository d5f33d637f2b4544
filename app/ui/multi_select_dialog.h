#pragma once

#include <QCoroTask>
#include <QStringList>
#include <optional>

#include "ui/barrier_dialog.h"

class QCheckBox;
class QPushButton;

namespace vx::ui {

// Ticks any number of options of a fixed list: "Chọn tất cả", "Bỏ chọn tất
// cả", one tick box per option, "Hủy" and "Xác nhận (N)". The working choice
// starts as a copy of the current one; ticking appends at its end. A tap
// outside closes it like "Hủy".
class MultiSelectDialog final : public BarrierDialog {
    Q_OBJECT
public:
    MultiSelectDialog(
        const QString &title, QStringList options, QStringList current, QWidget *parent = nullptr);

    QStringList choice() const { return m_choice; }
    void setChoice(QStringList choice);
    QCheckBox *optionBox(const QString &option) const;
    QPushButton *confirmButton() const { return m_confirm; }

    // Shows the dialog over `over`'s navigator; the confirmed choice, or none
    // when the dialog was left another way.
    static QCoro::Task<std::optional<QStringList>> choose(
        QWidget *over, QString title, QStringList options, QStringList current);

Q_SIGNALS:
    void confirmed(const QStringList &choice);

private:
    void sync();

    QStringList m_options;
    QStringList m_choice;
    QList<QCheckBox *> m_boxes;
    QPushButton *m_confirm;
};

} // namespace vx::ui
