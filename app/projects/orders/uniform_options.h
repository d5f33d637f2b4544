#pragma once

// The garments a uniform line may name, and their sizes, by gender. The men's
// lists apply to the gender "Nam" exactly; any other non-empty gender gets the
// women's lists, the empty gender none at all.

#include <QString>
#include <QStringList>

namespace vx::uniforms {

enum class Garment { Shirt, Trousers, Shoes, Other };

// The kinds offered for a garment, in the order shown.
QStringList kindOptions(Garment garment, const QString &gender);
// The sizes of one kind; empty for a kind the lists do not name.
QStringList sizeOptions(Garment garment, const QString &gender, const QString &kind);

} // namespace vx::uniforms
