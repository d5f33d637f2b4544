/*
 * Builds the form that reports the result of a checklist task or a free topic, gathers a result,
 * notes, a QR code and up to two photos, and files them. Changes of result or photo end in
 * `rebuild`, which restyles the buttons and lays out the photo section from the members. Pictures
 * pass from `captureImage` through `captureSecondImage` to `combineImages`, whose joined PNG
 * `submitReport` prefers over the first photo. Sending validates, posts the report, then inserts
 * it in the history table, and the form closes only when all of that succeeded. The form can be
 * gone before a camera, question or upload returns, so the coroutines hold a QPointer and test it
 * after such a wait.
 */
#include "projects/supervision/task_report_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "platform/file_picker.h"
#include "platform/registry.h"
#include "platform/scanner.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_support.h"
#include "ui/busy_ring.h"
#include "ui/tinted_icon.h"
#include "ui/plain_label.h"

namespace {

// `value` is what the report stores and what the selection is compared with; `label` is only shown
// on the button.
struct ReportSheetChoice {
    QString value;
    QString label;
};

// The order matters: a choice's index is also its grid column, the number in its button's object
// name and its place in `m_resultButtons`. The list is built on the first call and lives until the
// program ends, so the returned reference stays valid.
const QList<ReportSheetChoice> &reportSheetChoices()
{
    static const QList<ReportSheetChoice> list {
        { vx::supervision::ResultDone, QStringLiteral("Hoàn thành") },
        { vx::supervision::ResultWarning, QStringLiteral("Cảnh báo") },
        { vx::supervision::ResultFailed, QStringLiteral("Không đạt") },
    };
    return list;
}

QPlainTextEdit *reportSheetTextArea(QWidget *parent, const QString &objectName)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(objectName);
    // Room for three lines of text plus 16 pixels: a line spacing of 17 gives 67.
    edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 3 + 16);
    return edit;
}

// A picture file `height` high, cropped to fill `width`.
QLabel *reportSheetPhoto(const QString &path, int width, int height, QWidget *parent)
{
    auto *label = vx::ui::plainLabel({}, parent);
    label->setFixedSize(width, height);
    // A file that cannot be read as a picture gives a null pixmap. The label then stays blank but
    // keeps its fixed size, so the layout around it does not move.
    const QPixmap pixmap(path);
    if (!pixmap.isNull()) {
        // The picture is scaled until it covers the whole box, then the overhang is cut evenly
        // from both sides. A 1200 by 1600 photo for a box of 150 by 100 becomes 150 by 200, and
        // the copy starts at y = 50 and takes 100 rows.
        const QPixmap filled = pixmap.scaled(
            width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        label->setPixmap(filled.copy(
            (filled.width() - width) / 2, (filled.height() - height) / 2, width, height));
    }
    return label;
}

} // namespace

