#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "data/models/reports_models.h"
#include "projects/card_list.h"

class QLineEdit;
class QStackedLayout;
class QToolButton;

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

class PaintedPhotos;

// The review's one list: a foldable header per project and per day (all
// folded at first) and a painted card per photo of an open day. A card's
// switch, area and "Cập nhật" are painted hit areas; the area is typed in
// one shared line edit opened over the tapped card. Each card keeps its own
// edited copy until the next setGroups.
class PhotoReviewView final : public vx::projects::PaintedRowsView {
    Q_OBJECT
public:
    enum class Kind { Project, Day, Card };
    struct Row {
        Kind kind;
        int project;
        int day = -1;
        int photo = -1; // the photo's place in the day
    };

    explicit PhotoReviewView(QWidget *parent = nullptr);
    void setGroups(QList<PhotoProject> groups);

    const Row &row(int row) const { return m_rows.at(row); }
    // The shown row of a photo, or -1 while its day or project is folded.
    int rowOf(int project, int day, int photo) const;
    bool isOpen(int row) const;
    // Folds or unfolds a header row.
    void toggle(int row);
    // Unfolds every project and day at once.
    void openAll();

    // A card's edited copy and its colour.
    vx::data::HinhAnhZaloModel edited(int row) const;
    QColor background(int row) const;
    void setImportant(int row, bool on);
    // Opens the shared editor over the card's area.
    void editArea(int row);
    QLineEdit *areaEditor() const { return m_editor; }
    // A card whose write runs paints its button disabled and takes no press.
    void setWriting(int project, int day, int photo, bool on);
    bool isWriting(int row) const;
    // Bumped by every setGroups: a write that ends after it marks nothing.
    int generation() const { return m_generation; }
    const PaintedPhotos *photos() const { return m_photos; }

Q_SIGNALS:
    void updateRequested(int project, int day, int photo, const vx::data::HinhAnhZaloModel &edited);

protected:
    void updateGeometries() override;
    void changeEvent(QEvent *event) override;

private:
    struct Edit {
        vx::data::HinhAnhZaloModel copy;
        QColor background;
    };
    struct CardShape {
        int width = -1;
        int height = 0;
        QRect photo, toggle, area, button;
    };
    int key(const Row &r) const { return m_base.at(r.project).at(r.day) + r.photo; }
    const vx::data::HinhAnhZaloModel &record(const Row &r) const;
    Edit editOf(const Row &r) const;
    Edit &editFor(const Row &r);
    void rebuildRows();
    int heightOf(int row, int width) const;
    int headerHeight(const Row &r) const;
    // The row's drawn part inside its slot: the slot less the gaps around it.
    QRect partOf(int row, const QRect &slot) const;
    const CardShape &shapeAt(int width) const;
    void paintRowAt(QPainter &p, int row, const QRect &slot);
    void dress(const Row &r) const;
    QList<Area> areasOf(int row, const QRect &slot) const;
    void onTap(int row, const QString &area);
    void placeEditor();
    void dropEditor();

    QList<PhotoProject> m_groups;
    QList<QList<int>> m_base;
    QList<bool> m_projectOpen;
    QList<QList<bool>> m_dayOpen;
    QList<Row> m_rows;
    QHash<int, int> m_rowOfKey;
    QHash<int, Edit> m_edits;
    QHash<int, bool> m_writing;
    int m_generation = 0;
    int m_editKey = -1;

    QToolButton *m_projectStamp;
    QToolButton *m_dayStamp;
    class PhotoCardStamp *m_card;
    QLineEdit *m_editor;
    PaintedPhotos *m_photos;
    QPixmap m_sheet;
    mutable CardShape m_shape;
    mutable int m_projectHeight = -1;
    mutable int m_dayHeight = -1;
};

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
    vx::supervision::PhotoReviewView *list() const { return m_view; }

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
    QCoro::Task<> sendCard(int project, int day, int photo, vx::data::HinhAnhZaloModel record);

    QString m_user;
    bool m_loading = true;
    bool m_syncing = false;
    QList<vx::data::HinhAnhZaloModel> m_records;
    QList<vx::supervision::PhotoProject> m_groups;

    QToolButton *m_syncButton = nullptr;
    QStackedLayout *m_stack = nullptr;
    vx::supervision::PhotoReviewView *m_view = nullptr;
};
