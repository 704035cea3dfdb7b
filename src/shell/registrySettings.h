// The local settings in the current user's registry: their value paths, the start-up reading
// into the shared state (LoadSettings) and the small rules the settings writers share.
#pragma once

#include <QByteArray>

#include <functional>

// Value paths: key path, a backslash, value name (platform/registry.h). The key paths are
// borrowed from system areas, as the installed clients already use them.
namespace RegistryPath
{
inline constexpr char PartnerCode[] = "Software\\Microsoft\\Windows Script\\caidv2";
inline constexpr char PartnerCodeOld[] = "Software\\Microsoft\\Windows Script\\caid";
inline constexpr char PaymentPointId[] = "Software\\Microsoft\\CTF\\ppv2";
inline constexpr char PaymentPointIdOld[] = "Software\\Microsoft\\CTF\\pp";
inline constexpr char ConnectionChoice[] = "Software\\Microsoft\\Command Processor\\primary";
inline constexpr char ConfigServer1[] = "Software\\Microsoft\\Shared Tools\\Outlook\\primary";
inline constexpr char ConfigServer2[] = "Software\\Microsoft\\Fax\\fxsclnt\\Confirm\\secondary";
inline constexpr char ConfigServer3[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\tertiary";
inline constexpr char ConfigServer4[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\konempat";
inline constexpr char ConfigServerPort[] = "Software\\Microsoft\\PeerNet\\port";
inline constexpr char ConfigServerAddress[] =
    "Software\\Microsoft\\Internet Explorer\\International\\Scripts\\ip";
inline constexpr char PaperSetting[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SearchPlatform\\paper";
inline constexpr char ReceiptGrouping[] = "Software\\Microsoft\\wfs\\OutboxView\\strk";
inline constexpr char PrinterMode[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StreamMRU\\printer";
inline constexpr char DefaultWaterCompany[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\Status\\defaultpd";
// A key, not a value: the security-login counters, deleted after every accepted security login.
inline constexpr char SecurityKey[] = "Software\\security";
} // namespace RegistryPath

// The four built-in configuration servers (Index 1 to 4), used unless configuration server 1 in
// the registry is "localhost". Settings "System/ConfigServer1" to "System/ConfigServer4" of the
// program's INI file; the defaults are placeholders that resolve nowhere, so an installation
// sets its network's addresses there.
QByteArray builtInConfigServer(int Index);

// The configuration server that a connection choice picks from ConfigServer1 to ConfigServer4:
// "1" server 2, "2" server 3, "3" server 4, anything else server 1.
QByteArray configServerForChoice(const QByteArray &Choice);

// True when Port is a TCP port the configuration exchange can use: decimal digits (blanks
// around them allowed) for 1 to 65535.
bool isUsableConfigPort(const QByteArray &Port);

// Step 9 of the start-up reading: CreateLocalTables, then ImportLegacyBankFiles. Tests put
// another step in its place; empty: skipped.
void setLocalTableSetup(std::function<void()> Setup);

// The start-up reading of the settings (the splash's settings step): reads the registry into the
// shared state, takes the IDs over from the older values, repairs missing or invalid values and
// writes them back, derives the receipt layout, then runs the local-table setup and computes
// TerminalIdentityCode. ShowStep (percent, text) reports the splash steps. False, after a
// message to the cashier, when the payment-point ID or partner code is blank or the
// configuration port is unusable; the program then ends without a login.
bool LoadSettings(const std::function<void(int, const QByteArray &)> &ShowStep = {});
