#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "projects/card_list.h"
#include "projects/supervision/supervision_photo.h"

class QStackedLayout;

namespace vx::supervision {

// The report cards, painted; a report's photo is fetched when its card is
// first drawn and kept for the life of the list.
class TaskHistoryView final : public vx::projects::PaintedRowsView {
public:
    struct Entry {
        QString result; // the result mark
        QString detail; // bold, when not empty
        QString detail2; // under it, when neither empty nor "null"
        QString when; // "dd/MM/yyyy HH:mm"
        QString place; // "Vị trí: …"
        QString category; // "Phân loại: …", or empty
        QString picture; // the photo's address, or empty
    };
    enum class Photo { None, Loading, Loaded, Failed };

    explicit TaskHistoryView(QWidget *parent = nullptr);
    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }
    // The state of row `row`'s photo as last drawn (None before it was drawn or without one).
    Photo photoState(int row) const;
    // Where the photo of `row` is drawn, in the viewport.
    QRect photoRect(int row) const;

    static constexpr int PhotoHeight = 200;

private:
    int heightOf(int row, int width) const;
    void paintEntry(QPainter &p, int row, const QRect &rect);

    QList<Entry> m_entries;
    PaintedPhotos *m_photos;
};

} // namespace vx::supervision

// The reports the signed-in user filed for one project, from the local table.
class TaskHistoryTab final : public QWidget {
    Q_OBJECT
public:
    explicit TaskHistoryTab(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

    bool isLoading() const { return m_isLoading; }
    QList<QVariantMap> records() const { return m_records; }
    vx::supervision::TaskHistoryView *list() const { return m_view; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> loadTaskHistory();
    void showRecords();

    QString m_boPhan;
    QList<QVariantMap> m_records;
    bool m_isLoading = false;
    QStackedLayout *m_stack = nullptr;
    vx::supervision::TaskHistoryView *m_view = nullptr;
};
