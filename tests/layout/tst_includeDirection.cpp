// The folders of src/ are the layers. Every include line and every library a folder's
// CMakeLists links must point down the order below; a file belongs to the library its folder's
// CMakeLists gives it (a folder may hold two, as host holds part of the wire library and
// kolektif the tables below the shell). A few headers are their library's own: no other
// library includes them, not even one above.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Each library and the libraries right below it; it may reach those and all they reach.
const QMap<QString, QStringList> &layers()
{
    // Each name used on the right must also be a key, since reach() looks it up here again and an
    // unknown name leads nowhere. Nothing lists printing or webpage, so no other library may
    // include them.
    static const QMap<QString, QStringList> table{
        {"wire", {}},
        {"vkunit", {"wire"}},
        {"platform", {"vkunit"}},
        {"common", {"platform"}},
        {"transfer", {"wire"}},
        {"host", {"common", "transfer"}},
        {"transaction", {"common"}},
        {"products", {"transaction"}},
        {"tables", {"host"}},
        {"shell", {"tables", "products"}},
        {"billers", {"shell"}},
        {"kolektif", {"shell"}},
        {"travel", {"shell"}},
        {"webpage", {"shell"}},
        {"printing", {"common"}},
        {"app", {"billers", "kolektif", "travel"}},
    };
    return table;
}

// Headers no other library may include: the sends of a payment, which leave only through the
// journaled payment.
const QStringList &ownHeaders()
{
    // Spelled relative to src/, just as the include lines and the keys of SourceTree are, because
    // violations() compares the strings directly.
    static const QStringList headers{"transaction/paymentSend.h"};
    return headers;
}

// Collects everything below Library by walking the table with a stack. "transaction" gives common,
// platform, vkunit and wire. The library itself is not in the result, so callers allow it
// separately, and a name missing from the table gives an empty set.
QSet<QString> reach(const QString &library)
{
    QSet<QString> seen;
    QStringList next = layers().value(library);
    while (!next.isEmpty()) {
        const QString lib = next.takeLast();
        // A library can be reached by two ways, as host reaches wire through both common and
        // transfer. Expanding it once is enough, and the walk would end even if the table had a
        // cycle.
        if (!seen.contains(lib)) {
            seen.insert(lib);
            next += layers().value(lib);
        }
    }
    return seen;
}

// A file that is missing or can't be opened reads as empty text, so a folder without a CMakeLists
// simply has no calls and its files fall to a library named after the folder.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The source files of src/ ("kolektif/localTables.h"), the library of each, the includes of
// each, and the loket libraries each library links.
struct SourceTree {
    // Keys are paths relative to src/, the same spelling the include lines use, so an included
    // header can be looked up here as it stands.
    QMap<QString, QString> libraryOf;
    QMap<QString, QStringList> includesOf;
    // Library names are kept without their "loket_" prefix, to match the names in layers().
    QMap<QString, QStringList> linksOf;
};

// Works in two steps: each folder's files first get the library that takes the rest of the folder,
// then the files named in some SOURCES are moved to the library that named them.
SourceTree readTree(const QString &srcDir)
{
    SourceTree tree;
    const QDir src(srcDir);
    // The arguments end at the first closing parenthesis, and they may run over several lines.
    static const QRegularExpression call(QStringLiteral("loket_library\\s*\\(([^)]*)\\)"));
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    // The multiline option lets ^ match at every line start. Spaces around the # and text after
    // the closing quote are accepted; includes in angle brackets are not collected.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    // Applied only after all folders are read, because a CMakeLists may name a file of another
    // folder, whose own scan would otherwise set or overwrite the entry.
    QHash<QString, QString> given; // file -> the library whose SOURCES name it
    for (const QString &folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(src.filePath(folder));
        QString rest = folder; // the library of every file no SOURCES name
        QString cmake = readText(dir.filePath("CMakeLists.txt"));
        // Comments go first: a parenthesis or a call inside one would otherwise be taken for part
        // of the build.
        cmake.remove(comment);
        for (const QRegularExpressionMatch &m : call.globalMatch(cmake)) {
            const QStringList words = m.captured(1).split(QRegularExpression("\\s+"),
                                                          Qt::SkipEmptyParts);
            // The first word is the library unless NAME replaces it: "host NAME wire SOURCES
            // classIso8583.h" starts as host and ends as wire.
            QString lib = words.value(0);
            QString section;
            QStringList sources;
            QStringList deps;
            // A keyword only switches the section, and the words after it are filed there until
            // the next keyword. Of the DEPS, "loket_shell" is kept as "shell" while "Qt6::Widgets"
            // is dropped.
            for (const QString &w : words.mid(1)) {
                if (w == "NAME" || w == "SOURCES" || w == "DEPS")
                    section = w;
                else if (section == "NAME")
                    lib = w;
                else if (section == "SOURCES")
                    sources << w;
                else if (section == "DEPS" && w.startsWith("loket_"))
                    deps << w.mid(6);
            }
            // Added to rather than assigned, since calls in different folders can name the same
            // library.
            tree.linksOf[lib] += deps;
            // "host/../common/uScrambler.h" becomes "common/uScrambler.h", the key the file has in
            // libraryOf.
            for (const QString &s : sources)
                given.insert(QDir::cleanPath(folder + '/' + s), lib);
            // A call that lists no sources owns whatever the folder's other calls don't name; with
            // several such calls the last one counts.
            if (sources.isEmpty())
                rest = lib;
        }
        QDirIterator files(dir.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString name = src.relativeFilePath(files.next());
            tree.libraryOf.insert(name, rest);
            for (const QRegularExpressionMatch &m : include.globalMatch(readText(files.filePath())))
                tree.includesOf[name] << m.captured(1);
        }
    }
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        // A name in SOURCES that the scan did not find is passed over, so libraryOf holds only
        // files that exist.
        if (tree.libraryOf.contains(it.key()))
            tree.libraryOf[it.key()] = it.value();
    }
    return tree;
}

