/*
 * Builds the full-window form for a work report and sends it, with an optional follow-up
 * appointment. Edits to the text boxes, share list and photo go straight into the shared draft,
 * and redraw() works out from that draft and the dialog's own state what is shown. A send checks
 * the required texts, snapshots what it needs, posts the report, stores its local row and then
 * posts the appointment. The sending flag sits in the draft, so a second dialog on the same draft
 * sees it too. Code after a wait must test its QPointer before touching a member, because the
 * dialog can be destroyed while a request, picker or date choice is pending.
 */
#include "projects/planning/work_report_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "platform/registry.h"
#include "projects/planning/plan_backend.h"
#include "projects/planning/work_report_topics.h"
#include "ui/bottom_sheet.h"
#include "ui/date_picker.h"
#include "ui/remote_image.h"
#include "ui/share_chip_dialog.h"
#include "ui/plain_label.h"
#include "ui/switch_button.h"

namespace vx::planning {

// The message goes to the navigator around `from`, or to the root navigator when `from` is null or
// has none. A send that outlives its dialog passes null here and so can still report its result.
// With no navigator at all the message is dropped.
void workReportNotify(const QWidget *from, const QString &text, bool error)
{
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        nav = vx::Navigator::root();
    if (nav)
        nav->showSnackBar(text, error ? WorkReportRed : WorkReportGreen);
}

namespace {

// One row of the form. `lines` sets only the visible height, not a limit on the text. The position
// in the table is also the index into the draft's boxes, so the table, the draft and the form keys
// must keep the same order.
struct WorkReportBoxSpec {
    const char *label;
    int lines;
};

// Boxes 1 and 2 always; 3 to 12 for the project inspection only.
const WorkReportBoxSpec WorkReportBoxSpecs[WorkReportBoxCount] = {
    { "Mô tả chung", 3 },
    { "Giải pháp chung", 3 },
    { "Đánh giá nhân sự", 2 },
    { "Giải pháp nhân sự", 2 },
    { "Đánh giá chất lượng", 2 },
    { "Giải pháp chất lượng", 2 },
    { "Đánh giá vật tư", 2 },
    { "Giải pháp vật tư", 2 },
    { "Đánh giá ý kiến khách hàng", 2 },
    { "Giải pháp ý kiến khách hàng", 2 },
    { "Đánh giá máy móc", 2 },
    { "Giải pháp máy móc", 2 },
};

QLabel *workReportDialogLabel(const QString &text, QWidget *parent, int px = 14, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// Starts hidden. _submitReport() shows or hides it at each attempt that gets as far as the checks;
// typing alone does not take it away.
QLabel *workReportErrorLabel(const QString &text, QWidget *parent)
{
    auto *label = workReportDialogLabel(text, parent, 12);
    label->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    label->hide();
    return label;
}

// The height is fixed, so longer text scrolls inside the box. With a line spacing of 17 pixels, 3
// lines give 3 * 17 + 18 = 69 pixels.
QPlainTextEdit *workReportTextBox(int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    QFont f = edit->font();
    f.setPixelSize(14);
    edit->setFont(f);
    // Tab moves to the next field instead of typing a tab character into the report.
    edit->setTabChangesFocus(true);
    // Measured after setFont(), since the metrics must be those of the 14 pixel font and not of
    // the default one.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 18);
    edit->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 6px; padding: 2px 4px; }"));
    return edit;
}

QPixmap workReportGlyphCanvas(int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it is cleared before an icon is drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

// A picture frame with a mountain and a sun.
QIcon workReportImageIcon(const QColor &color)
{
    QPixmap pm = workReportGlyphCanvas(20);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawRoundedRect(QRectF(2, 3.5, 16, 13), 2, 2);
    p.drawPolyline(QPolygonF({ QPointF(3, 15), QPointF(8, 9.5), QPointF(11.5, 13),
        QPointF(13.5, 11), QPointF(17, 15) }));
    // The brush is set only now: set earlier, it would also fill the frame and the area under the
    // mountain line.
    p.setBrush(color);
    p.drawEllipse(QPointF(14, 7.5), 1.5, 1.5);
    return QIcon(pm);
}

QIcon workReportCameraIcon(const QColor &color)
{
    QPixmap pm = workReportGlyphCanvas(20);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawRoundedRect(QRectF(2, 5.5, 16, 11.5), 2, 2);
    p.drawRect(QRectF(7, 3, 6, 2.5));
    p.drawEllipse(QPointF(10, 11.2), 3.2, 3.2);
    return QIcon(pm);
}

QIcon workReportCrossIcon(const QColor &color, int size = 16)
{
    QPixmap pm = workReportGlyphCanvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The arms run from 28% to 72% of the size, so the margin scales with the icon: size 22 gives
    // 6.16 to 15.84.
    const qreal a = size * 0.28, b = size * 0.72;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(b, a), QPointF(a, b));
    return QIcon(pm);
}

QIcon workReportCalendarIcon()
{
    QPixmap pm = workReportGlyphCanvas(18);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 1.5));
    p.drawRoundedRect(QRectF(2, 3.5, 14, 12.5), 2, 2);
    p.drawLine(QPointF(2, 7), QPointF(16, 7));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 4.5));
    p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 4.5));
    return QIcon(pm);
}