// Creates the lasting widgets once. What depends on the chosen result or the photos is left to
// `rebuild`, so text already typed survives those changes.
TaskReportSheet::TaskReportSheet(ChecklistModel task, QString viTri, QString boPhan,
    QString nguoiDung, std::optional<QString> phanLoai, bool isTopicReport, QString initialNote,
    QWidget *parent)
    : BarrierDialog(parent)
    , m_task(std::move(task))
    , m_viTri(std::move(viTri))
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
    , m_phanLoai(std::move(phanLoai))
    , m_isTopicReport(isTopicReport)
{
    setObjectName(QStringLiteral("taskReportSheet"));
    // One draw per form: with a draw spread evenly from 0 to 1 the flag is true for about 85 forms
    // in 100 (0.5 gives true, 0.9 false). It is kept because both `photoSectionVisible` and
    // `validateSubmission` pass it on; a new draw at each use could let the visible section and
    // the checks disagree.
    m_photoRequiredForDone = vx::supervision::drawUniform() < 0.85;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *title = vx::ui::plainLabel(QStringLiteral("Báo cáo kết quả"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    outer->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, which is why the horizontal scroll bar can
    // be off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);

    auto *choices = new QGridLayout;
    choices->setSpacing(8);
    for (int i = 0; i < reportSheetChoices().size(); ++i) {
        auto *button = new QPushButton(content);
        button->setObjectName(QStringLiteral("result_%1").arg(i));
        button->setMinimumHeight(48);
        // The lambda outlives this loop pass, so it takes its own copy of the value.
        const QString value = reportSheetChoices().at(i).value;
        connect(button, &QPushButton::clicked, this, [this, value] { selectResult(value); });
        choices->addWidget(button, 0, i);
        m_resultButtons << button;
    }
    l->addLayout(choices);

    l->addWidget(vx::ui::plainLabel(QStringLiteral("Chi tiết hiện trạng / vấn đề"), content));
    m_details = reportSheetTextArea(content, QStringLiteral("detailsField"));
    m_details->setPlaceholderText(QStringLiteral("Chi tiết hiện trạng / vấn đề"));
    if (!initialNote.isEmpty())
        m_details->setPlainText(initialNote);
    l->addWidget(m_details);

    // The caption and the field share one box so that `rebuild` can show or hide them together.
    // Hiding keeps the typed text, which is there again when the box returns.
    m_solutionBox = new QWidget(content);
    auto *sl = new QVBoxLayout(m_solutionBox);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(vx::ui::plainLabel(QStringLiteral("Giải pháp"), m_solutionBox));
    m_solution = reportSheetTextArea(m_solutionBox, QStringLiteral("solutionField"));
    m_solution->setPlaceholderText(QStringLiteral("Giải pháp"));
    sl->addWidget(m_solution);
    l->addWidget(m_solutionBox);

    // Only a topic report gets the QR row. For a checklist task `m_qr` is not created, so code
    // that uses the field has to test it first, as `qrCode` and `setQrCode` do.
    if (m_isTopicReport) {
        auto *qrRow = new QHBoxLayout;
        m_qr = new QLineEdit(content);
        m_qr->setObjectName(QStringLiteral("qrField"));
        m_qr->setPlaceholderText(QStringLiteral("Mã QR"));
        auto *scan = new QToolButton(content);
        scan->setObjectName(QStringLiteral("scanButton"));
        scan->setIcon(vx::ui::tintedIcon(QStringLiteral(":/assets/shell_icons/qr_scan.svg"),
            QColor(0x42, 0x42, 0x42), QSize(22, 22)));
        scan->setIconSize(QSize(22, 22));
        scan->setToolTip(QStringLiteral("Quét mã QR"));
        connect(scan, &QToolButton::clicked, this, &TaskReportSheet::startScanning);
        qrRow->addWidget(m_qr, 1);
        qrRow->addWidget(scan);
        l->addLayout(qrRow);
    }

    // Left empty here; `rebuild` fills it and empties it again, so nothing lasting may be put in
    // this layout.
    m_photoBox = new QWidget(content);
    m_photoBox->setObjectName(QStringLiteral("photoSection"));
    m_photoLayout = new QVBoxLayout(m_photoBox);
    m_photoLayout->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_photoBox);
    l->addStretch();
    // The scroll area becomes the owner of `content`, which was created without a parent. This
    // comes after its layout is set, as QScrollArea requires for the content to show.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_send = new QPushButton(QStringLiteral("Gửi"), this);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setMinimumHeight(44);
    m_send->setStyleSheet(QStringLiteral(
        "QPushButton { background: #4CAF50; color: white; border: none; border-radius: 6px;"
        " font-size: 16px; } QPushButton:disabled { background: #A5D6A7; }"));
    // The ring sits in a layout inside the button, centred where the caption is drawn.
    // `submitReport` therefore clears the caption before showing the ring.
    auto *ringRow = new QHBoxLayout(m_send);
    ringRow->setContentsMargins(0, 0, 0, 0);
    m_sendRing = new vx::ui::BusyRing(18, m_send);
    m_sendRing->setColor(Qt::white);
    m_sendRing->hide();
    ringRow->addWidget(m_sendRing, 0, Qt::AlignCenter);
    // Nothing waits for the detached coroutine, so `submitReport` catches standard exceptions
    // itself and tells the outcome by snack bar and `submitFinished`.
    connect(m_send, &QPushButton::clicked, this, [this] { vx::detach(submitReport()); });
    outer->addWidget(m_send);

    // Has to come last: `rebuild` uses the solution box, the photo box with its layout, and the
    // result buttons created above.
    rebuild();
}

TaskReportSheet::~TaskReportSheet() = default;

// A topic report shows the section whatever the result, even before one is chosen. For a checklist
// task the answer depends on the result, so it has to be asked again after each choice.
bool TaskReportSheet::photoSectionVisible() const
{
    return m_isTopicReport
        || vx::supervision::photoSectionShown(m_selectedResult, m_photoRequiredForDone);
}

QString TaskReportSheet::details() const
{
    return m_details->toPlainText();
}

QString TaskReportSheet::solution() const
{
    return m_solution->toPlainText();
}

// Gives an empty string when the form has no QR field, so `validateSubmission` can call it for
// both kinds of report.
QString TaskReportSheet::qrCode() const
{
    return m_qr ? m_qr->text() : QString();
}

// The result is stored first because `rebuild` reads it for the button colours, the solution box
// and the photo section. Photos already taken stay in their members even if the section
// disappears.
void TaskReportSheet::selectResult(const QString &value)
{
    m_selectedResult = value;
    rebuild();
}

void TaskReportSheet::setDetails(const QString &text)
{
    m_details->setPlainText(text);
}

void TaskReportSheet::setSolution(const QString &text)
{
    m_solution->setPlainText(text);
}

void TaskReportSheet::setQrCode(const QString &text)
{
    if (m_qr)
        m_qr->setText(text);
}

// Button and choice are matched by index. Besides the selection, the text depends on `m_wide`:
// value and label share a line in a wide window and are split over two in a narrow one, so
// `fitToWindow` calls this too.
void TaskReportSheet::updateResultButtons()
{
    for (int i = 0; i < m_resultButtons.size(); ++i) {
        const auto &choice = reportSheetChoices().at(i);
        const bool selected = m_selectedResult == choice.value;
        QPushButton *b = m_resultButtons.at(i);
        b->setText(
            choice.value + (m_wide ? QStringLiteral(" ") : QStringLiteral("\n")) + choice.label);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                        " border-radius: 6px; font-size: 12px; padding: 4px; }")
                             .arg(selected ? QStringLiteral("#4CAF50") : QStringLiteral("#EEEEEE"),
                                 selected ? QStringLiteral("white") : QStringLiteral("black")));
    }
}

