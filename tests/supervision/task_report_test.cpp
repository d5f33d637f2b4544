/*
 * Tests reporting on cleaning tasks, from the pure rules up to the dialogs that send a report. The
 * plain tests cover time differences, validation messages, photo joining and QR decoding. The
 * ReportTest cases put rows into the checklist table, open a dialog, act on its cards or sheets,
 * and then compare the request sent with the row stored in taskhistory and the snack bar text. The
 * clock, random bytes, file picker and scanner are replaced before a dialog opens, so ids, dates
 * and photo demands are predictable. Requests finish through the event loop, so a test waits for a
 * visible result before it checks the rest.
 */
#include <QScrollBar>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <qrencode.h>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "data/column_map.h"
#include "platform/linux/zxing_scanner.h"
#include "platform/registry.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_dialog.h"
#include "projects/supervision/task_report_sheet.h"
#include "projects/supervision/task_report_support.h"
#include "projects/supervision/topic_report_dialog.h"
#include "supervision_fixture.h"
#include "support/fake_file_picker.h"
#include "support/fake_scanner.h"
#include "support/raw_http_server.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;
namespace sv = vx::supervision;

namespace {

// The parts of a multipart/form-data body, in wire order.
struct WirePart {
    QString name;
    QString filename;
    QByteArray contentType;
    QByteArray content;
};

// Splits the raw body at the boundary named in the Content-Type header and keeps repeated names
// and the order of parts. A body cut off before its next delimiter gives the parts completed so
// far.
QList<WirePart> multipartOf(const RawHttpServer::Seen &seen)
{
    QByteArray boundary = seen.header("Content-Type");
    // 9 is the length of "boundary="; the value may be quoted, and the quotes are no part of the
    // delimiter.
    boundary = boundary.mid(boundary.indexOf("boundary=") + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<WirePart> parts;
    const QByteArray delimiter = QByteArray("--" + boundary);
    qsizetype at = seen.body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        // The closing delimiter is followed by two dashes instead of a line break, which ends the
        // walk.
        if (seen.body.mid(at, 2) == "--")
            break;
        const qsizetype next = seen.body.indexOf(QByteArray("\r\n" + delimiter), at);
        if (next < 0)
            break;
        // at stands just behind the delimiter, so 2 skips its CRLF; the CRLF before the next
        // delimiter belongs to the framing and is left out of the content.
        const QByteArray chunk = seen.body.mid(at + 2, next - at - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        WirePart part;
        for (const QByteArray &line : chunk.left(split).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            // Returns the text between the quotes after a key, or an empty string if the key is
            // absent. For name="UID" the value starts at the key's position plus its length plus 2
            // for the equals sign and opening quote.
            const auto quoted = [&](const QByteArray &key) {
                const qsizetype k = l.indexOf(QByteArray(key + "=\""));
                if (k < 0)
                    return QString();
                const qsizetype from = k + key.size() + 2;
                return QString::fromUtf8(l.mid(from, l.indexOf('"', from) - from));
            };
            if (l.toLower().startsWith("content-disposition:")) {
                // The leading space keeps this from matching the tail of filename=", should that
                // come first in the line.
                part.name = quoted(" name");
                part.filename = quoted("filename");
            }
        }
        // 4 skips the blank line between headers and content; the bytes after it are taken as they
        // are, since a picture may contain line breaks of its own.
        part.content = chunk.mid(split + 4);
        parts << part;
        // Skips only the CRLF, so at points to the delimiter again, as the top of the loop
        // expects.
        at = next + 2;
    }
    return parts;
}

const QString Lobby = QStringLiteral("Sảnh chính");

// Counting bytes for ids and boundaries; the sheet's 4-byte draw comes from `draw`.
class DrawRandom final : public vx::RandomSource {
public:
    // The request size tells the uses apart: exactly four bytes is the photo draw, other sizes
    // take the running counter. Code that asks for four bytes for another purpose would get the
    // draw as well.
    QByteArray bytes(int count) override
    {
        if (count == 4)
            return draw;
        QByteArray out;
        // The counter runs on across calls, so ids differ from one another: the first 16 bytes are
        // 00 to 0F, the next request starts at 10. The mask wraps it after FF.
        for (int i = 0; i < count; ++i)
            out.append(char(next++ & 0xFF));
        return out;
    }
    QByteArray draw = QByteArray(4, '\0'); // 0.0: a photo is asked for
    int next = 0;
};

// Always writes PNG data, whatever the extension in name, and returns the path without checking
// that the save worked.
QString writePicture(const QString &dir, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(dir).filePath(name);
    image.save(path, "PNG");
    return path;
}

// The same kind of one-colour picture in memory. PNG is lossless, so tests can compare exact pixel
// colours after decoding.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ReportTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        // The base comes first: the database and window used below belong to its environment.
        SupervisionTest::SetUp();
        // Fixed at 08:00:01.005, so task order, the "08:00" in reports and the milliseconds in the
        // sent date can be compared literally.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(8, 0, 1, 5)));
        vx::Clock::setCurrent(clock);
        random = std::make_shared<DrawRandom>();
        vx::RandomSource::setCurrent(random);
        picker = std::make_shared<FakeFilePicker>();
        scanner = std::make_shared<FakeScanner>();
        auto &r = vx::platform::Registry::instance();
        // The fakes must be registered before a sheet asks the registry for a camera or scanner.
        r.add(vx::platform::channel::FilePicker, picker);
        r.add(vx::platform::channel::Scanner, scanner);
        // A blank page serves as home, since these tests open the dialogs directly and do not need
        // the ProjectManagement screen of open().
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        // Only the tasks a test adds: the new database comes with the seeded checklist.
        await(DBHelper::instance().clearTable(QStringLiteral("checklist")));
    }
    void TearDown() override
    {
        // Clock and random source are process-wide, so they are reset here to keep the fixed time
        // and counted bytes out of later tests.
        vx::Clock::setCurrent(nullptr);
        vx::RandomSource::setCurrent(nullptr);
        SupervisionTest::TearDown();
    }

