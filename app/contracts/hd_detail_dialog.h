#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "data/models/contracts_models.h"
#include "ui/barrier_dialog.h"

namespace vx::contracts {

struct ContractDetailSection {
    QString title;
    QList<std::pair<QString, QString>> rows; // label, shown value
};

// Every figure of a contract month, grouped as the detail dialog shows them;
// the system section only for a record with a uid.
QList<ContractDetailSection> contractDetailSections(const LinkHopDongModel &contract);

} // namespace vx::contracts

// The read-only details of one contract month. A tap outside closes it; the
// edit button (only for a contract the user may edit) closes it and asks for
// the editor.
class HDContractDetailDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    HDContractDetailDialog(LinkHopDongModel contract, bool editable, QWidget *parent = nullptr);

    const LinkHopDongModel &contract() const { return m_contract; }

Q_SIGNALS:
    void editRequested(const LinkHopDongModel &contract);

protected:
    void showEvent(QShowEvent *event) override;

private:
    LinkHopDongModel m_contract;
};
