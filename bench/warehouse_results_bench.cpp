// The bulk issue's result dialog with 5,000 failed lines and 5,000 batches
// left unsynced: from making the dialog to its first paint, its widgets and
// the memory it holds, against the old widget path (a label per line, built
// here as the dialog built it). And the product search's free text over
// 5,000 batches: lowering three fields per record at every search against
// lowering each record's text once when the records are read.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "core/navigator.h"
#include "hotel/warehouse/hs_kho2_layout.h"
#include "hotel/warehouse/hs_kho_output.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/barrier_dialog.h"
#include "ui/question_dialog.h"

namespace {

// With 5,000 lines the total is 5,010, so the first box reads 10/5010 and each of the two lists
// below it has one entry for each i.
vx::warehouse::BulkOutcome outcomeOf(int lines)
{
    vx::warehouse::BulkOutcome o;
    o.total = lines + 10;
    o.issued = 10;
    for (int i = 0; i < lines; ++i) {
        o.failures << QStringLiteral("Khăn tắm cotton 70x140 loại dày mẫu %1 (thiếu %2 cái)").arg(i).arg(1 + i % 9);
        o.unsynced << QStringLiteral("LO-%1-HN2: Lỗi khi tạo giao dịch: 502").arg(100000 + i);
    }
    return o;
}

// The dialog as it was built before: one word-wrapped label per line.
QFrame *oldListBox(QWidget *parent, const QString &name, const QColor &colour, const QString &heading,
    const QStringList &entries)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The tint is a copy, so the fill gets an alpha of 28 out of 255 while the border and the
    // heading keep the full colour.
    QColor tint = colour;
    tint.setAlpha(28);
    // The selector is the object's name, which keeps the fill and border on this frame and off the
    // labels inside it. For bulkIssued it becomes a background of rgba(56,142,60,28) with a border
    // of #388e3c.
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border: 1px solid %6; border-radius: 6px; }")
                           .arg(name)
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue())
                           .arg(tint.alpha())
                           .arg(colour.name()));
    auto *col = new QVBoxLayout(box);
    QLabel *head = vx::warehouse::kui::sizedLabel(heading, box, 14, true);
    head->setWordWrap(true);
    head->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    col->addWidget(head);
    // Each entry costs a widget, a style lookup and a word-wrap layout of its own; this loop is
    // the cost that the benchmark sets against the new dialog.
    for (const QString &entry : entries) {
        QLabel *line = vx::warehouse::kui::sizedLabel(QStringLiteral("• ") + entry, box);
        line->setWordWrap(true);
        col->addWidget(line);
    }
    return box;
}

vx::ui::BarrierDialog *oldResultDialog(QWidget *over, const vx::warehouse::BulkOutcome &o)
{
    const QList<vx::ui::QuestionButton> buttons { { QStringLiteral("bulkResultClose"), QStringLiteral("Đóng"), 1,
        QColor(), true } };
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(over, QStringLiteral("bulkResult"),
        QStringLiteral("Kết quả xuất toàn bộ"),
        QStringLiteral("Vui lòng kiểm tra lại lịch sử xuất kho để xác nhận các giao dịch."), buttons);
    // The cast is unchecked: it holds only as long as the question dialog lays itself out in a
    // QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(dialog->layout());
    // Position 0 keeps what the question dialog put there, and the boxes follow it. With both
    // lists filled they land at 1, 2 and 3; without failures the unsynced box moves up to 2.
    int at = 1;
    column->insertWidget(at++, oldListBox(dialog, QStringLiteral("bulkIssued"), QColor(0x38, 0x8E, 0x3C),
                                   QStringLiteral("Đã xuất thành công: %1/%2 mặt hàng").arg(o.issued).arg(o.total), {}));
    // An empty list gets no box, so no heading stands over nothing. The issued box above is the
    // exception: it is added with no entries because its heading carries the counts.
    if (!o.failures.isEmpty())
        column->insertWidget(at++, oldListBox(dialog, QStringLiteral("bulkFailures"), QColor(0xD3, 0x2F, 0x2F),
                                       QStringLiteral("Không thể xuất:"), o.failures));
    if (!o.unsynced.isEmpty())
        column->insertWidget(at++, oldListBox(dialog, QStringLiteral("bulkUnsynced"), QColor(0xF5, 0x7C, 0x00),
                                       QStringLiteral("Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ."), o.unsynced));
    return dialog;
}

