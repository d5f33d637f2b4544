/*
 * Runs the assistant's chat panel: it takes typed, spoken and picture questions, draws the
 * conversation as bubbles, and shows, speaks and stores the replies. The entry list is the
 * conversation itself; addUserMessage and addAIMessage keep it, the stored history and the bubbles
 * in step. Questions run as coroutines that may outlast the window, so they hold a guarded pointer
 * to it and give the answer to deliverReply, which can fall back to another open window or to the
 * stored history. redraw brings the user name, the picture preview and the loading bubble in line
 * with the fields.
 */
#include "news/chat_window.h"

#include <QAbstractTextDocumentLayout>
#include <cmath>
#include <QApplication>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/off_thread.h"
#include "core/prefs.h"
#include "news/chat_service.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/text_to_speech.h"
#include "platform/file_picker.h"
#include "platform/speech_to_text.h"
#include "platform/share_sheet.h"
#include "news/chat_pictures.h"
#include "ui/barrier_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

using vx::assistant::ChatEntry;
using vx::platform::Registry;

namespace chat_window_parts {

constexpr auto UsernameKey = "username";

QString prefKey(const char *key) { return QString::fromLatin1(key); }

// A reply drawn as runs of plain text: nothing in it is read as markup, so a
// reply can bring no links, pictures or layout of its own.
class FormattedText final : public QWidget {
public:
    // Each run is inserted with a complete character format of its own, so a bold run leaves no
    // trace on the plain one after it.
    FormattedText(const QList<vx::assistant::TextRun> &runs, QWidget *parent) : QWidget(parent)
    {
        // The bubble's layout already gives the padding; a document margin would add to it and to
        // each measured height.
        m_doc.setDocumentMargin(0);
        QTextCursor cursor(&m_doc);
        for (const auto &run : runs) {
            QTextCharFormat format;
            QFont font = this->font();
            font.setPixelSize(run.bold ? vx::assistant::BoldRunPixels : vx::assistant::PlainRunPixels);
            font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
            format.setFont(font);
            format.setForeground(Qt::white);
            cursor.insertText(run.text, format);
        }
        // The height depends on the width because the text wraps, and the size policy has to say
        // so as well as hasHeightForWidth.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString plainText() const { return m_doc.toPlainText(); }
    const QTextDocument &document() const { return m_doc; }

    bool hasHeightForWidth() const override { return true; }
    // The height is rounded up, so a fraction of a pixel never cuts off the last line: 37.2 gives
    // 38.
    int heightForWidth(int width) const override
    {
        m_doc.setTextWidth(width);
        return int(std::ceil(m_doc.size().height()));
    }
    // A text width of -1 lifts the wrapping, so the ideal width is that of the longest unbroken
    // line. One pixel is added as slack: 300.2 becomes 301, then 302. A short reply thus gets a
    // bubble as narrow as its text, while an ideal width of 900 is held to 520 and wraps.
    QSize sizeHint() const override
    {
        m_doc.setTextWidth(-1);
        const int ideal = int(std::ceil(m_doc.idealWidth())) + 1;
        const int width = std::min(ideal, 520);
        return {width, heightForWidth(width)};
    }
    // The height comes from heightForWidth at the width the layout gives;
    // the height a 40 px column would need is no minimum of the list.
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_doc.setTextWidth(width());
        m_doc.drawContents(&painter, QRectF(rect()));
    }

private:
    // Mutable because the const size queries set its text width. Each query and the painting set
    // the width they need first, so none depends on what another left behind.
    mutable QTextDocument m_doc;
};

QPushButton *smallTextButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #6B6B80; font-size: 11px; border: none; padding: 0 4px; }"
        "QPushButton:hover { color: #3D2FA8; }"));
    return button;
}

// Whether `path` names a file inside the program's temporary folder, once
// links and ".." are resolved: only those pictures are the assistant's own.
bool liesInTemporaryFolder(const QString &path)
{
    const auto paths = Registry::find<vx::platform::Paths>();
    if (!paths)
        return false;
    const QString folder = QFileInfo(paths->temporaryDir()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // A canonical path is empty for something that does not exist, so a missing file or folder
    // counts as outside. The added slash keeps out neighbours whose names merely begin alike: the
    // folder "/tmp/a" does not match "/tmp/ab/x.jpg".
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

// "Đang xử lý" beside a turning ring, over a running bar and what is done.
vx::ui::BarrierDialog *combiningDialog(QWidget *over)
{
    auto *dialog = new vx::ui::BarrierDialog(over);
    dialog->setObjectName(QStringLiteral("chatCombining"));
    // The user cannot close it while the work runs; pickSecondImage closes it on success and on
    // failure alike.
    dialog->setDismissible(false);
    // Closing also deletes the dialog, so whoever keeps it must hold a guarded pointer, as
    // pickSecondImage does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *ring = new vx::ui::BusyRing(20, dialog);
    ring->setObjectName(QStringLiteral("chatCombiningRing"));
    ring->setColor(QColor(0x5B, 0x4F, 0xCF));
    head->addWidget(ring);
    auto *title = new QLabel(QStringLiteral("Đang xử lý"), dialog);
    QFont font = title->font();
    font.setPixelSize(16);
    font.setBold(true);
    title->setFont(font);
    head->addWidget(title);
    head->addStretch(1);
    layout->addLayout(head);
    auto *bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("chatCombiningBar"));
    bar->setRange(0, 0); // running, without a share
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setMinimumWidth(260);
    layout->addWidget(bar);
    layout->addWidget(new QLabel(QStringLiteral("Đang kết hợp hai hình ảnh..."), dialog));
    return dialog;
}

// What the temporary folder keeps of the assistant's files once the
// conversation holds only `held`.
void removeUnheldFiles(const QList<ChatEntry> &held)
{
    const auto paths = Registry::find<vx::platform::Paths>();
    if (!paths)
        return;
    const int removed = vx::assistant::removeUnheldFiles(held, paths->temporaryDir());
    if (removed > 0)
        qCInfo(lcAssistant).noquote() << QStringLiteral("Removed %1 files the conversation no longer holds").arg(removed);
}

std::optional<QString> storedHistory()
{
    return vx::prefs::store().getString(prefKey(ChatWindow::HistoryKey));
}

QString pickFollowUp(const ChatWindow::Random &random)
{
    const QStringList texts = ChatWindow::followUps();
    // The draw is expected from 0 up to 1. With five texts, 0.5 gives int(2.5) = 2, the third
    // text. The clamp covers a source that returns exactly 1, which would otherwise give index 5,
    // one past the end.
    return texts.at(std::clamp(int(random() * texts.size()), 0, int(texts.size()) - 1));
}

} // namespace chat_window_parts

