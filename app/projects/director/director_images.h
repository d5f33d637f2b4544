#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "ui/image_loader.h"

class DirectorScreen;
class QVBoxLayout;

namespace vx::director {

class DirectorFilterBlock;

// The outside web host that also serves some report photos: its host name
// (setting, else web_host_url's host), root address and display name.
struct WebHost {
    QString host;
    QString root;
    QString name;
    static WebHost fromSettings();
};
inline constexpr auto WebHostNameKey = "web_host_name";
// Setting: the name shown when one of the web host's photos cannot be loaded.
inline constexpr auto WebHostDisplayNameKey = "web_host_display_name";

// A stored report day: "yyyy-mm-dd…" with a year 2000..2100, a month 1..12
// and a day 1..31 (the month's length is not checked).
bool isValidDate(const QVariant &value);

// The photos query: rows with a photo that is not on the web host, of the
// department and topic ("Tất cả": no condition), at most 300, table order.
struct ImageQuery {
    QString sql;
    QVariantList args;
};
ImageQuery recentImagesQuery(
    const QString &webHost, const QString &boPhan, const QString &phanLoai);

// Copies of the rows; a missing or invalid "Ngay" becomes yesterday's day.
QList<QVariantMap> imageRecords(const QList<QVariantMap> &rows, const QDateTime &now);

struct ImageSection {
    QString user;
    QList<QVariantMap> records;
};
struct ImageGroup {
    QString key; // "BoPhan - Ngay"
    QString department; // header labels, from the key
    QString date;
    QList<ImageSection> sections;
};
// Groups by department and day, latest key first; sections per user in
// order of first appearance.
QList<ImageGroup> groupImages(const QList<QVariantMap> &records);

// How one photo is requested: the web host's photos get the https prefix,
// its Referer and a browser User-Agent.
struct PhotoRequest {
    QString address;
    vx::ui::ImageLoader::Headers headers;
    bool onWebHost = false;
};
PhotoRequest photoRequestFor(const QString &address, const WebHost &webHost);

// One photo through the cached loader, cropped to fill its box; the failure
// box (and the web host's name for its photos) when it cannot be loaded.
vx::ui::NetworkImage *buildNetworkImage(const QString &address, int height, QWidget *parent);

// "Hình ảnh gần đây": the filters and overview, then the photos grouped by
// department and day.
class DirectorImagesTab final : public QScrollArea {
    Q_OBJECT
public:
    explicit DirectorImagesTab(DirectorScreen *screen, QWidget *parent = nullptr);
    void refresh();

    DirectorFilterBlock *filterBlock() const { return m_block; }
    QWidget *grid() const { return m_grid; }

private:
    QWidget *buildGrid();

    QPointer<DirectorScreen> m_screen;
    DirectorFilterBlock *m_block;
    QVBoxLayout *m_gridSlot;
    QWidget *m_grid = nullptr;
    int m_shownGeneration = -1;
};

} // namespace vx::director
