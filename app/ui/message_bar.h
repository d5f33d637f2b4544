#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QWidget;

namespace vx {
class Delay;
class Navigator;
}

namespace vx::ui {

// The message bar of one navigator: one short message at a time at the bottom
// of the top window (the navigator itself, or the top dialog's own window
// while a dialog is up), moving with it and letting every click through to
// what lies under it.
//
// Messages keep their order of arrival. A red one (a failure) stays its whole
// time; a plain one on screen gives way at once to a newer one when nothing
// else waits, and one that had to wait keeps a short turn of its own before
// those behind it. At most
// MaxWaiting messages wait: a repeat of one on screen or waiting is merged
// with it, and when too many wait the oldest plain one goes first. A message
// posted for a screen is dropped when that screen has closed before its turn;
// one posted once the program's end has begun is dropped.
class MessageBar final : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWaiting = 3;
    // The turn of a plain message that waited, before it gives way.
    static constexpr int WaitedTurnMs = 1500;

    explicit MessageBar(Navigator *navigator);
    ~MessageBar() override;

    // `screen`: the widget the message speaks for (null: the navigator's own).
    void post(const QString &text, const QColor &background, int milliseconds,
        const QWidget *screen = nullptr);

    // The text of the message on screen now ("" when none is).
    QString shownText() const;
    QColor shownColor() const;
    // The texts waiting their turn, first first.
    QStringList waitingTexts() const;
    // The label drawing the message on screen (null when none is).
    QLabel *label() const { return m_label; }
    // The widget the bar is drawn in now.
    QWidget *host() const { return m_host; }

    // Red tones count as failures.
    static bool isFailure(const QColor &color);
    // The delay whose scaled() times the messages (tests); by default, and
    // after nullptr, they keep their real time whatever Delay::current() is.
    static void setDelay(std::shared_ptr<Delay> delay);

Q_SIGNALS:
    // A message has come on screen (again, for a repeat that restarted it).
    void shown(const QString &text, const QColor &background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Message {
        QString text;
        QColor background;
        int milliseconds = 0;
        bool failure = false;
        // The route of the screen it speaks for (0: none) and the screen.
        quint64 route = 0;
        QPointer<const QWidget> screen;
    };

    bool closed(const Message &message) const;
    bool sameAs(const Message &a, const Message &b) const;
    void enqueue(Message message);
    void showNext();
    void display(Message message, bool waited);
    void firmEnded();
    void ended();
    QWidget *topWindow() const;
    void placeLater();
    void place();
    void dropLabel();

    Navigator *m_nav;
    std::optional<Message> m_current;
    // While firm, the message on screen does not give way to those waiting.
    bool m_firm = false;
    std::deque<Message> m_waiting;
    QTimer *m_firmTimer;
    QTimer *m_endTimer;
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_host;
    bool m_placing = false;
};

} // namespace vx::ui
