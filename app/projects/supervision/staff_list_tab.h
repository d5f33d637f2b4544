#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "ui/write_guard.h"

class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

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
    QVBoxLayout *m_list = nullptr;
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
    QVBoxLayout *m_list = nullptr;
};

namespace vx::supervision {
// Replaces the input's text by its upper-case form on every change, caret at the end.
void makeUpperCaseInput(QLineEdit *input);
} // namespace vx::supervision
