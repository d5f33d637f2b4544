/*
 * Supplies the key tables for maps, floors, zones and positions. Floors point to their map by
 * mapUID and zones to their floor by floorUID, so those keys must stay in step between tables.
 * Sizes and offsets are decimals; the rest is text.
 */
#include "data/models/maps_models.h"

namespace vx::data {

const Fields<MapListModel> &MapListModel::fields()
{
    using namespace rules;
    using M = MapListModel;
    static const Fields<M> f = {
        {"mapUID", &M::mapUID, text},
        {"nguoiDung", &M::nguoiDung, text},
        {"boPhan", &M::boPhan, text},
        {"tenBanDo", &M::tenBanDo, text},
        {"hinhAnhBanDo", &M::hinhAnhBanDo, text},
        {"chieuDaiMet", &M::chieuDaiMet, decimalFromText},
        {"chieuCaoMet", &M::chieuCaoMet, decimalFromText},
    };
    return f;
}

// Has the same two size keys as the map, but they describe separate members: nothing here copies a
// map's size to a floor that has none.
const Fields<MapFloorModel> &MapFloorModel::fields()
{
    using namespace rules;
    using M = MapFloorModel;
    static const Fields<M> f = {
        {"floorUID", &M::floorUID, text},
        {"mapUID", &M::mapUID, text},
        {"tenTang", &M::tenTang, text},
        {"hinhAnhTang", &M::hinhAnhTang, text},
        {"chieuDaiMet", &M::chieuDaiMet, decimalFromText},
        {"chieuCaoMet", &M::chieuCaoMet, decimalFromText},
        {"offsetX", &M::offsetX, decimalFromText},
        {"offsetY", &M::offsetY, decimalFromText},
    };
    return f;
}

// cacDiemMoc and mauSac stay as raw text; whoever draws the zone has to parse them.
const Fields<MapZoneModel> &MapZoneModel::fields()
{
    using namespace rules;
    using M = MapZoneModel;
    static const Fields<M> f = {
        {"zoneUID", &M::zoneUID, text},
        {"floorUID", &M::floorUID, text},
        {"tenKhuVuc", &M::tenKhuVuc, text},
        {"cacDiemMoc", &M::cacDiemMoc, text},
        {"mauSac", &M::mauSac, text},
    };
    return f;
}

// mapList, mapFloor and mapZone are matched by name, so renaming a map, floor or zone breaks the
// link unless positions are updated too.
const Fields<MapPositionModel> &MapPositionModel::fields()
{
    using namespace rules;
    using M = MapPositionModel;
    static const Fields<M> f = {
        {"uid", &M::uid, text},
        {"mapList", &M::mapList, text},
        {"mapFloor", &M::mapFloor, text},
        {"mapZone", &M::mapZone, text},
        {"viTri", &M::viTri, text},
    };
    return f;
}
} // namespace vx::data
