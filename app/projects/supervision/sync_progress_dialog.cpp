/*
 * Builds a small dialog with an endless progress bar, a step counter and a title, laid out from
 * top to bottom. The texts are fixed in the constructor, so another step needs another dialog; the
 * two getters read back what the labels show.
 */
#include "projects/supervision/sync_progress_dialog.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SyncProgressDialog::SyncProgressDialog(
    const QString &title, int total, int current, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("syncProgressDialog"));
    setDismissible(false);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto *spinner = new QProgressBar(this);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, which moves without a
    // known end.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(6);
    layout->addWidget(spinner);

    // Step 2 of 5 reads "Bước 2/5".
    m_counter = vx::ui::plainLabel(QStringLiteral("Bước %1/%2").arg(current).arg(total), this);
    m_counter->setObjectName(QStringLiteral("syncCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    QFont counterFont = m_counter->font();
    counterFont.setPixelSize(16);
    counterFont.setBold(true);
    m_counter->setFont(counterFont);
    layout->addWidget(m_counter);

    m_title = vx::ui::plainLabel(title, this);
    m_title->setObjectName(QStringLiteral("syncTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(14);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);
    setMinimumWidth(280);
}

QString SyncProgressDialog::counterText() const
{
    return m_counter->text();
}
QString SyncProgressDialog::titleText() const
{
    return m_title->text();
}
