// A paste into a multi-line field while the clipboard holds nothing leaves the
// program running and the text as it was; with text on the clipboard the
// paste inserts it. The fault lives on X11 only (no clipboard owner), so the
// cases run in a child process on a private Xvfb.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/child_run.h"
#include "ui/paste_guard.h"

using namespace vx::test;

namespace {

// Tries two kinds of editor with three ways to paste, in every pairing. The checks themselves sit
// in the PasteGuardChild tests, which skip themselves outside a child process. Each PasteGuard
// test starts an Xvfb server, runs one of them there by name and requires exit code 0, so a crash
// during a paste ends the child and is reported by the parent as a failure. The tables hold
// functions because the two editor classes have no common base that offers toPlainText().
struct Editor {
    const char *name;
    std::function<QWidget *()> make;
    std::function<QString(QWidget *)> text;
    std::function<QWidget *(QWidget *)> viewport;
};

const QList<Editor> &editors()
{
    // The entries hold functions, not widgets: an editor exists only once make() is called, and
    // the caller owns it.
    static const QList<Editor> list {
        { "QPlainTextEdit", [] { return new QPlainTextEdit(QStringLiteral("Ghi chú")); },
            [](QWidget *w) { return static_cast<QPlainTextEdit *>(w)->toPlainText(); },
            [](QWidget *w) { return static_cast<QPlainTextEdit *>(w)->viewport(); } },
        { "QTextEdit", [] { return new QTextEdit(QStringLiteral("Ghi chú")); },
            [](QWidget *w) { return static_cast<QTextEdit *>(w)->toPlainText(); },
            [](QWidget *w) { return static_cast<QTextEdit *>(w)->viewport(); } },
    };
    return list;
}

// The source is the buffer that the press reads. X11 keeps two, and a middle click takes the
// selection, so text put on the clipboard alone would not reach it.
struct Paste {
    const char *name;
    QClipboard::Mode source;
    // Gets both widgets because keys go to the editor while a mouse click has to land on its
    // viewport.
    std::function<void(QWidget *editor, QWidget *viewport)> press;
};

const QList<Paste> &pastes()
{
    static const QList<Paste> list {
        { "Ctrl+V", QClipboard::Clipboard,
            [](QWidget *e, QWidget *) { QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); } },
        { "Shift+Insert", QClipboard::Clipboard,
            [](QWidget *e, QWidget *) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); } },
        { "middle click", QClipboard::Selection,
            [](QWidget *, QWidget *v) { QTest::mouseClick(v, Qt::MiddleButton, {}, QPoint(4, 4)); } },
    };
    return list;
}

class PasteGuardChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so an ordinary run neither
        // installs the guard here nor touches the user's clipboard.
        if (!inChildRun())
            GTEST_SKIP() << "runs in a child process on Xvfb";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        vx::ui::installPasteGuard(qApp);
    }

    // Each editor alone in a shown, focused window; the cursor at the end.
    template<class Check>
    void forEachEditorAndPaste(Check check)
    {
        for (const Editor &editor : editors()) {
            for (const Paste &paste : pastes()) {
                SCOPED_TRACE(std::string(editor.name) + ", " + paste.name);
                // A new editor for each pairing, so text pasted in one round cannot satisfy the
                // check of the next.
                std::unique_ptr<QWidget> w(editor.make());
                w->resize(300, 120);
                w->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
                w->activateWindow();
                w->setFocus();
                QTest::keyClick(w.get(), Qt::Key_End, Qt::ControlModifier);
                check(w.get(), editor, paste);
            }
        }
    }
};

} // namespace

TEST_F(PasteGuardChild, APasteFromAClipboardThatOffersNothingChangesNothing)
{
    // Nobody has copied anything on this display yet.
    for (QClipboard::Mode mode : { QClipboard::Clipboard, QClipboard::Selection }) {
        // Must hold before any text is set on this display, which is why each case has a server of
        // its own. No data object and one without formats both count as nothing offered.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
        ASSERT_TRUE(!data || data->formats().isEmpty()) << "the display's clipboard has an owner";
    }
    forEachEditorAndPaste([](QWidget *w, const Editor &editor, const Paste &paste) {
        paste.press(w, editor.viewport(w));
        QCoreApplication::processEvents();
        EXPECT_EQ(editor.text(w), "Ghi chú");
    });
}

TEST_F(PasteGuardChild, APasteOfTextStillInsertsIt)
{
    forEachEditorAndPaste([](QWidget *w, const Editor &editor, const Paste &paste) {
        // Set on the buffer this way of pasting reads, just before the press.
        QGuiApplication::clipboard()->setText(QStringLiteral(" đã giao"), paste.source);
        paste.press(w, editor.viewport(w));
        QCoreApplication::processEvents();
        // Looks for the words anywhere, since a middle click pastes where it lands and not at the
        // end of the text.
        EXPECT_TRUE(editor.text(w).contains(QStringLiteral("đã giao"))) << editor.text(w).toStdString();
    });
}

TEST(PasteGuard, APasteFromAnEmptyClipboardLeavesTheProgramRunning)
{
    XvfbServer x;
    ASSERT_FALSE(x.display().isEmpty()) << x.error().toStdString();
    // The child test is picked by a string the compiler cannot check: rename the test and this
    // name together.
    const ChildResult r = runTestInChild(
        QStringLiteral("PasteGuardChild.APasteFromAClipboardThatOffersNothingChangesNothing"), {},
        x.display());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

TEST(PasteGuard, APasteOfTextStillInsertsIt)
{
    XvfbServer x;
    // An empty display means the server did not start; its error is printed and no child is run.
    ASSERT_FALSE(x.display().isEmpty()) << x.error().toStdString();
    const ChildResult r = runTestInChild(
        QStringLiteral("PasteGuardChild.APasteOfTextStillInsertsIt"), {}, x.display());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}
