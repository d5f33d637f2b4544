#pragma once

// Reward points: every press of a like button claims them from the backend,
// with the pay-rate case picked from the local reward tables.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QDialog;

namespace vx::news {

inline constexpr auto CoinGainPath = "/coingain/";

struct CoinGain {
    qint64 soLuong = 0; // tasks counted for the user today
    qint64 tongTien = 0; // points in all
    friend bool operator==(const CoinGain &, const CoinGain &) = default;
};

// The case of the band holding the user's total points (the lowest band
// with a case when none holds it); "normal" when there is no case at all
// or the tables cannot be read. Never throws.
QCoro::Task<QString> getCurrentPayRate(QString username);

// POST /coingain/<user>/ {"currentdate", "currentpayrate"}; on 200 with
// whole numbers, shows the popup at `place` (when it is still shown) and
// gives the two figures. Every failure and refusal gives none; an empty user
// name sends nothing. Never throws.
QCoro::Task<std::optional<CoinGain>> triggerCoinGain(QString username, QPointer<QWidget> place);

// The gold congratulation popup over `place`'s window; it closes itself
// after five seconds. Returns at once; nothing when `place` is not shown.
QDialog *showCoinGainPopup(QWidget *place, qint64 count, qint64 points);

} // namespace vx::news
