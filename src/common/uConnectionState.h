// The server endpoints of the connection profile and the transaction host in use. An endpoint is
// "host:port:timeout seconds". Only the GUI thread reads and writes them.
#pragma once

#include <QByteArray>

#include <array>

inline QByteArray CurrentHost; // SelectHost
inline QByteArray CurrentPort;
inline QByteArray AdminEndpoint;  // profile entry 0
inline QByteArray ReportEndpoint; // always a copy of AdminEndpoint
// Profile entries 1 to 36 at the same index; index 0 is not used.
inline constexpr int ServiceEndpointCount = 36;
inline std::array<QByteArray, ServiceEndpointCount + 1> ServiceEndpoints;
inline QByteArray BranchlessFtpEndpoint; // host and port from the branchless echo "002"

// Puts every variable above back to its start value.
void ResetConnectionState();
