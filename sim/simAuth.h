#pragma once

// The authentication fields as the servers check and make them: the digest of field 55 and the
// fingerprint of field 56 on requests, the signature (fields 42 and 45) of checked answers. A guard
// refuses every administration or transaction request whose field 55 or 56 is wrong with field 39
// SimAuthRefused; world key "check_auth" false or the control command
// {"cmd": "auth_checks", "enabled": false} relaxes it (and the session check of simCaller).
// The digest is checked with the world's password and the session of field 61; the login
// signs with the password of its login text and with no session or the one of its last login.
// Configuration requests carry no cashier, so their digest is not checked.

#include "simDispatch.h"
#include "simWorld.h"

#include <QByteArray>
#include <QDate>

inline constexpr char SimAuthRefused[] = "63";

// Field 55 as the client makes it for that point, cashier (field 35 as sent), password, session
// and fields 7 and 48.
QByteArray simDigest(const QByteArray &pointId, const QByteArray &userId,
                     const QByteArray &password, const QByteArray &session,
                     const QByteArray &dateTime, const QByteArray &data48);

// Field 56 is the fingerprint's form under the shared key: the plain text's length, the AES
// blocks, and a plain text of adapters "#" user "#" drives.
bool simFingerprintValid(const QByteArray &field56);

// Signs an administration answer for the client's checks: field 42 the point's id, field 45 the
// daily code of the cashier (field 35 as sent) and the point's partner code on the servers'
// day. For a point the world does not know, the request's own field 42 (trimmed) and 32.
void simSignAnswer(SimContext &context, const SimRequest &request, SimReply &reply);
