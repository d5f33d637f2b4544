#pragma once

// The table operations of news, hotel-supply orders, customers, catalogue,
// warehouse and site maps, gathered for DBHelper's base list.

#include "data/tables/catalogue_tables.h"
#include "data/tables/customers_tables.h"
#include "data/tables/hotel_orders_tables.h"
#include "data/tables/maps_tables.h"
#include "data/tables/news_tables.h"
#include "data/tables/warehouse_tables.h"

namespace vx::data {

class RecordsCTables : public NewsTables,
                       public HotelOrdersTables,
                       public CustomersTables,
                       public CatalogueTables,
                       public WarehouseTables,
                       public MapsTables {};

} // namespace vx::data
