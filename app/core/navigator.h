#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <vector>

class QDialog;
class QStackedWidget;

namespace vx::ui {
class MessageBar;
}

namespace vx {

// A handle to one route (a page or a dialog) on a navigator.
struct RouteHandle {
    quint64 id = 0;
    bool isNull() const { return id == 0; }
    friend bool operator==(RouteHandle a, RouteHandle b) { return a.id == b.id; }
};

// What a page offers for its back action (the shared page header implements
// it). The navigator asks the top page's handler first on Alt+Left or the
// mouse's back button, so a page that must confirm leaving decides itself.
class BackHandler {
public:
    virtual ~BackHandler() = default;
    // Runs the page's back action; false when there is none to run.
    virtual bool handleBack() = 0;
};

// The stack of pages and dialogs of one area of the window. Pages fill the
// navigator; dialogs are routes shown over the top page. Pages and dialogs
// handed to it are owned by it and deleted when their route closes.
// Alt+Left and the mouse's back button run the top page's back action: its
// BackHandler when it has one, otherwise a pop; the home page stays.
class Navigator final : public QWidget {
    Q_OBJECT
public:
    // A dialog property: the dialog is drawn inside the navigator's window
    // (a parentless widget cannot keep the Qt::Widget type it asks for).
    static constexpr const char *DrawnInsideWindow = "vxDrawnInsideWindow";

    explicit Navigator(QWidget *home, QWidget *parent = nullptr);
    ~Navigator() override;

    RouteHandle push(QWidget *page);
    // Shows the dialog over the top page without blocking; closing the dialog
    // by any means ends its route.
    RouteHandle showDialog(QDialog *dialog);
    // Closes the top route (never the home page). False when there is none to close.
    bool pop(const QVariant &result = {});
    // Closes exactly this route, wherever it is in the stack.
    bool close(RouteHandle route, const QVariant &result = {});
    // Puts `page` in the place of `route` (the home page too).
    RouteHandle replace(RouteHandle route, QWidget *page);
    void popToHome();
    // The back action of the top page (see BackHandler). False when nothing
    // was done: the top is the home page without a handler, or a dialog.
    bool goBack();

    bool isOpen(RouteHandle route) const;
    RouteHandle homeRoute() const;
    RouteHandle topRoute() const;
    RouteHandle routeOf(const QWidget *widget) const;
    QWidget *widgetOf(RouteHandle route) const;
    int depth() const { return int(m_routes.size()); }
    int dialogCount() const;
    // The route that was on top when `route` was opened (null for the home
    // page, and once that route has closed).
    RouteHandle openerOf(RouteHandle route) const;

    // Waits until the route closes and gives the result it was closed with.
    QCoro::Task<QVariant> result(RouteHandle route);

    // The message bar (app/ui/message_bar.h): drawn at the bottom of the
    // navigator, or inside the top dialog's own window while one is up, and
    // never in the way of a click. Messages keep their order of arrival; a
    // red one (a failure) stays its whole showing time.
    void showSnackBar(const QString &text, int milliseconds = 4000);
    // A notice in a colour of its own (red for errors, green for success).
    // With `screen`, the message is dropped if that screen closes before its turn.
    void showSnackBar(const QString &text, const QColor &background, int milliseconds = 4000,
        const QWidget *screen = nullptr);
    // The text of the bar on screen now ("" when none is).
    QString shownSnackBarText() const;
    // Red tones count as failures.
    static bool isFailureColor(const QColor &color);
    QString lastSnackBarText() const { return m_lastSnack; }
    QColor lastSnackBarColor() const { return m_lastSnackColor; }
    ui::MessageBar *messageBar() const { return m_messages; }
    // The widget of the topmost dialog route while it is shown; null when none is.
    QWidget *topDialog() const;

    // The navigator a widget sits in: its nearest ancestor navigator, or for a
    // widget in a dialog route the navigator that shows the dialog.
    static Navigator *of(const QWidget *widget);
    // The root navigator of the window, once the application has made it.
    static Navigator *root();
    static void setRoot(Navigator *navigator);

Q_SIGNALS:
    void routeClosed(quint64 id, const QVariant &result);
    void routesChanged();

private:
    struct Route {
        quint64 id;
        QPointer<QWidget> widget;
        bool dialog;
        quint64 opener;
    };
    RouteHandle add(QWidget *widget, bool dialog);
    void discard(std::size_t index, const QVariant &result);
    void showTopPage();

    QStackedWidget *m_stack;
    std::vector<Route> m_routes;
    quint64 m_nextId = 1;
    ui::MessageBar *m_messages;
    QString m_lastSnack;
    QColor m_lastSnackColor;
};

} // namespace vx
