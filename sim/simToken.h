#pragma once

// The electricity products of the prepaid screen: tokens (100302), their manual advice and the
// non-bill charges (100311). Shared by simToken.cpp, simAdvice.cpp and simNonBill.cpp.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QByteArray>

inline constexpr char SimTokenProduct[] = "100302";
inline constexpr char SimNonBillProduct[] = "100311";

// The manual advice of a token purchase (simAdvice.cpp): the payment handler of product 100302
// hands every request of that bill whose buy flag and pay kind are "3P" over to it.
SimReply simTokenAdvice(SimContext &context, const SimRequest &request, const SimBill &bill);
