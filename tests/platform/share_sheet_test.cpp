// The desktop share sheet: subject, text and files, and ending when closed.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "platform/linux/dialog_share_sheet.h"
#include "support/program_dialog.h"
#include "support/test_env.h"
#include "support/window_input.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using vx::platform::DialogShareSheet;
using vx::test::waitUntil;

using ShareSheetTest = vx::test::AppTest;

namespace {

QDialog *openShareDialog(QWidget &window)
{
    // A closed sheet may linger until its deferred deletion: take the visible one.
    QDialog *found = nullptr;
    waitUntil([&] {
        for (QDialog *d : window.findChildren<QDialog *>(QStringLiteral("shareSheet")))
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// Shares through the two-argument form when there is no subject.
QCoro::Task<> shareUntilClosed(
    DialogShareSheet &sheet, QStringList files, QString text, QString subject, bool &done)
{
    if (subject.isEmpty()) {
        co_await sheet.share(files, text);
    } else {
        co_await sheet.share(files, text, subject);
    }
    done = true;
}

QString shareLabel(QDialog *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

TEST_F(ShareSheetTest, SubjectHeadsTheSheetAndClosingEndsTheShare)
{
    const QString file = root() + "/chamcong_A_2026-03.pdf";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // A window the sheet fits in: the card is never cut to a smaller one.
    window().resize(800, 600);
    window().show();
    DialogShareSheet sheet(&window());

    struct Case {
        QString text, subject, title, line;
    };
    const QList<Case> cases {
        { "Báo cáo chấm công A 2026-03", "Báo cáo chấm công", "Báo cáo chấm công",
            "Báo cáo chấm công A 2026-03" },
        // The two-argument form: the text takes the title line, no second line.
        { "Ảnh báo cáo", "", "Ảnh báo cáo", "<none>" },
    };
    for (const Case &c : cases) {
        bool done = false;
        QCoro::Task<> task = shareUntilClosed(sheet, QStringList { file }, c.text, c.subject, done);
        QDialog *dialog = openShareDialog(window());
        ASSERT_NE(dialog, nullptr) << c.text.toStdString();
        EXPECT_EQ(shareLabel(dialog, "shareTitle"), c.title);
        EXPECT_EQ(shareLabel(dialog, "shareText"), c.line);
        // One of the program's dialogs over the window, not a window of its own.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        vx::test::expectProgramDialog(dialog, &window());
        if (!c.subject.isEmpty())
            dialog->grab().save(root() + "/share_sheet.png");
        EXPECT_FALSE(done);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Close)->click();
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }

    // A file that is gone is refused before any dialog opens.
    EXPECT_THROW(vx::test::await(sheet.share(QStringList { root() + "/gone.pdf" }, "x", "y")),
        vx::Error);
}

// Shared from a dialog, the sheet is that dialog's own window (modal over it),
// and its save chooser, the sheet's, opens in the documents folder (the home
// folder where there is none), not in the program's working folder.
TEST_F(ShareSheetTest, ASheetOpenedFromADialogIsItsChildAndSavesIntoTheDocuments)
{
    const QString file = root() + "/baocao.pdf";
    writeSmallFile(file, "%PDF-1.4\n");
    QDialog *form = showForm();
    ASSERT_NE(form, nullptr);
    DialogShareSheet sheet(&window());
    bool done = false;
    QCoro::Task<> task = shareUntilClosed(sheet, QStringList { file }, "Báo cáo", "", done);
    QDialog *dialog = openShareDialog(window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), form);

    const QString working = QDir::currentPath();
    QDir::setCurrent(root());
    QPushButton *save = nullptr;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == "Lưu bản sao...")
            save = b;
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    vx::test::windowClick(save);
    // The chooser is deleted once it closes: the pointer must notice.
    QPointer<QFileDialog> chooser;
    ASSERT_TRUE(waitUntil([&] {
        chooser = dialog->findChild<QFileDialog *>("shareSaveCopy");
        return chooser && chooser->isVisible();
    }));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(chooser->directory().absolutePath(), QDir(expected).absolutePath());
    EXPECT_NE(chooser->directory().absolutePath(), QDir(root()).absolutePath());
    QDir::setCurrent(working);
    vx::test::typeKey(Qt::Key_Escape, chooser->windowHandle());
    ASSERT_TRUE(waitUntil([&] { return !chooser || !chooser->isVisible(); }));
    vx::test::windowClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close));
    EXPECT_TRUE(waitUntil([&] { return done; }));
    delete form;
}