namespace cwp = chat_window_parts;

// One handle for the whole program, made at first use. A window adds itself in its constructor and
// removes itself in its destructor; deliverReply and checkAndClearHistory ask it for the window
// now open.
vx::assistant::ShownHandle<ChatWindow> &ChatWindow::chatWindowKey()
{
    static vx::assistant::ShownHandle<ChatWindow> handle;
    return handle;
}

QString ChatWindow::greeting()
{
    return QStringLiteral(
        "Xin chào! Tôi là trợ lý AI từ Lumora. Tôi có kiến thức về các mẫu robot khác nhau, cũng "
        "như sử dụng ứng dụng. Tôi sẽ rất vui lòng trả lời bất kỳ câu hỏi nào bạn bằng tiếng "
        "Việt. Bạn muốn biết thông tin gì? (bạn có thể nói chuyện với tôi)");
}
QString ChatWindow::notSignedIn()
{
    return QStringLiteral(
        "Xin lỗi, không thể xử lý yêu cầu vì chưa đăng nhập. Vui lòng đăng nhập và thử lại.");
}
QString ChatWindow::technicalTrouble()
{
    return QStringLiteral("Xin lỗi, tôi đang gặp sự cố kỹ thuật. Vui lòng thử lại sau.");
}
QString ChatWindow::pictureFailed()
{
    return QStringLiteral("Xin lỗi, có lỗi khi gửi ảnh. Vui lòng thử lại sau.");
}
QString ChatWindow::connectionFailed()
{
    return QStringLiteral("Xin lỗi, có lỗi xảy ra. Vui lòng kiểm tra kết nối mạng và thử lại.");
}
QStringList ChatWindow::followUps()
{
    return {QStringLiteral("Bạn có muốn hỏi thêm điều gì không?"),
            QStringLiteral("Còn vấn đề nào bạn muốn tìm hiểu thêm không?"),
            QStringLiteral("Bạn có câu hỏi nào khác không?"),
            QStringLiteral("Tôi có thể giúp gì thêm cho bạn không?"),
            QStringLiteral("Bạn cần biết thêm thông tin gì nữa không?")};
}
QString ChatWindow::copiedNotice() { return QStringLiteral("Đã sao chép tin nhắn"); }

