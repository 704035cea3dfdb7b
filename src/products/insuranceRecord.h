// The travel insurance of product 900011 on the insurance host (entry 32): the private data of
// a purchase, for the policies sold with a ticket (one per insured passenger, the booking code
// as the unique number) and for the stand-alone policy (the identity-card number).
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>
#include <QDateTime>

inline constexpr char InsuranceProduct[] = "900011";
inline constexpr int InsuranceEntry = 32;

// Reference 2 of the record: the product label of each ticket flow, and the stand-alone sale.
inline constexpr char InsuranceLabelTrain[] = "KERETA API";       // the older train flow
inline constexpr char InsuranceLabelTrainNew[] = "KERETA API II"; // the newer train flow
inline constexpr char InsuranceLabelPlane[] = "PESAWAT TERBANG";
inline constexpr char InsuranceLabelStandAlone[] = "STAND ALONE";

// Field 48 of a purchase, 171 characters: the product, language "0", the unique number (20),
// the buy flag and pay kind, Now as "ddMMyyyyhhmmss", the name (30), the premium zero-padded
// (12), twelve zeros (admin fee), thirty-two zeros (reference 1), reference 2 (32) and ten
// zeros (record id). Texts are blank-padded or cut. Empty when the premium is not a whole
// amount of at most 12 digits, which a cut would turn into another amount.
QByteArray insurancePrivateData(const QByteArray &UniqueNumber, const QByteArray &BuyFlag,
                                const QByteArray &PayKind, const QDateTime &Now,
                                const QByteArray &Name, Currency Premium,
                                const QByteArray &Reference2);
