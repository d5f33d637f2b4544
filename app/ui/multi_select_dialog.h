#pragma once

#include <QCoroTask>
#include <QHash>
#include <QListView>
#include <QStringList>
#include <optional>

#include "ui/barrier_dialog.h"

class QCheckBox;
class QPushButton;

namespace vx::ui {

// Rows of a model drawn as the tick boxes of a box column: the style's own
// check box with the row's text (Qt::DisplayRole), ticked by its
// Qt::CheckStateRole, the column's margins and `boxSpacing` between boxes.
// A click on a box, or Space on the current one, reports `tapped` once, as
// a tick box's click did; a double click is two clicks, as it was for a box.
// The owner decides what a tap ticks. Disabled, it paints its boxes
// disabled and reports nothing.
class TickListView : public QListView {
    Q_OBJECT
public:
    explicit TickListView(QWidget *parent = nullptr);
    void setBoxSpacing(int spacing);
    int boxSpacing() const { return m_spacing; }
    // Whether a click anywhere on a row ticks its box (else only its mark
    // and text, as a tick box takes a click).
    void setWholeRowTaps(bool whole) { m_wholeRow = whole; }
    bool isTicked(int row) const;
    QRect rowRect(int row) const { return visualRect(model()->index(row, 0)); }
    // The row whose box (its mark or text) is at `point`, if any.
    QModelIndex boxAt(const QPoint &point) const;

Q_SIGNALS:
    void tapped(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class TickBoxDelegate;
    void tap(int row);
    int m_spacing = 2;
    bool m_wholeRow = false;
    int m_pressed = -1;
    int m_hovered = -1;
};

class MultiSelectOptionsModel;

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
    // A tick box standing for one option, made when first asked for (the
    // list itself paints its boxes): its click ticks as a tap on the row.
    QCheckBox *optionBox(const QString &option) const;
    QPushButton *confirmButton() const { return m_confirm; }
    TickListView *optionList() const { return m_list; }

    // Shows the dialog over `over`'s navigator; the confirmed choice, or none
    // when the dialog was left another way.
    static QCoro::Task<std::optional<QStringList>> choose(
        QWidget *over, QString title, QStringList options, QStringList current);

Q_SIGNALS:
    void confirmed(const QStringList &choice);

private:
    void sync();
    void tick(const QString &option, bool ticked);

    QStringList m_options;
    QStringList m_choice;
    MultiSelectOptionsModel *m_model;
    TickListView *m_list;
    mutable QHash<QString, QCheckBox *> m_boxes;
    QPushButton *m_confirm;
};

} // namespace vx::ui