// Discards the photo section and builds it again from the members, so it can be called at any time
// after a change. The section ends up as the capture button alone, or with one preview, the joined
// picture, or two slots side by side.
void TaskReportSheet::rebuild()
{
    updateResultButtons();
    // With no result chosen yet the optional is empty and the box stays hidden; the test for that
    // must precede the dereference.
    m_solutionBox->setVisible(m_selectedResult && *m_selectedResult != vx::supervision::ResultDone);

    while (QLayoutItem *item = m_photoLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of sight now: the old section must not show through until it is deleted.
            w->hide();
            // Not deleted at once, because the old capture button may still be delivering the
            // click that led here, if the picture arrived without a wait.
            w->deleteLater();
        }
        // `takeAt` hands the layout item to the caller, and deleting the item does not delete its
        // widget; the two are disposed of separately.
        delete item;
    }
    const bool shown = photoSectionVisible();
    m_photoBox->setVisible(shown);
    if (!shown)
        return;
    auto *capture = new QPushButton(
        m_firstImage ? QStringLiteral("Chụp lại") : QStringLiteral("Chụp ảnh"), m_photoBox);
    capture->setObjectName(QStringLiteral("photoButton"));
    capture->setIcon(vx::ui::tintedIcon(QStringLiteral(":/assets/shell_icons/camera.svg"),
        QColor(0x42, 0x42, 0x42), QSize(18, 18)));
    connect(capture, &QPushButton::clicked, this, [this] { vx::detach(captureImage()); });
    m_photoLayout->addWidget(capture, 0, Qt::AlignLeft);
    if (!m_firstImage)
        return;
    // Returns before the joined picture and the two slots, so a topic report previews the first
    // photo alone.
    if (m_isTopicReport) {
        m_photoLayout->addWidget(reportSheetPhoto(m_firstImage->path(), 150, 100, m_photoBox));
        return;
    }
    // Until a join has succeeded, the separate slots further down are shown instead.
    if (m_hasCombinedImage && m_combinedImageBytes) {
        auto *heading = vx::ui::plainLabel(QStringLiteral("Ảnh ghép:"), m_photoBox);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
        m_photoLayout->addWidget(heading);
        auto *joined = vx::ui::plainLabel({}, m_photoBox);
        joined->setObjectName(QStringLiteral("joinedPicture"));
        QPixmap pixmap;
        pixmap.loadFromData(*m_combinedImageBytes);
        // Only the height is fixed and the width follows: a joined picture of 2400 by 800 is shown
        // at 450 by 150.
        joined->setPixmap(pixmap.scaledToHeight(150, Qt::SmoothTransformation));
        m_photoLayout->addWidget(joined);
        return;
    }
    auto *row = new QWidget(m_photoBox);
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    // Puts a caption above a picture. The picture is created as a child of `row` and moves to the
    // new box here, which owns it from then on.
    const auto column = [row](const QString &caption, QWidget *picture) {
        auto *box = new QWidget(row);
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        auto *label = vx::ui::plainLabel(caption, box);
        label->setStyleSheet(QStringLiteral("font-size: 12px;"));
        bl->addWidget(label);
        picture->setParent(box);
        bl->addWidget(picture);
        return box;
    };
    rl->addWidget(column(QStringLiteral("Ảnh 1"), reportSheetPhoto(m_firstImage->path(), 150, 100, row)));
    QWidget *second = nullptr;
    if (m_secondImage) {
        second = reportSheetPhoto(m_secondImage->path(), 150, 100, row);
    } else {
        auto *empty = vx::ui::plainLabel(QStringLiteral("📷"), row);
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedSize(150, 100);
        empty->setStyleSheet(QStringLiteral("background: #E0E0E0; font-size: 28px;"));
        second = empty;
    }
    rl->addWidget(column(QStringLiteral("Ảnh 2"), second));
    rl->addStretch();
    m_photoLayout->addWidget(row);
}

