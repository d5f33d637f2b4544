// The supervisor's photo review over 5,000 stored photos: 20 projects of 25
// days, ten photos a day, every section unfolded.
//
// Reading the rows from SQLite alone, against the rows in hand up to the
// first paint with every section open (the photos grouped, the list filled,
// every header unfolded, the page painted), one header folded and unfolded
// again, and the whole screen's opening load up to its first paint (folded,
// as it opens). The same for the old widget path (a collapsible tool button
// per section and one card widget per photo, copied here as it was), with
// the widgets and the memory each holds above the rows.
//
// photo_review_bench [runs]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "projects/supervision/projectimage.h"
#include "projects/supervision/supervision_photo.h"
#include "ui/plain_label.h"

namespace {

// The first argument replaces this in main, which never lets it fall below 1. The old path runs a
// third as often, but at least once.
int Runs = 3;
// The day number goes straight into an October 2024 date, so Days must stay at 31 or below. 20 x
// 25 x 10 gives the 5,000 photos.
constexpr int Projects = 20, Days = 25, PerDay = 10;
constexpr int Photos = Projects * Days * PerDay;

using vx::data::HinhAnhZaloModel;

// Does nothing unless VX_BENCH_SHOTS names a folder. main calls it after a run's times and memory
// are taken, so the grab's own cost stays out of that run's figures.
void photoShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("VX_BENCH_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Spreads the photos evenly by arithmetic on the row number, so a run can be repeated with the
// same rows. The pair of project and day repeats every 500 rows, which gives each pair its ten
// photos.
void storePhotos()
{
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < Photos; ++i) {
        // Division and remainder run left to right: first i / 20, then the remainder by 25. Row
        // 523 falls in project 3, since 523 % 20 = 3, and on day 1, since 523 / 20 = 26 and 26 %
        // 25 = 1.
        const int project = i % Projects, day = i / Projects % Days;
        // Row 523 is dated 2024-10-02 at 10:43: the day is 1 + 1, the hour 7 + 523 % 10, the
        // minute 523 % 60. Every third row has a null area, and every fourth is marked important.
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("HA%1").arg(i) },
            { "Ngay",
                QStringLiteral("2024-10-%1T%2:%3:00.000")
                    .arg(1 + day, 2, 10, QChar('0'))
                    .arg(7 + i % 10, 2, 10, QChar('0'))
                    .arg(i % 60, 2, 10, QChar('0')) },
            { "Gio", QStringLiteral("%1:%2").arg(7 + i % 10, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')) },
            { "BoPhan", QStringLiteral("Tòa nhà %1").arg(project) }, { "GiamSat", QStringLiteral("giamsat1") },
            { "NguoiDung", QStringLiteral("congnhan%1").arg(i % 80) },
            // A refused port: each fetch fails at once, as an unreachable picture host would.
            { "HinhAnh", QStringLiteral("http://127.0.0.1:9/anh%1.jpg").arg(i) },
            { "KhuVuc", i % 3 ? QStringLiteral("Sảnh tầng %1").arg(i % 12) : QString() },
            { "QuanTrong", i % 4 ? QStringLiteral("0") : QStringLiteral("1") } });
    }
    // One batch, waited for here, so that the timed reads in main start with the rows already
    // stored.
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QStringLiteral("hinhanhzalo"), rows));
}

// main times this whole call, so the figure includes turning the stored rows into models as well
// as the query.
QList<HinhAnhZaloModel> readPhotos()
{
    return vx::bench::waitFor(vx::data::DBHelper::instance().getAllHinhAnhZalo());
}

// ------------------------------------------------------------ the old path