// Neither empty nor the "." an empty box is sent as.
bool workReportHasText(const QString &text)
{
    return !text.isEmpty() && text != QStringLiteral(".");
}

} // namespace

// Every widget is created once, and later changes only show, hide or refill them. Draft values are
// put in before the change signals are connected, so filling the form does not write back into the
// draft. The appointment day starts 24 hours from now in local time.
WorkReportDialog::WorkReportDialog(std::shared_ptr<WorkReportDraft> draft, QStringList savedUsers,
    std::function<void()> onSent, QWidget *parent)
    : BarrierDialog(parent)
    , m_draft(std::move(draft))
    , m_onSent(std::move(onSent))
    , m_day(vx::Clock::current().now().toLocalTime().addSecs(24 * 3600))
{
    setObjectName(QStringLiteral("WorkReportDialog"));
    setDismissible(false);
    // Over the whole window.
    setFillsWindow(true);
    setWindowTitle(QStringLiteral("Tạo báo cáo"));
    setStyleSheet(QStringLiteral("#WorkReportDialog { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(0);

    // The bar: close at its start, the title, "Gửi" at its end.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("workReportBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the widget's id so that it colours the bar alone and does not cascade to the
    // label and buttons inside it.
    bar->setStyleSheet(QStringLiteral("#workReportBar { background: #1E88E5; }"));
    bar->setFixedHeight(52);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 0, 12, 0);
    m_close = new QToolButton(bar);
    m_close->setObjectName(QStringLiteral("workReportClose"));
    m_close->setIcon(workReportCrossIcon(Qt::white, 22));
    m_close->setIconSize(QSize(22, 22));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    barRow->addWidget(m_close);
    auto *title = workReportDialogLabel(QStringLiteral("Tạo báo cáo"), bar, 18, true);
    title->setStyleSheet(QStringLiteral("color: white;"));
    barRow->addWidget(title, 1);
    m_send = new QPushButton(QStringLiteral("Gửi"), bar);
    m_send->setObjectName(QStringLiteral("workReportSend"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: none; font-size: 16px; font-weight: bold;"
        " padding: 6px 10px; } QPushButton:disabled { color: #90CAF9; }"));
    barRow->addWidget(m_send);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("workReportContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#workReportContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    m_photoBox = new QWidget(content);
    m_photoBox->setObjectName(QStringLiteral("workReportPhotoBox"));
    auto *photoGrid = new QGridLayout(m_photoBox);
    photoGrid->setContentsMargins(0, 0, 0, 0);
    m_photo = new vx::ui::RemoteImageView(m_photoBox);
    m_photo->setObjectName(QStringLiteral("workReportPhoto"));
    m_photo->setFit(vx::ui::RemoteImageView::Fit::Cover);
    m_photo->setCornerRadius(8);
    m_photo->setFixedHeight(200);
    photoGrid->addWidget(m_photo, 0, 0);
    m_removePhoto = new QToolButton(m_photoBox);
    m_removePhoto->setObjectName(QStringLiteral("workReportRemovePhoto"));
    m_removePhoto->setIcon(workReportCrossIcon(Qt::white, 18));
    m_removePhoto->setIconSize(QSize(18, 18));
    m_removePhoto->setCursor(Qt::PointingHandCursor);
    m_removePhoto->setStyleSheet(QStringLiteral(
        "QToolButton { background: #E53935; border: none; border-radius: 14px; padding: 5px; }"));
    // The same grid cell as the picture, so the button lies over its top right corner. It is
    // created after the picture and therefore stacks above it.
    photoGrid->addWidget(m_removePhoto, 0, 0, Qt::AlignTop | Qt::AlignRight);
    column->addWidget(m_photoBox);

    m_pickPhoto = new QPushButton(content);
    m_pickPhoto->setObjectName(QStringLiteral("workReportPickPhoto"));
    m_pickPhoto->setIcon(workReportImageIcon(QColor(0x1E, 0x88, 0xE5)));
    m_pickPhoto->setIconSize(QSize(20, 20));
    m_pickPhoto->setCursor(Qt::PointingHandCursor);
    m_pickPhoto->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: 1px solid #1E88E5; border-radius: 6px;"
        " padding: 8px 14px; font-size: 14px; background: white; }"));
    column->addWidget(m_pickPhoto);

    m_share = new vx::ui::ShareChipField(QStringLiteral("Chia sẻ với"),
        QStringLiteral("Chọn người chia sẻ"), QStringLiteral("Xoá chia sẻ"), content);
    m_share->setDialogTitle(QStringLiteral("Chọn người chia sẻ"));
    m_share->setOptions(std::move(savedUsers));
    m_share->setSelection(m_draft->share);
    column->addWidget(m_share);

    // All twelve rows are built whatever the topic is; redraw() hides the ones that do not apply.
    // A hidden box keeps its text, and that text stays in the draft.
    for (int i = 0; i < WorkReportBoxCount; ++i) {
        const WorkReportBoxSpec &spec = WorkReportBoxSpecs[i];
        auto *row = new QWidget(content);
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        rowColumn->addWidget(workReportDialogLabel(QString::fromUtf8(spec.label), row));
        QPlainTextEdit *edit = workReportTextBox(spec.lines, row);
        edit->setObjectName(QStringLiteral("workReportBox%1").arg(i + 1));
        edit->setPlainText(m_draft->boxes[std::size_t(i)]);
        rowColumn->addWidget(edit);
        // Only the first box, the general description, is required, so only its row carries an
        // error line.
        if (i == 0) {
            m_descriptionError = workReportErrorLabel(QStringLiteral("Vui lòng nhập mô tả"), row);
            m_descriptionError->setObjectName(QStringLiteral("workReportDescriptionError"));
            rowColumn->addWidget(m_descriptionError);
        }
        column->addWidget(row);
        m_boxes.append(edit);
        m_boxRows.append(row);
        // Each change is written to the draft at once, so closing the dialog needs no saving step.
        // `i` and `edit` are captured by value because the loop moves on before the signal fires.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, i, edit] {
            m_draft->boxes[std::size_t(i)] = edit->toPlainText();
        });
    }

    auto *frame = new QFrame(content);
    frame->setObjectName(QStringLiteral("workReportAppointmentFrame"));
    frame->setStyleSheet(QStringLiteral(
        "#workReportAppointmentFrame { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(12, 10, 12, 10);
    frameColumn->setSpacing(8);
    auto *appointment = new vx::ui::SwitchButton(QStringLiteral("Tạo hẹn xử lý"), frame);
    // Done through the local pointer, because the member is a plain QCheckBox pointer and does not
    // offer the track size.
    appointment->setTrackSize(QSize(36, 20));
    m_switch = appointment;
    m_switch->setObjectName(QStringLiteral("workReportAppointmentSwitch"));
    QFont sf = m_switch->font();
    sf.setPixelSize(14);
    sf.setBold(true);
    m_switch->setFont(sf);
    frameColumn->addWidget(m_switch);
    m_appointmentBox = new QWidget(frame);
    m_appointmentBox->setObjectName(QStringLiteral("workReportAppointment"));
    auto *appointmentColumn = new QVBoxLayout(m_appointmentBox);
    appointmentColumn->setContentsMargins(0, 0, 0, 0);
    appointmentColumn->setSpacing(6);
    appointmentColumn->addWidget(
        workReportDialogLabel(QStringLiteral("Ngày xử lý:"), m_appointmentBox));
    m_dayButton = new QToolButton(m_appointmentBox);
    m_dayButton->setObjectName(QStringLiteral("workReportDay"));
    m_dayButton->setIcon(workReportCalendarIcon());
    m_dayButton->setLayoutDirection(Qt::RightToLeft); // the icon after the date
    m_dayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_dayButton->setCursor(Qt::PointingHandCursor);
    m_dayButton->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid #BDBDBD; border-radius: 6px;"
                       " padding: 6px 10px; font-size: 14px; background: white; }"));
    // AlignAbsolute is needed because the button itself is set to right-to-left: plain AlignLeft
    // would be mirrored and put it at the right edge.
    appointmentColumn->addWidget(m_dayButton, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    appointmentColumn->addWidget(workReportDialogLabel(QStringLiteral("Nội dung"), m_appointmentBox));
    m_content = workReportTextBox(3, m_appointmentBox);
    m_content->setObjectName(QStringLiteral("workReportContentBox"));
    appointmentColumn->addWidget(m_content);
    m_contentError
        = workReportErrorLabel(QStringLiteral("Vui lòng nhập nội dung hẹn xử lý"), m_appointmentBox);
    m_contentError->setObjectName(QStringLiteral("workReportContentError"));
    appointmentColumn->addWidget(m_contentError);
    frameColumn->addWidget(m_appointmentBox);
    column->addWidget(frame);
    // Takes up the spare height, so the rows stay at the top when most boxes are hidden.
    column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_close, &QToolButton::clicked, this, [this] { closeDialog(); });
    connect(m_send, &QPushButton::clicked, this, [this] {
        // The coroutine takes the pointer as a parameter and captures nothing. Parameters are
        // copied into the coroutine's frame, whereas captures would die with the temporary lambda
        // at its first suspension.
        vx::detach([](QPointer<WorkReportDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->_submitReport();
        }(this));
    });
    connect(m_removePhoto, &QToolButton::clicked, this, [this] { removePhoto(); });
    connect(m_pickPhoto, &QPushButton::clicked, this, [this] { _showImagePickerOptions(); });
    connect(m_share, &vx::ui::ShareChipField::selectionChanged, this,
        [this](const QStringList &selection) {
            m_draft->share = selection;
            redraw();
        });
    // Taps on the switch and setChecked() calls from setAppointment() both arrive here, so the
    // prefill of the content has a single path.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { setAppointment(on); });
    connect(m_dayButton, &QToolButton::clicked, this, [this] { vx::detach(pickDay()); });
    // Must come last: redraw() uses the photo widgets, the rows, the switch and the day button,
    // and those pointers hold nothing valid until they are assigned above.
    redraw();
}

