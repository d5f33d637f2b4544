#pragma once

#include <QWidget>

class ChatWindow;

// The page of the home screen's "VX AI" tab: the chat window centred on a
// diagonal gradient.
class VXAIScreen final : public QWidget {
    Q_OBJECT
public:
    explicit VXAIScreen(QWidget *parent = nullptr);

    ChatWindow *chatWindow() const { return m_chat; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void closeChat();

    ChatWindow *m_chat = nullptr;
};