namespace old_path {

// Builds only the header at first. The content is made by makeContent on the first opening and
// kept from then on, so a later fold merely hides it and its widgets still count in the memory
// figures.
QWidget *collapsible(const QString &title, int indent, std::function<QWidget *()> makeContent, bool bold)
{
    auto *section = new QWidget;
    auto *v = new QVBoxLayout(section);
    v->setContentsMargins(indent, 0, 0, 0);
    v->setSpacing(0);
    auto *head = new QToolButton(section);
    head->setObjectName(QStringLiteral("sectionTitle"));
    head->setText(title);
    head->setCheckable(true);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    head->setStyleSheet(bold ? QStringLiteral("font-weight: bold; font-size: 16px; padding: 8px;")
                             : QStringLiteral("font-size: 15px; padding: 6px;"));
    v->addWidget(head);
    // The section is the context object, so the connection ends with it. The header and the layout
    // belong to the section too, which keeps the captured pointers valid for as long as the
    // handler can run. makeContent is copied into the handler along with the data it holds.
    QObject::connect(head, &QToolButton::toggled, section, [head, v, section, makeContent](bool open) {
        head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // Only direct children are searched, because the day sections nested inside a project's
        // content use the same object name for their own.
        auto *content = section->findChild<QWidget *>(QStringLiteral("sectionContent"), Qt::FindDirectChildrenOnly);
        if (open && !content) {
            content = makeContent();
            // The name is what the lookup above finds at the next toggle. Without it each opening
            // would build and add a second content.
            content->setObjectName(QStringLiteral("sectionContent"));
            // Changing a widget's parent hides it, so the setVisible call below is needed on the
            // first opening as well as on later ones.
            content->setParent(section);
            v->addWidget(content);
        }
        if (content)
            content->setVisible(open);
    });
    return section;
}

// An absent value equals neither string and ends in the grey of the last line, as does any text
// other than "1" and "0".
QColor builtColour(const std::optional<QString> &q)
{
    if (q == QStringLiteral("1"))
        return QColor(0xD6, 0xFF, 0xF9);
    if (q == QStringLiteral("0"))
        return QColor(0xE6, 0xE5, 0xC8);
    return QColor(0xEE, 0xEE, 0xEE);
}

// Makes at least ten widgets for a photo: the frame, the picture, five labels, the check box, the
// line edit and the button. For 5,000 photos that is 50,000 or more, which is the cost the new
// view is compared with. The controls are connected to nothing here.
QFrame *card(const HinhAnhZaloModel &record, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("photoCard"));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    auto *photo = new SupervisionPhoto(frame);
    photo->setEmptyText(QStringLiteral("Không có ảnh"));
    photo->setCornerRadius(4);
    photo->setAddress(record.hinhAnh.value_or(QString()));
    v->addWidget(photo);
    auto *time = vx::ui::plainLabel(QStringLiteral("Giờ: ") + record.gio.value_or(QStringLiteral("Unknown")), frame);
    time->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(time);
    // Has no parent until addLayout hands it to the card's layout. Its widgets are given the frame
    // as parent directly.
    auto *row = new QHBoxLayout;
    row->addWidget(vx::ui::plainLabel(QStringLiteral("Quan trọng: "), frame));
    auto *toggle = new QCheckBox(frame);
    toggle->setChecked(record.quanTrong == QStringLiteral("1"));
    row->addWidget(toggle);
    row->addWidget(vx::ui::plainLabel(toggle->isChecked() ? QStringLiteral("Có") : QStringLiteral("Không"), frame));
    row->addStretch();
    v->addLayout(row);
    auto *areaLabel = vx::ui::plainLabel(QStringLiteral("Tên khu vực"), frame);
    areaLabel->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    v->addWidget(areaLabel);
    auto *area = new QLineEdit(record.khuVuc.value_or(QString()), frame);
    area->setPlaceholderText(QStringLiteral("Tên khu vực"));
    area->setStyleSheet(QStringLiteral("padding: 6px; background: white;"));
    v->addWidget(area);
    // Worked out once from the starting text; a null area gives "0/60".
    auto *counter = vx::ui::plainLabel(QStringLiteral("%1/60").arg(area->text().size()), frame);
    counter->setAlignment(Qt::AlignRight);
    counter->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    v->addWidget(counter);
    v->addWidget(new QPushButton(QStringLiteral("Cập nhật"), frame));
    // The selector names the card itself. A plain QFrame rule would also reach the labels inside,
    // as QLabel derives from QFrame.
    frame->setStyleSheet(QStringLiteral("QFrame#photoCard { background: %1; border-radius: 8px; }")
                             .arg(builtColour(record.quanTrong).name()));
    return frame;
}

