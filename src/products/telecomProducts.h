// The telecom postpaid products: which brand's picture a product's list item shows. Each
// product's host is its entry of ServiceEndpoints (ServiceEntryForProduct).
#pragma once

#include <QByteArray>

enum class TelecomBrand { None, Telkom, Halo, Matrix, Xplore, Esia, Smart };

// The brand of a product code; None for a code of no telecom brand (its item shows no picture).
TelecomBrand telecomBrand(const QByteArray &Code);

// The inquiry payload: the customer id left-aligned in 20 characters, then "00".
QByteArray telecomPayload(const QByteArray &CustomerId);
