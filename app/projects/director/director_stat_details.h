#pragma once

#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "ui/barrier_dialog.h"

class DirectorScreen;
class QToolButton;

namespace vx::projects {
class PaintedRowsView;
}

namespace vx::director {

// What lies behind one overview card, taken from the records list at the tap.
struct StatDetails {
    QString heading;
    bool departments = false; // rows are {"BoPhan", "Count"}
    QList<QVariantMap> rows;
};
StatDetails statDetailsFor(const QString &cardTitle, const QList<QVariantMap> &records);

// The texts of a report row of the details list, fallbacks applied: the
// folded card (title, department, code line, time line) and the rest shown
// once it unfolds.
struct StatRecordTexts {
    QString title;
    QString department;
    QString code; // "Mã: …", kept to one line
    QString time; // empty when the day or the time is missing
    QString codeBox;
    QString content;
    QString reporter;
    std::optional<QString> solution;
    QString photo; // empty: the document icon and no "Xem hình ảnh"
};
StatRecordTexts statRecordTexts(const QVariantMap &record);

// The modal list of one card's details, painted rows of one list: a
// department row picks its department; a report folds and unfolds on a tap
// and, unfolded with a photo, offers the painted "Xem hình ảnh". Thumbnails
// are fetched when their row is first painted. A tap outside it closes it
// like its close button.
class DirectorStatDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    // The painted button of an unfolded report with a photo.
    static inline const QString PhotoArea = QStringLiteral("photo");

    DirectorStatDialog(DirectorScreen *screen, StatDetails details, const QColor &colour,
        QWidget *parent = nullptr);

    QString heading() const { return m_details.heading; }
    const QList<QVariantMap> &rows() const { return m_details.rows; }
    QToolButton *closeButton() const { return m_close; }
    // The rows' list; none when there is nothing to list.
    vx::projects::PaintedRowsView *list() const { return m_list; }
    bool isUnfolded(int row) const;
    void toggle(int row);
    // Thumbnails asked for so far (rows painted with a photo).
    int thumbnailsRequested() const { return m_requested; }

private:
    enum class ThumbState : char { Empty, Loading, Loaded, Failed };
    struct Thumb {
        ThumbState state = ThumbState::Empty;
        QImage image;
    };

    void act(int row, const QString &area);
    int heightOf(int row, int width);
    // The height of `row` when none of its texts wraps, from which of its
    // parts it has: what heightOf gives whenever each text fits its line.
    int oneLineHeightOf(int row);
    // Lays out (and with a painter, draws) report `row` in `card`; gives its
    // height and where its photo button lies.
    int drawRecord(QPainter *p, int row, const QRect &card, QRect *photoButton);
    int drawDepartment(QPainter *p, int row, const QRect &card);
    void requestThumb(int row);
    QCoro::Task<> fetchThumb(int row, QString address);

    QPointer<DirectorScreen> m_screen;
    StatDetails m_details;
    QColor m_colour;
    QPixmap m_documentIcon;
    QToolButton *m_close;
    vx::projects::PaintedRowsView *m_list = nullptr;
    std::vector<char> m_unfolded;
    std::vector<int> m_heights;
    int m_heightsWidth = -1;
    // Which parts each report has (StatShape bits), read when first needed.
    std::vector<char> m_shapes;
    // The one-line heights of the rows' fonts and the photo button's height.
    struct LineHeights {
        int title = 0, small = 0, text = 0, caption = 0, name = 0, button = 0;
    } m_lineHeights;
    std::vector<Thumb> m_thumbs;
    int m_requested = 0;
};

} // namespace vx::director