// The scroll area of project sections, as the screen built it.
QScrollArea *sections(const QList<vx::supervision::PhotoProject> &groups)
{
    auto *scroll = new QScrollArea;
    // Lets the inner widget follow the viewport's width and grow in height as sections unfold.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(8, 8, 8, 8);
    for (const vx::supervision::PhotoProject &project : groups) {
        // The lambda below needs its own copy: main passes the groups as a temporary, and a
        // section may be opened long after that is gone.
        const auto days = project.days;
        list->addWidget(collapsible(
            project.name, 0,
            [days] {
                // Made without a parent; the toggle handler in collapsible gives it one straight
                // after this returns. The same holds for the cards widget below.
                auto *content = new QWidget;
                auto *v = new QVBoxLayout(content);
                v->setContentsMargins(0, 0, 0, 0);
                for (const vx::supervision::PhotoDay &day : days) {
                    const auto photos = day.photos;
                    v->addWidget(collapsible(
                        day.day, 16,
                        [photos] {
                            auto *cards = new QWidget;
                            auto *cv = new QVBoxLayout(cards);
                            cv->setContentsMargins(16, 4, 8, 8);
                            cv->setSpacing(12);
                            for (const HinhAnhZaloModel &photo : photos)
                                cv->addWidget(card(photo, cards));
                            return cards;
                        },
                        false));
                }
                return content;
            },
            true));
    }
    // Takes up the spare height, so that folded sections stay together at the top.
    list->addStretch();
    // The scroll area now owns the whole tree, so deleting it in main frees every section and
    // card.
    scroll->setWidget(inner);
    return scroll;
}

// Opens every section, projects first, as a user's taps would.
void unfold(QWidget *root)
{
    // At this point only the 20 project headers exist. Opening them creates the 500 day headers,
    // which are not in the list already fetched here.
    for (QToolButton *head : root->findChildren<QToolButton *>(QStringLiteral("sectionTitle")))
        if (!head->isChecked())
            head->setChecked(true);
    // The second search finds 520 headers and skips the 20 already open, so it builds the cards of
    // each day.
    for (QToolButton *head : root->findChildren<QToolButton *>(QStringLiteral("sectionTitle")))
        if (!head->isChecked())
            head->setChecked(true);
}

} // namespace old_path

struct Figures {
    // The times start far above any real one, so the first run replaces them and later runs keep
    // the smaller. The widget and memory fields hold the last run's values.
    double paint = 1e300, toggle = 1e300;
    long widgets = 0;
    double heap = 0;
    long rssKb = 0;
};

