/*
 * Makes the picture and PDF files of the chat and clears away those no longer held. Two pictures
 * are joined side by side into one JPEG, and a conversation is laid out as a text document,
 * painted page by page into memory and then written to the export folder. File names carry a
 * millisecond stamp, and removeUnheldFiles recognises the files by those names. Failures to
 * decode, paint or save throw Error, while a file that cannot be deleted is only logged.
 */
#include "news/chat_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/number_text.h"
#include "core/pdf_outline.h"
#include "hotel/forms/form_kit.h"
#include "news/chat_service.h"

namespace vx::assistant {

namespace {

QImage decoded(const QString &path)
{
    QImageReader reader(path);
    // Pixels are taken as stored: an orientation tag in the file does not turn the picture. A
    // failed read gives a null image, which the caller has to check.
    reader.setAutoTransform(false);
    return reader.read();
}

// Nearest source pixel for every target pixel: the pixel whose centre range
// holds the target pixel's centre.
QImage scaledNearest(const QImage &source, int width, int height)
{
    // This format has four bytes a pixel, which the reads and writes through QRgb pointers below
    // rely on.
    const QImage from = source.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Halving four rows reads rows 1 and 3 (0.5 * 4 / 2 = 1, 1.5 * 4 / 2 = 3); doubling two
        // rows reads 0, 0, 1, 1. The min keeps the index inside the source.
        const int sy = std::min(from.height() - 1, int((y + 0.5) * from.height() / height));
        const auto *row = reinterpret_cast<const QRgb *>(from.constScanLine(sy));
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(from.width() - 1, int((x + 0.5) * from.width() / width));
            target[x] = row[sx];
        }
    }
    return out;
}

qint64 nowMs() { return Clock::current().now().toMSecsSinceEpoch(); }

// The packaged Roboto Condensed under a family name of the program's own:
// under its real name the system's installed bold face would be picked for
// the bold labels instead of the packaged face drawn bold.
QString fontFamily()
{
    return vx::forms::formFamily();
}

} // namespace

QString combinedPicturePath(const QString &folder)
{
    // The name has to keep matching the pattern in removeUnheldFiles, or the cleanup will pass the
    // file over.
    return QDir(folder).filePath(QStringLiteral("combined_%1.jpg").arg(nowMs()));
}

QString combineImages(const QString &first, const QString &second, const QString &folder)
{
    // Taken once and kept, since a second call could carry a later stamp than the file written.
    const QString path = combinedPicturePath(folder);
    writeCombinedImage(first, second, path);
    return path;
}

void writeCombinedImage(const QString &first, const QString &second, const QString &path)
{
    const QImage before = decoded(first);
    const QImage after = decoded(second);
    // Checked before the widths are worked out, as both divide by a height; nothing has been
    // written yet when this throws.
    if (before.isNull() || after.isNull() || before.height() == 0 || after.height() == 0)
        throw Error(QStringLiteral("Failed to decode images"));
    // Both pictures get the same height and keep their proportions: one twice as wide as high
    // becomes 2 * CombinedHeight wide. Working in double avoids cutting off the fraction before
    // rounding.
    const int w1 = int(numtext::roundHalfAwayFromZero(double(before.width()) * CombinedHeight / before.height()));
    const int w2 = int(numtext::roundHalfAwayFromZero(double(after.width()) * CombinedHeight / after.height()));
    // The extra 2 is the black divider: widths 300 and 400 give a canvas of 702, the divider at
    // 300 and 301, and the second picture from 302.
    QImage canvas(w1 + w2 + 2, CombinedHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // save.
        QPainter p(&canvas);
        p.drawImage(0, 0, scaledNearest(before, w1, CombinedHeight));
        p.fillRect(w1, 0, 2, CombinedHeight, Qt::black);
        p.drawImage(w1 + 2, 0, scaledNearest(after, w2, CombinedHeight));
    }
    if (!canvas.save(path, "JPEG", 85))
        throw Error(QStringLiteral("Cannot write the combined picture"));
    qCInfo(lcAssistant).noquote() << QStringLiteral("Combined image: %1 (%2 bytes)").arg(path).arg(QFileInfo(path).size());
}

// Takes the text as a path only when it ends in one of three lower-case suffixes and names an
// existing file. The suffix is tested first, so other text causes no file lookup.
std::optional<QString> clipboardPicture(const QString &text)
{
    const bool named = text.endsWith(QLatin1String(".jpg")) || text.endsWith(QLatin1String(".jpeg"))
        || text.endsWith(QLatin1String(".png"));
    if (!named || !QFileInfo(text).isFile())
        return std::nullopt;
    return text;
}