// Brings the widgets in line with the draft, the switch and the chosen day. It changes none of
// these, so it can be called after any edit; code that changes the photo or the day has to call it
// for the change to show.
void WorkReportDialog::redraw()
{
    const bool hasPhoto = m_draft->photo.has_value();
    m_photoBox->setVisible(hasPhoto);
    const QString photo = m_draft->photo ? m_draft->photo->path() : QString();
    // Decoding a picture is costly and redraw() also runs for unrelated changes such as the share
    // list, so the file is read only when its path differs from the one last shown. Removing the
    // photo makes the path empty, which clears the picture.
    if (photo != m_shownPhoto) {
        m_shownPhoto = photo;
        QImage image;
        if (hasPhoto) {
            QImageReader reader(photo);
            // Applies the orientation stored in the file; without it, photos taken with the device
            // turned can appear sideways.
            reader.setAutoTransform(true);
            image = reader.read();
        }
        m_photo->setImage(image);
    }
    m_pickPhoto->setText(
        hasPhoto ? QStringLiteral("Đổi ảnh khác") : QStringLiteral("Chọn ảnh"));
    // A draft without a topic compares unequal, so it shows just the first two boxes.
    const bool inspection = m_draft->topic == WorkReportInspectionTopic;
    for (int i = 2; i < m_boxRows.size(); ++i)
        m_boxRows.at(i)->setVisible(inspection);
    m_appointmentBox->setVisible(m_switch->isChecked());
    const QDate day = m_day.date();
    // Day and month carry no leading zero: 5 March 2027 reads "5/3/2027".
    m_dayButton->setText(
        QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()));
}

