#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include "projects/planning/machine_catalogue.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// Machine booking; `boPhan` filters the bookings by department ("Tất cả": every one).
// The form works in memory only: a confirmed booking is neither sent nor kept.
class ProjectMachineOrder final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectMachineOrder(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    QCoro::Task<> loadAvailableMachines();
    // Books one more of the machine at `index` of the machines list.
    void addMachine(int index);
    void removeMachine(int position);
    QCoro::Task<> selectDate();
    // The confirmation dialog, or nullptr when there is nothing to book.
    QDialog *submitOrder();
    QCoro::Task<> processOrder();

    bool isBusy() const { return m_busy; }
    const QList<vx::machines::MachineItem> &machines() const { return m_machines; }
    const QList<vx::machines::BookingLine> &lines() const { return m_lines; }
    QString dayOfUse() const;
    QString title() const;
    QPushButton *orderButton() const { return m_orderButton; }
    QToolButton *floatingButton() const { return m_floating; }
    QLineEdit *dayField() const { return m_day; }
    QPlainTextEdit *noteField() const { return m_note; }
    // The add button of machine `index`, the delete button of line `position`.
    QToolButton *addButton(int index) const;
    QToolButton *deleteButton(int position) const;
    // All texts of the form body, for checks of what the user reads.
    QStringList shownTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void updateTitle();
    void placeFloatingButton();

    QString m_boPhan;
    bool m_busy = false;
    bool m_ordered = false;
    QList<vx::machines::MachineItem> m_machines;
    QList<vx::machines::BookingLine> m_lines;

    QStackedWidget *m_stack;
    QLabel *m_heading;
    QLineEdit *m_day;
    QPlainTextEdit *m_note;
    QLabel *m_linesHeading;
    QWidget *m_linesBox;
    QVBoxLayout *m_linesLayout;
    QWidget *m_machinesBox;
    QVBoxLayout *m_machinesLayout;
    QPushButton *m_orderButton;
    QToolButton *m_floating;
    QList<QToolButton *> m_addButtons;
    QList<QToolButton *> m_deleteButtons;
};