void TaskReportSheet::showEvent(QShowEvent *event)
{
    // The size depends on the parent's window, so it is worked out each time the form is shown and
    // not in the constructor.
    BarrierDialog::showEvent(event);
    fitToWindow();
}

void TaskReportSheet::resizeEvent(QResizeEvent *event)
{
    BarrierDialog::resizeEvent(event);
}

// Does nothing without a parent to measure. A window of 1000 by 1000 gives a form 700 wide and at
// most 800 high; at 1200 wide, 70 % would be 840 and the cap of 800 applies. A window of exactly
// 600 counts as narrow, and the form takes its full width.
void TaskReportSheet::fitToWindow()
{
    const QWidget *win = parentWidget() ? parentWidget()->window() : nullptr;
    if (!win)
        return;
    const int w = win->width();
    const int h = win->height();
    m_wide = w > 600;
    const int width = std::min(800, m_wide ? int(w * 0.7) : w);
    setFixedWidth(width);
    setMaximumHeight(int(h * 0.8));
    // The height is the size hint but at least 480, and the 80 % limit wins over that minimum: in
    // a window 500 high the form gets 400.
    resize(width, std::min(int(h * 0.8), std::max(sizeHint().height(), 480)));
    // `m_wide` may just have changed, and with it the line break in the button texts.
    updateResultButtons();
}

// Without a navigator the message is dropped silently.
void TaskReportSheet::snack(const QString &text, bool error)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, error ? vx::supervision::Red : vx::supervision::Green);
}

// Errors of the picker pass through, since both callers catch them and show a message of their
// own. An empty optional means there is no picture, and the callers then leave the form as it is.
QCoro::Task<std::optional<vx::platform::PickedImage>> TaskReportSheet::takePicture()
{
    vx::platform::FilePicker::ImageRequest request;
    request.source = vx::platform::FilePicker::ImageSource::Camera;
    request.maxWidth = 1800;
    request.maxHeight = 1800;
    request.quality = 70;
    auto &picker = vx::platform::Registry::get<vx::platform::FilePicker>();
    co_return co_await picker.pickImage(request);
}