// Every include and link that runs against the layers, and every library in no layer.
QStringList violations(const SourceTree &tree)
{
    QStringList found;
    // A set, so that an unknown library is reported once and not for each of its files.
    QSet<QString> libraries(tree.libraryOf.cbegin(), tree.libraryOf.cend());
    for (const QString &lib : libraries) {
        if (!layers().contains(lib))
            found << QStringLiteral("library %1 is in no layer").arg(lib);
    }
    for (auto it = tree.includesOf.cbegin(); it != tree.includesOf.cend(); ++it) {
        const QString from = tree.libraryOf.value(it.key());
        const QSet<QString> below = reach(from);
        for (const QString &header : it.value()) {
            // Generated headers and the moc's files are no one's layer.
            if (!tree.libraryOf.contains(header))
                continue;
            // Own library first, then the layers, then the own headers. The last test is reached
            // only for a library that is allowed to look down at the header's, so one include
            // never gives two findings.
            const QString to = tree.libraryOf.value(header);
            if (to != from && !below.contains(to))
                found << QStringLiteral("src/%1 (%2) includes %3 (%4)")
                             .arg(it.key(), from, header, to);
            else if (to != from && ownHeaders().contains(header))
                found << QStringLiteral("src/%1 (%2) includes %3, %4's own")
                             .arg(it.key(), from, header, to);
        }
    }
    // Links are checked apart from includes: a library can link one it must not reach without any
    // source including it.
    for (auto it = tree.linksOf.cbegin(); it != tree.linksOf.cend(); ++it) {
        const QSet<QString> below = reach(it.key());
        for (const QString &to : it.value()) {
            if (to != it.key() && !below.contains(to))
                found << QStringLiteral("loket_%1 links loket_%2").arg(it.key(), to);
        }
    }
    // The set above has no fixed order; sorting lets the tests compare with a fixed list, which
    // must itself be sorted.
    found.sort();
    return found;
}

// Writes "path=text" entries under Dir (text after the first "=", "\\n" as line breaks).
void writeTree(const QString &dir, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Only the first "=" splits, so the text may hold more of them, and "billers/a.h=" makes
        // an empty file.
        const qsizetype eq = entry.indexOf('=');
        const QString path = QDir(dir).filePath(entry.left(eq));
        // QFile creates no folders, so the path down to the file has to exist before it is opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(entry.mid(eq + 1).replace("\\n", "\n").toUtf8());
    }
}

} // namespace

