#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;

// The managers' launcher into the administrative screens of other modules: a
// grid of eight tiles, each opening one screen on top of the grid. Two tiles
// ask for an access code first. The grid keeps no state between taps.
class ProjectManager final : public QWidget {
    Q_OBJECT
public:
    // Settings holding the access codes (neither has a default anywhere).
    static constexpr auto AccessCodeSetting = "manager_access_code";
    static constexpr auto AdminCodeSetting = "manager_admin_code";

    // How the tiles make their screens; tests record the arguments instead.
    struct Pages {
        std::function<QWidget *()> dongPhucManager;
        std::function<QWidget *(const QString &project)> projectWorker2;
        std::function<QWidget *(const QString &title)> projectOrder2;
        std::function<QWidget *()> projectManagement;
        std::function<QWidget *(const std::optional<QString> &code)> projectPlan;
        std::function<QWidget *()> projectMachine;
        std::function<QWidget *(const QString &project, const QString &username)>
            projectWorkerAutoCL;
        std::function<QWidget *(const QString &text)> projectWorkerAdmin;
        // The real screens.
        static Pages real();
    };

    struct Tile {
        QString label;
        int icon = 0;
        std::function<QWidget *(const Pages &)> open;
        bool requiresPassword = false;
        // The tile's own code, in place of the default one.
        std::optional<QString> customPassword = std::nullopt;
    };

    explicit ProjectManager(QWidget *parent = nullptr);

    void setPages(Pages pages) { m_pages = std::move(pages); }

    // Columns of the grid for a window width, and the tiles' width : height.
    static int columnsFor(int windowWidth);
    static double aspectFor(int windowWidth);

    // Lays the grid out for a window width; the screen does it itself when it
    // is first shown, with its window's width then.
    void buildGrid(int windowWidth);
    int columns() const { return m_columns; }
    QList<Tile> tiles() const { return m_tiles; }
    QWidget *tileWidget(int index) const { return m_tileWidgets.value(index); }

    // A tap on tile `index` (0-based): the code when gated, the progress
    // dialog, then the tile's screen 100 ms later.
    QCoro::Task<> tap(int index);
    // The access-code dialog; true only when the right code was confirmed.
    QCoro::Task<bool> showPasswordDialog(std::optional<QString> customPassword);

    // Equal texts, compared without an early exit; an empty expected code
    // never matches.
    static bool codeMatches(const QString &typed, const QString &expected);

Q_SIGNALS:
    // A tile's screen was pushed.
    void opened(QWidget *page);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGridItem(const Tile &tile, int index, bool large);
    void fitTiles();

    Pages m_pages;
    QList<Tile> m_tiles;
    QList<QWidget *> m_tileWidgets;
    QWidget *m_gridHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
    bool m_built = false;
};
