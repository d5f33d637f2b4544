/*
 * Drives real chat windows against a backend that records requests and answers as told, and checks
 * what is sent, shown, spoken and stored. Preferences and replies are set up before a window opens
 * or sends, because a window reads its history on opening. The windows share the "chat_history"
 * preference, so what one stores the next one opens with. Later tests cover closing during a
 * request, clearing with its file deletion, and scrolling to the last entry.
 */
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "news/assistant_fixture.h"
#include "news/vxai_screen.h"
#include "news/chat_pictures.h"
#include "core/export_folder.h"

using namespace vx::test;
using vx::assistant::ChatEntry;

namespace {

// The window is held by pointer so that a test can close it early with reset() and go on to look
// at the store or open another one.
struct OpenChat {
    std::unique_ptr<ChatWindow> window;
    int closed = 0;
};

// A window of its own (not through the icon), 600 × 700, shown.
OpenChat openChatWindow()
{
    OpenChat chat;
    chat.window = std::make_unique<ChatWindow>([&closed = chat.closed] { ++closed; });
    chat.window->resize(600, 700);
    chat.window->show();
    return chat;
}

QJsonObject chatJsonBody(const RecordedRequest &r) { return QJsonDocument::fromJson(r.body).object(); }

} // namespace

TEST_F(AssistantTest, FirstOpeningGreetsOnceAndATypedQuestionIsAnswered)
{
    serve("generate", Reply::json(R"({"response":"**Chào abc!** Đây là *câu trả lời*","model":"x"})"));
    auto chat = openChatWindow();
    ChatWindow &w = *chat.window;
    // This test stores no history beforehand, and that is what brings the greeting; a stored "[]"
    // opens silently. The greeting is written to the store at once, before anything is typed.
    ASSERT_EQ(w.conversation(), (QList<ChatEntry>{aiEntry(ChatWindow::greeting())}));
    EXPECT_EQ(storedHistory(), QString::fromUtf8(vx::assistant::encodeHistory(w.conversation())));
    EXPECT_EQ(w.findChild<QLabel *>("chatUser")->text(), "abc");

    // The blanks and the newline around the question must be trimmed: both the log and the prompt
    // below carry the bare text.
    w.setMessageText("  Robot nào lau kính tốt?  \n");
    w.setRandom([] { return 0.5; }); // no follow-up
    await(w.send());

    // The log request is polled for, since it need not have arrived by the time send() completes.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 1; }));
    const auto logs = backend.requestsTo("/aichat");
    EXPECT_EQ(logs[0].body, R"({"text":"Robot nào lau kính tốt?","username":"abc"})");
    EXPECT_EQ(logs[0].header("Content-Type"), "application/json");
    const auto asks = serviceRequests("generate");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks[0].body, R"({"prompt":"Robot nào lau kính tốt?"})");
    EXPECT_EQ(asks[0].header("Content-Type"), "application/json");

    const QString reply = "**Chào abc!** Đây là *câu trả lời*";
    const QList<ChatEntry> expected{aiEntry(ChatWindow::greeting()), ChatEntry::user("Robot nào lau kính tốt?"),
                                    aiEntry(reply)};
    EXPECT_EQ(w.conversation(), expected);
    // The stars around "câu trả lời" do not work as a pair: the first takes "câu" up to the space,
    // and the last has nothing after it and leaves an empty tag pair.
    EXPECT_EQ(w.conversation().last().value("ai"), "<b>Chào abc!</b> Đây là <b>câu</b> trả lời<b></b>");
    EXPECT_EQ(storedHistory(), QString::fromUtf8(vx::assistant::encodeHistory(expected)));
    // Speech is handed the reply as received, stars included, not the tagged text.
    EXPECT_EQ(tts->spoken, (QStringList{ChatWindow::greeting(), reply}));
    EXPECT_FALSE(w.isLoading());
    EXPECT_TRUE(w.messageText().isEmpty());

    // Reopened: the stored conversation, and no second greeting.
    chat.window.reset();
    // Closing the window must stop speech that may still be running.
    EXPECT_GE(tts->stops, 1);
    auto again = openChatWindow();
    EXPECT_EQ(again.window->conversation(), expected);
    // Still the two from the first window: reopening does not read the old conversation aloud.
    EXPECT_EQ(tts->spoken.size(), 2);
}

