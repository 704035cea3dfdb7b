#pragma once

#include <QJsonArray>
#include <QJsonObject>

// The payment point the runs pay from: one cashier and a balance no run uses up.
inline QJsonObject benchPoint()
{
    return QJsonObject{
        {"id", "LKT00001"},
        {"partner_code", "MITRA01"},
        {"balance", 900000000000.0},
        {"terminal_id", "LKT00101"},
        {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}};
}
