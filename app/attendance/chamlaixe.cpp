/*
 * Lets a manager record a full working day for a driver or technician from a configured list. The
 * constructor loads that list, builds the widgets and only then derives the date, because each
 * state change ends in redraw, which writes the members back into the widgets. The preset options
 * and the date picker both set one shared pair, the selected time and the option name. A
 * submission takes copies of these, asks the backend whether the day already has data and, if not,
 * posts a fixed record built by a free function. Its outcome returns through the status text, with
 * confetti, sound and a snack bar on success.
 */
#include "attendance/chamlaixe.h"
#include "ui/write_guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "attendance/attendance_settings.h"
#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/sound_effect.h"
#include "session/http_client.h"
#include "ui/busy_ring.h"
#include "ui/confetti.h"
#include "ui/date_picker.h"
#include "ui/page_header.h"

using namespace vx::attendance;

namespace vx::attendance {

namespace {

// The index is the meaning: entry i stands for i days before today. It also serves as the radio
// button's id and picks the label below, so both arrays must keep the same order and length.
const char *const DriverOptions[5] = { "today", "yesterday", "day-2", "day-3", "day-4" };
const char *const DriverOptionLabels[5]
    = { "Hôm nay", "Hôm qua", "2 ngày trước", "3 ngày trước", "4 ngày trước" };

// A reply of the day check that holds something.
bool driverDayTaken(const QByteArray &body)
{
    // Only a non-empty list or map counts as data: "[]" and "{}" mean the day is free, while
    // "[{}]" means it is taken. A decoded value of another type, such as a number, also counts as
    // free.
    const QVariant decoded = vx::json::decode(body);
    if (decoded.typeId() == QMetaType::QVariantList)
        return !decoded.toList().isEmpty();
    if (decoded.typeId() == QMetaType::QVariantMap)
        return !decoded.toMap().isEmpty();
    return false;
}

} // namespace

// Looks the manager up in a settings table that maps each manager to an array of names. A missing
// table or an unknown manager gives an empty list, since Qt's JSON conversions fall back to empty
// values, and entries that are not strings are skipped.
QStringList driversOf(const QString &manager)
{
    const QJsonObject table
        = vx::Settings::current().value(QString::fromLatin1(setting::DriversByManager)).toObject();
    QStringList out;
    for (const QJsonValue &v : table.value(manager).toArray())
        if (v.isString())
            out << v.toString();
    return out;
}

// Returns the option's index as its distance in days, so "day-3" gives 3. Any other text, "custom"
// included, gives -1, which callers read as "no preset".
int driverOptionDaysBack(const QString &option)
{
    for (int i = 0; i < 5; ++i)
        if (option == QLatin1String(DriverOptions[i]))
            return i;
    return -1;
}

// The inverse of driverOptionDaysBack for a picked day. With today the 10th, the 8th is 2 days
// back and gives "day-2"; the 5th is 5 back and gives "custom", and so does the 11th, whose
// distance is -1.
QString driverOptionFor(QDate picked, QDate today)
{
    const qint64 back = picked.daysTo(today);
    if (back >= 0 && back < 5)
        return QString::fromLatin1(DriverOptions[back]);
    return QStringLiteral("custom");
}

// Builds the whole day as one record with start and end already filled in. Both ends carry the
// same day, kind, place and approver, the manager being the approver. Nothing is measured: the
// hours, the zero lateness and the one full day of work are constants, so only the driver, the
// manager and the selected time vary. The ordered JSON type keeps the fields in the sequence they
// are assigned.
nlohmann::ordered_json driverDayRecord(
    const QString &driver, const QString &manager, const QDateTime &selected)
{
    const std::string day = selected.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const std::string who = driver.toStdString();
    const std::string approver = manager.toStdString();
    const std::string kind = "Công thường";
    const std::string point = "Chấm tự động - Lái xe/Kỹ thuật";
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    // The time part is the selected moment in milliseconds, not the moment of sending: driver1 at
    // 86400000 gives "driver1_86400000". Two submissions with an unchanged selection therefore
    // share one UID.
    r["UID"] = who + "_" + std::to_string(selected.toMSecsSinceEpoch());
    r["NguoiDung"] = who;
    r["Ngay"] = day;
    r["Ngay2"] = day;
    r["BatDau"] = "08:00:00";
    r["KetThuc"] = "17:00:00";
    r["PhanLoaiBatDau"] = kind;
    r["PhanLoaiKetThuc"] = kind;
    r["DiemChamBatDau"] = point;
    r["DiemChamKetThuc"] = point;
    r["DinhViBatDau"] = "0,0";
    r["DinhViKetThuc"] = "0,0";
    r["KhoangCachBatDau"] = 0;
    r["KhoangCachKetThuc"] = 0;
    r["HopLeBatDau"] = "Hợp lệ";
    r["HopLeKetThuc"] = "Hợp lệ";
    r["TrangThaiBatDau"] = "OK";
    r["TrangThaiKetThuc"] = "OK";
    r["NguoiDuyetBatDau"] = approver;
    r["NguoiDuyetKetThuc"] = approver;
    r["GioLamBatDau"] = "08:00:00";
    r["GioLamKetThuc"] = "17:00:00";
    r["DiMuonBatDau"] = 0;
    r["DiMuonKetThuc"] = 0;
    r["TongDiMuonNgay"] = 0;
    r["TongCongNgay"] = 1.0;
    r["HinhAnhBatDau"] = "";
    r["HinhAnhKetThuc"] = "";
    return r;
}

} // namespace vx::attendance