TEST_F(AssistantTest, ServiceAnswersBecomeTheirEntriesAndFollowUpsAreDrawn)
{
    // One fixed value serves both draws, so 0.1 and 0.19 expect the same phrase. Since 0.19 brings
    // a follow-up and 0.5 does not, the limit lies between them. The rows with 0.0 show that a
    // failed exchange adds none however low the draw.
    const struct {
        const char *name;
        Reply reply;
        double draw; // the follow-up draw (and the pick among the five)
        QStringList added;
    } cases[] = {
        {"200", Reply::json(R"({"response":"Được"})"), 0.5, {"Được"}},
        {"200, follow-up", Reply::json(R"({"response":"Được"})"), 0.1, {"Được", "Bạn có muốn hỏi thêm điều gì không?"}},
        {"500", Reply::json(R"({"error":"x"})", 500), 0.5, {ChatWindow::technicalTrouble()}},
        {"500, follow-up", Reply::json("oops", 500), 0.19, {ChatWindow::technicalTrouble(), "Bạn có muốn hỏi thêm điều gì không?"}},
        // An unusable 200 is a failed exchange: no follow-up even on a low draw.
        {"200 without response", Reply::json(R"({"answer":"x"})"), 0.0, {ChatWindow::connectionFailed()}},
        {"200 response not text", Reply::json(R"({"response":7})"), 0.0, {ChatWindow::connectionFailed()}},
        {"200 not JSON", Reply::text("xin chào"), 0.0, {ChatWindow::connectionFailed()}},
    };
    // A stored "[]" is a readable, empty conversation, so no greeting is added or spoken that
    // would upset the lists compared below.
    prefs().setString("chat_history", "[]");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve("generate", c.reply);
        tts->spoken.clear();
        auto chat = openChatWindow();
        chat.window->setRandom([d = c.draw] { return d; });
        // The store carries over from case to case, so a later window opens with the earlier
        // entries; only what lies past this count belongs to the current case.
        const int before = int(chat.window->conversation().size());
        chat.window->setMessageText("Hỏi");
        await(chat.window->send());
        // Skipping one more than the earlier count leaves out the user's own "Hỏi". The raw text
        // is collected because "ai" holds the tagged form.
        QStringList added;
        for (const auto &e : chat.window->conversation().mid(before + 1))
            added << e.value("raw_text");
        EXPECT_EQ(added, c.added);
        // Failure notices and follow-ups are spoken too, in the order in which they are added.
        EXPECT_EQ(tts->spoken, c.added);
        EXPECT_FALSE(chat.window->isLoading());
        EXPECT_EQ(storedHistory(), QString::fromUtf8(vx::assistant::encodeHistory(chat.window->conversation())));
    }
}

