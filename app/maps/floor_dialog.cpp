/*
 * Shows the form for adding or changing a floor and turns its texts into a FloorInput. The
 * constructor builds the fields and hangs a hidden error label on them as the property
 * "errorLabel"; tryConfirm fills these labels from the check functions and emits confirmed when
 * none has a message. The checks and the final conversion share parseFieldNumber, so a text that
 * passed a check also converts. The picture box is drawn from two pieces of state, m_picked and
 * m_keepCurrent: pickImage sets the first, the remove button clears the second, and both call
 * showImageBox afterwards.
 */
#include "core/dialog_hold.h"
#include "maps/floor_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "data/record_rules.h"
#include "maps/map_geometry.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "platform/file_picker.h"
#include "platform/registry.h"
#include "ui/remote_image.h"
#include "ui/plain_label.h"
#include "ui/number_field.h"

namespace vx::maps {

// Missing measures keep the defaults of 100, and the offset bound is the smallest of length,
// height and cap. A 30 x 80 map with cap 50 gives 30; with no map the add cap gives 50 and the
// edit cap, 1550, gives 100.
FloorLimits FloorLimits::of(const std::optional<data::MapListModel> &map, double cap)
{
    FloorLimits l;
    if (map && map->chieuDaiMet)
        l.maxLength = *map->chieuDaiMet;
    if (map && map->chieuCaoMet)
        l.maxHeight = *map->chieuCaoMet;
    l.offsetBound = std::min({ l.maxLength, l.maxHeight, cap });
    return l;
}

std::optional<double> parseFieldNumber(const QString &text)
{
    const auto d = data::value::parseDecimal(text);
    // A NaN would pass the range checks of both callers, since comparisons with it are false.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return d;
}

// The tests run from the broadest to the narrowest so that the message fits its cause. The maximum
// itself passes: with 100, "100" is accepted, "100.5" is told the maximum and "0" is told to be
// above 0.
QString checkFloorSize(const QString &text, double maximum)
{
    if (text.isEmpty())
        return QStringLiteral("Yêu cầu");
    const auto d = parseFieldNumber(text);
    if (!d)
        return QStringLiteral("Số không hợp lệ");
    if (*d <= 0)
        return QStringLiteral("Phải > 0");
    if (*d > maximum)
        return QStringLiteral("Tối đa ") + sizeText(maximum) + QStringLiteral("m");
    return {};
}

// Both ends belong to the range and 0 passes: with bound 50, "-50" is accepted and "50.5" gets the
// range as its message.
QString checkFloorOffset(const QString &text, double bound)
{
    if (text.isEmpty())
        return QStringLiteral("Yêu cầu");
    const auto d = parseFieldNumber(text);
    if (!d)
        return QStringLiteral("Số không hợp lệ");
    if (*d < -bound || *d > bound)
        return QStringLiteral("Từ -") + sizeText(bound) + QStringLiteral(" đến ") + sizeText(bound);
    return {};
}

namespace {
// The picture box reacts to a click anywhere on it.
class FloorImageBox final : public QWidget {
public:
    // May stay empty; the release handler tests it before the call.
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    // A click counts on release of the left button inside the box, so a press can be withdrawn by
    // moving off. Releases that dialog_hold reports as cancelled are ignored as well.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())
            && !vx::dialog_hold::isCancelledRelease(e) && onClick)
            onClick();
    }
};

// Starts hidden; errorOf takes a hidden label to mean that the field has no error.
QLabel *fieldError(QWidget *parent)
{
    auto *l = vx::ui::plainLabel({}, parent);
    l->setObjectName(QStringLiteral("fieldError"));
    l->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px"));
    l->hide();
    return l;
}
} // namespace

