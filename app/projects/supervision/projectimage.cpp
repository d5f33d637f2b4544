#include "projects/supervision/projectimage.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "platform/preferences.h"
#include "projects/supervision/supervision_photo.h"
#include "projects/supervision/supervision_support.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

using vx::data::DBHelper;
using vx::data::HinhAnhZaloModel;

namespace vx::supervision {

namespace photo_detail {

const QString SyncedKey = QStringLiteral("hinhanh_synced");
constexpr int AreaLimit = 60;

std::optional<QString> textOrMissing(const QVariant &v)
{
    if (vx::data::value::isNull(v))
        return std::nullopt;
    return vx::data::value::textForm(v);
}

std::optional<vx::data::DateTime> readDay(const QVariant &v)
{
    if (vx::data::value::isNull(v))
        return std::nullopt;
    const QString text = vx::data::value::textForm(v);
    if (const auto iso = vx::data::value::parseIso(text); iso && iso->isValid())
        return iso;
    const QStringList parts = text.section(QLatin1Char('T'), 0, 0).split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] {};
    for (int i = 0; i < 3; ++i) {
        const auto n = vx::data::value::parseWholeNumber(parts.at(i));
        if (!n) {
            qCInfo(lcSupervision).noquote() << "Error parsing date: " + text;
            return std::nullopt;
        }
        numbers[i] = int(*n);
    }
    const QDate day(numbers[0], numbers[1], numbers[2]);
    if (!day.isValid())
        return std::nullopt;
    return vx::data::DateTime::localMidnight(day);
}

QString keyForPhotoWithoutUid()
{
    // The current time in milliseconds; one more than the last key given
    // when the clock has not moved on, so that several such photos of one
    // reply do not replace one another in the table.
    static qint64 last = 0;
    qint64 ms = vx::Clock::current().now().toMSecsSinceEpoch();
    if (ms <= last)
        ms = last + 1;
    last = ms;
    return QString::number(ms);
}

QByteArray photoPath(const char *prefix, const QString &uid)
{
    if (uid.isEmpty())
        throw vx::FormatError(QStringLiteral("Ảnh không có mã (UID)"));
    return QByteArray(prefix) + vx::http::encodeComponent(uid);
}

QColor builtColour(const std::optional<QString> &quanTrong)
{
    if (quanTrong == QStringLiteral("1"))
        return QColor(0xD6, 0xFF, 0xF9);
    if (quanTrong == QStringLiteral("0"))
        return QColor(0xE6, 0xE5, 0xC8);
    return QColor(0xEE, 0xEE, 0xEE);
}

QIcon syncIcon(bool filled)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor white(Qt::white);
    if (filled) {
        p.setBrush(white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 4, Qt::SolidLine, Qt::RoundCap));
    } else {
        p.setPen(QPen(white, 4, Qt::SolidLine, Qt::RoundCap));
    }
    p.setBrush(Qt::NoBrush);
    const QRectF ring(12, 12, 24, 24);
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    p.drawLine(QPointF(34, 10), QPointF(34, 18));
    p.drawLine(QPointF(34, 18), QPointF(26, 18));
    p.drawLine(QPointF(14, 38), QPointF(14, 30));
    p.drawLine(QPointF(14, 30), QPointF(22, 30));
    return QIcon(pm);
}

// A title button that shows and hides its content below it.
QWidget *collapsible(
    const QString &title, int indent, std::function<QWidget *()> makeContent, bool bold)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("photoSection"));
    auto *v = new QVBoxLayout(section);
    v->setContentsMargins(indent, 0, 0, 0);
    v->setSpacing(0);
    auto *head = new QToolButton(section);
    head->setObjectName(QStringLiteral("sectionTitle"));
    head->setText(title);
    head->setCheckable(true);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    head->setStyleSheet(bold ? QStringLiteral("font-weight: bold; font-size: 16px; padding: 8px;")
                             : QStringLiteral("font-size: 15px; padding: 6px;"));
    v->addWidget(head);
    QObject::connect(
        head, &QToolButton::toggled, section, [head, v, section, makeContent](bool open) {
            head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            auto *content = section->findChild<QWidget *>(
                QStringLiteral("sectionContent"), Qt::FindDirectChildrenOnly);
            if (open && !content) {
                // Built on first opening: a closed day loads none of its pictures.
                content = makeContent();
                content->setObjectName(QStringLiteral("sectionContent"));
                content->setParent(section);
                v->addWidget(content);
            }
            if (content)
                content->setVisible(open);
        });
    return section;
}

} // namespace photo_detail