ChamLaiXeScreen::ChamLaiXeScreen(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ChamLaiXeScreen"));
    // Must come before buildLayout, which chooses between the picker and the empty notice by
    // whether this list has entries.
    _loadAvailableDrivers();
    buildLayout();
    vx::ui::ConfettiWidget::Options burst;
    burst.durationMs = 3000;
    burst.particlesPerBurst = 60;
    burst.hearts = true;
    burst.singleBurst = true;
    m_confetti = new vx::ui::ConfettiWidget(this, burst, 0x4ea7);
    // Without a sound facility a success is silent; nothing else changes.
    if (auto sounds = vx::platform::Registry::find<vx::platform::SoundEffects>();
        sounds && sounds->available()) {
        try {
            m_sound = sounds->create(this);
            // Playback is allowed only after this signal; until then, or after a failure, the
            // ready flag keeps _playSuccessSound quiet.
            connect(m_sound, &vx::platform::SoundEffect::loaded, this, [this] {
                m_soundReady = true;
                redraw();
            });
            connect(m_sound, &vx::platform::SoundEffect::failed, this, [](const QString &error) {
                qCInfo(lcAttendance).noquote() << "Success sound not loaded: " + error;
            });
            m_sound->setVolume(0.6);
            m_sound->load(QString::fromLatin1(DriverSuccessSound));
        } catch (...) {
            // A throw while creating or loading the sound is only logged, so the screen still
            // opens and can submit.
            qCInfo(lcAttendance).noquote()
                << "No success sound: " + vx::describeError(std::current_exception());
        }
    }
    // Comes last because it ends in redraw, which uses the option buttons, date field, submit
    // button and status label without null checks.
    _updateSelectedDateFromOption();
}

void ChamLaiXeScreen::_loadAvailableDrivers()
{
    // Preselects the first driver, so a submission is possible without touching the picker. With
    // an empty list the selection is left alone.
    m_drivers = driversOf(m_username);
    if (!m_drivers.isEmpty())
        m_selectedDriver = m_drivers.front();
}