// Only the draft's hold on the picture ends here. A send already running has its own copy of the
// draft, so its file stays available.
void WorkReportDialog::removePhoto()
{
    m_draft->photo.reset();
    redraw();
}

// Shows the choice of picture source and returns at once with the sheet. The picking itself starts
// from the tapped entry and goes through _pickImage().
vx::ui::BottomSheet *WorkReportDialog::_showImagePickerOptions()
{
    auto *sheet = new vx::ui::BottomSheet;
    sheet->setObjectName(QStringLiteral("workReportPhotoSheet"));
    sheet->setHeightRange(0.25, 0.2, 0.4);
    QPointer<WorkReportDialog> self(this);
    // Captures by reference, which is fine because it is called only within this function. The
    // click handler inside outlives the call and therefore copies what it needs.
    const auto entry = [&](const QString &text, const QIcon &icon, const char *name,
                           vx::platform::FilePicker::ImageSource source) {
        auto *button = new QPushButton(icon, text, sheet);
        button->setObjectName(QString::fromLatin1(name));
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; border: none; padding: 12px 16px; font-size: 15px; }"
            " QPushButton:hover { background: #F5F5F5; }"));
        connect(button, &QPushButton::clicked, sheet, [sheet, self, source] {
            // The sheet closes before the picker starts, so the two are not open together. The
            // dialog may be gone by the time of the tap, hence the test that follows.
            sheet->done(QDialog::Accepted);
            if (self)
                vx::detach([](QPointer<WorkReportDialog> dialog,
                               vx::platform::FilePicker::ImageSource from) -> QCoro::Task<> {
                    if (dialog)
                        co_await dialog->_pickImage(from);
                }(self, source));
        });
        sheet->body()->addWidget(button);
    };
    const QColor grey(0x42, 0x42, 0x42);
    entry(QStringLiteral("Chọn từ thư viện"), workReportImageIcon(grey), "workReportFromLibrary",
        vx::platform::FilePicker::ImageSource::PhotoLibrary);
    entry(QStringLiteral("Chụp ảnh mới"), workReportCameraIcon(grey), "workReportFromCamera",
        vx::platform::FilePicker::ImageSource::Camera);
    sheet->body()->addStretch(1);
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(sheet);
    else
        sheet->show();
    return sheet;
}

