// The news panel with 5,000 stored posts: the time from showing the panel to
// the first paint of its feed, and of one scroll step to the feed's middle,
// each against reading the same posts from SQLite alone; and the memory the
// shown panel holds above the posts themselves. Beside it, the same posts as
// one card widget each (a frame, its labels and buttons in layouts, as the
// feed was built before it became one view). Best of several runs.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>
#include <cstdio>
#include <unistd.h>

#include "bench_home.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "news/news_section.h"
#include "news/news_store.h"
#include "platform/preferences.h"

using vx::data::DBHelper;

namespace {

constexpr int Posts = 5000;
constexpr int Runs = 5;

// Resident memory of the whole process. The second field of statm counts pages, so 25,600 pages of
// 4,096 bytes make 100 MB. Returns 0 if the file cannot be read. Memory that was freed but not yet
// handed back to the system still counts, so differences between two calls are rough, and callers
// keep the largest of several runs.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Waits until `widget` has been painted once more.
class PaintWatch final : public QObject {
public:
    // Qt drops an event filter when its object is destroyed, so a watch on the stack needs no
    // removal.
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False lets the event go on to the widget. The flag is set just before the widget paints,
        // but waitUntil() looks at it after processEvents() returns, when the painting is done.
        return false;
    }
};

// Gives up after 60 seconds without telling the caller, so a condition that never comes true shows
// up as a time of about 60,000 ms or has to be checked afterwards. Each pass handles events for
// about 5 ms at most, then tests the condition again.
void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One post as a card of widgets.
QWidget *widgetCard(const vx::data::NewsModel &post)
{
    auto *card = new QFrame;
    card->setStyleSheet(QStringLiteral("QFrame { background: white; border-radius: 10px; border: 1px solid #E0E0E0; }"));
    auto *layout = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("logo")));
    auto *who = new QVBoxLayout;
    who->addWidget(new QLabel(post.tacGia.value_or(QString())));
    who->addWidget(new QLabel(post.ngay.value_or(QString())));
    head->addLayout(who, 1);
    // The labels in `head` were made without a parent. Joining the nested layout to the card's
    // makes the card their owner.
    layout->addLayout(head);
    for (const auto &text : {post.tieuDe, post.tomTat, post.baiViet}) {
        auto *label = new QLabel(text.value_or(QString()));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // Only posts with a picture get the 180-pixel box: with i % 3 == 0 below, 1,667 of the 5,000.
    if (post.hinhAnh) {
        auto *media = new QLabel(QStringLiteral("🖼"));
        media->setFixedHeight(180);
        layout->addWidget(media);
    }
    auto *actions = new QHBoxLayout;
    for (const char *text : {"★  0 Thích", "💬  0", "⋯  Xem"})
        actions->addWidget(new QPushButton(QString::fromUtf8(text)));
    layout->addLayout(actions);
    return card;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    vx::bench::BenchHome home;
    vx::sqlite::Database *db = nullptr;
    vx::bench::waitFor([&]() -> QCoro::Task<> { db = co_await DBHelper::instance().database(); }());
    // The inserts below need the table, so this has to finish first.
    vx::bench::waitFor(vx::news::ensureNewsTableExists());
    {
        // One transaction around all the inserts, so SQLite commits once and not 5,000 times.
        vx::sqlite::Transaction tx(*db);
        const auto insert = db->cached(
            "INSERT INTO News (NewsID, TieuDe, SocialURL, HinhAnh, BaiViet, Ngay, Logo, TomTat, TacGia, "
            "LikeCount, CommentCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < Posts; ++i) {
            insert->reset();
            // Pictures that are no web address show their failure box: no network here.
            insert->bindAll(QVariantList{
                QStringLiteral("news-%1").arg(i, 5, 10, QChar('0')),
                QStringLiteral("Tin số %1 của tập đoàn: khai trương chi nhánh mới và chương trình ưu đãi").arg(i),
                QVariant(), i % 3 ? QVariant() : QVariant(QStringLiteral("cdn/%1.jpg").arg(i)),
                QStringLiteral("Nội dung bài viết số %1, đủ dài để xuống dòng như một bài thật trên bảng tin.").arg(i),
                QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')),
                QVariant(), QStringLiteral("Tóm tắt %1").arg(i), QStringLiteral("VX Group"), i % 9, i % 4});
            insert->run();
        }
        insert->reset();
        tx.commit();
    }
    // Downloaded a moment ago: the panel draws what is stored without downloading.
    vx::platform::Registry::get<vx::platform::Preferences>().setInt(
        QString::fromLatin1(vx::news::LastSyncPreference), vx::Clock::current().now().toMSecsSinceEpoch());

    // The times start high and keep the smallest run; the memory figures start at 0 and keep the
    // largest.
    double read = 1e18, firstPaint = 1e18, scroll = 1e18, held = 0, rows = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QList<vx::data::NewsModel> posts = vx::bench::waitFor(vx::news::loadNewsFromDb());
        read = std::min(read, t.nsecsElapsed() / 1e6);

        // Measures the posts by themselves: resident memory before and after a second load, read
        // while `copy` is still alive. This is the part later taken off the panel's figure.
        const double before = residentMb();
        QList<vx::data::NewsModel> copy = vx::bench::waitFor(vx::news::loadNewsFromDb());
        rows = std::max(rows, residentMb() - before);
        copy.clear();

        // On the stack, so the window and the panel it owns are gone before the next run begins.
        QWidget window;
        window.resize(420, 900);
        auto *panel = new NewsSection(&window);
        panel->setSyncDraw([] { return 0.99; });
        panel->resize(420, 900);
        bool drawn = false;
        // Connected before the window is shown, so the signal cannot come too early to be noticed.
        QObject::connect(panel, &NewsSection::feedDrawn, [&] { drawn = true; });
        // Taken after the panel is constructed, so `held` counts what showing and filling it adds.
        const double shownFrom = residentMb();
        t.restart();
        window.show();
        waitUntil([&] { return drawn; });
        auto *list = panel->findChild<QAbstractScrollArea *>(QStringLiteral("newsListView"));
        // Also catches a wait that ran out of time: with fewer posts shown the times would mean
        // nothing, so the program ends with 1.
        if (!list || panel->shownPosts().size() != Posts) {
            std::fprintf(stderr, "the feed did not show the posts\n");
            return 1;
        }
        // Installed only after the feed is drawn, so it waits for a paint that follows. The timer
        // has run since before show().
        PaintWatch watch(list->viewport());
        waitUntil([&] { return watch.painted; });
        firstPaint = std::min(firstPaint, t.nsecsElapsed() / 1e6);
        held = std::max(held, residentMb() - shownFrom);

        // One step to the middle of the feed once it is laid out to its end.
        waitUntil([&] { return list->verticalScrollBar()->maximum() > 100 * 300; });
        // A new watch, because the first one's flag is already true. The wait for the layout above
        // is not timed, as the timer restarts after it.
        PaintWatch step(list->viewport());
        t.restart();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        waitUntil([&] { return step.painted; });
        scroll = std::min(scroll, t.nsecsElapsed() / 1e6);
    }
    // The same posts as widget cards in a scroll area.
    double widgetsFirstPaint = 1e18, widgetsHeld = 0;
    {
        // Read once, outside the timer, so the card figure has no database time in it, unlike the
        // panel's.
        const QList<vx::data::NewsModel> posts = vx::bench::waitFor(vx::news::loadNewsFromDb());
        for (int r = 0; r < 2; ++r) {
            // Taken before the first card is made, so both the time and the memory here include
            // building all 5,000 cards.
            const double from = residentMb();
            QElapsedTimer t;
            t.start();
            QScrollArea area;
            area.setWidgetResizable(true);
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            for (const auto &post : posts)
                column->addWidget(widgetCard(post));
            // The scroll area takes ownership of `content`, so the cards go when `area` leaves
            // scope at the end of the run.
            area.setWidget(content);
            area.resize(420, 900);
            PaintWatch watch(area.viewport());
            area.show();
            waitUntil([&] { return watch.painted; });
            widgetsFirstPaint = std::min(widgetsFirstPaint, t.nsecsElapsed() / 1e6);
            widgetsHeld = std::max(widgetsHeld, residentMb() - from);
        }
    }

    std::printf("news panel, %d posts\n", Posts);
    std::printf("read from SQLite alone:              %8.1f ms\n", read);
    std::printf("show to first paint of the feed:     %8.1f ms  (ratio %.1f)\n", firstPaint, firstPaint / read);
    std::printf("scroll step to the middle, painted:  %8.1f ms  (ratio %.2f)\n", scroll, scroll / read);
    // With 60 MB held and 15 MB for the posts, the last figure is 45 MB. The two largest values
    // may come from different runs.
    std::printf("memory held by the shown panel:      %8.1f MB  (the posts alone: %.1f MB, above them %.1f MB)\n",
                held, rows, held - rows);
    std::printf("as one widget card per post:         %8.1f ms to first paint (from the posts in memory), %.1f MB\n",
                widgetsFirstPaint, widgetsHeld);
    return 0;
}