    // An invalid QVariant for start or end stores NULL, meaning a task without a time. The row
    // belongs to Tower and Lobby, the pair that openDialog() asks for.
    static void addTask(const QString &id, const QVariant &start, const QVariant &end,
        const QString &task, const QString &weekday = QStringLiteral("2"))
    {
        await(DBHelper::instance().insert(QStringLiteral("checklist"),
            ColumnMap { { "DUAN", Tower }, { "VITRI", Lobby }, { "WEEKDAY", weekday },
                { "START", start }, { "END", end }, { "TASK", task }, { "TASKID", id } }));
    }

    TaskReportDialog *openDialog()
    {
        // The mixed case is deliberate input: the reports checked below carry the user as
        // "giamsat1".
        auto *dialog = new TaskReportDialog(Lobby, Tower, "GiamSat1");
        nav->showDialog(dialog);
        // Tasks are loaded asynchronously; before isLoading() turns false, tasks() and the card
        // list may still be incomplete.
        EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }

    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }

    // An empty list also results when the top route is not the validation dialog, so it does not
    // prove that such a dialog is open without messages.
    QStringList messagesShown() const
    {
        QStringList out;
        if (QWidget *w = top(); w && w->objectName() == "validationDialog")
            for (auto *l : w->findChildren<QLabel *>("validationMessage"))
                out << l->text();
        return out;
    }

    static sv::TaskCardList *listOf(TaskReportDialog *dialog)
    {
        return dialog->findChild<sv::TaskCardList *>("taskList");
    }

    // button is the one that changed and buttons the state after the event, so a press passes Left
    // and Left, a move NoButton and Left, a release Left and NoButton. sendEvent() delivers at
    // once, so the card's offset can be read right after the call.
    static void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButton button,
        Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    // A press on the card of `row`, a drag `dx` sideways and the release.
    static void swipe(sv::TaskCardList *list, int row, int dx)
    {
        // Starts just inside the card's corner, in viewport coordinates. The row has to be
        // scrolled into view first, or the point lies outside the viewport.
        const QPointF from = QPointF(list->cardRect(row).topLeft()) + QPointF(20, 10);
        const QPointF to = from + QPointF(dx, 0);
        mouse(list->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(list->viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(list->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // A click, or a double click, on the card of `row`.
    static void tap(sv::TaskCardList *list, int row, bool twice = false)
    {
        const QPointF at = QPointF(list->cardRect(row).center());
        mouse(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        if (!twice)
            return;
        // Follows the order Qt uses for a real double click: press, release, double click,
        // release. The first pair is a complete tap, so a list that reacts to both must still open
        // one sheet.
        mouse(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // The report sheets open over the dialog, and the tasks they report on.
    QStringList sheetsOpen() const
    {
        // Looks at every widget of the application, so sheets count wherever they are parented.
        // The visibility test drops closed sheets that are still waiting to be deleted, and "-"
        // marks a sheet without a task text.
        QStringList out;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *sheet = qobject_cast<TaskReportSheet *>(w); sheet && sheet->isVisible())
                out << sheet->task().task.value_or("-");
        return out;
    }

    // Answers the second-photo question with "Chụp thêm" or "Bỏ qua".
    void answerSecondPhoto(bool more)
    {
        // The question appears only after the first photo has been taken asynchronously, hence the
        // wait. Callers must have started captureImage() without awaiting it.
        ASSERT_TRUE(
            waitUntil([&] { return top() && top()->objectName() == "secondPhotoQuestion"; }));
        click(top()->findChild<QPushButton *>(more ? "moreButton" : "skipButton"));
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DrawRandom> random;
    std::shared_ptr<FakeFilePicker> picker;
    std::shared_ptr<FakeScanner> scanner;
};

} // namespace

// A difference below -720 minutes is moved on by a day. From 20:01 to 08:00 is 480 - 1201 = -721,
// plus 1440 gives 719, while 20:00 to 08:00 is exactly -720 and stays. Large positive values such
// as 900 are not wrapped back.
TEST(TaskOrder, DifferenceFromNowWrapsBelowMinus720)
{
    struct Case {
        const char *now, *start;
        int minutes;
    };
    for (const Case &c :
        { Case { "08:00", "07:30", -30 }, { "08:00", "09:00", 60 }, { "08:00", "20:30", 750 },
            { "08:00", "23:00", 900 }, { "23:00", "08:00", 540 }, { "23:00", "23:30", 30 },
            { "20:00", "08:00", -720 }, { "20:01", "08:00", 719 }, { "08:00", "7:05:59", -55 } })
        EXPECT_EQ(sv::getTimeDifference(c.now, c.start), c.minutes) << c.now << " " << c.start;
    // Wrong separator, empty text and a non-number on either side of the colon must throw. Seconds
    // are accepted and ignored, as "7:05:59" above shows with 425 - 480 = -55.
    for (const char *bad : { "8h00", "", "8:xx", "x:00" })
        EXPECT_THROW(sv::parseTimeToMinutes(bad), vx::FormatError) << bad;
}

// With several dashes the middle part is dropped. Without a dash the trimmed text serves as both
// start and end, and an empty text gives neither.
TEST(TaskOrder, FreeTaskTimesSplitAtTheFirstAndLastDash)
{
    struct Case {
        QString text;
        std::optional<QString> start, end;
    };
    for (const Case &c :
        { Case { "8:00 - 17:00", "8:00", "17:00" }, { "7:00-11:00-15:00", "7:00", "15:00" },
            { " 9:00 ", "9:00", "9:00" }, { "", std::nullopt, std::nullopt } }) {
        const auto [start, end] = sv::splitTimeRange(c.text);
        EXPECT_EQ(start, c.start) << c.text.toStdString();
        EXPECT_EQ(end, c.end) << c.text.toStdString();
    }
}

TEST(ReportChecks, MessagesComeInTheTablesOrder)
{
    const QString photo = "Vui lòng chụp ảnh";
    const QString solution = "Vui lòng nhập giải pháp";
    const QString equipmentPhoto = "Vui lòng chụp ảnh cho báo cáo này";
    const QString equipmentQr = "Vui lòng quét mã QR cho báo cáo này";
    // A complete report that passes every check; a case below changes only the fields it is about,
    // so the messages come from that change.
    sv::ReportInput ok;
    ok.nguoiDung = "giamsat1";
    ok.boPhan = Tower;
    ok.viTri = Lobby;
    ok.result = sv::ResultDone;
    struct Case {
        const char *what;
        std::function<void(sv::ReportInput &)> change;
        QStringList messages;
    };
    const QList<Case> cases {
        { "complete done, draw false", [](auto &) {}, {} },
        { "done, draw true, no photo", [](auto &i) { i.photoRequiredForDone = true; }, { photo } },
        { "done, draw true, photo",
            [](auto &i) {
                i.photoRequiredForDone = true;
                i.hasFirstPhoto = true;
            },
            {} },
        { "warning without photo or solution", [](auto &i) { i.result = sv::ResultWarning; },
            { photo, solution } },
        { "failed with photo and a solution of spaces",
            [](auto &i) {
                i.result = sv::ResultFailed;
                i.hasFirstPhoto = true;
                // Spaces are enough for a solution, whereas a blank user, project or position is
                // refused in the last case.
                i.solution = "   ";
            },
            {} },
        { "machines, done, draw false",
            [](auto &i) {
                // Both the topic flag and the task name are needed for the equipment checks. They
                // apply to a done result even when the draw asks for no photo.
                i.isTopicReport = true;
                i.task = "Máy móc";
            },
            { equipmentPhoto, equipmentQr } },
        { "trolleys, warning, typed code",
            [](auto &i) {
                // A typed code meets the QR demand. The missing photo is reported once, with the
                // equipment wording in place of the general one, ahead of the missing solution.
                i.isTopicReport = true;
                i.task = "Xe/Giỏ đồ";
                i.result = sv::ResultWarning;
                i.qr = "XE-01";
            },
            { equipmentPhoto, solution } },
        { "supplies topic, done, draw false",
            [](auto &i) {
                i.isTopicReport = true;
                i.task = "Vật tư";
            },
            {} },
        { "machines named on a checklist task are no equipment topic",
            [](auto &i) { i.task = "Máy móc"; }, {} },
        { "blank user, project and position, no result",
            [](auto &i) {
                // Space, empty text and tab all count as blank, and all four messages are
                // collected instead of stopping at the first.
                i.nguoiDung = " ";
                i.boPhan = "";
                i.viTri = "\t";
                i.result.reset();
            },
            { "Không thể xác định người dùng", "Không thể xác định dự án",
                "Vui lòng cập nhật thông tin vị trí (VT) của nhân viên trước khi báo cáo",
                "Vui lòng chọn kết quả" } },
    };
    for (const Case &c : cases) {
        // Works on a copy, so changes do not leak from one case into the next.
        sv::ReportInput input = ok;
        c.change(input);
        EXPECT_EQ(sv::validationMessages(input), c.messages) << c.what;
    }
}

TEST(PhotoJoin, PicturesSitSideBySideCentredWithABlackLine)
{
    const QImage joined
        = sv::joinPictures(png({ 1800, 1350 }, Qt::red), png({ 1350, 1800 }, Qt::blue));
    // Width is 1800 + 3 for the line + 1350 = 3153; height is that of the taller picture. The red
    // one is 450 rows shorter, so 225 white rows lie above and below it, and red covers rows 225
    // to 1574.
    ASSERT_EQ(joined.size(), QSize(3153, 1800));
    EXPECT_EQ(joined.pixelColor(0, 224), QColor(Qt::white));
    EXPECT_EQ(joined.pixelColor(0, 225), QColor(Qt::red));
    EXPECT_EQ(joined.pixelColor(1799, 1574), QColor(Qt::red));
    EXPECT_EQ(joined.pixelColor(0, 1575), QColor(Qt::white));
    // The line fills the three columns between the pictures over the full height, including rows
    // where the shorter picture has white beside it.
    for (int x : { 1800, 1801, 1802 })
        for (int y : { 0, 900, 1799 })
            EXPECT_EQ(joined.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
    EXPECT_EQ(joined.pixelColor(1803, 0), QColor(Qt::blue));
    EXPECT_EQ(joined.pixelColor(3152, 1799), QColor(Qt::blue));

    const QImage equal = sv::joinPictures(png({ 10, 8 }, Qt::red), png({ 10, 8 }, Qt::blue));
    // Equal heights need no white: 10 + 3 + 10 = 23 columns, with the second picture starting at
    // column 13.
    EXPECT_EQ(equal.size(), QSize(23, 8));
    EXPECT_EQ(equal.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(equal.pixelColor(13, 7), QColor(Qt::blue));

    // Height 10 beside 15: two white rows above, three below.
    const QImage odd = sv::joinPictures(png({ 4, 10 }, Qt::red), png({ 4, 15 }, Qt::blue));
    // The spare 5 rows are halved with integer division, so 2 go above and the remaining 3 below;
    // red fills rows 2 to 11.
    EXPECT_EQ(odd.pixelColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(odd.pixelColor(0, 2), QColor(Qt::red));
    EXPECT_EQ(odd.pixelColor(0, 11), QColor(Qt::red));
    EXPECT_EQ(odd.pixelColor(0, 12), QColor(Qt::white));
    EXPECT_EQ(odd.pixelColor(0, 14), QColor(Qt::white));

    try {
        sv::joinPictures(png({ 4, 4 }, Qt::red), "not a picture");
        // Reached only if no exception was thrown, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "Exception: Failed to decode images");
    }
}

TEST(Scanner, ZxingReadsAQrPictureMadeWithQrencode)
{
    // Version 0 lets qrencode choose the smallest symbol that fits, and 8-bit mode carries the
    // UTF-8 bytes of the accented letters.
    QRcode *code = QRcode_encodeString("MM-0042 máy chà sàn", 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    // Each module becomes 8 by 8 pixels, with a white border of 4 modules that QR readers need to
    // find the symbol. A 25-module code gives (25 + 8) * 8 = 264 pixels a side.
    const int scale = 8, margin = 4;
    const int side = (code->width + 2 * margin) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    // Only the lowest bit of a module's byte tells black from white; the others hold qrencode's
    // own marks, so testing the whole byte would blacken white modules.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + margin) * scale + dx, (y + margin) * scale + dy, 0);
    // The picture holds its own pixels by now, so the symbol can be released before decoding.
    QRcode_free(code);
    EXPECT_EQ(vx::platform::ZxingScanner::decode(image), QStringList { "MM-0042 máy chà sàn" });
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(vx::platform::ZxingScanner::decode(blank).isEmpty());
}

TEST_F(ReportTest, ChecklistIsListedByTheClockAndABadStartStillListsTheRows)
{
    addTask("A", "07:30", "08:30", "Lau sảnh");
    addTask("B", "09:00", "10:00", "Lau kính");
    addTask("C", "20:30", "21:00", "Đổ rác");
    addTask("D", "23:00", "23:30", "Kiểm tra cuối ngày");
    // Shows that neither the id nor the weekday removes a row: both "A" tasks appear, told apart
    // by their start times.
    addTask("A", "20:00", "20:30", "Lau sảnh", "3"); // the same TASKID another day
    addTask("E", QVariant(), QVariant(), "Không giờ");
    // Lies in another position of the same project and must be missing from the list.
    await(DBHelper::instance().insert(QStringLiteral("checklist"),
        ColumnMap { { "DUAN", Tower }, { "VITRI", "Kho" }, { "WEEKDAY", "2" }, { "START", "08:00" },
            { "TASKID", "X" } }));

    // Rows sort by their distance from 08:00: E at -480, A at -30, B at 60, the second A at 720, C
    // at 750 and D at 900.
    auto *dialog = openDialog();
    QStringList order;
    for (const auto &t : dialog->tasks())
        order << t.taskId + "@" + t.start.value_or("-");
    // 00:00 at 08:00 is −480.
    EXPECT_EQ(order, QStringList({ "E@-", "A@07:30", "B@09:00", "A@20:00", "C@20:30", "D@23:00" }));
    ASSERT_EQ(listOf(dialog)->rowCount(), 6);
    EXPECT_TRUE(listOf(dialog)->cardRect(5).isValid());
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_checklist.png"));

    // A long task name wraps and its card grows to hold it.
    addTask("G", "06:00", "06:30",
        "Lau sạch toàn bộ kính mặt tiền tầng trệt và tầng lửng, kiểm tra khung nhôm, "
        "lau tay vịn cầu thang bộ, thay túi rác ở các thùng rác hành lang phía đông");
    // A second dialog is needed because the first keeps the tasks it loaded; its one-line card
    // still serves as the 64-pixel reference below.
    auto *wide = openDialog();
    sv::TaskCardList *list = listOf(wide);
    int longRow = -1;
    for (int i = 0; i < wide->tasks().size(); ++i)
        if (wide->tasks().at(i).taskId == "G")
            longRow = i;
    ASSERT_GE(longRow, 0);
    // Lets the layout settle, so the rectangles read next belong to the shown size.
    QCoreApplication::processEvents();
    const QRect longCard = list->cardRect(longRow);
    const QRect longName = list->nameRect(longRow);
    // Rebuilds the name's font to work out the wrapped height independently of the list. Size and
    // weight must match what the card draws, and 10000 is merely more height than the text can
    // use.
    QFont nameFont = QApplication::font();
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::Medium);
    const int wrapped = QFontMetrics(nameFont)
                            .boundingRect(QRect(0, 0, longName.width(), 10000), Qt::TextWordWrap,
                                wide->tasks().at(longRow).task.value_or(""))
                            .height();
    EXPECT_GT(longCard.height(), 64);
    EXPECT_GE(longName.height(), wrapped);
    // nameRect() is relative to the card, so its bottom is compared with the card's height and not
    // with a viewport position.
    EXPECT_LE(longName.bottom(), longCard.height());
    EXPECT_EQ(listOf(dialog)->cardRect(1).height(), 64);
    wide->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_checklist_long.png"));
    // An unreadable start raises the snack bar but loses nothing: the six rows, G and this one
    // make 8.
    addTask("F", "8h00", "9h00", "Giờ sai");
    auto *broken = openDialog();
    EXPECT_EQ(broken->tasks().size(), 8);
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể tải danh sách công việc");
    EXPECT_EQ(nav->lastSnackBarColor(), sv::Red);
}

TEST_F(ReportTest, SwipeFilesTheTaskAsDoneAndTheCardSpringsBack)
{
    addTask("T1", QVariant(), QVariant(), "Lau thang máy");
    backend.on("POST", "/taskhistory", [](const RecordedRequest &) {
        // The delay leaves time to see the card held aside before the failure arrives.
        Reply r = Reply::text("lỗi", 500);
        r.delayMs = 300;
        return r;
    });
    auto *dialog = openDialog();
    sv::TaskCardList *list = listOf(dialog);
    ASSERT_NE(list, nullptr);
    const int width = list->cardRect(0).width();
    swipe(list, 0, -int(width * 0.6));
    EXPECT_NE(list->offset(0), 0); // aside while it is sent
    // The backend counts the request before its delayed reply is handled, so the count alone would
    // end the wait too early; the returned offset marks the end.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1 && list->offset(0) == 0; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể gửi báo cáo: Exception: Server returned 500");
    EXPECT_EQ(rows("taskhistory"), 0);
    EXPECT_EQ(backend.requests().first().header("Content-Type"), "application/json");
    EXPECT_FALSE(backend.requests().first().hasHeader("Authorization"));
    // Compares the exact bytes, key order included. The id is the counter's first 16 bytes with
    // the UUID version and variant bits set, turning 06 into 46 and 08 into 88. The missing times
    // appear as the word null in ChiTiet2.
    EXPECT_EQ(backend.requests().first().body,
        QString(
            R"({"UID":"00010203-0405-4607-8809-0a0b0c0d0e0f","TaskID":"T1",)"
            R"("Ngay":"2024-05-10T08:00:01.005","Gio":"08:00","NguoiDung":"giamsat1",)"
            R"("KetQua":"✔️","ChiTiet":"Hoàn thành","ChiTiet2":"null-null-Lau thang máy",)"
            R"("ViTri":"Sảnh chính","BoPhan":"Tòa nhà VX Tower",)"
            R"("PhanLoai":"Kiểm tra chất lượng","HinhAnh":null,"GiaiPhap":""})")
            .toUtf8());

    backend.on("POST", "/taskhistory", Reply::text("OK"));
    // The other direction files the report too. A plain "OK" is enough here because no photo is
    // attached.
    swipe(list, 0, int(width * 0.6));
    ASSERT_TRUE(waitUntil([&] { return rows("taskhistory") == 1 && list->offset(0) == 0; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu báo cáo thành công");
    // Unlike a report sent from a sheet, a swipe leaves the dialog open and the task in its list.
    EXPECT_TRUE(nav->isOpen(nav->routeOf(dialog)));
    EXPECT_EQ(dialog->tasks().size(), 1);

    swipe(list, 0, 30); // a short drag springs back without sending
    QCoreApplication::processEvents();
    // Still the two earlier requests, the failed one and the accepted one.
    EXPECT_EQ(backend.count(), 2);
    EXPECT_EQ(list->offset(0), 0);
}

TEST_F(ReportTest, FreeTaskNeedsContentAndCarriesItsTimes)
{
    auto *dialog = openDialog();
    EXPECT_EQ(dialog->showTaskReportSheet(), nullptr);
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng nhập nội dung công việc");
    // Only a truly empty content is refused; spaces pass and reach the sheet untrimmed.
    dialog->setContent("   ");
    dialog->setTimeRange("7:00-11:00-15:00");
    TaskReportSheet *sheet = dialog->showTaskReportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->task().task, "   ");
    EXPECT_EQ(sheet->task().start, "7:00");
    EXPECT_EQ(sheet->task().end, "15:00");
    // 36 characters is a UUID with its hyphens: a free task has no checklist row to take an id
    // from.
    EXPECT_EQ(sheet->task().taskId.size(), 36);
    EXPECT_FALSE(sheet->isTopicReport());
    EXPECT_EQ(sheet->phanLoai(), std::nullopt);
}

TEST_F(ReportTest, JsonReportIsStoredAndClosesSheetAndDialog)
{
    // Set before the sheet opens, because the sheet is asked about its photo demand right
    // afterwards.
    random->draw = QByteArray(4, '\xFF'); // no photo for a done task
    addTask("T1", "7:30", "8:15", "Lau sảnh");
    backend.on("POST", "/taskhistory", Reply::text("OK"));
    auto *dialog = openDialog();
    TaskReportSheet *sheet = dialog->showTaskReportSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->photoRequiredForDone());

    // Without a chosen result the click must end at the validation dialog, with nothing sent.
    click(sheet->findChild<QPushButton *>("sendButton"));
    EXPECT_EQ(messagesShown(), QStringList { "Vui lòng chọn kết quả" });
    click(top()->findChild<QPushButton *>("closeValidation"));
    EXPECT_EQ(backend.count(), 0);

    // The solution is typed under a warning, then the result changes to done. The field's text
    // survives the change and is sent trimmed, while the details keep their outer spaces.
    sheet->selectResult(sv::ResultWarning);
    sheet->setSolution("  Lau lại  ");
    sheet->selectResult(sv::ResultDone); // the hidden solution is still sent
    EXPECT_FALSE(sheet->photoSectionVisible());
    sheet->setDetails(" Sàn sạch ");
    // Both objects are deleted after a successful send, so the guards turning null are the signal
    // to wait for, and neither raw pointer may be used afterwards.
    QPointer<TaskReportSheet> guard(sheet);
    QPointer<TaskReportDialog> dialogGuard(dialog);
    click(sheet->findChild<QPushButton *>("sendButton"));
    ASSERT_TRUE(waitUntil([&] { return !guard && !dialogGuard; }));
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu báo cáo thành công");
    const QByteArray body = backend.requests().first().body;
    EXPECT_TRUE(body.contains(
        R"("KetQua":"✔️","ChiTiet":" Sàn sạch ","ChiTiet2":"7:30-8:15-Lau sảnh",)"))
        << body.toStdString();
    // Pins the end of the object: no photo is sent as null, not as an empty string or a missing
    // key.
    EXPECT_TRUE(
        body.endsWith(R"("PhanLoai":"Kiểm tra chất lượng","HinhAnh":null,"GiaiPhap":"Lau lại"})"));
    const auto stored = await(DBHelper::instance().rawQuery("SELECT * FROM taskhistory"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().value("HinhAnh").isNull());
    EXPECT_EQ(stored.first().value("GiaiPhap"), "Lau lại");
}

TEST_F(ReportTest, TwoPhotosAreJoinedAndUploadedAsAFormWhoseFolderIsRemoved)
{
    const QString a = writePicture(root(), "a.png", { 60, 40 }, Qt::red);
    const QString b = writePicture(root(), "b.png", { 40, 60 }, Qt::blue);
    const QString bad = QDir(root()).filePath("bad.jpg");
    // Creates an empty file; the temporary closes it at the end of the statement. It exists but
    // cannot be decoded as a picture.
    QFile(bad).open(QIODevice::WriteOnly);
    addTask("T1", "07:30", "08:15", "Lau WC");
    auto *dialog = openDialog();
    TaskReportSheet *sheet = dialog->showTaskReportSheet(0);
    EXPECT_TRUE(sheet->photoRequiredForDone());
    sheet->selectResult(sv::ResultFailed);
    EXPECT_TRUE(sheet->photoSectionVisible());

    // The queue supplies one path to each picture request: a for the first photo, b for the
    // second.
    picker->queue = { a, b };
    // captureImage() stays unfinished until the second-photo question is answered. Awaiting it
    // here would keep the next line from ever giving that answer.
    vx::detach(sheet->captureImage());
    answerSecondPhoto(true);
    ASSERT_TRUE(waitUntil([&] { return sheet->hasCombinedImage(); }));
    QCoreApplication::processEvents();
    sheet->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_report_sheet.png"));
    EXPECT_EQ(picker->imageRequests.first().maxWidth, 1800);
    EXPECT_EQ(picker->imageRequests.first().quality, 70);
    EXPECT_EQ(picker->imageRequests.first().source, vx::platform::FilePicker::ImageSource::Camera);
    // A copy of the bytes, kept to show that neither the failed retake nor the failed send alters
    // the picture finally uploaded.
    const QByteArray joined = *sheet->combinedImageBytes();
    // 60 + 3 + 40 = 103 columns, and the taller picture's 60 rows.
    EXPECT_EQ(QImage::fromData(joined).size(), QSize(103, 60));

    // "Chụp lại" with a file that is no picture: the earlier join stays.
    picker->queue = { bad };
    // With a first photo present this replaces the second without asking, so it can be awaited
    // directly. The bad path is stored even though joining fails.
    await(sheet->captureImage());
    EXPECT_EQ(sheet->firstImage(), a);
    EXPECT_EQ(sheet->secondImage(), bad);
    EXPECT_EQ(sheet->combinedImageBytes(), joined);
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể kết hợp ảnh: Exception: Failed to decode images");

    sheet->setSolution("Lau lại");
    backend.on("POST", "/taskhistory", Reply::text("OK")); // not JSON: a failure
    // A form upload has to read imageUrl from the reply, so the plain "OK" that suffices for a
    // report without photo is an error here: no row is stored and the sheet stays usable for
    // another try.
    await(sheet->submitReport());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể gửi báo cáo: FormatException"));
    EXPECT_EQ(rows("taskhistory"), 0);
    EXPECT_FALSE(QDir(sheet->lastUploadFolder()).exists());

    // The accepted send goes to a raw server: the fake backend keys form
    // parts by name, this one keeps the bytes in the order they were sent.
    RawHttpServer raw;
    raw.script({ { 200, R"({"imageUrl":"http://anh/1.png"})" } });
    // Only the address changes; the open sheet sends its next report to the raw server.
    useSettings(QJsonObject {
        { "backend_url", raw.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    QPointer<TaskReportSheet> guard(sheet);
    const QString folder = sheet->lastUploadFolder();
    click(sheet->findChild<QPushButton *>("sendButton"));
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
    EXPECT_EQ(nav->dialogCount(), 0);
    ASSERT_EQ(raw.seen().size(), 1);
    EXPECT_TRUE(raw.seen().first().requestLine.startsWith("POST /taskhistory "));
    const QList<WirePart> parts = multipartOf(raw.seen().first());
    QStringList names;
    for (const WirePart &p : parts)
        names << p.name;
    // The order of the text fields on the wire is part of the check, and the picture must come
    // after them as the last part.
    const QStringList textFields { "UID", "NguoiDung", "TaskID", "KetQua", "Ngay", "Gio", "ChiTiet",
        "ChiTiet2", "ViTri", "BoPhan", "PhanLoai", "GiaiPhap" };
    EXPECT_EQ(names.mid(0, textFields.size()), textFields);
    ASSERT_EQ(names.size(), textFields.size() + 1);
    const WirePart &file = parts.last();
    EXPECT_EQ(file.name, "HinhAnh");
    EXPECT_EQ(file.filename, "combined_image.png");
    EXPECT_EQ(file.contentType, "application/octet-stream");
    EXPECT_EQ(file.content, joined);
    EXPECT_EQ(parts.at(names.indexOf("Ngay")).content, "2024-05-10T08:00:01.005");
    EXPECT_EQ(parts.at(names.indexOf("GiaiPhap")).content, "Lau lại");
    EXPECT_FALSE(QDir(folder).exists());
    const auto stored
        = await(DBHelper::instance().rawQuery("SELECT HinhAnh, KetQua FROM taskhistory"));
    ASSERT_EQ(stored.size(), 1);
    // The column receives the address from the server's reply, not a local path.
    EXPECT_EQ(stored.first().value("HinhAnh"), "http://anh/1.png");
    EXPECT_EQ(stored.first().value("KetQua"), sv::ResultFailed);
}

TEST_F(ReportTest, OnePhotoGoesUnderItsOwnNameAndARefusalKeepsTheForm)
{
    const QString a = writePicture(root(), "anh_sanh.png", { 30, 20 }, Qt::green);
    addTask("T1", "07:30", "08:15", "Lau sảnh");
    auto *dialog = openDialog();
    TaskReportSheet *sheet = dialog->showTaskReportSheet(0);
    sheet->selectResult(sv::ResultDone);
    // A failing camera is reported and leaves the sheet ready for the next attempt.
    picker->error = "camera hỏng";
    await(sheet->captureImage());
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể chụp ảnh");
    picker->error.clear();
    picker->path = a;
    vx::detach(sheet->captureImage());
    answerSecondPhoto(false);
    // Two open dialogs, the task dialog and its sheet, mean the question has closed again.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 2; }));
    // A single photo is not passed through the join, which is why the upload below carries the
    // file's own name and not combined_image.png.
    EXPECT_FALSE(sheet->hasCombinedImage());

    backend.on("POST", "/taskhistory", Reply::json(R"({"error":"đầy"})", 500));
    await(sheet->submitReport());
    // The form upload adds the server's body to the message, whereas the swipe test's report
    // without photo shows only the status.
    EXPECT_EQ(nav->lastSnackBarText(),
        R"(Không thể gửi báo cáo: Exception: Server returned 500: {"error":"đầy"})");
    EXPECT_TRUE(nav->isOpen(nav->routeOf(sheet)));
    EXPECT_FALSE(sheet->isSubmitting());
    // A local copy keeps the parts alive for the iterator found next.
    const auto parts = backend.requests().last().parts;
    const auto file = std::find_if(
        parts.begin(), parts.end(), [](const auto &p) { return p.name == "HinhAnh"; });
    // ASSERT stops the test here, since the end iterator must not be dereferenced.
    ASSERT_NE(file, parts.end());
    EXPECT_EQ(file->filename, "anh_sanh.png");
}

TEST_F(ReportTest, MachineTopicStartsWithItsTemplateAndNeedsPhotoAndCode)
{
    auto *topics = new TopicReportDialog(Tower, "giamsat1");
    nav->showDialog(topics);
    QCoreApplication::processEvents();
    topics->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_topics.png"));
    EXPECT_EQ(TopicReportDialog::templateFor(QStringLiteral("Máy móc")).size(), 109);
    // Index 1 is the machines topic, as the task id and PhanLoai below confirm.
    TaskReportSheet *sheet = topics->openTopic(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->details(), TopicReportDialog::templateFor(QStringLiteral("Máy móc")));
    EXPECT_EQ(sheet->task().taskId, "MayMoc");
    EXPECT_EQ(sheet->phanLoai(), "Máy móc");
    EXPECT_NE(sheet->findChild<QLineEdit *>("qrField"), nullptr);
    // Turns the random photo demand off, so both messages come from the equipment rules alone.
    random->draw = QByteArray(4, '\xFF');
    sheet->selectResult(sv::ResultDone);
    click(sheet->findChild<QPushButton *>("sendButton"));
    EXPECT_EQ(messagesShown(),
        QStringList(
            { "Vui lòng chụp ảnh cho báo cáo này", "Vui lòng quét mã QR cho báo cáo này" }));
    click(top()->findChild<QPushButton *>("closeValidation"));

    // A detection without codes is ignored; the next one fills the field.
    scanner->detections = { {}, { "MM-0042", "OTHER" } };
    sheet->startScanning();
    // The first code of a detection wins; "OTHER" is ignored. The second wait is needed because
    // the code may be filled in before the scanner's route has gone.
    ASSERT_TRUE(waitUntil([&] { return sheet->qrCode() == "MM-0042"; }));
    ASSERT_TRUE(waitUntil([&] { return top() == sheet; }));
    sheet->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_topic_sheet.png"));

    picker->path = writePicture(root(), "may.png", { 30, 20 }, Qt::gray);
    vx::detach(sheet->captureImage());
    answerSecondPhoto(false);
    // A null address is a valid reply: the report is accepted and HinhAnh is stored as NULL.
    backend.on("POST", "/taskhistory", Reply::json(R"({"imageUrl":null})"));
    QPointer<TaskReportSheet> guard(sheet);
    click(sheet->findChild<QPushButton *>("sendButton"));
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
    EXPECT_EQ(nav->dialogCount(), 0);
    const auto parts = backend.requests().last().parts;
    QMap<QString, QByteArray> fields;
    for (const auto &p : parts)
        fields[p.name] = p.content;
    // A topic report has no position of its own and sends "GS". ChiTiet2 carries the scanned code
    // where a checklist report has its times and task.
    EXPECT_EQ(fields["ViTri"], "GS");
    EXPECT_EQ(fields["ChiTiet2"], "MM-0042");
    EXPECT_EQ(fields["PhanLoai"], "Máy móc");
    EXPECT_EQ(fields["TaskID"], "MayMoc");
    const auto stored = await(DBHelper::instance().rawQuery("SELECT HinhAnh FROM taskhistory"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().value("HinhAnh").isNull());
}

TEST_F(ReportTest, FreeTopicGoesUnderKhacWithANewIdAndTheEquipmentChecksByName)
{
    auto *topics = new TopicReportDialog(Tower, "giamsat1");
    nav->showDialog(topics);
    EXPECT_EQ(topics->createFreeReport(), nullptr);
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng nhập nội dung");
    EXPECT_EQ(nav->dialogCount(), 1);
    // Typed freely, yet equal to a topic's name: the sheet gets neither that topic's template nor
    // its PhanLoai, but the equipment checks still apply because they go by the task text.
    topics->setContent("Máy móc");
    TaskReportSheet *sheet = topics->createFreeReport();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->details(), "");
    EXPECT_EQ(sheet->phanLoai(), "Khác");
    EXPECT_EQ(sheet->task().taskId.size(), 36);
    // A free topic has no times of its own, so it covers the whole day.
    EXPECT_EQ(sheet->task().start, "00:00");
    EXPECT_EQ(sheet->task().end, "23:59");
    sheet->selectResult(sv::ResultDone);
    // The draw still asks for a photo here, yet only the equipment wording appears, so a missing
    // photo is not reported twice.
    EXPECT_FALSE(sheet->validateSubmission());
    EXPECT_EQ(messagesShown(),
        QStringList(
            { "Vui lòng chụp ảnh cho báo cáo này", "Vui lòng quét mã QR cho báo cáo này" }));
    EXPECT_EQ(TopicReportDialog::topics().size(), 7);
    EXPECT_EQ(TopicReportDialog::templateFor(QStringLiteral("Xe/Giỏ đồ")), "* VT sử dụng:");
}

TEST_F(ReportTest, TheChecklistHoldsTheSameWidgetsForFiveOrFiveHundredTasksAndATapOpensItsTaskOnce)
{
    // Rebuilds the checklist with the given number of tasks, counts the dialog's child widgets and
    // closes it again. Clearing first makes the number exact. Only the count should be used
    // afterwards, as the dialog has been popped.
    const auto widgetsWith = [&](int tasks) {
        await(DBHelper::instance().clearTable(QStringLiteral("checklist")));
        for (int i = 0; i < tasks; ++i)
            addTask(QStringLiteral("T%1").arg(i), QStringLiteral("9:%1").arg(i % 60, 2, 10, QChar('0')),
                "10:00", QStringLiteral("Việc %1").arg(i));
        auto *dialog = openDialog();
        QCoreApplication::processEvents();
        const int count = int(dialog->findChildren<QWidget *>().size());
        nav->pop();
        return std::pair { dialog, count };
    };
    const int five = widgetsWith(5).second;
    auto [dialog, fiveHundred] = widgetsWith(500);
    // Equal counts show that the cards are drawn by the list and own no widgets, so a long
    // checklist costs none.
    EXPECT_EQ(fiveHundred, five);

    // The 500 rows are still in the table, so a fresh dialog lists them again.
    dialog = openDialog();
    sv::TaskCardList *list = listOf(dialog);
    ASSERT_EQ(list->rowCount(), 500);
    QCoreApplication::processEvents();
    // A double click on a card far down the list opens that task's sheet once.
    list->scrollTo(list->model()->index(450, 0));
    QCoreApplication::processEvents();
    // Read from the dialog's sorted tasks: row 450 need not be task T450, because starts repeat
    // every 60 tasks and the list goes by time.
    const QString far = dialog->tasks().at(450).task.value_or("");
    tap(list, 450, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheetsOpen(), QStringList { far });
    EXPECT_EQ(nav->dialogCount(), 2);
    nav->pop();
    QCoreApplication::processEvents();

    // The keyboard: Down steps to the next card, Enter opens it as a tap does.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(450, 0));
    // Down, Down, Up from row 450 passes 451 and 452 and ends at 451, so both directions are
    // tested before Return.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheetsOpen(), QStringList { dialog->tasks().at(451).task.value_or("") });
}

// Only the cards about to show are measured; a card with a long name gets
// its wrapped height once scrolled to, and the list's end is reached.
TEST_F(ReportTest, CardsAreMeasuredWhenTheyShowAndAWrappedNameGetsItsHeightThere)
{
    const QString longName = QStringLiteral("Lau kính mặt ngoài tòa nhà tầng năm đến tầng mười hai, cả khung nhôm và "
                                            "rèm che nắng ở hành lang phía đông");
    // Tasks 250 and 299 start at 21:00, 780 minutes away, and the rest between 9:00 and 9:59, at
    // most 119 away. The two long names therefore land in the last two rows, out of sight at
    // first.
    for (int i = 0; i < 300; ++i)
        addTask(QStringLiteral("T%1").arg(i, 3, 10, QChar('0')),
            i == 250 || i == 299 ? QStringLiteral("21:00") : QStringLiteral("9:%1").arg(i % 60, 2, 10, QChar('0')),
            "22:00", i == 250 || i == 299 ? longName : QStringLiteral("Việc %1").arg(i));
    auto *dialog = openDialog();
    sv::TaskCardList *list = listOf(dialog);
    ASSERT_EQ(list->rowCount(), 300);
    QCoreApplication::processEvents();
    int wrapped = -1;
    for (int r = 0; r < 300; ++r)
        if (dialog->tasks().at(r).task == longName && wrapped < 0)
            wrapped = r;
    ASSERT_GE(wrapped, 250); // the clock lists the two late ones last
    EXPECT_TRUE(list->isRowMeasured(0));
    // If opening the dialog measured every row, this would fail; it guards the lazy measuring that
    // keeps long lists quick to open.
    EXPECT_FALSE(list->isRowMeasured(wrapped));
    const int oneLine = list->cardRect(0).height();

    list->scrollTo(list->model()->index(wrapped, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->isRowMeasured(wrapped));
    EXPECT_GT(list->cardRect(wrapped).height(), oneLine);
    // Measuring makes the row taller after the scroll was asked for, so the list must still bring
    // the whole card into view.
    EXPECT_TRUE(list->viewport()->rect().contains(list->cardRect(wrapped)));
    // The name's wrapped lines fit inside its card (the name's place is the card's own).
    EXPECT_TRUE(QRect(QPoint(), list->cardRect(wrapped).size()).contains(list->nameRect(wrapped)));
    EXPECT_GT(list->nameRect(wrapped).height(), list->nameRect(0).height());

    // Done twice because showing the last rows measures them, and their wrapped names can push the
    // maximum further; the second call goes to the new end.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect last = list->rowRect(299);
    EXPECT_TRUE(list->isRowMeasured(299));
    EXPECT_GT(last.height(), oneLine);
    // Together with the check on top, this shows that the last row lies wholly inside the viewport
    // and is not cut off by an outdated scroll range.
    EXPECT_LE(last.bottom(), list->viewport()->height());
    EXPECT_GE(last.top(), 0);
}

TEST_F(ReportTest, ASwipedCardIsBusyUntilItsReportIsSentAndTakesNoSecondSwipeOrTap)
{
    addTask("T1", "07:30", "08:30", "Lau sảnh");
    addTask("T2", "09:00", "10:00", "Lau kính");
    backend.on("POST", "/taskhistory", [](const RecordedRequest &) {
        // Long enough for the extra gestures below to arrive while the first report is under way.
        Reply r = Reply::text("OK");
        r.delayMs = 400;
        return r;
    });
    auto *dialog = openDialog();
    sv::TaskCardList *list = listOf(dialog);
    QCoreApplication::processEvents();
    const int width = list->cardRect(1).width();
    // Half the card's width already counts as a full swipe.
    swipe(list, 1, -int(width * 0.5));
    EXPECT_TRUE(list->isBusy(1));
    // After the release the card moves out by its whole width, not just by the distance dragged,
    // and stays there while busy.
    EXPECT_EQ(list->offset(1), -width);
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_checklist_swiped.png"));
    // While it is sent: a second swipe, a tap and a double click on it do nothing.
    swipe(list, 1, int(width * 0.5));
    tap(list, 1);
    tap(list, 1, true);
    EXPECT_EQ(list->offset(1), -width);
    // Being busy belongs to a single row; the neighbour remains usable.
    EXPECT_FALSE(list->isBusy(0));
    ASSERT_TRUE(waitUntil([&] { return !list->isBusy(1); }));
    EXPECT_EQ(list->offset(1), 0);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu báo cáo thành công");
    // Gives a wrongly started second request or sheet time to show up before the counts are
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(backend.count(), 1);
    EXPECT_EQ(rows("taskhistory"), 1);
    EXPECT_TRUE(sheetsOpen().isEmpty());
    // T2 at 09:00 is 60 minutes ahead and T1 30 behind, so T2 is row 1, the card that was swiped.
    EXPECT_TRUE(backend.requests().first().body.contains(R"("TaskID":"T2")"));

    // A drag that comes back short of the mark sends nothing; a tap afterwards opens the sheet.
    const QPointF from = QPointF(list->cardRect(0).topLeft()) + QPointF(200, 10);
    mouse(list->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Goes beyond the half-width mark with the button still down; the card follows the pointer
    // exactly, and nothing is sent before the release.
    mouse(list->viewport(), QEvent::MouseMove, from - QPointF(width * 0.6, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(list->offset(0), -int(width * 0.6));
    mouse(list->viewport(), QEvent::MouseMove, from - QPointF(20, 0), Qt::NoButton, Qt::LeftButton);
    // The release position decides, not the furthest point reached: 20 pixels is short of the
    // mark. Nor may this release count as a tap, so no sheet opens.
    mouse(list->viewport(), QEvent::MouseButtonRelease, from - QPointF(20, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list->offset(0), 0);
    EXPECT_TRUE(sheetsOpen().isEmpty());
    // A proper tap must work straight after the abandoned drag, which shows that no drag state is
    // left behind.
    tap(list, 0);
    EXPECT_EQ(sheetsOpen(), QStringList { "Lau sảnh" });
    QTest::qWait(100);
    EXPECT_EQ(backend.count(), 1);
}
