/*
 * Drives a ChatWindow through its picture, export and speech features and checks what reaches the
 * services, the conversation, the input field and the disk. A test first sets the service replies
 * and puts its fakes into the platform registry, then shows the window as the navigator's page and
 * calls it directly or clicks its buttons. Photos are drawn in known colours, so that a combined
 * picture can be checked by size and pixel. The exported PDF is read back with the Poppler command
 * line tools, which must be installed. Dictation is fed by a scripted recogniser that speaks only
 * when the test tells it to.
 */
#include <QTest>
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QCoroTimer>

#include "news/assistant_fixture.h"
#include "news/chat_pictures.h"
#include "core/detach.h"
#include "core/export_folder.h"
#include "ui/busy_ring.h"
#include "support/fake_file_picker.h"
#include "support/fake_share_sheet.h"
#include "platform/linux/qt_text_to_speech.h"
#include "platform/speech_to_text.h"

using namespace vx::test;

namespace {

// Writes a picture whose halves differ in colour and returns its path; the file type follows the
// ending of the name. For an odd width the right half takes the extra column: 301 gives 150 and
// 151.
QString pictureAt(const QString &folder, const QString &name, QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is saved.
    QPainter(&image).fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    const QString path = QDir(folder).filePath(name);
    image.save(path);
    return path;
}

// Allows each channel to be off by up to 39, since the combined picture is a JPEG and does not
// keep colours exactly.
bool near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40
        && std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// Runs a Poppler tool and returns its standard output. A tool that is missing, takes longer than
// 30 seconds or exits with an error gives an empty string, which then fails the checks for
// expected text.
QString assistantPoppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool pictureNoticeShown(vx::Navigator *nav, const QString &text) { return nav->lastSnackBarText() == text; }

// Finds an open dialog by object name. A dialog that is hidden but not yet deleted counts as
// closed, so a null result means that none is on screen.
QDialog *assistantDialog(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

} // namespace

TEST_F(AssistantTest, TwoPhotosAreCombinedSideBySideAtThreeHundredHigh)
{
    const QString dir = tempDir();
    const QString before = pictureAt(dir, "before.png", {400, 300}, Qt::red, Qt::green);
    const QString after = pictureAt(dir, "after.png", {300, 600}, Qt::blue, Qt::yellow);
    const QImage combined(vx::assistant::combineImages(before, after, dir));
    // At 300 high the first photo stays 400 wide and the second shrinks from 300 × 600 to 150 ×
    // 300. With the 2 pixel divider that makes 400 + 2 + 150 = 552.
    ASSERT_EQ(combined.size(), QSize(552, 300));
    // Columns 400 and 401 are the divider, which has to be dark from the top row to the bottom
    // one.
    for (int y : {0, 150, 299}) {
        EXPECT_LT(qGray(combined.pixel(400, y)), 90) << y;
        EXPECT_LT(qGray(combined.pixel(401, y)), 90) << y;
    }
    EXPECT_TRUE(near(combined.pixel(100, 150), Qt::red));
    EXPECT_TRUE(near(combined.pixel(300, 150), Qt::green));
    // The second photo starts at 402 and its colours meet 75 pixels further on, so 30 is in its
    // blue half and 120 in its yellow half.
    EXPECT_TRUE(near(combined.pixel(402 + 30, 150), Qt::blue));   // the after photo, 150 wide
    EXPECT_TRUE(near(combined.pixel(402 + 120, 150), Qt::yellow));
    EXPECT_EQ(QDir(dir).entryList({"combined_*.jpg"}).size(), 1);

    // Widths round halves away from zero: 301 × 300 / 200 = 451.5 → 452.
    const QString odd = pictureAt(dir, "odd.png", {301, 200}, Qt::gray, Qt::gray);
    // Cutting the fraction off instead would make each photo 451 wide and the whole 904 rather
    // than 906.
    EXPECT_EQ(QImage(vx::assistant::combineImages(odd, odd, dir)).width(), 452 * 2 + 2);

    // The file exists and has a picture's ending, so only decoding it can fail.
    QFile broken(QDir(dir).filePath("broken.jpg"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    try {
        vx::assistant::combineImages(before, broken.fileName(), dir);
        // Reached only if nothing was thrown; without it a silent success would pass.
        ADD_FAILURE() << "no failure";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "Failed to decode images");
    }
}

TEST_F(AssistantTest, TheClipboardGivesAPictureOnlyForAnExistingLowerCasePath)
{
    const QString dir = tempDir();
    const QString png = pictureAt(dir, "a.png", {10, 10}, Qt::red, Qt::red);
    // A real, readable picture: its upper-case ending is the only thing that sets it apart from
    // the accepted one.
    const QString upper = pictureAt(dir, "b.JPG", {10, 10}, Qt::red, Qt::red);
    const struct {
        QString text;
        bool taken;
    } cases[] = {
        {png, true},
        {upper, false},
        {dir + "/missing.jpg", false},
        {"", false},
        {"xem ảnh a.png", false},
    };
    auto *chat = new ChatWindow([] {});
    showHome(chat);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Clears the choice of the case before, so that a picture accepted earlier cannot stand in
        // for this one.
        chat->setImage(QString());
        clipboard().setText(c.text);
        chat->getImageFromClipboard();
        EXPECT_EQ(chat->selectedImage().value_or(QString()), c.taken ? c.text : QString());
        EXPECT_TRUE(pictureNoticeShown(nav, c.taken ? "Đã tìm thấy ảnh trong clipboard" : "Không tìm thấy ảnh trong clipboard"));
    }
    // The attach sheet's clipboard entry closes the sheet and reads the clipboard.
    clipboard().setText(png);
    chat->setImage(QString());
    chat->showImageSourceOptions();
    QDialog *sheet = assistantDialog("chatImageSource");
    ASSERT_NE(sheet, nullptr);
    QCoreApplication::processEvents();
    // Saved for a person to look at; the test does not compare it with anything.
    sheet->grab().save(QStringLiteral(VX_BINARY_DIR "/assistant_attach_sheet.png"));
    sheet->findChild<QPushButton *>("chatPickClipboard")->click();
    EXPECT_TRUE(waitUntil([&] { return !assistantDialog("chatImageSource"); }));
    EXPECT_EQ(chat->selectedImage(), png);

    // Comes last, because it replaces the working clipboard that the steps above need. An
    // unreachable clipboard has its own notice, apart from the one for a clipboard without a
    // picture.
    vx::platform::Registry::instance().add(vx::platform::channel::Clipboard,
                                           std::make_shared<vx::platform::UnavailableFacility>("none"));
    chat->getImageFromClipboard();
    EXPECT_TRUE(pictureNoticeShown(nav, "Không thể truy cập clipboard"));
}

TEST_F(AssistantTest, TheEvaluationDropsTypedTextAndTheComparisonSendsTheCombinedPair)
{
    serve("generate_with_image", Reply::json(R"({"response":"8/10"})"));
    auto picker = std::make_shared<FakeFilePicker>();
    vx::platform::Registry::instance().add(vx::platform::channel::FilePicker, picker);
    const QString dir = tempDir();
    const QString first = pictureAt(dir, "first.png", {40, 30}, Qt::red, Qt::green);
    auto *chat = new ChatWindow([] {});
    // A fixed value in place of chance makes each run take the same course.
    chat->setRandom([] { return 0.9; });
    showHome(chat);

    chat->setImage(first);
    // A half-typed question: it must neither be sent with the photo nor stay in the input.
    chat->setMessageText("câu hỏi gõ dở");
    await(chat->analyseImage());
    auto sent = serviceRequests("generate_with_image");
    ASSERT_EQ(sent.size(), 1);
    // Part 0 of the request is the picture and part 1 the prompt.
    EXPECT_EQ(QString::fromUtf8(sent[0].parts[1].content), ChatWindow::evaluationPrompt());
    EXPECT_TRUE(chat->messageText().isEmpty());
    EXPECT_FALSE(chat->selectedImage());
    EXPECT_TRUE(backend.requestsTo("/aichat").isEmpty());
    const auto entries = chat->conversation();
    // The user's entry shows a short label instead of the long prompt that was sent; the reply
    // follows as the last entry.
    EXPECT_EQ(entries[entries.size() - 2].value("user"), "Đánh giá hình ảnh");
    EXPECT_EQ(entries.last().value("raw_text"), "8/10");

    // Without a first photo; then a cancelled second chooser keeps the first.
    await(chat->pickSecondImage());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ảnh đầu tiên trước khi so sánh");
    chat->setImage(first);
    picker->cancel = true;
    await(chat->pickSecondImage());
    EXPECT_EQ(chat->selectedImage(), first);
    EXPECT_EQ(assistantDialog("chatCombining"), nullptr);
    // Neither the missing first photo nor the cancelled chooser sent anything: the one request is
    // still the evaluation's.
    EXPECT_EQ(serviceRequests("generate_with_image").size(), 1);

    picker->cancel = false;
    picker->path = pictureAt(dir, "second.png", {30, 60}, Qt::blue, Qt::blue);
    await(chat->pickSecondImage());
    sent = serviceRequests("generate_with_image");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(QString::fromUtf8(sent[1].parts[1].content), ChatWindow::comparisonPrompt());
    // The first photo goes from 40 × 30 to 400 × 300 and the second from 30 × 60 to 150 × 300,
    // with the 2 pixel divider between them.
    EXPECT_EQ(QImage::fromData(sent[1].parts[0].content).size(), QSize(400 + 150 + 2, 300));
    EXPECT_EQ(chat->conversation()[chat->conversation().size() - 2].value("user"), "Đánh giá trước sau");
    EXPECT_FALSE(chat->selectedImage());
    EXPECT_FALSE(chat->isLoading());
    EXPECT_EQ(assistantDialog("chatCombining"), nullptr);
}

TEST_F(AssistantTest, TheComparisonDialogTurnsWhileThePhotosAreCombinedOnAWorker)
{
    serve("generate_with_image", Reply::json(R"({"response":"7/10"})"));
    auto picker = std::make_shared<FakeFilePicker>();
    vx::platform::Registry::instance().add(vx::platform::channel::FilePicker, picker);
    // Camera-sized photos: combining them takes long enough to watch the dialog.
    const QString dir = tempDir();
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString first = QDir(dir).filePath("before.jpg");
    const QString second = QDir(dir).filePath("after.jpg");
    ASSERT_TRUE(big.save(first, "JPEG", 95));
    ASSERT_TRUE(big.save(second, "JPEG", 95));
    picker->path = second;
    auto *chat = new ChatWindow([] {});
    chat->setRandom([] { return 0.9; });
    showHome(chat);
    chat->setImage(first);

    bool comparing = true;
    // The window and the flag are passed as parameters, which live in the coroutine's frame.
    // Captures would belong to the temporary lambda and be gone when the coroutine resumes after
    // its first wait.
    vx::detach([](ChatWindow *chat, bool &comparing) -> QCoro::Task<> {
        co_await chat->pickSecondImage();
        comparing = false;
    }(chat, comparing));
    // The event loop runs while the photos are combined: the dialog is seen
    // up, its ring and its running bar with it.
    bool seen = false;
    // Looks at the dialog on each turn of the event loop and ends when the combined file appears
    // or the comparison is over, whichever is seen first.
    ASSERT_TRUE(waitUntil([&] {
        QDialog *dialog = assistantDialog("chatCombining");
        if (dialog && !QDir(dir).entryList({"combined_*.jpg"}).isEmpty())
            return true; // combined: it is about to close
        if (dialog) {
            seen = true;
            auto *bar = dialog->findChild<QProgressBar *>("chatCombiningBar");
            EXPECT_NE(dialog->findChild<vx::ui::BusyRing *>("chatCombiningRing"), nullptr);
            // A range of 0 to 0 is how Qt is told to show a busy bar without a known end.
            EXPECT_TRUE(bar && bar->minimum() == 0 && bar->maximum() == 0);
            dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/chat_combining.png"));
        }
        return !comparing;
    }));
    // Set only while the dialog was up and no combined file existed. Combining on this thread
    // would block the event loop, and the dialog could not be seen in that state.
    EXPECT_TRUE(seen);
    // The first wait may end as soon as the file exists, before the request is answered. This one
    // waits for the end, which also keeps the local flag alive for as long as the coroutine writes
    // to it.
    ASSERT_TRUE(waitUntil([&] { return !comparing; }));
    EXPECT_EQ(assistantDialog("chatCombining"), nullptr);
    ASSERT_EQ(serviceRequests("generate_with_image").size(), 1);
    // Each photo goes from 4000 × 3000 to 400 × 300, so the pair is 802 wide.
    EXPECT_EQ(QImage::fromData(serviceRequests("generate_with_image")[0].parts[0].content).size(),
              QSize(400 + 400 + 2, 300));
}

TEST_F(AssistantTest, TheExportHoldsTheShownTextsAndGoesOnOverFurtherPages)
{
    auto share = std::make_shared<FakeShareSheet>();
    vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
    QList<vx::assistant::ChatEntry> entries{
        vx::assistant::ChatEntry::userWithImage("Đánh giá hình ảnh", "/tmp/x.jpg", ChatWindow::evaluationPrompt()),
        vx::assistant::ChatEntry::ai("**Điểm** 8/10")};
    // Eighty more entries, far more than one page holds, force the export to break pages.
    for (int i = 0; i < 40; ++i) {
        entries << vx::assistant::ChatEntry::user(QStringLiteral("Câu hỏi số %1 về robot lau sàn").arg(i));
        entries << vx::assistant::ChatEntry::ai(QStringLiteral("Trả lời số %1: dùng máy chà sàn.").arg(i));
    }
    entries << vx::assistant::ChatEntry::user("Câu hỏi cuối cùng");
    // The history is stored before the window is made, because the window reads it when it opens.
    prefs().setString("chat_history", QString::fromUtf8(vx::assistant::encodeHistory(entries)));
    // Uses the app's own clock, so the date matches the day the window sees even when that clock
    // is not the system's.
    prefs().setString("last_clear_date", vx::Clock::current().now().date().toString("yyyy-MM-dd"));
    auto *chat = new ChatWindow([] {});
    showHome(chat);
    // All 83 entries must be loaded: the first 2, the 80 from the loop and the closing question.
    // Otherwise the checks on the PDF would say nothing about the export.
    ASSERT_EQ(chat->conversation().size(), entries.size());

    await(chat->createAndSharePDF());
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "VX AI Chat History");
    EXPECT_EQ(share->shares[0].subject, "Chat with VX AI");
    // Gives an empty path when no file was shared, so the checks below fail instead of reading
    // past the list.
    const QString path = share->shares[0].files.value(0);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("vx_ai_chat_"));
    // Staged beside the export folder's file and renamed into it: nothing else is left there.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(vx::exports::folder()).absolutePath());
    // Hidden files are listed as well, so a leftover staging file under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(vx::exports::folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    // The dash makes pdftotext write to standard output, where the helper picks the text up.
    const QString text = assistantPoppler("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains("VX AI Chat History"));
    EXPECT_TRUE(text.contains("You:"));
    EXPECT_TRUE(text.contains("Đánh giá hình ảnh"));
    EXPECT_TRUE(text.contains("**Điểm** 8/10")); // the reply as received
    // The words come from the evaluation prompt stored with the first entry; the export must show
    // the label only.
    EXPECT_FALSE(text.contains("Trả lời ngắn gọn")); // no prompt
    EXPECT_TRUE(text.contains("Câu hỏi cuối cùng"));
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(assistantPoppler("pdfinfo", {path}));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 2);
    // The XML output lists the document outline, which shows that the title is a bookmark leading
    // to page 1.
    const QString outline = assistantPoppler("pdftohtml", {"-xml", "-stdout", "-i", "-q", path});
    EXPECT_TRUE(outline.contains("<item page=\"1\">VX AI Chat History</item>")) << outline.left(400).toStdString();
    const QString fonts = assistantPoppler("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("RobotoCondensed")) << fonts.toStdString();
    // The bold labels are the packaged face drawn bold, not the system's bold file.
    EXPECT_FALSE(fonts.contains("Bold")) << fonts.toStdString();
}

