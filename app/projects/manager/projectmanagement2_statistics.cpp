// The dashboard's report statistics: the reports of the chosen days and
// department, their figure cards, the three pies and the recent issues.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/dialog_hold.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "projects/manager/projectmanagement2.h"
#include "ui/category_pie.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"

// Loads the report rows of the chosen days and department and redraws the statistics area from
// them. loadTaskHistoryData replaces m_statRows, and rebuildStatistics then discards the old
// widgets and builds the figure cards, the pies and the recent issues from those rows. The summary
// line takes its own path: refreshSummary starts querySummary, which counts over other tables and
// ignores the choice of days. Both queries suspend, so each checks that the dashboard still exists
// before touching it.
Q_LOGGING_CATEGORY(lcManagerStatistics, "vx.manager")

using vx::manager::Glyph;

namespace {

// The look of a pie together with the key under which chart() and captureChart() find it again.
struct StatisticsPieStyle {
    const char *key;
    QList<QColor> colours;
};

// Colours and chart key by the pie's title; any other title is the issue-topic pie.
StatisticsPieStyle statisticsPieStyle(const QString &title)
{
    // The titles must match those passed by rebuildStatistics letter for letter. A title changed
    // only there would fall through to the last style, two pies would share one key, and chart()
    // would return just the first of them.
    if (title == QStringLiteral("Chủ đề báo cáo"))
        return { ProjectManagement2::PhanLoaiChartKey,
            { QColor(0x42A5F5), QColor(0x66BB6A), QColor(0xFFA726), QColor(0xAB47BC),
                QColor(0x26A69A), QColor(0x5C6BC0) } };
    if (title == QStringLiteral("Tỉ lệ vấn đề được giải quyết"))
        return { ProjectManagement2::IssueResolutionChartKey,
            { QColor(0xEF5350), QColor(0xBDBDBD) } };
    return { ProjectManagement2::IssueTypeChartKey,
        { QColor(0xFF7043), QColor(0xFBC02D), QColor(0x26C6DA), QColor(0xEC407A),
            QColor(0xAFB42B) } };
}

// A missing column and a null one both give empty text.
QString statisticsText(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isNull() ? QString() : value.toString();
}

// Stricter than a null test: an empty string counts as no text, while a string of blanks counts as
// text.
bool statisticsHasText(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// The plain format keeps report text that happens to contain markup from being rendered as rich
// text.
QLabel *statisticsLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// One recent issue: a header row that shows or hides its details on a click.
class RecentIssueEntry final : public QWidget {
public:
    // Builds the header and the details once from the row. Later clicks only show or hide the
    // details, so a changed row needs a new entry.
    RecentIssueEntry(const QVariantMap &row, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recentIssue"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 8);
        column->setSpacing(4);

        m_header = new QWidget(this);
        m_header->setCursor(Qt::PointingHandCursor);
        auto *headerRow = new QHBoxLayout(m_header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Only a null or missing value gets the substitute; an empty string stays an empty title.
        const QString title = row.value(QStringLiteral("ChiTiet")).isNull()
            ? QStringLiteral("No details")
            : statisticsText(row, "ChiTiet");
        m_title = new vx::ui::ElidedLabel(title, 2, m_header);
        QFont titleFont = m_title->font();
        titleFont.setPixelSize(14);
        m_title->setFont(titleFont);
        texts->addWidget(m_title);
        // Null columns leave their separators standing: with only BoPhan "A" filled, the line is
        // "A - " followed by one more blank.
        auto *subtitle = statisticsLabel(statisticsText(row, "BoPhan") + QStringLiteral(" - ")
                + statisticsText(row, "Ngay") + QLatin1Char(' ') + statisticsText(row, "Gio"),
            12, false, m_header);
        subtitle->setObjectName(QStringLiteral("issueSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addWidget(subtitle);
        headerRow->addLayout(texts, 1);
        m_solved = vx::ReportFigures::isSolved(row);
        auto *mark = vx::ui::plainLabel({}, m_header);
        mark->setObjectName(QStringLiteral("issueMark"));
        mark->setPixmap(vx::manager::glyphIcon(m_solved ? Glyph::CheckCircle : Glyph::Warning,
            m_solved ? QColor(0x4CAF50) : QColor(0xFF9800), 22)
                            .pixmap(22, 22));
        headerRow->addWidget(mark, 0, Qt::AlignVCenter);
        column->addWidget(m_header);

        m_details = new QWidget(this);
        m_details->setObjectName(QStringLiteral("issueDetails"));
        auto *details = new QVBoxLayout(m_details);
        details->setContentsMargins(0, 4, 0, 4);
        details->setSpacing(4);
        // Each line is also kept in m_lines, so detailLines() can return the texts without
        // searching the labels.
        const auto addLine = [&](const QString &text, bool grey) {
            auto *label = statisticsLabel(text, grey ? 12 : 13, false, m_details);
            label->setWordWrap(true);
            if (grey)
                label->setStyleSheet(QStringLiteral("color: #757575;"));
            details->addWidget(label);
            m_lines << text;
        };
        if (statisticsHasText(row, "ChiTiet2"))
            addLine(QStringLiteral("Chi tiết bổ sung: ") + statisticsText(row, "ChiTiet2"), false);
        // Shown as given, blanks too: only the mark trims.
        if (statisticsHasText(row, "GiaiPhap"))
            addLine(QStringLiteral("Giải pháp: ") + statisticsText(row, "GiaiPhap"), false);
        // Unlike the optional lines above, the position is shown for every issue, with "N/A" for
        // null.
        addLine(QStringLiteral("Vị trí: ")
                + (row.value(QStringLiteral("ViTri")).isNull() ? QStringLiteral("N/A")
                                                               : statisticsText(row, "ViTri")),
            true);
        // Only the address is stored here. The image gets its source in toggle(), so a list of
        // collapsed issues requests no photos.
        if (statisticsHasText(row, "HinhAnh")) {
            m_photoAddress = statisticsText(row, "HinhAnh");
            m_photo = new vx::ui::NetworkImage(m_details);
            m_photo->setObjectName(QStringLiteral("issuePhoto"));
            m_photo->setFailureText(QStringLiteral("Unable to load image"));
            m_photo->setMaxHeight(220);
            details->addWidget(m_photo);
        }
        // Entries start collapsed. The explicit hide is also what isExpanded() reads.
        m_details->hide();
        column->addWidget(m_details);
        m_header->installEventFilter(this);
    }

    bool isSolved() const { return m_solved; }
    // Asks whether the details would show if this entry did. A plain isVisible() would report
    // false for an open entry whenever the dashboard itself is off the screen.
    bool isExpanded() const { return m_details->isVisibleTo(this); }
    QStringList detailLines() const { return m_lines; }
    vx::ui::NetworkImage *photo() const { return m_photo; }
    QString title() const { return m_title->text(); }

    void toggle()
    {
        // The state is read before it is changed. A photo gets its source only while it is still
        // empty, so closing and opening again does not set it anew.
        const bool open = !isExpanded();
        m_details->setVisible(open);
        // The photo loads when first shown.
        if (open && m_photo && m_photo->state() == vx::ui::NetworkImage::State::Empty)
            m_photo->setSource(m_photoAddress);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A click counts only when the left button is released inside the header, so dragging
            // off it before letting go changes nothing. A release that dialog_hold marks as
            // cancelled is passed over too.
            if (mouse->button() != Qt::LeftButton
                || !m_header->rect().contains(mouse->position().toPoint())
                || vx::dialog_hold::isCancelledRelease(mouse))
                return false;
            toggle();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_header = nullptr;
    vx::ui::ElidedLabel *m_title = nullptr;
    QWidget *m_details = nullptr;
    // Null when the row names no picture.
    vx::ui::NetworkImage *m_photo = nullptr;
    QString m_photoAddress;
    QStringList m_lines;
    bool m_solved = false;
};

} // namespace

QCoro::Task<> ProjectManagement2::loadTaskHistoryData()
{
    // Until both days are chosen nothing is queried, and the figures already on the screen stay.
    if (!m_startDate || !m_endDate)
        co_return;
    // Both ends are included, so the same day twice selects that one day. date() drops a time of
    // day, which would otherwise push reports of the last day past the upper bound.
    QString sql = QStringLiteral("SELECT * FROM taskhistory WHERE date(Ngay) BETWEEN ? AND ?");
    QVariantList args;
    // The values must follow the order of the question marks: start, end, then the department if
    // one is added.
    args << *m_startDate << *m_endDate;
    // Anything but "every department" narrows the rows; no choice yet matches nothing.
    if (m_department != allDepartments()) {
        sql += QStringLiteral(" AND BoPhan = ?");
        // Without a choice a null is bound, and in SQL a comparison with null is never true, so no
        // row matches.
        args << (m_department ? QVariant(*m_department) : QVariant());
    }
    QPointer<ProjectManagement2> self(this);
    std::exception_ptr failure;
    try {
        QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
        if (!self)
            co_return;
        // The rows are replaced only after the query succeeded; a failed one leaves the previous
        // figures in place.
        m_statRows = std::move(rows);
        rebuild();
        rebuildStatistics();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    qCWarning(lcManagerStatistics).noquote()
        << "Error loading task history: " + vx::describeError(failure);
    showError(QStringLiteral("Error loading task history data"));
}

void ProjectManagement2::reloadStatistics()
{
    vx::detach(loadTaskHistoryData());
}

void ProjectManagement2::refreshSummary()
{
    if (!m_summaryLabel)
        return;
    // Each call takes a new number, and querySummary drops its answer when the number has moved
    // on. Two quick calls get 1 and 2; the answer of 1 then finds 2 in the member and returns,
    // whichever query ends first.
    const int generation = ++m_summaryGeneration;
    m_summaryLabel->hide();
    vx::detach(querySummary(generation));
}

QCoro::Task<> ProjectManagement2::querySummary(int generation)
{
    QPointer<ProjectManagement2> self(this);
    auto &db = vx::data::DBHelper::instance();
    QString text;
    try {
        const QString projectSql
            = QStringLiteral("SELECT COUNT(DISTINCT BoPhan) AS count FROM projectlist");
        // Counts positions and not people: the inner query folds the working rows of one ViTri
        // into one. Three such rows at positions A, A and B give 2.
        const QString staffSql = QStringLiteral("SELECT COUNT(*) AS count FROM (SELECT ViTri FROM "
                                                "vthistory WHERE TrangThai = ? GROUP BY ViTri)");
        QVariantList staffArgs;
        staffArgs << QStringLiteral("Đang làm việc");
        const auto projects = co_await db.rawQuery(projectSql);
        const auto staffed = co_await db.rawQuery(staffSql, staffArgs);
        const qint64 projectCount
            = projects.isEmpty() ? 0 : projects.first().value(QStringLiteral("count")).toLongLong();
        const qint64 staffCount
            = staffed.isEmpty() ? 0 : staffed.first().value(QStringLiteral("count")).toLongLong();
        text = QStringLiteral("Tổng số dự án: %1 | Số nhân sự đủ: %2")
                   .arg(projectCount)
                   .arg(staffCount);
    } catch (const std::exception &e) {
        qCWarning(lcManagerStatistics).noquote()
            << "Error counting projects or staff: " + QString::fromUtf8(e.what());
        // Empty text keeps the label hidden below, and summaryChanged still goes out with it, so
        // listeners learn that the query ended.
        text.clear();
    }
    // self is tested first because the generation is a member of the dashboard.
    if (!self || generation != m_summaryGeneration)
        co_return;
    m_summaryLabel->setText(text);
    m_summaryLabel->setVisible(!text.isEmpty());
    Q_EMIT summaryChanged(text);
}

QString ProjectManagement2::summaryLine() const
{
    // isHidden() tells whether the label itself was hidden, so the text is returned even while the
    // dashboard is covered.
    return m_summaryLabel && !m_summaryLabel->isHidden() ? m_summaryLabel->text() : QString();
}

QStringList ProjectManagement2::cardValues() const
{
    return m_cardValues;
}

// Returns nullptr when the category list behind that pie was empty, so callers must check.
vx::ui::CategoryPieCard *ProjectManagement2::chart(const QString &key) const
{
    for (vx::ui::CategoryPieCard *card : pieCards())
        if (card->chartKey() == key)
            return card;
    return nullptr;
}

QList<vx::ui::CategoryPieCard *> ProjectManagement2::pieCards() const
{
    // The pies are looked up in the widget tree on each call. No separate list has to be kept in
    // step when rebuildStatistics deletes them.
    return m_statistics->findChildren<vx::ui::CategoryPieCard *>();
}

// Needs m_statistics to carry a QVBoxLayout already, since the cast below does not check it.
void ProjectManagement2::rebuildStatistics()
{
    auto *layout = static_cast<QVBoxLayout *>(m_statistics->layout());
    // The old widgets are deleted at once and not with deleteLater(), otherwise pieCards() would
    // find old and new pies side by side. For the same reason this must not run from inside an
    // event handler of one of those widgets.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    // The card was deleted in the loop above, so the pointer is cleared until the new one is
    // built.
    m_issuesCard = nullptr;

    const vx::ReportFigures figures(m_statRows);
    // The order is fixed: the three cards below pick their values by index, and cardValues() hands
    // out the same list.
    m_cardValues = { QString::number(figures.totalReports()),
        QString::number(figures.uniqueProjects()), QString::number(figures.issuesCount()) };
    auto *cards = new QWidget(m_statistics);
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(12);
    cardRow->addWidget(
        buildStatCard(QStringLiteral("Số lượt báo cáo"), m_cardValues.at(0), Glyph::Document), 1);
    cardRow->addWidget(
        buildStatCard(QStringLiteral("Số dự án báo cáo"), m_cardValues.at(1), Glyph::Building), 1);
    cardRow->addWidget(
        buildStatCard(QStringLiteral("Số vấn đề xảy ra"), m_cardValues.at(2), Glyph::Warning), 1);
    layout->addWidget(cards);

    // The braced list is evaluated from left to right, so the pies are created in the order they
    // are shown. A pie without entries comes back null and takes no place in the layout.
    for (QWidget *pie : { buildPieChart(QStringLiteral("Chủ đề báo cáo"), figures.phanLoaiStats()),
             buildPieChart(
                 QStringLiteral("Tỉ lệ vấn đề được giải quyết"), figures.issueResolutionStats()),
             buildPieChart(QStringLiteral("Phân loại vấn đề"), figures.issuePhanLoaiStats()) })
        if (pie)
            layout->addWidget(pie);

    layout->addWidget(
        statisticsLabel(QStringLiteral("Các vấn đề gần đây"), 16, true, m_statistics));
    layout->addWidget(buildRecentIssuesList());
    // Sent last, when the new cards, pies and issue list can already be read by a listener.
    Q_EMIT statisticsChanged();
}

QWidget *ProjectManagement2::buildStatCard(const QString &title, const QString &value, Glyph glyph)
{
    // Made without a parent; adding it to the card row gives it to the widget that owns the row.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("statCard"));
    // The selector by name limits the border to the card. Labels are frames too and would
    // otherwise each draw one.
    card->setStyleSheet(QStringLiteral(
        "#statCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto *icon = vx::ui::plainLabel({}, card);
    icon->setPixmap(vx::manager::glyphIcon(glyph, QColor(0x1E88E5), 32).pixmap(32, 32));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *caption = statisticsLabel(title, 13, true, card);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto *number = statisticsLabel(value, 24, true, card);
    number->setObjectName(QStringLiteral("statValue"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    return card;
}

QWidget *ProjectManagement2::buildPieChart(
    const QString &title, const QList<vx::CategoryEntry> &entries)
{
    if (entries.isEmpty())
        return nullptr;
    const StatisticsPieStyle style = statisticsPieStyle(title);
    // The total is the number of all loaded reports, not the sum of the entries. With 10 reports
    // and entries of 2 and 1, the card receives 10. The parent matters as well, since pieCards()
    // searches below m_statistics.
    return new vx::ui::CategoryPieCard(title, entries, style.colours, int(m_statRows.size()),
        QLatin1String(style.key), m_statistics);
}

QWidget *ProjectManagement2::buildRecentIssuesList()
{
    auto *card = new QFrame(m_statistics);
    card->setObjectName(QStringLiteral("recentIssues"));
    card->setStyleSheet(QStringLiteral(
        "#recentIssues { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"
        " #issueDivider { background: #E0E0E0; }"));
    // Keeps the card visible as an empty box when there are no issues.
    card->setMinimumHeight(24);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // At most five issues are asked for.
    const QList<QVariantMap> issues = vx::ReportFigures(m_statRows).recentIssues(5);
    for (qsizetype i = 0; i < issues.size(); ++i) {
        // Dividers stand only between entries: three issues get two, a single one gets none.
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setObjectName(QStringLiteral("issueDivider"));
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        column->addWidget(new RecentIssueEntry(issues.at(i), card));
    }
    // m_statistics owns the card; this pointer holds only until the next rebuildStatistics.
    m_issuesCard = card;
    return card;
}
