#include "maps/map_report_dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "maps/map_geometry.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

namespace vx::maps {

using data::MapPositionModel;
using data::MapZoneModel;

namespace {

QFont reportDialogFont(int px, bool bold = false, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel *reportDialogLabel(
    const QString &text, const QFont &font, QWidget *parent, const QString &style = {})
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

int reportWindowHeight(const QWidget *w)
{
    if (const QWidget *top = w ? w->window() : nullptr; top && top->height() > 0)
        return top->height();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().height();
    return 800;
}

QString reportErrorOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString reportField(const QVariantMap &report, const char *key)
{
    return textOf(report.value(QLatin1String(key))).value_or(QString());
}

QPushButton *reportCloseButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Đóng"), parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString labelsText(const QWidget *root)
{
    QStringList parts;
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root))
            parts << l->text();
    for (const QPushButton *b : root->findChildren<QPushButton *>())
        if (!b->text().isEmpty())
            parts << b->text();
    return parts.join(QLatin1Char('\n'));
}

// A row that answers a click.
class ReportClickRow final : public QWidget {
public:
    explicit ReportClickRow(std::function<void()> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

ui::NetworkImage *reportThumbnail(const QString &address, int size, QWidget *parent)
{
    auto *image = new ui::NetworkImage(parent);
    image->setObjectName(QStringLiteral("reportThumbnail"));
    image->setFit(ui::NetworkImage::Fit::Cover);
    image->setMaxHeight(size);
    image->setFixedSize(size, size);
    image->setFailureText(QStringLiteral("✖"));
    image->setFailureColors(QColor(0x9E, 0x9E, 0x9E), QColor(0xEE, 0xEE, 0xEE));
    image->setSource(address);
    return image;
}

} // namespace

// ---------------------------------------------------------------- helpers

QList<MapPositionModel> orderPositions(QList<MapPositionModel> positions,
    const QHash<QString, QList<QVariantMap>> &reports, const QString &today)
{
    const auto reportedToday = [&](const MapPositionModel &p) {
        const QString name = p.viTri.value_or(QString());
        return !name.isEmpty() && hasReportToday(reports.value(name), today);
    };
    std::stable_sort(positions.begin(), positions.end(),
        [&](const MapPositionModel &a, const MapPositionModel &b) {
            const bool ta = reportedToday(a), tb = reportedToday(b);
            if (ta != tb)
                return ta;
            return a.viTri.value_or(QString()) < b.viTri.value_or(QString());
        });
    return positions;
}

QCoro::Task<QHash<QString, QList<QVariantMap>>> positionReportsMap(
    QList<MapPositionModel> positions)
{
    QHash<QString, QList<QVariantMap>> map;
    for (const MapPositionModel &p : positions) {
        const QString name = p.viTri.value_or(QString());
        if (name.isEmpty())
            continue;
        QList<QVariantMap> reports = co_await data::DBHelper::instance().getReportsByPosition(name);
        map.insert(name, std::move(reports));
    }
    co_return map;
}

// ---------------------------------------------------------------- zone

ZoneInfoDialog::ZoneInfoDialog(MapZoneModel zone, QString floorUID, QString mapUID, QWidget *parent)
    : BarrierDialog(parent)
    , m_zone(std::move(zone))
    , m_floorUID(std::move(floorUID))
    , m_mapUID(std::move(mapUID))
{
    setObjectName(QStringLiteral("ZoneInfoDialog"));
    setMinimumWidth(460);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *titleRow = new QHBoxLayout;
    m_title = reportDialogLabel(m_zone.tenKhuVuc.value_or(QStringLiteral("Khu vực không tên")),
        reportDialogFont(20, true), this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(m_title, 1);
    m_badge = vx::ui::plainLabel({}, this);
    m_badge->setObjectName(QStringLiteral("positionBadge"));
    m_badge->setStyleSheet(QStringLiteral(
        "background:#1E88E5;color:white;border-radius:10px;padding:2px 10px;font-size:12px"));
    m_badge->hide();
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    outer->addLayout(titleRow);

    m_waiting = busyBar(this);
    outer->addWidget(m_waiting);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(reportWindowHeight(parent) * 7 / 10);
    m_body = new QWidget(scroll);
    auto *c = new QVBoxLayout(m_body);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    c->addWidget(reportDialogLabel(
        QStringLiteral("Thông tin khu vực:"), reportDialogFont(14, true), m_body));
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(vx::ui::plainLabel(QStringLiteral("Màu sắc: "), m_body));
    auto *square = vx::ui::plainLabel({}, m_body);
    square->setObjectName(QStringLiteral("colorSquare"));
    square->setFixedSize(16, 16);
    const QColor color = parseZoneColor(m_zone.mauSac);
    square->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,%4);border:1px solid black")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
    colorRow->addWidget(square);
    colorRow->addWidget(
        vx::ui::plainLabel(QStringLiteral(" ") + m_zone.mauSac.value_or(DefaultZoneColorText), m_body));
    colorRow->addStretch(1);
    c->addLayout(colorRow);
    c->addWidget(
        reportDialogLabel(QStringLiteral("Thống kê:"), reportDialogFont(14, true), m_body));
    const auto statItem = [&](const QString &glyph, const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        auto *icon = vx::ui::plainLabel({}, m_body);
        icon->setPixmap(glyphIcon(glyph, QColor(0x1B, 0x5E, 0x20), 16).pixmap(16, 16));
        row->addWidget(icon);
        row->addWidget(vx::ui::plainLabel(label, m_body), 1);
        auto *v = vx::ui::plainLabel(value, m_body);
        v->setFont(reportDialogFont(13, true));
        row->addWidget(v);
        c->addLayout(row);
        return v;
    };
    m_count = statItem(QStringLiteral("📋"), QStringLiteral("Số lượt báo cáo"), QStringLiteral("0"));
    m_count->setObjectName(QStringLiteral("reportCount"));
    m_average = statItem(
        QStringLiteral("🕒"), QStringLiteral("Trung bình báo cáo/ngày"), QStringLiteral("0.0"));
    m_average->setObjectName(QStringLiteral("reportAverage"));
    m_area = statItem(QStringLiteral("📐"), QStringLiteral("Diện tích khu vực"),
        QString::number(zoneArea(m_zone.cacDiemMoc), 'f', 2) + QStringLiteral(" m²"));
    m_area->setObjectName(QStringLiteral("zoneArea"));
    m_heading = reportDialogLabel(QString(), reportDialogFont(14, true), m_body);
    c->addWidget(m_heading);
    auto *listHolder = new QWidget(m_body);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->addWidget(busyBar(listHolder));
    c->addWidget(listHolder);
    c->addWidget(reportDialogLabel(
        QStringLiteral("Zone UID: ") + m_zone.zoneUID.value_or(QStringLiteral("N/A")),
        reportDialogFont(11), m_body, QStringLiteral("color:#9E9E9E")));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Floor UID: ") + m_zone.floorUID.value_or(QStringLiteral("N/A")),
        reportDialogFont(11), m_body, QStringLiteral("color:#9E9E9E")));
    c->addStretch(1);
    scroll->setWidget(m_body);
    scroll->hide();
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QString ZoneInfoDialog::titleText() const
{
    return m_title->text();
}
QString ZoneInfoDialog::badgeText() const
{
    return m_badge->isVisibleTo(this) ? m_badge->text() : QString();
}
QString ZoneInfoDialog::reportCountText() const
{
    return m_count->text();
}
QString ZoneInfoDialog::averageText() const
{
    return m_average->text();
}
QString ZoneInfoDialog::areaText() const
{
    return m_area->text();
}
QString ZoneInfoDialog::contentText() const
{
    return labelsText(this);
}

QWidget *ZoneInfoDialog::reportRow(int position, int report) const
{
    if (position < 0 || position >= m_reportRows.size())
        return nullptr;
    return m_reportRows.at(position).value(report);
}

QCoro::Task<> ZoneInfoDialog::load()
{
    QPointer<ZoneInfoDialog> self(this);
    // Each part fills in when its own answer arrives.
    detach(loadPositions());
    if (!self)
        co_return;
    detach(loadCount());
    if (!self)
        co_return;
    co_await loadAverage();
}

QCoro::Task<> ZoneInfoDialog::loadCount()
{
    QPointer<ZoneInfoDialog> self(this);
    try {
        const QString uid = m_zone.zoneUID.value_or(QString());
        const qint64 n = co_await data::DBHelper::instance().getReportCountForZone(uid);
        if (self)
            m_count->setText(QString::number(n));
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting zone report count: ")
                + reportErrorOf(e);
    }
}

QCoro::Task<> ZoneInfoDialog::loadAverage()
{
    QPointer<ZoneInfoDialog> self(this);
    try {
        const QString uid = m_zone.zoneUID.value_or(QString());
        const double v = co_await data::DBHelper::instance().getAverageDailyReportCountForZone(uid);
        if (self)
            m_average->setText(QString::number(v, 'f', 1));
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting zone daily average: ")
                + reportErrorOf(e);
    }
}

QCoro::Task<> ZoneInfoDialog::loadPositions()
{
    QPointer<ZoneInfoDialog> self(this);
    QList<MapPositionModel> positions;
    try {
        const QString floorUID = m_floorUID, mapUID = m_mapUID;
        const QString zoneUID = m_zone.zoneUID.value_or(QString());
        positions
            = co_await data::DBHelper::instance().getMapPositionsByZone(floorUID, mapUID, zoneUID);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading zone positions: ")
                + reportErrorOf(e);
    }
    if (!self)
        co_return;
    m_positionsLoaded = true;
    m_waiting->hide();
    auto *scroll = static_cast<QScrollArea *>(m_body->parentWidget()->parentWidget());
    scroll->show();
    m_badge->setText(QString::number(positions.size()) + QStringLiteral(" vị trí"));
    m_badge->show();
    m_heading->setText(QStringLiteral("Vị trí nhân viên (%1):").arg(positions.size()));
    if (positions.isEmpty()) {
        clearLayout(m_list);
        m_list->addWidget(
            vx::ui::plainLabel(QStringLiteral("Không có vị trí nào trong khu vực này"), m_body));
        m_reportsLoaded = true;
        fitToContent();
        co_return;
    }
    QHash<QString, QList<QVariantMap>> reports;
    try {
        reports = co_await positionReportsMap(positions);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading position reports: ")
                + reportErrorOf(e);
    }
    if (!self)
        co_return;
    fillPositions(positions, reports);
    fitToContent();
}

void ZoneInfoDialog::fitToContent()
{
    // The body was hidden while the positions were read: grow to it now,
    // within seven tenths of the window.
    auto *scroll = static_cast<QScrollArea *>(m_body->parentWidget()->parentWidget());
    scroll->setMinimumHeight(std::min(m_body->sizeHint().height(), scroll->maximumHeight()));
    adjustSize();
}

void ZoneInfoDialog::fillPositions(
    const QList<MapPositionModel> &positions, const QHash<QString, QList<QVariantMap>> &reports)
{
    clearLayout(m_list);
    m_names.clear();
    m_scheduleButtons.clear();
    m_reportRows.clear();
    const QString today = Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QWidget *holder = m_list->parentWidget();
    for (const MapPositionModel &p : orderPositions(positions, reports, today)) {
        const QString name = p.viTri.value_or(QString());
        const QList<QVariantMap> list = name.isEmpty() ? QList<QVariantMap>() : reports.value(name);
        const bool green = hasReportToday(list, today);
        const QString shown = name.isEmpty() ? QStringLiteral("Vị trí không tên") : name;
        m_names << shown;

        auto *entry = new QWidget(holder);
        entry->setObjectName(QStringLiteral("positionEntry"));
        auto *el = new QVBoxLayout(entry);
        el->setContentsMargins(0, 4, 0, 4);
        el->setSpacing(2);
        auto *head = new QHBoxLayout;
        auto *expand = new QToolButton(entry);
        expand->setObjectName(QStringLiteral("expandButton"));
        expand->setArrowType(Qt::RightArrow);
        expand->setAutoRaise(true);
        expand->setCheckable(true);
        head->addWidget(expand);
        auto *texts = new QVBoxLayout;
        texts->addWidget(reportDialogLabel(shown, reportDialogFont(14, true), entry,
            green ? QStringLiteral("color:#43A047") : QStringLiteral("color:#E53935")));
        texts->addWidget(
            reportDialogLabel(QString::number(list.size()) + QStringLiteral(" báo cáo"),
                reportDialogFont(12), entry));
        head->addLayout(texts, 1);
        auto *schedule = new QPushButton(QStringLiteral("Xem lịch"), entry);
        schedule->setObjectName(QStringLiteral("scheduleButton"));
        schedule->setIcon(glyphIcon(QStringLiteral("🕒"), Qt::white, 14));
        schedule->setStyleSheet(QStringLiteral("QPushButton{background:#1E88E5;color:white;border:"
                                               "none;border-radius:4px;padding:4px 10px}"));
        connect(schedule, &QPushButton::clicked, this,
            [this, name] { Q_EMIT checklistRequested(name); });
        m_scheduleButtons << schedule;
        head->addWidget(schedule);
        el->addLayout(head);

        auto *details = new QWidget(entry);
        auto *dl = new QVBoxLayout(details);
        dl->setContentsMargins(28, 0, 0, 0);
        QList<QWidget *> rows;
        if (list.isEmpty()) {
            dl->addWidget(vx::ui::plainLabel(QStringLiteral("Không có báo cáo nào"), details));
        } else {
            for (const QVariantMap &report : list) {
                auto *row
                    = new ReportClickRow([this, report] { Q_EMIT reportTapped(report); }, details);
                row->setObjectName(QStringLiteral("reportRow"));
                auto *rl = new QHBoxLayout(row);
                rl->setContentsMargins(0, 2, 0, 2);
                const QString photo = reportField(report, "HinhAnh");
                if (!photo.isEmpty())
                    rl->addWidget(reportThumbnail(photo, 40, row));
                auto *rt = new QVBoxLayout;
                rt->addWidget(reportDialogLabel(
                    reportField(report, "KetQua"), reportDialogFont(13, true), row));
                rt->addWidget(
                    reportDialogLabel(formatReportTime(textOf(report.value(QStringLiteral("Ngay"))),
                                          textOf(report.value(QStringLiteral("Gio")))),
                        reportDialogFont(12), row));
                auto *reporter = reportDialogLabel(
                    reportField(report, "NguoiDung"), reportDialogFont(12, false, true), row);
                rt->addWidget(reporter);
                rl->addLayout(rt, 1);
                rl->addWidget(vx::ui::plainLabel(QStringLiteral("›"), row));
                dl->addWidget(row);
                rows << row;
                QPointer<QLabel> target(reporter);
                const QString user = reportField(report, "NguoiDung");
                detach([](QPointer<QLabel> label, QString username) -> QCoro::Task<> {
                    const auto info = co_await staffInfo(username);
                    if (label)
                        label->setText(reporterText(info, username));
                }(target, user));
            }
        }
        details->hide();
        connect(expand, &QToolButton::toggled, details, [details, expand](bool open) {
            details->setVisible(open);
            expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        el->addWidget(details);
        m_reportRows << rows;
        m_list->addWidget(entry);
    }
    m_reportsLoaded = true;
}

// ---------------------------------------------------------------- checklist

PositionChecklistDialog::PositionChecklistDialog(
    QString positionName, QList<QVariantMap> checklist, QStringList photos, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("PositionChecklistDialog"));
    setMinimumWidth(460);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *title = reportDialogLabel(
        QStringLiteral("Vị trí: ") + positionName, reportDialogFont(20, true), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(title);
    auto *body = new QWidget(this);
    body->setFixedHeight(reportWindowHeight(parent) * 7 / 10);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    if (!photos.isEmpty()) {
        bl->addWidget(reportDialogLabel(QStringLiteral("Hình ảnh báo cáo (%1):").arg(photos.size()),
            reportDialogFont(14, true), body));
        auto *strip = new QScrollArea(body);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFixedHeight(100);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *holder = new QWidget(strip);
        auto *sl = new QHBoxLayout(holder);
        sl->setContentsMargins(0, 0, 0, 0);
        for (const QString &address : photos) {
            auto *cell
                = new ReportClickRow([this, address] { Q_EMIT imageRequested(address); }, holder);
            auto *cl = new QVBoxLayout(cell);
            cl->setContentsMargins(0, 0, 0, 0);
            cl->addWidget(reportThumbnail(address, 80, cell));
            sl->addWidget(cell);
            m_thumbnails << cell;
        }
        sl->addStretch(1);
        strip->setWidget(holder);
        strip->setWidgetResizable(true);
        bl->addWidget(strip);
        auto *divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:#E0E0E0"));
        bl->addWidget(divider);
    }
    bl->addWidget(reportDialogLabel(checklist.isEmpty()
            ? QStringLiteral("Danh sách công việc: Không có")
            : QStringLiteral("Danh sách công việc (%1):").arg(checklist.size()),
        reportDialogFont(14, true), body));
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    if (checklist.isEmpty()) {
        ll->addWidget(vx::ui::plainLabel(QStringLiteral("Không có công việc nào cho vị trí này"), list));
    } else {
        for (const QVariantMap &row : checklist) {
            auto *card = new QWidget(list);
            card->setObjectName(QStringLiteral("taskCard"));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setStyleSheet(QStringLiteral(
                "#taskCard{background:white;border:1px solid #E0E0E0;border-radius:6px}"));
            auto *cl = new QHBoxLayout(card);
            auto *icon = vx::ui::plainLabel({}, card);
            icon->setPixmap(
                glyphIcon(QStringLiteral("✔"), QColor(0x43, 0xA0, 0x47), 18).pixmap(18, 18));
            cl->addWidget(icon, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            const auto task = textOf(row.value(QStringLiteral("TASK")));
            texts->addWidget(reportDialogLabel(
                task.value_or(QStringLiteral("Không có tên")), reportDialogFont(13, true), card));
            const auto start = textOf(row.value(QStringLiteral("START")));
            const auto end = textOf(row.value(QStringLiteral("END")));
            if (start && end)
                texts->addWidget(reportDialogLabel(
                    *start + QStringLiteral(" - ") + *end, reportDialogFont(12), card));
            if (const auto weekday = textOf(row.value(QStringLiteral("WEEKDAY"))))
                texts->addWidget(reportDialogLabel(*weekday, reportDialogFont(12), card));
            cl->addLayout(texts, 1);
            ll->addWidget(card);
        }
    }
    ll->addStretch(1);
    scroll->setWidget(list);
    bl->addWidget(scroll, 1);
    outer->addWidget(body, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QString PositionChecklistDialog::contentText() const
{
    return labelsText(this);
}

// ---------------------------------------------------------------- report details

ReportDetailsDialog::ReportDetailsDialog(QVariantMap report, QWidget *parent)
    : BarrierDialog(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportDetailsDialog"));
    setMinimumWidth(440);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *title
        = reportDialogLabel(QStringLiteral("Chi tiết báo cáo"), reportDialogFont(20, true), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(reportWindowHeight(parent) * 7 / 10);
    auto *body = new QWidget(scroll);
    auto *c = new QVBoxLayout(body);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    const auto orNA = [&](const char *key) {
        return textOf(m_report.value(QLatin1String(key))).value_or(QStringLiteral("N/A"));
    };
    c->addWidget(reportDialogLabel(
        QStringLiteral("Kết quả: ") + orNA("KetQua"), reportDialogFont(16, true), body));
    m_reporter = reportDialogLabel(QStringLiteral("Người báo cáo: <b>%1</b>")
                                       .arg(reportField(m_report, "NguoiDung").toHtmlEscaped()),
        reportDialogFont(13), body);
    m_reporter->setTextFormat(Qt::RichText);
    m_reporter->setObjectName(QStringLiteral("reporter"));
    c->addWidget(m_reporter);
    m_role = reportDialogLabel(QString(), reportDialogFont(13), body);
    m_role->hide();
    c->addWidget(m_role);
    c->addWidget(reportDialogLabel(QStringLiteral("Thời gian: ")
            + formatReportTime(textOf(m_report.value(QStringLiteral("Ngay"))),
                textOf(m_report.value(QStringLiteral("Gio")))),
        reportDialogFont(13), body));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Vị trí: ") + reportField(m_report, "ViTri"), reportDialogFont(13), body));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Bộ phận: ") + orNA("BoPhan"), reportDialogFont(13), body));
    const std::pair<const char *, const char *> sections[] = { { "ChiTiet", "Chi tiết:" },
        { "ChiTiet2", "Chi tiết bổ sung:" }, { "GiaiPhap", "Giải pháp:" } };
    for (const auto &[key, heading] : sections) {
        const QString text = reportField(m_report, key);
        if (text.isEmpty())
            continue;
        c->addWidget(
            reportDialogLabel(QString::fromUtf8(heading), reportDialogFont(13, true), body));
        c->addWidget(reportDialogLabel(text, reportDialogFont(13), body));
    }
    const QString photo = reportField(m_report, "HinhAnh");
    if (!photo.isEmpty()) {
        c->addWidget(
            reportDialogLabel(QStringLiteral("Hình ảnh:"), reportDialogFont(13, true), body));
        auto *cell = new ReportClickRow([this, photo] { Q_EMIT imageRequested(photo); }, body);
        auto *cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        auto *image = new ui::NetworkImage(cell);
        image->setObjectName(QStringLiteral("reportPhoto"));
        image->setMaxHeight(200);
        image->setFailureText(QStringLiteral("Không thể tải hình ảnh: "));
        image->setFailureTextWithError(true);
        image->setSource(photo);
        cl->addWidget(image);
        c->addWidget(cell);
        m_photo = cell;
    }
    c->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QCoro::Task<> ReportDetailsDialog::load()
{
    QPointer<ReportDetailsDialog> self(this);
    const QString user = reportField(m_report, "NguoiDung");
    const auto info = co_await staffInfo(user);
    if (!self || !info)
        co_return;
    m_reporter->setText(
        QStringLiteral("Người báo cáo: <b>%1</b>").arg(info->hoTen.toHtmlEscaped()));
    if (!info->vaiTro.isEmpty()) {
        m_role->setText(QStringLiteral("Vai trò: ") + info->vaiTro);
        m_role->show();
    }
}

QString ReportDetailsDialog::contentText() const
{
    QStringList parts;
    for (const QLabel *l : findChildren<QLabel *>())
        if (!l->text().isEmpty() && !l->isHidden())
            parts << (l->textFormat() == Qt::RichText ? QString(l->text())
                                                            .remove(QStringLiteral("<b>"))
                                                            .remove(QStringLiteral("</b>"))
                                                      : l->text());
    return parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- image page

ReportImagePage::ReportImagePage(QString address, QWidget *parent)
    : QWidget(parent)
    , m_address(std::move(address))
{
    setObjectName(QStringLiteral("ReportImagePage"));
    QBoxLayout *body = nullptr;
    auto *header = ui::addPageHeader(this, QStringLiteral("Hình ảnh báo cáo"), &body);
    header->setColors(Qt::black, Qt::white);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ReportImagePage{background:black}"));
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("imageCanvas"));
    m_canvas->installEventFilter(this);
    auto *cl = new QVBoxLayout(m_canvas);
    m_message = vx::ui::plainLabel({}, m_canvas);
    m_message->setObjectName(QStringLiteral("imageMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:white"));
    cl->addWidget(m_message);
    body->addWidget(m_canvas, 1);
}

QString ReportImagePage::messageText() const
{
    return m_message->text();
}

void ReportImagePage::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.5, 4.0);
    m_canvas->update();
}

QCoro::Task<> ReportImagePage::load()
{
    QPointer<ReportImagePage> self(this);
    m_message->setText(QStringLiteral("Đang tải hình ảnh..."));
    QString failure;
    QImage image;
    try {
        const QString address = m_address;
        image = co_await ui::ImageLoader::load(address);
    } catch (const std::exception &e) {
        failure = reportErrorOf(e);
    }
    // The page may have been closed while the photo was on its way.
    if (!self)
        co_return;
    if (!failure.isEmpty() || image.isNull()) {
        m_message->setText(QStringLiteral("Không thể tải hình ảnh: ") + failure);
        co_return;
    }
    m_image = image;
    m_message->clear();
    m_message->hide();
    m_canvas->update();
}

bool ReportImagePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        if (event->type() == QEvent::Paint && !m_image.isNull()) {
            QPainter p(m_canvas);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF fitted
                = QSizeF(m_image.size()).scaled(m_canvas->size(), Qt::KeepAspectRatio) * m_zoom;
            const QRectF target(
                QPointF(m_canvas->width() - fitted.width(), m_canvas->height() - fitted.height())
                    / 2,
                fitted);
            p.drawImage(target, m_image);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            setZoom(m_zoom * (wheel->angleDelta().y() > 0 ? 1.2 : 1 / 1.2));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::maps