// Returns false both for a cancelled choice, which stays silent, and for a failure, which shows a
// message. In either case the draft keeps the photo it had.
QCoro::Task<bool> WorkReportDialog::_pickImage(vx::platform::FilePicker::ImageSource source)
{
    QPointer<WorkReportDialog> self(this);
    QString failure;
    try {
        auto &picker = vx::platform::Registry::get<vx::platform::FilePicker>();
        vx::platform::FilePicker::ImageRequest request;
        request.source = source;
        std::optional<vx::platform::PickedImage> picked = co_await picker.pickImage(request);
        // The dialog is tested first, since `this` may have been destroyed while the picker was
        // open; the draft and redraw() may be touched only after that.
        if (!self || !picked)
            co_return false;
        m_draft->photo = std::move(picked);
        redraw();
        co_return true;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (self)
        workReportNotify(this, QStringLiteral("Error picking image: ") + failure, true);
    co_return false;
}

// When the switch differs from `on`, setChecked() emits toggled, which calls this function again
// with the two equal, and that inner call does the work. The outer call then returns, so the
// prefill runs once.
void WorkReportDialog::setAppointment(bool on)
{
    if (m_switch->isChecked() != on) {
        m_switch->setChecked(on); // comes back through toggled
        return;
    }
    if (on) {
        // The content is prefilled from the general solution, or else from the description. With
        // the solution empty or "." and the description "Nứt tường", the content becomes "Nứt
        // tường". When neither has text, the content stays as it is; otherwise it is replaced.
        const QString solution = m_boxes.at(1)->toPlainText();
        const QString description = m_boxes.at(0)->toPlainText();
        if (workReportHasText(solution))
            m_content->setPlainText(solution);
        else if (workReportHasText(description))
            m_content->setPlainText(description);
    }
    redraw();
}

// Cancelling, or picking the day already set, changes nothing. Only the date part of m_day is
// replaced; its time of day stays.
QCoro::Task<> WorkReportDialog::pickDay()
{
    QPointer<WorkReportDialog> self(this);
    const QDate today = vx::Clock::current().now().toLocalTime().date();
    const QDate last(2030, 1, 1);
    const QDate initial = m_day.date();
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, today, last, initial);
    if (!self || !picked || *picked == m_day.date())
        co_return;
    m_day.setDate(*picked);
    redraw();
}