TEST_F(AssistantTest, APictureGoesAsMultipartAndItsFailuresHaveTheirOwnText)
{
    const QString photo = QDir(root()).filePath("pick.jpg");
    const QByteArray bytes = writeJpeg(photo);
    const struct {
        const char *name;
        Reply reply;
        QString added;
    } cases[] = {
        {"200", Reply::json(R"({"response":"Sạch, **8/10**"})"), "Sạch, **8/10**"},
        {"500", Reply::json("busy", 500), ChatWindow::technicalTrouble()},
        // Unlike a text question, an unusable picture reply still draws a follow-up.
        {"200 without response", Reply::json(R"({"result":"x"})"), ChatWindow::pictureFailed()},
    };
    prefs().setString("chat_history", "[]");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded requests pile up over the loop; without this the counts of exactly one below
        // would fail from the second case on.
        backend.clearRequests();
        serve("generate_with_image", c.reply);
        auto chat = openChatWindow();
        // The lowest draw makes a follow-up due in each row, so every case adds three entries: the
        // picture, the answer or notice, and the follow-up.
        chat.window->setRandom([] { return 0.0; });
        chat.window->setImage(photo);
        const int before = int(chat.window->conversation().size());
        await(chat.window->send());

        const auto sent = serviceRequests("generate_with_image");
        ASSERT_EQ(sent.size(), 1);
        // The boundary is left open here; only the start of the header is fixed.
        EXPECT_TRUE(sent[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
        ASSERT_EQ(sent[0].parts.size(), 2);
        EXPECT_EQ(sent[0].parts[0].name, "file");
        // The part goes under a fixed name, although the picked file is called pick.jpg.
        EXPECT_EQ(sent[0].parts[0].filename, "image.jpg");
        EXPECT_EQ(sent[0].parts[0].contentType, "image/jpeg");
        EXPECT_EQ(sent[0].parts[0].content, bytes);
        EXPECT_EQ(sent[0].parts[1].name, "prompt");
        EXPECT_EQ(sent[0].parts[1].content, ""); // an empty input goes as an empty prompt
        // Logged even without text.
        ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 1; }));
        EXPECT_EQ(chatJsonBody(backend.requestsTo("/aichat")[0])["text"].toString(), "");

        const auto added = chat.window->conversation().mid(before);
        ASSERT_EQ(added.size(), 3);
        // The entry keeps the path of the picked file itself, and an empty original message since
        // nothing was typed.
        EXPECT_EQ(added[0], ChatEntry::userWithImage("", photo, ""));
        EXPECT_EQ(added[1].value("raw_text"), c.added);
        EXPECT_EQ(added[2].value("raw_text"), ChatWindow::followUps().first());
        // The selection is dropped after a failure as well as a success, so the next message does
        // not carry the picture again.
        EXPECT_FALSE(chat.window->selectedImage().has_value());
    }

    // A picture that cannot be read ends as any other failure: no follow-up.
    backend.clearRequests();
    auto chat = openChatWindow();
    chat.window->setRandom([] { return 0.0; });
    // This file is never created, so the attempt ends before any request is made. The notice is
    // the general one, not pictureFailed(), and it stays the last entry even with a draw of 0.0.
    chat.window->setImage(QDir(root()).filePath("missing.jpg"));
    chat.window->setMessageText("xem ảnh");
    await(chat.window->send());
    EXPECT_EQ(chat.window->conversation().last().value("raw_text"), ChatWindow::connectionFailed());
    EXPECT_TRUE(serviceRequests("generate_with_image").isEmpty());
}

TEST_F(AssistantTest, SlowServicesAreGivenUpAtTheirLimits)
{
    // 30 s and 120 s become 300 ms and 1.2 s; the answers come far later.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
    serve("generate", Reply::json(R"({"response":"muộn"})").heldBy(ReplyGate::late()));
    serve("generate_with_image", Reply::json(R"({"response":"muộn"})").heldBy(ReplyGate::late()));
    prefs().setString("chat_history", "[]");
    auto chat = openChatWindow();
    chat.window->setRandom([] { return 0.0; });

    chat.window->setMessageText("Nhanh lên");
    await(chat.window->send());
    EXPECT_EQ(chat.window->conversation().last().value("raw_text"), ChatWindow::connectionFailed());
    EXPECT_EQ(chat.window->conversation().size(), 2); // no follow-up after a failure

    const QString photo = QDir(root()).filePath("slow.jpg");
    writeJpeg(photo);
    chat.window->setImage(photo);
    // No new text is set: a picture alone is enough to send.
    await(chat.window->send());
    const auto entries = chat.window->conversation();
    // The two entries from before plus the picture, its notice and a follow-up: 2 + 3 = 5. A text
    // question that runs out of time draws no follow-up, a picture does.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[3].value("raw_text"), ChatWindow::pictureFailed());
    EXPECT_EQ(entries[4].value("raw_text"), ChatWindow::followUps().first());
    EXPECT_FALSE(chat.window->isLoading());
    EXPECT_EQ(storedHistory(), QString::fromUtf8(vx::assistant::encodeHistory(entries)));
}

