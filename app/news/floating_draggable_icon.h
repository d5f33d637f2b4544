#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "news/chat_window.h"
#include "news/shown_handle.h"

class QVariantAnimation;

namespace vx::assistant {
class AssistantBadge;
class PulsePanels;
} // namespace vx::assistant

// The draggable "VX AI" badge laid over a screen's whole content. A click
// opens the chat window over that screen in its place; closing the window
// brings the badge back. Only the badge (or the open window) takes clicks:
// the rest of the screen stays usable underneath.
class FloatingDraggableIcon final : public QWidget {
    Q_OBJECT
public:
    // What a photo handed over for evaluation is sent with.
    static QString imageAnalysisRequest();

    // Lays itself over `host`'s whole content and follows its size.
    explicit FloatingDraggableIcon(QWidget *host);
    ~FloatingDraggableIcon() override;

    // The badge shown on top, if any.
    static vx::assistant::ShownHandle<FloatingDraggableIcon> &globalKey();
    static FloatingDraggableIcon *global() { return globalKey().current(); }

    // The badge's extent when it is kept on screen.
    static constexpr QSize BadgeExtent{56, 80};
    // The drop point moved into [0, W − 56] × [0, H − 80] of the screen.
    static QPoint getPositionWithinBounds(QPoint drop, QSize screen);
    // The badge's place nearest `preferred` (its top-left corner) where it
    // lies on the screen and clear of every rectangle of `clear`, a gap
    // around each; `preferred` itself when there is no such place.
    static QPoint nearestFreePlace(QPoint preferred, QSize screen, const QList<QRect> &clear);

    // Widgets of the host the badge keeps clear of while the user has not
    // placed it (a news card's title, a screen's content): it takes the free
    // place nearest 70 % / 70 % of the window, worked out again whenever the
    // window or those widgets change their size, so it does not depend on
    // the window's size at the moment it was first drawn.
    void keepClearOf(const QList<QWidget *> &widgets);

    // Opens the chat window and scrolls it to its end after the next frame.
    void openChat();
    // Opens the chat window; after the next frame, when this badge and a
    // chat window are still shown, asks it to evaluate the photo at `path`.
    void analyzeImageWithAI(const QString &path);

    bool isChatOpen() const { return m_chatOpen; }
    ChatWindow *chatWindow() const { return m_chat; }
    QString attachedImage() const { return m_attachedImage; }
    // The badge's top-left corner in the window's coordinates, once drawn.
    std::optional<QPoint> position() const { return m_position; }
    // Where the badge is drawn now (it slides to its position), in the window's coordinates.
    QPoint badgeTopLeft() const;
    QWidget *badge() const;
    // Whether the i-th pulse has started (0, 400 and 800 ms after creation).
    bool pulseRunning(int i) const;
    double pulseScale(int i) const;
    QColor labelColor() const;

    // Covers the host again (after the host changed its size).
    void placeInParent();

Q_SIGNALS:
    void chatOpened();
    // The photo hand-over reached the chat window.
    void imageAnalysisRequested(const QString &path, const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class vx::assistant::AssistantBadge;
    QSize screenSize() const;
    QPoint toLocal(QPoint screenPoint) const;
    void setChatOpen(bool open);
    void closeChat();
    void moveBadgeTo(QPoint screenPoint, bool animated);
    void layoutContent();
    void updateMask();
    // From the badge's mouse handling.
    void beginDrag(QPoint grabOffset);
    void dragTo(QPoint globalPoint);
    void endDrag(QPoint globalPoint);
    void badgeClicked();

    QPoint initialPlace() const;

    bool m_chatOpen = false;
    // Set once the user dragged the badge or closed the chat: from then on
    // it stays where it was put.
    bool m_placedByUser = false;
    QList<QPointer<QWidget>> m_keepClear;
    std::optional<QPoint> m_position;
    QPoint m_shownAt; // where the badge is drawn, window coordinates
    QString m_attachedImage;
    QPoint m_grabOffset;

    vx::assistant::AssistantBadge *m_badge = nullptr;
    vx::assistant::AssistantBadge *m_dragCopy = nullptr;
    vx::assistant::PulsePanels *m_panels = nullptr;
    QPointer<ChatWindow> m_chat;
    QVariantAnimation *m_labelColor = nullptr;
    std::array<QVariantAnimation *, 3> m_waves{};
    QVariantAnimation *m_slide = nullptr;
};
