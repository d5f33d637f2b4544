// The toolkit's own dialogs speak Vietnamese: the file chooser (open and
// save), the print dialog, the colour dialog and the standard buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/linux/dialog_file_picker.h"
#include "support/test_env.h"
#include "support/window_input.h"
#include "ui/toolkit_translation.h"

using vx::test::waitUntil;

namespace {

// Every text the dialog shows: labels, buttons, group titles, column headings.
QStringList shownTexts(const QWidget *dialog)
{
    // The lists are gathered by widget kind, so the result is not in screen order. Callers can ask
    // only whether a text is present, not where.
    QStringList out;
    // isVisibleTo(dialog) asks whether the child would show whenever the dialog does, so labels
    // hidden inside the dialog are left out.
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        if (l->isVisibleTo(dialog) && !l->text().isEmpty())
            out << l->text();
    for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(dialog) && !b->text().isEmpty())
            out << b->text();
    for (const QGroupBox *g : dialog->findChildren<QGroupBox *>())
        if (g->isVisibleTo(dialog) && !g->title().isEmpty())
            out << g->title();
    // A header view may have no model yet, and reading its headings would then go through a null
    // pointer, so the model is tested first.
    for (const QHeaderView *h : dialog->findChildren<QHeaderView *>())
        if (h->model() && h->isVisibleTo(dialog))
            for (int i = 0; i < h->model()->columnCount(); ++i)
                out << h->model()->headerData(i, Qt::Horizontal).toString();
    return out;
}

// Both lists are compared with whole texts, accelerator mark included: "&Open" does not match
// "Open", and "Name" is not found inside "File &name:". The checks are EXPECTs, so a missing word
// is reported and the picture is still saved for looking at.
void expectVietnamese(
    QWidget *dialog, const QStringList &wanted, const QStringList &english, const QString &shot)
{
    const QStringList texts = shownTexts(dialog);
    for (const QString &w : wanted)
        EXPECT_TRUE(texts.contains(w))
            << w.toStdString() << " in " << texts.join(" | ").toStdString();
    for (const QString &e : english)
        EXPECT_FALSE(texts.contains(e)) << e.toStdString();
    // Every column heading whole in its column ("Kích thước" was cut to "Kích thướ").
    for (const QHeaderView *h : dialog->findChildren<QHeaderView *>())
        if (h->model() && h->isVisibleTo(dialog))
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i))
                        << h->model()->headerData(i, Qt::Horizontal).toString().toStdString();
    // QPixmap::save does not create folders, so the path is made first. mkpath also succeeds when
    // the folder is already there.
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    dialog->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + shot);
}

class ToolkitTranslationTest : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Installed before a test builds its dialogs, so that they take their texts from the
        // translation as they are constructed.
        vx::ui::installToolkitTranslation();
        window().resize(900, 700);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
};

// The coroutine keeps references to the picker and the flag, so both must outlive the task. The
// flag is set once pickFile has finished, which is how the test learns that closing the chooser
// ended the wait.
QCoro::Task<> pick(vx::platform::DialogFilePicker &picker, bool &done)
{
    co_await picker.pickFile(QStringLiteral("Chọn tệp"), { QStringLiteral("*.pdf") });
    done = true;
}

} // namespace

TEST_F(ToolkitTranslationTest, TheFileDialogsSpeakVietnamese)
{
    vx::platform::DialogFilePicker picker(&window());
    bool done = false;
    QCoro::Task<> task = pick(picker, done);
    QFileDialog *open = nullptr;
    // The picker makes its own chooser, so the test looks for it below the window and asks again
    // until it is both found and visible.
    ASSERT_TRUE(waitUntil([&] {
        open = window().findChild<QFileDialog *>();
        return open && open->isVisible();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
    // It opens in the documents (or home) folder, not the working folder.
    EXPECT_NE(open->directory().absolutePath(), QDir::current().absolutePath());
    EXPECT_EQ(open->directory().absolutePath(),
        QDir(vx::platform::DialogFilePicker::startFolder()).absolutePath());
    expectVietnamese(open, { "Tìm trong:", "&Tên tệp:", "Loại tệp:", "&Mở", "Hủy", "Tên" },
        { "Look in:", "File &name:", "Files of type:", "&Open", "Cancel", "Name" },
        "file_dialog_open.png");
    // Escape cancels the choice. The pick must finish on a cancel too, or done stays false and the
    // wait fails.
    vx::test::typeKey(Qt::Key_Escape, open->windowHandle());
    ASSERT_TRUE(waitUntil([&] { return done; }));

    // This chooser is built directly, without the picker, to check the save mode's own accept
    // button. open() returns at once, where exec() would hold the test in the dialog's own loop.
    QFileDialog save(&window(), QStringLiteral("Lưu bản sao"), root());
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&save));
    expectVietnamese(&save, { "&Lưu", "Hủy" }, { "&Save", "Cancel" }, "file_dialog_save.png");
    vx::test::typeKey(Qt::Key_Escape, save.windowHandle());
}

TEST_F(ToolkitTranslationTest, ThePrintAndColourDialogsAndTheStandardButtonsSpeakVietnamese)
{
    QPrinter printer;
    QPrintDialog print(&printer, &window());
    print.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&print));
    // The English word is listed both as "&Print" and as "Print", because a whole-text match on
    // one would miss the other.
    expectVietnamese(&print, { "Máy in", "&In", "Hủy", "&Tên:" },
        { "Printer", "&Print", "Print", "Cancel", "&Name:" }, "print_dialog.png");
    EXPECT_EQ(print.windowTitle(), QStringLiteral("In"));
    vx::test::typeKey(Qt::Key_Escape, print.windowHandle());

    QColorDialog colour(&window());
    // A native colour dialog would have no Qt child widgets for shownTexts to read, so Qt's own is
    // asked for.
    colour.setOption(QColorDialog::DontUseNativeDialog);
    colour.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&colour));
    expectVietnamese(&colour, { "Màu &cơ bản", "Đồng ý", "Hủy" }, { "&Basic colors", "OK" },
        "colour_dialog.png");
    vx::test::typeKey(Qt::Key_Escape, colour.windowHandle());

    // The box is not shown here. Its buttons get their texts when they are made, so these can be
    // read straight away.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
        | QDialogButtonBox::Close | QDialogButtonBox::Yes | QDialogButtonBox::No
        | QDialogButtonBox::Save);
    QStringList texts;
    for (const QAbstractButton *b : buttons.buttons())
        texts << b->text();
    QStringList wanted { "&Có", "&Không", "Đóng", "Đồng ý", "Hủy", "Lưu" };
    // buttons() need not follow the order of the flags, so both lists are sorted. The comparison
    // still catches a missing, extra or doubled text.
    texts.sort();
    wanted.sort();
    EXPECT_EQ(texts, wanted);
}
