// The report map's zone dialog over a zone of 10 positions holding 5,000
// map reports (and 50,000 with "big"): time from opening to the first paint,
// against reading the same positions and reports alone; the time to unfold
// every position and paint the last report; the widgets and the heap the
// dialog holds. Prints the best of several runs.
//
//   map_zone_dialog_bench [RUNS [REPORTS [before]]]
//
// "before" also runs a copy of the former widget list (a widget per
// position and report) over the same rows.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "core/detach.h"
#include "data/column_map.h"
#include "data/db_helper.h"
#include "maps/map_report_dialogs.h"
#include "maps/map_report_logic.h"
#include "maps/map_widgets.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"

namespace {

// Holds the time at 9:00 on 14 March 2024, the date fill() gives the newest reports. Code that
// asks the current clock for today thus finds reports of that day in every run, whatever the real
// date is.
class ZoneBenchClock final : public vx::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 14), QTime(9, 0)); }
};

// Shared by fill(), which spreads the reports over this many names, and unfoldAll(), which taps
// this many rows. Raising it gives each position fewer reports for the same total.
constexpr int Positions = 10;

// Writes the map, floor, zone, staff and positions first, then the reports in one batch. Reports
// belong to a position by its name: the ViTri text made here has to equal the viTri text of a
// Map_Position row, or the position comes out with no reports.
void fill(int reports)
{
    auto &db = vx::data::DBHelper::instance();
    // Waits for each statement to finish before the next is sent, so the rows are stored in the
    // order written here.
    const auto run = [&](const QString &sql, QVariantList args = {}) {
        vx::bench::waitFor(db.rawQuery(sql, std::move(args)));
    };
    run("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
        "100.0, 50.0)");
    run("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet, offsetX, "
        "offsetY) "
        "VALUES ('f1', 'm1', 'Tầng 1', 100.0, 50.0, 0, 0)");
    run("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc, mauSac) VALUES ('z1', "
        "'f1', 'Sảnh', '[]', NULL)");
    // Staff nv0 to nv39 cover the names the reports use, i % 40, so every report's user has a
    // staff row to look up. A position meets four of them: position 0 gets nv0, nv10, nv20 and
    // nv30.
    for (int s = 0; s < 40; ++s)
        run("INSERT INTO Map_Staff (uid, mapProject, nguoiDung, hoTen, vaiTro) VALUES (?, 'Tòa A', "
            "?, ?, 'Nhân viên')",
            { QString("s%1").arg(s), QString("nv%1").arg(s), QString("Nhân viên số %1").arg(s) });
    for (int p = 0; p < Positions; ++p)
        run("INSERT INTO Map_Position (uid, mapList, mapFloor, mapZone, viTri) VALUES (?, 'Tòa A', "
            "'Tầng 1', 'Sảnh', ?)",
            { QString("p%1").arg(p), QString("Vị trí %1").arg(p) });
    QList<vx::data::ColumnMap> rows;
    rows.reserve(reports);
    // Report i goes to position i % 10 and lies i / 10 days back, wrapping after 365 days. Report
    // 27 is thus for "Vị trí 7", two days back on 2024-03-12, at 08:27:00. The negated dividend
    // keeps the remainder between -364 and 0, so no date falls after the clock's. Reports 0 to 9
    // are of today, which gives each position a report today once there are at least 10 reports.
    // The steps of 7 and 3 share no factor with 10, so long texts and missing photos fall on all
    // positions alike.
    for (int i = 0; i < reports; ++i)
        rows.append(vx::data::ColumnMap::fromVariantMap(QVariantMap {
            { "UID", QString("mr_%1").arg(i) }, { "NguoiDung", QString("nv%1").arg(i % 40) },
            { "KetQua",
                i % 7 == 0
                    ? QString("Cần lau lại sàn và lau kính khu vực sảnh chính trước giờ mở cửa")
                    : QString("Sạch sẽ") },
            { "Ngay", QDate(2024, 3, 14).addDays(-(i / Positions) % 365).toString("yyyy-MM-dd") },
            { "Gio", QString("08:%1:00").arg(i % 60, 2, 10, QChar('0')) },
            { "ViTri", QString("Vị trí %1").arg(i % Positions) }, { "BoPhan", QString("Vệ sinh") },
            { "PhanLoai", QString("map_report") },
            // A closed port: each photo fails at once, as on a site without network.
            { "HinhAnh",
                i % 3 == 0 ? QString() : QString("http://127.0.0.1:9/p/%1.jpg").arg(i) } }));
    // One batch for all the reports, awaited here, so the timed reads start only after the insert
    // has ended.
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("taskhistory"), rows));
}