// The first picture is kept as `m_firstImage` and leads on to the question about a second. Once
// there is a first, a further capture sets or replaces `m_secondImage` and joins the pair anew;
// the first stays.
QCoro::Task<> TaskReportSheet::captureImage()
{
    QPointer<TaskReportSheet> self(this);
    std::optional<vx::platform::PickedImage> picture;
    try {
        picture = co_await takePicture();
    } catch (const std::exception &) {
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcSupervision).noquote() << "Error capturing image: " + error;
        // `snack` uses the form, so it may run only while the form still exists; the log line
        // above does not need it.
        if (self)
            snack(QStringLiteral("Không thể chụp ảnh"), true);
        co_return;
    }
    if (!self || !picture)
        co_return;
    if (!m_firstImage) {
        m_firstImage = picture;
        rebuild();
        // Sent before the question is asked, so listeners learn of the first photo without waiting
        // for the answer. On the other path `combineImages` sends the signal.
        Q_EMIT imagesChanged();
        co_await captureSecondImage();
        co_return;
    }
    m_secondImage = picture;
    rebuild();
    co_await combineImages();
}

// Asks whether to take a second photo and, if so, takes it and joins the two. Without a navigator
// the question cannot be shown and the report keeps its single photo.
QCoro::Task<> TaskReportSheet::captureSecondImage()
{
    QPointer<TaskReportSheet> self(this);
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *question = new vx::ui::BarrierDialog;
    question->setObjectName(QStringLiteral("secondPhotoQuestion"));
    question->setDismissible(false);
    auto *l = new QVBoxLayout(question);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thêm ảnh góc nhìn khác?"), question);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    auto *text = vx::ui::plainLabel(QStringLiteral("Đối với WC bắt buộc phải chụp ảnh từ ngoài nhìn vào "
                                           "trong và từ trong nhìn ra ngoài Hai ảnh sẽ được ghép "
                                           "cạnh nhau."), question);
    text->setWordWrap(true);
    text->setMaximumWidth(420);
    l->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *skip = new QPushButton(QStringLiteral("Bỏ qua"), question);
    skip->setObjectName(QStringLiteral("skipButton"));
    auto *more = new QPushButton(QStringLiteral("Chụp thêm"), question);
    more->setObjectName(QStringLiteral("moreButton"));
    // The codes 0 and 1 given to `done` are what the awaited answer is compared with below.
    connect(skip, &QPushButton::clicked, question, [question] { question->done(0); });
    connect(more, &QPushButton::clicked, question, [question] { question->done(1); });
    buttons->addStretch();
    buttons->addWidget(skip);
    buttons->addWidget(more);
    l->addLayout(buttons);
    const vx::RouteHandle route = nav->showDialog(question);
    const QVariant answer = co_await nav->result(route);
    if (!self)
        co_return;
    // Whatever is not 1 counts as skipping, including an answer that holds no number, as `toInt`
    // then gives 0.
    if (answer.toInt() != 1) {
        m_hasCombinedImage = false;
        rebuild();
        co_return;
    }
    std::optional<vx::platform::PickedImage> picture;
    try {
        picture = co_await takePicture();
    } catch (const std::exception &) {
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcSupervision).noquote() << "Error capturing second image: " + error;
        if (self)
            snack(QStringLiteral("Không thể chụp ảnh thứ hai"), true);
        co_return;
    }
    if (!self || !picture)
        co_return;
    m_secondImage = picture;
    rebuild();
    co_await combineImages();
}

// Needs both photos and does nothing otherwise. There is no wait inside, so the form cannot be
// closed halfway and no QPointer is needed.
QCoro::Task<> TaskReportSheet::combineImages()
{
    if (!m_firstImage || !m_secondImage)
        co_return;
    try {
        QFile a(m_firstImage->path()), b(m_secondImage->path());
        const QByteArray first = a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
        const QByteArray second = b.open(QIODevice::ReadOnly) ? b.readAll() : QByteArray();
        m_combinedImageBytes = vx::supervision::joinedPng(first, second);
        // Set after the bytes are stored, so an exception while joining does not mark a picture
        // that was never made.
        m_hasCombinedImage = true;
    } catch (const std::exception &) {
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcSupervision).noquote() << "Error combining images: " + error;
        snack(QStringLiteral("Không thể kết hợp ảnh: ") + error, true);
    }
    // Runs after a failed join as well, so the section and the listeners are brought up to date
    // either way.
    rebuild();
    Q_EMIT imagesChanged();
}

