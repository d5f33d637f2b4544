#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "data/models/reports_models.h"

class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace vx::supervision {

// A downloaded photo object as a record. One without UID is keyed by the
// current time in milliseconds, each such photo by a later one.
std::optional<vx::data::HinhAnhZaloModel> photoFromServer(const QVariantMap &object);

struct PhotoDay {
    QString day; // "yyyy-MM-dd" or "Unknown Date"
    QList<vx::data::HinhAnhZaloModel> photos; // newest first, undated last
};
struct PhotoProject {
    QString name; // BoPhan or "Unknown"
    QList<PhotoDay> days; // descending text order
};
// Projects in ascending name order, each with its days.
QList<PhotoProject> groupPhotos(const QList<vx::data::HinhAnhZaloModel> &records);

} // namespace vx::supervision

// The site photos of the supervisor's projects, grouped by project and day;
// each photo is labelled with an area and an importance mark.
class ProjectImageScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectImageScreen(QString user, QWidget *parent = nullptr);
    QString user() const { return m_user; }

    bool isLoading() const { return m_loading; }
    bool isSyncing() const { return m_syncing; }
    QList<vx::data::HinhAnhZaloModel> records() const { return m_records; }
    QList<vx::supervision::PhotoProject> groups() const { return m_groups; }
    QToolButton *syncButton() const { return m_syncButton; }

    QCoro::Task<> loadData();
    QCoro::Task<> syncImagesFromServer();
    QCoro::Task<> updateImageRecord(vx::data::HinhAnhZaloModel record);

Q_SIGNALS:
    void loaded();
    void synced();
    void updated(bool ok);

private:
    QCoro::Task<> start();
    void showGroups();
    void setSyncing(bool on);

    QString m_user;
    bool m_loading = true;
    bool m_syncing = false;
    QList<vx::data::HinhAnhZaloModel> m_records;
    QList<vx::supervision::PhotoProject> m_groups;

    QToolButton *m_syncButton = nullptr;
    QStackedLayout *m_stack = nullptr;
    QVBoxLayout *m_sections = nullptr;
};

// One photo's card: the picture, the time, the importance switch and the area.
class PhotoCard final : public QFrame {
    Q_OBJECT
public:
    explicit PhotoCard(vx::data::HinhAnhZaloModel record, QWidget *parent = nullptr);

    vx::data::HinhAnhZaloModel edited() const { return m_copy; }
    QColor background() const { return m_background; }
    void setImportant(bool on);
    void setArea(const QString &text);

Q_SIGNALS:
    void updateRequested(const vx::data::HinhAnhZaloModel &record);

private:
    void applyBackground(const QColor &color);

    vx::data::HinhAnhZaloModel m_copy;
    QColor m_background;
    class QCheckBox *m_switch = nullptr;
    class QLabel *m_switchText = nullptr;
    class QLineEdit *m_area = nullptr;
    class QLabel *m_counter = nullptr;
};
