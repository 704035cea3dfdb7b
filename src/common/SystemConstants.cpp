/*
 * Supplies the shared keys, words, accounts and update address, each from its System setting or
 * else from its built-in default. The accessors all go through systemSetting, which keeps the last
 * value per name and thread and looks it up again when the settings' reading number has changed. A
 * changed setting therefore takes effect at the next call, without a restart.
 */
#include "common/SystemConstants.h"

#include "common/programSettings.h"

#include <QSettings>

#include <algorithm>
#include <vector>

namespace SystemConstants
{

namespace
{

// A System/<Name> setting; the default when it is missing or empty. The scrambler's key is
// asked for at every log and journal line: a value is looked up again only when the settings
// were read again (the file changed, or this process wrote it).
QByteArray systemSetting(const char *Name, const char *Default)
{
    struct Kept {
        const char *name;
        quint64 reading;
        QByteArray value;
    };
    // One list per thread, so no lock is needed.
    thread_local std::vector<Kept> kept;
    quint64 reading = 0;
    const QSettings &settings = programSettings(reading);
    // Names are compared by address, not by text; this works because each accessor passes its own
    // literal.
    auto it =
        std::find_if(kept.begin(), kept.end(), [Name](const Kept &k) { return k.name == Name; });
    if (it != kept.end() && it->reading == reading)
        return it->value;
    QByteArray value =
        settings.value(QStringLiteral("System/") + QLatin1String(Name)).toString().toLatin1();
    // An empty setting cannot blank a value; it brings the default back. The default is kept like
    // any other value.
    if (value.isEmpty())
        value = Default;
    // Overwriting the outdated entry holds the list to one entry per name.
    if (it == kept.end())
        kept.push_back({Name, reading, value});
    else
        *it = {Name, reading, value};
    return value;
}

} // namespace

QByteArray FingerprintKey()
{
    // The cut applies to the default too. A 40-character setting gives its first 32; a shorter one
    // is returned without padding.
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
    // The port is returned as text, not as a number.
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
    // Returns the hex text, not the decoded key bytes.
    return systemSetting("ReleasePublicKey", ReleasePublicKeyDefault);
}

QByteArray SlipCheckText()
{
    return systemSetting("SlipCheckText", SlipCheckTextDefault);
}

} // namespace SystemConstants