FloorDialog::FloorDialog(
    FloorLimits limits, std::optional<data::MapFloorModel> floor, QWidget *parent)
    : BarrierDialog(parent)
    , m_limits(limits)
    , m_floor(std::move(floor))
{
    setObjectName(QStringLiteral("FloorDialog"));
    setWindowTitle(isEdit() ? QStringLiteral("Sửa tầng") : QStringLiteral("Thêm tầng mới"));
    setMinimumWidth(460);
    // True only for an edited floor that has an image address, so the remove button and the
    // current picture appear just when there is something to keep.
    m_keepCurrent = isEdit() && m_floor->hinhAnhTang && !m_floor->hinhAnhTang->isEmpty();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    auto *title = vx::ui::plainLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    layout->addWidget(title);

    m_name = new QLineEdit(isEdit() ? m_floor->tenTang.value_or(QString()) : QString(), this);
    m_name->setObjectName(QStringLiteral("tenTang"));
    m_name->setPlaceholderText(QStringLiteral("Tên tầng"));
    layout->addWidget(vx::ui::plainLabel(QStringLiteral("Tên tầng"), this));
    layout->addWidget(m_name);
    auto *nameError = fieldError(this);
    // tryConfirm and errorOf find the label through this property; tryConfirm uses it without a
    // null test, so a checked field must carry one.
    m_name->setProperty("errorLabel", QVariant::fromValue<QObject *>(nameError));
    layout->addWidget(nameError);

    auto *box = new FloorImageBox(this);
    box->setObjectName(QStringLiteral("imageBox"));
    box->setFixedHeight(120);
    box->setStyleSheet(QStringLiteral("#imageBox{border:1px solid #9e9e9e;border-radius:4px;}"));
    box->onClick = [this] { detach(pickImage()); };
    m_imageBox = box;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_imageView = new ui::RemoteImageView(box);
    m_imageView->setFit(ui::RemoteImageView::Fit::Contain);
    m_imageView->setFailureText(QStringLiteral("Không thể tải hình ảnh hiện tại"));
    // The picture and the hint let mouse events through, so a click on them reaches the box below.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageHint = vx::ui::plainLabel(QStringLiteral("🖼＋\nChọn hình ảnh tầng"), box);
    m_imageHint->setAlignment(Qt::AlignCenter);
    m_imageHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxLayout->addWidget(m_imageView);
    boxLayout->addWidget(m_imageHint);
    layout->addWidget(box);
    if (isEdit()) {
        m_removeImage = new QPushButton(QStringLiteral("Xóa hình ảnh hiện tại"), this);
        m_removeImage->setObjectName(QStringLiteral("removeImage"));
        m_removeImage->setFlat(true);
        // Forgets the floor's stored image but leaves a newly picked one alone; tryConfirm then
        // sends keepCurrentImage as false.
        connect(m_removeImage, &QPushButton::clicked, this, [this] {
            m_keepCurrent = false;
            showImageBox();
        });
        layout->addWidget(m_removeImage);
    }

    auto *sizes = new QGridLayout;
    // An absent size leaves its field empty, so the user must enter one before confirming; an
    // absent offset is shown as 0.
    const auto number
        = [](std::optional<double> v, const QString &absent) { return v ? sizeText(v) : absent; };
    m_length = numberField(QStringLiteral("Chiều dài (m)"),
        isEdit() ? number(m_floor->chieuDaiMet, QString()) : QString());
    m_height = numberField(QStringLiteral("Chiều cao (m)"),
        isEdit() ? number(m_floor->chieuCaoMet, QString()) : QString());
    m_length->setObjectName(QStringLiteral("chieuDaiMet"));
    m_height->setObjectName(QStringLiteral("chieuCaoMet"));
    m_lengthHint = vx::ui::plainLabel(QStringLiteral("Tối đa: ") + sizeText(m_limits.maxLength) + QStringLiteral("m"), this);
    m_heightHint = vx::ui::plainLabel(QStringLiteral("Tối đa: ") + sizeText(m_limits.maxHeight) + QStringLiteral("m"), this);
    m_lengthHint->setObjectName(QStringLiteral("lengthHint"));
    m_heightHint->setObjectName(QStringLiteral("heightHint"));
    for (QLabel *hint : { m_lengthHint, m_heightHint })
        hint->setStyleSheet(QStringLiteral("color:#757575;font-size:12px"));
    sizes->addWidget(vx::ui::plainLabel(QStringLiteral("Chiều dài (m)"), this), 0, 0);
    sizes->addWidget(vx::ui::plainLabel(QStringLiteral("Chiều cao (m)"), this), 0, 1);
    sizes->addWidget(m_length, 1, 0);
    sizes->addWidget(m_height, 1, 1);
    sizes->addWidget(
        qobject_cast<QLabel *>(m_length->property("errorLabel").value<QObject *>()), 2, 0);
    sizes->addWidget(
        qobject_cast<QLabel *>(m_height->property("errorLabel").value<QObject *>()), 2, 1);
    sizes->addWidget(m_lengthHint, 3, 0);
    sizes->addWidget(m_heightHint, 3, 1);
    layout->addLayout(sizes);

    m_offsetLine = vx::ui::plainLabel(QStringLiteral("Vị trí offset (từ -") + sizeText(m_limits.offsetBound)
            + QStringLiteral(" đến ") + sizeText(m_limits.offsetBound) + QStringLiteral("):"), this);
    m_offsetLine->setObjectName(QStringLiteral("offsetLine"));
    layout->addWidget(m_offsetLine);
    auto *offsets = new QGridLayout;
    m_offsetX = numberField(QStringLiteral("Offset X"),
        isEdit() ? number(m_floor->offsetX, QStringLiteral("0")) : QStringLiteral("0"));
    m_offsetY = numberField(QStringLiteral("Offset Y"),
        isEdit() ? number(m_floor->offsetY, QStringLiteral("0")) : QStringLiteral("0"));
    m_offsetX->setObjectName(QStringLiteral("offsetX"));
    m_offsetY->setObjectName(QStringLiteral("offsetY"));
    offsets->addWidget(vx::ui::plainLabel(QStringLiteral("Offset X"), this), 0, 0);
    offsets->addWidget(vx::ui::plainLabel(QStringLiteral("Offset Y"), this), 0, 1);
    offsets->addWidget(m_offsetX, 1, 0);
    offsets->addWidget(m_offsetY, 1, 1);
    offsets->addWidget(
        qobject_cast<QLabel *>(m_offsetX->property("errorLabel").value<QObject *>()), 2, 0);
    offsets->addWidget(
        qobject_cast<QLabel *>(m_offsetY->property("errorLabel").value<QObject *>()), 2, 1);
    layout->addLayout(offsets);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = new QPushButton(isEdit() ? QStringLiteral("Lưu") : QStringLiteral("Tạo"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] { tryConfirm(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    // The address is set here because showImageBox only clears it or leaves it as it is.
    if (m_keepCurrent)
        m_imageView->setAddress(*m_floor->hinhAnhTang);
    showImageBox();
}

// The caller must put the error label, reached through the field's property, into a layout. The
// label is made before guardNumberField is called, as the guard needs it for refused entries.
QLineEdit *FloorDialog::numberField(const QString &label, const QString &text)
{
    auto *field = new QLineEdit(text, this);
    field->setPlaceholderText(label);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLabel *error = fieldError(this);
    field->setProperty("errorLabel", QVariant::fromValue<QObject *>(error));
    // Metres, a decimal (an offset may lie below 0): a keystroke or paste of
    // no number is refused under the field.
    vx::ui::guardNumberField(field, { numentry::Form::Decimal, true }, error);
    return field;
}

// Asks isHidden() rather than isVisible(): a label inside a dialog that is not on screen is never
// visible, yet its message still counts.
QString FloorDialog::errorOf(const QLineEdit *field) const
{
    auto *label = qobject_cast<QLabel *>(field->property("errorLabel").value<QObject *>());
    return label && !label->isHidden() ? label->text() : QString();
}

QString FloorDialog::hintText() const
{
    return m_lengthHint->text() + QLatin1Char('|') + m_heightHint->text() + QLatin1Char('|')
        + m_offsetLine->text();
}

// A picked picture wins over the floor's current one. With neither, the address is emptied and the
// hint takes the box. The remove button follows m_keepCurrent alone, so it stays while a picked
// picture covers an image that is still kept.
void FloorDialog::showImageBox()
{
    const bool picked = m_picked.has_value();
    if (picked)
        m_imageView->setImage(QImage(m_picked->path()));
    const bool showsImage = picked || m_keepCurrent;
    if (!showsImage)
        m_imageView->setAddress(QString());
    m_imageView->setVisible(showsImage);
    m_imageHint->setVisible(!showsImage);
    if (m_removeImage)
        m_removeImage->setVisible(m_keepCurrent);
}

// The dialog can be closed while the picker is open, so after the wait the members are reached
// through self alone. A failure is logged and then treated like an empty result: the earlier
// picture stays.
QCoro::Task<> FloorDialog::pickImage()
{
    QPointer<FloorDialog> self(this);
    std::optional<platform::PickedImage> path;
    try {
        auto picker = platform::Registry::find<platform::FilePicker>();
        if (!picker)
            throw UnavailableError(platform::Registry::instance().describeMissing(
                QString::fromLatin1(platform::FilePicker::Channel)));
        platform::FilePicker::ImageRequest request;
        request.source = platform::FilePicker::ImageSource::PhotoLibrary;
        path = co_await picker->pickImage(request);
    } catch (const std::exception &) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error picking image: ")
                + describeError(std::current_exception());
    }
    if (!self || !path)
        co_return;
    self->m_picked = std::move(path);
    self->showImageBox();
}

// Checks every field before it returns, so that the user sees the messages together and stale ones
// vanish. A refusal leaves the dialog open and emits nothing.
bool FloorDialog::tryConfirm()
{
    bool ok = true;
    const auto mark = [&ok](QLineEdit *field, const QString &message) {
        auto *label = qobject_cast<QLabel *>(field->property("errorLabel").value<QObject *>());
        label->setText(message);
        label->setVisible(!message.isEmpty());
        if (!message.isEmpty())
            ok = false;
    };
    mark(m_name, m_name->text().isEmpty() ? QStringLiteral("Vui lòng nhập tên tầng") : QString());
    mark(m_length, checkFloorSize(m_length->text(), m_limits.maxLength));
    mark(m_height, checkFloorSize(m_height->text(), m_limits.maxHeight));
    mark(m_offsetX, checkFloorOffset(m_offsetX->text(), m_limits.offsetBound));
    mark(m_offsetY, checkFloorOffset(m_offsetY->text(), m_limits.offsetBound));
    if (!ok)
        return false;
    FloorInput input;
    input.name = m_name->text();
    // The size and offset checks parsed these same texts, so the optionals hold a value here.
    input.length = *parseFieldNumber(m_length->text());
    input.height = *parseFieldNumber(m_height->text());
    input.offsetX = *parseFieldNumber(m_offsetX->text());
    input.offsetY = *parseFieldNumber(m_offsetY->text());
    input.pickedImage = m_picked;
    input.keepCurrentImage = m_keepCurrent;
    // The input is complete before the dialog closes, and confirmed follows accept(), so receivers
    // start their work with the dialog already accepted.
    accept();
    Q_EMIT confirmed(input);
    return true;
}

} // namespace vx::maps
