/*
 * Runs a slideshow of the pictures in task reports and keeps its data up to date. The first show
 * downloads new data if that is due, loads the reports and then starts two timers, one that turns
 * the slides and one that checks for a new download. ImageSlideshow owns the lists and the current
 * index, SlidePager moves between slides, and a ReportSlide loads and paints one picture. State
 * reaches the widgets through rebuild(), which has to follow changes to the lists, the index or
 * the sync status. The coroutines hold a QPointer to their widget and check it after a wait, since
 * the screen can close meanwhile.
 */
#include "projects/manager/projecttimeline2.h"

#include <algorithm>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/dialog_hold.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "projects/manager/display_icons.h"
#include "projects/manager/project_name_filter.h"
#include "projects/manager/slideshow_data.h"
#include "ui/busy_ring.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcSlideshow, "vx.manager.slideshow")

namespace {

using vx::manager::DisplayGlyph;

// The thin bar under the slide counter.
class SlideshowProgressBar final : public QWidget {
public:
    explicit SlideshowProgressBar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("slideProgress"));
        setFixedHeight(4);
    }
    // Expects a share from 0 to 1 and does not clamp it; a bar 200 wide at 0.25 is filled for 50
    // pixels. The dynamic property makes the value readable from outside this file.
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        setProperty("fraction", fraction);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 2, 2);
    }

private:
    double m_fraction = 0;
};

// The band over the bottom of a slide, from transparent to nearly black.
class SlideshowInfoOverlay final : public QWidget {
public:
    // Builds the texts once from the report and never updates them, so a changed report needs a
    // new slide. Project, place and details get a row only when present and not empty, which makes
    // the band's height differ from slide to slide.
    explicit SlideshowInfoOverlay(const vx::data::TaskHistoryModel &report, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("slideInfo"));
        auto *layout = new QVBoxLayout(this);
        // The large top margin leaves room for the shade to darken before the first text begins.
        layout->setContentsMargins(24, 48, 24, 24);
        layout->setSpacing(6);
        QPalette white = palette();
        white.setColor(QPalette::WindowText, Qt::white);

        auto *top = new QHBoxLayout;
        const vx::manager::ResultChip chip = vx::manager::resultChip(report.ketQua);
        auto *result = vx::ui::plainLabel(chip.text, this);
        result->setObjectName(QStringLiteral("slideResult"));
        result->setProperty("chipColor", chip.color);
        result->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px;"
                           " padding: 4px 12px; font-weight: bold; font-size: 14px; }")
                .arg(chip.color.name()));
        result->setMinimumHeight(24);
        top->addWidget(result);
        top->addStretch(1);
        auto *when = vx::ui::plainLabel(report.ngay.at.toString(QStringLiteral("dd/MM/yyyy"))
                + QStringLiteral(" - ") + report.gio, this);
        when->setObjectName(QStringLiteral("slideWhen"));
        when->setStyleSheet(QStringLiteral("color: #E0E0E0; font-size: 15px;"));
        top->addWidget(when);
        layout->addLayout(top);

        if (report.boPhan && !report.boPhan->isEmpty()) {
            auto *project = new vx::ui::ElidedLabel(*report.boPhan, 2, this);
            project->setObjectName(QStringLiteral("slideProject"));
            QFont f = project->font();
            f.setPixelSize(26);
            f.setBold(true);
            project->setFont(f);
            project->setPalette(white);
            layout->addWidget(project);
        }
        if (report.viTri && !report.viTri->isEmpty()) {
            auto *row = new QHBoxLayout;
            auto *pin = vx::ui::plainLabel({}, this);
            pin->setPixmap(
                vx::manager::displayPixmap(DisplayGlyph::Location, QColor(0xE0, 0xE0, 0xE0), 18));
            row->addWidget(pin);
            auto *place = new vx::ui::ElidedLabel(*report.viTri, 1, this);
            place->setObjectName(QStringLiteral("slidePosition"));
            QFont f = place->font();
            f.setPixelSize(16);
            place->setFont(f);
            place->setPalette(white);
            row->addWidget(place, 1);
            layout->addLayout(row);
        }
        if (report.chiTiet && !report.chiTiet->isEmpty()) {
            auto *details = new vx::ui::ElidedLabel(*report.chiTiet, 3, this);
            details->setObjectName(QStringLiteral("slideDetails"));
            QFont f = details->font();
            f.setPixelSize(15);
            details->setFont(f);
            QPalette soft = palette();
            soft.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            details->setPalette(soft);
            layout->addWidget(details);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        // Alpha 230 of 255 is about 90 percent black at the bottom edge, which keeps light text
        // readable over a bright picture.
        shade.setColorAt(1, QColor(0, 0, 0, 230));
        p.fillRect(rect(), shade);
    }
};

} // namespace