std::optional<HinhAnhZaloModel> photoFromServer(const QVariantMap &object)
{
    const QVariant uid = object.value(QStringLiteral("UID"));
    const bool keyless = vx::data::value::isNull(uid);
    if (!keyless && !vx::data::value::isText(uid))
        throw vx::FormatError(QStringLiteral("UID is not a text"));
    HinhAnhZaloModel r;
    r.uid = keyless ? photo_detail::keyForPhotoWithoutUid() : uid.toString();
    r.ngay = photo_detail::readDay(object.value(QStringLiteral("Ngay")));
    r.gio = photo_detail::textOrMissing(object.value(QStringLiteral("Gio")));
    r.boPhan = photo_detail::textOrMissing(object.value(QStringLiteral("BoPhan")));
    r.giamSat = photo_detail::textOrMissing(object.value(QStringLiteral("GiamSat")));
    r.nguoiDung = photo_detail::textOrMissing(object.value(QStringLiteral("NguoiDung")));
    r.hinhAnh = photo_detail::textOrMissing(object.value(QStringLiteral("HinhAnh")));
    r.khuVuc = photo_detail::textOrMissing(object.value(QStringLiteral("KhuVuc")))
                   .value_or(QStringLiteral(""));
    r.quanTrong = photo_detail::textOrMissing(object.value(QStringLiteral("QuanTrong")))
                      .value_or(QStringLiteral("0"));
    return r;
}

QList<PhotoProject> groupPhotos(const QList<HinhAnhZaloModel> &records)
{
    QList<PhotoProject> projects;
    for (const HinhAnhZaloModel &r : records) {
        const QString name = r.boPhan.value_or(QStringLiteral("Unknown"));
        const QString day
            = r.ngay && r.ngay->isValid() ? r.ngay->toDay() : QStringLiteral("Unknown Date");
        auto p = std::find_if(projects.begin(), projects.end(),
            [&](const PhotoProject &x) { return x.name == name; });
        if (p == projects.end()) {
            projects.append(PhotoProject { name, {} });
            p = projects.end() - 1;
        }
        auto d = std::find_if(
            p->days.begin(), p->days.end(), [&](const PhotoDay &x) { return x.day == day; });
        if (d == p->days.end()) {
            p->days.append(PhotoDay { day, {} });
            d = p->days.end() - 1;
        }
        d->photos.append(r);
    }
    auto momentOf = [](const HinhAnhZaloModel &r) -> std::optional<qint64> {
        if (!r.ngay || !r.ngay->isValid())
            return std::nullopt;
        return r.ngay->at.toMSecsSinceEpoch() * 1000 + r.ngay->microsecond;
    };
    for (PhotoProject &p : projects) {
        for (PhotoDay &d : p.days)
            std::stable_sort(d.photos.begin(), d.photos.end(),
                [&](const HinhAnhZaloModel &a, const HinhAnhZaloModel &b) {
                    const auto ma = momentOf(a), mb = momentOf(b);
                    if (ma && mb)
                        return *ma > *mb;
                    return ma.has_value() && !mb.has_value();
                });
        std::stable_sort(p.days.begin(), p.days.end(),
            [](const PhotoDay &a, const PhotoDay &b) { return a.day > b.day; });
    }
    std::stable_sort(projects.begin(), projects.end(),
        [](const PhotoProject &a, const PhotoProject &b) { return a.name < b.name; });
    return projects;
}

} // namespace vx::supervision

