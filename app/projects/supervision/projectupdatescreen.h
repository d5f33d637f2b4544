#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;

// One tile of the update menu; `icon` names one of the menu's drawn glyphs.
struct MenuCard {
    enum class Icon {
        ClipboardTick,
        Calendar,
        People,
        Place,
        History,
        Update,
        Hanger,
        Boxes,
        Photo,
        Umbrella
    };

    QString title;
    Icon icon;
    QColor color;
    std::function<void()> onTap;
};

// A white raised card: the glyph at 48 px in the tile's colour, 16 px of
// space, the bold 16 px title.
class MenuTile final : public QAbstractButton {
    Q_OBJECT
public:
    MenuTile(MenuCard card, QWidget *parent = nullptr);
    const MenuCard &card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MenuCard m_card;
};

// The per-project menu of the site supervisor.
class ProjectUpdateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectUpdateScreen(QString boPhan, QWidget *parent = nullptr);

    QString boPhan() const { return m_boPhan; }
    // Grid columns for a body width: > 1200 gives 6, > 800 gives 4, else 2.
    static int columnsFor(int width);
    int columnCount() const { return m_columns; }
    QList<MenuTile *> tiles() const { return m_tiles; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void layoutTiles();
    QList<MenuCard> cards() const;
    void open(QWidget *page);

    QString m_boPhan;
    QString m_user;
    int m_columns = 2;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QList<MenuTile *> m_tiles;
};
