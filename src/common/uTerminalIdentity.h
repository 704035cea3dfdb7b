// The per-installation code by which the administration server recognises this PC.
#pragma once

#include <QByteArray>

// Md5Hex of Text + VolumeSerialHex() + the edition tag, upper case: 32 hex digits. Callers pass
// PartnerCode + PaymentPointId. It changes when the program's folder moves to another volume.
QByteArray TerminalIdentity(const QByteArray &Text);