TEST_F(AssistantTest, NothingIsSentForBlankInputOrWithoutAUser)
{
    prefs().setString("chat_history", "[]");
    {
        auto chat = openChatWindow();
        // The text trims to nothing and no picture is selected, so send() must end without
        // touching the conversation or the store.
        chat.window->setMessageText("  \n\t ");
        await(chat.window->send());
        EXPECT_TRUE(chat.window->conversation().isEmpty());
        EXPECT_EQ(storedHistory(), "[]");
    }
    prefs().remove("username");
    auto chat = openChatWindow();
    EXPECT_FALSE(chat.window->findChild<QLabel *>("chatUser")->isVisibleTo(chat.window.get()));
    chat.window->setMessageText("Xin chào");
    await(chat.window->send());
    // Only the notice is added, not the question. The question stays in the input instead, so it
    // is not lost and can be sent again.
    EXPECT_EQ(chat.window->conversation(), (QList<ChatEntry>{aiEntry(ChatWindow::notSignedIn())}));
    EXPECT_EQ(chat.window->messageText(), "Xin chào");
    EXPECT_EQ(tts->spoken, QStringList{ChatWindow::notSignedIn()});
    // The count covers both halves of the test, so the blank input sent nothing either, not even a
    // log request.
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(AssistantTest, AnUnreadableStoreStartsEmptyWithoutGreeting)
{
    // A store that cannot be decoded is not treated like a missing one, which would be greeted.
    prefs().setString("chat_history", "{not json");
    auto chat = openChatWindow();
    EXPECT_TRUE(chat.window->conversation().isEmpty());
    EXPECT_TRUE(tts->spoken.isEmpty());
}

TEST_F(AssistantTest, LoadingDotsCountUpWhileAReplyIsPending)
{
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(5)); // 500 ms → 100 ms
    // The gate holds the reply back until it is opened, so the loading state lasts as long as the
    // test needs it.
    auto gate = std::make_shared<ReplyGate>();
    serve("generate", Reply::json(R"({"response":"xong"})").heldBy(gate));
    prefs().setString("chat_history", "[]");
    auto chat = openChatWindow();
    chat.window->setRandom([] { return 0.9; });
    chat.window->setMessageText("Chờ");
    // Awaiting the exchange here would hold the test up, since the reply cannot arrive before the
    // gate opens further down.
    chat.window->sendMessage();
    const QString base = QStringLiteral("✨⚡🌟💫");
    EXPECT_EQ(chat.window->loadingText(), base);
    QStringList seen{chat.window->loadingText()};
    // A redraw need not change the dots, so a text is recorded only when it differs from the last
    // one; the empty text is left out.
    QObject::connect(chat.window.get(), &ChatWindow::redrawn, [&] {
        const QString text = chat.window->loadingText();
        if (!text.isEmpty() && text != seen.last())
            seen << text;
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 5; }));
    // The fifth text shows the wrap: after three dots the count starts again from none.
    EXPECT_EQ(seen.mid(0, 5), (QStringList{base, base + ".", base + "..", base + "...", base}));
    EXPECT_TRUE(chat.window->findChild<QLabel *>("chatLoading")->isVisible());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !chat.window->isLoading(); }));
    EXPECT_FALSE(chat.window->findChild<QLabel *>("chatLoading")->isVisible());
    EXPECT_EQ(chat.window->conversation().last().value("raw_text"), "xong");
}