void ChamLaiXeScreen::buildLayout()
{
    setStyleSheet(QStringLiteral("ChamLaiXeScreen { background: #F5F5F5; }"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Chấm công lái xe/kỹ thuật"), &body);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    scroll->setWidget(content);
    body->addWidget(scroll, 1);

    const auto cardWith = [&](const QString &name) {
        QFrame *card = look::card(content, name);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 12, 16, 12);
        inner->setSpacing(8);
        col->addWidget(card);
        return inner;
    };

    QVBoxLayout *manager = cardWith(QStringLiteral("driverManagerCard"));
    manager->addWidget(look::label(QStringLiteral("Người quản lý: ") + m_username, content, 16, true));
    QLabel *can = look::label(
        QStringLiteral("Bạn có thể chấm công hộ cho lái xe/kỹ thuật trong danh sách"), content, 14);
    can->setWordWrap(true);
    manager->addWidget(can);

    if (m_drivers.isEmpty()) {
        QVBoxLayout *none = cardWith(QStringLiteral("driverEmptyCard"));
        QLabel *text = look::colouredLabel(
            QStringLiteral("Không có lái xe/kỹ thuật trong danh sách quản lý của bạn"), content,
            look::Red, 14);
        text->setObjectName(QStringLiteral("driverEmpty"));
        text->setWordWrap(true);
        none->addWidget(text);
    } else {
        QVBoxLayout *pick = cardWith(QStringLiteral("driverPickCard"));
        pick->addWidget(look::label(QStringLiteral("Chọn lái xe/kỹ thuật:"), content, 14, true));
        // The box exists only when there are drivers, which is why redraw tests the pointer before
        // using it.
        m_driverBox = new QComboBox(content);
        m_driverBox->setObjectName(QStringLiteral("driverChoice"));
        m_driverBox->addItems(m_drivers);
        m_driverBox->setMinimumHeight(36);
        // The activated signal fires for the user's choices only, so the setCurrentIndex call in
        // redraw does not come back here and loop.
        connect(m_driverBox, &QComboBox::activated, this,
            [this](int i) { selectDriver(m_driverBox->itemText(i)); });
        pick->addWidget(m_driverBox);
    }

    QVBoxLayout *date = cardWith(QStringLiteral("driverDateCard"));
    date->addWidget(look::label(QStringLiteral("Chọn ngày chấm công:"), content, 14, true));
    auto *grid = new QGridLayout;
    m_options = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(DriverOptionLabels[i]), content);
        radio->setObjectName(QStringLiteral("driverOption_") + QLatin1String(DriverOptions[i]));
        m_options->addButton(radio, i);
        // Two columns filled row by row: id 3 lands in row 1, column 1, and id 4 alone in row 2,
        // column 0.
        grid->addWidget(radio, i / 2, i % 2);
    }
    // "custom" leaves every choice unmarked.
    m_options->setExclusive(false);
    // In a group that is not exclusive, a click on a marked button unmarks it. The redraw at the
    // end of selectOption marks it again, so the buttons keep following the option name.
    connect(m_options, &QButtonGroup::idClicked, this,
        [this](int id) { selectOption(QString::fromLatin1(DriverOptions[id])); });
    date->addLayout(grid);
    m_dateField = new QPushButton(content);
    m_dateField->setObjectName(QStringLiteral("driverDateField"));
    m_dateField->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_dateField->setMinimumHeight(40);
    m_dateField->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 6px 10px; border: 1px solid #BDBDBD;"
        " border-radius: 6px; background: white; }"));
    connect(m_dateField, &QPushButton::clicked, this, [this] { vx::detach(_selectDate()); });
    date->addWidget(m_dateField);

    m_submit = new QPushButton(QStringLiteral("Chấm công"), content);
    m_submit->setObjectName(QStringLiteral("driverSubmit"));
    m_submit->setMinimumHeight(48);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                           " border-radius: 8px; font-size: 16px; font-weight: bold; }"
                                           "QPushButton:disabled { background: #BDBDBD; }")
                                .arg(look::css(look::Blue)));
    // The ring lies inside the button itself; redraw blanks the button's text while the ring is
    // showing, so the two do not overlap.
    auto *ringRow = new QHBoxLayout(m_submit);
    ringRow->setContentsMargins(0, 0, 0, 0);
    m_submitRing = new vx::ui::BusyRing(20, m_submit);
    ringRow->addWidget(m_submitRing, 0, Qt::AlignCenter);
    m_submitRing->hide();
    connect(m_submit, &QPushButton::clicked, this, [this] { vx::detach(_submitAttendance()); });
    col->addWidget(m_submit);

    m_statusLabel = look::label(QString(), content, 14, true);
    m_statusLabel->setObjectName(QStringLiteral("driverStatus"));
    m_statusLabel->setWordWrap(true);
    col->addWidget(m_statusLabel);

    QVBoxLayout *note = cardWith(QStringLiteral("driverNoteCard"));
    note->addWidget(look::label(QStringLiteral("Ghi chú (không bắt buộc):"), content, 14, true));
    m_note = new QLineEdit(content);
    m_note->setObjectName(QStringLiteral("driverNote"));
    m_note->setPlaceholderText(QStringLiteral("Nhập ghi chú..."));
    note->addWidget(m_note);

    QVBoxLayout *info = cardWith(QStringLiteral("driverInfoCard"));
    info->addWidget(look::colouredLabel(QStringLiteral("Thông tin"), content, look::Blue, 14, true));
    // The hours and the one full day promised here repeat the constants in driverDayRecord, so a
    // change to one needs the same change in the other.
    QLabel *infoText = look::label(
        QStringLiteral("Hệ thống sẽ tự động chấm công cho lái xe/kỹ thuật từ 8:00 đến 17:00 với 1 "
                       "công đầy đủ, không tính thời gian đi muộn."),
        content, 14);
    infoText->setWordWrap(true);
    info->addWidget(infoText);
    col->addStretch(1);
}

