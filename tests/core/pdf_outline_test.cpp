/*
 * Writes a small PDF with Qt, has vx::pdf::addOutlineEntry change it in place, and reads the
 * result back through the pdftohtml and pdfinfo command-line tools. The first test compares the
 * file before and after the call, then repeats the call and expects a refusal. The second passes
 * in files that lack part of the PDF structure and checks that the call returns false and leaves
 * their bytes as they were.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include "core/pdf_outline.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

QString writeTwoPagePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Thử"));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("một"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("hai"));
    painter.end();
    return path;
}

// pdftohtml's XML lists the outline as <outline><item page="N">title</item>.
QString outlineXml(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftohtml"), {"-xml", "-stdout", "-i", "-q", path});
    // A failed run yields a marker rather than an empty string, so it can't pass for a file
    // without an outline.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<failed>");
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = xml.indexOf(QStringLiteral("<outline"));
    // The 10 is the length of the closing tag, so the cut includes it.
    return at < 0 ? QString() : xml.mid(at, xml.indexOf(QStringLiteral("</outline>"), at) - at + 10);
}

QString pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.captured(1);
}

} // namespace

class PdfOutlineTest : public AppTest {};

TEST_F(PdfOutlineTest, EntryOpensTheFirstPageAndKeepsTheDocument)
{
    const QString path = writeTwoPagePdf(QDir(root()).filePath("outline.pdf"));
    // Qt's writer adds no outline itself, so the entry found later comes from the call.
    EXPECT_EQ(outlineXml(path), QString());
    const qint64 before = QFileInfo(path).size();

    ASSERT_TRUE(vx::pdf::addOutlineEntry(path, QStringLiteral("Lịch sử trò chuyện (VX)")));
    EXPECT_GT(QFileInfo(path).size(), before);
    const QString outline = outlineXml(path);
    EXPECT_TRUE(outline.contains(QStringLiteral("<item page=\"1\">Lịch sử trò chuyện (VX)</item>")))
        << outline.toStdString();
    EXPECT_EQ(pdfPages(path), "2"); // the pages are the original's

    // A second entry is not stacked on the first.
    EXPECT_FALSE(vx::pdf::addOutlineEntry(path, QStringLiteral("x")));
}

TEST_F(PdfOutlineTest, FileOfAnotherShapeIsLeftAlone)
{
    // Each case gets one step further: no trailer at all, a /Root naming object 2 that is absent,
    // then a catalog without /Pages.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not a pdf", "hello"},
        {"no catalog", "%PDF-1.4\ntrailer\n<< /Size 3 /Root 2 0 R >>\nstartxref\n9\n%%EOF\n"},
        {"no pages", "%PDF-1.4\n2 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Size 3 /Root 2 0 R >>\n"
                     "startxref\n9\n%%EOF\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(root()).filePath("odd.pdf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, so the call finds the whole content on disk.
        f.close();
        EXPECT_FALSE(vx::pdf::addOutlineEntry(path, "x"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        f.close();
    }
    EXPECT_FALSE(vx::pdf::addOutlineEntry(QDir(root()).filePath("missing.pdf"), "x"));
}