TEST_F(AssistantTest, AReplyArrivingAfterTheWindowClosedIsStillStored)
{
    auto gate = std::make_shared<ReplyGate>();
    serve("generate", Reply::json(R"({"response":"đến sau"})").heldBy(gate));
    prefs().setString("chat_history", "[]");
    auto chat = openChatWindow();
    chat.window->setRandom([] { return 0.9; });
    chat.window->setMessageText("Hỏi rồi đóng");
    chat.window->sendMessage();
    // Closing must wait until the request has reached the backend; otherwise the window could go
    // before the question was sent.
    ASSERT_TRUE(waitUntil([&] { return serviceRequests("generate").size() == 1; }));
    chat.window.reset();
    gate->open();
    // Both the question and the late reply must be in the store, although no window is left to
    // show them. With nothing to await any more, the store is polled.
    const QString expected = QString::fromUtf8(
        vx::assistant::encodeHistory({ChatEntry::user("Hỏi rồi đóng"), aiEntry("đến sau")}));
    EXPECT_TRUE(waitUntil([&] { return storedHistory() == expected; })) << storedHistory().toStdString();
}

TEST_F(AssistantTest, CopyTakesTheRawReplyAndSaysSo)
{
    prefs().setString("chat_history", QString::fromUtf8(vx::assistant::encodeHistory(
                                          {ChatEntry::user("Câu hỏi"), aiEntry("**Đậm** thường")})));
    auto *home = new QWidget;
    showHome(home);
    // The window is a child of home, which deletes it, so no smart pointer holds it here.
    auto *w = new ChatWindow([] {}, home);
    w->setGeometry(20, 20, 700, 600);
    w->show();
    auto copies = w->findChildren<QPushButton *>("entryCopy");
    // There is one button for each entry, in the order of the conversation: index 0 copies the
    // question, index 1 the reply.
    ASSERT_EQ(copies.size(), 2);
    copies[1]->click();
    EXPECT_EQ(clipboard().text(), "**Đậm** thường");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã sao chép tin nhắn");
    copies[0]->click();
    EXPECT_EQ(clipboard().text(), "Câu hỏi");
}

TEST_F(AssistantTest, ClearingDeletesOnlyTheAssistantsOwnPictures)
{
    const QString temp = tempDir();
    const QString own = QDir(temp).filePath("combined_1.jpg");
    writeJpeg(own);
    QDir(root()).mkpath("mine");
    const QString users = QDir(root()).filePath("mine/photo.jpg");
    writeJpeg(users);
    // Named through the temporary folder, but lying beside it.
    const QString escaping = temp + "/../mine/photo.jpg";
    const QString linkInTemp = QDir(temp).filePath("link.jpg");
    QFile::link(users, linkInTemp);
    // Of these four pictures only the first may be deleted. The second lies outside the temporary
    // folder, the third leads to that same file by way of "..", and the fourth reaches it through
    // a link.
    prefs().setString("chat_history",
                      QString::fromUtf8(vx::assistant::encodeHistory(
                          {ChatEntry::userWithImage("a", own, "a"), ChatEntry::userWithImage("b", users, "b"),
                           ChatEntry::userWithImage("c", escaping, "c"), ChatEntry::userWithImage("d", linkInTemp, "d"),
                           aiEntry("ok")})));
    auto chat = openChatWindow();
    // Half-typed text is set because clearing must empty the input as well.
    chat.window->setMessageText("đang gõ");
    chat.window->clearChatHistory();
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(users));
    // A link in the temporary folder to a user's file: the file itself stays.
    EXPECT_TRUE(QFileInfo(users).isFile());
    EXPECT_TRUE(chat.window->conversation().isEmpty());
    EXPECT_TRUE(chat.window->messageText().isEmpty());
    EXPECT_EQ(storedHistory(), "[]");
    chat.window.reset();
    // Clearing stores "[]" instead of removing the history, so the reopened window does not greet.
    auto again = openChatWindow();
    EXPECT_TRUE(again.window->conversation().isEmpty());
}

