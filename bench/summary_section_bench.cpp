// The nine section tables of a monthly summary for 60 workers over 31 days,
// every column filled for every worker (the largest tables a month gives):
// (a) building the sections as the summary screen does, laid out in a
// 1280 x 800 window and its first screen painted; (b) the same build with
// every cell of every table painted through its view; against (c) computing
// the same cells' texts from the rules and painting them straight with a
// painter. Each run starts from fresh rules (their index is built anew).
// Prints thread CPU and wall times (best of several runs) and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>
#include <memory>

#include "projects/payroll/export_helper.h"
#include "projects/payroll/summary_rules.h"
#include "projects/payroll/summary_section.h"

namespace {

using vx::payroll::DailyRow;
using vx::payroll::SummaryRules;
using vx::payroll::SummarySection;
using vx::payroll::SummarySectionModel;

// Workers times days gives 60 x 31 = 1860 attendance rows, one per worker and day.
constexpr int SectionWorkers = 60;
constexpr int SectionDays = 31;
// The dates in sectionRows spell out this month again and SectionDays is its length, so the three
// have to change together; otherwise rows fall outside the month the rules are asked for.
const QString SectionMonth = QStringLiteral("2026-03");

// Counts only the processor time of the calling thread: waiting and work done on other threads are
// left out, which is why the wall time is taken beside it.
double sectionThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Both fields start far above any real time, so the first run's figures always replace them.
struct SectionTimes {
    double cpu = 1e300;
    double wall = 1e300;
};

// Keeps the smallest CPU time and the smallest wall time separately, so the two may come from
// different runs. The callable's whole body is timed, including the destruction of its locals, so
// a lambda that owns widgets also pays for deleting them.
template <class F> SectionTimes sectionBestOf(int runs, F &&f)
{
    SectionTimes best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = sectionThreadCpuMs();
        f();
        best.cpu = std::min(best.cpu, sectionThreadCpuMs() - cpu0);
        best.wall = std::min(best.wall, wall.nsecsElapsed() / 1e6);
    }
    return best;
}

