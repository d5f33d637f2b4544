#pragma once

#include <QString>
#include <QWidget>

// The department's uniform orders by month; `boPhan` is the department.
class UniformOrderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UniformOrderScreen(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
