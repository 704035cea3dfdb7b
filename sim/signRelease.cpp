// loket-sign-release [--key HEXFILE] VERSION FILE: writes FILE.sig, the signature that the
// client's updater checks before it installs FILE as release VERSION. HEXFILE holds the private
// key as 64 hex digits; without --key the simulator's demo key signs.

#include "simReleaseKey.h"

#include "products/releaseSignature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loket-sign-release"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Signs a loket release: writes FILE.sig for release VERSION."));
    parser.addHelpOption();
    const QCommandLineOption keyOption(
        QStringLiteral("key"), QStringLiteral("Private key file, 64 hex digits (default: demo key)."),
        QStringLiteral("HEXFILE"));
    parser.addOption(keyOption);
    parser.addPositionalArgument(QStringLiteral("VERSION"), QStringLiteral("Release version."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Release file."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "loket-sign-release: needs VERSION and FILE\n");
        return 2;
    }

    QByteArray key = SimReleasePrivateKeyHex;
    if (parser.isSet(keyOption)) {
        QFile keyFile(parser.value(keyOption));
        if (!keyFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "loket-sign-release: cannot read %s\n", qPrintable(keyFile.fileName()));
            return 1;
        }
        key = keyFile.readAll().trimmed();
    }
    QFile release(args.at(1));
    if (!release.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "loket-sign-release: cannot read %s\n", qPrintable(release.fileName()));
        return 1;
    }
    const QByteArray signature = signRelease(key, args.at(0).toLatin1(), release.readAll());
    if (signature.isEmpty()) {
        std::fprintf(stderr, "loket-sign-release: the key is not 64 hex digits\n");
        return 1;
    }
    QSaveFile out(release.fileName() + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() ||
        !out.commit()) {
        std::fprintf(stderr, "loket-sign-release: cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    return 0;
}
