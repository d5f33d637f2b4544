#include "projects/director/director_stat_details.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/report_figures.h"
#include "data/record_rules.h"
#include "projects/director/director_images.h"
#include "projects/director/director_screen.h"
#include "projects/manager/manager_icons.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"

namespace {

constexpr int DirectorStatBatch = 20;

// Present and not empty, as stored (blanks count as content).
bool directorStatHas(const QVariantMap &record, const char *column)
{
    const QVariant v = record.value(QLatin1String(column));
    return !vx::data::value::isNull(v) && !vx::data::value::textForm(v).isEmpty();
}

QString directorStatText(const QVariantMap &record, const char *column, const QString &missing)
{
    const QVariant v = record.value(QLatin1String(column));
    if (vx::data::value::isNull(v))
        return missing;
    return vx::data::value::textForm(v);
}

QLabel *directorStatLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QLabel *directorStatBox(const QString &text, const QString &style, QWidget *parent)
{
    auto *box = directorStatLabel(text, 13, false, parent);
    box->setStyleSheet(
        QStringLiteral("QLabel { %1 border-radius: 4px; padding: 8px; }").arg(style));
    return box;
}

} // namespace

namespace vx::director {

StatDetails statDetailsFor(const QString &cardTitle, const QList<QVariantMap> &records)
{
    StatDetails d;
    if (cardTitle == QStringLiteral("Số dự án")) {
        d.heading = QStringLiteral("Danh sách dự án");
        d.departments = true;
        QHash<QString, int> index;
        for (const QVariantMap &record : records) {
            const QString boPhan = directorStatText(record, "BoPhan", QString());
            auto it = index.find(boPhan);
            if (it == index.end()) {
                index.insert(boPhan, int(d.rows.size()));
                d.rows << QVariantMap { { QStringLiteral("BoPhan"), boPhan },
                    { QStringLiteral("Count"), 1 } };
            } else {
                QVariantMap &row = d.rows[*it];
                row[QStringLiteral("Count")] = row.value(QStringLiteral("Count")).toInt() + 1;
            }
        }
        return d;
    }
    if (cardTitle == QStringLiteral("Số vấn đề")) {
        d.heading = QStringLiteral("Danh sách vấn đề");
        for (const QVariantMap &record : records)
            if (vx::ReportFigures::isIssue(record))
                d.rows << record;
        return d;
    }
    if (cardTitle == QStringLiteral("Tỉ lệ giải quyết")) {
        d.heading = QStringLiteral("Vấn đề đã giải quyết");
        for (const QVariantMap &record : records)
            if (vx::ReportFigures::isSolved(record))
                d.rows << record;
        return d;
    }
    d.heading = QStringLiteral("Danh sách báo cáo");
    d.rows = records;
    return d;
}

DirectorStatRecordRow::DirectorStatRecordRow(
    const QVariantMap &record, const QColor &colour, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statRecordRow"));
    setStyleSheet(QStringLiteral("#statRecordRow { background: white; border: 1px solid #E0E0E0;"
                                 " border-radius: 8px; }"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    if (directorStatHas(record, "HinhAnh")) {
        auto *thumb
            = buildNetworkImage(record.value(QStringLiteral("HinhAnh")).toString(), 50, this);
        thumb->setFixedSize(50, 50);
        top->addWidget(thumb, 0, Qt::AlignTop);
    } else {
        auto *icon = vx::ui::plainLabel({}, this);
        icon->setObjectName(QStringLiteral("statRecordIcon"));
        icon->setPixmap(
            vx::manager::glyphIcon(vx::manager::Glyph::Document, colour, 32).pixmap(32, 32));
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = directorStatLabel(
        directorStatText(record, "ViTri", QStringLiteral("Không có tiêu đề")), 15, true, this);
    title->setObjectName(QStringLiteral("statRecordTitle"));
    lines->addWidget(title);
    auto *dept = directorStatLabel(
        QStringLiteral("Bộ phận: ") + directorStatText(record, "BoPhan", QString()), 12, false,
        this);
    dept->setObjectName(QStringLiteral("statRecordDepartment"));
    lines->addWidget(dept);
    const QString code = QStringLiteral("Mã: ")
        + directorStatText(record, "ChiTiet2", QStringLiteral("Không có mã"));
    auto *codeLine = new vx::ui::ElidedLabel(code, 1, this);
    codeLine->setObjectName(QStringLiteral("statRecordCode"));
    QFont codeFont = codeLine->font();
    codeFont.setPixelSize(12);
    codeLine->setFont(codeFont);
    lines->addWidget(codeLine);
    const QVariant day = record.value(QStringLiteral("Ngay"));
    const QVariant hour = record.value(QStringLiteral("Gio"));
    if (!vx::data::value::isNull(day) && !vx::data::value::isNull(hour)) {
        auto *when = directorStatLabel(QStringLiteral("Thời gian: ")
                + vx::data::value::textForm(day) + u' ' + vx::data::value::textForm(hour),
            12, false, this);
        when->setObjectName(QStringLiteral("statRecordTime"));
        lines->addWidget(when);
    }
    top->addLayout(lines, 1);
    column->addLayout(top);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("statRecordDetails"));
    auto *more = new QVBoxLayout(m_details);
    more->setContentsMargins(0, 8, 0, 0);
    more->setSpacing(6);
    const QString grey = QStringLiteral("background: #F5F5F5;");
    more->addWidget(directorStatLabel(QStringLiteral("Mã chi tiết:"), 13, true, m_details));
    auto *codeBox = directorStatBox(
        directorStatText(record, "ChiTiet2", QStringLiteral("Không có mã")), grey, m_details);
    codeBox->setObjectName(QStringLiteral("statCodeBox"));
    more->addWidget(codeBox);
    more->addWidget(directorStatLabel(QStringLiteral("Nội dung:"), 13, true, m_details));
    auto *contentBox = directorStatBox(
        directorStatText(record, "ChiTiet", QStringLiteral("Không có nội dung")), grey, m_details);
    contentBox->setObjectName(QStringLiteral("statContentBox"));
    more->addWidget(contentBox);
    more->addWidget(directorStatLabel(QStringLiteral("Người báo cáo:"), 13, true, m_details));
    auto *reporter
        = directorStatLabel(directorStatText(record, "NguoiDung", QString()), 13, false, m_details);
    reporter->setObjectName(QStringLiteral("statReporter"));
    more->addWidget(reporter);
    if (directorStatHas(record, "GiaiPhap")) {
        more->addWidget(directorStatLabel(QStringLiteral("Giải pháp:"), 13, true, m_details));
        auto *solution = directorStatBox(directorStatText(record, "GiaiPhap", QString()),
            QStringLiteral("background: #E8F5E9; border: 1px solid #4CAF50;"), m_details);
        solution->setObjectName(QStringLiteral("statSolutionBox"));
        more->addWidget(solution);
    }
    if (directorStatHas(record, "HinhAnh")) {
        auto *photo = new QPushButton(QStringLiteral("Xem hình ảnh"), m_details);
        photo->setObjectName(QStringLiteral("statPhotoButton"));
        photo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        photo->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 4px; padding: 6px 12px; }")
                .arg(colour.name()));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(photo);
        more->addLayout(row);
        connect(
            photo, &QPushButton::clicked, this, [this, record] { Q_EMIT photoRequested(record); });
    }
    m_details->hide();
    column->addWidget(m_details);
}

bool DirectorStatRecordRow::isUnfolded() const
{
    return !m_details->isHidden();
}

void DirectorStatRecordRow::toggle()
{
    m_details->setVisible(m_details->isHidden());
}

void DirectorStatRecordRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggle();
    QFrame::mouseReleaseEvent(event);
}

