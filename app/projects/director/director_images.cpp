#include "projects/director/director_images.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "projects/director/director_filter_block.h"
#include "projects/director/director_photo_strip.h"
#include "projects/director/director_screen.h"
#include "projects/manager/manager_icons.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace {

const QColor DirectorImagesBlue(0x19, 0x76, 0xD2);
constexpr auto DirectorBrowserAgent
    = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/91.0.4472.124 Safari/537.36";

QString directorImageText(const QVariantMap &record, const char *column, const QString &missing)
{
    const QVariant v = record.value(QLatin1String(column));
    if (vx::data::value::isNull(v))
        return missing;
    return vx::data::value::textForm(v);
}

QLabel *directorImageLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// A head and shoulders, for the user lines.
QPixmap directorPersonIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x61, 0x61, 0x61));
    p.drawEllipse(QRectF(size * 0.3, size * 0.05, size * 0.4, size * 0.4));
    p.drawPie(QRectF(size * 0.1, size * 0.5, size * 0.8, size * 0.9), 0, 180 * 16);
    return pm;
}

} // namespace

namespace vx::director {

WebHost WebHost::fromSettings()
{
    const vx::Settings &settings = vx::Settings::current();
    WebHost w;
    w.host = settings.text(QLatin1String(WebHostNameKey)).trimmed();
    if (w.host.isEmpty())
        w.host = QUrl(settings.text(QLatin1String(vx::setting::WebHostUrl)).trimmed()).host();
    if (!w.host.isEmpty())
        w.root = QStringLiteral("https://") + w.host + u'/';
    w.name = settings.text(QLatin1String(WebHostDisplayNameKey), w.host);
    return w;
}

bool isValidDate(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    if (!text.contains(u'-') || text.size() < 10)
        return false;
    const QStringList parts = text.left(10).split(u'-');
    if (parts.size() != 3)
        return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString piece = parts[i];
        if (piece.isEmpty() || piece.trimmed() != piece)
            return false;
        n[i] = piece.toInt(&ok);
        if (!ok)
            return false;
    }
    return n[0] >= 2000 && n[0] <= 2100 && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 && n[2] <= 31;
}

ImageQuery recentImagesQuery(const QString &webHost, const QString &boPhan, const QString &phanLoai)
{
    ImageQuery q;
    q.sql = QStringLiteral("SELECT * FROM taskhistory WHERE HinhAnh IS NOT NULL AND HinhAnh != ''");
    // Without a configured web host "%%" would hide every photo.
    if (!webHost.isEmpty()) {
        q.sql += QStringLiteral(" AND HinhAnh NOT LIKE ?");
        q.args << QString(QStringLiteral("%") + webHost + QStringLiteral("%"));
    }
    if (boPhan != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND BoPhan = ?");
        q.args << boPhan;
    }
    if (phanLoai != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND PhanLoai = ?");
        q.args << phanLoai;
    }
    q.sql += QStringLiteral(" LIMIT 300");
    return q;
}

QList<QVariantMap> imageRecords(const QList<QVariantMap> &rows, const QDateTime &now)
{
    const QString yesterday = now.addSecs(-24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        QVariantMap copy = row;
        if (!isValidDate(copy.value(QStringLiteral("Ngay"))))
            copy.insert(QStringLiteral("Ngay"), yesterday);
        out << copy;
    }
    return out;
}

QList<ImageGroup> groupImages(const QList<QVariantMap> &records)
{
    const QString unknown = QStringLiteral("Unknown");
    QList<ImageGroup> groups;
    QHash<QString, int> index;
    for (const QVariantMap &record : records) {
        const QString key = directorImageText(record, "BoPhan", unknown) + QStringLiteral(" - ")
            + directorImageText(record, "Ngay", unknown);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(groups.size()));
            ImageGroup g;
            g.key = key;
            const QStringList parts = key.split(QStringLiteral(" - "));
            g.department = parts.value(0);
            QString date = parts.size() > 1 ? parts.at(1) : unknown;
            if (date.contains(u'T'))
                date = date.left(date.indexOf(u'T'));
            else if (date.size() >= 10 && date.contains(u'-'))
                date = date.left(10);
            g.date = date;
            groups << g;
        }
        ImageGroup &g = groups[*it];
        const QString user = directorImageText(record, "NguoiDung", unknown);
        auto section = std::find_if(g.sections.begin(), g.sections.end(),
            [&](const ImageSection &s) { return s.user == user; });
        if (section == g.sections.end()) {
            g.sections << ImageSection { user, {} };
            section = g.sections.end() - 1;
        }
        section->records << record;
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const ImageGroup &a, const ImageGroup &b) { return b.key < a.key; });
    return groups;
}

PhotoRequest photoRequestFor(const QString &address, const WebHost &webHost)
{
    PhotoRequest r;
    QString a = address.trimmed();
    const bool host = !webHost.host.isEmpty() && a.contains(webHost.host);
    if (host && !a.startsWith(QLatin1String("http"))) {
        a = QStringLiteral("https://") + a;
        while (!a.isEmpty() && a.back().isSpace())
            a.chop(1);
    }
    r.address = a;
    if (!webHost.host.isEmpty() && a.contains(webHost.host)) {
        r.onWebHost = true;
        r.headers = { { "Referer", webHost.root.toUtf8() },
            { "User-Agent", QByteArray(DirectorBrowserAgent) } };
    }
    return r;
}