// For display only. The fixed Vietnamese locale gives the weekday name in that language whatever
// the system's locale; requests format the date separately as yyyy-MM-dd.
QString ChamLaiXeScreen::shownDate() const
{
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam)
        .toString(m_selectedDate.date(), QStringLiteral("dd/MM/yyyy (dddd)"));
}

// Brings the widgets in line with the members and changes no state itself, so it can be called
// after any change. Every setter that alters the driver, date, option or status has to end here.
void ChamLaiXeScreen::redraw()
{
    if (m_driverBox)
        m_driverBox->setCurrentIndex(m_driverBox->findText(m_selectedDriver));
    // For "custom" this is -1, which matches none of the ids 0 to 4, so all the radio buttons end
    // up unmarked.
    const int marked = driverOptionDaysBack(m_dateOption);
    for (QAbstractButton *b : m_options->buttons())
        b->setChecked(m_options->id(b) == marked);
    m_dateField->setText(shownDate());
    // While a write guard holds the button, its enabled state is left alone, so a redraw in the
    // middle of a submission cannot make it pressable again.
    if (!vx::ui::isHeld(m_submit))
        m_submit->setEnabled(!m_submitting && !m_drivers.isEmpty());
    m_submit->setText(m_submitting ? QString() : QStringLiteral("Chấm công"));
    m_submitRing->setVisible(m_submitting);
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_statusLabel->setText(m_status);
    // The colour is chosen from the wording: a text containing "thành công" is green, anything
    // else red, including the progress text. Rewording the success message in _submitAttendance
    // must keep that phrase.
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(look::css(
        m_status.contains(QStringLiteral("thành công")) ? look::Green : look::Red)));
}

void ChamLaiXeScreen::selectDriver(const QString &driver)
{
    m_selectedDriver = driver;
    redraw();
}

void ChamLaiXeScreen::selectOption(const QString &option)
{
    m_dateOption = option;
    _updateSelectedDateFromOption();
}

// Turns a preset into a moment by going back whole 24-hour steps from now; "day-2" subtracts
// 172800000 ms. The time of day comes from the clock at the click, so choosing the same preset
// again also renews the time used in the UID. With "custom" the picked date stays as it is.
void ChamLaiXeScreen::_updateSelectedDateFromOption()
{
    const int back = driverOptionDaysBack(m_dateOption);
    if (back >= 0)
        m_selectedDate = vx::Clock::current().now().addMSecs(-qint64(back) * 24 * 3600 * 1000);
    redraw();
}

QCoro::Task<> ChamLaiXeScreen::_selectDate()
{
    // The screen may be destroyed while the dialog is open, so this pointer is tested before any
    // member is touched after the await.
    QPointer<ChamLaiXeScreen> self(this);
    const QDateTime now = vx::Clock::current().now();
    // The picker offers 30 days back up to and including tomorrow, a wider span than the five
    // presets.
    const QDate first = now.addDays(-30).date();
    const QDate last = now.date().addDays(1);
    const QDate initial = m_selectedDate.date();
    const std::optional<QDate> picked = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    if (!self || !picked)
        co_return;
    // A picked day is stored at midnight, whereas a preset keeps a time of day. Picking today
    // while the "today" preset is active therefore usually still replaces the stored moment,
    // though the option name stays "today".
    const QDateTime midnight(*picked, QTime(0, 0));
    if (midnight == m_selectedDate)
        co_return;
    m_selectedDate = midnight;
    // The clock is read again because the dialog may have stayed open past midnight, which would
    // shift the distance from today.
    m_dateOption = driverOptionFor(*picked, vx::Clock::current().now().date());
    redraw();
}

