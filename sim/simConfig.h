#pragma once

// The configuration server's answer: the connection profile that points administration and
// every transaction entry at this simulator.

#include "simDispatch.h"

// Host list "#" entry list: "127.0.0.1#0:port0:timeout$0:port1:timeout$...$0:port36:timeout".
QByteArray simProfileText(const SimPorts &ports, int timeoutSeconds);
