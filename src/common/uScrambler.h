// The program's reversible text scrambler: every byte becomes two characters of a key alphabet
// that turns after each character, hidden among random filler from the rest of the
// alphanumeric alphabet.
#pragma once

#include <QByteArray>

// "0-9A-Za-z": keys and filler come from these 62 characters.
inline constexpr const char *ScramblerBaseAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The text that DecodeWithKey gives on every failure: one byte of code 1.
inline const QByteArray ScramblerFailure = QByteArray(1, '\x01');

// At least 16 characters, all distinct, all from the base alphabet.
bool IsValidScramblerKey(const QByteArray &Key);

// Text scrambled under Key with MinNoise to MaxNoise filler characters around every code
// character (at most 100, and never more than the filler alphabet holds); empty when the key is
// not valid.
QByteArray EncodeWithKey(const QByteArray &Text, const QByteArray &Key, int MinNoise, int MaxNoise);

// The text back; ScramblerFailure when the key is not valid, the number of key characters is
// odd, or a pair does not give a byte.
QByteArray DecodeWithKey(const QByteArray &Text, const QByteArray &Key);

// The same under the system's fixed key, with 0 to MaxNoise filler.
QByteArray EncodeFixedKey(const QByteArray &Text, int MaxNoise);
QByteArray DecodeFixedKey(const QByteArray &Text);

// Count characters of Alphabet drawn at random without repetition (at most all of them).
QByteArray RandomPick(const QByteArray &Alphabet, int Count);