DirectorStatDialog::DirectorStatDialog(
    DirectorScreen *screen, StatDetails details, const QColor &colour, QWidget *parent)
    : BarrierDialog(parent)
    , m_screen(screen)
    , m_details(std::move(details))
    , m_colour(colour)
{
    setObjectName(QStringLiteral("statDetailsDialog"));
    if (QWidget *window = screen ? screen->window() : nullptr)
        resize(qMax(320, window->width() - 32), qMax(240, int(window->height() * 0.7)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("statDetailsHeader"));
    band->setStyleSheet(
        QStringLiteral("#statDetailsHeader { background: %1; }").arg(colour.name()));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 12, 8, 12);
    auto *heading = directorStatLabel(m_details.heading, 18, true, band);
    heading->setObjectName(QStringLiteral("statDetailsHeading"));
    heading->setStyleSheet(QStringLiteral("color: white;"));
    bandRow->addWidget(heading, 1);
    m_close = new QToolButton(band);
    m_close->setObjectName(QStringLiteral("statDetailsClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; font-size: 20px; }"));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    bandRow->addWidget(m_close);
    column->addWidget(band);

    if (m_details.rows.isEmpty()) {
        auto *empty = directorStatLabel(QStringLiteral("Không có dữ liệu"), 15, false, this);
        empty->setObjectName(QStringLiteral("statDetailsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("statDetailsList"));
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(8);
    m_list->addStretch(1);
    m_scroll->setWidget(page);
    column->addWidget(m_scroll, 1);
    buildRowsUpTo(DirectorStatBatch);
    // More rows whenever less than a screenful lies below the view: when it
    // scrolls, and when a tall window shows all that is built (shown, resized).
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { buildMoreIfNeeded(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this] { buildMoreIfNeeded(); });
}

void DirectorStatDialog::showEvent(QShowEvent *event)
{
    BarrierDialog::showEvent(event);
    buildMoreIfNeeded();
}

void DirectorStatDialog::resizeEvent(QResizeEvent *event)
{
    BarrierDialog::resizeEvent(event);
    buildMoreIfNeeded();
}

QWidget *DirectorStatDialog::rowWidget(int index) const
{
    return m_rowWidgets.value(index);
}

void DirectorStatDialog::buildMoreIfNeeded()
{
    if (!m_scroll)
        return;
    // The rows' own heights, not the scroll bar's range or the list's size
    // hint: rows just built show (and count) only after the next layout pass.
    const int view = m_scroll->viewport()->height();
    const QMargins margins = m_list->contentsMargins();
    int height = margins.top() + margins.bottom();
    for (QWidget *row : std::as_const(m_rowWidgets))
        height += row->sizeHint().height() + m_list->spacing();
    while (m_built < m_details.rows.size()) {
        const int below = height - (m_scroll->verticalScrollBar()->value() + view);
        if (below > view)
            break;
        const qsizetype before = m_rowWidgets.size();
        buildRowsUpTo(m_built + DirectorStatBatch);
        for (qsizetype i = before; i < m_rowWidgets.size(); ++i)
            height += m_rowWidgets.at(i)->sizeHint().height() + m_list->spacing();
    }
}

void DirectorStatDialog::buildRowsUpTo(int count)
{
    if (!m_list)
        return;
    count = qMin(count, int(m_details.rows.size()));
    QWidget *page = m_scroll->widget();
    for (; m_built < count; ++m_built) {
        const QVariantMap row = m_details.rows.at(m_built);
        QWidget *w = nullptr;
        if (m_details.departments) {
            auto *button = new QPushButton(page);
            button->setObjectName(QStringLiteral("statDepartmentRow"));
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: white; border: 1px solid #E0E0E0;"
                               " border-radius: 8px; padding: 12px; text-align: left; }"));
            auto *line = new QHBoxLayout(button);
            line->setContentsMargins(12, 8, 12, 8);
            const QString boPhan = row.value(QStringLiteral("BoPhan")).toString();
            auto *name = directorStatLabel(boPhan, 14, true, button);
            name->setObjectName(QStringLiteral("statDepartmentName"));
            line->addWidget(name, 1);
            auto *count
                = directorStatLabel(QString::number(row.value(QStringLiteral("Count")).toInt())
                        + QStringLiteral(" báo cáo"),
                    13, false, button);
            count->setObjectName(QStringLiteral("statDepartmentCount"));
            line->addWidget(count);
            button->setMinimumHeight(44);
            connect(button, &QPushButton::clicked, this, [this, boPhan] {
                QPointer<DirectorScreen> screen = m_screen;
                reject();
                if (screen)
                    screen->selectDepartmentFromDetails(boPhan);
            });
            w = button;
        } else {
            auto *record = new DirectorStatRecordRow(row, m_colour, page);
            connect(
                record, &DirectorStatRecordRow::photoRequested, this, [this](const QVariantMap &r) {
                    QPointer<DirectorScreen> screen = m_screen;
                    reject();
                    if (screen)
                        screen->showImageDetailsDialog(r);
                });
            w = record;
        }
        m_list->insertWidget(m_list->count() - 1, w);
        m_rowWidgets << w;
    }
}

} // namespace vx::director
