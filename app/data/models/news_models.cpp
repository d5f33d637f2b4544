/*
 * Supplies the key tables through which news items, reactions to them, coin records and coin rates
 * are read from variant maps. Counts and amounts become whole numbers, while dates and times
 * remain text.
 */
#include "data/models/news_models.h"

namespace vx::data {

// likeCount and commentCount come from the item's own keys; they are not counted from
// NewsActivityModel records.
const Fields<NewsModel> &NewsModel::fields()
{
    using namespace rules;
    using M = NewsModel;
    static const Fields<M> f = {
        {"newsID", &M::newsID, text},
        {"tieuDe", &M::tieuDe, text},
        {"socialURL", &M::socialURL, text},
        {"hinhAnh", &M::hinhAnh, text},
        {"baiViet", &M::baiViet, text},
        {"ngay", &M::ngay, text},
        {"logo", &M::logo, text},
        {"tomTat", &M::tomTat, text},
        {"tacGia", &M::tacGia, text},
        {"likeCount", &M::likeCount, wholeFromText},
        {"commentCount", &M::commentCount, wholeFromText},
    };
    return f;
}

// likeID identifies the activity itself and newsID the item it belongs to, so the two must not be
// swapped when joining.
const Fields<NewsActivityModel> &NewsActivityModel::fields()
{
    using namespace rules;
    using M = NewsActivityModel;
    static const Fields<M> f = {
        {"likeID", &M::likeID, text},     {"newsID", &M::newsID, text},
        {"ngay", &M::ngay, text},         {"gio", &M::gio, text},
        {"phanLoai", &M::phanLoai, text}, {"noiDung", &M::noiDung, text},
        {"nguoiDung", &M::nguoiDung, text},
    };
    return f;
}

// soLuong and tongTien are read independently, with no check that they agree.
const Fields<CoinModel> &CoinModel::fields()
{
    using namespace rules;
    using M = CoinModel;
    static const Fields<M> f = {
        {"uid", &M::uid, text},
        {"nguoiDung", &M::nguoiDung, text},
        {"ngay", &M::ngay, text},
        {"soLuong", &M::soLuong, wholeFromText},
        {"tongTien", &M::tongTien, wholeFromText},
    };
    return f;
}

// startRate, endRate and maxCount are read as given; nothing here makes sure that startRate is not
// above endRate.
const Fields<CoinRateModel> &CoinRateModel::fields()
{
    using namespace rules;
    using M = CoinRateModel;
    static const Fields<M> f = {
        {"uid", &M::uid, text},
        {"caseType", &M::caseType, text},
        {"startRate", &M::startRate, wholeFromText},
        {"endRate", &M::endRate, wholeFromText},
        {"maxCount", &M::maxCount, wholeFromText},
    };
    return f;
}

} // namespace vx::data
