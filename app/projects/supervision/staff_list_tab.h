#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "projects/card_list.h"
#include "ui/write_guard.h"

namespace vx::supervision {

// A roster's rows, painted: a title, grey lines under it and a red delete
// icon at the end of each card.
class RosterView final : public vx::projects::PaintedRowsView {
public:
    struct Row {
        QString uid;
        QString title;
        QStringList lines;
    };
    explicit RosterView(QWidget *parent = nullptr);
    void setRows(QList<Row> rows);
    const QList<Row> &shownRows() const { return m_rows; }
    QRect deleteRect(int row) const { return areaRect(row, QStringLiteral("delete")); }

private:
    QList<Row> m_rows;
};

} // namespace vx::supervision

class QLineEdit;
class QPushButton;
class QStackedLayout;

// The project's roster of workers: add (backend first, then the local row)
// and delete after a confirmation.
class StaffListTab final : public QWidget {
    Q_OBJECT
public:
    explicit StaffListTab(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    QList<QVariantMap> rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    QLineEdit *codeInput() const { return m_code; }
    vx::supervision::RosterView *list() const { return m_view; }

    QCoro::Task<> loadStaffList();
    QCoro::Task<> addNewStaff();
    QCoro::Task<> deleteStaff(QString uid, QString maNV, std::shared_ptr<vx::ui::WriteGuard> hold = {});
    // The delete icon's confirmation, then the delete.
    void confirmDelete(const QString &uid, const QString &maNV, QWidget *button = nullptr);

Q_SIGNALS:
    void operationFinished();

private:
    void showRows();

    QString m_boPhan;
    QList<QVariantMap> m_rows;
    bool m_loading = false;
    QLineEdit *m_code = nullptr;
    QPushButton *m_add = nullptr;
    QStackedLayout *m_stack = nullptr;
    vx::supervision::RosterView *m_view = nullptr;
};

// The project's work positions, with the same add and delete.
class PositionListTab final : public QWidget {
    Q_OBJECT
public:
    explicit PositionListTab(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    QList<QVariantMap> rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    QLineEdit *positionInput() const { return m_position; }
    QLineEdit *areaInput() const { return m_area; }
    QLineEdit *startInput() const { return m_start; }
    QLineEdit *endInput() const { return m_end; }
    vx::supervision::RosterView *list() const { return m_view; }

    QCoro::Task<> loadPositionList();
    QCoro::Task<> addNewPosition();
    QCoro::Task<> deletePosition(QString uid, QString vt, std::shared_ptr<vx::ui::WriteGuard> hold = {});
    void confirmDelete(const QString &uid, const QString &vt, QWidget *button = nullptr);

Q_SIGNALS:
    void operationFinished();

private:
    void showRows();

    QString m_boPhan;
    QList<QVariantMap> m_rows;
    bool m_loading = false;
    QLineEdit *m_position = nullptr;
    QLineEdit *m_area = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPushButton *m_add = nullptr;
    QStackedLayout *m_stack = nullptr;
    vx::supervision::RosterView *m_view = nullptr;
};

namespace vx::supervision {
// Replaces the input's text by its upper-case form on every change, caret at the end.
void makeUpperCaseInput(QLineEdit *input);
} // namespace vx::supervision