// Ends the dialog in one of two ways: as sent, which empties the draft and runs the callback, or
// as rejected, which leaves the draft for the next opening.
void WorkReportDialog::closeDialog()
{
    // A report the backend already holds is sent: keeping it as a draft
    // would send it a second time. While a send runs, it finishes alone.
    if (m_reportStored && !m_draft->sending) {
        finishSent();
        return;
    }
    done(QDialog::Rejected);
}

// The callback is copied and run after done(), so it finds the draft empty and the dialog closed.
// No member is touched after done(), since closing may be the end of this object. The text boxes
// are not cleared, as that would go through their change handlers.
void WorkReportDialog::finishSent()
{
    m_descriptionError->hide();
    m_contentError->hide();
    m_draft->clear();
    const std::function<void()> onSent = m_onSent;
    done(QDialog::Accepted);
    if (onSent)
        onSent();
}

// A snapshot for comparing, not for posting. _submitReport() keeps the one of a stored report and
// compares it with the current one to tell whether the report must go out again.
WorkReportFields WorkReportDialog::sentContent() const
{
    // User, id and time are left blank so that they are alike in every snapshot: only an edit can
    // make two of them differ.
    WorkReportFields fields = workReportFields(*m_draft, QString(), QString(), QDateTime());
    fields.erase(fields.begin(), fields.begin() + 3); // uid, ngay, gio
    // The picture is compared by its path, so choosing another file counts as a change although no
    // text was touched.
    fields.append({ QStringLiteral("image"), m_draft->photo ? m_draft->photo->path() : QString() });
    return fields;
}