namespace phd = vx::supervision::photo_detail;

// ---------------------------------------------------------------- card

PhotoCard::PhotoCard(HinhAnhZaloModel record, QWidget *parent)
    : QFrame(parent)
    , m_copy(std::move(record))
{
    setObjectName(QStringLiteral("photoCard"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    auto *photo = new SupervisionPhoto(this);
    photo->setObjectName(QStringLiteral("photo"));
    photo->setEmptyText(QStringLiteral("Không có ảnh"));
    photo->setCornerRadius(4);
    photo->setAddress(m_copy.hinhAnh.value_or(QString()));
    v->addWidget(photo);
    auto *time = vx::ui::plainLabel(QStringLiteral("Giờ: ") + m_copy.gio.value_or(QStringLiteral("Unknown")), this);
    time->setObjectName(QStringLiteral("timeLabel"));
    time->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(time);
    auto *row = new QHBoxLayout;
    row->addWidget(vx::ui::plainLabel(QStringLiteral("Quan trọng: "), this));
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("importantSwitch"));
    m_switch->setChecked(m_copy.quanTrong == QStringLiteral("1"));
    row->addWidget(m_switch);
    m_switchText
        = vx::ui::plainLabel(m_switch->isChecked() ? QStringLiteral("Có") : QStringLiteral("Không"), this);
    m_switchText->setObjectName(QStringLiteral("switchText"));
    row->addWidget(m_switchText);
    row->addStretch();
    v->addLayout(row);
    auto *areaLabel = vx::ui::plainLabel(QStringLiteral("Tên khu vực"), this);
    areaLabel->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    v->addWidget(areaLabel);
    m_area = new QLineEdit(m_copy.khuVuc.value_or(QString()), this);
    m_area->setObjectName(QStringLiteral("areaInput"));
    m_area->setPlaceholderText(QStringLiteral("Tên khu vực"));
    m_area->setStyleSheet(QStringLiteral("padding: 6px; background: white;"));
    v->addWidget(m_area);
    m_counter = vx::ui::plainLabel({}, this);
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    v->addWidget(m_counter);
    auto *update = new QPushButton(QStringLiteral("Cập nhật"), this);
    update->setObjectName(QStringLiteral("updateButton"));
    v->addWidget(update);

    auto showCount = [this] {
        m_counter->setText(QStringLiteral("%1/%2").arg(m_area->text().size()).arg(phd::AreaLimit));
    };
    showCount();
    // Typing stops at the limit; a longer area from the backend is shown whole.
    connect(m_area, &QLineEdit::textEdited, this, [this, showCount](const QString &text) {
        const QString before = m_copy.khuVuc.value_or(QString());
        if (text.size() > phd::AreaLimit && text.size() > before.size()) {
            m_area->setText(before);
            showCount();
            return;
        }
        m_copy.khuVuc = text;
        showCount();
    });
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_copy.quanTrong = on ? QStringLiteral("1") : QStringLiteral("0");
        m_switchText->setText(on ? QStringLiteral("Có") : QStringLiteral("Không"));
        applyBackground(on ? QColor(0xFF, 0xEC, 0xB3) : QColor(0xC8, 0xE6, 0xC9));
    });
    connect(update, &QPushButton::clicked, this, [this] { Q_EMIT updateRequested(m_copy); });
    applyBackground(phd::builtColour(m_copy.quanTrong));
}

void PhotoCard::applyBackground(const QColor &color)
{
    m_background = color;
    setStyleSheet(QStringLiteral("QFrame#photoCard { background: %1; border-radius: 8px; }")
                      .arg(color.name()));
}

void PhotoCard::setImportant(bool on)
{
    m_switch->setChecked(on);
}

void PhotoCard::setArea(const QString &text)
{
    m_area->setText(text);
    Q_EMIT m_area->textEdited(text);
}

