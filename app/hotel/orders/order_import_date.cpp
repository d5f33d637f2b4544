/*
 * Lets the user pick the day goods are expected and stores it in an order line's note. The note
 * doubles as the date field: importDateBody() writes the day into GhiChu, and isDateInGhiChu() and
 * formatDateFromGhiChu() find it there again. ImportDateDialog wraps ImportDateCalendar, which
 * accepts only days that pass isSchedulableDay(), and only reports the choice; sending it is a
 * separate step through postImportDate(), which turns each failure into a message.
 */
#include "hotel/orders/order_import_date.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"

Q_DECLARE_LOGGING_CATEGORY(lcHotelOrders)

namespace vx::hotel {

using data::ChiTietDonModel;

namespace {

// Opaque ARGB colours of the circles in the calendar. The chosen one matches the confirm button's
// #534B0D, and paintCell() also compares against it to recognise the chosen day.
constexpr QRgb ImportDateChosen = 0xFF534B0D;
constexpr QRgb ImportDateToday = 0xFF837826;

// Compiled once, on first use. The pattern is not anchored, so a date is found anywhere inside a
// longer note.
const QRegularExpression &importDatePattern()
{
    // ASCII digits only: a note in another script's digits is no date.
    static const QRegularExpression pattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    return pattern;
}

// These three turn a missing value into an invalid QVariant, which keeps "not set" apart from an
// empty text or 0 in the request body.
QVariant importDateText(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant importDateWhole(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant importDateReal(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

// Tests the shape only: "2024-13-45" counts as a date here, though formatDateFromGhiChu() then
// gives the note back unchanged.
bool isDateInGhiChu(const std::optional<QString> &note)
{
    if (!note || note->trimmed().isEmpty())
        return false;
    return importDatePattern().match(*note).hasMatch();
}

// Takes the first date in the note and drops the text around it: "Nhập 2024-05-20 sáng" becomes
// "20/05/2024". A note with no date, or with an impossible one, comes back whole.
QString formatDateFromGhiChu(const QString &note)
{
    const QRegularExpressionMatch match = importDatePattern().match(note);
    if (!match.hasMatch())
        return note;
    const QDate day = QDate::fromString(match.captured(0), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : note;
}

QDate firstImportDay(const QDateTime &now) { return now.date(); }

// Adds 365 times 24 hours, not a calendar year: from 10 January 2024 it gives 9 January 2025,
// because of the leap day.
QDate lastImportDay(const QDateTime &now) { return now.addSecs(qint64(365) * 24 * 3600).date(); }

// Both ends of the range count as schedulable. The validity test comes first, since an invalid
// date has no meaningful order or start of day.
bool isSchedulableDay(QDate day, const QDateTime &now)
{
    if (!day.isValid() || day < firstImportDay(now) || day > lastImportDay(now))
        return false;
    // Compares the day's midnight with the moment 24 hours ago. At 15:00 today's midnight is 15
    // hours back, so today still passes although it has begun.
    return day.startOfDay() >= now.addSecs(-24 * 3600);
}

// Sends the whole line back with two values replaced: GhiChu becomes the date, so the line's
// former note is lost, and UpdateTime is the time of sending. The date is not checked here; it
// must be in the form yyyy-MM-dd for isDateInGhiChu() to find it later.
data::ColumnMap importDateBody(const ChiTietDonModel &line, const QString &date, const QDateTime &sentAt)
{
    return data::ColumnMap {
        {QStringLiteral("UID"), importDateText(line.uid)},
        {QStringLiteral("SoPhieu"), importDateText(line.soPhieu)},
        {QStringLiteral("TrangThai"), importDateText(line.trangThai)},
        {QStringLiteral("TenHang"), importDateText(line.tenHang)},
        {QStringLiteral("MaHang"), importDateText(line.maHang)},
        {QStringLiteral("DonViTinh"), importDateText(line.donViTinh)},
        {QStringLiteral("SoLuongYeuCau"), importDateReal(line.soLuongYeuCau)},
        {QStringLiteral("DonGia"), importDateWhole(line.donGia)},
        {QStringLiteral("ThanhTien"), importDateWhole(line.thanhTien)},
        {QStringLiteral("SoLuongThucGiao"), importDateReal(line.soLuongThucGiao)},
        {QStringLiteral("ChiNhanh"), importDateText(line.chiNhanh)},
        {QStringLiteral("IdHang"), importDateText(line.idHang)},
        {QStringLiteral("SoLuongKhachNhan"), importDateReal(line.soLuongKhachNhan)},
        {QStringLiteral("Duyet"), importDateText(line.duyet)},
        {QStringLiteral("XuatXuHangKhac"), importDateText(line.xuatXuHangKhac)},
        {QStringLiteral("BaoGia"), importDateText(line.baoGia)},
        {QStringLiteral("HinhAnh"), importDateText(line.hinhAnh)},
        {QStringLiteral("GhiChu"), date},
        {QStringLiteral("PhanTramVAT"), importDateWhole(line.phanTramVAT)},
        {QStringLiteral("VAT"), importDateWhole(line.vat)},
        {QStringLiteral("TenKhachHang"), importDateText(line.tenKhachHang)},
        {QStringLiteral("UpdateTime"), sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
}

// Takes its arguments by value, because a coroutine goes on after the caller's own variables may
// be gone. Errors don't leave it as exceptions: the caller reads ok and message from the outcome.
QCoro::Task<ImportDateOutcome> postImportDate(ChiTietDonModel line, QString date)
{
    // Lives until the coroutine ends, so it covers the wait for the answer and the failure path as
    // well.
    const RunningWrite running;
    ImportDateOutcome outcome;
    try {
        http::Request request;
        request.method = "POST";
        request.url = backendUrl(ImportDatePath);
        request.headers = {{"Content-Type", "application/json"}};
        request.body = importDateBody(line, date, Clock::current().now()).toJsonBytes();
        request.timeout = Delay::current().scaled(ImportDateTimeout);
        const http::Response response = co_await http::send(std::move(request));
        // Only 200 is success; another status, even 201 or 204, is reported with its number in the
        // message.
        outcome.ok = response.status == 200;
        outcome.message = outcome.ok ? QStringLiteral("Đã cập nhật ngày nhập thành công!")
                                     : QStringLiteral("Không thể cập nhật ngày nhập. Mã lỗi: ")
                + QString::number(response.status);
        if (!outcome.ok)
            qCWarning(lcHotelOrders).noquote()
                << "Error updating import date: " + QString::number(response.status);
    } catch (...) {
        // Reached when building or sending the request throws, so there is no status to show and
        // the error's description takes its place.
        const QString text = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << "Error updating import date: " + text;
        outcome.ok = false;
        outcome.message = QStringLiteral("Đã xảy ra lỗi: ") + text;
    }
    co_return outcome;
}

// ---- the calendar -------------------------------------------------------

ImportDateCalendar::ImportDateCalendar(const QDateTime &now, QWidget *parent)
    : QCalendarWidget(parent), m_now(now), m_today(now.date()), m_chosen(now.date())
{
    setObjectName(QStringLiteral("importDateCalendar"));
    setLocale(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    // Comes after setLocale(), since a locale change sets the first day of the week from the
    // locale.
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // Range and first selection are set before the selection signal is connected, so opening the
    // calendar does not run tap(). Both limits come from the `now` given to the constructor and
    // stay fixed while the calendar is open.
    setDateRange(firstImportDay(now), lastImportDay(now));
    setSelectedDate(m_chosen);
    setCurrentPage(m_chosen.year(), m_chosen.month());
    // Weekends look like any other day.
    QTextCharFormat plain;
    // Replaces the calendar's own weekend colour with the ordinary text colour.
    plain.setForeground(palette().text());
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    setStyleSheet(QStringLiteral("QCalendarWidget QToolButton { color: #212121; font-weight: bold; font-size: 16px;"
                                 " background: transparent; }"
                                 " QCalendarWidget QSpinBox { color: #212121; font-weight: bold; font-size: 16px; }"
                                 " QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"));
    // Keyboard moves and clicks both come through the selection; a day that
    // can't be chosen puts the chosen one back.
    connect(this, &QCalendarWidget::selectionChanged, this, [this] { tap(selectedDate()); });
}

// Calls itself through selectionChanged whenever it sets the selection. Returns whether the day is
// allowed, which includes the day that is already chosen; chosenChanged is emitted only for a real
// change.
bool ImportDateCalendar::tap(QDate day)
{
    if (!isSchedulableDay(day, m_now)) {
        if (selectedDate() != m_chosen)
            setSelectedDate(m_chosen);
        return false;
    }
    if (day != m_chosen) {
        // Must be set before setSelectedDate(): the nested call then finds the day already chosen,
        // and the signal goes out once.
        m_chosen = day;
        if (selectedDate() != day)
            setSelectedDate(day);
        // Repaints the cells so the circle leaves the old day as well as appearing on the new one.
        updateCells();
        Q_EMIT chosenChanged(day);
    }
    return true;
}

void ImportDateCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, Qt::white);
    // Fits the circle to the shorter side with 2 pixels free around it: a cell of 50 by 36 gets
    // one of 32.
    const int size = qMin(rect.width(), rect.height()) - 4;
    const QRect circle(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    QColor fill;
    QColor ink = palette().text().color();
    // The order decides: today, once chosen, shows the chosen colour, and today is never greyed
    // out. Other allowed days leave `fill` invalid and get no circle.
    if (date == m_chosen) {
        fill = QColor::fromRgba(ImportDateChosen);
        ink = Qt::white;
    } else if (date == m_today) {
        fill = QColor::fromRgba(ImportDateToday);
        ink = Qt::white;
    } else if (!isSchedulableDay(date, m_now)) {
        fill = QColor(0xEE, 0xEE, 0xEE);
        ink = QColor(0x9E, 0x9E, 0x9E);
    }
    if (fill.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(circle);
    }
    // Days of the neighbouring months are faded, but the chosen one stays at full strength on its
    // dark circle.
    if (date.month() != monthShown() && fill != QColor::fromRgba(ImportDateChosen))
        ink.setAlpha(120);
    painter->setPen(ink);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

// ---- the date dialog ----------------------------------------------------

ImportDateDialog::ImportDateDialog(const ChiTietDonModel &line, const QDateTime &now, QWidget *parent)
    : ui::BarrierDialog(parent), m_calendar(new ImportDateCalendar(now, this)), m_chosenText(new QLabel(this))
{
    setObjectName(QStringLiteral("importDateDialog"));
    setWindowTitle(QStringLiteral("Hẹn ngày nhập"));
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Hẹn ngày nhập"), this);
    title->setObjectName(QStringLiteral("importDateTitle"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("importDateContent"));
    content->setFixedHeight(400);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    auto *goods = ui::plainLabel(QStringLiteral("Chọn ngày nhập cho: ") + line.tenHang.value_or(QStringLiteral("N/A")), content);
    goods->setObjectName(QStringLiteral("importDateGoods"));
    goods->setAlignment(Qt::AlignCenter);
    goods->setWordWrap(true);
    goods->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    inner->addWidget(goods);
    // The layout belongs to `content`, so the calendar, created with the dialog as parent, moves
    // under it here.
    inner->addWidget(m_calendar, 1);
    auto *box = new QWidget(content);
    box->setObjectName(QStringLiteral("importDateChosenBox"));
    // Makes the plain widget draw the background its style sheet gives it.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#importDateChosenBox { background: #F5F5F5; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(new QLabel(QStringLiteral("📅"), box));
    m_chosenText->setParent(box);
    m_chosenText->setObjectName(QStringLiteral("importDateChosen"));
    m_chosenText->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(m_chosenText, 1);
    inner->addWidget(box);
    column->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("importDateCancel"));
    cancel->setFlat(true);
    auto *ok = new QPushButton(QStringLiteral("Xác nhận"), this);
    ok->setObjectName(QStringLiteral("importDateConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #534B0D; color: white; padding: 6px 16px;"
                                     " border-radius: 4px; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);

    const auto showChosen = [this](QDate day) {
        m_chosenText->setText(QStringLiteral("Ngày đã chọn: ") + day.toString(QStringLiteral("dd/MM/yyyy")));
    };
    // The calendar emits only on a change, so the first text has to be set by hand. It shows
    // today, which is also what confirming without a pick returns.
    showChosen(m_calendar->chosen());
    connect(m_calendar, &ImportDateCalendar::chosenChanged, this, showChosen);
    // 0 and 1 are QDialog's Rejected and Accepted.
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

// Gives a day after a cancel too, so the dialog's result has to be checked before this is used.
QDate ImportDateDialog::chosen() const { return m_calendar->chosen(); }

} // namespace vx::hotel
