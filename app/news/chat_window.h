#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "news/chat_entry.h"
#include "news/shown_handle.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

// The assistant's conversation panel: the user asks in text (or with a
// photo), one of the text-generation services answers, every reply is read
// aloud, and the whole conversation lives on in the preferences.
class ChatWindow final : public QWidget {
    Q_OBJECT
public:
    // A number in [0, 1): the follow-up draws (tests fix it).
    using Random = std::function<double()>;

    // Preference keys.
    static constexpr auto HistoryKey = "chat_history";
    static constexpr auto LastClearKey = "last_clear_date";

    ChatWindow(std::function<void()> closeAction, QWidget *parent = nullptr);
    ~ChatWindow() override;

    // The chat window that is shown on top, if any.
    static vx::assistant::ShownHandle<ChatWindow> &chatWindowKey();

    // The daily clearing: on a day other than the last clearing's, the stored
    // conversation (and the shown window's) is emptied.
    static void checkAndClearHistory();

    // What other components call through the handle.
    void scrollToBottom();
    void clearChatHistory();
    void setMessageText(const QString &text);
    void setImage(const QString &path);
    // Sends what is in the input; returns at once.
    void sendMessage();
    // The same, finishing when the reply (or failure) has been added.
    QCoro::Task<> send();

    void setRandom(Random random) { *m_random = std::move(random); }

    // The picture actions: the attach sheet's two entries, the evaluation of
    // the selected photo, the before/after comparison, and the export.
    QCoro::Task<> pickImage();
    void getImageFromClipboard();
    QCoro::Task<> analyseImage();
    QCoro::Task<> pickSecondImage();
    QCoro::Task<> createAndSharePDF();
    void showImageSourceOptions();

    // Dictation: the talk button held starts listening, released stops it
    // and (signed in) sends the recognised text a second later.
    QCoro::Task<> startListening();
    QCoro::Task<> stopListening();
    bool isListening() const { return m_listening; }
    // A press of the talk button that has not yet become a hold.
    bool holdPending() const;
    QString speechLocale() const { return m_speechLocale; }
    // The voice replies are read in.
    static constexpr double SpeechRate = 0.6;
    static constexpr double SpeechVolume = 1.1;
    static constexpr double SpeechPitch = 1.0;

    static QString evaluationPrompt();
    static QString comparisonPrompt();

    QList<vx::assistant::ChatEntry> conversation() const { return m_entries; }
    QString username() const { return m_username; }
    QString messageText() const;
    std::optional<QString> selectedImage() const { return m_selectedImage; }
    bool isLoading() const { return m_loading; }
    // The loading entry's text while loading; empty otherwise.
    QString loadingText() const;
    QSize sizeHint() const override;

    // The texts shown to the user.
    static QString greeting();
    static QString notSignedIn();
    static QString technicalTrouble();
    static QString pictureFailed();
    static QString connectionFailed();
    static QStringList followUps();
    static QString copiedNotice();

Q_SIGNALS:
    // A redraw of the conversation or the input area.
    void redrawn();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void loadChatHistory();
    void loadUsername();
    void saveChatHistory();
    void addUserMessage(const QString &text, const std::optional<QString> &image,
                        const std::optional<QString> &displayMessage = std::nullopt);
    void addAIMessage(const QString &text);
    void addFollowUpQuestion();
    void speak(const QString &reply);
    void animateLoadingDots();
    void redraw();
    void styleTalkButton(double pulse);
    void appendBubble(const vx::assistant::ChatEntry &entry);
    void rebuildBubbles();
    void copyEntry(const vx::assistant::ChatEntry &entry);
    void setLoading(bool loading);
    void notice(const QString &text);
    void initTts();
    QCoro::Task<> initSpeech();
    // One picture request as the picture actions send it; the reply's text,
    // the trouble text or the picture failure, and whether it was a 200.
    static QCoro::Task<std::pair<QString, bool>> askAboutPicture(QString picture, QString prompt);

    // Delivers a reply whose window may have gone meanwhile: to this window,
    // else to the one shown now, else straight into the stored conversation.
    static void deliverReply(QPointer<ChatWindow> window, const QString &text);

    std::function<void()> m_closeAction;
    QList<vx::assistant::ChatEntry> m_entries;
    QString m_username;
    std::optional<QString> m_selectedImage;
    bool m_loading = false;
    int m_dotCount = 0;
    std::shared_ptr<Random> m_random;

    bool m_listening = false;
    bool m_holding = false;
    // Releases so far: a start that sees this change while it waits for the
    // recogniser was released before it could listen.
    int m_stops = 0;
    QString m_speechLocale;
    QPushButton *m_talk = nullptr;
    QTimer *m_holdTimer = nullptr;

    QLabel *m_userLabel = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_previewImage = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_loadingBubble = nullptr;
    QTimer *m_dotsTimer = nullptr;
    QVariantAnimation *m_pulse = nullptr;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