// ---------------------------------------------------------------- ReportSlide

ReportSlide::ReportSlide(vx::data::TaskHistoryModel report, QWidget *parent)
    : QWidget(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("reportSlide"));
    // Takes m_report, because the constructor's argument has already been moved from.
    m_overlay = new SlideshowInfoOverlay(m_report, this);
    m_ring = new vx::ui::BusyRing(40, this);
    m_ring->setColor(Qt::white);
    // Comes last: the coroutine starts running at once and uses the ring when it ends.
    vx::detach(fetch());
}

QString ReportSlide::placeholderText() const
{
    switch (m_state) {
    case State::Loading:
        return QStringLiteral("Đang tải hình ảnh...");
    case State::Failed:
        return QStringLiteral("Không thể tải hình ảnh");
    case State::Loaded:
        break;
    }
    // Reached for a loaded slide, which shows its picture and needs no text.
    return QString();
}

// Loads the picture and ends in Loaded or Failed, with finished() emitted in both cases. Errors
// are turned into a text first, and whether that text is empty decides the state. If the slide is
// deleted during the load, the coroutine stops without touching it.
QCoro::Task<> ReportSlide::fetch()
{
    QPointer<ReportSlide> self(this);
    // A report without an address is passed on as an empty one, and whatever comes back is handled
    // like any other result.
    const QString address = m_report.hinhAnh.value_or(QString());
    QString failure;
    QImage image;
    try {
        vx::ui::ImageLoader::Progress progress = [self](qint64 got, qint64 total) {
            // The loader may report after the slide is gone, and an unknown total would make the
            // division below meaningless. With 512 of 2048 bytes the progress is 0.25.
            if (!self || total <= 0)
                return;
            self->m_progress = double(got) / double(total);
            self->update();
        };
        image = co_await vx::ui::ImageLoader::load(address, progress);
        // A load that throws nothing but brings no picture counts as failed too.
        if (image.isNull())
            failure = QStringLiteral("empty picture");
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        m_image = image;
        m_state = State::Loaded;
    } else {
        qCWarning(lcSlideshow).noquote() << "Image load error: " + failure;
        m_state = State::Failed;
    }
    m_ring->hide();
    update();
    Q_EMIT finished(m_state == State::Loaded);
}

void ReportSlide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

void ReportSlide::placeOverlay()
{
    // Wrapped text makes the band's height depend on its width, so the layout is asked with the
    // slide's present width when it supports that. The band then sits on the bottom edge.
    const int h = m_overlay->layout()->hasHeightForWidth()
        ? m_overlay->layout()->heightForWidth(width())
        : m_overlay->sizeHint().height();
    m_overlay->setGeometry(0, height() - h, width(), h);
    // Centred, then 20 pixels higher, which keeps a 40 pixel ring clear of the loading text
    // painted below the middle.
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2 - 20);
    m_ring->raise();
    // Raised after the ring, so the band stays on top where the two overlap on a low slide.
    m_overlay->raise();
}

void ReportSlide::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    if (m_state == State::Loaded && !m_image.isNull()) {
        const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
        // Fits the whole picture inside the margins and enlarges small ones as well. On a slide of
        // 1032 x 632 the area is 1000 x 600, so a picture of 800 x 400 grows by 1.25 to 1000 x 500
        // and its top lies at 316 - 250 = 66.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fitted.width() / 2,
            area.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
        QPainterPath corners;
        corners.addRoundedRect(target, 12, 12);
        p.setClipPath(corners);
        p.drawImage(target, m_image);
        return;
    }
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(QColor(0xBD, 0xBD, 0xBD));
    const QPointF centre = QRectF(rect()).center();
    if (m_state == State::Failed) {
        const QPixmap mark
            = vx::manager::displayPixmap(DisplayGlyph::BrokenImage, QColor(0x9E, 0x9E, 0x9E), 72);
        // Half of the 72 pixel mark lies on either side of the middle. It ends 8 pixels above the
        // centre and the text begins 8 below it.
        p.drawPixmap(QPointF(centre.x() - 36, centre.y() - 80), mark);
    }
    QString text = placeholderText();
    // The percentage appears once a progress value has been stored; a negative value means there
    // is none. A progress of 0.25 puts "25%" before the text.
    if (m_state == State::Loading && m_progress >= 0)
        text = QStringLiteral("%1% · %2").arg(qRound(m_progress * 100)).arg(text);
    p.drawText(QRectF(0, centre.y() + 8, width(), 30), Qt::AlignCenter, text);
}

