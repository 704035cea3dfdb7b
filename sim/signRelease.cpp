// loket-sign-release [--key HEXFILE] VERSION RELEASE [PROGRAM [MODULE...]]: packs PROGRAM and its
// MODULEs (each under its own file name) into RELEASE, the one file the client's updater
// installs whole, then writes RELEASE.sig, the signature it checks before it installs RELEASE as
// release VERSION. Without PROGRAM, RELEASE is signed as it is (a release packed before).
// HEXFILE holds the private key as 64 hex digits; without --key the simulator's demo key signs.

#include "simReleaseKey.h"

#include "products/releaseSignature.h"
#include "products/updateRelease.h"
#include "vkunit/vkStrings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

// Exits with 2 for arguments or a package that cannot be used, and with 1 when a file cannot be
// read or written or the key is refused. The signature is made last, from the same bytes that were
// packed or read.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loket-sign-release"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Packs and signs a loket release: writes RELEASE (the program and its "
                       "modules) and RELEASE.sig for release VERSION."));
    parser.addHelpOption();
    const QCommandLineOption keyOption(
        QStringLiteral("key"), QStringLiteral("Private key file, 64 hex digits (default: demo key)."),
        QStringLiteral("HEXFILE"));
    parser.addOption(keyOption);
    parser.addPositionalArgument(QStringLiteral("VERSION"), QStringLiteral("Release version."));
    parser.addPositionalArgument(QStringLiteral("RELEASE"), QStringLiteral("Release file."));
    parser.addPositionalArgument(QStringLiteral("PROGRAM"),
                                 QStringLiteral("The program to pack (none: sign RELEASE as it is)."),
                                 QStringLiteral("[PROGRAM [MODULE...]]"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "loket-sign-release: needs VERSION and RELEASE\n");
        return 2;
    }

    QByteArray key = SimReleasePrivateKeyHex;
    if (parser.isSet(keyOption)) {
        QFile keyFile(parser.value(keyOption));
        if (!keyFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "loket-sign-release: cannot read %s\n", qPrintable(keyFile.fileName()));
            return 1;
        }
        // Trimming lets the key file end in a newline. The digits are not checked here:
        // signRelease returns an empty signature for a bad key, which is reported below.
        key = keyFile.readAll().trimmed();
    }
    const QString releasePath = args.at(1);
    QByteArray bytes;
    if (args.size() > 2) {
        ReleasePackage package;
        // Arguments 0 and 1 are VERSION and RELEASE, so index 2 is the program and everything from
        // 3 on is a module. With "7 out.rel build/loket a.so b.so" the program is loket and the
        // modules are a.so and b.so.
        for (qsizetype i = 2; i < args.size(); ++i) {
            QFile part(args.at(i));
            // Only the last part of the path goes into the package, so build/loket is packed as
            // loket.
            const QString name = QFileInfo(part.fileName()).fileName();
            if (!IsPlainFileName(QFile::encodeName(name))) {
                std::fprintf(stderr, "loket-sign-release: %s is no plain file name\n", qPrintable(name));
                return 2;
            }
            if (!part.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "loket-sign-release: cannot read %s\n", qPrintable(part.fileName()));
                return 1;
            }
            if (i == 2) {
                package.programName = name;
                package.program = part.readAll();
            } else {
                package.modules.append({name, part.readAll()});
            }
        }
        bytes = packRelease(package);
        // The package is unpacked again before anything is written, so one that unpackRelease
        // refuses ends the run with its reason and leaves an existing RELEASE as it was.
        QString why;
        if (!unpackRelease(bytes, &why)) {
            std::fprintf(stderr, "loket-sign-release: %s\n", qPrintable(why));
            return 2;
        }
        // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
        // does not leave a half-written RELEASE.
        QSaveFile packed(releasePath);
        if (!packed.open(QIODevice::WriteOnly) || packed.write(bytes) != bytes.size() ||
            !packed.commit()) {
            std::fprintf(stderr, "loket-sign-release: cannot write %s\n", qPrintable(releasePath));
            return 1;
        }
    } else {
        // Without PROGRAM the file is only read; its bytes are signed unchanged.
        QFile release(releasePath);
        if (!release.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "loket-sign-release: cannot read %s\n", qPrintable(releasePath));
            return 1;
        }
        bytes = release.readAll();
    }
    // The version is passed with the bytes, so VERSION must be the one under which the release is
    // to be installed, not just a label.
    const QByteArray signature = signRelease(key, args.at(0).toLatin1(), bytes);
    if (signature.isEmpty()) {
        std::fprintf(stderr, "loket-sign-release: the key is not 64 hex digits\n");
        return 1;
    }
    // The suffix is added to the whole name: out.rel gets out.rel.sig beside it. It too appears
    // only at commit.
    QSaveFile out(releasePath + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() ||
        !out.commit()) {
        std::fprintf(stderr, "loket-sign-release: cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    return 0;
}