// The zone as handed to the dialog, built by hand and not read back from Map_Zone. Its ids have to
// match fill()'s rows, because the positions are looked up by floor f1, map m1 and zone z1.
vx::data::MapZoneModel zone()
{
    vx::data::MapZoneModel z;
    z.zoneUID = "z1";
    z.floorUID = "f1";
    z.tenKhuVuc = "Sảnh";
    // Four corners of a rectangle 10 wide and 4 high, while the stored row has an empty list of
    // points.
    z.cacDiemMoc = R"([{"x":0,"y":0},{"x":10,"y":0},{"x":10,"y":4},{"x":0,"y":4}])";
    return z;
}

// The dialog's own read: the positions, then each one's reports.
qint64 readAlone()
{
    // The timer covers both awaited reads and the short count after them, which visits one list
    // per position and not each report.
    QElapsedTimer t;
    t.start();
    const QList<vx::data::MapPositionModel> positions = vx::bench::waitFor(
        vx::data::DBHelper::instance().getMapPositionsByZone("f1", "m1", "z1"));
    const auto reports = vx::bench::waitFor(vx::maps::positionReportsMap(positions));
    qint64 n = 0;
    for (const auto &list : reports)
        n += list.size();
    // Without reports the times and ratios would describe an empty dialog, so the run says so but
    // still goes on.
    if (n == 0)
        std::printf("no reports read\n");
    return t.nsecsElapsed();
}

// Unfolds every position: a tap on each position row of the painted list
// (from the last, so the rows above keep their places), or a click on each
// arrow of the widget list.
void unfoldAll(QWidget *dialog)
{
    // The list's object name tells the two forms apart: findChild gives null for the widget list,
    // which then takes the button path below.
    if (auto *list = dialog->findChild<QListView *>(QStringLiteral("positionList"))) {
        for (int p = Positions - 1; p >= 0; --p) {
            // The rectangle is asked for anew before each tap, since the tap before may have
            // changed the layout. It is in viewport coordinates, which is why the click goes to
            // the viewport and not to the list itself.
            const QRect r = list->visualRect(list->model()->index(p, 0));
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 120, r.center().y()));
        }
        return;
    }
    // click() flips a checkable button, so this unfolds only while all entries are folded, as they
    // are in a freshly built dialog. A second call would fold them again.
    for (auto *b : dialog->findChildren<QToolButton *>(QStringLiteral("expandButton")))
        b->click();
}

