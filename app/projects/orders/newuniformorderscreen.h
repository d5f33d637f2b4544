#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QPushButton;

// Creates a draft uniform order for the department; the page closes with
// the result true once the backend holds the order.
class NewUniformOrderScreen final : public QWidget {
    Q_OBJECT
public:
    NewUniformOrderScreen(QString boPhan, QString username, QWidget *parent = nullptr);

    QCoro::Task<> pickDate();
    QCoro::Task<> submitOrder();
    bool isSaving() const { return m_saving; }

private:
    QString m_boPhan;
    QString m_username;
    std::optional<QDate> m_date;
    bool m_saving = false;
    QComboBox *m_kind;
    QPushButton *m_dateField;
    QPushButton *m_submit;
};
