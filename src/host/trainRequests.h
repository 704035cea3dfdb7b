// The older train flow's requests on the data module's envelope: fields 2 PanValue, 7, 11 to 15
// of the program clock, 35 UserId, 37 "000000000000", 41 TerminalId, 42 PaymentPointId, 55 the
// digest of fields 7 and 48, 56 the fingerprint, 61 SessionText and 127 "002", and the caller's
// fields (18, 4, 32, 43, 46, 47, 48, 120); a field given an empty value is left out.
#pragma once

#include "host/exchangeFailure.h"

#include <QByteArray>
#include <QMap>

// Packs and exchanges the request with the transaction host, with the busy window, and the
// timeout box when TimeoutBox. Answer: "XX" + the body, or empty (a failed exchange, an answer
// that began with "ERROR", or a request that could not be packed: then NotSent is set and
// nothing went out).
ExchangeFailure SendTrainRequest(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                 const QMap<int, QByteArray> &Fields, bool TimeoutBox,
                                 QByteArray &Answer, bool *NotSent = nullptr);
