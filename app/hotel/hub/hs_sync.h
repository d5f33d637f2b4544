#pragma once

// The hotel-supply hub's table downloads. Each request goes to the main
// backend through the authenticated client; the reply is read straight into
// rows and written by the table's rule:
// - replace all (donhang, chitietdon, dshang, lohang): every element is read
//   first, then the table is cleared and filled in one transaction with a
//   plain INSERT, so a bad element or a repeated key keeps the old rows;
// - upsert by key (giaodikhkho, giaohang, kho, tonkho): element by element,
//   looked up by its key, inserted or updated; a failing element stops the
//   download and the ones before it stay written;
// - replace when not empty (khuvuckho, khuvuckhochitiet): elements without
//   their two ids are skipped, the rest replace the table in one transaction.
// A reply that is not a list of objects (an object, a text, a number, a body
// that is not JSON), or a list none of whose elements is a record (each
// without the record's key, or, for goods and batches, without any of the
// record's fields), fails the download and leaves its table as it was; so
// does a status other than 200. Two downloads of the same table never
// overlap: the later one waits.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace vx::hotel {

// Module settings.
inline constexpr auto StorePageSetting = "hotel_store_url"; // the application's store page

// Download stamps in the preferences.
namespace stamp {
inline constexpr auto DonHang = "last_donhang_sync";
inline constexpr auto ChiTietDon = "last_chitietdon_sync";
inline constexpr auto DSHang = "last_dshang_sync";
inline constexpr auto GiaoDichKho = "last_giaodichkho_sync";
inline constexpr auto GiaoHang = "last_giaohang_sync";
inline constexpr auto Kho = "last_kho_sync";
inline constexpr auto KhuVucKho = "last_khuvuckho_sync";
inline constexpr auto LoHang = "last_lohang_sync";
inline constexpr auto TonKho = "last_tonkho_sync";
inline constexpr auto KhuVucKhoChiTiet = "last_khuvuckhochitiet_sync";
// The day of the last daily check, "yyyy-MM-dd" (shared with the customer list).
inline constexpr auto SyncDate = "last_sync_date";
// What a stamp that was never stored reads as.
inline constexpr auto Default = "2023-01-01 00:00:00";
} // namespace stamp

// The stored stamp of `key`, or the default.
QString readStamp(const char *key);
// The local time as a stamp ("yyyy-MM-dd HH:mm:ss").
QString stampText(const QDateTime &time);

// The backend address of a table download: `path`, then the user name
// encoded as one path segment when `user` is given, then "?last_sync=" and
// the stamp with its spaces as %20 when `stampValue` is given.
QUrl downloadUrl(const char *path, const std::optional<QString> &user,
    const std::optional<QString> &stampValue);

// The ten downloads. Each completes when its table is written or throws; a
// status other than 200 throws HttpError "Exception: Failed to sync <Name>
// data. Status code: <status>".
QCoro::Task<> syncDonHang(QString user);
QCoro::Task<> syncChiTietDon(QString user);
QCoro::Task<> syncDSHang();
QCoro::Task<> syncGiaoDichKho();
QCoro::Task<> syncGiaoHang();
QCoro::Task<> syncKho();
QCoro::Task<> syncKhuVucKho();
QCoro::Task<> syncLoHang();
QCoro::Task<> syncTonKho();
// True when the reply was a non-empty list and its rows were stored; false
// when it was empty (the table is left as it was).
QCoro::Task<bool> syncKhuVucKhoChiTiet();

// The user's whole order history ("?last_sync=" the fixed start): replaces
// donhang or chitietdon as syncDonHang does (a reply that is no list fails
// and leaves the table); a status other than 200 throws HttpError "Exception: Failed to
// sync <Name> history. Status code: <status>". Stamps are the caller's.
inline constexpr auto HistoryStart = "2020-01-01 00:00:00";
QCoro::Task<> syncDonHangHistory(QString user);
QCoro::Task<> syncChiTietDonHistory(QString user);

// ---------------------------------------------------------------- version

// A published or installed version: "2.0.1+45".
struct AppVersion {
    QString version;
    qint64 build = 0;

    // Throws vx::FormatError for a text without "+" or with a build that is
    // not a whole number.
    static AppVersion fromString(const QString &text);
    QString toString() const;
};

inline constexpr auto VersionFilePath = "/api/document/versionhotel2.txt";

// The installed version: the package's version and build number (throws
// FormatError when the build number is no whole number).
AppVersion installedVersion();
// The published version from the web host: no token, Cache-Control
// no-cache, five seconds in all. Empty when the status is not 200; throws on
// a time-out, a network failure or a malformed text.
QCoro::Task<std::optional<AppVersion>> fetchPublishedVersion();

} // namespace vx::hotel