// ----------------------------------------------------------------- SlidePager

SlidePager::SlidePager(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("slidePager"));
    setFocusPolicy(Qt::StrongFocus);
    // The animated value is the share of the way covered, which animateTo() turns into positions.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
}

void SlidePager::setReports(const QList<vx::data::TaskHistoryModel> *reports)
{
    // Keeps the pointer and copies nothing, so the list must stay where it is while the pager is
    // used, and its owner has to call refresh() after changing it. Null is treated as an empty
    // list.
    m_reports = reports;
    refresh();
}

bool SlidePager::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// Needs a valid page and a list that is set. The new slide begins to load its picture at once.
ReportSlide *SlidePager::makeSlide(int page)
{
    auto *slide = new ReportSlide(m_reports->at(page), this);
    slide->setGeometry(rect());
    // A child made after its parent became visible stays hidden until it is shown explicitly.
    slide->show();
    return slide;
}

// Brings the pager in line with a list that may have changed. The page is pulled back into range,
// and a slide whose report has the same uid as the one now at that page is kept together with its
// loaded picture; otherwise it is replaced.
void SlidePager::refresh()
{
    // During a change two slides are in play, and m_settle will replace m_current when it ends.
    if (isAnimating())
        return;
    const int count = m_reports ? int(m_reports->size()) : 0;
    if (count == 0) {
        // m_current is a guarded pointer and becomes null by this delete.
        delete m_current.data();
        m_page = 0;
        return;
    }
    m_page = qBound(0, m_page, count - 1);
    if (m_current && m_current->report().uid == m_reports->at(m_page).uid)
        return;
    delete m_current.data();
    m_current = makeSlide(m_page);
}

// Moves to `page` with the old and new slide side by side. `done` is called exactly once for a
// change that runs to its end, is overtaken by another call, or is not needed at all, so a caller
// can rely on it to release a flag. A duration of zero or less switches at once, before this
// returns.
void SlidePager::animateTo(int page, std::chrono::milliseconds duration, std::function<void()> done)
{
    if (isAnimating()) {
        // The change under way ends where it was going, and its caller hears so.
        m_animation->stop();
        m_animation->disconnect(this);
        if (auto settle = std::exchange(m_settle, {}))
            settle();
    }
    // Drops the connections of the previous run; otherwise its lambdas would also move the slides
    // of this one.
    m_animation->disconnect(this);
    const int count = m_reports ? int(m_reports->size()) : 0;
    // An empty list, a page out of range or the page already shown needs no change. The same page
    // goes on when its slide is missing, so that it gets made.
    if (count == 0 || page < 0 || page >= count || (page == m_page && m_current)) {
        if (done)
            done();
        return;
    }
    // A higher page comes in from the right, a lower one from the left. The step from the last
    // slide back to the first therefore runs from the left.
    const int direction = page > m_page ? 1 : -1;
    m_incoming = makeSlide(page);
    const auto place = [this, direction](double t) {
        // The width is read at each step, so a resize during the change is followed. Going forward
        // at t = 0.25 and width 1000, the old slide is at -250 and the new one at 750.
        const int w = width();
        if (m_current)
            m_current->move(int(-direction * t * w), 0);
        if (m_incoming)
            m_incoming->move(int(direction * (1 - t) * w), 0);
    };
    // Ends a change: the old slide is deleted and the incoming one takes its place. m_page is set
    // before `done` runs, because the callback may call back into the pager and must find the new
    // page there.
    m_settle = [this, page, done = std::move(done)] {
        delete m_current.data();
        m_current = m_incoming;
        m_incoming = nullptr;
        m_page = page;
        // The new slide was sized when it was made, and resizeEvent() leaves slides alone during a
        // change, so its size is caught up here.
        if (m_current)
            m_current->setGeometry(rect());
        if (done)
            done();
    };
    if (duration.count() <= 0) {
        std::exchange(m_settle, {})();
        return;
    }
    // Puts the new slide outside the visible area before the first animation step; makeSlide() had
    // laid it over the old one.
    place(0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [place](const QVariant &value) { place(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (auto settle = std::exchange(m_settle, {}))
            settle();
    });
    m_animation->setDuration(int(duration.count()));
    m_animation->start();
}

void SlidePager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isAnimating() && m_current)
        m_current->setGeometry(rect());
}