TEST_F(AssistantTest, ChatWindowPicture)
{
    prefs().setString("chat_history", QString::fromUtf8(vx::assistant::encodeHistory(
        {aiEntry(ChatWindow::greeting()), ChatEntry::user("Robot nào hợp với sảnh khách sạn?"),
         aiEntry("**Gợi ý:** robot lau sàn *R3* cho sảnh lớn.\n* Hút bụi\n* Lau ướt"),
         ChatEntry::user("Cảm ơn <b>bạn</b> <img src=x>")})));
    auto chat = openChatWindow();
    chat.window->resize(640, 720);
    // The layout has to catch up with the new size before the window is grabbed.
    QCoreApplication::processEvents();
    chat.window->grab().save(QStringLiteral(VX_BINARY_DIR "/assistant_chat_window.png"));
    const auto texts = chat.window->findChildren<QLabel *>("entryText");
    ASSERT_FALSE(texts.isEmpty());
    // The last message contains tags typed by the user. A plain-text label shows them as typed,
    // where rich text would interpret them.
    EXPECT_EQ(texts.last()->textFormat(), Qt::PlainText);
}

namespace {

// The last entry of the conversation stands at the bottom of the view, as
// tall as its text needs: no blank area is scrolled to beneath it.
void expectLastEntryInView(ChatWindow &chat)
{
    auto *scroll = chat.findChild<QScrollArea *>("chatScroll");
    ASSERT_NE(scroll, nullptr);
    // The wait below asks for a maximum above 0, so callers need a conversation taller than the
    // view; a short one would run into the time limit.
    QScrollBar *bar = scroll->verticalScrollBar();
    // Measured once the layouts have settled: the pending layout requests
    // are handled first (a slow machine may not have reached them when the
    // scroll ends), then the bar must still stand at its end.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    }));
    QWidget *list = scroll->widget();
    // Only direct children bearing an entry's name are gathered, so other widgets in the list
    // cannot be taken for the last entry.
    QList<QWidget *> entries;
    for (QWidget *w : list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->objectName() == "aiEntry" || w->objectName() == "userEntry")
            entries << w;
    ASSERT_FALSE(entries.isEmpty());
    // The lowest entry is found by its position, because the order of the children need not be the
    // order on the screen.
    QWidget *last = *std::max_element(entries.begin(), entries.end(),
                                      [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QWidget *text = last->findChild<QWidget *>("entryText");
    ASSERT_NE(text, nullptr);
    // A label stretched by its layout would be taller than its wrapped text needs; 2 pixels of
    // slack are allowed.
    EXPECT_LE(text->height(), text->heightForWidth(text->width()) + 2);
    // In the viewport's coordinates 0 is the upper edge of the visible part. With a viewport 500
    // high, the entry's bottom must lie between 460 and 500, and its top must not be cut off.
    const QRect inView(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_GE(inView.top(), 0);
    EXPECT_LE(inView.bottom(), scroll->viewport()->height());
    EXPECT_GE(inView.bottom(), scroll->viewport()->height() - 40)
        << "blank below the last entry: " << scroll->viewport()->height() - inView.bottom();
}

} // namespace

TEST_F(AssistantTest, AfterEachEntryTheLastEntryIsInView)
{
    // Repeating the sentence makes each reply wrap over several lines, so that the conversation
    // overflows the view.
    const QString longReply = QString("Robot **R3** lau sàn sảnh lớn, hút bụi và lau ướt trong một lượt. ").repeated(6);
    serve("generate", Reply::json(QJsonDocument(QJsonObject{{"response", longReply}}).toJson()));
    // The greeting and four pairs of question and reply make 1 + 4 × 2 = 9 entries.
    QList<ChatEntry> stored{aiEntry(ChatWindow::greeting())};
    for (int i = 0; i < 4; ++i)
        stored << ChatEntry::user(QString("Câu hỏi %1").arg(i)) << aiEntry(longReply);
    prefs().setString("chat_history", QString::fromUtf8(vx::assistant::encodeHistory(stored)));

    const struct {
        const char *host;
        bool tab;
    } hosts[] = {{"window", false}, {"VX AI tab", true}};
    for (const auto &host : hosts) {
        SCOPED_TRACE(host.host);
        // This pointer owns the host in both cases. The plain pointer beside it only refers to the
        // chat: a child of the tab, or the host itself.
        std::unique_ptr<QWidget> shown;
        ChatWindow *chat = nullptr;
        if (host.tab) {
            shown = std::make_unique<VXAIScreen>();
            chat = shown->findChild<ChatWindow *>();
        } else {
            shown = std::make_unique<ChatWindow>([] {});
            chat = static_cast<ChatWindow *>(shown.get());
        }
        shown->resize(520, 640);
        shown->show();
        // A high draw adds no follow-up, which leaves the long reply as the last entry.
        chat->setRandom([] { return 0.9; });
        // The stored conversation is scrolled by this call; after send() the window has to reach
        // the bottom by itself.
        chat->scrollToBottom();
        expectLastEntryInView(*chat);
        chat->setMessageText("Thêm một câu");
        await(chat->send());
        expectLastEntryInView(*chat);
        // The flag turns into a digit in the name, so the plain window is saved as
        // chat_bottom_0.png and the tab as chat_bottom_1.png.
        shown->grab().save(QString(VX_BINARY_DIR "/chat_bottom_%1.png").arg(host.tab));
    }
}

TEST_F(AssistantTest, ClearingsRemoveTheAssistantsFilesTheConversationNoLongerHolds)
{
    const QString temp = tempDir();
    const QString exports = vx::exports::folder();
    // Own files are told by a known prefix followed by a number, in the temporary and the export
    // folder. So combined_11.jpg goes, while combined_x.jpg stays because no number follows its
    // prefix.
    const QStringList own{QDir(temp).filePath("combined_11.jpg"), QDir(temp).filePath("vx_ai_chat_12.pdf"),
                          QDir(exports).filePath("temp_img_13.jpg"), QDir(exports).filePath("vx_ai_chat_14.pdf")};
    const QStringList others{QDir(temp).filePath("combined_x.jpg"), QDir(temp).filePath("photo.jpg"),
                             QDir(exports).filePath("lumora_image_15.jpg")};
    // The .pdf names get JPEG bytes too, which does no harm because the name decides and not the
    // content. Each clearing deletes files, so the set is written afresh before the next one.
    auto writeAll = [&] {
        for (const QString &path : own + others)
            writeJpeg(path);
    };

    // The daily clearing with no window open.
    writeAll();
    prefs().setString("chat_history", QString::fromUtf8(vx::assistant::encodeHistory(
                                          {ChatEntry::userWithImage("a", own[0], "a"), aiEntry("ok")})));
    // A day long past makes the daily clearing due.
    prefs().setString("last_clear_date", "2000-01-01");
    ChatWindow::checkAndClearHistory();
    EXPECT_EQ(storedHistory(), "[]");
    // The conversation named only the first of these; the other three have to be found by
    // searching the folders.
    for (const QString &path : own)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    // The window's clear button.
    writeAll();
    // The store is already "[]" by now, so the button clears an empty conversation, and the files
    // left on disk must go all the same.
    auto chat = openChatWindow();
    chat.window->findChild<QToolButton *>("chatClear")->click();
    for (const QString &path : own)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    // What a conversation still shows stays.
    writeAll();
    const QList<ChatEntry> held{ChatEntry::userWithImage("b", own[2], "b")};
    // Four own files less the one still held: 4 − 1 = 3. Only the temporary folder is passed in,
    // yet the file in the export folder is counted too.
    EXPECT_EQ(vx::assistant::removeUnheldFiles(held, temp), 3);
    EXPECT_TRUE(QFile::exists(own[2]));
}