// Opens a sheet with the live scanner, or with a hint to type the code by hand where no scanner is
// registered. It does not wait for the sheet: a detected code reaches the field through
// `setQrCode`.
void TaskReportSheet::startScanning()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *sheet = new vx::ui::BarrierDialog;
    sheet->setObjectName(QStringLiteral("scannerSheet"));
    sheet->setFixedSize(std::max(360, width()), 400);
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(sheet);
    bar->setStyleSheet(QStringLiteral("background: #4CAF50; color: white;"));
    auto *bl = new QHBoxLayout(bar);
    auto *title = vx::ui::plainLabel(QStringLiteral("Quét mã QR"), bar);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("scannerClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    bl->addWidget(title, 1);
    bl->addWidget(close);
    l->addWidget(bar);
    if (auto scanner = vx::platform::Registry::find<vx::platform::Scanner>()) {
        vx::platform::ScannerView *view = scanner->createView(sheet);
        QPointer<TaskReportSheet> self(this);
        // With the sheet as context the connection ends when the sheet is deleted, so the raw
        // `sheet` pointer is valid whenever the lambda runs. The form may go earlier and is held
        // by a QPointer.
        connect(view, &vx::platform::ScannerView::detected, sheet,
            [self, sheet](const QStringList &codes) {
                // Further detections can arrive after the first has closed the sheet. They are
                // ignored once it is hidden, so the first code stays and `done` is not called
                // again.
                if (codes.isEmpty() || !sheet->isVisible())
                    return;
                if (self)
                    self->setQrCode(codes.first());
                sheet->done(QDialog::Accepted);
            });
        l->addWidget(view, 1);
    } else {
        auto *none = vx::ui::plainLabel(QStringLiteral("Máy này không quét được mã: vui lòng nhập mã QR bằng tay."), sheet);
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        l->addWidget(none, 1);
    }
    nav->showDialog(sheet);
}

// Gathers the form's state for `validationMessages` and returns true when that yields no message.
// Otherwise it lists the messages in a dialog and returns false at once, without waiting for the
// dialog to close.
bool TaskReportSheet::validateSubmission()
{
    vx::supervision::ReportInput input;
    input.nguoiDung = m_nguoiDung;
    input.boPhan = m_boPhan;
    input.viTri = m_viTri;
    input.isTopicReport = m_isTopicReport;
    // A task without a name is passed on as an empty string.
    input.task = m_task.task.value_or(QString());
    input.result = m_selectedResult;
    input.hasFirstPhoto = m_firstImage.has_value();
    input.qr = qrCode();
    input.solution = solution();
    input.photoRequiredForDone = m_photoRequiredForDone;
    const QStringList messages = vx::supervision::validationMessages(input);
    if (messages.isEmpty())
        return true;
    vx::Navigator *nav = vx::Navigator::of(this);
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("validationDialog"));
    dialog->setDismissible(false);
    auto *l = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Lỗi kiểm tra"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    const QPixmap icon = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(18, 18);
    for (const QString &message : messages) {
        auto *row = new QHBoxLayout;
        auto *mark = vx::ui::plainLabel({}, dialog);
        mark->setPixmap(icon);
        auto *text = vx::ui::plainLabel(message, dialog);
        text->setObjectName(QStringLiteral("validationMessage"));
        text->setWordWrap(true);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        l->addLayout(row);
    }
    auto *ok = new QPushButton(QStringLiteral("Đóng"), dialog);
    ok->setObjectName(QStringLiteral("closeValidation"));
    connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
    l->addWidget(ok, 0, Qt::AlignRight);
    // The dialog has no parent, so without a navigator to take it, it has to be deleted here.
    if (nav)
        nav->showDialog(dialog);
    else
        delete dialog;
    return false;
}

