#pragma once

// Site maps: maps, their floors, the zones drawn on a floor, the work
// positions placed in a zone (referring to map, floor and zone by NAME) and
// the staff of a map project.

#include <optional>

#include "data/record.h"

namespace vx::data {

struct MapListModel {
    std::optional<QString> mapUID;
    std::optional<QString> nguoiDung;
    std::optional<QString> boPhan;
    std::optional<QString> tenBanDo;
    std::optional<QString> hinhAnhBanDo;
    std::optional<double> chieuDaiMet;
    std::optional<double> chieuCaoMet;

    bool operator==(const MapListModel &) const = default;
    static const Fields<MapListModel> &fields();
    static MapListModel fromMap(const QVariantMap &m) { return readRecord<MapListModel>(m); }
};

struct MapFloorModel {
    std::optional<QString> floorUID;
    std::optional<QString> mapUID;
    std::optional<QString> tenTang;
    std::optional<QString> hinhAnhTang;
    std::optional<double> chieuDaiMet;
    std::optional<double> chieuCaoMet;
    std::optional<double> offsetX;
    std::optional<double> offsetY;

    bool operator==(const MapFloorModel &) const = default;
    static const Fields<MapFloorModel> &fields();
    static MapFloorModel fromMap(const QVariantMap &m) { return readRecord<MapFloorModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct MapZoneModel {
    std::optional<QString> zoneUID;
    std::optional<QString> floorUID;
    std::optional<QString> tenKhuVuc;
    std::optional<QString> cacDiemMoc;
    std::optional<QString> mauSac;

    bool operator==(const MapZoneModel &) const = default;
    static const Fields<MapZoneModel> &fields();
    static MapZoneModel fromMap(const QVariantMap &m) { return readRecord<MapZoneModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct MapPositionModel {
    std::optional<QString> uid;
    std::optional<QString> mapList;
    std::optional<QString> mapFloor;
    std::optional<QString> mapZone;
    std::optional<QString> viTri;

    bool operator==(const MapPositionModel &) const = default;
    static const Fields<MapPositionModel> &fields();
    static MapPositionModel fromMap(const QVariantMap &m) { return readRecord<MapPositionModel>(m); }
};

// Rows of Map_Staff are written only by the site-map download and read by
// its own queries, so the record has no reading or writing of its own.
struct MapStaffModel {
    std::optional<QString> uid;
    std::optional<QString> mapProject;
    std::optional<QString> nguoiDung;
    std::optional<QString> hoTen;
    std::optional<QString> vaiTro;

    bool operator==(const MapStaffModel &) const = default;
};
} // namespace vx::data