QList<DailyRow> sectionRows()
{
    // The index (w + d) % 8 moves by one each day, so any eight days in a row give a worker all
    // eight entries. Worker 0 gets "X" on day 1, "P" on day 3 and wraps to the first entry on day
    // 8.
    const char *codes[] = { "X", "X", "X/2", "P", "X+P", "HT", "3X/4", "X+P/2" };
    QList<DailyRow> rows;
    rows.reserve(SectionWorkers * SectionDays);
    for (int w = 0; w < SectionWorkers; ++w)
        for (int d = 1; d <= SectionDays; ++d) {
            DailyRow r;
            r[QStringLiteral("MaNV")] = QStringLiteral("CN%1").arg(w, 3, 10, QLatin1Char('0'));
            r[QStringLiteral("Ngay")]
                = QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
            r[QStringLiteral("BoPhan")] = QStringLiteral("Tòa nhà VX Tower");
            r[QStringLiteral("CongThuongChu")] = QString::fromLatin1(codes[(w + d) % 8]);
            r[QStringLiteral("PhanLoai")] = QStringLiteral("1");
            // The remainder is 0 to 2, so the value runs from 1 to 3 and is never zero; a zero
            // could leave the worker without a value in this column.
            r[QStringLiteral("NgoaiGioThuong")] = QString::number(1 + (w + d) % 3);
            // These columns also get a nonzero value every day: "2" when w + d divides by 4
            // (worker 0 on day 4), "1.5" otherwise, so both fractional and whole numbers go
            // through the formatting.
            for (const char *c : { "HoTro", "PartTime", "PartTimeSang", "PartTimeChieu",
                     "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "CongLe" })
                r[QLatin1String(c)] = (w + d) % 4 ? QStringLiteral("1.5") : QStringLiteral("2");
            rows << r;
        }
    return rows;
}

// The row list is implicitly shared, so handing it to each new rules object copies no rows; the
// cost left in a run is what the rules do with them.
SummaryRules sectionFreshRules(const QList<DailyRow> &rows)
{
    SummaryRules rules;
    rules.selectedMonth = SectionMonth;
    rules.attendanceData = rows;
    return rules;
}

// The nine sections in a scrolling column, as the summary screens hold them.
QWidget *sectionBuildAll(
    const SummaryRules &rules, const QHash<QString, QString> &names, QWidget *holder)
{
    auto *list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    const QList<vx::payroll::AttendanceSection> &sections = vx::payroll::attendanceSections();
    // Section 0 has its own builder because it shows two lines per worker; the other sections
    // share one builder and differ only by key and title. This relies on the order of
    // attendanceSections().
    for (int i = 0; i < sections.size(); ++i)
        list->addWidget(i == 0 ? SummarySection::buildChuGioThuongSection(rules, names, holder)
                               : SummarySection::buildRegularSection(
                                   rules, names, sections[i].key, sections[i].title, holder));
    // The stretch takes up spare height, so the sections aren't pulled apart when the holder is
    // taller than they are.
    list->addStretch(1);
    return holder;
}

// Sizes are in pixels, so the text doesn't grow with the screen's DPI and still fits the fixed
// cell sizes.
QFont sectionBenchFont(int px, bool bold, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Every cell's text, from the rules, painted straight: background, border and
// text, band after band of rows into one reused image.
int sectionPaintStraight(
    const SummaryRules &rules, const QHash<QString, QString> &names, QImage &tile)
{
    static const char *const labels[14] = { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4",
        "P3+4", "HT3+4", "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
    // Runs parallel to the labels above, index for index. Entry 0 belongs to the name column and
    // is not read, since the summary loop starts at column 1.
    static const char *const congChuKeys[14] = { nullptr, "tuan12", "p12", "ht12", "tuan34", "p34",
        "ht34", "cong", "phep", "le", "hv", "dem", "cd", "ht" };
    const QFont bold12 = sectionBenchFont(12, true);
    const QFont plain10 = sectionBenchFont(10, false);
    const QFont italic10 = sectionBenchFont(10, false, true);
    const QFont bold10 = sectionBenchFont(10, true);
    const QList<int> days = rules.daysInMonth();
    const int columns = 14 + int(days.size());
    int cells = 0;
    QPainter p(&tile);
    // Shared by the two lambdas below: cell paints at this height and nextRow moves it, so all
    // cells of a row must be painted before nextRow is called.
    int y = 0;
    auto cell = [&](int c, int h, const QColor &bg, const QString &text, const QFont &font,
                    const QColor &color) {
        // The name column is 120 wide and the others 60, so column 1 starts at 120, and column 14,
        // the first day, at 120 + 13 x 60 = 900.
        const int x = c == 0 ? 0 : 120 + (c - 1) * 60;
        const QRect r(x, y, c == 0 ? 120 : 60, h);
        p.fillRect(r, bg);
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        // A one-pixel outline reaches one pixel past the right and bottom of its rectangle;
        // shrinking it keeps the border inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (!text.isEmpty()) {
            p.setFont(font);
            p.setPen(color);
            p.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
        }
        // Blank cells count too, since their background and border were painted.
        ++cells;
    };
    auto nextRow = [&](int h) {
        y += h;
        // Wraps to the top when fewer than 60 pixels remain, which is enough for the tallest row
        // of 44. With a 600-pixel tile, a row may start at 540 but not at 541.
        if (y + 60 > tile.height()) {
            tile.fill(Qt::white);
            y = 0;
        }
    };
    const QList<vx::payroll::AttendanceSection> &sections = vx::payroll::attendanceSections();
    for (int s = 0; s < sections.size(); ++s) {
        const bool first = s == 0;
        const QString column = first ? QStringLiteral("CongThuongChu") : sections[s].key;
        const QStringList workers = rules.employeesWithValueInColumn(column);
        for (int c = 0; c < columns; ++c)
            cell(c, 36, QColor(0xEE, 0xEE, 0xEE), c == 1 ? QStringLiteral("Ngày 1-15") : QString(),
                bold12, Qt::black);
        nextRow(36);
        for (int c = 0; c < columns; ++c) {
            // Day headers hold two lines, the day's total over its number. Column 14 maps to
            // days[0], and the totals are asked for again in every section.
            const QString text = c < 14
                ? QString::fromUtf8(labels[c])
                : QString(SummaryRules::formatNumberValue(rules.dailyTotal(days[c - 14])) + u'\n'
                    + QString::number(days[c - 14]));
            cell(c, 36, QColor(0xEE, 0xEE, 0xEE), text, c < 14 ? bold12 : bold10, Qt::black);
        }
        nextRow(36);
        for (const QString &code : workers) {
            // Computed once per worker and section, then used for both lines of the first section.
            const vx::payroll::SummaryMap summary = rules.calculateSummary(code);
            for (int k = 0; k < (first ? 2 : 1); ++k) {
                const auto kind = first ? (k == 0 ? SummarySection::RowKind::CongChu
                                                  : SummarySection::RowKind::NgThuong)
                                        : SummarySection::RowKind::Regular;
                cell(0, 44, Qt::white,
                    k == 1 ? QStringLiteral("NG thường")
                           : QString(code + u'\n' + names.value(code)
                               + (first ? QStringLiteral("\nCông chữ") : QString())),
                    k == 1 ? italic10 : plain10, Qt::black);
                // Only the first section's upper line fills all 13 summary columns. Every other
                // line has text in columns 1, 4 and 7 alone (first half, second half, month); the
                // rest are painted blank.
                for (int c = 1; c < 14; ++c) {
                    QString text;
                    if (first && k == 0)
                        text = vx::payroll::summaryValue(summary, QLatin1String(congChuKeys[c]));
                    else if (c == 1 || c == 4 || c == 7)
                        text = vx::payroll::summaryValue(summary,
                            c == 1       ? sections[s].key12
                                : c == 4 ? sections[s].key34
                                         : sections[s].keyMonth);
                    cell(c, 44, QColor(0xE3, 0xF2, 0xFD), text, bold12, Qt::black);
                }
                const QString dayColumn = kind == SummarySection::RowKind::Regular ? column
                    : kind == SummarySection::RowKind::CongChu ? QStringLiteral("CongThuongChu")
                                                               : QStringLiteral("NgoaiGioThuong");
                for (int i = 0; i < days.size(); ++i)
                    cell(14 + i, 44, Qt::white,
                        SummarySection::dayCellText(
                            kind, rules.attendanceForDay(code, days[i], dayColumn)),
                        bold12, QColor(0x21, 0x96, 0xF3));
                nextRow(44);
            }
            // A gap of 4 pixels after each worker; nothing is painted there and it adds nothing to
            // the cell count.
            nextRow(4);
        }
    }
    return cells;
}

// Every cell of every section table painted through its view: each view as
// wide as its table, rendered band by band into the reused image.
int sectionPaintViews(QWidget *holder, QImage &tile)
{
    int cells = 0;
    for (SummarySection *section : holder->findChildren<SummarySection *>()) {
        QTableView *view = section->tableArea();
        const SummarySectionModel *model = section->model();
        int width = 0;
        for (int c = 0; c < model->columnCount(); ++c)
            width += SummarySectionModel::columnWidth(c);
        const int height = model->contentHeight();
        // At its full content size the view has no rows left to scroll to, so rendering reaches
        // all of them; at its normal size, only the rows in sight would be painted.
        view->setFixedSize(width, height);
        // Delivers the layout work posted by the resize, so the view has its new geometry before
        // the first band is rendered.
        QCoreApplication::sendPostedEvents();
        // A table 1500 high with a 600-pixel tile takes three bands, from 0, 600 and 1200, the
        // last trimmed to 300. Each band's top lands at the top of the tile.
        for (int top = 0; top < height; top += tile.height()) {
            tile.fill(Qt::white);
            const QRect band(0, top, width, std::min(tile.height(), height - top));
            view->viewport()->render(&tile, QPoint(), QRegion(band));
        }
        // The model's rows include spacer rows, so this count is higher than the one from straight
        // painting even for the same tables.
        cells += model->rowCount() * model->columnCount();
    }
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when the platform plugin is
    // chosen; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QList<DailyRow> rows = sectionRows();
    QHash<QString, QString> names;
    // The codes must be formatted exactly as in sectionRows ("CN007" for worker 7), or the name
    // lookups come back empty.
    for (int w = 0; w < SectionWorkers; ++w)
        names.insert(QStringLiteral("CN%1").arg(w, 3, 10, QLatin1Char('0')),
            QStringLiteral("Nguyễn Văn Công Nhân %1").arg(w));

    constexpr int Runs = 7;
    // Width is 840 + 120 + 1860 = 2820, enough for the 45 columns, which end at 120 + 44 x 60 =
    // 2760.
    QImage tile(14 * 60 + 120 + SectionDays * 60, 600, QImage::Format_RGB32);
    int straightCells = 0;
    const SectionTimes straight = sectionBestOf(Runs, [&] {
        // Made inside the timed body, as in the other two measurements, so all three carry the
        // same cost of starting from new rules.
        const SummaryRules rules = sectionFreshRules(rows);
        tile.fill(Qt::white);
        straightCells = sectionPaintStraight(rules, names, tile);
    });

    int widgetsBuilt = 0;
    const SectionTimes firstScreen = sectionBestOf(Runs, [&] {
        const SummaryRules rules = sectionFreshRules(rows);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *holder = new QWidget;
        sectionBuildAll(rules, names, holder);
        // The scroll area takes ownership of the holder, so leaving the lambda deletes all the
        // sections, within the timed run.
        area.setWidget(holder);
        area.resize(1280, 800);
        area.show();
        QCoreApplication::sendPostedEvents();
        (void)area.grab();
        // Must be read while the area still exists; it counts descendants at every depth but not
        // the holder itself.
        widgetsBuilt = int(holder->findChildren<QWidget *>().size());
    });

    int viewCells = 0;
    const SectionTimes allCells = sectionBestOf(Runs, [&] {
        const SummaryRules rules = sectionFreshRules(rows);
        // Lives on the stack and owns the sections, so they are destroyed at the end of each run
        // and this is timed too.
        QWidget holder;
        sectionBuildAll(rules, names, &holder);
        holder.resize(1280, 800);
        holder.show();
        QCoreApplication::sendPostedEvents();
        viewCells = sectionPaintViews(&holder, tile);
    });

    std::printf(
        "nine sections, %d workers x %d days, every column filled\n", SectionWorkers, SectionDays);
    std::printf("cells' texts painted straight (%d cells):     cpu %8.2f ms  wall %8.2f ms\n",
        straightCells, straight.cpu, straight.wall);
    std::printf("sections built, first screen painted:         cpu %8.2f ms  wall %8.2f ms  "
                "(%.2fx cpu; %d widgets)\n",
        firstScreen.cpu, firstScreen.wall, firstScreen.cpu / straight.cpu, widgetsBuilt);
    std::printf(
        "sections built, every cell painted (%d, spacers incl.): cpu %8.2f ms  wall %8.2f ms  "
        "(%.2fx cpu)\n",
        viewCells, allCells.cpu, allCells.wall, allCells.cpu / straight.cpu);
    return 0;
}
