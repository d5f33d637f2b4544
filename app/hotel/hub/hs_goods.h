#pragma once

// The goods-and-stock screen's rules without widgets: which goods and stock
// rows a search shows, the swatch and level colours, the product code a new
// or edited product gets, the save request and its local write, and the
// expiry of a batch.

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "data/models/catalogue_models.h"
#include "data/models/warehouse_models.h"

namespace vx::hotel {

// The setting listing the login names that may add and edit goods.
inline constexpr auto GoodsEditorsSetting = "hotel_goods_editors";
// Compared exactly: the stored user name is already lower-case.
bool isGoodsEditor(const QString &username);

namespace goods {
inline const QString StatusActive = QStringLiteral("Đang kinh doanh");
inline const QString StatusStopped = QStringLiteral("Ngừng kinh doanh");
inline const QString StatusSoldOut = QStringLiteral("Hết hàng");
inline const QString TermLimited = QStringLiteral("Có thời hạn");
inline const QString TermUnlimited = QStringLiteral("Không thời hạn");
const QStringList &statusOptions();
const QStringList &termOptions();
} // namespace goods

struct GoodsFilter {
    QString search = {};
    std::optional<QString> brand = std::nullopt;
    std::optional<QString> supplier = std::nullopt;
    std::optional<QString> status = std::nullopt;
    std::optional<QString> term = std::nullopt;

    bool isActive() const { return !search.isEmpty() || brand || supplier || status || term; }
};

bool goodsMatches(const data::DSHangModel &item, const GoodsFilter &filter);
// Positions in `items` of the goods the filter shows, in list order.
QList<int> filterGoods(const QList<data::DSHangModel> &items, const GoodsFilter &filter);

// The distinct non-empty values, sorted by character code.
struct GoodsOptions {
    QStringList brands;
    QStringList suppliers;
    QStringList categories;
    QStringList units;
};
GoodsOptions goodsOptions(const QList<data::DSHangModel> &items);

enum class Swatch { Red, Blue, Green, Yellow, Orange, Purple, Pink, Brown, Black, White, Grey, LightGrey };
Swatch swatchFor(const QString &colourName);
QColor swatchColor(Swatch swatch);

// "SP" and the moment in milliseconds since 1970 (UTC).
QString newGoodsUid(const QDateTime &now);
// The product code after field 2 or 4 of the editor changed: "<receipt code>
// - <name>" (both trimmed), or nothing when it stays. `storedUid` is the
// edited record's code; nothing when adding.
std::optional<QString> composedGoodsUid(
    bool editing, const std::optional<QString> &storedUid, const QString &maNhapKho, const QString &tenSanPham);

// The save request: its address and its 26-key body.
QUrl goodsSaveUrl(const QString &uid);
QByteArray goodsSaveBody(const data::DSHangModel &item);

// Posts the record; throws vx::HttpError (any status but 200, its text the
// one the screen shows after "Lỗi: ") or vx::NetworkError.
QCoro::Task<> postGoods(data::DSHangModel item);
// The local write after an accepted save. An edit that gave the product a new
// code replaces the row under `previousUid` too, so no stale copy stays.
QCoro::Task<> storeSavedGoods(data::DSHangModel item, bool adding, std::optional<QString> previousUid);

// What the goods detail sheet lists, in order; empty values are left out.
struct DetailLine {
    enum Kind { Row, Heading, Text } kind;
    QString label;
    QString value;
};
QList<DetailLine> goodsDetailLines(const data::DSHangModel &item);

// ---- stock

// Goods by code; the first record of a code wins.
class ProductIndex {
public:
    ProductIndex() = default;
    explicit ProductIndex(const QList<data::DSHangModel> *items);
    const data::DSHangModel *find(const std::optional<QString> &uid) const;

private:
    const QList<data::DSHangModel> *m_items = nullptr;
    QHash<QString, int> m_byUid;
};

// Quantities as the screen writes them: "12.0", "2.5".
QString quantityText(double value);
QString quantityText(const std::optional<double> &value, const QString &absent);

enum class StockLevel { Red, Orange, Green };
StockLevel stockLevel(const std::optional<double> &current, const std::optional<double> &minimum);
QColor stockLevelColor(StockLevel level);

struct StockFilter {
    QString search = {};
    std::optional<QString> warehouse = std::nullopt;
    bool isActive() const { return !search.isEmpty() || warehouse; }
};

// The stock rows with what a keystroke needs prepared once: lower-cased
// codes and product names.
class StockList {
public:
    void reset(const QList<data::TonKhoModel> &rows, const ProductIndex &products);
    // Positions of the rows shown, lowest current quantity first.
    QList<int> filter(const StockFilter &filter) const;
    const QList<data::TonKhoModel> &rows() const { return m_rows; }
    const data::DSHangModel *product(int row) const { return m_products.at(row); }
    QStringList warehouses() const;

private:
    QList<data::TonKhoModel> m_rows;
    QList<const data::DSHangModel *> m_products;
    QStringList m_codes; // lower-cased; empty for none
    QStringList m_names;
    QList<bool> m_hasCode;
    QList<bool> m_hasName;
};

// A stored date ("2024-06-01", "2024-06-01 14:30:00", "2024-06-01T14:30:00");
// a date alone is local midnight.
std::optional<QDateTime> readStoredDateTime(const std::optional<QString> &text);
// "dd/MM/yyyy" (or with " HH:mm"); the stored text when it does not read;
// `absent` when there is none.
QString storedDateText(const std::optional<QString> &text, bool withTime, const QString &absent);

enum class Expiry { None, Normal, Soon, Expired };
// Receipt date plus shelf life in 24-hour days, against `now`. A batch
// without shelf life or a readable receipt date has no expiry state.
Expiry batchExpiry(const data::LoHangModel &batch, const QDateTime &now);

enum class StatusColor { Green, Blue, Red, Purple, Orange, Grey };
StatusColor batchStatusColor(const std::optional<QString> &status);
StatusColor transactionStatusColor(const std::optional<QString> &status);
QColor statusColor(StatusColor colour);

enum class TransactionKind { Incoming, Outgoing, Other };
TransactionKind transactionKind(const std::optional<QString> &kind);

} // namespace vx::hotel
