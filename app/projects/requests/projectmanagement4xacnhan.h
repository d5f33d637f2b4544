#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "data/models/requests_models.h"

class QDialog;
class QWidget;

namespace vx {
class Navigator;
}

namespace vx::requests {

// The administrator's confirmation of a waiting request: cancel it, or
// confirm it with instructions and an assignment (a group, chosen workers
// with their jobs, or no one in particular), sent to the backend as whole
// records. Opens the first dialog over `context` and returns at once; works
// on copies of `request` and writes nothing locally.
void showConfirmationDialog(QWidget *context, const BriskoYeuCauModel &request);

// Job id to worker, in the order the ids first came.
struct AssignmentTable {
    QStringList ids;
    QHash<QString, QString> worker;
    void set(const QString &id, const QString &name)
    {
        if (!worker.contains(id))
            ids << id;
        worker.insert(id, name);
    }
};

// Two steps of the chain, built but not shown: the tick list of technical
// workers (ticks change `choice`; "Tiếp tục" with none ticked warns through
// `nav`) and the job cards with the worker of each (choices change `table`).
// They close with the chain's answers.
QDialog *workersDialog(QPointer<Navigator> nav, const QList<BriskoTaiKhoanModel> &workers,
    std::shared_ptr<QStringList> choice);
QDialog *assignmentDialog(const QList<BriskoCongViecModel> &jobs, const QStringList &chosen,
    std::shared_ptr<AssignmentTable> table);

} // namespace vx::requests
