#include "projects/orders/uniform_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "core/navigator.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

void vx::uniforms::TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

QLabel *vx::uniforms::uniformLabel(
    const QString &text, QWidget *parent, int pixelSize, bool bold, std::optional<QColor> colour)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    if (colour)
        label->setStyleSheet(QStringLiteral("color:%1;").arg(colour->name()));
    return label;
}

void vx::uniforms::setButtonBusy(QPushButton *button, bool busy, const QString &text)
{
    auto *ring = button->findChild<vx::ui::BusyRing *>(QStringLiteral("saveBusyRing"));
    if (busy && !ring) {
        ring = new vx::ui::BusyRing(18, button);
        ring->setObjectName(QStringLiteral("saveBusyRing"));
        ring->setColor(Qt::white);
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ring, 0, Qt::AlignCenter);
    }
    if (ring)
        ring->setVisible(busy);
    button->setEnabled(!busy);
    button->setText(busy ? QString() : text);
}

void vx::uniforms::uniformNotice(
    const QWidget *from, const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

#include <QComboBox>
#include <QStyle>
#include <algorithm>

#include "core/clock.h"
#include "projects/orders/uniform_store.h"
#include "ui/date_picker.h"

QCoro::Task<std::optional<QDate>> vx::uniforms::pickReceiveDate(
    QWidget *over, std::optional<QDate> chosen)
{
    const QDate today = vx::Clock::current().now().date();
    const DateWindow window = receiveDateWindow(today);
    // A stored date outside the window opens the picker at its nearest end.
    const QDate initial = std::clamp(chosen.value_or(today), window.first, window.last);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(over, window.first, window.last, initial);
    co_return picked;
}

QPushButton *vx::uniforms::receiveDateField(QWidget *parent)
{
    auto *field = new QPushButton(parent);
    field->setObjectName(QStringLiteral("receiveField"));
    field->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    field->setLayoutDirection(Qt::RightToLeft);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;padding:6px 10px;border:1px solid #9E9E9E;"
                       "border-radius:4px;background:white;font-size:14px;}"));
    showReceiveDate(field, std::nullopt);
    return field;
}

void vx::uniforms::showReceiveDate(QPushButton *field, std::optional<QDate> day)
{
    field->setText(day ? day->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
}

QComboBox *vx::uniforms::kindDropdown(QWidget *parent, const QString &current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("kindBox"));
    box->setMinimumHeight(36);
    box->setPlaceholderText(QStringLiteral("Phân loại"));
    box->addItems(orderKinds());
    box->setCurrentIndex(int(orderKinds().indexOf(current)));
    return box;
}
