/*
 * Finds the service entry for a product code, and splits a product-list item from its end into
 * name and code, refusing a code that no entry serves.
 */
#include "transaction/routing.h"

#include "host/serviceEntries.h"

namespace
{
constexpr int CodeLength = 6;
}

Route Route::forProduct(const QByteArray &Product)
{
    Route route;
    route.entry = ServiceEntryForProduct(Product);
    route.unroutable = route.entry == ServiceEntry::None;
    return route;
}

std::optional<ProductItem> readProductItem(const QByteArray &Item)
{
    // The size test comes first, so the index of the blank before the code cannot be negative.
    if (Item.size() < CodeLength + 1 || Item.at(Item.size() - CodeLength - 1) != ' ')
        return std::nullopt;
    ProductItem item;
    item.code = Item.right(CodeLength);
    if (item.code.contains(' '))
        return std::nullopt;
    item.name = Item.left(Item.size() - CodeLength).trimmed();
    item.entry = ServiceEntryForProduct(item.code);
    if (item.entry == ServiceEntry::None)
        return std::nullopt;
    return item;
}