// ---------------------------------------------------------------- screen

ProjectImageScreen::ProjectImageScreen(QString user, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectImageScreen"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Hình ảnh dự án"), &body);
    QFont f = header->titleLabel()->font();
    f.setBold(true);
    header->titleLabel()->setFont(f);
    m_syncButton = header->addAction(phd::syncIcon(false), QStringLiteral("Đồng bộ dữ liệu"));
    m_syncButton->setObjectName(QStringLiteral("syncButton"));
    auto *fade = new QGraphicsOpacityEffect(m_syncButton);
    m_syncButton->setGraphicsEffect(fade);
    connect(m_syncButton, &QToolButton::clicked, this, [this] {
        if (!m_syncing)
            vx::detach(syncImagesFromServer());
    });

    auto *host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    auto *busy = new QWidget(host);
    busy->setObjectName(QStringLiteral("photoBusy"));
    auto *bl = new QVBoxLayout(busy);
    auto *bar = new QProgressBar(busy);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    bl->addStretch();
    bl->addWidget(bar, 0, Qt::AlignCenter);
    bl->addStretch();
    m_stack->addWidget(busy);
    auto *empty = vx::ui::plainLabel(QStringLiteral("Không có hình ảnh"), host);
    empty->setObjectName(QStringLiteral("emptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(empty);
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    m_sections = new QVBoxLayout(inner);
    m_sections->setContentsMargins(8, 8, 8, 8);
    m_sections->addStretch();
    scroll->setWidget(inner);
    m_stack->addWidget(scroll);
    body->addWidget(host, 1);
    m_user = std::move(user);
    vx::detach(start());
}

QCoro::Task<> ProjectImageScreen::start()
{
    const auto synced = vx::prefs::store().getBool(phd::SyncedKey);
    if (synced != true)
        vx::detach(syncImagesFromServer());
    co_await loadData();
}

void ProjectImageScreen::setSyncing(bool on)
{
    m_syncing = on;
    m_syncButton->setEnabled(!on);
    m_syncButton->setIcon(phd::syncIcon(on));
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_syncButton->graphicsEffect())) {
        auto *anim = new QPropertyAnimation(fade, "opacity", m_syncButton);
        anim->setDuration(300);
        anim->setStartValue(0.3);
        anim->setEndValue(1.0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QCoro::Task<> ProjectImageScreen::loadData()
{
    QPointer<ProjectImageScreen> self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    std::optional<QString> failure;
    QList<HinhAnhZaloModel> records;
    try {
        records = co_await DBHelper::instance().getAllHinhAnhZalo();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error loading data: " + *failure;
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Lỗi tải ảnh: ") + *failure);
    } else {
        m_records = records;
        m_groups = vx::supervision::groupPhotos(records);
    }
    showGroups();
    Q_EMIT loaded();
}

void ProjectImageScreen::showGroups()
{
    while (m_sections->count() > 1) {
        QLayoutItem *item = m_sections->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (m_records.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    QPointer<ProjectImageScreen> self(this);
    for (const vx::supervision::PhotoProject &project : std::as_const(m_groups)) {
        const auto days = project.days;
        QWidget *section = phd::collapsible(
            project.name, 0,
            [self, days] {
                auto *content = new QWidget;
                auto *v = new QVBoxLayout(content);
                v->setContentsMargins(0, 0, 0, 0);
                for (const vx::supervision::PhotoDay &day : days) {
                    const auto photos = day.photos;
                    v->addWidget(phd::collapsible(
                        day.day, 16,
                        [self, photos] {
                            auto *cards = new QWidget;
                            auto *cv = new QVBoxLayout(cards);
                            cv->setContentsMargins(16, 4, 8, 8);
                            cv->setSpacing(12);
                            for (const HinhAnhZaloModel &photo : photos) {
                                auto *card = new PhotoCard(photo, cards);
                                QObject::connect(card, &PhotoCard::updateRequested, card,
                                    [self](const HinhAnhZaloModel &edited) {
                                        if (self)
                                            vx::detach(self->updateImageRecord(edited));
                                    });
                                cv->addWidget(card);
                            }
                            return cards;
                        },
                        false));
                }
                return content;
            },
            true);
        m_sections->insertWidget(m_sections->count() - 1, section);
    }
    m_stack->setCurrentIndex(2);
}

QCoro::Task<> ProjectImageScreen::syncImagesFromServer()
{
    QPointer<ProjectImageScreen> self(this);
    if (m_user.isEmpty()) {
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Chưa đăng nhập."));
        co_return;
    }
    if (m_syncing)
        co_return;
    setSyncing(true);
    std::optional<QString> failure;
    try {
        const QUrl url = vx::backendUrl(vx::supervision::userPath("/hinhanhzalo/", m_user));
        const auto response = co_await vx::http::get(url, {}, vx::http::NoTimeout);
        if (response.status != 200)
            throw vx::HttpError(response.status, response.body,
                QStringLiteral("Exception: Failed to load data from server: %1")
                    .arg(response.status));
        // Anything but a list is read whole (for its decoding error) and stores nothing.
        if (!vx::data::json::opensList(response.body)) {
            vx::supervision::decodeJson(response.body);
        } else {
            vx::data::json::KeyPlan plan;
            for (const char *key : { "UID", "Ngay", "Gio", "BoPhan", "GiamSat", "NguoiDung",
                     "HinhAnh", "KhuVuc", "QuanTrong" })
                plan.add(QString::fromLatin1(key));
            QList<HinhAnhZaloModel> records;
            const auto add = [&](const QVariantMap &object) {
                if (const auto r = vx::supervision::photoFromServer(object))
                    records << *r;
            };
            // An element that is no object reads as an empty one.
            const qsizetype count = vx::data::json::readObjects(
                response.body, plan,
                [&](qsizetype, const vx::data::json::ObjectView &object) { add(object.toMap()); },
                {}, [&](qsizetype, const QVariant &) { add(QVariantMap()); });
            co_await DBHelper::instance().batchInsertHinhAnhZalo(records);
            vx::prefs::setBool(phd::SyncedKey, true);
            if (self) {
                co_await loadData();
                if (self)
                    if (vx::Navigator *nav = vx::Navigator::of(this))
                        nav->showSnackBar(
                            QStringLiteral("Đồng bộ thành công %1 ảnh").arg(count));
            }
        }
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error syncing with server: " + *failure;
        if (self)
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(QStringLiteral("Lỗi đồng bộ với server: ") + *failure);
    }
    if (!self)
        co_return;
    setSyncing(false);
    Q_EMIT synced();
}

QCoro::Task<> ProjectImageScreen::updateImageRecord(HinhAnhZaloModel record)
{
    QPointer<ProjectImageScreen> self(this);
    const QString area = record.khuVuc.value_or(QString()).left(phd::AreaLimit);
    const QVariant quanTrong = record.quanTrong ? QVariant(*record.quanTrong) : QVariant();
    std::optional<QString> failure;
    try {
        const QByteArray path = phd::photoPath("/hinhanhzaloupdate/", record.uid);
        vx::data::ColumnMap values { { QStringLiteral("KhuVuc"), area },
            { QStringLiteral("QuanTrong"), quanTrong } };
        co_await DBHelper::instance().updateHinhAnhZalo(record.uid, values);
        const auto response = co_await vx::supervision::postJson(path, values.toJson());
        if (response.status != 200)
            throw vx::HttpError(response.status, response.body,
                QStringLiteral("Exception: Failed to update on server: %1").arg(response.status));
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error updating record: " + *failure;
    if (!self)
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (failure) {
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi: ") + *failure);
        Q_EMIT updated(false);
        co_return;
    }
    if (nav)
        nav->showSnackBar(QStringLiteral("Cập nhật thành công"));
    vx::detach(loadData());
    Q_EMIT updated(true);
}
