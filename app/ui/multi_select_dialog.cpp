#include "ui/multi_select_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/navigator.h"
#include "ui/plain_label.h"

namespace vx::ui {

MultiSelectDialog::MultiSelectDialog(
    const QString &title, QStringList options, QStringList current, QWidget *parent)
    : BarrierDialog(parent)
    , m_options(std::move(options))
    , m_choice(std::move(current))
{
    setObjectName(QStringLiteral("MultiSelectDialog"));
    setWindowTitle(title);
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);
    auto *heading = plainLabel(title, this);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);

    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Chọn tất cả"), this);
    auto *none = new QPushButton(QStringLiteral("Bỏ chọn tất cả"), this);
    for (QPushButton *b : { all, none }) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: #1E88E5; border: none; font-size: 14px; }"));
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addLayout(row);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setSpacing(2);
    for (const QString &option : m_options) {
        auto *box = new QCheckBox(option, list);
        connect(box, &QCheckBox::clicked, this, [this, option](bool ticked) {
            m_choice.removeAll(option);
            if (ticked)
                m_choice.append(option);
            sync();
        });
        listLayout->addWidget(box);
        m_boxes.append(box);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("multiSelectCancel"));
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("multiSelectConfirm"));
    m_confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);

    connect(all, &QPushButton::clicked, this, [this] { setChoice(m_options); });
    connect(none, &QPushButton::clicked, this, [this] { setChoice({}); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        Q_EMIT confirmed(m_choice);
        accept();
    });
    sync();
}

void MultiSelectDialog::setChoice(QStringList choice)
{
    m_choice = std::move(choice);
    sync();
}

QCheckBox *MultiSelectDialog::optionBox(const QString &option) const
{
    const qsizetype i = m_options.indexOf(option);
    return i < 0 ? nullptr : m_boxes.at(i);
}

void MultiSelectDialog::sync()
{
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(m_choice.contains(m_options[i]));
    m_confirm->setText(QStringLiteral("Xác nhận (%1)").arg(m_choice.size()));
}

QCoro::Task<std::optional<QStringList>> MultiSelectDialog::choose(
    QWidget *over, QString title, QStringList options, QStringList current)
{
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return std::nullopt;
    auto picked = std::make_shared<std::optional<QStringList>>();
    auto *dialog = new MultiSelectDialog(title, std::move(options), std::move(current));
    connect(dialog, &MultiSelectDialog::confirmed, dialog,
        [picked](const QStringList &choice) { *picked = choice; });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *picked;
}

} // namespace vx::ui