namespace {

// A recogniser driven by the test: it hears what `say` gives it.
class ScriptedRecogniser final : public vx::platform::SpeechToText {
public:
    // Marks the start as under way, waits for startMs and then counts it as finished. With startMs
    // at 0 it does not suspend at all. An unavailable recogniser also completes its start and only
    // then answers false.
    QCoro::Task<bool> initialize() override
    {
        starting = true;
        if (startMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(startMs));
        starting = false;
        ++started;
        co_return available;
    }
    QString systemLocale() const override { return QStringLiteral("vi_VN"); }
    // Keeps the callback for say and notes the locale, so the length of locales tells how often
    // listening began.
    void listen(const QString &locale, std::function<void(const QString &)> onResult) override
    {
        locales << locale;
        m_onResult = std::move(onResult);
    }
    // Only counts. The callback stays, so words said after a stop would still be handed to the
    // window.
    void stop() override { ++stops; }
    void say(const QString &words)
    {
        if (m_onResult)
            m_onResult(words);
    }

    bool available = true;
    QStringList locales;
    int stops = 0;
    // How long a start takes, and whether one is under way.
    int startMs = 0;
    bool starting = false;
    // Counts every finished start, available or not, so a test that watches for a new one takes
    // the count beforehand.
    int started = 0;

private:
    // Empty until the first listen; words said before that are dropped.
    std::function<void(const QString &)> m_onResult;
};

} // namespace

