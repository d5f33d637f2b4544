// Feeds arbitrary JSON objects to every record reader: a reader may reject a
// value with FormatError, and must never crash, hang or throw anything else.
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <cstdint>
#include <cstdlib>

#include "core/errors.h"
#include "data/checklist.h"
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

using namespace vx::data;

namespace {

template<class M>
void readOne(const QVariantMap &map)
{
    try {
        const M record = M::fromMap(map);
        if constexpr (requires { record.toMap(); }) {
            // What was read must also be writable and readable again.
            const auto written = record.toMap();
            (void)M::fromMap(written.toVariantMap());
        }
    } catch (const vx::FormatError &) {
        // The specified way to reject a value.
    }
}

template<class... M>
void readAll(const QVariantMap &map)
{
    (readOne<M>(map), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    const QVariantMap map = doc.object().toVariantMap();
    readAll<ChecklistModel, ChamCongCNModel, ChamCongCNThangModel, ChamCongModel, ChamCongLSModel,
            ChamCongVangNghiTcaModel, StaffbioModel, StaffListModel, PositionListModel,
            VTHistoryModel, TaskHistoryModel, BaocaoModel, HinhAnhZaloModel, BriskoYeuCauModel,
            BriskoCongViecModel, BriskoTaiKhoanModel, LinkHopDongModel, LinkVatTuModel,
            LinkDinhKyModel, LinkLeTetTCModel, LinkPhuCapModel, LinkNgoaiGiaoModel, LinkMayMocModel,
            LinkLuongModel, OrderModel, OrderChiTietModel, OrderMatHangModel, OrderDinhMucModel,
            DongPhucModel, ChiTietDPModel, NewsModel, NewsActivityModel, CoinModel, CoinRateModel,
            DonHangModel, ChiTietDonModel, GiaoHangModel, KhachHangModel, KhachHangContactModel,
            DSHangModel, KhoModel, KhuVucKhoModel, KhuVucKhoChiTietModel, LoHangModel, TonKhoModel,
            GiaoDichKhoModel, MapListModel, MapFloorModel, MapZoneModel, MapPositionModel>(map);
    return 0;
}
