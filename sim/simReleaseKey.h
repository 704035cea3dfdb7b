#pragma once

// The simulator's own release key pair, public by nature: the simulator signs the releases it
// places with it, loket-sign-release uses it without --key, and the demo and the tests set the
// client's System/ReleasePublicKey to its public half. Installations use a key of their own.

inline constexpr char SimReleasePublicKeyHex[] =
    "0768f274eb3d5710064f4a1153416efefcf5a99aa2899895b1c6a7dffd62d740";
inline constexpr char SimReleasePrivateKeyHex[] =
    "54efbae86158575a910f343d722d5b892973b6d7993ee54979e7dbb28adacf31";
