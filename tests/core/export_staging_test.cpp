#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "core/errors.h"
#include "core/export_folder.h"
#include "core/xlsx_reader.h"
#include "core/xlsx_writer.h"
#include "support/child_run.h"
#include "support/full_disk.h"
#include "support/test_env.h"

namespace {

class ExportStagingTest : public vx::test::AppTest {
protected:
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Everything in the export folder but the named files.
    static QStringList leftovers(const QStringList &expected)
    {
        QStringList names = QDir(vx::exports::folder())
                                .entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &e : expected)
            names.removeAll(e);
        return names;
    }
};

// A failing export leaves the last good file byte for byte, whichever writer
// failed, and leaves no half-written file behind.
TEST_F(ExportStagingTest, AFailedExportLeavesThePreviousFileAsItWas)
{
    const QString name = QStringLiteral("cham_cong_T5.xlsx");
    const QString path = vx::exports::reserveNew(name);
    {
        vx::XlsxWriter book(path);
        book.addSheet(QStringLiteral("Tháng")).appendRow({ QStringLiteral("Ngày"), 12 });
        book.close();
    }
    const QByteArray good = bytesOf(path);
    ASSERT_FALSE(good.isEmpty());

    // Reserving the name again touches nothing.
    EXPECT_EQ(vx::exports::reserveNew(name), path);
    EXPECT_EQ(bytesOf(path), good);

    // A text over a cell's limit fails the workbook half way.
    EXPECT_THROW(
        {
            vx::XlsxWriter book(path);
            auto &sheet = book.addSheet(QStringLiteral("Tháng"));
            sheet.appendRow({ QString(40000, QLatin1Char('x')) });
            book.close();
        },
        vx::Error);
    EXPECT_EQ(bytesOf(path), good);

    // A device writer that never commits.
    {
        vx::exports::StagedFile staged(name);
        staged.file()->write("một nửa");
    }
    EXPECT_EQ(bytesOf(path), good);
    EXPECT_EQ(leftovers({ name }), QStringList());

    // A committed one replaces it.
    {
        vx::exports::StagedFile staged(name);
        staged.file()->write("mới");
        EXPECT_EQ(staged.commit(), path);
    }
    EXPECT_EQ(bytesOf(path), QByteArray("mới"));
    EXPECT_EQ(vx::exports::writeNew(name, "lần nữa"), path);
    EXPECT_EQ(bytesOf(path), QByteArray("lần nữa"));
    EXPECT_EQ(leftovers({ name }), QStringList());
}

// Hidden staged files that a crash left in the folder are removed by the next
// export there; the staged file of an export still being written, and files
// that are no staged export, stay.
TEST_F(ExportStagingTest, TheNextExportRemovesTheStagedFilesACrashLeft)
{
    const QDir dir(vx::exports::folder());
    const QStringList crashed { ".bao_cao.pdf.0123456789abcdef.part",
        ".cham_cong_T5.xlsx.fedcba9876543210.part" };
    const QStringList others { ".ghi_chu", ".bao_cao.pdf.part", "bao_cao.pdf.0123456789abcdef.part",
        ".bao_cao.pdf.0123456789ABCDEF.part" };
    for (const QString &name : crashed + others) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nửa chừng");
    }
    vx::exports::StagedFile writing(QStringLiteral("song_song.pdf"));
    writing.file()->write("đang ghi");
    const QStringList live = leftovers(crashed + others);
    ASSERT_EQ(live.size(), 1);

    const QString path = vx::exports::writeNew(QStringLiteral("moi.pdf"), "mới");
    EXPECT_EQ(bytesOf(path), QByteArray("mới"));
    EXPECT_EQ(leftovers(others + QStringList { QStringLiteral("moi.pdf") }), live);
    EXPECT_EQ(writing.commit(), dir.filePath(QStringLiteral("song_song.pdf")));
    EXPECT_EQ(bytesOf(writing.path()), QByteArray("đang ghi"));
    EXPECT_EQ(leftovers(others
                  + QStringList { QStringLiteral("moi.pdf"), QStringLiteral("song_song.pdf") }),
        QStringList());

    // A workbook given a path in a folder of its own cleans that folder.
    const QString elsewhere = QDir(root()).filePath(QStringLiteral("khac"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile left(QDir(elsewhere).filePath(crashed[1]));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    vx::XlsxWriter book(QDir(elsewhere).filePath(QStringLiteral("so.xlsx")));
    book.addSheet(QStringLiteral("Số")).appendRow({ 1 });
    book.close();
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("so.xlsx") });
}