void SlidePager::turnBy(int step)
{
    const int count = m_reports ? int(m_reports->size()) : 0;
    // With fewer than two slides, or during a change, the step is ignored and not queued.
    if (count < 2 || isAnimating())
        return;
    // By hand the pages end at the first and the last slide; only the
    // slide timer goes round from the last to the first.
    const int target = std::clamp(m_page + step, 0, count - 1);
    if (target == m_page)
        return;
    animateTo(target, vx::Delay::current().scaled(std::chrono::milliseconds(300)));
    // Emitted while the slides are usually still moving. The receiver's rebuild() then finds the
    // pager animating and leaves it alone.
    Q_EMIT pageTurned(target);
}

void SlidePager::mousePressEvent(QMouseEvent *event)
{
    // Slides do not handle mouse presses themselves, so these arrive here. Taking the focus makes
    // the arrow keys work after a click.
    m_pressAt = event->position();
    setFocus();
}

void SlidePager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const double dx = event->position().x() - m_pressAt->x();
    m_pressAt.reset();
    // More than 60 pixels sideways counts as a swipe. From 200 to 130 is -70 and turns to the next
    // slide; exactly 60 turns nothing, nor does a release that dialog_hold reports as cancelled.
    if (std::abs(dx) > 60 && !vx::dialog_hold::isCancelledRelease(event))
        turnBy(dx < 0 ? 1 : -1);
}

void SlidePager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right)
        turnBy(1);
    else if (event->key() == Qt::Key_Left)
        turnBy(-1);
    else
        QWidget::keyPressEvent(event);
}

// -------------------------------------------------------------- ImageSlideshow

