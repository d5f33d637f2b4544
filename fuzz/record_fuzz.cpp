// Every record reader given any JSON list, read both ways the program reads
// one: by the streaming reader straight from the reply (every download into
// a table) and from the tree decoder's maps (fromMap). A record may refuse a
// value with vx::FormatError and must never crash, trip a sanitizer or throw
// anything else; both ways must refuse the same lists and read the others
// into the same records; what was read must write and read again.
//
// A body that is not a list is read as the list of that one element, so a
// corpus of single objects serves. ChecklistModel is left out: its source
// brings the session's file access (and the network) with it; the checklist
// workbook itself is xlsx_fuzz's.
#include <QByteArray>
#include <QDebug>
#include <typeinfo>
#include <cstdint>

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_variant.h"
#include "data/models/attendance_models.h"
#include "data/models/catalogue_models.h"
#include "data/models/contract_costs_models.h"
#include "data/models/contracts_models.h"
#include "data/models/customers_models.h"
#include "data/models/hotel_orders_models.h"
#include "data/models/maps_models.h"
#include "data/models/news_models.h"
#include "data/models/orders_models.h"
#include "data/models/reports_models.h"
#include "data/models/requests_models.h"
#include "data/models/staff_models.h"
#include "data/models/timesheet_models.h"
#include "data/models/warehouse_models.h"
#include "data/tables/downloaded_list.h"
#include "data/tables/table_rows.h"
#include "fuzz_support.h"

using namespace vx::data;
using vx::fuzz::broken;

namespace {

// Records that default a field to now or to a new id give both ways the same.
class FixedClock final : public vx::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC); }
};
class FixedRandom final : public vx::RandomSource {
public:
    QByteArray bytes(int count) override { return QByteArray(count, '\x5a'); }
};

template <class M> std::optional<QList<M>> attempt(auto &&read)
{
    try {
        return read();
    } catch (const vx::FormatError &) {
        return std::nullopt;
    }
}

template <class M> void readOne(const QByteArray &body, const std::optional<QVariant> &tree)
{
    const std::optional<QList<M>> streamed = attempt<M>([&] { return recordsFromJson<M>(body); });
    const std::optional<QList<M>> mapped = attempt<M>([&] {
        if (!tree || tree->typeId() != QMetaType::QVariantList)
            throw vx::FormatError(QStringLiteral("not a list"));
        return readDownloaded<M>(tree->toList());
    });
    if (streamed.has_value() != mapped.has_value())
        broken(
            streamed ? "only the streaming reader reads the list" : "only fromMap reads the list");
    if (!streamed)
        return;
    if (streamed->size() != mapped->size())
        broken("the two ways read different numbers of records");
    if constexpr (requires(const M &m) { m.toMap(); }) {
        for (qsizetype i = 0; i < streamed->size(); ++i) {
            const QVariantMap written = (*streamed)[i].toMap().toVariantMap();
            const QVariantMap other = (*mapped)[i].toMap().toVariantMap();
            if (!vx::fuzz::sameValue(written, other)) {
                qWarning() << typeid(M).name() << written << other;
                broken("the two ways read different records");
            }
            try {
                // What was read must also be writable and readable again.
                (void)M::fromMap(written);
            } catch (const vx::FormatError &) {
                broken("a record written does not read again");
            }
        }
    }
}

template <class... M> void readAll(const QByteArray &body, const std::optional<QVariant> &tree)
{
    (readOne<M>(body, tree), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool fixed = [] {
        vx::Clock::setCurrent(std::make_shared<FixedClock>());
        vx::RandomSource::setCurrent(std::make_shared<FixedRandom>());
        return true;
    }();
    (void)fixed;
    QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!json::opensList(body))
        body = "[" + body + "]";
    std::optional<QVariant> tree;
    try {
        tree = vx::json::decode(body);
    } catch (const vx::FormatError &) {
    }
    readAll<ChamCongCNModel, ChamCongCNThangModel, ChamCongModel, ChamCongLSModel,
        ChamCongVangNghiTcaModel, StaffbioModel, StaffListModel, PositionListModel, VTHistoryModel,
        TaskHistoryModel, BaocaoModel, HinhAnhZaloModel, BriskoYeuCauModel, BriskoCongViecModel,
        BriskoTaiKhoanModel, LinkHopDongModel, LinkVatTuModel, LinkDinhKyModel, LinkLeTetTCModel,
        LinkPhuCapModel, LinkNgoaiGiaoModel, LinkMayMocModel, LinkLuongModel, OrderModel,
        OrderChiTietModel, OrderMatHangModel, OrderDinhMucModel, DongPhucModel, ChiTietDPModel,
        NewsModel, NewsActivityModel, CoinModel, CoinRateModel, DonHangModel, ChiTietDonModel,
        GiaoHangModel, KhachHangModel, KhachHangContactModel, DSHangModel, KhoModel, KhuVucKhoModel,
        KhuVucKhoChiTietModel, LoHangModel, TonKhoModel, GiaoDichKhoModel, MapListModel,
        MapFloorModel, MapZoneModel, MapPositionModel>(body, tree);
    return 0;
}
