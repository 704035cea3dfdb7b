/*
 * Hashes the joined parts in a fixed order; changing the order changes the code.
 */
#include "common/uTerminalIdentity.h"

#include "common/SystemConstants.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"

QByteArray TerminalIdentity(const QByteArray &Text)
{
    return Md5Hex(Text + VolumeSerialHex() + SystemConstants::IdentityEditionTag).toUpper();
}
