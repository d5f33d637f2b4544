/*
 * Builds the attendance report of one project and month as an Excel workbook or a PDF, saves it
 * and shares it. Both forms go through attendanceSections() and get their figures from the
 * callables in AttendanceReportOps. addExcelSection writes cells straight into the sheet, while
 * addPdfSection first measures its rows and then has AttendancePdfFlow draw them and break the
 * pages. exportToExcel and exportToPdf wrap the writing in a callable and pass it to
 * attendanceShareFlow, which runs it, shares the file and shows the outcome.
 */
#include "projects/payroll/export_helper.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/xlsx_writer.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QWidget>

namespace vx::payroll {

namespace {

using ExcelFormat = vx::XlsxWriter::Format;

// The formats of one workbook, made once and used by its sections. `head` and `body` are indexed
// by excelGroup.
struct ExcelReportFormats {
    ExcelFormat title, sectionTitle, bold;
    ExcelFormat head[3];
    ExcelFormat body[3];
};

void excelText(vx::XlsxWriter::Sheet &sheet, int row, int col, const QString &text,
    ExcelFormat format = vx::XlsxWriter::NoFormat)
{
    sheet.writeText(row, col, text, format);
}

// Column group of a fixed column B..N (1..13): 0 blue, 1 green, 2 orange.
int excelGroup(int col)
{
    return col <= 3 ? 0 : (col <= 6 ? 1 : 2);
}

// Writes one section from sheet row `start` and returns the first row after it; without workers
// nothing is written and `start` comes back. For example, a later section with start 4 and two
// workers uses writer rows 3 (title), 4 (bands), 5 (labels), 6 and 8 (workers), and returns 10.
int addExcelSection(const AttendanceReportOps &ops, const AttendanceSection &section,
    const QList<int> &days, const QStringList &workers, vx::XlsxWriter::Sheet &sheet,
    const ExcelReportFormats &fmt, const QHash<QString, QString> &names, int start,
    bool includeNgoaiGioThuong)
{
    if (workers.isEmpty())
        return start;
    // Rows of the writer count from 0, the sheet's from 1.
    int r = start - 1;
    excelText(sheet, r, 0, section.title, fmt.sectionTitle);
    ++r;
    const int dayCount = int(days.size());
    // The band row: a caption stands only in the first column of its group, but the colour runs
    // across the whole group. The worker column and the day columns stay empty.
    for (int c = 0; c < 14 + dayCount; ++c) {
        QString text;
        ExcelFormat f = vx::XlsxWriter::NoFormat;
        if (c >= 1 && c <= 13) {
            f = fmt.head[excelGroup(c)];
            if (c == 1)
                text = QStringLiteral("Ngày 1-15");
            else if (c == 4)
                text = QStringLiteral("Ngày 16+");
            else if (c == 7)
                text = QStringLiteral("Tổng tháng");
        }
        excelText(sheet, r, c, text, f);
    }
    ++r;
    static const char *labels[] = { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4",
        "HT3+4", "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
    for (int c = 0; c < 14; ++c)
        excelText(
            sheet, r, c, QString::fromUtf8(labels[c]), c == 0 ? fmt.bold : fmt.head[excelGroup(c)]);
    for (int i = 0; i < dayCount; ++i)
        excelText(sheet, r, 14 + i, QString::number(days[i]), fmt.bold);
    ++r;
    const bool first = includeNgoaiGioThuong;
    for (qsizetype w = 0; w < workers.size(); ++w) {
        const QString &code = workers[w];
        // One cell with several lines. The first section gives a worker two rows, so its label
        // also names what the upper one holds.
        QString label = code + u'\n' + names.value(code);
        if (first)
            label += QStringLiteral("\nCông chữ");
        excelText(sheet, r, 0, label);
        const SummaryMap summary = ops.summary(code);
        // Indexed by sheet column, so slot 0 is unused. A slot left unset still becomes a coloured
        // empty cell: outside the first section these are columns 2, 5 and 8 to 12. The three HT
        // columns are filled in every section.
        QString fixed[14];
        fixed[1] = summaryValue(summary, section.key12);
        fixed[4] = summaryValue(summary, section.key34);
        fixed[7] = summaryValue(summary, section.keyMonth);
        fixed[3] = summaryValue(summary, QStringLiteral("ht12"));
        fixed[6] = summaryValue(summary, QStringLiteral("ht34"));
        fixed[13] = summaryValue(summary, QStringLiteral("ht"));
        if (first) {
            const char *keys[] = { "p12", "p34", "phep", "le", "hv", "dem", "cd" };
            // Runs parallel to `keys`: "phep" goes to column 8, for instance. A change to one
            // array needs the same change in the other.
            const int cols[] = { 2, 5, 8, 9, 10, 11, 12 };
            for (int k = 0; k < 7; ++k)
                fixed[cols[k]] = summaryValue(summary, QLatin1String(keys[k]));
        }
        for (int c = 1; c <= 13; ++c)
            excelText(sheet, r, c, fixed[c], fmt.body[excelGroup(c)]);
        for (int i = 0; i < dayCount; ++i) {
            QString t = ops.cell(code, days[i], section.key);
            // "Ro" is what toDailyRow puts in for an empty CongThuongChu, so like "0" it is left
            // blank to let the days with a value stand out.
            if (t == QStringLiteral("0") || t == QStringLiteral("Ro"))
                t.clear();
            excelText(sheet, r, 14 + i, t, t.isEmpty() ? vx::XlsxWriter::NoFormat : fmt.bold);
        }
        // The first section's second row per worker holds NgoaiGioThuong, which has no section of
        // its own. Only its two halves of the month and its total are filled among the fixed
        // columns.
        if (first) {
            ++r;
            excelText(sheet, r, 0, QStringLiteral("NG thường"));
            QString ng[14];
            ng[1] = summaryValue(summary, QStringLiteral("ng_days12"));
            ng[4] = summaryValue(summary, QStringLiteral("ng_days34"));
            ng[7] = summaryValue(summary, QStringLiteral("ng_total"));
            for (int c = 1; c <= 13; ++c)
                excelText(sheet, r, c, ng[c], fmt.body[excelGroup(c)]);
            for (int i = 0; i < dayCount; ++i) {
                QString t = ops.cell(code, days[i], QStringLiteral("NgoaiGioThuong"));
                if (t == QStringLiteral("0"))
                    t.clear();
                excelText(sheet, r, 14 + i, t, t.isEmpty() ? vx::XlsxWriter::NoFormat : fmt.bold);
            }
        }
        // One empty row between two workers, none after the last.
        r += w + 1 < workers.size() ? 2 : 1;
    }
    // `r` is the next free row counted from 0; adding 1 turns it back into the sheet's count that
    // `start` uses.
    return r + 1;
}

} // namespace

// The callables keep only a pointer to `rules`, so that object must outlive the returned value and
// its copies.
AttendanceReportOps AttendanceReportOps::of(const SummaryRules &rules)
{
    const SummaryRules *r = &rules;
    AttendanceReportOps ops;
    ops.summary = [r](const QString &maNV) { return r->calculateSummary(maNV); };
    ops.cell = [r](const QString &maNV, int day, const QString &column) {
        return r->attendanceForDay(maNV, day, column);
    };
    ops.days = [r] { return r->daysInMonth(); };
    ops.workers = [r](const QString &column) { return r->employeesWithValueInColumn(column); };
    return ops;
}

// Built once on the first call. The CongThuongChu section must stay first: both report writers
// treat index 0 as the one with the extra figures.
const QList<AttendanceSection> &attendanceSections()
{
    static const QList<AttendanceSection> sections = [] {
        QList<AttendanceSection> s;
        s << AttendanceSection { QStringLiteral("CongThuongChu"),
            QStringLiteral("Chữ & Giờ thường"), QStringLiteral("tuan12"), QStringLiteral("tuan34"),
            QStringLiteral("cong") };
        const char *rest[][3] = { { "HoTro", "Hỗ trợ", "hotro" }, { "PartTime", "Part time", "pt" },
            { "PartTimeSang", "PT sáng", "pts" }, { "PartTimeChieu", "PT chiều", "ptc" },
            { "NgoaiGioKhac", "NG khác", "ngk" }, { "NgoaiGiox15", "NG x1.5", "ng15" },
            { "NgoaiGiox2", "NG x2", "ng2" }, { "CongLe", "Công lễ", "congle" } };
        for (const auto &e : rest) {
            // The three summary keys come from one prefix: "hotro" gives hotro_days12,
            // hotro_days34 and hotro_total.
            const QString p = QLatin1String(e[2]);
            // The titles contain accented letters and need fromUtf8; the column names and prefixes
            // are plain ASCII.
            s << AttendanceSection { QLatin1String(e[0]), QString::fromUtf8(e[1]),
                p + QStringLiteral("_days12"), p + QStringLiteral("_days34"),
                p + QStringLiteral("_total") };
        }
        return s;
    }();
    return sections;
}

namespace {

// The project as part of a file name: blanks and slashes become "_", so the
// name never reaches outside the export folder.
QString reportFileProject(const QString &project)
{
    QString safe = project;
    safe.replace(u' ', u'_').replace(u'/', u'_').replace(u'\\', u'_');
    return safe;
}

} // namespace

QString ExportHelper::excelFileName(
    const QString &project, const QString &month, const QDateTime &now)
{
    // Only the project has its characters replaced; the month goes into the name as given. Project
    // "Kho A" and month 2025-03 give BaoCaoChamCong_2025-03_Kho_A_ followed by the time.
    const QString safe = reportFileProject(project);
    return QStringLiteral("BaoCaoChamCong_") + month + u'_' + safe + u'_'
        + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

void ExportHelper::writeAttendanceWorkbook(const QString &path, const AttendanceReportOps &ops,
    const QString &project, const QString &month, const QHash<QString, QString> &staffNames)
{
    // Staged beside the target: a failure leaves the last good file.
    vx::XlsxWriter book(path, QStringLiteral("không ghi được tệp Excel"));
    // Stays empty; the report goes into the second sheet.
    book.addSheet(QStringLiteral("Sheet1"));
    vx::XlsxWriter::Sheet &sheet = book.addSheet(QStringLiteral("Báo cáo chấm công"));
    ExcelReportFormats fmt;
    fmt.title = book.addFormat(vx::xlsx::CellFormat().bolded().sized(14));
    fmt.sectionTitle = book.addFormat(vx::xlsx::CellFormat().bolded().sized(13));
    fmt.bold = book.addFormat(vx::xlsx::CellFormat().bolded());
    const quint32 heads[] = { 0xBBDEFB, 0xC8E6C9, 0xFFE0B2 };
    const quint32 bodies[] = { 0xE3F2FD, 0xE8F5E9, 0xFFF3E0 };
    // The index is the group number of excelGroup, so the order of the colours decides which
    // columns they fall on.
    for (int g = 0; g < 3; ++g) {
        fmt.head[g] = book.addFormat(vx::xlsx::CellFormat().bolded().filled(heads[g]));
        fmt.body[g] = book.addFormat(vx::xlsx::CellFormat().filled(bodies[g]));
    }
    sheet.mergeRange(0, 0, 0, 13,
        QStringLiteral("Báo cáo chấm công - ") + project + QStringLiteral(" - ") + month,
        fmt.title);
    // Counted from 1: the title is in row 1, and rows 2 and 3 stay empty.
    int row = 4;
    const QList<AttendanceSection> &sections = attendanceSections();
    for (int i = 0; i < sections.size(); ++i) {
        const QStringList workers = ops.workers(sections[i].key);
        const QList<int> days = ops.days();
        // Leaves three empty rows between sections: a section that returns 10 puts the next title
        // in row 13. A section without workers still moves the start down by three. Only the
        // section at index 0 gets the extra figures and rows.
        row = addExcelSection(ops, sections[i], days, workers, sheet, fmt, staffNames, row, i == 0)
            + 3;
    }
    book.close();
}

namespace {

// Writes one attendance report file, shares it and tells the screen how it
// went; `kind` names the file's kind in the messages ("Excel", "PDF").
QCoro::Task<QStringList> attendanceShareFlow(
    QPointer<QWidget> screen, std::function<QString()> write, QString text, QString kind)
{
    QString failure;
    QString path;
    try {
        // Run inside the try, so that a failure to build or save the file is reported the same way
        // as a failure to share it.
        path = write();
        auto &share = vx::platform::Registry::get<vx::platform::ShareSheet>();
        const QStringList files { path };
        const QString subject = QStringLiteral("Báo cáo chấm công");
        co_await share.share(files, text, subject);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    // Looked up after the wait, when the screen may be gone. There is no notice then, but the
    // caller still gets the result.
    vx::Navigator *nav = screen ? vx::Navigator::of(screen) : nullptr;
    if (!failure.isEmpty()) {
        qDebug().noquote() << kind + QStringLiteral(" export error: ") + failure;
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi khi xuất ") + kind + QStringLiteral(": ") + failure,
                QColor(0xF4, 0x43, 0x36));
        // An empty list tells the caller that the export failed; on success the list holds the one
        // path.
        co_return QStringList {};
    }
    if (nav)
        nav->showSnackBar(kind + QStringLiteral(" đã được tạo và chia sẻ thành công"), 4000);
    co_return QStringList { path };
}

} // namespace

QCoro::Task<QStringList> ExportHelper::exportToExcel(AttendanceReportOps ops, QWidget *context,
    QString project, QString month, QHash<QString, QString> staffNames)
{
    QPointer<QWidget> screen(context);
    // The captures are references to this coroutine's own variables. They stay alive because the
    // flow that calls `write` is awaited before the coroutine ends.
    std::function<QString()> write = [&] {
        const QString name
            = excelFileName(project, month, vx::Clock::current().now().toLocalTime());
        const QString path = vx::exports::reserveNew(name);
        writeAttendanceWorkbook(path, ops, project, month, staffNames);
        return path;
    };
    const QString text = QStringLiteral("Báo cáo chấm công ") + project + u' ' + month;
    const QString kind = QStringLiteral("Excel");
    const QStringList files = co_await attendanceShareFlow(screen, std::move(write), text, kind);
    co_return files;
}

// ------------------------------------------------------------------ PDF

namespace {

// The report's font, added to the font database once per file path; the
// bytes are read at every export so that a missing font is always noticed.
QString attendancePdfFamily(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("không đọc được phông chữ của báo cáo: ") + path);
    const QByteArray bytes = file.readAll();
    // Lives as long as the program, so a font is registered once however often a report is made.
    static QHash<QString, QString> loaded;
    auto known = loaded.constFind(path);
    if (known != loaded.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // An id below 0 means that Qt refused the data. It is treated like a font without families, so
    // one check covers both cases.
    const QStringList families
        = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw vx::Error(QStringLiteral("không đọc được phông chữ của báo cáo: ") + path);
    loaded.insert(path, families.first());
    return families.first();
}

// One face at one size with its metrics on the PDF device (72 dpi: points).
struct PdfFace {
    // Must be declared before `metrics`, whose initializer uses it.
    QFont font;
    QFontMetricsF metrics;
    PdfFace(const QString &family, qreal points, QPaintDevice *device)
        : font(family)
        , metrics(font, device)
    {
        // The metrics made in the initializer belong to the unsized font, so they are made again
        // once size and strategy are set. NoFontMerging keeps Qt from borrowing missing glyphs
        // from other fonts.
        font.setPointSizeF(points);
        font.setStyleStrategy(QFont::NoFontMerging);
        metrics = QFontMetricsF(font, device);
    }
};

// The faces of the report. The document has one face: text the layout marks
// bold is drawn in it too, so that only the bundled font is embedded.
struct PdfFaces {
    PdfFace heading, title, text, small, label;
    PdfFaces(const QString &family, QPaintDevice *device)
        : heading(family, 18, device)
        , title(family, 16, device)
        , text(family, 12, device)
        , small(family, 8, device)
        , label(family, 6, device)
    {
    }
};

// One line of a cell; `slanted` draws it leaning (the font has no italic).
struct PdfLine {
    QString text;
    // Points into the report's PdfFaces, which must therefore outlive the cells; row() compares
    // these addresses to see whether the font changes.
    const PdfFace *face;
    bool slanted = false;
};

struct PdfCell {
    QList<PdfLine> lines;
    bool left = false; // else centred
    QColor background; // invalid: none
};

// A wrapped piece of a line with its width.
struct PdfPart {
    QString text;
    qreal advance = 0;
};

// Greedy wrapping at blanks, and inside a word only when it is wider than the cell.
QList<PdfPart> pdfWrap(const QString &text, const QFontMetricsF &m, qreal width)
{
    // An empty text still counts as one piece, so its line keeps its height in the cell.
    if (text.isEmpty())
        return { PdfPart {} };
    const qreal whole = m.horizontalAdvance(text);
    // A text that fits is kept as it is, repeated blanks included; the splitting below drops them.
    if (whole <= width)
        return { PdfPart { text, whole } };
    QList<PdfPart> out;
    QString line;
    const auto flush = [&] {
        if (!line.isEmpty())
            out << PdfPart { line, m.horizontalAdvance(line) };
        line.clear();
    };
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (m.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        // Reached when the word does not fit behind the current line. The word then starts a line
        // of its own and goes in character by character, which leaves it whole if it fits. With
        // room for 5 equally wide characters, "ab cdefghi" becomes "ab", "cdefg" and "hi".
        flush();
        for (QChar c : word) {
            const QString longer = line + c;
            // The first character of a line is taken even when it is wider than the cell, so no
            // empty piece arises.
            if (!line.isEmpty() && m.horizontalAdvance(longer) > width) {
                flush();
                line = c;
            } else {
                line = longer;
            }
        }
    }
    flush();
    return out;
}

// Space in points on each side of a cell's content, both across and down.
constexpr qreal kPdfPad = 2.0;
constexpr qreal kPdfSectionGap = 20.0;
constexpr qreal kPdfTitleGap = 10.0;

// A table row measured for its columns: each cell's lines wrapped once.
struct PdfRow {
    QList<PdfCell> cells;
    // Filled by measure() and read by row() with the same indexes, so `cells` must not change in
    // between.
    QList<QList<QList<PdfPart>>> parts; // cell -> line -> pieces
    QList<qreal> contentHeights;
    qreal height = 0;
};

// Lays the report out top to bottom, page after page, in points.
class AttendancePdfFlow {
public:
    AttendancePdfFlow(QPdfWriter &writer, QPainter &painter, const PdfFaces &faces,
        QList<qreal> columnEdges, qreal height)
        : m_writer(writer)
        , m_painter(painter)
        , m_faces(faces)
        , m_edges(std::move(columnEdges))
        , m_height(height)
    {
    }

    // The edges start at 0 and number one more than the columns, so the last one is the full
    // width. The list must not be empty.
    qreal width() const { return m_edges.last(); }
    bool atTop() const { return m_y <= 0.0; }
    qreal room() const { return m_height - m_y; }

    void newPage()
    {
        // The painter cannot go back to a finished page, so the table lines of this one have to be
        // drawn before the next begins. m_inTable stays set, and the table goes on at the new top.
        closeSegment();
        if (!m_writer.newPage())
            throw vx::Error(QStringLiteral("không thêm được trang PDF"));
        m_y = 0.0;
        m_segmentTop = 0.0;
    }

    // The table's lines are drawn once per page it runs on, over its fills.
    void beginTable()
    {
        m_inTable = true;
        m_segmentTop = m_y;
    }
    void endTable()
    {
        // Must come before the flag is cleared, because closeSegment draws nothing outside a
        // table.
        closeSegment();
        m_inTable = false;
    }
    void gap(qreal points)
    {
        // Space that would open a page is dropped, so the content starts at the top edge.
        if (!atTop())
            m_y += points;
    }
    // A line of text across the page, wrapped.
    void text(const QString &text, const PdfFace &face)
    {
        const QList<PdfPart> lines = pdfWrap(text, face.metrics, width());
        const qreal h = face.metrics.height() * lines.size();
        // The wrapped lines move to the next page together. At the top of a page there is nothing
        // to gain from another one, so they are drawn there.
        if (!atTop() && h > room())
            newPage();
        m_painter.setFont(face.font);
        m_painter.setPen(Qt::black);
        for (const PdfPart &line : lines) {
            // drawText puts the baseline at the point it is given, so the ascent is added to get
            // from the top of the line to its baseline.
            m_painter.drawText(QPointF(0, m_y + face.metrics.ascent()), line.text);
            m_y += face.metrics.height();
        }
    }
    qreal textHeight(const QString &text, const PdfFace &face) const
    {
        // Wraps with the same width as text(), so the height reserved for a title is the height it
        // later takes.
        return face.metrics.height() * pdfWrap(text, face.metrics, width()).size();
    }

    // Wraps the cells and works out the row height without drawing, so the caller can decide on a
    // page break first. There must be no more cells than columns, since each one reads the edge to
    // its right.
    PdfRow measure(QList<PdfCell> cells) const
    {
        PdfRow r;
        r.cells = std::move(cells);
        r.parts.reserve(r.cells.size());
        r.contentHeights.reserve(r.cells.size());
        // One line of normal text is the least height, so a row of empty cells does not collapse.
        qreal tallest = m_faces.text.metrics.height();
        for (qsizetype c = 0; c < r.cells.size(); ++c) {
            const qreal inner = m_edges[c + 1] - m_edges[c] - 2 * kPdfPad;
            QList<QList<PdfPart>> lines;
            qreal h = 0;
            for (const PdfLine &line : std::as_const(r.cells[c].lines)) {
                lines << pdfWrap(line.text, line.face->metrics, inner);
                h += line.face->metrics.height() * lines.last().size();
            }
            r.parts << lines;
            r.contentHeights << h;
            tallest = std::max(tallest, h);
        }
        // The tallest cell sets the row: content of 30 points with 2 above and below gives 34.
        r.height = tallest + 2 * kPdfPad;
        return r;
    }

    // One table row; a row that does not fit goes onto the next page.
    void row(const PdfRow &r)
    {
        // Without the test for the top, a row taller than a page would leave an empty page in
        // front of it.
        if (!atTop() && r.height > room())
            newPage();
        const qreal top = m_y;
        m_painter.setPen(Qt::black);
        // Starts as null, so the first text of a row sets its font whatever was drawn before.
        const QFont *current = nullptr;
        for (qsizetype c = 0; c < r.cells.size(); ++c) {
            const PdfCell &cell = r.cells[c];
            const qreal x0 = m_edges[c];
            const qreal inner = m_edges[c + 1] - x0 - 2 * kPdfPad;
            // A run of cells of one colour is one fill.
            if (cell.background.isValid()
                && (c == 0 || r.cells[c - 1].background != cell.background)) {
                // The first cell of a run paints up to the run's right edge, and the others are
                // skipped because their left neighbour has the same colour. The three blue columns
                // thus make one rectangle.
                qsizetype last = c;
                while (last + 1 < r.cells.size() && r.cells[last + 1].background == cell.background)
                    ++last;
                m_painter.fillRect(
                    QRectF(x0, top, m_edges[last + 1] - x0, r.height), cell.background);
            }
            // Centres the content vertically: 20 points of content in a row of 34 start 7 below
            // its top.
            qreal y = top + (r.height - r.contentHeights[c]) / 2;
            for (qsizetype l = 0; l < cell.lines.size(); ++l) {
                const PdfLine &line = cell.lines[l];
                const QFontMetricsF &m = line.face->metrics;
                for (const PdfPart &part : r.parts[c][l]) {
                    if (!part.text.isEmpty()) {
                        const qreal x
                            = cell.left ? x0 + kPdfPad : x0 + kPdfPad + (inner - part.advance) / 2;
                        // The font is set before the save() below, so restore() keeps it and
                        // `current` stays right.
                        if (current != &line.face->font) {
                            current = &line.face->font;
                            m_painter.setFont(*current);
                        }
                        const QPointF at(x, y + m.ascent());
                        if (line.slanted) {
                            m_painter.save();
                            // Moving the origin to the baseline first makes the shear pivot there.
                            // With -0.2 a point 10 above the baseline shifts 2 to the right, and
                            // the baseline itself stays in place.
                            m_painter.translate(at);
                            m_painter.shear(-0.2, 0);
                            m_painter.drawText(QPointF(0, 0), part.text);
                            m_painter.restore();
                        } else {
                            m_painter.drawText(at, part.text);
                        }
                    }
                    y += m.height();
                }
            }
        }
        m_y += r.height;
        // Remembered for closeSegment, which draws the line under this row.
        m_rowEnds << m_y;
    }

private:
    void closeSegment()
    {
        // Outside a table, or when no row was added since the last segment, there is nothing to
        // frame; the row ends are dropped so they cannot show up in a later table.
        if (!m_inTable || m_y <= m_segmentTop) {
            m_rowEnds.clear();
            return;
        }
        QList<QLineF> lines;
        lines.reserve(m_edges.size() + m_rowEnds.size() + 1);
        // The top line, one line under each row and one vertical per column edge, which is the
        // number reserved above.
        lines << QLineF(0, m_segmentTop, width(), m_segmentTop);
        for (qreal y : std::as_const(m_rowEnds))
            lines << QLineF(0, y, width(), y);
        for (qreal x : m_edges)
            lines << QLineF(x, m_segmentTop, x, m_y);
        m_painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
        m_painter.drawLines(lines);
        m_painter.setPen(Qt::black);
        m_rowEnds.clear();
        // The next segment begins where this one ended, so a second call does not draw the same
        // lines again.
        m_segmentTop = m_y;
    }

    // The writer, the painter and the faces are held by reference and must outlive this object.
    QPdfWriter &m_writer;
    QPainter &m_painter;
    const PdfFaces &m_faces;
    QList<qreal> m_edges;
    qreal m_height;
    // Distance from the top of the page to the next free point; text(), row() and gap() move it
    // down, and newPage() sets it back.
    qreal m_y = 0.0;
    bool m_inTable = false;
    qreal m_segmentTop = 0.0;
    QList<qreal> m_rowEnds;
};

// The head and body colours are indexed by excelGroup and match those of the workbook.
const QColor kPdfHead[3] = { QColor(0xBB, 0xDE, 0xFB), QColor(0xC8, 0xE6, 0xC9),
    QColor(0xFF, 0xE0, 0xB2) };
const QColor kPdfBody[3] = { QColor(0xE3, 0xF2, 0xFD), QColor(0xE8, 0xF5, 0xE9),
    QColor(0xFF, 0xF3, 0xE0) };
const QColor kPdfHeaderRow(0xEE, 0xEE, 0xEE);

PdfCell pdfCell(const QString &text, const PdfFace &face, QColor background = QColor(),
    bool left = false)
{
    PdfCell c;
    c.lines << PdfLine { text, &face };
    c.left = left;
    c.background = background;
    return c;
}

// Builds and measures the whole table before drawing any of it, because the choice to start a new
// page depends on the heights. Each worker takes one row here, also in the first section. Every
// row has 14 cells plus one per day, which must match the column edges given to the flow.
void addPdfSection(AttendancePdfFlow &flow, const PdfFaces &faces, const AttendanceReportOps &ops,
    const AttendanceSection &section, const QList<int> &days, const QStringList &workers,
    const QHash<QString, QString> &names, bool first)
{
    // The page test below reads the first body row, so at least one worker is needed.
    if (workers.isEmpty())
        return;
    QList<PdfCell> head1, head2;
    head1 << pdfCell(QString(), faces.text, kPdfHeaderRow);
    head2 << pdfCell(QStringLiteral("Mã NV"), faces.text, kPdfHeaderRow, true);
    static const char *labels[] = { "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4", "HT3+4",
        "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
    for (int c = 1; c <= 13; ++c) {
        QString band;
        if (c == 1)
            band = QStringLiteral("Ngày 1-15");
        else if (c == 4)
            band = QStringLiteral("Ngày 16+");
        else if (c == 7)
            band = QStringLiteral("Tổng tháng");
        head1 << pdfCell(band, faces.text, kPdfHead[excelGroup(c)]);
        // This label list leaves out the worker column, hence the index one lower than the column.
        head2 << pdfCell(QString::fromUtf8(labels[c - 1]), faces.text, kPdfHead[excelGroup(c)]);
    }
    for (int d : days) {
        head1 << pdfCell(QString(), faces.text, kPdfHeaderRow);
        head2 << pdfCell(QString::number(d), faces.small, kPdfHeaderRow);
    }

    QList<PdfRow> body;
    body.reserve(workers.size());
    for (const QString &code : workers) {
        QList<PdfCell> cells;
        cells.reserve(14 + days.size());
        PdfCell who;
        who.left = true;
        // The third line is there even when it is empty, so the worker cell keeps its height in
        // the later sections. It is also the one drawn slanted.
        who.lines << PdfLine { code, &faces.text } << PdfLine { names.value(code), &faces.small }
                  << PdfLine { first ? QStringLiteral("Công chữ") : QString(), &faces.label,
                         true };
        cells << who;
        const SummaryMap summary = ops.summary(code);
        // Filled by column number with the same keys as in addExcelSection; the two must stay in
        // step for the reports to agree.
        QString fixed[14];
        fixed[1] = summaryValue(summary, section.key12);
        fixed[4] = summaryValue(summary, section.key34);
        fixed[7] = summaryValue(summary, section.keyMonth);
        fixed[3] = summaryValue(summary, QStringLiteral("ht12"));
        fixed[6] = summaryValue(summary, QStringLiteral("ht34"));
        fixed[13] = summaryValue(summary, QStringLiteral("ht"));
        if (first) {
            const char *keys[] = { "p12", "p34", "phep", "le", "hv", "dem", "cd" };
            const int cols[] = { 2, 5, 8, 9, 10, 11, 12 };
            for (int k = 0; k < 7; ++k)
                fixed[cols[k]] = summaryValue(summary, QLatin1String(keys[k]));
        }
        for (int c = 1; c <= 13; ++c)
            cells << pdfCell(fixed[c], faces.text, kPdfBody[excelGroup(c)]);
        for (int d : days) {
            QString t = ops.cell(code, d, section.key);
            if (t == QStringLiteral("0") || t == QStringLiteral("Ro"))
                t.clear();
            cells << pdfCell(t, faces.small);
        }
        body << flow.measure(std::move(cells));
    }

    const PdfRow h1 = flow.measure(std::move(head1));
    const PdfRow h2 = flow.measure(std::move(head2));
    // The title stays with the header rows and the first worker.
    const qreal keep = flow.textHeight(section.title, faces.title) + kPdfTitleGap + h1.height
        + h2.height + body.first().height;
    // For example, a title of 20, its gap of 10, headers of 18 each and a first row of 40 make
    // 106. With the section gap that is 126, so 120 points of room lead to a new page.
    if (!flow.atTop() && kPdfSectionGap + keep > flow.room())
        flow.newPage();
    flow.gap(kPdfSectionGap);
    flow.text(section.title, faces.title);
    flow.gap(kPdfTitleGap);
    flow.beginTable();
    flow.row(h1);
    flow.row(h2);
    for (const PdfRow &r : std::as_const(body))
        flow.row(r);
    flow.endTable();
}

} // namespace

QString ExportHelper::pdfFileName(const QString &project, const QString &month)
{
    // Holds no time, unlike the Excel name, so repeated exports of one project and month ask
    // writeNew for the same name.
    return QStringLiteral("chamcong_") + reportFileProject(project) + u'_' + month
        + QStringLiteral(".pdf");
}

QByteArray ExportHelper::renderAttendancePdf(const AttendanceReportOps &ops,
    const QString &project, const QString &month, const QHash<QString, QString> &staffNames)
{
    // Comes first, so a missing font stops the export before any page is made.
    const QString family = attendancePdfFamily(pdfFontPath);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and the writer before `bytes` is returned, while the
        // buffer they write to still exists.
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Báo cáo chấm công"));
        writer.setCreator(QStringLiteral("VX Group"));
        // At 72 dpi one device unit is one point, so the layout's numbers can go to the painter
        // unchanged. It must be set before the faces are made, because their metrics depend on the
        // device.
        writer.setResolution(72);
        const QPageLayout layout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
            QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point);
        if (!writer.setPageLayout(layout))
            throw vx::Error(QStringLiteral("không đặt được khổ giấy A3"));
        // The part of the page inside the margins; only its width and height are used.
        const QRectF area = layout.paintRect(QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&writer))
            throw vx::Error(QStringLiteral("không tạo được tệp PDF"));
        painter.setRenderHint(QPainter::TextAntialiasing);
        const PdfFaces faces(family, &writer);

        const QList<int> days = ops.days();
        // Units: the worker 100, each figure 50, each day 25, over the full width.
        const qreal units = 100 + 13 * 50 + 25 * qreal(days.size());
        // Each edge adds the column's share of the width to the one before. With 31 days the units
        // are 100 + 650 + 775 = 1525 over 45 columns, which gives 46 edges; a shorter month makes
        // the columns a little wider.
        QList<qreal> edges { 0.0 };
        for (qsizetype c = 0; c < 14 + days.size(); ++c) {
            const qreal unit = c == 0 ? 100 : (c < 14 ? 50 : 25);
            edges << edges.last() + unit * area.width() / units;
        }
        AttendancePdfFlow flow(writer, painter, faces, edges, area.height());
        // Drawn before the sections, so the first table follows it on the same page if there is
        // room.
        flow.text(QStringLiteral("Báo cáo chấm công - ") + project + QStringLiteral(" - ") + month,
            faces.heading);
        const QList<AttendanceSection> &sections = attendanceSections();
        for (qsizetype i = 0; i < sections.size(); ++i) {
            const QStringList workers = ops.workers(sections[i].key);
            addPdfSection(flow, faces, ops, sections[i], days, workers, staffNames, i == 0);
        }
        // Ending the painter finishes the document, so a failure here means that `bytes` is not a
        // complete PDF.
        if (!painter.end())
            throw vx::Error(QStringLiteral("không vẽ được tệp PDF"));
    }
    return bytes;
}

void ExportHelper::writeAttendancePdf(const QString &path, const AttendanceReportOps &ops,
    const QString &project, const QString &month, const QHash<QString, QString> &staffNames)
{
    // Rendered fully before the file is staged, so an error in the report touches nothing on disk.
    const QByteArray bytes = renderAttendancePdf(ops, project, month, staffNames);
    vx::exports::StagedFile staged(vx::exports::StagedFile::At { path });
    // A short write counts as a failure, and the throw skips the commit below.
    if (staged.file()->write(bytes) != bytes.size())
        throw vx::Error(QStringLiteral("không ghi được tệp PDF: ") + staged.file()->errorString());
    staged.commit();
}

QCoro::Task<QStringList> ExportHelper::exportToPdf(AttendanceReportOps ops, QWidget *context,
    QString project, QString month, QHash<QString, QString> staffNames)
{
    QPointer<QWidget> screen(context);
    // Used by reference just as in exportToExcel. The PDF is complete in memory before writeNew is
    // asked for a file.
    std::function<QString()> write = [&] {
        const QByteArray bytes = renderAttendancePdf(ops, project, month, staffNames);
        return vx::exports::writeNew(pdfFileName(project, month), bytes);
    };
    const QString text = QStringLiteral("Báo cáo chấm công");
    const QString kind = QStringLiteral("PDF");
    const QStringList files = co_await attendanceShareFlow(screen, std::move(write), text, kind);
    co_return files;
}

} // namespace vx::payroll