// A name too long for its staged name beside it (the file system allows 255
// bytes) is shortened: the extension and the start and end of the rest kept,
// the middle replaced by "…", cut between whole characters (a decomposed
// "ế" stays whole); reserving the name gives the same path, and the file
// reads back. A name that fits stays as it is.
TEST_F(ExportStagingTest, ALongNameIsShortenedSoItsStagedNameFits)
{
    const QString start = QStringLiteral("BaoCaoChamCong_2024-05_");
    const QString end = QStringLiteral("_20240502_140500");
    const auto filled = [&](const QString &unit, int bytes, const QString &extension) -> QString {
        QString middle;
        while (QFile::encodeName(start + middle + unit + end + extension).size() <= bytes)
            middle += unit;
        while (QFile::encodeName(start + middle + end + extension).size() < bytes)
            middle += u'x';
        return start + middle + end + extension;
    };
    const QString decomposed = QStringLiteral("Tie\u0302\u0301n");
    const struct {
        const char *what;
        QString name;
        QString extension;
    } cases[] = {
        { "250 bytes", filled(QStringLiteral("Dự_án_Tòa_nhà_"), 250, ".xlsx"), ".xlsx" },
        { "233 bytes", filled(QStringLiteral("a"), 233, ".pdf"), ".pdf" },
        { "600 bytes, decomposed marks", filled(decomposed, 600, ".pdf"), ".pdf" },
        { "300 bytes without an extension", filled(QStringLiteral("Kho_"), 300, ""), "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(QFile::encodeName(c.name).size(), vx::exports::MaxNameBytes);
        const QString path = vx::exports::writeNew(c.name, "nội dung");
        EXPECT_EQ(bytesOf(path), QByteArray("nội dung"));
        EXPECT_EQ(vx::exports::reserveNew(c.name), path);
        const QString name = QFileInfo(path).fileName();
        const int bytes = int(QFile::encodeName(name).size());
        EXPECT_LE(bytes, vx::exports::MaxNameBytes);
        EXPECT_GE(bytes, vx::exports::MaxNameBytes - 8) << name.toStdString();
        EXPECT_TRUE(name.startsWith(start)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(end + c.extension)) << name.toStdString();
        const qsizetype mark = name.indexOf(QStringLiteral("…"));
        ASSERT_GT(mark, 0);
        EXPECT_FALSE(name.at(mark + 1).isMark()) << name.toStdString();
        EXPECT_EQ(c.name.indexOf(name.left(mark)), 0);
        EXPECT_TRUE(c.name.endsWith(name.mid(mark + 1)));
        EXPECT_EQ(leftovers({ name }), QStringList());
        QFile::remove(path);
    }
    EXPECT_EQ(QFileInfo(vx::exports::writeNew(QStringLiteral("ngắn.pdf"), "x")).fileName(),
        QStringLiteral("ngắn.pdf"));

    // A workbook reserved under a long name is written under the fitted one.
    const QString path = vx::exports::reserveNew(cases[0].name);
    vx::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Tháng")).appendRow({ QStringLiteral("Ngày"), 12 });
    book.close();
    EXPECT_EQ(book.path(), path);
    EXPECT_EQ(vx::XlsxWorkbook::fromBytes(bytesOf(path)).sheets.size(), 1);
}

// A disk that fills up half way (or a file that cannot be written) fails the
// export with a message and leaves the last good file byte for byte and no
// staged file, whichever way the export was written.
TEST_F(ExportStagingTest, AFullDiskFailsTheExportAndKeepsTheLastGoodFile)
{
    const QByteArray big(200000, 'x');
    const struct {
        const char *what;
        std::function<QString(const QString &name, const QByteArray &bytes)> write;
    } writers[] = {
        { "bytes",
            [](const QString &name, const QByteArray &bytes) {
                return vx::exports::writeNew(name, bytes);
            } },
        // A writer that does not look at what each write returned.
        { "device",
            [](const QString &name, const QByteArray &bytes) {
                vx::exports::StagedFile staged(name);
                for (qsizetype at = 0; at < bytes.size(); at += 1000)
                    staged.file()->write(bytes.mid(at, 1000));
                return staged.commit();
            } },
        { "workbook",
            [](const QString &name, const QByteArray &bytes) {
                vx::XlsxWriter book(vx::exports::reserveNew(name));
                auto &sheet = book.addSheet(QStringLiteral("Tháng"));
                for (qsizetype at = 0; at < bytes.size(); at += 100)
                    sheet.appendRow({ QString::fromLatin1(bytes.mid(at, 100)), double(at) });
                book.close();
                return book.path();
            } },
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.what);
        const QString name = QStringLiteral("day_du_%1.bin").arg(QLatin1String(w.what));
        const QString path = w.write(name, "cũ");
        const QByteArray good = bytesOf(path);
        ASSERT_FALSE(good.isEmpty());
        {
            vx::test::FullDisk full(4096);
            EXPECT_THROW(w.write(name, big), vx::Error);
        }
        EXPECT_EQ(bytesOf(path), good);
        EXPECT_EQ(leftovers({ name }), QStringList());
        QFile::remove(path);
    }
    // A folder that is not there cannot be written into.
    const vx::exports::StagedFile::At missing { QDir(root()).filePath("khong_co/a.pdf") };
    EXPECT_THROW({ vx::exports::StagedFile staged(missing); }, vx::Error);
}