// Both dialogs over a few lines, saved as pictures to compare.
void grabBoth(vx::Navigator *nav, QWidget *window, const QString &folder)
{
    // One failure and two unsynced batches are enough to make all three boxes appear in the
    // pictures.
    vx::warehouse::BulkOutcome o;
    o.total = 1;
    o.failures << QStringLiteral("Dầu gội (thiếu 3 chai)");
    o.unsynced << QStringLiteral("A-HN2: Lỗi khi tạo giao dịch: 502") << QStringLiteral("A-HN: Lỗi khi tạo giao dịch: 502");
    for (int old = 0; old < 2; ++old) {
        // The first pass (old = 0) makes the current dialog and saves result-after.png; the second
        // makes the label version and saves result-before.png.
        vx::ui::BarrierDialog *d = old ? oldResultDialog(window, o) : vx::warehouse::bulkResultDialog(window, o);
        nav->showDialog(d);
        // Handling one round of events can post further ones, such as layout requests, so several
        // rounds run before the picture is taken.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        d->grab().save(folder + (old ? QStringLiteral("/result-before.png") : QStringLiteral("/result-after.png")));
        // The dialog is closed and its events handled before the next pass, so the second picture
        // is not taken with the first dialog still open.
        d->done(1);
        QApplication::processEvents();
    }
}

// Time is the minimum over the runs, since other load on the machine can only add to it. Memory is
// the maximum, since a later run can reuse pages that an earlier one left with the process and so
// show little growth.
template <class Make> void benchDialog(const char *what, vx::Navigator *nav, QWidget *window, int runs, Make make)
{
    double best = 1e18;
    long heldKb = 0;
    qsizetype widgets = 0;
    for (int run = 0; run < runs; ++run) {
        // Read before the timer starts, so that the memory reading is not part of the measured
        // time.
        const long before = vx::bench::residentKb();
        QElapsedTimer t;
        t.start();
        vx::ui::BarrierDialog *dialog = make(window);
        nav->showDialog(dialog);
        QApplication::processEvents();
        // A repaint paints at once instead of queueing a paint event, so the time taken on the
        // next line includes a full paint.
        dialog->repaint();
        best = std::min(best, vx::bench::elapsedMs(t));
        // Taken while the dialog is still open. As heldKb starts at 0, a run in which resident
        // memory shrinks counts as nothing held.
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        // The search goes through all levels below the dialog; the dialog itself is not counted.
        widgets = dialog->findChildren<QWidget *>().size();
        dialog->done(1);
        QApplication::processEvents();
        // processEvents alone does not carry out deferred deletions here, as no event loop is
        // running. Without this call, widgets waiting for deletion would live on into the next run
        // and distort its memory figure.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("  %-34s %9.2f ms to the first paint, %6lld widgets, %7ld kB held\n", what, best,
        static_cast<long long>(widgets), heldKb);
}

// The product number repeats every 400 records while the batch number and description do not, so
// 5,000 records give products 0 to 199 thirteen batches each and the rest twelve.
QList<vx::data::BatchInfo> searchRecords(int n)
{
    QList<vx::data::BatchInfo> out;
    const char *brands[] = { "Sao Mai", "Hoa Sen", "Đông Á", "Không xác định" };
    for (int i = 0; i < n; ++i) {
        vx::data::BatchInfo r;
        r.batch.loHangID = QStringLiteral("LO-%1").arg(i);
        r.batch.maHangID = QStringLiteral("ĐA-KT-%1").arg(i % 400);
        r.batch.trangThai = i % 5 ? QStringLiteral("Còn hàng") : QStringLiteral("Sắp hết");
        r.product.insert(QStringLiteral("thuongHieu"), QString::fromUtf8(brands[i % 4]));
        r.product.insert(QStringLiteral("tenSanPham"), QStringLiteral("Khăn tắm cotton 70x140 loại dày mẫu %1").arg(i % 400));
        r.product.insert(QStringLiteral("moTa"), QStringLiteral("Đóng gói 10 chiếc một túi, giặt ở 60 độ, mã %1").arg(i));
        r.location = QStringLiteral("Kho HN2 - Kệ A - Tầng %1").arg(i % 6);
        out.append(r);
    }
    return out;
}

