/*
 * Shows a list of positions as tickable rows and reports the ticks a user makes. The rows live in
 * one item model, which is the only store of names and ticks; lookups walk it and compare text.
 * Clicks and the space key both go through toggle(), whose change comes back from the model as
 * itemChanged and leaves as toggled(). Changes made by code raise m_quiet around the same path so
 * that no signal goes out.
 */
#include "projects/supervision/support_check_list.h"

#include <QKeyEvent>
#include <QStandardItemModel>

namespace vx::supervision {

SupportCheckList::SupportCheckList(QWidget *parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("supportOptions"));
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSpacing(2);
    // itemChanged arrives synchronously inside setCheckState(), so a plain flag raised around the
    // call is enough to hold the report back.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_quiet)
            Q_EMIT toggled(item->text(), item->checkState() == Qt::Checked);
    });
    // A tap anywhere on the row ticks it, its box included (the items are
    // not user-checkable, so the delegate does not tick them a second time).
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { toggle(index); });
}

void SupportCheckList::setPositions(const QStringList &positions, const QStringList &ticked)
{
    m_quiet = true;
    m_model->clear();
    for (const QString &position : positions) {
        auto *item = new QStandardItem(position);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Names in `ticked` that are not among `positions` get no row and are dropped.
        item->setCheckState(ticked.contains(position) ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(item);
    }
    m_quiet = false;
}

void SupportCheckList::toggle(const QModelIndex &index)
{
    // An invalid index yields no item, and the call then does nothing.
    if (QStandardItem *item = m_model->itemFromIndex(index))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void SupportCheckList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        toggle(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

QStringList SupportCheckList::positions() const
{
    QStringList out;
    for (int r = 0; r < m_model->rowCount(); ++r)
        out << m_model->item(r)->text();
    return out;
}

bool SupportCheckList::isTicked(const QString &position) const
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r)->text() == position)
            return m_model->item(r)->checkState() == Qt::Checked;
    return false;
}

void SupportCheckList::setTicked(const QString &position, bool ticked)
{
    m_quiet = true;
    // The loop does not stop at the first match, so rows with equal names are all set, while
    // isTicked() answers from the first one.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r)->text() == position)
            m_model->item(r)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_quiet = false;
}

QRect SupportCheckList::rowRect(const QString &position) const
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r)->text() == position)
            return visualRect(m_model->index(r, 0));
    return {};
}

} // namespace vx::supervision
