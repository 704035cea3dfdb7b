// Where a payment unit goes: the connection the screen opened, or its product's entry of
// ServiceEndpoints whatever is connected. And the one reader of product-list items that end in
// a six-character code ("name, blanks, code").
#pragma once

#include <QByteArray>

#include <optional>

// What a screen shows for a product that no entry serves; nothing was sent.
inline constexpr char NoRouteText[] = "PRODUK INI BELUM DAPAT DILAYANI, TRANSAKSI TIDAK DIKIRIM";
// What a screen shows when its product list has no item chosen (an empty or masked list);
// nothing was sent.
inline constexpr char NoProductText[] = "PRODUK BELUM DIPILIH, TRANSAKSI TIDAK DIKIRIM";

struct Route {
    // Entry 0 (ServiceEntry::None): the connection the screen selected stays.
    int entry = 0;
    // A product that no entry serves: nothing may be sent.
    bool unroutable = false;

    static Route openConnection() { return {}; }
    // ServiceEntryForProduct(Product); unroutable when no entry serves it.
    static Route forProduct(const QByteArray &Product);
};

struct ProductItem {
    QByteArray name;  // trimmed
    QByteArray code;  // the last six characters
    int entry = 0;    // ServiceEntryForProduct(code), never 0
};

// The code and entry of a list item ending in a blank and a six-character code; nullopt for an
// item of another shape or a code no entry serves.
std::optional<ProductItem> readProductItem(const QByteArray &Item);