TEST_F(AssistantTest, RepliesAreReadInTheSetVoiceAndDictationSendsAfterRelease)
{
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20));
    serve("generate", Reply::json(R"({"response":"Dùng robot"})"));
    auto recogniser = std::make_shared<ScriptedRecogniser>();
    // Registered before the window is made, because the window asks for the locale on its own once
    // it is open.
    vx::platform::Registry::instance().add(vx::platform::channel::SpeechToText, recogniser);
    auto *chat = new ChatWindow([] {});
    chat->setRandom([] { return 0.9; });
    showHome(chat);
    ASSERT_FALSE(tts->voices.isEmpty());
    EXPECT_EQ(tts->voices.last().language, "vi-VN");
    EXPECT_DOUBLE_EQ(tts->voices.last().rate, 0.6);
    EXPECT_DOUBLE_EQ(tts->voices.last().volume, 1.1);
    EXPECT_DOUBLE_EQ(tts->voices.last().pitch, 1.0);
    // Qt's rate and pitch run from -1 to 1 with 0 as normal, so 0.6 becomes -0.4 and 1.0 becomes
    // 0.0. Its volume ends at 1.0, which caps the 1.1.
    const auto qt = vx::platform::QtTextToSpeech::qtValues(tts->voices.last());
    EXPECT_DOUBLE_EQ(qt.rate, -0.4);
    EXPECT_DOUBLE_EQ(qt.volume, 1.0);
    EXPECT_DOUBLE_EQ(qt.pitch, 0.0);
    ASSERT_TRUE(waitUntil([&] { return chat->speechLocale() == "vi_VN"; }));

    await(chat->startListening());
    EXPECT_TRUE(chat->isListening());
    EXPECT_EQ(recogniser->locales, QStringList{"vi_VN"});
    recogniser->say("robot");
    recogniser->say("robot nào tốt");
    // Each result replaces the one before it, as a recogniser repeats the whole phrase while it
    // grows; appending would double the first word.
    EXPECT_EQ(chat->messageText(), "robot nào tốt");
    await(chat->stopListening());
    EXPECT_FALSE(chat->isListening());
    // A dictation with words leaves two entries in the query log but makes only one request to a
    // text service.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 2; }));
    EXPECT_EQ(backend.requestsTo("/aichat")[0].body, R"({"text":"robot nào tốt","username":"abc"})");
    EXPECT_EQ(serviceRequests("generate").size(), 1);
    EXPECT_EQ(tts->spoken.last(), "Dùng robot");

    // Nothing heard into an empty input: one log, nothing sent.
    await(chat->startListening());
    await(chat->stopListening());
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 3; }));
    EXPECT_EQ(backend.requestsTo("/aichat")[2].body, R"({"text":"","username":"abc"})");
    EXPECT_EQ(serviceRequests("generate").size(), 1);

    // Unavailable: nothing shown, nothing listened to.
    recogniser->available = false;
    await(chat->startListening());
    EXPECT_FALSE(chat->isListening());
    // Still the two listens from above: the refused start did not reach listen.
    EXPECT_EQ(recogniser->locales.size(), 2);
}

