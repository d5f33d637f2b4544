/*
 * Answers which kinds and sizes a uniform line can choose, from one static table. Lookups scan it
 * from the top by garment and gender, and for sizes also by kind, so table order is the order
 * shown. Trousers sizes are the exception: they are read by row position, which ties sizeOptions
 * to the number of shirt rows above them.
 */
#include "projects/orders/uniform_options.h"

#include <vector>

namespace {

// kind is a UTF-8 literal, so it goes through QString::fromUtf8 before it is shown or compared. A
// false men marks a row of the women's list.
struct UniformOptionRow {
    vx::uniforms::Garment garment;
    bool men;
    const char *kind;
    QStringList sizes;
};

// Both ends are included: the prefix "Số " with 39 and 43 gives five texts, "Số 39" to "Số 43".
// The prefix brings its own space, and a from above to gives an empty list.
QStringList uniformNumbered(const char *prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::fromUtf8(prefix) + QString::number(i);
    return out;
}

// One table: each row a kind of one garment for one gender, in the order the
// drop-downs list the kinds.
const std::vector<UniformOptionRow> &uniformOptionTable()
{
    using G = vx::uniforms::Garment;
    static const QStringList six = uniformNumbered("Số ", 1, 6);
    static const QStringList mlxl { QStringLiteral("M"), QStringLiteral("L"),
        QStringLiteral("XL") };
    static const QStringList sToXxl { QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
        QStringLiteral("XL"), QStringLiteral("XXL") };
    static const QStringList pair { QStringLiteral("Đôi") };
    static const QStringList piece { QStringLiteral("Cái") };
    static const QStringList trousers = uniformNumbered("Size ", 1, 6);
    // Built once, on the first call, after the shared size lists it copies. Rows 0 to 8 are the
    // shirts and row 9 is the first trousers row, which sizeOptions reads by number: adding or
    // removing a row above it means changing that index too.
    static const std::vector<UniformOptionRow> table = {
        // Shirts
        { G::Shirt, true, "Áo xám tay lỡ", six },
        { G::Shirt, true, "Áo xanh nam thêu logo", six },
        { G::Shirt, true, "Áo xám cổ pha tím nam", six },
        { G::Shirt, true, "Áo phông cam nam", mlxl },
        { G::Shirt, true, "Áo mới 2025", sToXxl },
        { G::Shirt, false, "Áo nữ xanh thêu logo", six },
        { G::Shirt, false, "Áo phông cam nữ", mlxl },
        { G::Shirt, false, "Áo xám tay lỡ", six },
        { G::Shirt, false, "Áo mới 2025", sToXxl },
        // Trousers
        { G::Trousers, true, "Quần Nam", trousers },
        { G::Trousers, false, "Quần nữ", trousers },
        // Shoes
        { G::Shoes, true, "Dép tổ ong cỡ", pair },
        { G::Shoes, true, "Rọ đen Kim Long", uniformNumbered("Số ", 39, 43) },
        { G::Shoes, true, "Giày lưới", uniformNumbered("Số ", 36, 43) },
        { G::Shoes, true, "Sục lưới", uniformNumbered("Số ", 36, 44) },
        { G::Shoes, true, "Giày đinh", uniformNumbered("Số ", 38, 44) },
        { G::Shoes, false, "Giày asian nữ", uniformNumbered("Số ", 35, 43) },
        { G::Shoes, false, "Giày lưới", uniformNumbered("Số ", 36, 43) },
        { G::Shoes, false, "Sục lưới", uniformNumbered("Số ", 36, 44) },
        { G::Shoes, false, "Giày đinh", uniformNumbered("Số ", 38, 40) },
        { G::Shoes, false, "Dép rọ đỏ nữ", uniformNumbered("Số ", 39, 43) },
        { G::Shoes, false, "Dép tổ ong cỡ", pair },
        { G::Shoes, false, "Rọ đen Kim Long", uniformNumbered("Số ", 39, 43) },
        // Other items
        { G::Other, true, "Áo mùa đông", six },
        { G::Other, true, "Mũ BV", piece },
        { G::Other, true, "Bộ quần áo bệnh viện", six },
        { G::Other, true, "Bộ phòng mổ", six },
        { G::Other, false, "Mũ BV", piece },
        { G::Other, false, "Bộ quần áo bệnh viện", six },
        { G::Other, false, "Bộ phòng mổ", six },
        { G::Other, false, "Cặp tóc mới", piece },
        { G::Other, false, "Áo mùa đông", six },
    };
    return table;
}

} // namespace

QStringList vx::uniforms::kindOptions(Garment garment, const QString &gender)
{
    QStringList out;
    if (gender.isEmpty())
        return out;
    const bool men = gender == QStringLiteral("Nam");
    for (const UniformOptionRow &row : uniformOptionTable())
        if (row.garment == garment && row.men == men)
            out << QString::fromUtf8(row.kind);
    return out;
}

QStringList vx::uniforms::sizeOptions(Garment garment, const QString &gender, const QString &kind)
{
    // Runs before the trousers shortcut, so trousers too have no sizes until gender and kind are
    // both filled in.
    if (gender.isEmpty() || kind.isEmpty())
        return {};
    // Trousers come in the same six sizes whatever the kind.
    if (garment == Garment::Trousers)
        return uniformOptionTable()[9].sizes;
    const bool men = gender == QStringLiteral("Nam");
    // Gender has to match as well as kind, since one name can stand in both lists with different
    // sizes: "Giày đinh" runs from "Số 38" to "Số 44" for men but stops at "Số 40" for women.
    for (const UniformOptionRow &row : uniformOptionTable())
        if (row.garment == garment && row.men == men && kind == QString::fromUtf8(row.kind))
            return row.sizes;
    return {};
}
