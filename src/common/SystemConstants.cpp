#include "common/SystemConstants.h"

#include "common/programSettings.h"

#include <QSettings>

namespace SystemConstants
{

namespace
{

// A System/<Name> setting; the default when it is missing or empty.
QByteArray systemSetting(const char *Name, const char *Default)
{
    const QByteArray value = programSettings()
                                 .value(QStringLiteral("System/") + QLatin1String(Name))
                                 .toString()
                                 .toLatin1();
    return value.isEmpty() ? QByteArray(Default) : value;
}

} // namespace

QByteArray FingerprintKey()
{
    return systemSetting("FingerprintKey", FingerprintKeyDefault).left(32);
}

QByteArray DigestWord()
{
    return systemSetting("DigestWord", DigestWordDefault);
}

QByteArray DailyCodeWord()
{
    return systemSetting("DailyCodeWord", DailyCodeWordDefault);
}

QByteArray ScramblerFixedKey()
{
    return systemSetting("ScramblerFixedKey", ScramblerFixedKeyDefault);
}

QByteArray ConfigAlphabet()
{
    return systemSetting("ConfigAlphabet", ConfigAlphabetDefault);
}

QByteArray ReportFtpUser()
{
    return systemSetting("ReportFtpUser", ReportFtpUserDefault);
}

QByteArray ReportFtpPassword()
{
    return systemSetting("ReportFtpPassword", ReportFtpPasswordDefault);
}

QByteArray BranchlessFtpUser()
{
    return systemSetting("BranchlessFtpUser", BranchlessFtpUserDefault);
}

QByteArray BranchlessFtpPassword()
{
    return systemSetting("BranchlessFtpPassword", BranchlessFtpPasswordDefault);
}

QByteArray UpdateHost()
{
    return systemSetting("UpdateHost", UpdateHostDefault);
}

QByteArray UpdatePort()
{
    return systemSetting("UpdatePort", UpdatePortDefault);
}

QByteArray UpdatePasswordA()
{
    return systemSetting("UpdatePasswordA", UpdatePasswordADefault);
}

QByteArray UpdatePasswordB()
{
    return systemSetting("UpdatePasswordB", UpdatePasswordBDefault);
}

QByteArray ReleasePublicKey()
{
    return systemSetting("ReleasePublicKey", ReleasePublicKeyDefault);
}

QByteArray SlipCheckText()
{
    return systemSetting("SlipCheckText", SlipCheckTextDefault);
}

} // namespace SystemConstants