// The read time is the divisor, so it must be measured before this is called.
void print(const char *name, const Figures &f, double read)
{
    std::printf("%-4s rows in hand to first paint, all open: %9.1f ms (%6.2f x read)  fold+unfold a project: %7.2f ms  "
                "widgets: %6ld  heap above rows: %7.1f MB  resident above rows: %7.1f MB\n",
        name, f.paint, f.paint / read, f.toggle, f.widgets, f.heap, double(f.rssKb) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Keeps messages, such as those from the thousands of refused fetches, from adding to the
    // timings.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    vx::bench::BenchHome home;
    // Text that is not a number reads as 0 and becomes one run.
    if (argc > 1)
        Runs = std::max(1, std::atoi(argv[1]));
    vx::prefs::setBool(QStringLiteral("hinhanh_synced"), true);
    storePhotos();

    double read = 1e300;
    QList<HinhAnhZaloModel> records;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        records = readPhotos();
        read = std::min(read, vx::bench::elapsedMs(t));
    }
    std::printf("%d photos (%d projects x %d days), best of %d runs; read from SQLite alone: %.1f ms\n",
        int(records.size()), Projects, Days, Runs, read);

    Figures now, before;
    for (int run = 0; run < Runs; ++run) {
        // The baseline is taken with the records already loaded, so what is added later counts as
        // held above the rows.
        const double heap0 = vx::bench::heapMb();
        const long rss0 = vx::bench::residentKb();
        QElapsedTimer t;
        t.start();
        auto *list = new vx::supervision::PhotoReviewView;
        list->resize(1280, 800);
        list->show();
        list->setGroups(vx::supervision::groupPhotos(records));
        list->openAll();
        vx::bench::paintNow(list);
        now.paint = std::min(now.paint, vx::bench::elapsedMs(t));
        // With everything open there should be 20 + 500 + 5,000 = 5,520 rows. A different count is
        // printed and the run goes on.
        if (int(list->rowCount()) != Projects + Projects * Days + Photos)
            std::printf("unexpected rows: %d\n", list->rowCount());
        t.restart();
        // Row 0 is the first project. The figure covers both the fold and the unfold, each with
        // its own paint.
        list->toggle(0);
        vx::bench::paintNow(list);
        list->toggle(0);
        vx::bench::paintNow(list);
        now.toggle = std::min(now.toggle, vx::bench::elapsedMs(t));
        // findChildren leaves out the widget it is called on, hence the 1.
        now.widgets = long(list->findChildren<QWidget *>().size()) + 1;
        now.heap = vx::bench::heapMb() - heap0;
        now.rssKb = vx::bench::residentKb() - rss0;
        if (run == 0)
            photoShot(list, QStringLiteral("photo_review_new"));
        delete list;
        QApplication::processEvents();
    }
    print("new", now, read);

    double open = 1e300;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The opening load may end before the constructor returns.
        auto *screen = new ProjectImageScreen(QStringLiteral("giamsat1"));
        screen->resize(1280, 800);
        screen->show();
        // Sleeps until an event arrives instead of spinning, so the wait takes no processor time
        // from the load.
        while (screen->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        vx::bench::paintNow(screen);
        open = std::min(open, vx::bench::elapsedMs(t));
        delete screen;
        QApplication::processEvents();
    }
    std::printf("new  screen opened (its own read included) to first paint: %.1f ms (%.2f x read)\n", open,
        open / read);
    std::fflush(stdout);

    // Three runs give one old run, nine give three. The variable only has to be set, even to
    // nothing, to leave the old path out.
    const int oldRuns = qEnvironmentVariableIsSet("VX_BENCH_SKIP_OLD") ? 0 : std::max(1, Runs / 3);
    for (int run = 0; run < oldRuns; ++run) {
        const double heap0 = vx::bench::heapMb();
        const long rss0 = vx::bench::residentKb();
        QElapsedTimer t;
        t.start();
        QScrollArea *scroll = old_path::sections(vx::supervision::groupPhotos(records));
        scroll->resize(1280, 800);
        scroll->show();
        old_path::unfold(scroll);
        vx::bench::paintNow(scroll);
        before.paint = std::min(before.paint, vx::bench::elapsedMs(t));
        // The first project's header, the counterpart of row 0 in the new view. unfold left it
        // checked, so each setChecked below is a real change and fires the handler.
        auto *first = scroll->findChild<QToolButton *>(QStringLiteral("sectionTitle"));
        t.restart();
        first->setChecked(false);
        vx::bench::paintNow(scroll);
        first->setChecked(true);
        vx::bench::paintNow(scroll);
        before.toggle = std::min(before.toggle, vx::bench::elapsedMs(t));
        before.widgets = long(scroll->findChildren<QWidget *>().size()) + 1;
        before.heap = vx::bench::heapMb() - heap0;
        before.rssKb = vx::bench::residentKb() - rss0;
        if (run == 0)
            photoShot(scroll, QStringLiteral("photo_review_old"));
        delete scroll;
        QApplication::processEvents();
    }
    // With the old path left out, the figures still hold their starting values and are not
    // printed.
    if (oldRuns)
        print("old", before, read);
    return 0;
}