// One test runs the check on the real sources and expects silence; the other runs it on small
// made-up trees, which shows that the silence isn't due to a check that finds nothing.
class TestIncludeDirection : public QObject
{
    Q_OBJECT

private slots:
    void theSourcesKeepTheLayers()
    {
        const QString src = qEnvironmentVariable("LOKET_SOURCE_DIR") + "/src";
        const SourceTree tree = readTree(src);
        // A wrong or empty folder would give an empty tree and thus no violations, so a file known
        // to exist must be found first.
        QVERIFY2(tree.libraryOf.value("app/main.cpp") == "app", qPrintable("no sources under " + src));
        const QStringList found = violations(tree);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void aStepAgainstTheLayersIsFound_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");

        // Both screens stand on the shell, but neither is below the other.
        QTest::newRow("screen includes a screen")
            << QStringList{"billers/a.h=", "kolektif/b.cpp=#include \"billers/a.h\""}
            << QStringList{"src/kolektif/b.cpp (kolektif) includes billers/a.h (billers)"};
        QTest::newRow("screen links a screen")
            << QStringList{"billers/a.cpp=", "kolektif/b.cpp=",
                           "kolektif/CMakeLists.txt=loket_library(kolektif DEPS loket_shell\\n"
                           "  loket_billers Qt6::Widgets)"}
            << QStringList{"loket_kolektif links loket_billers"};
        // Reach is indirect here: travel lists only shell, and shell lists products.
        QTest::newRow("screen reaches products")
            << QStringList{"products/p.h=", "travel/t.cpp=#include \"products/p.h\"",
                           "travel/CMakeLists.txt=loket_library(travel DEPS loket_products)"}
            << QStringList{};
        QTest::newRow("core includes the shell")
            << QStringList{"shell/s.h=", "transaction/t.h= #  include \"shell/s.h\" // why"}
            << QStringList{"src/transaction/t.h (transaction) includes shell/s.h (shell)"};
        QTest::newRow("products reaches the data module")
            << QStringList{"host/u_DM.h=", "products/p.cpp=#include \"host/u_DM.h\""}
            << QStringList{"src/products/p.cpp (products) includes host/u_DM.h (host)"};
        // The header counts as wire, which products reaches through transaction, common, platform
        // and vkunit. Left in host, it would be reported as in the row before.
        QTest::newRow("products reaches the wire share of host")
            << QStringList{"host/classIso8583.h=", "host/u_DM.h=",
                           "host/CMakeLists.txt=# a comment (with parentheses)\\n"
                           "loket_library(host NAME wire SOURCES classIso8583.h)\\n"
                           "loket_library(host DEPS loket_wire loket_common)",
                           "products/p.cpp=#include \"host/classIso8583.h\""}
            << QStringList{};
        QTest::newRow("a wire file of another folder")
            << QStringList{"common/uScrambler.h=", "common/typedText.h=",
                           "host/CMakeLists.txt=loket_library(host NAME wire SOURCES"
                           " ../common/uScrambler.h)",
                           "transaction/t.cpp=#include \"common/uScrambler.h\"\\n"
                           "#include \"transaction/t.h\"\\n#include \"t.moc\"",
                           "transaction/t.h="}
            << QStringList{};
        // Two libraries share the folder. The form may include the tables, which lie below it
        // through shell; only the way back is reported.
        QTest::newRow("tables include a screen of their folder")
            << QStringList{"kolektif/CMakeLists.txt=loket_library(kolektif NAME tables SOURCES"
                           " localTables.cpp localTables.h DEPS loket_host)\\n"
                           "loket_library(kolektif DEPS loket_shell)",
                           "kolektif/localTables.h=",
                           "kolektif/localTables.cpp=#include \"kolektif/payAllForm.h\"",
                           "kolektif/payAllForm.h=#include \"kolektif/localTables.h\""}
            << QStringList{"src/kolektif/localTables.cpp (tables) includes kolektif/payAllForm.h "
                           "(kolektif)"};
        // Both products and billers may reach transaction, so only the own-header rule catches
        // them, while the file inside transaction passes.
        QTest::newRow("a screen sends a payment around its journal")
            << QStringList{"transaction/paymentSend.h=", "transaction/journaledPayment.cpp="
                           "#include \"transaction/paymentSend.h\"",
                           "products/p.cpp=#include \"transaction/paymentSend.h\"",
                           "billers/b.cpp=#include \"transaction/paymentSend.h\""}
            << QStringList{"src/billers/b.cpp (billers) includes transaction/paymentSend.h, "
                           "transaction's own",
                           "src/products/p.cpp (products) includes transaction/paymentSend.h, "
                           "transaction's own"};
        QTest::newRow("a folder in no layer")
            << QStringList{"extras/x.cpp=", "shell/s.h="}
            << QStringList{"library extras is in no layer"};
    }

    void aStepAgainstTheLayersIsFound()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeTree(dir.path(), files);
        // The whole list is compared, so a finding too many fails the row just as a missing one
        // does.
        QCOMPARE(violations(readTree(dir.path())), expected);
    }
};

QTEST_GUILESS_MAIN(TestIncludeDirection)
#include "tst_includeDirection.moc"
