// The stations that both train search screens offer: 300 items "code-name" in this order,
// sorted by code, and the code of an item.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <array>

inline constexpr int TrainStationCount = 300;
extern const std::array<const char *, TrainStationCount> TrainStationItems;

// The items as a list for the station boxes.
QStringList trainStationList();

// The part of an item before its first "-" ("WIL-WILANGAN-INVALID" gives "WIL"); an item
// without "-" is all code.
QByteArray StationCode(const QByteArray &Item);
