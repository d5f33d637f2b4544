#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

// The floating assistant icon. The one mounted (the last one made that still
// exists) is reachable through global(), so other screens can hand it work.
// The chat window itself arrives with the assistant; until then opening the
// chat marks it open and announces what was asked.
class FloatingDraggableIcon final : public QWidget {
    Q_OBJECT
public:
    // The request sent with a photo to evaluate.
    static QString imageAnalysisRequest();

    explicit FloatingDraggableIcon(QWidget *parent = nullptr);
    ~FloatingDraggableIcon() override;

    static FloatingDraggableIcon *global();

    // Opens the chat over the screen. Never fails.
    void openChat();
    // Opens the chat and asks the assistant to evaluate the photo at `path`
    // (a file already on disk). Returns at once.
    void analyzeImageWithAI(const QString &path);

    bool isChatOpen() const { return m_chatOpen; }
    QString attachedImage() const { return m_attachedImage; }

    // Keeps the icon inside its parent: at its bottom-right corner until the
    // user drags it elsewhere.
    void placeInParent();

Q_SIGNALS:
    void chatOpened();
    void imageAnalysisRequested(const QString &path, const QString &message);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static QPointer<FloatingDraggableIcon> &globalSlot();

    bool m_chatOpen = false;
    QString m_attachedImage;
    QPoint m_pressOffset;
    QPoint m_pressAt;
    bool m_dragging = false;
    bool m_moved = false; // dragged by the user: no longer follows the corner
};