ImageSlideshow::ImageSlideshow(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ImageSlideshow"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#ImageSlideshow { background: black; }"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Trình chiếu hình ảnh"), &body);
    header->setColors(QColor(0x21, 0x21, 0x21), Qt::white);

    auto *stats = new QPushButton(vx::manager::displayIcon(DisplayGlyph::Analytics, Qt::white, 18),
        QStringLiteral("Thống kê"), header);
    stats->setObjectName(QStringLiteral("statsButton"));
    stats->setCursor(Qt::PointingHandCursor);
    stats->setStyleSheet(
        QStringLiteral("QPushButton { background: #1E88E5; color: white; border-radius: 16px;"
                       " padding: 6px 14px; font-size: 14px; font-weight: bold; }"));
    connect(stats, &QPushButton::clicked, this, &ImageSlideshow::showStatsPopup);
    header->addWidget(stats);

    m_syncBusy = new QWidget(header);
    m_syncBusy->setObjectName(QStringLiteral("syncBusy"));
    auto *busyRow = new QHBoxLayout(m_syncBusy);
    busyRow->setContentsMargins(8, 0, 0, 0);
    auto *ring = new vx::ui::BusyRing(16, m_syncBusy);
    ring->setColor(Qt::white);
    busyRow->addWidget(ring);
    auto *busyText = vx::ui::plainLabel(QStringLiteral("Đang đồng bộ..."), m_syncBusy);
    busyText->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    busyRow->addWidget(busyText);
    header->addWidget(m_syncBusy);
    // The period is written out in the text and not taken from SyncSeconds, so a change there has
    // to be made here too.
    m_note = vx::ui::plainLabel(QStringLiteral("Tự động đồng bộ mỗi 35 phút"), header);
    m_note->setObjectName(QStringLiteral("syncNote"));
    m_note->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 13px; padding-left: 8px;"));
    header->addWidget(m_note);

    m_statusBand = vx::ui::plainLabel({}, this);
    m_statusBand->setObjectName(QStringLiteral("statusBand"));
    m_statusBand->setAlignment(Qt::AlignCenter);
    m_statusBand->setStyleSheet(
        QStringLiteral("QLabel { background: #0D47A1; color: white;"
                       " font-weight: bold; font-size: 14px; padding: 8px; }"));
    body->addWidget(m_statusBand);

    m_stack = new QStackedWidget(this);
    auto *empty = new QWidget(m_stack);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *photos = vx::ui::plainLabel({}, empty);
    photos->setPixmap(
        vx::manager::displayPixmap(DisplayGlyph::PhotoLibrary, QColor(0x75, 0x75, 0x75), 96));
    emptyLayout->addWidget(photos, 0, Qt::AlignCenter);
    m_emptyText = vx::ui::plainLabel({}, empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 18px;"));
    emptyLayout->addWidget(m_emptyText, 0, Qt::AlignCenter);
    m_syncNow = new QPushButton(QStringLiteral("Đồng bộ ngay"), empty);
    m_syncNow->setObjectName(QStringLiteral("syncNow"));
    m_syncNow->setCursor(Qt::PointingHandCursor);
    m_syncNow->setStyleSheet(
        QStringLiteral("QPushButton { background: #1E88E5; color: white;"
                       " border-radius: 6px; padding: 8px 18px; font-size: 15px; }"));
    connect(m_syncNow, &QPushButton::clicked, this, [this] { vx::detach(syncData()); });
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(m_syncNow, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    // The order of the two pages matters: rebuild() selects index 0 for the empty page and 1 for
    // the slides.
    m_stack->addWidget(empty);

    auto *show = new QWidget(m_stack);
    auto *showLayout = new QVBoxLayout(show);
    showLayout->setContentsMargins(0, 0, 0, 0);
    m_pager = new SlidePager(show);
    // The pager reads m_slides in place. loadImagesData() assigns new contents to the same member,
    // so this pointer stays good.
    m_pager->setReports(&m_slides);
    showLayout->addWidget(m_pager);
    connect(m_pager, &SlidePager::pageTurned, this, [this](int page) {
        // Takes over a page turned by hand, so that the next timed change goes on from there.
        m_index = page;
        rebuild();
        Q_EMIT slideChanged(m_index);
    });
    m_indicator = new QWidget(show);
    m_indicator->setObjectName(QStringLiteral("slideIndicator"));
    // The indicator lies over the pager outside any layout, and swipes that begin on it have to
    // reach the pager.
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *indicatorLayout = new QVBoxLayout(m_indicator);
    indicatorLayout->setContentsMargins(0, 0, 0, 0);
    indicatorLayout->setSpacing(6);
    m_counter = vx::ui::plainLabel({}, m_indicator);
    m_counter->setObjectName(QStringLiteral("slideCounter"));
    m_counter->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 160); color: white;"
                       " border-radius: 14px; padding: 4px 14px; font-size: 15px;"
                       " font-weight: bold; }"));
    indicatorLayout->addWidget(m_counter, 0, Qt::AlignLeft);
    m_counterBar = new SlideshowProgressBar(m_indicator);
    indicatorLayout->addWidget(m_counterBar);
    m_stack->addWidget(show);
    body->addWidget(m_stack, 1);
    // Sets the initial texts and visibility. It touches the widgets made above, so it has to be
    // the last step.
    rebuild();
}

ImageSlideshow::~ImageSlideshow()
{
    // The timers are children, deleted only by the base class after this class's own members are
    // gone. Both stay null until the first start.
    if (m_slideTimer)
        m_slideTimer->stop();
    if (m_syncTimer)
        m_syncTimer->stop();
}

bool ImageSlideshow::isValidImage(const vx::data::TaskHistoryModel &report)
{
    return vx::manager::isValidSlideImage(report);
}

bool ImageSlideshow::shouldFilterProject(const std::optional<QString> &boPhan)
{
    return vx::manager::hideProjectInSlideshow(boPhan);
}

bool ImageSlideshow::shouldSync() const
{
    return vx::manager::slideshowSyncDue(
        vx::Clock::current().now().toMSecsSinceEpoch(), vx::manager::lastImageSync());
}

bool ImageSlideshow::slideTimerActive() const
{
    return m_slideTimer && m_slideTimer->isActive();
}

bool ImageSlideshow::syncTimerActive() const
{
    return m_syncTimer && m_syncTimer->isActive();
}

QString ImageSlideshow::counterText() const
{
    return m_counter->text();
}

void ImageSlideshow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The start-up runs once; hiding and showing the screen again does not repeat it.
    if (!m_opened) {
        m_opened = true;
        vx::detach(initializeSlideshow());
    }
}

