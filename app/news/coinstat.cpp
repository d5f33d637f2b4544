/*
 * Claims a user's coins for the day at the backend and congratulates them in a short-lived popup.
 * A claim first derives the pay rate from the local database, by summing the user's coins and
 * finding the rate band that holds the total, then posts that rate with today's date. The two
 * numbers in the answer go to the popup and back to the caller. Failures end in the log: a failed
 * rate lookup yields "normal", a failed claim yields no value.
 */
#include "news/coinstat.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "news/news_store.h"
#include "ui/barrier_dialog.h"

namespace vx::news {

namespace {

constexpr std::chrono::seconds PopupLife{5};

void say(const QString &line) { qCInfo(lcNews).noquote() << line; }
void complain(const QString &line) { qCWarning(lcNews).noquote() << line; }

// An absent field is logged as "null", which keeps it apart from a real 0; the selection in
// getCurrentPayRate treats both as 0.
QString bandText(const data::CoinRateModel &band)
{
    return QStringLiteral("📢 getCurrentPayRate: Rate option - caseType: \"%1\", startRate: %2, endRate: %3")
        .arg(band.caseType.value_or(QStringLiteral("null")))
        .arg(band.startRate ? QString::number(*band.startRate) : QStringLiteral("null"))
        .arg(band.endRate ? QString::number(*band.endRate) : QStringLiteral("null"));
}

// Callers dereference caseType only after this check, so it has to cover the absent value as well
// as the empty one.
bool hasCase(const data::CoinRateModel &band) { return band.caseType && !band.caseType->isEmpty(); }

// 0 for a missing or null key; anything but a whole number fails.
qint64 wholeMember(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return 0;
    // The test is on the JSON type, not the value: 12 passes, while 12.0 and "12" throw.
    if (!found->is_number_integer())
        throw FormatError(QStringLiteral("type '%1' is not a subtype of type 'int'")
                              .arg(QString::fromLatin1(found->type_name())));
    return found->get<qint64>();
}

QLabel *popupLine(const QString &text, int pixels, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

// The name is taken by value because the coroutine still compares it after its database waits,
// when a caller's reference could be gone.
QCoro::Task<QString> getCurrentPayRate(QString username)
{
    try {
        auto &db = data::DBHelper::instance();
        QList<data::CoinRateModel> bands = co_await db.getAllCoinRates();
        const QList<data::CoinModel> coins = co_await db.getAllCoins();
        qint64 total = 0;
        // Names match regardless of case; a coin without a name is skipped and one without an
        // amount adds 0.
        for (const data::CoinModel &coin : coins)
            if (coin.nguoiDung && coin.nguoiDung->toLower() == username.toLower())
                total += coin.tongTien.value_or(0);
        say(QStringLiteral("📢 getCurrentPayRate: Total coins: %1").arg(total));
        // The order decides the result, since both loops below take the first fit. Bands with the
        // same start keep the order the database gave them.
        std::stable_sort(bands.begin(), bands.end(), [](const auto &a, const auto &b) {
            return a.startRate.value_or(0) < b.startRate.value_or(0);
        });
        for (const auto &band : std::as_const(bands))
            say(bandText(band));
        // Both ends are inclusive: with bands 0–100 and 100–200, a total of 100 gets the first
        // one, as it sorts lower.
        for (const auto &band : std::as_const(bands)) {
            if (hasCase(band) && band.startRate.value_or(0) <= total && band.endRate.value_or(0) >= total) {
                say(QStringLiteral("📢 getCurrentPayRate: Selected case: ") + *band.caseType);
                co_return *band.caseType;
            }
        }
        // For a total in a gap or outside the bands, the named band with the lowest start wins:
        // with 10–20 and 30–40, a total of 25 gets the case of 10–20.
        for (const auto &band : std::as_const(bands)) {
            if (hasCase(band)) {
                say(QStringLiteral("📢 getCurrentPayRate: No matching rate found, using first valid case: ")
                    + *band.caseType);
                co_return *band.caseType;
            }
        }
        complain(QStringLiteral("❌ getCurrentPayRate: No valid case found, using \"normal\" as fallback"));
    } catch (...) {
        complain(QStringLiteral("❌ getCurrentPayRate: Error: ") + describeError(std::current_exception()));
        complain(QStringLiteral("❌ getCurrentPayRate: Stack trace: (not available)"));
    }
    co_return QStringLiteral("normal");
}

// The widget is held by a QPointer because it may be destroyed during the waits; it then reads as
// null and only the popup is dropped.
QCoro::Task<std::optional<CoinGain>> triggerCoinGain(QString username, QPointer<QWidget> place)
{
    say(QStringLiteral("📢 triggerCoinGain: Starting for user: ") + username);
    if (username.isEmpty()) {
        complain(QStringLiteral("❌ triggerCoinGain: Empty username, aborting"));
        co_return std::nullopt;
    }
    // The backend counts the claim: the program's end waits for its answer.
    const RunningWrite running;
    try {
        QString rate = co_await getCurrentPayRate(username);
        if (rate.isEmpty())
            rate = QStringLiteral("normal");
        say(QStringLiteral("📢 triggerCoinGain: Pay rate: ") + rate);
        // The day is the user's local one: 20:00 UTC on the 1st is already the 2nd at UTC+7, and
        // the 2nd is sent.
        const QString today = Clock::current().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        say(QStringLiteral("📢 triggerCoinGain: Current date: ") + today);
        nlohmann::ordered_json request = nlohmann::ordered_json::object();
        request["currentdate"] = today.toStdString();
        request["currentpayrate"] = rate.toStdString();
        // One path segment, whatever the name holds.
        const QUrl url = backendUrl(QByteArray(CoinGainPath) + http::encodeComponent(username) + "/");
        const QByteArray body = QByteArray::fromStdString(request.dump());
        say(QStringLiteral("📢 triggerCoinGain: Request body: ") + QString::fromUtf8(body));
        const http::Headers headers{{"Content-Type", "application/json"}};
        const http::Response reply = co_await http::post(url, body, headers);
        say(QStringLiteral("📢 triggerCoinGain: Response status: %1").arg(reply.status));
        // Only 200 counts as success; another 2xx status also ends without a value.
        if (reply.status != 200) {
            complain(QStringLiteral("❌ triggerCoinGain: Request failed with status: %1").arg(reply.status));
            complain(QStringLiteral("❌ triggerCoinGain: Error message: ") + reply.text());
            co_return std::nullopt;
        }
        // The last argument turns off the parser's own exceptions, so bad JSON comes back as a
        // discarded value to be tested.
        const auto parsed = nlohmann::json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
        if (parsed.is_discarded())
            throw FormatError(QStringLiteral("FormatException: the reply is not JSON"));
        // Needed because find on a non-object just reports "not found": a reply of [] would
        // otherwise pass as 0 coins and 0 points.
        if (!parsed.is_object())
            throw FormatError(QStringLiteral("Dữ liệu nhận được không đúng định dạng."),
                QStringLiteral("the reply is not a JSON object"));
        CoinGain gain;
        // Both numbers are read before anything is shown, so a wrong type in either one means no
        // popup.
        gain.soLuong = wholeMember(parsed, "soLuong");
        gain.tongTien = wholeMember(parsed, "tongTien");
        say(QStringLiteral("📢 triggerCoinGain: Success! soLuong: %1, tongTien: %2").arg(gain.soLuong).arg(gain.tongTien));
        showCoinGainPopup(place, gain.soLuong, gain.tongTien);
        co_return gain;
    } catch (...) {
        complain(QStringLiteral("❌ triggerCoinGain: Error: ") + describeError(std::current_exception()));
        complain(QStringLiteral("❌ triggerCoinGain: Stack trace: (not available)"));
    }
    co_return std::nullopt;
}

// The popup deletes itself on closing, so a caller that keeps the returned pointer should guard
// it. Null means nothing was shown.
QDialog *showCoinGainPopup(QWidget *place, qint64 count, qint64 points)
{
    // The place went away while the claim was out: the backend has counted
    // it all the same, there is only nothing to show it on.
    if (!place || !place->isVisible())
        return nullptr;
    auto *popup = new ui::BarrierDialog(place->window());
    popup->setObjectName(QStringLiteral("coinGainPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The selector relies on the object name set above and keeps the background and rounded
    // corners off the labels inside.
    popup->setStyleSheet(QStringLiteral("QDialog#coinGainPopup { background: #F2B705; border-radius: 20px; }"));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(32, 24, 32, 28);
    layout->setSpacing(10);
    layout->addWidget(popupLine(QStringLiteral("★"), 64, false, popup));
    layout->addWidget(popupLine(QStringLiteral("Chúc mừng!"), 28, true, popup));
    layout->addWidget(popupLine(QStringLiteral("Hôm nay bạn đã hoàn thành %1 công việc").arg(count), 16, false, popup));
    layout->addWidget(popupLine(QStringLiteral("Và nhận được tổng cộng"), 16, false, popup));
    layout->addWidget(popupLine(QStringLiteral("%1 điểm").arg(points), 36, true, popup));
    // With 32 pixels of margin on each side, the lines have 256 to wrap in.
    popup->setFixedWidth(320);
    QPointer<QDialog> guard(popup);
    // As the timer's context, the popup cancels the call if destroyed first; the visibility check
    // covers one already closed but not yet deleted.
    QTimer::singleShot(Delay::current().scaled(PopupLife), popup, [guard] {
        if (guard && guard->isVisible())
            guard->close();
    });
    if (Navigator *nav = Navigator::of(place))
        nav->showDialog(popup);
    else
        popup->show();
    return popup;
}

} // namespace vx::news
