#include "ui/share_chip_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/detach.h"
#include "ui/multi_select_dialog.h"
#include "ui/plain_label.h"

namespace vx::ui {
namespace {

// Chips laid out in rows that wrap at the holder's width.
class ShareChipFlow final : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return { 200, heightForWidth(width() > 0 ? width() : 400) }; }
    QSize minimumSizeHint() const override { return { 0, heightForWidth(width()) }; }
    void relayout()
    {
        updateGeometry();
        place(width(), true);
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int width, bool move) const
    {
        int x = 0, y = 0, rowHeight = 0;
        for (QObject *o : children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isHidden())
                continue;
            const QSize s = w->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += rowHeight + 6;
                rowHeight = 0;
            }
            if (move)
                w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 6;
            rowHeight = std::max(rowHeight, s.height());
        }
        return rowHeight > 0 ? y + rowHeight : 0;
    }
};

QIcon shareChipCloseIcon(const QColor &color)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
    return QIcon(pm);
}

} // namespace

ShareChipField::ShareChipField(
    QString title, QString buttonText, QString clearToolTip, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("shareChipField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    auto *field = new QWidget(this);
    field->setObjectName(QStringLiteral("shareChipBox"));
    field->setAttribute(Qt::WA_StyledBackground, true);
    field->setStyleSheet(QStringLiteral(
        "#shareChipBox { border: 1px solid #BDBDBD; border-radius: 8px; background: white; }"));
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(12, 4, 4, 4);
    auto *heading = plainLabel(m_title, field);
    QFont f = heading->font();
    f.setPixelSize(14);
    heading->setFont(f);
    m_choose = new QPushButton(buttonText, field);
    m_choose->setObjectName(QStringLiteral("shareChoose"));
    m_choose->setCursor(Qt::PointingHandCursor);
    m_choose->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; font-size: 14px; padding: 6px 8px; }"));
    fieldLayout->addWidget(heading);
    fieldLayout->addStretch(1);
    fieldLayout->addWidget(m_choose);
    row->addWidget(field, 1);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("shareClear"));
    m_clear->setToolTip(clearToolTip);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(shareChipCloseIcon(QColor(0xE5, 0x39, 0x35)));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_clear);
    column->addLayout(row);

    m_chips = new ShareChipFlow(this);
    m_chips->setObjectName(QStringLiteral("shareChips"));
    column->addWidget(m_chips);

    connect(m_choose, &QPushButton::clicked, this, [this] { vx::detach(choose()); });
    connect(m_clear, &QToolButton::clicked, this, [this] { change({}); });
}

void ShareChipField::setOptions(QStringList options)
{
    m_options = std::move(options);
}

void ShareChipField::setSelection(QStringList selection)
{
    m_selection = std::move(selection);
    rebuildChips();
}

QToolButton *ShareChipField::chip(const QString &name) const
{
    for (QToolButton *b : m_chipButtons)
        if (b->property("name").toString() == name)
            return b;
    return nullptr;
}

QCoro::Task<> ShareChipField::choose()
{
    QPointer<ShareChipField> self(this);
    QString title = m_dialogTitle.isEmpty() ? m_title : m_dialogTitle;
    QStringList options = m_options;
    QStringList current = m_selection;
    const std::optional<QStringList> picked
        = co_await MultiSelectDialog::choose(this, title, options, current);
    if (!self || !picked)
        co_return;
    change(*picked);
}

void ShareChipField::change(QStringList selection)
{
    m_selection = std::move(selection);
    rebuildChips();
    Q_EMIT selectionChanged(m_selection);
}

void ShareChipField::rebuildChips()
{
    // A chip's own click may lead here: drop the old ones later.
    for (QToolButton *b : std::as_const(m_chipButtons)) {
        b->hide();
        b->deleteLater();
    }
    m_chipButtons.clear();
    for (const QString &name : std::as_const(m_selection)) {
        auto *chip = new QToolButton(m_chips);
        chip->setObjectName(QStringLiteral("shareChip"));
        chip->setProperty("name", name);
        chip->setText(name);
        chip->setIcon(shareChipCloseIcon(QColor(0x61, 0x61, 0x61)));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral(
            "QToolButton { background: #E3F2FD; color: #1565C0; border: none; border-radius: 14px;"
            " padding: 4px 10px; font-size: 13px; }"));
        chip->show();
        connect(chip, &QToolButton::clicked, this, [this, name] {
            QStringList rest = m_selection;
            rest.removeAll(name);
            change(rest);
        });
        m_chipButtons.append(chip);
    }
    static_cast<ShareChipFlow *>(m_chips)->relayout();
}

} // namespace vx::ui
