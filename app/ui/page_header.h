#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>
#include <functional>

#include "core/navigator.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace vx::ui {

// The bar at the top of every page pushed on a navigator: a back arrow
// (shown whenever the navigator can pop the page that holds the bar), the
// page's title and the page's own actions on the right. The back arrow pops
// the page's route; Alt+Left and the mouse's back button do the same.
class PageHeader final : public QWidget, public BackHandler {
    Q_OBJECT
public:
    explicit PageHeader(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Background of the bar and colour of its title, arrow and action icons.
    void setColors(const QColor &background, const QColor &foreground);
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }

    // An icon button on the right, in the order added.
    QToolButton *addAction(const QIcon &icon, const QString &toolTip);
    // Any widget on the right (a text button, a drop-down, a status label).
    void addWidget(QWidget *widget);

    QToolButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

    // Height of the bar in pixels.
    static constexpr int kHeight = 56;

Q_SIGNALS:
    // Emitted before the route is popped; a page that must confirm leaving
    // can call `setBackHandler` instead.
    void backRequested();

public:
    // Replaces the default back action (pop this page's route); the arrow then
    // shows even where the navigator could not pop the page.
    void setBackHandler(std::function<void()> handler);
    // Runs the back action: the handler if one is set, otherwise pops the route.
    void goBack();
    // Whether the back action does anything here (the arrow is shown then).
    bool canGoBack() const;
    // BackHandler: what Alt+Left and the mouse's back button run.
    bool handleBack() override;

protected:
    bool event(QEvent *event) override;

private:
    void updateBackVisibility();
    void applyColors();

    QToolButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_actions;
    QColor m_background { 0x1E, 0x88, 0xE5 };
    QColor m_foreground { Qt::white };
    std::function<void()> m_backHandler;
};

// Puts a page header with `title` at the top of `page` (which must have no
// layout yet) and returns the header; the page's content goes into `body`,
// the layout under the header.
PageHeader *addPageHeader(QWidget *page, const QString &title, QBoxLayout **body = nullptr);

// The header of the page that holds `widget`, or nullptr.
PageHeader *pageHeaderOf(const QWidget *widget);

} // namespace vx::ui
