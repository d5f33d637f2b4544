#pragma once

// The dialogs of a worker's start and finish: the code scanner, the manual
// code entry, the rating and the waiting dialogs the user cannot dismiss.

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/navigator.h"
#include "ui/barrier_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace vx::requests {

// The camera (or picture) scanner in a 300 by 300 box with a close button;
// the first code it reads. Empty text when it closed without one.
QCoro::Task<QString> scanWorkerCode(QPointer<Navigator> nav);
// "Nhập mã QR": the field's text as typed; empty text on "Hủy" or outside.
QCoro::Task<QString> askManualWorkerCode(QPointer<Navigator> nav);

struct WorkerRating {
    int rating = 5;
    QString description;
};

// "Đánh giá công việc": five stars, 5 at first, and the description.
class WorkerRatingDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    explicit WorkerRatingDialog(QWidget *parent = nullptr);

    int rating() const { return m_rating; }
    void setRating(int rating);
    QString description() const;
    QList<QToolButton *> stars() const { return m_stars; }
    // Whether star n (1 to 5) is drawn amber.
    bool isLit(int star) const { return star <= m_rating; }

private:
    void paintStars();

    int m_rating = 5;
    QList<QToolButton *> m_stars;
    QPlainTextEdit *m_description;
};

// The rating and description, or none when the user cancelled.
QCoro::Task<std::optional<WorkerRating>> askWorkerRating(QPointer<Navigator> nav);

// A waiting dialog with `text` that only the code closes.
RouteHandle showWorkerProgress(Navigator *nav, const QString &text);
void closeWorkerProgress(const QPointer<Navigator> &nav, RouteHandle route);

} // namespace vx::requests