TEST_F(AssistantTest, TheTalkButtonListensOnlyWhileHeld)
{
    auto recogniser = std::make_shared<ScriptedRecogniser>();
    vx::platform::Registry::instance().add(vx::platform::channel::SpeechToText, recogniser);
    auto *chat = new ChatWindow([] {});
    showHome(chat);
    auto *talk = chat->findChild<QPushButton *>("chatTalk");
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(waitUntil([&] { return chat->speechLocale() == "vi_VN"; }));

    // A short click: released before it became a hold, nothing is left pending.
    QTest::mousePress(talk, Qt::LeftButton);
    QTest::mouseRelease(talk, Qt::LeftButton);
    EXPECT_FALSE(chat->holdPending());
    EXPECT_FALSE(chat->isListening());
    EXPECT_TRUE(recogniser->locales.isEmpty());
    EXPECT_EQ(talk->text(), "Nói chuyện với AI");

    QTest::mousePress(talk, Qt::LeftButton);
    // The button stays down while the event loop runs, which lets the hold take effect and
    // listening begin.
    ASSERT_TRUE(waitUntil([&] { return chat->isListening(); }));
    EXPECT_EQ(talk->text(), "Đang ghi âm...");
    EXPECT_TRUE(talk->styleSheet().contains("rgba(229, 57, 53")) << talk->styleSheet().toStdString();
    chat->window()->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("chat_talk_held.png"));
    QTest::mouseRelease(talk, Qt::LeftButton);
    EXPECT_FALSE(chat->isListening());
    // Exactly one stop also shows that the short click before did not call it.
    EXPECT_EQ(recogniser->stops, 1);
    EXPECT_EQ(talk->text(), "Nói chuyện với AI");
    EXPECT_FALSE(talk->styleSheet().contains("rgba(229, 57, 53"));
}