// The exports a child process writes, under strace, for the test below.
TEST_F(ExportStagingTest, ChildWritesOneExportOfEachKind)
{
    if (!vx::test::inChildRun())
        GTEST_SKIP() << "runs in the child of ExportsReachTheDiskBeforeTheirName";
    ASSERT_FALSE(vx::exports::writeNew(QStringLiteral("bytes.pdf"), "nội dung").isEmpty());
    vx::XlsxWriter book(vx::exports::reserveNew(QStringLiteral("book.xlsx")));
    book.addSheet(QStringLiteral("Tháng")).appendRow({ 1 });
    book.close();
}

// What a power cut must not undo: each export's staged file is synced
// before it is renamed to its name, and its folder after the rename, both
// for a writer of bytes and for the workbook library that writes by name.
// Watched from outside, as the system calls the child process makes.
TEST(ExportStagingDisk, ExportsReachTheDiskBeforeTheirName)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("calls.txt"));
    const vx::test::ChildResult child = vx::test::runTestInChild(
        QStringLiteral("ExportStagingTest.ChildWritesOneExportOfEachKind"), {}, {}, 100000,
        { strace, QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-e"),
            QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2"), QStringLiteral("-o"), log });
    const QString &output = child.output;
    if (output.contains(QStringLiteral("PTRACE_TRACEME"))
        || output.contains(QStringLiteral("Operation not permitted")))
        GTEST_SKIP() << "this machine does not let strace watch a process";
    ASSERT_EQ(child.exitCode, 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QStringLiteral("[       OK ] "))) << output.toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per call: "pid fsync(5</…/.book.xlsx.0123456789abcdef.part>) = 0".
    QStringList calls;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.contains(QStringLiteral("/exports")))
            calls << line.section(u' ', 1).simplified();
    for (const QString &name : { QStringLiteral("bytes.pdf"), QStringLiteral("book.xlsx") }) {
        SCOPED_TRACE(name.toStdString());
        const QRegularExpression staged(QStringLiteral("^f(data)?sync\\(\\d+<[^>]*/exports/\\.")
            + QRegularExpression::escape(name) + QStringLiteral("\\.[0-9a-f]{16}\\.part>\\) = 0$"));
        const QRegularExpression renamed(QStringLiteral("^rename(at2?)?\\(.*/exports/\\.")
            + QRegularExpression::escape(name) + QStringLiteral("\\.[0-9a-f]{16}\\.part.*/exports/")
            + QRegularExpression::escape(name) + QStringLiteral("\".*\\) = 0$"));
        const QRegularExpression folder(
            QStringLiteral("^f(data)?sync\\(\\d+<[^>]*/exports>\\) = 0$"));
        const qsizetype rename = calls.indexOf(renamed);
        ASSERT_GE(rename, 0) << calls.join(u'\n').toStdString();
        const qsizetype synced = calls.lastIndexOf(staged, rename);
        EXPECT_GE(synced, 0) << calls.join(u'\n').toStdString();
        EXPECT_GT(calls.indexOf(folder, rename), rename) << calls.join(u'\n').toStdString();
    }
}

// A number that is not finite never reaches a workbook cell: it stays empty.
TEST_F(ExportStagingTest, NonFiniteNumbersLeaveTheirCellEmpty)
{
    const QString path = vx::exports::reserveNew(QStringLiteral("so.xlsx"));
    vx::XlsxWriter book(path);
    auto &sheet = book.addSheet(QStringLiteral("Số"));
    sheet.appendRow({ std::numeric_limits<double>::quiet_NaN(), 1.5,
        std::numeric_limits<double>::infinity() });
    sheet.writeNumber(1, 0, -std::numeric_limits<double>::infinity());
    book.close();
    const vx::XlsxWorkbook read = vx::XlsxWorkbook::fromBytes(bytesOf(path));
    ASSERT_EQ(read.sheets.size(), 1);
    const vx::XlsxSheet &cells = read.sheets.first();
    EXPECT_FALSE(cells.cell(0, 0).isValid());
    EXPECT_EQ(cells.cell(0, 1).toDouble(), 1.5);
    EXPECT_FALSE(cells.cell(0, 2).isValid());
    EXPECT_FALSE(cells.cell(1, 0).isValid());
}

} // namespace