// The free-text rule as it ran before: three fields lowered per record per search.
qsizetype oldSearch(const QList<vx::data::BatchInfo> &records, const QString &text)
{
    // The query is lowered once, outside the loop. An empty query is contained in every text and
    // so keeps all records.
    const QString q = text.toLower();
    qsizetype kept = 0;
    for (const vx::data::BatchInfo &r : records) {
        const QString name = r.product.value(QStringLiteral("tenSanPham")).toString();
        // A batch without a product code is searched as if the code were empty, so the code can
        // match only an empty query.
        const QString code = r.batch.maHangID.value_or(QString()).toLower();
        const QString about = r.product.value(QStringLiteral("moTa")).toString().toLower();
        // The name is the first operand and the other two fields are lowered above, so each record
        // pays for three lowerings even when the name already matches.
        if (name.toLower().contains(q) || code.contains(q) || about.contains(q))
            ++kept;
    }
    return kept;
}

void benchSearch(int runs)
{
    const QList<vx::data::BatchInfo> records = searchRecords(5000);
    // The queries range from a single letter to a phrase that no record holds, with mixed case
    // between. "mẫu 12" finds models 12 and 120 to 129, which is 11 models of 13 batches, or 143
    // records.
    const QStringList queries { QStringLiteral("đ"), QStringLiteral("KHĂN"), QStringLiteral("mẫu 12"),
        QStringLiteral("đa-kt-3"), QStringLiteral("không có") };
    qsizetype keptOld = 0, keptNew = 0;
    const double before = vx::bench::bestMs(runs, [&] {
        // Reset in every run, so the count is that of one pass over the queries and can be
        // compared with keptNew.
        keptOld = 0;
        for (const QString &q : queries)
            keptOld += oldSearch(records, q);
    });
    QStringList texts;
    // The texts left by the last run are the ones searched below. They are made from the same
    // records in the same order and must be rebuilt if the records change.
    const double build = vx::bench::bestMs(runs, [&] { texts = vx::warehouse::batchSearchTexts(records); });
    const double after = vx::bench::bestMs(runs, [&] {
        keptNew = 0;
        for (const QString &q : queries) {
            vx::warehouse::SearchFilters f;
            f.text = q;
            keptNew += vx::warehouse::filterBatches(records, texts, f).size();
        }
    });
    // Both search timings cover all the queries, so they are divided by five for the time of one
    // search. The build time is printed whole, as it is spent once per read.
    const double n = double(queries.size());
    std::printf("product search free text over %lld batches (%lld kept over %lld searches; same: %s), best of %d\n",
        static_cast<long long>(records.size()), static_cast<long long>(keptNew), static_cast<long long>(queries.size()),
        keptOld == keptNew ? "yes" : "NO", runs);
    std::printf("  before, fields lowered per search: %8.2f ms a search\n", before / n);
    std::printf("  after, texts lowered once:         %8.2f ms (once per read)\n", build);
    std::printf("  after, a search on them:           %8.2f ms a search (ratio to before %.2f)\n", after / n,
        after / before);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    QWidget window;
    auto *nav = new vx::Navigator(new QWidget);
    auto *col = new QVBoxLayout(&window);
    col->addWidget(nav);
    window.resize(1280, 860);
    window.show();
    // The layout makes nav a child of the window, which destroys it when main returns. Each way
    // out therefore clears the root first, so that it does not outlive the navigator.
    vx::Navigator::setRoot(nav);
    QApplication::processEvents();

    // Needs the folder as a second argument; with the option alone the test fails and the whole
    // benchmark runs.
    if (argc > 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--grab")) {
        grabBoth(nav, &window, QString::fromLocal8Bit(argv[2]));
        vx::Navigator::setRoot(nullptr);
        return 0;
    }
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--search")) {
        benchSearch(7);
        vx::Navigator::setRoot(nullptr);
        return 0;
    }
    const vx::warehouse::BulkOutcome outcome = outcomeOf(5000);
    // The "best of 3" in this text is fixed and must be changed together with the run counts
    // passed below.
    std::printf("bulk issue result dialog, %lld failed lines and %lld unsynced batches, best of 3\n",
        static_cast<long long>(outcome.failures.size()), static_cast<long long>(outcome.unsynced.size()));
    benchDialog("after (one painted list a box):", nav, &window, 3,
        [&](QWidget *over) { return vx::warehouse::bulkResultDialog(over, outcome); });
    benchDialog("before (a label per line):", nav, &window, 3, [&](QWidget *over) { return oldResultDialog(over, outcome); });
    benchSearch(7);
    vx::Navigator::setRoot(nullptr);
    return 0;
}
