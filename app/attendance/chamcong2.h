#pragma once

#include <QString>
#include <QWidget>

// The attendance hub, opened from the check-in screen's "Báo/Duyệt khác"
// with the user's name, role and approver. For now a page titled with the
// user name; the hub's figures and buttons follow.
class ChamCong2Screen final : public QWidget {
    Q_OBJECT
public:
    ChamCong2Screen(QString username, QString userRole, QString approverUsername,
        QWidget *parent = nullptr);

    QString username() const { return m_username; }
    QString userRole() const { return m_userRole; }
    QString approverUsername() const { return m_approverUsername; }

private:
    QString m_username, m_userRole, m_approverUsername;
};
