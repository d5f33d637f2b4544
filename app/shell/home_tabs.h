#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
class QFrame;

// The signed-in main screen: the bottom bar with the tabs the role sees, the
// selected tab's page above it (the only page that exists), the role's
// buttons and the corner ribbon. It reads the role from UserState at every
// redraw and does not listen to it.
class HomeTabs final : public QWidget {
    Q_OBJECT
public:
    struct TabInfo {
        int index;
        QString label;
    };
    struct RoleButtonInfo {
        QString key;
        QString label;
        QColor colour;
    };

    // In bar order; the index is the tab's identity.
    static const QList<TabInfo> &tabs();
    static const QList<RoleButtonInfo> &roleButtons();
    // The tab indices the role sees, in order.
    static QList<int> visibleTabs(const QString &queryType);
    // The keys of the role buttons the role sees, in order.
    static QStringList visibleRoleButtons(const QString &queryType);

    static constexpr int DefaultIndex = 1;

    explicit HomeTabs(QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Sets the selected tab index (the sign-in sets it back to 1) and redraws.
    void setSelectedIndex(int index);
    // Rebuilds bar, page and buttons for the role the session holds now.
    void redraw();

    // What the last redraw showed.
    QList<int> shownTabs() const { return m_shownTabs; }
    int highlightedPosition() const { return m_highlighted; }
    QWidget *currentPage() const { return m_page; }
    QList<QAbstractButton *> barButtons() const;
    // The shown role button of `key`, or nullptr.
    QAbstractButton *roleButton(const QString &key) const;
    QStringList shownRoleButtons() const { return m_shownButtons; }
    QWidget *ribbon() const { return m_ribbon; }

    // A tap on the bar's position `position`.
    void selectPosition(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPage(int index) const;
    void placeOverlays();
    void openRoleButton(const QString &key);

    int m_selectedIndex = DefaultIndex;
    QList<int> m_shownTabs;
    QStringList m_shownButtons;
    int m_highlighted = 0;

    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_page;
    int m_pageIndex = -1;
    QWidget *m_barHolder = nullptr;
    QFrame *m_bar = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QWidget *m_buttonRow = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QWidget *m_ribbon = nullptr;
};