// Posts the report first and the appointment second, each only if needed. Once the checks have
// passed, every failure lands in the one handler, which decides what the next attempt may repeat.
QCoro::Task<bool> WorkReportDialog::_submitReport()
{
    if (m_draft->sending)
        co_return false;
    const bool withAppointment = m_switch->isChecked();
    // Both checks are made before either can stop the send, so both error lines can show at the
    // same time. The content counts only while the appointment is switched on.
    const bool descriptionMissing = m_boxes.at(0)->toPlainText().isEmpty();
    const bool contentMissing = withAppointment && m_content->toPlainText().isEmpty();
    m_descriptionError->setVisible(descriptionMissing);
    m_contentError->setVisible(contentMissing);
    if (descriptionMissing || contentMissing)
        co_return false;

    // The send finishes its steps when the dialog is closed meanwhile: what
    // it needs lives outside the dialog from here on.
    const std::shared_ptr<WorkReportDraft> draft = m_draft;
    const std::function<void()> onSent = m_onSent;
    // Set before the first wait, so a second tap or another dialog on this draft stops at the test
    // at the top. Both ways out of the send must lower it again, or the draft could no longer be
    // sent.
    draft->sending = true;
    m_send->setEnabled(false);
    QPointer<WorkReportDialog> self(this);
    const auto notify = [&self](const QString &text, bool error) {
        workReportNotify(self, text, error);
    };
    // Three cases: nothing stored yet, send the report; stored and unchanged, send only the
    // appointment; stored but edited since, send the report again under a new id.
    const bool sendReport = !m_reportStored || sentContent() != m_storedContent;
    // Taken together with `sent`, before any wait. The boxes stay editable during the request, and
    // an edit made then must count as a change if the appointment fails and the user tries again.
    const WorkReportFields content = sentContent();
    // What is sent is taken now: once the dialog is gone the screen may
    // choose another project or topic before the appointment goes out.
    const WorkReportDraft sent = *draft;
    QString appointmentUid = m_appointmentUid;
    const QDate appointmentDay = m_day.date();
    const QString appointmentContent = m_content->toPlainText();
    // Local copies, because the handler at the end needs this state even when the dialog and its
    // members are gone.
    bool reportStored = m_reportStored;
    QString gio = m_reportGio;
    QString failure;
    QString detail;
    // The report, its local row and the appointment, also when the dialog closes meanwhile.
    const vx::RunningWrite running;
    try {
        const QString user = planCurrentUser();
        const QString uid = sendReport ? vx::newUuid() : QString();
        const QDateTime now = vx::Clock::current().now();
        // A retry that sends only the appointment keeps the time of the stored report: one sent at
        // 14:05 and retried at 14:20 still gives "14:05" to the appointment.
        if (sendReport)
            gio = now.toLocalTime().toString(QStringLiteral("HH:mm"));
        const WorkReportFields fields = workReportFields(sent, user, uid, now);
        // `sent` holds the picture's file until the report is sent or failed.
        const std::optional<QString> photo
            = sent.photo ? std::optional<QString>(sent.photo->path()) : std::nullopt;
        if (sendReport) {
            const vx::data::BaocaoModel stored = co_await workReportSubmit(running, fields, photo);
            {
                // The test and the insert run under one lock, so no other user of the lock can add
                // the same row between them. The block ends before the appointment request, so the
                // table is not held during it.
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("baocao"));
                // The row may already be in the local table, and a second one with the same UID
                // must not be added.
                const bool there = co_await vx::data::holdsRow(
                    QStringLiteral("baocao"), QStringLiteral("UID"), stored.uid);
                if (!there)
                    co_await vx::data::DBHelper::instance().insertBaocao(stored);
            }
            reportStored = true;
            // Recorded before the appointment is tried. If that fails, the dialog already knows
            // the report is stored, and the next attempt can skip it.
            if (self) {
                m_reportStored = true;
                m_storedContent = content;
                m_reportGio = gio;
            }
        }
        if (withAppointment) {
            // The id stays with the appointment until it is accepted, so a
            // retry does not make a second one.
            if (appointmentUid.isEmpty())
                appointmentUid = vx::newUuid();
            // Saved before the request, since after a failure the member is the only place the
            // next attempt can take the same id from.
            if (self)
                m_appointmentUid = appointmentUid;
            const WorkReportAppointment appointment { appointmentUid, appointmentDay,
                appointmentContent };
            const nlohmann::ordered_json body
                = workReportAppointmentBody(appointment, sent, user, gio);
            co_await workReportSubmitAppointment(running, body);
            // Shown while the dialog, if it still exists, is open, so the message can use the
            // dialog's own navigator.
            notify(QStringLiteral("Báo cáo và hẹn xử lý đã được gửi thành công"), false);
        } else {
            notify(QStringLiteral("Báo cáo đã được gửi thành công"), false);
        }
        // Lowered before the callback runs, so whatever the callback opens on this draft is able
        // to send.
        draft->sending = false;
        if (self) {
            finishSent();
        } else {
            // The same ending as finishSent(), done through the local copies because there is no
            // dialog left to close.
            draft->clear();
            if (onSent)
                onSent();
        }
        co_return true;
    } catch (...) {
        // The exception is current only inside this handler, so both texts are taken here and used
        // below: the short one for the user, the detailed one for the log.
        failure = vx::describeError(std::current_exception());
        detail = vx::errorDetail(std::current_exception());
    }
    draft->sending = false;
    qCWarning(lcWorkReport).noquote() << "Error submitting report: " + detail;
    notify(QStringLiteral("Error submitting report: ") + failure, true);
    // With the dialog still there, the draft stays as typed and the button works again. If the
    // report was stored, the next attempt sends only the appointment, unless the content was
    // edited.
    if (self) {
        m_send->setEnabled(true);
        co_return false;
    }
    // The dialog is gone: a report the backend holds must not stay a draft,
    // or the next "Gửi" would post it again.
    if (reportStored) {
        draft->clear();
        if (onSent)
            onSent();
    }
    co_return false;
}

} // namespace vx::planning