// Builds the widgets from top to bottom, then the animation and timers, and loads the stored data
// last. That order is needed: loading inserts bubbles, redraws the labels and may add the
// greeting, all of which use the widgets made before. The random source is held by a shared
// pointer so that a running question can still draw from it when the window has gone.
ChatWindow::ChatWindow(std::function<void()> closeAction, QWidget *parent)
    : QWidget(parent), m_closeAction(std::move(closeAction)),
      m_random(std::make_shared<Random>([] { return QRandomGenerator::global()->generateDouble(); }))
{
    setObjectName(QStringLiteral("ChatWindow"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#ChatWindow { background: #FFFFFF; border-radius: 16px; border: 1px solid #D9D4F5; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(8);

    // Header: picture, title and user, close.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/assets/iconAI.png"))
                           .scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setFixedSize(30, 30);
    header->addWidget(picture);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("VX AI"), this);
    title->setObjectName(QStringLiteral("chatTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #2A2160;"));
    titles->addWidget(title);
    m_userLabel = vx::ui::plainLabel(QString(), this);
    m_userLabel->setObjectName(QStringLiteral("chatUser"));
    m_userLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: #6B6B80;"));
    titles->addWidget(m_userLabel);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("chatClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("font-size: 16px; color: #2A2160;"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
    });
    header->addWidget(close);
    column->addLayout(header);

    // Input: the field with attach and clear inside its right end.
    auto *field = new QWidget(this);
    field->setObjectName(QStringLiteral("chatField"));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(8, 4, 4, 4);
    fieldRow->setSpacing(2);
    m_input = new QPlainTextEdit(field);
    m_input->setObjectName(QStringLiteral("chatInput"));
    m_input->setPlaceholderText(QStringLiteral("Nhập tin nhắn của bạn..."));
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setTabChangesFocus(true);
    m_input->setStyleSheet(QStringLiteral("font-size: 14px; background: transparent;"));
    const int line = m_input->fontMetrics().lineSpacing();
    m_input->setMinimumHeight(line + 12);
    m_input->setMaximumHeight(line * 3 + 12);
    m_input->setFixedHeight(line + 12);
    // A plain text edit's document reports its height in lines, not pixels, wrapped lines
    // included. The field therefore grows with the text from one line to three and scrolls beyond
    // that. With a line spacing of 17, one line gives 29 pixels, two give 46, and three or more
    // give 63.
    connect(m_input->document(), &QTextDocument::contentsChanged, this, [this, line] {
        const int lines = std::clamp(int(m_input->document()->size().height()), 1, 3);
        m_input->setFixedHeight(line * lines + 12);
    });
    fieldRow->addWidget(m_input, 1);
    auto *attach = new QToolButton(field);
    attach->setObjectName(QStringLiteral("chatAttach"));
    attach->setText(QStringLiteral("📎"));
    attach->setAutoRaise(true);
    attach->setToolTip(QStringLiteral("Đính kèm ảnh"));
    connect(attach, &QToolButton::clicked, this, &ChatWindow::showImageSourceOptions);
    fieldRow->addWidget(attach, 0, Qt::AlignTop);
    auto *clear = new QToolButton(field);
    clear->setObjectName(QStringLiteral("chatClear"));
    clear->setText(QStringLiteral("🗑"));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("Xoá cuộc trò chuyện"));
    connect(clear, &QToolButton::clicked, this, &ChatWindow::clearChatHistory);
    fieldRow->addWidget(clear, 0, Qt::AlignTop);
    column->addWidget(field);

    // The selected picture, with its remove button and the picture actions.
    m_preview = new QWidget(this);
    m_preview->setObjectName(QStringLiteral("chatPreview"));
    auto *previewRow = new QHBoxLayout(m_preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    m_previewImage = new QLabel(m_preview);
    m_previewImage->setFixedSize(80, 80);
    m_previewImage->setAlignment(Qt::AlignCenter);
    m_previewImage->setStyleSheet(QStringLiteral("background: #F1EFFB; border-radius: 8px;"));
    previewRow->addWidget(m_previewImage);
    auto *remove = new QToolButton(m_preview);
    remove->setObjectName(QStringLiteral("chatRemoveImage"));
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    // This only drops the selection; the picture file itself stays where it is.
    connect(remove, &QToolButton::clicked, this, [this] {
        m_selectedImage.reset();
        redraw();
    });
    previewRow->addWidget(remove, 0, Qt::AlignTop);
    auto *pictureActions = new QVBoxLayout;
    auto *analyse = new QPushButton(QStringLiteral("Gửi ảnh để AI phân tích"), m_preview);
    analyse->setObjectName(QStringLiteral("chatAnalyse"));
    auto *compare = new QPushButton(QStringLiteral("So sánh trước sau"), m_preview);
    compare->setObjectName(QStringLiteral("chatCompare"));
    connect(analyse, &QPushButton::clicked, this, [this] { vx::detach(analyseImage()); });
    connect(compare, &QPushButton::clicked, this, [this] { vx::detach(pickSecondImage()); });
    pictureActions->addWidget(analyse);
    pictureActions->addWidget(compare);
    previewRow->addLayout(pictureActions);
    previewRow->addStretch(1);
    m_preview->hide();
    column->addWidget(m_preview);

    // Send and talk, 2 : 3.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *sendButton = new QPushButton(QStringLiteral("Gửi"), this);
    sendButton->setObjectName(QStringLiteral("chatSend"));
    sendButton->setCursor(Qt::PointingHandCursor);
    sendButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #5B4FCF; color: white; font-size: 14px; font-weight: bold;"
        " border: 2px solid transparent; border-radius: 18px; padding: 8px; }"));
    connect(sendButton, &QPushButton::clicked, this, &ChatWindow::sendMessage);
    buttons->addWidget(sendButton, 2);
    auto *talk = new QPushButton(QStringLiteral("Nói chuyện với AI"), this);
    talk->setObjectName(QStringLiteral("chatTalk"));
    buttons->addWidget(talk, 3);
    m_talk = talk;
    // m_talk has to be set before this call, which writes to it. While nothing is being recorded,
    // the value passed plays no part.
    styleTalkButton(0.2);
    // Held, not clicked: a short click does nothing.
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(400);
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        m_holding = true;
        vx::detach(startListening());
    });
    connect(talk, &QPushButton::pressed, m_holdTimer, qOverload<>(&QTimer::start));
    // A release after 150 ms finds the timer still running and stops it, so no recording ever
    // starts. A release after 900 ms finds m_holding set by the timer and ends the recording.
    // Clearing m_holding there makes each hold end once.
    connect(talk, &QPushButton::released, this, [this] {
        if (m_holdTimer->isActive()) {
            m_holdTimer->stop();
            return;
        }
        if (m_holding) {
            m_holding = false;
            vx::detach(stopListening());
        }
    });
    column->addLayout(buttons);

    // The conversation fills the rest.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("chatScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setObjectName(QStringLiteral("chatList"));
    m_list->setAttribute(Qt::WA_StyledBackground);
    m_list->setStyleSheet(QStringLiteral("#chatList { background: #FFFFFF; }"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(10);
    m_loadingBubble = new QLabel(m_list);
    m_loadingBubble->setObjectName(QStringLiteral("chatLoading"));
    m_loadingBubble->setTextFormat(Qt::PlainText);
    m_loadingBubble->setStyleSheet(QStringLiteral(
        "background: #5B4FCF; color: white; font-size: 16px; border-radius: 12px; padding: 8px 12px;"));
    m_loadingBubble->hide();
    // The loading bubble and the stretch after it must stay the last two items of this layout.
    // rebuildBubbles spares exactly two items, and appendBubble inserts in front of them, so
    // another fixed item here means changing both.
    m_listLayout->addWidget(m_loadingBubble, 0, Qt::AlignLeft);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

    field->setStyleSheet(QStringLiteral(
        "#chatField { border: 2px solid rgba(91, 79, 207, 0.4); border-radius: 14px; }"));
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.2);
    m_pulse->setEndValue(0.6);
    m_pulse->setDuration(1500);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // Each finished run turns round and starts again, so the value swings from 0.2 to 0.6 and
    // back, 1.5 seconds each way, for as long as the window lives.
    connect(m_pulse, &QVariantAnimation::finished, m_pulse, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    // One animation drives two things: the opacity of the field's border at all times and, during
    // a recording, the talk button as well.
    connect(m_pulse, &QVariantAnimation::valueChanged, field, [this, field](const QVariant &value) {
        field->setStyleSheet(QStringLiteral("#chatField { border: 2px solid rgba(91, 79, 207, %1);"
                                            " border-radius: 14px; }")
                                 .arg(value.toDouble(), 0, 'f', 2));
        if (m_listening)
            styleTalkButton(value.toDouble());
    });

    m_dotsTimer = new QTimer(this);
    m_dotsTimer->setInterval(vx::Delay::current().scaled(std::chrono::milliseconds(500)));
    // The timer ends itself on the first tick after loading is over, so setLoading does not have
    // to stop it. While loading, the count runs 0, 1, 2, 3 and back to 0.
    connect(m_dotsTimer, &QTimer::timeout, this, [this] {
        if (!m_loading) {
            m_dotsTimer->stop();
            return;
        }
        m_dotCount = (m_dotCount + 1) % 4;
        redraw();
    });

    chatWindowKey().add(this);
    loadChatHistory();
    loadUsername();
    m_pulse->start();
    initTts();
    vx::detach(initSpeech());
}

void ChatWindow::initTts()
{
    // Speech output is optional. Where none is registered the window stays silent; speak and the
    // destructor check for it in the same way.
    if (auto tts = Registry::find<vx::platform::TextToSpeech>())
        tts->setVoice({QStringLiteral("vi-VN"), SpeechRate, SpeechVolume, SpeechPitch});
}

QCoro::Task<> ChatWindow::initSpeech()
{
    const auto speech = Registry::find<vx::platform::SpeechToText>();
    if (!speech)
        co_return;
    // The window may be closed while the recogniser starts, so after the wait its members are
    // reached through this guarded pointer only.
    QPointer<ChatWindow> self(this);
    const bool ready = co_await speech->initialize();
    qCInfo(lcAssistant).noquote() << QStringLiteral("Speech status: ") + (ready ? "available" : "unavailable");
    if (self) {
        self->m_speechLocale = speech->systemLocale();
        self->redraw();
    }
}

QCoro::Task<> ChatWindow::startListening()
{
    if (m_listening)
        co_return;
    QPointer<ChatWindow> self(this);
    const auto speech = Registry::find<vx::platform::SpeechToText>();
    // Compared again after the wait: if 2 has become 3, stopListening ran in between. m_listening
    // could not show this, as it is still false while the recogniser starts.
    const int stopsBefore = m_stops;
    bool ready = false;
    if (speech)
        ready = co_await speech->initialize();
    if (!self)
        co_return;
    if (self->m_stops != stopsBefore) {
        // Released while the recogniser was starting: the release has run
        // already, so what started must stop again now.
        if (speech)
            speech->stop();
        co_return;
    }
    if (!ready) {
        qCWarning(lcAssistant).noquote() << "The user has denied the use of speech recognition.";
        co_return;
    }
    // From here on nothing waits, so the window cannot vanish before the end and its members may
    // be used directly. ready is true only when speech was found, so the call to listen needs no
    // further check.
    m_listening = true;
    m_talk->setText(QStringLiteral("Đang ghi âm..."));
    // Held: the pulse runs forwards from its low end and glows on the button.
    m_pulse->stop();
    m_pulse->setDirection(QAbstractAnimation::Forward);
    m_pulse->start();
    styleTalkButton(m_pulse->currentValue().toDouble());
    redraw();
    // The recogniser may call back at any later time. Words that come after the release are
    // dropped because m_listening is false by then, and words that come after the window has
    // closed are dropped by the guarded pointer.
    speech->listen(m_speechLocale, [self](const QString &words) {
        if (self && self->m_listening)
            self->m_input->setPlainText(words);
    });
}

// Ends the recording and sends what the field holds through send, as if it had been typed. The
// stop count goes up before anything else, so a startListening still waiting for the recogniser
// learns of the release.
QCoro::Task<> ChatWindow::stopListening()
{
    ++m_stops;
    if (const auto speech = Registry::find<vx::platform::SpeechToText>())
        speech->stop();
    // Cleared before the button is styled, because styleTalkButton chooses the idle look by this
    // flag.
    m_listening = false;
    m_talk->setText(QStringLiteral("Nói chuyện với AI"));
    m_pulse->setDirection(QAbstractAnimation::Backward);
    styleTalkButton(0.2);
    redraw();
    // Without a user name nothing is sent. The spoken words are cleared from the field and the
    // notice takes the place of a reply.
    if (m_username.isEmpty()) {
        m_input->clear();
        addAIMessage(notSignedIn());
        co_return;
    }
    QPointer<ChatWindow> self(this);
    co_await vx::Delay::current().wait(std::chrono::seconds(1));
    if (!self)
        co_return;
    // A spoken question is logged here and once more by the send.
    vx::detach(vx::assistant::logQuery(self->m_input->toPlainText(), self->m_username));
    co_await self->send();
}

// True only during the first 400 ms of a press, before the hold has turned into a recording.
bool ChatWindow::holdPending() const { return m_holdTimer->isActive(); }

// Idle, the button is a pale lilac; held, it turns red and breathes with the
// pulse (0.2 to 0.6 gives an opacity of 0.6 to 1).
void ChatWindow::styleTalkButton(double pulse)
{
    if (!m_listening) {
        m_talk->setStyleSheet(QStringLiteral(
            "QPushButton { background: #EDEAFB; color: #3D2FA8; font-size: 14px; font-weight: bold;"
            " border: 2px solid transparent; border-radius: 18px; padding: 8px; }"));
        return;
    }
    m_talk->setStyleSheet(QStringLiteral("QPushButton { background: rgba(229, 57, 53, %1); color: white;"
                                         " font-size: 14px; font-weight: bold; border: 2px solid transparent;"
                                         " border-radius: 18px; padding: 8px; }")
                              .arg(0.4 + pulse, 0, 'f', 2));
}

// Leaves the shared handle so that deliverReply can no longer be given this window, and silences a
// reply still being read out. Questions under way are not cancelled; they notice through their
// guarded pointers that the window has gone.
ChatWindow::~ChatWindow()
{
    chatWindowKey().remove(this);
    if (auto tts = Registry::find<vx::platform::TextToSpeech>())
        tts->stop();
}

// Takes 95% of the width and 80% of the height of the top-level window around it. When the chat is
// itself the top-level window there is nothing to measure, and 800 by 600 is used instead, which
// gives 760 by 480.
QSize ChatWindow::sizeHint() const
{
    const QWidget *screen = window() && window() != this ? window() : nullptr;
    const QSize area = screen ? screen->size() : QSize(800, 600);
    return {area.width() * 95 / 100, area.height() * 80 / 100};
}

// A readable history is only drawn, not spoken. An unreadable one leaves the conversation empty,
// and the stored text stays as it is until the next save replaces it.
void ChatWindow::loadChatHistory()
{
    const std::optional<QString> stored = cwp::storedHistory();
    // No stored value and a stored empty list are different cases. The first shows the greeting,
    // which addAIMessage also stores and speaks; the second, left by clearing, shows an empty
    // conversation.
    if (!stored) {
        addAIMessage(greeting());
        return;
    }
    const auto decoded = vx::assistant::decodeHistory(stored->toUtf8());
    if (!decoded)
        qCWarning(lcAssistant) << "Stored conversation unreadable; starting empty";
    m_entries = decoded.value_or(QList<ChatEntry>());
    rebuildBubbles();
    redraw();
}

// A missing name becomes an empty one, which send and stopListening take to mean that nobody is
// signed in and for which redraw hides the label.
void ChatWindow::loadUsername()
{
    m_username = vx::prefs::store().getString(cwp::prefKey(cwp::UsernameKey)).value_or(QString());
    redraw();
}

// Writes the whole conversation each time, not just the new entry. A failed write is logged and
// goes no further, so the conversation on screen carries on and the next save tries again with all
// of it.
void ChatWindow::saveChatHistory()
{
    try {
        vx::prefs::setString(cwp::prefKey(HistoryKey), QString::fromUtf8(vx::assistant::encodeHistory(m_entries)));
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error saving chat history: " + vx::describeError(std::current_exception());
    }
}

QString ChatWindow::messageText() const { return m_input->toPlainText(); }

void ChatWindow::setMessageText(const QString &text) { m_input->setPlainText(text); }

// Only the path is kept. The file is read again for each preview and once more when the question
// is sent, so it has to stay in place until then.
void ChatWindow::setImage(const QString &path)
{
    m_selectedImage = path;
    redraw();
}

// Empty unless an answer is awaited. A dot count of 2 adds ".." after the symbols, and a count of
// 0 adds nothing.
QString ChatWindow::loadingText() const
{
    return m_loading ? QStringLiteral("✨⚡🌟💫") + QString(m_dotCount, QLatin1Char('.')) : QString();
}

void ChatWindow::redraw()
{
    vx::ui::setPlainText(m_userLabel, m_username);
    m_userLabel->setVisible(!m_username.isEmpty());
    m_preview->setVisible(m_selectedImage.has_value());
    if (m_selectedImage) {
        QImageReader reader(*m_selectedImage);
        // Applies the orientation stored in the photo, so a picture taken with the camera turned
        // stands upright in the preview.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // A file that cannot be read gives an empty pixmap, which also clears the preview of the
        // picture selected before.
        m_previewImage->setPixmap(image.isNull() ? QPixmap()
                                                 : QPixmap::fromImage(image.scaled(
                                                       80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_loadingBubble->setVisible(m_loading);
    m_loadingBubble->setText(loadingText());
    Q_EMIT redrawn();
}

// Throws away the bubbles and draws them anew from m_entries. Loading and clearing use this
// because they replace the whole list; a single new entry goes through appendBubble alone.
void ChatWindow::rebuildBubbles()
{
    // Everything before the loading entry and the closing stretch is a bubble.
    while (m_listLayout->count() > 2) {
        // takeAt only takes the item out of the layout. The item and its widget then belong to the
        // caller, so both are deleted here.
        QLayoutItem *item = m_listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const ChatEntry &entry : m_entries)
        appendBubble(entry);
}

// Draws one entry as a row, with the bubble above its Copy and save buttons, the user's at the
// right and replies at the left. It changes neither m_entries nor the stored history; the caller
// sees to those.
void ChatWindow::appendBubble(const ChatEntry &entry)
{
    const bool user = entry.isUser();
    auto *row = new QWidget(m_list);
    row->setObjectName(user ? QStringLiteral("userEntry") : QStringLiteral("aiEntry"));
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);

    auto *bubble = new QWidget(row);
    bubble->setObjectName(QStringLiteral("bubble"));
    bubble->setAttribute(Qt::WA_StyledBackground);
    bubble->setStyleSheet(user ? QStringLiteral("#bubble { background: #EDEAFB; border-radius: 12px; }")
                               : QStringLiteral("#bubble { background: #5B4FCF; border-radius: 12px; }"));
    auto *inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(6);
    if (user) {
        if (entry.contains(QStringLiteral("image"))) {
            auto *thumb = new QLabel(bubble);
            thumb->setObjectName(QStringLiteral("entryImage"));
            thumb->setFixedSize(150, 150);
            QImageReader reader(entry.value(QStringLiteral("image")));
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            // Scaled until both sides reach at least 150, then cut to the square from the top left
            // corner: a 4000 by 3000 photo becomes 200 by 150 and keeps its left 150 columns. When
            // the file is gone or unreadable, the label stays as an empty square and the entry's
            // text still shows.
            if (!image.isNull())
                thumb->setPixmap(QPixmap::fromImage(
                    image.scaled(150, 150, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                        .copy(0, 0, 150, 150)));
            inner->addWidget(thumb, 0, Qt::AlignRight);
        }
        QLabel *text = vx::ui::plainLabel(entry.value(QStringLiteral("user")), bubble);
        text->setObjectName(QStringLiteral("entryText"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("font-size: 14px; color: #1E1A3A;"));
        inner->addWidget(text);
    } else {
        auto *text = new cwp::FormattedText(
            vx::assistant::buildFormattedText(entry.value(QStringLiteral("ai"))), bubble);
        text->setObjectName(QStringLiteral("entryText"));
        inner->addWidget(text);
    }
    bubble->setMaximumWidth(560);
    // Beside a stretch rather than aligned: only then does the layout give a
    // wrapped text the height its width needs.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (user)
        line->addStretch(1);
    line->addWidget(bubble);
    if (!user)
        line->addStretch(1);
    rowLayout->addLayout(line);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    if (user)
        actions->addStretch(1);
    auto *copy = cwp::smallTextButton(QStringLiteral("Copy"), row);
    copy->setObjectName(QStringLiteral("entryCopy"));
    // The button keeps its own copy of the entry, so it does not depend on m_entries staying
    // unchanged.
    connect(copy, &QPushButton::clicked, this, [this, entry] { copyEntry(entry); });
    actions->addWidget(copy);
    auto *save = cwp::smallTextButton(QStringLiteral("Lưu"), row);
    save->setObjectName(QStringLiteral("entrySave"));
    // Saves the whole conversation, not just the entry the button stands under.
    connect(save, &QPushButton::clicked, this, [this] { vx::detach(createAndSharePDF()); });
    actions->addWidget(save);
    if (!user)
        actions->addStretch(1);
    rowLayout->addLayout(actions);
    // Goes in just before the loading bubble and the stretch. With no bubbles yet the count is 2
    // and the row lands at index 0; with one bubble it is 3 and the row lands at index 1.
    m_listLayout->insertWidget(m_listLayout->count() - 2, row);
}

void ChatWindow::copyEntry(const ChatEntry &entry)
{
    if (auto clipboard = Registry::find<vx::platform::Clipboard>())
        clipboard->setText(entry.copyText());
    if (vx::Navigator *nav = vx::Navigator::of(this) ? vx::Navigator::of(this) : vx::Navigator::root())
        nav->showSnackBar(copiedNotice(), 1000);
}

// A press that reaches the window itself takes the keyboard focus from the child that has it, such
// as the input field. Focus outside this window is left alone.
void ChatWindow::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

// The entry joins m_entries before the save, since saveChatHistory writes that list. Scrolling
// comes last, when the new bubble is in the layout.
void ChatWindow::addUserMessage(const QString &text, const std::optional<QString> &image,
                                const std::optional<QString> &displayMessage)
{
    // With a picture the entry holds two texts: the one to show and the one sent. analyseImage
    // uses this to show a short title in place of its long prompt. Without a picture,
    // displayMessage has no effect.
    const ChatEntry entry = image ? ChatEntry::userWithImage(displayMessage.value_or(text), *image, text)
                                  : ChatEntry::user(text);
    m_entries.append(entry);
    saveChatHistory();
    appendBubble(entry);
    redraw();
    scrollToBottom();
}

// The greeting, the error texts and the follow-up questions come through here as well as real
// replies, so they too are stored with the conversation and read aloud.
void ChatWindow::addAIMessage(const QString &text)
{
    const ChatEntry entry = ChatEntry::ai(text);
    m_entries.append(entry);
    saveChatHistory();
    appendBubble(entry);
    redraw();
    scrollToBottom();
    speak(text);
}

void ChatWindow::speak(const QString &reply)
{
    if (auto tts = Registry::find<vx::platform::TextToSpeech>())
        tts->speak(vx::assistant::stripFormattingForTts(reply));
}

void ChatWindow::addFollowUpQuestion() { addAIMessage(cwp::pickFollowUp(*m_random)); }

// Starting a running timer would begin its interval again, so one that is already running keeps
// its beat.
void ChatWindow::animateLoadingDots()
{
    if (!m_dotsTimer->isActive())
        m_dotsTimer->start();
}

// Shows or hides the loading bubble. The dots begin to move once animateLoadingDots has started
// their timer, which should come after this call with true, as a tick that finds m_loading false
// stops the timer.
void ChatWindow::setLoading(bool loading)
{
    m_loading = loading;
    redraw();
}

void ChatWindow::scrollToBottom()
{
    // The scrolling waits until control is back in the event loop, so changes made in the same
    // step are in place first. The window may be gone by then, hence the guarded pointer.
    QPointer<ChatWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll)
            return;
        // Brings the layout up to date now; otherwise the bar's maximum could still be that of the
        // list without the new bubble.
        self->m_list->layout()->activate();
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        // Stops a scroll still under way, so that two animations do not pull the bar towards
        // different ends.
        if (self->m_scrollAnimation)
            self->m_scrollAnimation->stop();
        auto *animation = new QVariantAnimation(self);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->setDuration(300);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                         [bar](const QVariant &value) { bar->setValue(value.toInt()); });
        // The list may have grown during the 300 ms, so the bar finally goes to the maximum of
        // that moment rather than the one noted at the start.
        QObject::connect(animation, &QVariantAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
        self->m_scrollAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The picture files are deleted first, while the entries still name them, and the list is emptied
// after that. Only pictures inside the temporary folder go; a file the user picked from elsewhere
// stays. A file that cannot be deleted is logged and does not hold up the rest.
void ChatWindow::clearChatHistory()
{
    for (const ChatEntry &entry : std::as_const(m_entries)) {
        if (!entry.contains(QStringLiteral("image")))
            continue;
        const QString path = entry.value(QStringLiteral("image"));
        if (!cwp::liesInTemporaryFolder(path))
            continue;
        QFile file(path);
        if (!file.remove())
            qCWarning(lcAssistant).noquote() << "Error deleting image: " + file.errorString();
    }
    m_entries.clear();
    m_input->clear();
    m_selectedImage.reset();
    rebuildBubbles();
    redraw();
    saveChatHistory();
    // Nothing is held any more, so this also sweeps up files that no entry named, such as earlier
    // PDF exports.
    cwp::removeUnheldFiles({});
}

// Clears the conversation at the first call of a calendar day. Later calls on that day find
// today's date stored and return at once. With no date stored yet, the first call clears too.
void ChatWindow::checkAndClearHistory()
{
    const QString last = vx::prefs::store().getString(cwp::prefKey(LastClearKey)).value_or(QString());
    const QString today = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (last == today)
        return;
    try {
        // The history is written before the date. If this write throws, the date stays old and the
        // next call tries again; the other way round, the day would count as cleared without being
        // so.
        vx::prefs::setString(cwp::prefKey(HistoryKey), QStringLiteral("[]"));
        vx::prefs::setString(cwp::prefKey(LastClearKey), today);
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error clearing chat history: " + vx::describeError(std::current_exception());
    }
    // An open window has its own copy of the conversation in m_entries and would write it back
    // with the next message, so it has to be cleared as well.
    if (ChatWindow *shown = chatWindowKey().current())
        shown->clearChatHistory();
    else
        cwp::removeUnheldFiles({});
}

// Finds the reply a home in three steps: the window that asked, else the one now open, else the
// stored history. The window may therefore be null, and a question whose window was closed and
// opened again still gets its answer on screen.
void ChatWindow::deliverReply(QPointer<ChatWindow> window, const QString &text)
{
    if (!window)
        window = chatWindowKey().current();
    if (window) {
        window->addAIMessage(text);
        return;
    }
    // No window to show it: the reply still joins the stored conversation.
    QList<ChatEntry> entries;
    // With nothing stored, or a history that cannot be read, the list starts empty and the reply
    // becomes its only entry.
    if (const std::optional<QString> stored = cwp::storedHistory())
        entries = vx::assistant::decodeHistory(stored->toUtf8()).value_or(QList<ChatEntry>());
    entries.append(ChatEntry::ai(text));
    try {
        vx::prefs::setString(cwp::prefKey(HistoryKey), QString::fromUtf8(vx::assistant::encodeHistory(entries)));
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error saving chat history: " + vx::describeError(std::current_exception());
    }
}

void ChatWindow::sendMessage() { vx::detach(send()); }

// Sends the typed text, with the selected picture if there is one. The question is shown and the
// field emptied before the request starts. Failures from there on become an answer text, so the
// loading bubble goes away and each question gets some reply.
QCoro::Task<> ChatWindow::send()
{
    if (m_username.isEmpty()) {
        addAIMessage(notSignedIn());
        co_return;
    }
    const QString text = m_input->toPlainText().trimmed();
    // Copied here because the selection is cleared below, before the picture is read and sent.
    const std::optional<QString> picture = m_selectedImage;
    if (text.isEmpty() && !picture)
        co_return;

    vx::detach(vx::assistant::logQuery(text, m_username));
    addUserMessage(text, picture);
    m_input->clear();
    m_selectedImage.reset();
    setLoading(true);
    animateLoadingDots();

    // The waits below may outlast the window. After them the code uses only its own local copies,
    // this guarded pointer and the shared random source, never a member directly.
    QPointer<ChatWindow> self(this);
    const std::shared_ptr<Random> random = m_random;
    QString answer;
    bool drawFollowUp = false;
    try {
        const QString service = vx::assistant::chooseService();
        // For a text question, status 200 with a reply text gives that text, and any other status,
        // such as 503, gives the technical trouble message. Both may be followed by a follow-up
        // question.
        if (!picture) {
            const vx::http::Response response = co_await vx::assistant::generate(service, text);
            if (response.status == 200) {
                const std::optional<QString> reply = vx::assistant::responseText(response.body);
                // The throw ends in the outer catch below, so a 200 reply without the expected
                // text is answered with the connection message and brings no follow-up question.
                if (!reply)
                    throw vx::FormatError(QStringLiteral("no text \"response\" in the reply"));
                answer = *reply;
            } else {
                answer = technicalTrouble();
            }
            drawFollowUp = true;
        } else {
            QFile file(*picture);
            if (!file.open(QIODevice::ReadOnly))
                throw vx::Error(QStringLiteral("cannot read the picture: ") + file.errorString());
            const QByteArray jpeg = file.readAll();
            file.close();
            std::optional<vx::http::Response> response;
            // Catches network failures alone, so that they are answered with the picture message.
            // Anything else goes on to the outer catch and its connection message.
            try {
                response = co_await vx::assistant::generateWithImage(service, text, jpeg);
            } catch (const vx::NetworkError &error) {
                qCWarning(lcAssistant).noquote() << "Error sending image: " + error.message();
            }
            if (!response) {
                answer = pictureFailed();
            } else if (response->status != 200) {
                qCWarning(lcAssistant).noquote()
                    << QStringLiteral("Picture request answered %1: ").arg(response->status)
                           + QString::fromUtf8(response->body.left(2000));
                answer = technicalTrouble();
            } else {
                // Unlike the text question, a 200 reply without usable text does not throw here;
                // it gives the picture message.
                answer = vx::assistant::responseText(response->body).value_or(pictureFailed());
            }
            drawFollowUp = true;
        }
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error in _sendMessage: " + vx::describeError(std::current_exception());
        answer = connectionFailed();
        drawFollowUp = false;
    }
    // The loading bubble goes before the answer is added, so the two are not shown together.
    if (self)
        self->setLoading(false);
    deliverReply(self, answer);
    // Roughly one answer in five is followed by a further question: a draw of 0.13 asks, a draw of
    // 0.5 does not. The draw is made only when a follow-up is allowed. If the window has gone, the
    // question takes the same way as the answer.
    if (drawFollowUp && (*random)() < 0.2) {
        if (self)
            self->addFollowUpQuestion();
        else
            deliverReply(self, cwp::pickFollowUp(*random));
    }
}

QString ChatWindow::evaluationPrompt()
{
    return QStringLiteral(
        "Trả lời ngắn gọn: đánh giá việc chụp hình, chất lượng vệ sinh trong ảnh, tập trung vào đối tượng chính "
        "nhất (nếu chưa tốt thì mô tả vị trí nào trong ảnh). Đánh giá tổng quan trên hệ 10 điểm, nếu dưới 7 điểm thì "
        "gợi ý loại hoá chất trong danh sách đang có, hoặc máy móc chuyên sâu để xử lý. và gợi ý ngắn gọn về việc làm "
        "tiếp theo nếu tôi là người quản lý dịch vụ vệ sinh (không phải quản lý toà nhà hay nhân viên kỹ thuật) ở đây "
        "hoặc nếu hình ảnh không rõ ràng được là chụp gì thì mô tả cách chụp tốt hơn.");
}

// The prompt says that left is before and right is after. This has to agree with pickSecondImage,
// which passes the photo selected first as the left half of the joined picture.
QString ChatWindow::comparisonPrompt()
{
    return QStringLiteral("So sánh chất lượng vệ sinh trước và sau trong ảnh này trên thang điểm 10, nếu dưới 7 điểm "
                          "thì gợi ý hoá chất/ máy móc từ danh sách để xử lý. Bên trái là trước, bên phải là sau.");
}

// Looks only for the navigator this window belongs to; without one, the notice is not shown.
void ChatWindow::notice(const QString &text)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text);
}

void ChatWindow::showImageSourceOptions()
{
    auto *sheet = new vx::ui::BottomSheet(window());
    sheet->setObjectName(QStringLiteral("chatImageSource"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeightRange(0.25, 0.2, 0.4);
    auto *library = new QPushButton(QStringLiteral("Chọn từ thư viện"), sheet);
    library->setObjectName(QStringLiteral("chatPickLibrary"));
    auto *line = new QFrame(sheet);
    line->setFrameShape(QFrame::HLine);
    auto *clipboard = new QPushButton(QStringLiteral("Dán từ clipboard"), sheet);
    clipboard->setObjectName(QStringLiteral("chatPickClipboard"));
    for (QPushButton *b : {library, clipboard})
        b->setFlat(true);
    sheet->body()->addWidget(library);
    sheet->body()->addWidget(line);
    sheet->body()->addWidget(clipboard);
    sheet->body()->addStretch();
    // The sheet belongs to the top-level window, not to the chat, so it can still be open when the
    // chat has gone. Each button therefore closes the sheet first and then checks that the chat is
    // there.
    QPointer<ChatWindow> self(this);
    connect(library, &QPushButton::clicked, sheet, [sheet, self] {
        sheet->close();
        if (self)
            vx::detach(self->pickImage());
    });
    connect(clipboard, &QPushButton::clicked, sheet, [sheet, self] {
        sheet->close();
        if (self)
            self->getImageFromClipboard();
    });
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(sheet);
    else
        sheet->show();
}

QCoro::Task<> ChatWindow::pickImage()
{
    QPointer<ChatWindow> self(this);
    try {
        auto &picker = Registry::get<vx::platform::FilePicker>();
        vx::platform::FilePicker::ImageRequest request;
        // Without limits the answer is the user's own file, which the
        // conversation may show for as long as it holds it.
        const std::optional<vx::platform::PickedImage> picked = co_await picker.pickImage(request);
        // When the user cancels, nothing is picked and an earlier selection stays as it was.
        if (self && picked)
            self->setImage(picked->path());
    } catch (...) {
        qCWarning(lcAssistant).noquote() << "Error picking image: " + vx::describeError(std::current_exception());
    }
}

void ChatWindow::getImageFromClipboard()
{
    notice(QStringLiteral("Kiểm tra clipboard..."));
    const auto clipboard = Registry::find<vx::platform::Clipboard>();
    if (!clipboard) {
        qCWarning(lcAssistant).noquote() << "Error getting image from clipboard: no clipboard";
        notice(QStringLiteral("Không thể truy cập clipboard"));
        return;
    }
    // What counts is a file path in the clipboard's text. Picture data copied from another program
    // is not looked at and ends in the "not found" notice.
    if (const std::optional<QString> picture = vx::assistant::clipboardPicture(clipboard->text())) {
        setImage(*picture);
        notice(QStringLiteral("Đã tìm thấy ảnh trong clipboard"));
    } else {
        notice(QStringLiteral("Không tìm thấy ảnh trong clipboard"));
    }
}

// Gives the text to show and whether it is a real reply. Status 200 with a text gives that text
// and true; 200 without one, another status or a network failure gives an error text and false. A
// missing service address or an unreadable file throws, so callers need a catch of their own. No
// member is touched here, so a window that closes during the request does no harm.
QCoro::Task<std::pair<QString, bool>> ChatWindow::askAboutPicture(QString picture, QString prompt)
{
    const QString service = vx::assistant::chooseService();
    QFile file(picture);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("cannot read the picture: ") + file.errorString());
    const QByteArray jpeg = file.readAll();
    file.close();
    qCInfo(lcAssistant).noquote() << QStringLiteral("Sending image to %1/generate_with_image (%2 bytes)")
                                         .arg(service)
                                         .arg(jpeg.size());
    std::optional<vx::http::Response> response;
    try {
        response = co_await vx::assistant::generateWithImage(service, prompt, jpeg);
    } catch (const vx::NetworkError &error) {
        qCWarning(lcAssistant).noquote() << "Error sending image: " + error.message();
    }
    // Still empty only when the network failure above was caught.
    if (!response)
        co_return std::pair{pictureFailed(), false};
    qCInfo(lcAssistant).noquote() << QStringLiteral("Image reply %1: ").arg(response->status)
            + QString::fromUtf8(response->body.left(2000));
    if (response->status != 200)
        co_return std::pair{technicalTrouble(), false};
    const std::optional<QString> reply = vx::assistant::responseText(response->body);
    if (!reply)
        co_return std::pair{pictureFailed(), false};
    co_return std::pair{*reply, true};
}

// Asks for a rating of the selected picture and ignores what is typed in the field, which is
// cleared. With no picture selected nothing happens.
QCoro::Task<> ChatWindow::analyseImage()
{
    if (!m_selectedImage)
        co_return;
    const QString picture = *m_selectedImage;
    // The bubble shows the short title, while the long prompt is kept in the entry as the text
    // that was sent.
    addUserMessage(evaluationPrompt(), picture, QStringLiteral("Đánh giá hình ảnh"));
    m_input->clear();
    m_selectedImage.reset();
    setLoading(true);
    animateLoadingDots();
    QPointer<ChatWindow> self(this);
    const std::shared_ptr<Random> random = m_random;
    QString answer;
    bool granted = false;
    try {
        const QString prompt = evaluationPrompt();
        const std::pair<QString, bool> reply = co_await askAboutPicture(picture, prompt);
        answer = reply.first;
        granted = reply.second;
    } catch (...) {
        qCWarning(lcAssistant).noquote()
            << "Error in _processImageMessage: " + vx::describeError(std::current_exception());
        answer = connectionFailed();
    }
    if (self)
        self->setLoading(false);
    deliverReply(self, answer);
    // A follow-up question comes only after a real reply, never after an error text, and then at
    // the same one in five as in send.
    if (granted && (*random)() < 0.2) {
        if (self)
            self->addFollowUpQuestion();
        else
            deliverReply(self, cwp::pickFollowUp(*random));
    }
}

// Joins the selected photo with a second one into a single picture and asks about that. The work
// falls into two halves with their own error handling: until the question is in the conversation a
// failure gives only a notice, and after that it has to give an answer.
QCoro::Task<> ChatWindow::pickSecondImage()
{
    if (!m_selectedImage) {
        notice(QStringLiteral("Vui lòng chọn ảnh đầu tiên trước khi so sánh"));
        co_return;
    }
    const QString first = *m_selectedImage;
    QPointer<ChatWindow> self(this);
    // The dialog deletes itself when closed, so it is checked before each use after a wait.
    QPointer<vx::ui::BarrierDialog> progress;
    QString combined;
    try {
        auto &picker = Registry::get<vx::platform::FilePicker>();
        vx::platform::FilePicker::ImageRequest request;
        // Read into the joined picture below; the handle keeps a copy the
        // picker made until then.
        const std::optional<vx::platform::PickedImage> second = co_await picker.pickImage(request);
        // Cancelling the picker changes nothing: the first photo stays selected and can be
        // compared again.
        if (!self || !second)
            co_return;
        progress = cwp::combiningDialog(self->window());
        if (vx::Navigator *nav = vx::Navigator::of(self))
            nav->showDialog(progress);
        else
            progress->show();
        const QString folder = Registry::get<vx::platform::Paths>().temporaryDir();
        combined = vx::assistant::combinedPicturePath(folder);
        // Decoding and scaling two camera photos takes a while: on a worker,
        // so the dialog keeps turning.
        const QString secondPhoto = second->path();
        // Runs on another thread, so it takes its own copies of the three paths and touches
        // neither the window nor any widget.
        auto combine = [first, secondPhoto, combined] {
            vx::assistant::writeCombinedImage(first, secondPhoto, combined);
        };
        QCoro::Task<> combining = vx::runOffThread(std::move(combine));
        co_await std::move(combining);
        // Closed before the check on the chat window, since the dialog lies over the top-level
        // window and would otherwise stay there when the chat has gone.
        if (progress)
            progress->accept();
        if (!self)
            co_return;
        // The entry names the joined picture, not the two photos, so the bubble shows what was
        // sent and the file stays held by the conversation.
        self->addUserMessage(comparisonPrompt(), combined, QStringLiteral("Đánh giá trước sau"));
        self->setLoading(true);
        self->m_selectedImage.reset();
        self->redraw();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        // The dialog cannot be dismissed by the user, so the failure path has to close it too. It
        // is null when the failure came before it was made.
        if (progress)
            progress->accept();
        if (self)
            self->notice(QStringLiteral("Có lỗi xảy ra: ") + error);
        co_return;
    }
    QString answer;
    try {
        const QString prompt = comparisonPrompt();
        const std::pair<QString, bool> reply = co_await askAboutPicture(combined, prompt);
        answer = reply.first;
    } catch (...) {
        qCWarning(lcAssistant).noquote() << "Error comparing images: " + vx::describeError(std::current_exception());
        // The question is already on screen here, so the failure is given as a reply rather than a
        // passing notice.
        answer = pictureFailed();
    }
    if (self)
        self->setLoading(false);
    deliverReply(self, answer);
}

// The entries are read before the first wait, and no member is used after it, so the window may
// close while the share sheet is open. A failure to write or share is only logged.
QCoro::Task<> ChatWindow::createAndSharePDF()
{
    try {
        const QString path = vx::assistant::writeChatPdf(m_entries);
        auto &share = Registry::get<vx::platform::ShareSheet>();
        const QStringList files{path};
        const QString text = QStringLiteral("VX AI Chat History");
        const QString subject = QStringLiteral("Chat with VX AI");
        co_await share.share(files, text, subject);
    } catch (...) {
        qCWarning(lcAssistant).noquote() << "Error creating PDF: " + vx::describeError(std::current_exception());
    }
}
