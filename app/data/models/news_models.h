#pragma once

// News feed and reward points. The news records read the backend's keys,
// which begin with a lower-case letter (the table's columns are capitalised);
// none of the four is ever written from a record.

#include <optional>

#include "data/record.h"

namespace vx::data {

struct NewsModel {
    std::optional<QString> newsID;
    std::optional<QString> tieuDe;
    std::optional<QString> socialURL;
    std::optional<QString> hinhAnh;
    std::optional<QString> baiViet;
    std::optional<QString> ngay; // kept as the text it came as
    std::optional<QString> logo;
    std::optional<QString> tomTat;
    std::optional<QString> tacGia;
    std::optional<qint64> likeCount;
    std::optional<qint64> commentCount;

    bool operator==(const NewsModel &) const = default;
    static const Fields<NewsModel> &fields();
    static NewsModel fromMap(const QVariantMap &m) { return readRecord<NewsModel>(m); }
};

struct NewsActivityModel {
    std::optional<QString> likeID;
    std::optional<QString> newsID;
    std::optional<QString> ngay;
    std::optional<QString> gio;
    std::optional<QString> phanLoai;
    std::optional<QString> noiDung;
    std::optional<QString> nguoiDung;

    bool operator==(const NewsActivityModel &) const = default;
    static const Fields<NewsActivityModel> &fields();
    static NewsActivityModel fromMap(const QVariantMap &m) { return readRecord<NewsActivityModel>(m); }
};

struct CoinModel {
    std::optional<QString> uid;
    std::optional<QString> nguoiDung;
    std::optional<QString> ngay;
    std::optional<qint64> soLuong;
    std::optional<qint64> tongTien;

    bool operator==(const CoinModel &) const = default;
    static const Fields<CoinModel> &fields();
    static CoinModel fromMap(const QVariantMap &m) { return readRecord<CoinModel>(m); }
};

struct CoinRateModel {
    std::optional<QString> uid;
    std::optional<QString> caseType;
    std::optional<qint64> startRate;
    std::optional<qint64> endRate;
    std::optional<qint64> maxCount;

    bool operator==(const CoinRateModel &) const = default;
    static const Fields<CoinRateModel> &fields();
    static CoinRateModel fromMap(const QVariantMap &m) { return readRecord<CoinRateModel>(m); }
};

} // namespace vx::data