void ImageSlideshow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

// The order matters: a due download comes first so that the load sees its data. The load runs here
// as well when no download was due or it failed. The sync timer starts after both, so it cannot
// fire into the first download.
QCoro::Task<> ImageSlideshow::initializeSlideshow()
{
    QPointer<ImageSlideshow> self(this);
    co_await checkAndSync();
    if (!self)
        co_return;
    co_await loadImagesData();
    if (!self)
        co_return;
    startSlideshow();
    startSyncTimer();
    Q_EMIT opened();
}

QCoro::Task<> ImageSlideshow::checkAndSync()
{
    if (!shouldSync())
        co_return;
    co_await syncData();
}

void ImageSlideshow::startSyncTimer()
{
    if (!m_syncTimer) {
        m_syncTimer = new QTimer(this);
        // The timer asks checkAndSync() and not syncData(), so a tick downloads nothing unless
        // shouldSync() agrees.
        connect(m_syncTimer, &QTimer::timeout, this, [this] { vx::detach(checkAndSync()); });
    }
    m_syncTimer->stop();
    m_syncTimer->start(vx::Delay::current().scaled(std::chrono::seconds(SyncSeconds)));
}

// Downloads the reports, reloads the lists and tells the outcome. The button, the timer and the
// start-up can all lead here; m_syncing is set before the first wait, so a call during a running
// sync returns at once and emits nothing.
QCoro::Task<> ImageSlideshow::syncData()
{
    if (m_syncing)
        co_return;
    QPointer<ImageSlideshow> self(this);
    m_syncing = true;
    m_status = QStringLiteral("Đang đồng bộ hình ảnh mới...");
    rebuild();
    // The copy lives in the coroutine, so the name lasts as long as the download even if the
    // screen does not.
    const QString username = m_username;
    QString failure;
    try {
        // The download writes its table and stamp even when the screen closes meanwhile.
        co_await vx::manager::downloadSlideshowHistory(username);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        const int before = int(m_slides.size());
        co_await loadImagesData();
        if (!self)
            co_return;
        const int now = int(m_slides.size());
        // Compares the number of slides before and after. From 40 to 46 reports 6 new pictures and
        // starts over at the first slide; an equal or smaller number leaves the show where it is.
        if (now > before) {
            showSuccess(QStringLiteral("Đã tải %1 hình ảnh mới").arg(now - before));
            restartSlideshow();
        } else {
            showSuccess(QStringLiteral("Đồng bộ thành công - %1 hình ảnh").arg(now));
        }
    } else {
        qCWarning(lcSlideshow).noquote() << "Error syncing image data: " + failure;
        showError(QStringLiteral("Không thể đồng bộ: ") + failure);
    }
    // Cleared for success and failure alike before the last rebuild(), which brings the sync
    // button and the note back. syncFinished() follows in both cases.
    m_syncing = false;
    m_status.clear();
    rebuild();
    Q_EMIT syncFinished();
}

