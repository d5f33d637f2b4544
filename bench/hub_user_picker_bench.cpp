// The customer editor's user picker over 5,000 saved user names: opening the
// dialog up to its first paint, and one keystroke of its search up to the
// repaint, against reading the same names from the preferences alone. The
// former build (one check box per name, the search hiding check boxes) is
// measured beside it as the "before" figure. Prints the best of several runs.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "bench_home.h"
#include "bench_time.h"
#include "hotel/hub/hs_customer_editor.h"
#include "hotel/hub/hs_khachhangsua.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"

namespace {

// Names is both the number of names stored and the number the baseline read must find again.
constexpr int Names = 5000, Runs = 5;

// Alternates two endings, so i = 7 gives nv.nguyen7.hn and i = 8 gives nv.nguyen8.sg. The number
// directly follows "nguyen", which lets the search text below pick out a known share of the names.
QStringList userNames()
{
    QStringList out;
    out.reserve(Names);
    for (int i = 0; i < Names; ++i)
        out << QStringLiteral("nv.nguyen%1.%2").arg(i).arg(i % 2 ? QStringLiteral("hn") : QStringLiteral("sg"));
    return out;
}

// Handles waiting events first, so pending layout and model changes are in place, then grab()
// renders the widget into a pixmap. That forces a full paint even when nothing is visible on a
// real screen.
void paintNow(QWidget *w)
{
    QCoreApplication::processEvents();
    w->grab();
}

// The former dialog body: one check box per name; the search hides boxes.
struct FormerPicker {
    // Held by value as the parent of all the widgets below, so destroying the struct frees them.
    // The search handler captures this, so the object must stay at one address; QWidget cannot be
    // copied, which rules out copying the struct too.
    QWidget dialog;
    QLineEdit *search = nullptr;
    QList<QCheckBox *> boxes;

    explicit FormerPicker(const QStringList &names, const QStringList &ticked)
    {
        auto *l = new QVBoxLayout(&dialog);
        search = new QLineEdit(&dialog);
        l->addWidget(search);
        auto *scroll = new QScrollArea(&dialog);
        scroll->setWidgetResizable(true);
        auto *list = new QWidget(scroll);
        auto *ll = new QVBoxLayout(list);
        for (const QString &name : names) {
            auto *box = new QCheckBox(name, list);
            box->setChecked(ticked.contains(name));
            ll->addWidget(box);
            boxes << box;
        }
        ll->addStretch();
        // The list gets its layout and boxes before it is handed to the scroll area, as
        // QScrollArea expects.
        scroll->setWidget(list);
        l->addWidget(scroll, 1);
        QObject::connect(search, &QLineEdit::textChanged, &dialog, [this](const QString &text) {
            // Each change of the text visits every box and may change its visibility, so the cost
            // grows with the number of names and not with the number of matches.
            for (QCheckBox *b : boxes)
                b->setVisible(b->text().contains(text, Qt::CaseInsensitive));
        });
        dialog.resize(400, 520);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is only the default; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
    const QStringList names = userNames();
    prefs.setStringList(QString::fromLatin1(vx::hotel::UserListPreference), names);
    // The third name is in no row, so it ticks nothing: the check box dialog starts with two boxes
    // ticked.
    const QStringList ticked {names.at(10), names.at(2000), QStringLiteral("không còn")};

    const double read = vx::bench::bestMs(Runs, [&] {
        const auto stored = prefs.getStringList(QString::fromLatin1(vx::hotel::UserListPreference));
        // Stops the program if the names are missing or incomplete, because a baseline taken over
        // fewer names would make the ratios meaningless.
        if (!stored || stored->size() != Names)
            std::abort();
    });

    // Built and shown once, outside the timing, so the loop measures only its dialog.
    AddKhachHangScreen screen(std::nullopt);
    screen.resize(800, 700);
    screen.show();
    QCoreApplication::processEvents();

    double open = 1e300, key = 1e300;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::ui::BarrierDialog *dialog = screen.showUserSelectionDialog();
        paintNow(dialog);
        open = std::min(open, vx::bench::elapsedMs(t));
        auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("userSearch"));
        // Restarted after the search field is found, so the key figure holds only the text change
        // and the repaint.
        t.restart();
        // Set in one call, so the whole text counts as a single change. It occurs in 111 of the
        // 5,000 names: number 12, 120 to 129 and 1200 to 1299.
        search->setText(QStringLiteral("nguyen12"));
        paintNow(dialog);
        key = std::min(key, vx::bench::elapsedMs(t));
        // Deleted in each run so the next one opens a new dialog; the events left behind are
        // handled here, outside the timing.
        delete dialog;
        QCoreApplication::processEvents();
    }

    double formerOpen = 1e300, formerKey = 1e300;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Building the boxes is part of the opening time. The pointer frees the dialog at the end
        // of each run, after both figures are taken.
        auto former = std::make_unique<FormerPicker>(names, ticked);
        former->dialog.show();
        paintNow(&former->dialog);
        formerOpen = std::min(formerOpen, vx::bench::elapsedMs(t));
        t.restart();
        former->search->setText(QStringLiteral("nguyen12"));
        paintNow(&former->dialog);
        formerKey = std::min(formerKey, vx::bench::elapsedMs(t));
    }

    std::printf("customer editor user picker, %d names, best of %d\n", Names, Runs);
    std::printf("  reading the names (preferences):   %9.2f ms\n", read);
    std::printf("  open to first paint, model view:   %9.2f ms  (%.1f x the read)\n", open, open / read);
    std::printf("  open to first paint, widget/row:   %9.2f ms  (%.1f x the read)\n", formerOpen, formerOpen / read);
    std::printf("  keystroke to repaint, model view:  %9.2f ms  (%.1f x the read)\n", key, key / read);
    std::printf("  keystroke to repaint, widget/row:  %9.2f ms  (%.1f x the read)\n", formerKey, formerKey / read);
    return 0;
}