// Files the report in a fixed order: validate, lock the button, copy the form, post, insert in the
// history table, then close. What is needed from the form is read before the first wait, because
// the form may be closed while the upload runs.
QCoro::Task<> TaskReportSheet::submitReport()
{
    // Stops a second submission while one is under way. Nothing waits between this test and
    // setting the flag, so another click cannot slip in between.
    if (m_isSubmitting)
        co_return;
    if (!validateSubmission())
        co_return;
    QPointer<TaskReportSheet> self(this);
    m_isSubmitting = true;
    m_send->setEnabled(false);
    m_send->setText(QString());
    m_sendRing->show();

    vx::data::TaskHistoryModel report = vx::supervision::newReport();
    report.taskId = m_task.taskId;
    report.nguoiDung = m_nguoiDung.toLower();
    report.ketQua = m_selectedResult;
    report.chiTiet = details();
    // One field serves both kinds of report: the QR code for a topic, the checklist summary for a
    // task.
    report.chiTiet2 = m_isTopicReport ? qrCode() : vx::supervision::checklistSummary(m_task);
    report.viTri = m_viTri;
    report.boPhan = m_boPhan;
    report.phanLoai = m_phanLoai.value_or(QStringLiteral("Kiểm tra chất lượng"));
    report.giaiPhap = solution().trimmed();

    // Keeps the error as text so that success and failure share the code after the `try`, which
    // gives the button back in both cases.
    std::optional<QString> failure;
    try {
        // Lives to the end of the `try` block and so spans both the post and the insert.
        const vx::RunningWrite running;
        // The joined picture already contains both photos, so it is sent in place of the first
        // one.
        if (m_combinedImageBytes) {
            // The joined picture's folder lives only as long as its upload.
            QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("vx_report_XXXXXX")));
            if (!folder.isValid())
                throw vx::Error(
                    QStringLiteral("Exception: no temporary folder: ") + folder.errorString());
            m_lastUploadFolder = folder.path();
            const QString path = folder.filePath(QStringLiteral("combined_image.png"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(*m_combinedImageBytes) < 0)
                throw vx::Error(QStringLiteral("Exception: ") + file.errorString());
            file.close();
            // `bytes`, `name` and `report` belong to this coroutine and stay valid until the
            // upload ends, even if the form and its members are gone by then.
            QByteArray bytes = *m_combinedImageBytes;
            const QString name = QStringLiteral("combined_image.png");
            // The result is stored in the report before the insert, so the history row carries it
            // too.
            report.hinhAnh
                = co_await vx::supervision::postReportWithPhoto(running, report, bytes, name);
        } else if (m_firstImage) {
            QFile file(m_firstImage->path());
            if (!file.open(QIODevice::ReadOnly))
                throw vx::Error(QStringLiteral("Exception: ") + file.errorString());
            QByteArray bytes = file.readAll();
            // Only the file name is passed on, without the folder: `/tmp/p1.jpg` becomes `p1.jpg`.
            const QString name = QFileInfo(m_firstImage->path()).fileName();
            report.hinhAnh
                = co_await vx::supervision::postReportWithPhoto(running, report, bytes, name);
        } else {
            co_await vx::supervision::postReport(running, report);
        }
        // Reached only when the post did not throw, so a failed post leaves no history row. The
        // lock is taken before the insert and held until the `try` block ends.
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
        co_await vx::data::DBHelper::instance().insertTaskHistory(report);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    // Logged before the form is tested, so a failure leaves a trace even when the form has been
    // closed meanwhile.
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error submitting report: " + *failure;
    if (!self)
        co_return;
    // Undone after both outcomes; after a failure the form stays open with its contents and can be
    // sent again.
    m_isSubmitting = false;
    m_send->setEnabled(true);
    m_send->setText(QStringLiteral("Gửi"));
    m_sendRing->hide();
    vx::Navigator *nav = vx::Navigator::of(this);
    if (failure) {
        snack(QStringLiteral("Không thể gửi báo cáo: ") + *failure, true);
        Q_EMIT submitFinished(false);
        co_return;
    }
    Q_EMIT submitFinished(true);
    if (nav) {
        // Both handles are looked up before anything is closed, while the form's route still
        // exists.
        const vx::RouteHandle mine = nav->routeOf(this);
        const vx::RouteHandle opener = nav->openerOf(mine);
        nav->close(mine, QDialog::Accepted);
        // The opener is closed along with the form only if it is itself a dialog, such as the task
        // list dialog; a page that opened the form stays.
        if (!opener.isNull() && qobject_cast<QDialog *>(nav->widgetOf(opener)))
            nav->close(opener, QDialog::Accepted);
        // Calls the navigator directly, since the form has just been closed and `snack` would look
        // the navigator up through it.
        nav->showSnackBar(QStringLiteral("Đã lưu báo cáo thành công"), vx::supervision::Green);
    } else {
        done(QDialog::Accepted);
    }
}