QCoro::Task<> ImageSlideshow::loadImagesData()
{
    QPointer<ImageSlideshow> self(this);
    std::optional<vx::manager::SlideshowReports> loaded;
    QString failure;
    try {
        loaded = co_await vx::manager::loadSlideshowReports();
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // On failure the old lists stay, so a running show goes on with what it had.
    if (!loaded) {
        qCWarning(lcSlideshow).noquote() << "Error loading images data: " + failure;
        showError(QStringLiteral("Lỗi tải dữ liệu hình ảnh"));
        co_return;
    }
    // m_all feeds the statistics popup, while m_slides is what the pager shows.
    m_all = std::move(loaded->all);
    m_slides = std::move(loaded->slides);
    // An index past the end goes back to the first slide, as with index 9 and 6 slides left. The
    // rebuild() after it makes the pager look at the new list.
    if (!m_slides.isEmpty() && m_index >= m_slides.size())
        m_index = 0;
    rebuild();
}

void ImageSlideshow::startSlideshow()
{
    // Stopping first means that an empty list leaves no timer running and that a restart gives the
    // current slide its full time.
    if (m_slideTimer)
        m_slideTimer->stop();
    if (m_slides.isEmpty())
        return;
    if (!m_slideTimer) {
        m_slideTimer = new QTimer(this);
        connect(m_slideTimer, &QTimer::timeout, this, &ImageSlideshow::nextImage);
    }
    m_slideTimer->start(vx::Delay::current().scaled(std::chrono::seconds(SlideSeconds)));
}

void ImageSlideshow::restartSlideshow()
{
    if (m_slideTimer)
        m_slideTimer->stop();
    // Set before animateTo(), which may first settle a timed change. That change's callback calls
    // rebuild(), which reads the index and must already find 0.
    m_index = 0;
    // A hidden pager is not animated; rebuild() below then moves it to the first slide without a
    // transition.
    if (m_pager->isVisible())
        m_pager->animateTo(0, vx::Delay::current().scaled(std::chrono::milliseconds(RestartMs)));
    rebuild();
    startSlideshow();
}

void ImageSlideshow::nextImage()
{
    // A tick during a change is dropped; m_transitioning is released by the callback below.
    if (m_slides.isEmpty() || m_transitioning)
        return;
    m_transitioning = true;
    // Has to run before the index changes. With the new index and the pager at rest, rebuild()
    // would jump straight to the next slide and nothing would be left to animate.
    rebuild();
    // Wraps round: after index 4 of 5 slides comes (4 + 1) % 5 = 0. With a single slide the page
    // stays the same and animateTo() calls back at once.
    m_index = int((m_index + 1) % m_slides.size());
    QPointer<ImageSlideshow> self(this);
    m_pager->animateTo(
        m_index, vx::Delay::current().scaled(std::chrono::milliseconds(SlideChangeMs)), [self] {
            if (!self)
                return;
            self->m_transitioning = false;
            self->rebuild();
        });
    // Updates the counter and bar to the new index while the slides are still moving.
    rebuild();
    Q_EMIT slideChanged(m_index);
}

void ImageSlideshow::showStatsPopup()
{
    auto *popup = new StatsPopupWindow(m_all, this);
    if (auto *nav = vx::Navigator::of(this)) {
        nav->showDialog(popup);
        return;
    }
    // Outside a Navigator the popup is an ordinary window and frees itself when closed.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->show();
}

// Copies the state onto the widgets and can be called repeatedly. A resting pager on another page
// is moved to m_index without animation, otherwise it is refreshed; a moving one is left to
// finish.
void ImageSlideshow::rebuild()
{
    m_syncBusy->setVisible(m_syncing);
    m_note->setVisible(!m_syncing);
    m_statusBand->setText(m_status);
    m_statusBand->setVisible(!m_status.isEmpty());
    m_emptyText->setText(m_syncing ? QStringLiteral("Đang tải hình ảnh...")
                                   : QStringLiteral("Không có hình ảnh để hiển thị"));
    m_syncNow->setVisible(!m_syncing);
    m_stack->setCurrentIndex(m_slides.isEmpty() ? 0 : 1);
    if (!m_pager->isAnimating()) {
        if (m_pager->page() != m_index && !m_slides.isEmpty())
            m_pager->animateTo(m_index, std::chrono::milliseconds(0));
        else
            m_pager->refresh();
    }
    const int count = int(m_slides.size());
    // The index counts from 0 and the display from 1: index 2 of 8 slides gives "3 / 8" and a bar
    // filled to 0.375. Without slides the text is empty and the bar is at 0, which also avoids
    // dividing by zero.
    m_counter->setText(count ? QStringLiteral("%1 / %2").arg(m_index + 1).arg(count) : QString());
    static_cast<SlideshowProgressBar *>(m_counterBar)
        ->setFraction(count ? double(m_index + 1) / count : 0.0);
    placeIndicator();
}

void ImageSlideshow::placeIndicator()
{
    if (!m_indicator || !m_indicator->parentWidget())
        return;
    const int w = m_indicator->parentWidget()->width();
    // 24 pixels are kept free on both sides, so a parent 1000 wide gives 952; a very narrow one
    // gives 0, not a negative width. The height follows the counter's text, which is why rebuild()
    // calls this too.
    m_indicator->setGeometry(24, 40, qMax(0, w - 48), m_indicator->sizeHint().height());
    m_indicator->raise();
}

void ImageSlideshow::showError(const QString &text)
{
    // Without a Navigator no message appears; the callers have written the failure to the log
    // before.
    if (auto *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, QColor(0xD3, 0x2F, 0x2F), 3000);
}

void ImageSlideshow::showSuccess(const QString &text)
{
    if (auto *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, QColor(0x38, 0x8E, 0x3C), 2000);
}