QCoro::Task<> ChamLaiXeScreen::_submitAttendance()
{
    QPointer<ChamLaiXeScreen> self(this);
    // A second press during a submission is dropped silently and is not counted as finished.
    if (m_submitting || vx::ui::isHeld(m_submit))
        co_return;
    // Lives in the coroutine's frame, so the hold lasts across the check and both posts and ends
    // on every way out, exceptions included.
    vx::ui::WriteGuard hold { m_submit };
    const QString driver = m_selectedDriver;
    if (driver.isEmpty()) {
        m_status = QStringLiteral("Vui lòng chọn lái xe/kỹ thuật");
        redraw();
        ++m_submissionsFinished;
        co_return;
    }
    // The check, then the record and its second address, also when the screen closes meanwhile.
    const vx::RunningWrite running;
    m_submitting = true;
    m_status = QStringLiteral("Đang xử lý...");
    redraw();
    // Copies, because the driver and date widgets stay usable during the requests and the screen
    // may be gone when they answer. From the first await until the test of self, only locals may
    // be used.
    const QString manager = m_username;
    const QDateTime selected = m_selectedDate;
    const QString day = selected.date().toString(QStringLiteral("yyyy-MM-dd"));

    // Starts as Failed, so an exception from any request needs no assignment of its own; the catch
    // block only has to supply the message.
    enum class Outcome { Taken, Sent, Refused, Failed } outcome = Outcome::Failed;
    QString message;
    try {
        const QUrl checkUrl = backendUrl(path::History, { driver, day });
        const vx::http::Response check = co_await AuthenticatedHttpClient::get(checkUrl);
        // Only a 200 reply with content stops the submission. Another status goes on to the post,
        // while an exception from the check skips the post altogether.
        if (check.status == 200 && driverDayTaken(check.body)) {
            outcome = Outcome::Taken;
        } else {
            const QByteArray body = QByteArray::fromStdString(driverDayRecord(driver, manager, selected).dump());
            const vx::http::Headers headers { { "Content-Type", "application/json" } };
            const QUrl first = backendUrl(driverpath::Record);
            vx::http::Response answer = co_await vx::http::post(first, body, headers);
            // The second address is tried only when the first one answers with a status other than
            // 200; an exception from the first post goes straight to the catch block. Both get the
            // same body, hence the same UID, and the later answer decides the outcome.
            if (answer.status != 200) {
                const QUrl second = backendUrl(driverpath::Fallback);
                answer = co_await vx::http::post(second, body, headers);
            }
            if (answer.status == 200) {
                outcome = Outcome::Sent;
            } else {
                outcome = Outcome::Refused;
                message = QStringLiteral("Lỗi chấm công: %1. ").arg(answer.status) + answer.text();
                qCWarning(lcAttendance).noquote() << "Driver day refused: " + answer.text();
            }
        }
    } catch (...) {
        message = vx::describeError(std::current_exception());
        qCWarning(lcAttendance).noquote() << "Driver day failed: " + message;
        // The prefix is added after logging, so the log holds the bare error and the screen the
        // labelled one.
        message = QStringLiteral("Lỗi: ") + message;
    }
    // With the screen gone there is nothing left to show; the requests have already run to their
    // end.
    if (!self)
        co_return;
    m_submitting = false;
    // Only a sent record clears the note; the other outcomes keep what the user typed for another
    // try.
    switch (outcome) {
    case Outcome::Taken:
        m_status = QStringLiteral("Lái xe/kỹ thuật đã có dữ liệu chấm công cho ngày này");
        break;
    case Outcome::Sent:
        m_status = QStringLiteral("Chấm công thành công cho ") + driver;
        m_note->clear();
        break;
    case Outcome::Refused:
    case Outcome::Failed:
        m_status = message;
        break;
    }
    redraw();
    if (outcome == Outcome::Sent) {
        m_confetti->play();
        _playSuccessSound();
        // There may be no navigator around this widget; the status text then still reports the
        // success.
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Đã chấm công cho ") + driver, look::Green, 3000);
    }
    // Counted last, after the state is final, for each outcome handled above. The early exit for a
    // missing driver counts too, but a closed screen does not.
    ++m_submissionsFinished;
}

void ChamLaiXeScreen::_playSuccessSound()
{
    // Both tests are needed: the object can exist while its sound is still loading or has failed
    // to load.
    if (m_soundReady && m_sound)
        m_sound->playFromStart();
}
