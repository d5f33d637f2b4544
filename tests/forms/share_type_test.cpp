// The desktop share sheet with the type the forms hand it: the kind beside
// the file's name, and "save a copy" offering only that kind.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "forms_fixture.h"
#include "platform/linux/dialog_share_sheet.h"

namespace vx::test {
namespace {

using ShareTypeTest = FormsTest;

// Runs share() as a task the test does not await, because the test itself has to click in the
// sheet while share() is waiting. The flag is set only after share() has returned. The sheet and
// the flag are held by reference and must outlive the task; the list and the type are copied into
// it.
QCoro::Task<> shareWithType(platform::DialogShareSheet &sheet, QStringList files, QString type, bool &done)
{
    co_await sheet.share(files, QStringLiteral("Phiếu xuất kho mã: A1"), QStringLiteral("Phiếu xuất kho A1"), type);
    done = true;
}

TEST_F(ShareTypeTest, TypeNamesTheFileAndLimitsTheCopy)
{
    const QString file = QDir(root()).filePath(QStringLiteral("PXK_A1.pdf"));
    {
        // The inner scope closes the file and so flushes it before it is shared.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    window().show();
    platform::DialogShareSheet sheet(&window());
    struct Case {
        QString type;
        QString shown; // the kind beside the name; empty: none
        QStringList filters;
    };
    // With an empty type the sheet must show no kind and the picker must filter nothing.
    const QList<Case> cases {
        { QStringLiteral("application/pdf"), QStringLiteral("PDF"), { QStringLiteral("application/pdf") } },
        { QString(), QString(), {} },
    };
    for (const Case &c : cases) {
        bool done = false;
        // Declared after the flag it writes to, so it is destroyed first at the end of the round.
        QCoro::Task<> task = shareWithType(sheet, { file }, c.type, done);
        QDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Both rounds use one window, so a closed sheet from the first may still be among its
            // children; only a visible one counts.
            for (QDialog *d : window().findChildren<QDialog *>(QStringLiteral("shareSheet")))
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        auto *kind = dialog->findChild<QLabel *>(QStringLiteral("shareFileType"));
        // A missing label is treated as an empty text, which is what the case without a type
        // expects.
        EXPECT_EQ(kind ? kind->text() : QString(), c.shown) << c.type.toStdString();
        if (!c.type.isEmpty())
            keepShot(dialog, QStringLiteral("share-sheet-typed"));
        QPushButton *save = nullptr;
        // The button is found by its caption, so a change of wording must be made here as well.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Lưu bản sao..."))
                save = b;
        ASSERT_TRUE(save);
        save->click();
        QFileDialog *picker = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            picker = dialog->window()->findChild<QFileDialog *>(QStringLiteral("shareSaveCopy"));
            return picker != nullptr;
        }));
        if (c.filters.isEmpty())
            EXPECT_TRUE(picker->mimeTypeFilters().isEmpty());
        else
            EXPECT_EQ(picker->mimeTypeFilters(), c.filters);
        // The picker is closed and its events processed before the sheet's own Close button is
        // pressed; that press is what lets share() return.
        picker->reject();
        QCoreApplication::processEvents();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }
}

// "Save a copy" that cannot finish (the shared file has gone meanwhile)
// leaves the file already at the chosen place byte for byte.
TEST_F(ShareTypeTest, FailedCopyLeavesThePreviousFile)
{
    const QString file = QDir(root()).filePath(QStringLiteral("PXK_A2.pdf"));
    const QString kept = QDir(root()).filePath(QStringLiteral("ban_sao.pdf"));
    // The two files differ in content, so the final comparison shows whether the old copy was
    // touched.
    for (const auto &[path, bytes] : { std::pair { file, QByteArray("%PDF-1.4 mới\n") },
                                       std::pair { kept, QByteArray("%PDF-1.4 cũ\n") } }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    window().show();
    platform::DialogShareSheet sheet(&window());
    bool done = false;
    QCoro::Task<> task = shareWithType(sheet, { file }, QStringLiteral("application/pdf"), done);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QDialog *d : window().findChildren<QDialog *>(QStringLiteral("shareSheet")))
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    // There is no check that a button was found, but without the click no picker appears and the
    // wait below fails.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Lưu bản sao..."))
            b->click();
    QFileDialog *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = dialog->findChild<QFileDialog *>(QStringLiteral("shareSaveCopy"));
        return picker != nullptr;
    }));
    // Removed after the picker is open and before a place is chosen, so the sheet started with an
    // existing file and only the copying can fail.
    ASSERT_TRUE(QFile::remove(file));
    // Stands in for the user choosing the existing copy. The checks follow without waiting, so the
    // attempt must be over by the time the signal returns.
    Q_EMIT picker->fileSelected(kept);
    QFile check(kept);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("%PDF-1.4 cũ\n"));
    // The failure is told in a label inside the sheet, which stays open; share() returns only
    // after the Close click below.
    bool told = false;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        told = told || l->text().startsWith(QStringLiteral("Không lưu được: "));
    EXPECT_TRUE(told);
    picker->reject();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    EXPECT_TRUE(waitUntil([&] { return done; }));
}

} // namespace
} // namespace vx::test
