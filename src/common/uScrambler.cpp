#include "common/uScrambler.h"

#include "common/SystemConstants.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace
{

constexpr int MinKeyLength = 16;
constexpr int MaxNoiseCap = 100;

bool isBaseChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A number from 0 to Range - 1; 0 when Range is 1 or less.
int randomBelow(int Range)
{
    return Range <= 1 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(Range));
}

} // namespace

bool IsValidScramblerKey(const QByteArray &Key)
{
    if (Key.size() < MinKeyLength)
        return false;
    std::array<bool, 256> seen{};
    for (char c : Key) {
        const auto u = static_cast<unsigned char>(c);
        if (!isBaseChar(c) || seen[u])
            return false;
        seen[u] = true;
    }
    return true;
}

namespace
{

// RandomPick's draws written from Out on; Pool is scratch space of Alphabet's size. Returns the
// end of what was written.
char *writeRandomPick(char *Out, QByteArrayView Alphabet, int Count, char *Pool)
{
    int size = static_cast<int>(Alphabet.size());
    const int n = std::clamp(Count, 0, size);
    if (n == 0)
        return Out;
    std::copy(Alphabet.begin(), Alphabet.end(), Pool);
    for (int i = 0; i < n; ++i) {
        const int at = randomBelow(size);
        *Out++ = Pool[at];
        std::copy(Pool + at + 1, Pool + size, Pool + at);
        --size;
    }
    return Out;
}

} // namespace

QByteArray RandomPick(const QByteArray &Alphabet, int Count)
{
    QByteArray pool(Alphabet.size(), Qt::Uninitialized);
    QByteArray result(std::clamp(Count, 0, static_cast<int>(Alphabet.size())), Qt::Uninitialized);
    writeRandomPick(result.data(), Alphabet, Count, pool.data());
    return result;
}

QByteArray EncodeWithKey(const QByteArray &Text, const QByteArray &Key, int MinNoise, int MaxNoise)
{
    if (MaxNoise < MinNoise)
        std::swap(MinNoise, MaxNoise);
    MinNoise = std::max(MinNoise, 0);
    if (!IsValidScramblerKey(Key))
        return {};

    std::array<bool, 256> inKey{};
    for (char c : Key)
        inKey[static_cast<unsigned char>(c)] = true;
    std::array<char, 62> fillerChars;
    qsizetype fillerSize = 0;
    for (const char *p = ScramblerBaseAlphabet; *p; ++p) {
        if (!inKey[static_cast<unsigned char>(*p)])
            fillerChars[fillerSize++] = *p;
    }
    const QByteArrayView filler(fillerChars.data(), fillerSize);

    const int range = std::min(MaxNoise, MaxNoiseCap) - MinNoise;
    // RandomPick never gives more than the filler holds, so long keys cannot overdraw it.
    const qsizetype most = std::min<qsizetype>(filler.size(), MinNoise + std::max(range, 1));
    const qsizetype codeSize = Text.size() * 2;
    // Everything is written straight into one buffer cut to its length at the end: a call per
    // appended character was most of the cost of a log line.
    QByteArray result((codeSize + 1) * (most + 1), Qt::Uninitialized);
    char *out = result.data();
    std::array<char, 256> pool;
    out = writeRandomPick(out, filler, MinNoise + randomBelow(range) + 1, pool.data());

    // The key turns right by one after every code character: after r turns, index j holds the
    // key's character (j - r) mod n.
    const char *key = Key.constData();
    const qsizetype n = Key.size();
    qsizetype turned = 0; // turns mod n
    auto codeChar = [&](int index) {
        const qsizetype at = index - turned;
        turned = turned + 1 == n ? 0 : turned + 1;
        return key[at < 0 ? at + n : at];
    };
    // Without noise between code characters (the logs' and journal's) there is nothing to draw.
    const bool noise = MinNoise > 0 || range > 1;
    for (char ch : Text) {
        const auto b = static_cast<unsigned char>(ch);
        const char low = codeChar(b & 15);
        const char high = codeChar(b >> 4);
        *out++ = low;
        if (noise)
            out = writeRandomPick(out, filler, MinNoise + randomBelow(range), pool.data());
        *out++ = high;
        if (noise)
            out = writeRandomPick(out, filler, MinNoise + randomBelow(range), pool.data());
    }
    result.truncate(out - result.constData());
    return result;
}

QByteArray DecodeWithKey(const QByteArray &Text, const QByteArray &Key)
{
    if (!IsValidScramblerKey(Key))
        return ScramblerFailure;

    std::array<int, 256> keyIndex;
    keyIndex.fill(-1);
    for (qsizetype i = 0; i < Key.size(); ++i)
        keyIndex[static_cast<unsigned char>(Key.at(i))] = static_cast<int>(i);

    QByteArray code;
    code.reserve(Text.size());
    for (char c : Text) {
        if (keyIndex[static_cast<unsigned char>(c)] >= 0)
            code += c;
    }
    if (code.size() % 2 != 0)
        return ScramblerFailure;

    const qsizetype n = Key.size();
    QByteArray result;
    result.reserve(code.size() / 2);
    for (qsizetype i = 0; i < code.size(); i += 2) {
        // Position in the key turned i and i + 1 times.
        const qsizetype p1 = (keyIndex[static_cast<unsigned char>(code.at(i))] + i) % n;
        const qsizetype p2 = (keyIndex[static_cast<unsigned char>(code.at(i + 1))] + i + 1) % n;
        const qsizetype value = p1 + 16 * p2;
        // Keys longer than 16 reach positions no byte was written with.
        if (value > 255)
            return ScramblerFailure;
        result += static_cast<char>(value);
    }
    return result;
}

QByteArray EncodeFixedKey(const QByteArray &Text, int MaxNoise)
{
    return EncodeWithKey(Text, SystemConstants::ScramblerFixedKey(), 0, MaxNoise);
}

QByteArray DecodeFixedKey(const QByteArray &Text)
{
    return DecodeWithKey(Text, SystemConstants::ScramblerFixedKey());
}