TEST_F(AssistantTest, AReleaseWhileTheRecogniserStartsStopsItOnceStarted)
{
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20));
    auto recogniser = std::make_shared<ScriptedRecogniser>();
    vx::platform::Registry::instance().add(vx::platform::channel::SpeechToText, recogniser);
    auto *chat = new ChatWindow([] {});
    showHome(chat);
    ASSERT_TRUE(waitUntil([&] { return chat->speechLocale() == "vi_VN"; }));
    auto *talk = chat->findChild<QPushButton *>("chatTalk");
    // Set only after the locale is known, so that it slows the start made by the button and not
    // the one from opening the window.
    recogniser->startMs = 300;
    const int startsBefore = recogniser->started;

    QTest::mousePress(talk, Qt::LeftButton);
    // Waits until the start is under way, so the release falls inside its 300 ms.
    ASSERT_TRUE(waitUntil([&] { return recogniser->starting; }));
    QTest::mouseRelease(talk, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return recogniser->started > startsBefore; }));
    // Lets the window carry on after the start it was waiting for; it must now notice that the
    // button is no longer held.
    QCoreApplication::processEvents();
    EXPECT_FALSE(chat->isListening());
    EXPECT_TRUE(recogniser->locales.isEmpty());
    EXPECT_EQ(talk->text(), "Nói chuyện với AI");
    // At least one, as the release and the finished start may each call stop.
    EXPECT_GE(recogniser->stops, 1);
    // The release's own send has gone with the empty input; nothing heard later reaches the field.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 1; }));
    // Listening never began, so the recogniser has no callback to hand these words to.
    recogniser->say("nghe sau khi thả");
    EXPECT_TRUE(chat->messageText().isEmpty());
    EXPECT_TRUE(serviceRequests("generate").isEmpty());
}

TEST_F(AssistantTest, ADictationWithoutASignedInUserIsRefused)
{
    // Takes away the user that the fixture's SetUp signed in.
    prefs().remove("username");
    auto recogniser = std::make_shared<ScriptedRecogniser>();
    vx::platform::Registry::instance().add(vx::platform::channel::SpeechToText, recogniser);
    auto *chat = new ChatWindow([] {});
    showHome(chat);
    await(chat->startListening());
    recogniser->say("xin chào");
    await(chat->stopListening());
    EXPECT_TRUE(chat->messageText().isEmpty());
    // The refusal appears as a reply in the conversation, the dictated words are cleared from the
    // input, and the query log gets nothing.
    EXPECT_EQ(chat->conversation().last().value("raw_text"), ChatWindow::notSignedIn());
    EXPECT_TRUE(backend.requestsTo("/aichat").isEmpty());
}
