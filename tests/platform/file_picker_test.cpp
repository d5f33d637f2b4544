// The desktop file picker: the chosen file comes back once the dialog is accepted.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "platform/linux/dialog_file_picker.h"
#include "support/test_env.h"
#include "support/window_input.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

using vx::platform::DialogFilePicker;
using vx::test::waitUntil;

using FilePickerTest = vx::test::AppTest;

namespace {

QCoro::Task<> pickUntilClosed(
    DialogFilePicker &picker, std::optional<QString> &picked, bool &done)
{
    const QString caption = QStringLiteral("Chọn tệp");
    const QStringList filters { QStringLiteral("*.txt") };
    picked = co_await picker.pickFile(caption, filters);
    done = true;
}

QFileDialog *openFileDialog(QWidget &window)
{
    QFileDialog *found = nullptr;
    waitUntil([&] {
        for (QFileDialog *d : window.findChildren<QFileDialog *>())
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST_F(FilePickerTest, AcceptedDialogGivesTheFileAndCancelGivesNothing)
{
    const QString file = root() + "/ghi_chu.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    window().show();
    DialogFilePicker picker(&window());

    for (const bool accept : { true, false }) {
        std::optional<QString> picked;
        bool done = false;
        QCoro::Task<> task = pickUntilClosed(picker, picked, done);
        QFileDialog *dialog = openFileDialog(window());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        if (accept) {
            // The dialog takes the keys when it opens: its name field has the
            // focus, and Enter typed into the dialog accepts the name. (The
            // name is set, not typed: typing opens the completer's popup,
            // which would take the Enter.)
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
            name->setText(file);
            vx::test::typeKey(Qt::Key_Return, dialog->windowHandle());
        } else {
            vx::test::typeKey(Qt::Key_Escape, dialog->windowHandle());
        }
        ASSERT_TRUE(waitUntil([&] { return done; })) << accept;
        if (accept)
            EXPECT_EQ(picked.value_or(QString()), file);
        else
            EXPECT_FALSE(picked.has_value());
    }
}

// The file chooser and the camera dialog opened while a dialog is up are that
// dialog's own windows, modal over it.
TEST_F(FilePickerTest, ChoosersOpenedFromADialogAreItsChildren)
{
    QDialog *form = showForm();
    ASSERT_NE(form, nullptr);
    DialogFilePicker picker(&window());

    std::optional<QString> picked;
    bool done = false;
    QCoro::Task<> task = pickUntilClosed(picker, picked, done);
    QFileDialog *files = openFileDialog(window());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->parentWidget(), form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(files));
    vx::test::typeKey(Qt::Key_Escape, files->windowHandle());
    ASSERT_TRUE(waitUntil([&] { return done; }));

    // No camera here: the dialog opens, then closes on the camera's failure
    // (or stays until cancelled).
    bool photoDone = false;
    auto photo = [](DialogFilePicker &p, bool &finished) -> QCoro::Task<> {
        try {
            co_await p.takePhoto({});
        } catch (const vx::Error &) {
        }
        finished = true;
    };
    QCoro::Task<> shooting = photo(picker, photoDone);
    QDialog *camera = nullptr;
    for (QDialog *d : window().findChildren<QDialog *>())
        if (d->windowTitle() == "Chụp ảnh")
            camera = d;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parentWidget(), form);
    if (!photoDone && camera->isVisible()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(camera));
        vx::test::typeKey(Qt::Key_Escape, camera->windowHandle());
    }
    EXPECT_TRUE(waitUntil([&] { return photoDone; }));
    delete form;
}