QString writeChatPdf(const QList<ChatEntry> &entries)
{
    const QString name = QStringLiteral("vx_ai_chat_%1.pdf").arg(nowMs());
    // Written whole in memory, then staged beside its place and renamed into it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(72); // one unit is one point
    writer.setTitle(QStringLiteral("VX AI Chat History"));

    QTextDocument doc;
    // The default margin of a text document would add to the page margins set above.
    doc.setDocumentMargin(0);
    QFont base(fontFamily());
    // Sizes in pixels are points on this writer and do not depend on the screen's resolution.
    base.setPixelSize(12);
    doc.setDefaultFont(base);
    QTextCursor cursor(&doc);
    QTextCharFormat heading;
    QFont headingFont = base;
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    heading.setFont(headingFont);
    QTextBlockFormat headingBlock;
    headingBlock.setHeadingLevel(1);
    headingBlock.setBottomMargin(20);
    // A new document already has one block; formatting it, rather than inserting another, avoids
    // an empty line above the heading.
    cursor.setBlockFormat(headingBlock);
    cursor.insertText(QStringLiteral("VX AI Chat History"), heading);
    QTextCharFormat label;
    QFont labelFont = base;
    labelFont.setBold(true);
    label.setFont(labelFont);
    QTextCharFormat plain;
    plain.setFont(base);
    for (const ChatEntry &entry : entries) {
        QTextBlockFormat labelBlock;
        // A fresh format is passed because a plain insertBlock() would carry over the format of
        // the block before, such as the heading's level and margin.
        cursor.insertBlock(labelBlock);
        cursor.insertText(entry.isUser() ? QStringLiteral("You:") : QStringLiteral("VX AI:"), label);
        QTextBlockFormat textBlock;
        textBlock.setBottomMargin(10);
        cursor.insertBlock(textBlock);
        // Inserted as plain text, so markers such as "**" in a reply appear as they were received.
        cursor.insertText(entry.copyText(), plain);
    }

    // Laid out page by page: a long conversation goes on over further pages.
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Cannot write the chat export"));
    // In points, to match the resolution of 72: A4 less 20 mm on each side leaves about 482 by
    // 729.
    const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
    const QSizeF area(page.width(), page.height());
    // Has to come before pageCount(), which depends on the page size.
    doc.setPageSize(area);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        // The writer already stands on its first page; a call for page 0 would leave a blank one
        // in front.
        if (i > 0)
            writer.newPage();
        painter.save();
        // The document is one tall strip. With pages 700 high, page 2 is moved up by 1400 and the
        // clip, in document coordinates, covers 1400 to 2100. The save and restore keep the shifts
        // from adding up.
        painter.translate(0, -i * area.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, i * area.height()), area);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // Ending the painter completes the PDF in the buffer, so `bytes` must not be written out
    // before this.
    if (!painter.end())
        throw Error(QStringLiteral("Cannot write the chat export"));
    buffer.close();
    const QString path = vx::exports::writeNew(name, bytes);
    // The heading is also the outline's one entry; a file without it is still
    // a whole export, so a failure here is not one of the export.
    vx::pdf::addOutlineEntry(path, QStringLiteral("VX AI Chat History"));
    return path;
}

int removeUnheldFiles(const QList<ChatEntry> &held, const QString &folder)
{
    QSet<QString> kept;
    // Paths are made absolute here and in the loop below, so that both sides compare in the same
    // form.
    for (const ChatEntry &entry : held)
        if (entry.contains(QStringLiteral("image")))
            kept.insert(QFileInfo(entry.value(QStringLiteral("image"))).absoluteFilePath());
    // Anchored at both ends, so a file with other text around such a name is left alone.
    static const QRegularExpression own(
        QStringLiteral("^(combined_\\d+\\.jpg|vx_ai_chat_\\d+\\.pdf|temp_img_\\d+\\.jpg)$"));
    int removed = 0;
    // A folder that does not exist lists no files and is passed over without an error.
    for (const QString &place : { folder, QDir(folder).filePath(QStringLiteral("exports")) }) {
        const QDir dir(place);
        // Files only: a link of that name is removed itself, never followed.
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QFileInfo &file : files) {
            if (!own.match(file.fileName()).hasMatch() || kept.contains(file.absoluteFilePath()))
                continue;
            // A failed removal is not counted and does not stop the rest.
            if (QFile::remove(file.absoluteFilePath()))
                ++removed;
            else
                qCWarning(lcAssistant).noquote() << "Error deleting file: " + file.fileName();
        }
    }
    return removed;
}

} // namespace vx::assistant