vx::ui::NetworkImage *buildNetworkImage(const QString &address, int height, QWidget *parent)
{
    const PhotoRequest request = photoRequestFor(address, WebHost::fromSettings());
    auto *view = new vx::ui::NetworkImage(parent);
    view->setObjectName(QStringLiteral("reportPhoto"));
    view->setMaxHeight(height);
    view->setFit(vx::ui::NetworkImage::Fit::Cover);
    view->setFailureColors(QColor(0xEF, 0x9A, 0x9A), QColor(0xE0, 0xE0, 0xE0));
    view->setProgressColor(QColor(0x9E, 0x9E, 0x9E));
    view->setStyleSheet(QStringLiteral("QWidget#networkImage { background: #EEEEEE; }"));
    QString failure;
    if (request.onWebHost)
        failure = QStringLiteral("Không thể tải ảnh từ ") + WebHost::fromSettings().name;
    view->setFailureText(failure);
    view->setSource(request.address, request.headers, true);
    return view;
}

DirectorImagesTab::DirectorImagesTab(DirectorScreen *screen, QWidget *parent)
    : QScrollArea(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("recentImagesTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("recentImagesPage"));
    page->setStyleSheet(QStringLiteral("#recentImagesPage { background: #F5F5F5; }"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_block = new DirectorFilterBlock(screen, page);
    column->addWidget(m_block);
    column->addWidget(directorImageLabel(QStringLiteral("Hình ảnh gần đây"), 20, true, page));
    m_gridSlot = new QVBoxLayout;
    column->addLayout(m_gridSlot);
    column->addStretch(1);
    setWidget(page);
}

void DirectorImagesTab::refresh()
{
    if (!m_screen)
        return;
    m_block->refresh();
    // The photo area changes only with the images list or its loading state.
    if (m_grid && m_shownGeneration == m_screen->imagesGeneration())
        return;
    m_shownGeneration = m_screen->imagesGeneration();
    delete m_grid;
    m_grid = buildGrid();
    m_gridSlot->addWidget(m_grid);
}

QWidget *DirectorImagesTab::buildGrid()
{
    auto *area = new QWidget(widget());
    area->setObjectName(QStringLiteral("recentImagesGrid"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (m_screen->isLoadingImages()) {
        column->addSpacing(50);
        auto *ring = new vx::ui::BusyRing(32, area);
        ring->setObjectName(QStringLiteral("recentImagesProgress"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addSpacing(50);
        return area;
    }
    const QList<QVariantMap> images = m_screen->recentImages();
    if (images.isEmpty()) {
        column->addSpacing(50);
        auto *empty = directorImageLabel(QStringLiteral("Không có hình ảnh nào"), 16, false, area);
        empty->setObjectName(QStringLiteral("recentImagesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        column->addSpacing(50);
        return area;
    }
    for (const ImageGroup &group : groupImages(images)) {
        auto *header = new QFrame(area);
        header->setObjectName(QStringLiteral("imageGroupHeader"));
        header->setStyleSheet(QStringLiteral(
            "#imageGroupHeader { background: %1; border-radius: 6px; } QLabel { color: white; }")
                                  .arg(DirectorImagesBlue.name()));
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 12, 8);
        auto *icon = vx::ui::plainLabel({}, header);
        icon->setPixmap(
            vx::manager::glyphIcon(vx::manager::Glyph::Building, Qt::white, 20).pixmap(20, 20));
        row->addWidget(icon);
        auto *department = directorImageLabel(group.department, 15, true, header);
        department->setObjectName(QStringLiteral("imageGroupDepartment"));
        row->addWidget(department, 1);
        auto *date = directorImageLabel(group.date, 13, false, header);
        date->setObjectName(QStringLiteral("imageGroupDate"));
        row->addWidget(date);
        column->addWidget(header);
        for (const ImageSection &section : group.sections) {
            auto *line = new QWidget(area);
            line->setObjectName(QStringLiteral("imageUserSection"));
            auto *lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(4, 4, 4, 0);
            auto *person = vx::ui::plainLabel({}, line);
            person->setPixmap(directorPersonIcon(18));
            lineRow->addWidget(person);
            auto *user = directorImageLabel(section.user, 14, true, line);
            user->setObjectName(QStringLiteral("imageUserName"));
            lineRow->addWidget(user, 1);
            auto *count = directorImageLabel(
                QString::number(section.records.size()) + QStringLiteral(" ảnh"), 12, false, line);
            count->setObjectName(QStringLiteral("imageUserCount"));
            count->setStyleSheet(QStringLiteral("color: #757575;"));
            lineRow->addWidget(count);
            column->addWidget(line);

            column->addWidget(new PhotoStripView(m_screen, section.records, area));
        }
        auto *divider = new QFrame(area);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(32);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
    }
    return area;
}

} // namespace vx::director
