#pragma once

// One user's photos in the recent-images tab: a horizontal strip of painted
// cards (photo, position, time, "Lưu", "AI") of one model. A photo is
// fetched only once its card is first painted, so a long strip neither makes
// a widget per photo nor asks for photos nobody scrolled to.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QVariantMap>

#include "projects/planning/tap_gate.h"
#include "ui/image_loader.h"

class DirectorScreen;

namespace vx::director {

class PhotoStripModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };
    struct Photo {
        QVariantMap record;
        QString address;
        QString place;
        QString time;
        State state = State::Empty;
        // The photo cropped to its box, kept instead of the full picture.
        QImage thumbnail = {};
    };

    explicit PhotoStripModel(const QList<QVariantMap> &records, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Photo &photo(int row) const { return m_photos.at(row); }
    // The text over a photo that cannot be loaded (the web host's name for its photos).
    QString failureText(int row) const;

    // Starts fetching the photo of `row` unless it has been asked for.
    void request(int row);
    int requested() const { return m_requested; }
    int loaded() const;

private:
    QCoro::Task<> fetch(int row);

    QList<Photo> m_photos;
    int m_requested = 0;
};

class PhotoStripView final : public QListView {
    Q_OBJECT
public:
    enum Area { None, PhotoArea, SaveArea, AiArea };
    static constexpr int CardWidth = 150, CardHeight = 172, PhotoHeight = 96, Gap = 8;

    PhotoStripView(DirectorScreen *screen, const QList<QVariantMap> &records, QWidget *parent = nullptr);
    PhotoStripModel *photos() const { return m_model; }
    // Where `area` of card `row` is drawn, in the viewport's coordinates.
    QRect areaRect(int row, Area area) const;
    Area areaAt(const QPoint &pos, int *row = nullptr) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void act(int row, Area area);

    QPointer<DirectorScreen> m_screen;
    PhotoStripModel *m_model;
    vx::planning::TapGate m_taps;
};

} // namespace vx::director
