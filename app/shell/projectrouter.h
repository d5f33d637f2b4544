#pragma once

#include <QWidget>

class UserState;

// The page of the "Dự án" tab: the project area of the signed-in role.
// "1" the supervisor's projects, "2" the manager's dashboard, "4" the cleaning
// work-request area; any other role an empty page.
class ProjectRouter final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectRouter(UserState &state, QWidget *parent = nullptr);

    // The role's page; nullptr for the empty page.
    QWidget *page() const { return m_page; }

    // A new page for the role code; nullptr when the role has none.
    static QWidget *pageFor(const QString &queryType);

    // Puts `page` in the place of the root navigator's route that holds
    // `inside`: for a page shown in a home tab, the main screen itself.
    // False (and `page` deleted) when there is no such route.
    static bool replaceHoldingRoute(const QWidget *inside, QWidget *page);

private:
    QWidget *m_page = nullptr;
};