// ------------------------------------------------------------------ before
// The position list as it was built before it was painted: a widget per
// position and per report, every report's thumbnail fetched and reporter
// looked up at once. Copied here so the figures compare on one build.
namespace before {

// Sizes are in pixels, so the text does not grow or shrink with the screen's resolution in dots
// per inch.
QFont font(int px, bool bold = false, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Word wrap makes the label's height depend on its width, so the layout has to work out a height
// for each label at the width it gets. That cost is part of what the widget list is measured for.
QLabel *label(const QString &text, const QFont &font, QWidget *parent, const QString &style = {})
{
    auto *l = vx::ui::plainLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

// An absent or null-like value that textOf() turns into no text becomes an empty string, so
// callers test isEmpty() alone.
QString field(const QVariantMap &report, const char *key)
{
    return vx::maps::textOf(report.value(QLatin1String(key))).value_or(QString());
}

// Runs its callback when the left button is released; an empty std::function is skipped. The
// benchmark passes a callback that does nothing, so a row costs what a clickable row costs but
// opens nothing.
class ClickRow final : public QWidget {
public:
    explicit ClickRow(std::function<void()> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// The address is set last, once the fit, the size and the failure mark and colours are in place,
// so whatever loading it starts finds the final settings. The image belongs to `parent`.
vx::ui::NetworkImage *thumbnail(const QString &address, int size, QWidget *parent)
{
    auto *image = new vx::ui::NetworkImage(parent);
    image->setFit(vx::ui::NetworkImage::Fit::Cover);
    image->setMaxHeight(size);
    image->setFixedSize(size, size);
    image->setFailureText(QStringLiteral("✖"));
    image->setFailureColors(QColor(0x9E, 0x9E, 0x9E), QColor(0xEE, 0xEE, 0xEE));
    image->setSource(address);
    return image;
}

// Fills `list` (inside a scroll area of `holder`) as the dialog did.
void fill(QVBoxLayout *list, const QList<vx::data::MapPositionModel> &positions,
    const QHash<QString, QList<QVariantMap>> &reports)
{
    // Written in the same yyyy-MM-dd form as the stored Ngay, so the two can be compared as text.
    const QString today = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // A layout knows its parent widget only once it is installed on one, so `list` has to be the
    // layout of a widget before this call.
    QWidget *holder = list->parentWidget();
    for (const vx::data::MapPositionModel &p :
        vx::maps::orderPositions(positions, reports, today)) {
        const QString name = p.viTri.value_or(QString());
        // Reports are keyed by position name, so a position without one has no key to look under
        // and gets an empty list instead.
        const QList<QVariantMap> rows = name.isEmpty() ? QList<QVariantMap>() : reports.value(name);
        const bool green = vx::maps::hasReportToday(rows, today);
        const QString shown = name.isEmpty() ? QStringLiteral("Vị trí không tên") : name;
        auto *entry = new QWidget(holder);
        auto *el = new QVBoxLayout(entry);
        el->setContentsMargins(0, 4, 0, 4);
        el->setSpacing(2);
        auto *head = new QHBoxLayout;
        // unfoldAll() finds the button by this object name, and being checkable is what makes its
        // click() emit toggled, which opens the details below.
        auto *expand = new QToolButton(entry);
        expand->setObjectName(QStringLiteral("expandButton"));
        expand->setArrowType(Qt::RightArrow);
        expand->setAutoRaise(true);
        expand->setCheckable(true);
        head->addWidget(expand);
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(shown, font(14, true), entry,
            green ? QStringLiteral("color:#43A047") : QStringLiteral("color:#E53935")));
        texts->addWidget(
            label(QString::number(rows.size()) + QStringLiteral(" báo cáo"), font(12), entry));
        head->addLayout(texts, 1);
        auto *schedule = new QPushButton(QStringLiteral("Xem lịch"), entry);
        schedule->setIcon(vx::maps::glyphIcon(QStringLiteral("🕒"), Qt::white, 14));
        schedule->setStyleSheet(QStringLiteral("QPushButton{background:#1E88E5;color:white;border:"
                                               "none;border-radius:4px;padding:4px 10px}"));
        head->addWidget(schedule);
        el->addLayout(head);
        // The details are built in full for each position while still folded, so opening pays for
        // all rows at once: 5,000 reports make 5,000 rows before the first paint.
        auto *details = new QWidget(entry);
        auto *dl = new QVBoxLayout(details);
        dl->setContentsMargins(28, 0, 0, 0);
        if (rows.isEmpty()) {
            dl->addWidget(vx::ui::plainLabel(QStringLiteral("Không có báo cáo nào"), details));
        } else {
            for (const QVariantMap &report : rows) {
                auto *row = new ClickRow([] {}, details);
                auto *rl = new QHBoxLayout(row);
                rl->setContentsMargins(0, 2, 0, 2);
                const QString photo = field(report, "HinhAnh");
                // A report without a photo gets no thumbnail widget at all. Of 5,000 reports 1,667
                // have none (i divisible by 3) and 3,333 have one.
                if (!photo.isEmpty())
                    rl->addWidget(thumbnail(photo, 40, row));
                auto *rt = new QVBoxLayout;
                rt->addWidget(label(field(report, "KetQua"), font(13, true), row));
                rt->addWidget(label(vx::maps::formatReportTime(
                                        vx::maps::textOf(report.value(QStringLiteral("Ngay"))),
                                        vx::maps::textOf(report.value(QStringLiteral("Gio")))),
                    font(12), row));
                // Shows the bare user name until the staff lookup below returns and replaces it.
                auto *reporter = label(field(report, "NguoiDung"), font(12, false, true), row);
                rt->addWidget(reporter);
                rl->addLayout(rt, 1);
                rl->addWidget(vx::ui::plainLabel(QStringLiteral("›"), row));
                dl->addWidget(row);
                // The lookup can end after the dialog is deleted. QPointer turns null when the
                // label dies, and the coroutine checks it before writing the text.
                QPointer<QLabel> target(reporter);
                const QString user = field(report, "NguoiDung");
                // The lambda captures nothing and takes its values as parameters, because a
                // coroutine copies parameters into its own frame. Captures would live in the
                // temporary lambda object, which is gone after this statement while the coroutine
                // may still be waiting.
                vx::detach([](QPointer<QLabel> label, QString username) -> QCoro::Task<> {
                    const auto info = co_await vx::maps::staffInfo(username);
                    if (label)
                        label->setText(vx::maps::reporterText(info, username));
                }(target, user));
            }
        }
        // Hidden explicitly before the layout takes it: the dialog is already on screen, and a
        // layout shows newly added children that were not hidden on purpose.
        details->hide();
        // `details` is the context object, so the connection ends with it and the lambda does not
        // run on a deleted widget.
        QObject::connect(expand, &QToolButton::toggled, details, [details, expand](bool open) {
            details->setVisible(open);
            expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        el->addWidget(details);
        list->addWidget(entry);
    }
}

} // namespace before

// The former list in a dialog's place: read, build, paint; then unfold.
void runBefore(QWidget *window, int runs, int reports)
{
    // Times are in nanoseconds. 1e18 of them is over 31 years, so the first run replaces the start
    // value.
    double bestOpen = 1e18, bestRead = 1e18, bestUnfold = 1e18;
    qsizetype widgets = 0;
    double heldMb = 0;
    for (int run = 0; run < runs; ++run) {
        // Read again in each run. The best read and the best opening are kept apart, so the
        // printed ratio may join figures of two different runs.
        bestRead = std::min(bestRead, double(readAlone()));
        const double heapBefore = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        auto *dialog = new QDialog(window);
        dialog->resize(520, 700);
        auto *outer = new QVBoxLayout(dialog);
        auto *scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        auto *body = new QWidget(scroll);
        auto *list = new QVBoxLayout(body);
        scroll->setWidget(body);
        outer->addWidget(scroll);
        dialog->show();
        // The timer is already running, so the opening figure holds the same two reads that
        // readAlone() measures, plus building, layout and painting.
        const QList<vx::data::MapPositionModel> positions = vx::bench::waitFor(
            vx::data::DBHelper::instance().getMapPositionsByZone("f1", "m1", "z1"));
        const auto read = vx::bench::waitFor(vx::maps::positionReportsMap(positions));
        before::fill(list, positions, read);
        vx::bench::paintNow(dialog);
        bestOpen = std::min(bestOpen, double(t.nsecsElapsed()));
        t.restart();
        unfoldAll(dialog);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        vx::bench::paintNow(dialog);
        bestUnfold = std::min(bestUnfold, double(t.nsecsElapsed()));
        // Counted with everything unfolded. These two figures are overwritten in each run, so the
        // last run's are printed and not a best; the count leaves out the dialog itself.
        widgets = dialog->findChildren<QWidget *>().size();
        heldMb = vx::bench::heapMb() - heapBefore;
        // Deletes the dialog with all its rows, then handles the queued events, before the next
        // run takes its starting heap figure.
        delete dialog;
        QApplication::processEvents();
    }
    std::printf(
        "before (a widget per position and report), %d reports (best of %d)\n", reports, runs);
    std::printf("  read positions + reports alone: %.1f ms\n", bestRead / 1e6);
    // Nanoseconds over 1e6 give milliseconds: 2.5e8 prints as 250.0 ms, and beside a read of 1e8
    // as 2.50 x read.
    std::printf("  read, build and first paint: %.1f ms (%.2f x read)\n", bestOpen / 1e6,
        bestOpen / bestRead);
    std::printf("  unfold all and paint the last report: %.1f ms\n", bestUnfold / 1e6);
    std::printf(
        "  widgets: %lld, heap held after unfolding: %.1f MB\n", (long long)widgets, heldMb);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Turns off info, debug and warning output of all logging categories; critical messages still
    // appear.
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    vx::bench::BenchHome home;
    // Set before the dialog exists, so it and the widget list both see the fixed day as today.
    vx::Clock::setCurrent(std::make_shared<ZoneBenchClock>());
    // atoi gives 0 for text that is no number, and max lifts that to 1. "abc" therefore means one
    // run, while 5 applies only when the argument is absent.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int reports = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    // The tables are filled once, and every run of both forms reads the same rows.
    fill(reports);

    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    double bestOpen = 1e18, bestRead = 1e18, bestUnfold = 1e18;
    qsizetype widgets = 0;
    double heldMb = 0;
    for (int run = 0; run < runs; ++run) {
        bestRead = std::min(bestRead, double(readAlone()));
        const double before = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        auto *dialog = new vx::maps::ZoneInfoDialog(zone(), "f1", "m1", &window);
        dialog->show();
        vx::bench::waitFor(dialog->load());
        // load() can end before the reports are in, so events are handled until the dialog says it
        // has them. The first paint measured is thus one with reports.
        while (!dialog->reportsLoaded())
            QApplication::processEvents();
        vx::bench::paintNow(dialog);
        bestOpen = std::min(bestOpen, double(t.nsecsElapsed()));
        t.restart();
        unfoldAll(dialog);
        // QListView is a QAbstractScrollArea but not a QScrollArea, so this search passes over the
        // position list and finds the area that scrolls around it.
        auto *scroll = dialog->findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        vx::bench::paintNow(dialog);
        bestUnfold = std::min(bestUnfold, double(t.nsecsElapsed()));
        widgets = dialog->findChildren<QWidget *>().size();
        heldMb = vx::bench::heapMb() - before;
        delete dialog;
        QApplication::processEvents();
    }
    // The former list runs after the dialog's own runs but prints first, as the dialog's figures
    // are printed below. The word has to be the third argument, after RUNS and REPORTS.
    if (argc > 3 && QByteArray(argv[3]) == "before")
        runBefore(&window, runs, reports);
    std::printf("zone dialog, %d positions, %d reports (best of %d)\n", Positions, reports, runs);
    std::printf("  read positions + reports alone: %.1f ms\n", bestRead / 1e6);
    std::printf(
        "  open to first paint: %.1f ms (%.2f x read)\n", bestOpen / 1e6, bestOpen / bestRead);
    std::printf("  unfold all and paint the last report: %.1f ms\n", bestUnfold / 1e6);
    std::printf(
        "  widgets: %lld, heap held after unfolding: %.1f MB\n", (long long)widgets, heldMb);
    return 0;
}
