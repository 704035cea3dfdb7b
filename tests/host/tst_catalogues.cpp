// Catalogues and regions: the list and region parsers, the built-in product rows by mask, the
// provinces, and the loaders against loket-sim (request, FTP file, cache, messages).

#include "host/catalogueLists.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "scriptedDialogs.h"
#include "transferFixture.h"

#include <QTest>

#include <optional>

using std::optional;

// Makes the optional list a Qt meta type, so that a data table can store it with addColumn and
// QFETCH can take it back. The optional keeps two results apart: no value for a file that is
// refused, and an empty list for a complete file of which no row is chosen.
Q_DECLARE_METATYPE(optional<QByteArrayList>)

namespace
{

// Expected form of a province row: the name, 120 blanks, then the code. item("ACEH", "01") is 4 +
// 120 + 2 = 126 characters, and the code can be read from the right end whatever the length of the
// name.
QByteArray item(const QByteArray &name, const QByteArray &code)
{
    return name + QByteArray(120, ' ') + code;
}

// Like item(), but with a hyphen between the blanks and the code: region("BOGOR", "3201") is 5 +
// 120 + 1 + 4 = 130 characters.
QByteArray region(const QByteArray &name, const QByteArray &code)
{
    return name + QByteArray(120, ' ') + '-' + code;
}

constexpr char InfoCode[] = "U03:I-TR";

} // namespace

// The parser tests call the functions of the catalogue namespace with literal text. The built-in
// tests set a global mask and call a loader. The host tests first give the simulator a list, then
// call a loader and look at three things: the rows returned, the global list behind them, and the
// requests and message boxes the call caused.
class TestCatalogues : public QObject
{
    Q_OBJECT

private:
    TransferFixture fx;
    // One data module serves the whole run, so what a loader leaves in the global lists would
    // reach the next test if init() did not reset the fixture.
    TDM *dm = nullptr;

    // Requests of the simulator with this field-70 code.
    int requestsWithCode(const char *code) const
    {
        // Each comparison adds 0 or 1. The callers take this count before and after a load and
        // compare the two, so requests made earlier with the same code do no harm.
        int n = 0;
        for (const QJsonObject &r : fx.sim.requests())
            n += SimFixture::field(r, 70) == code;
        return n;
    }

    // Walks the whole list and keeps overwriting the match, so the last one wins. Without a match
    // the result is an empty object.
    QJsonObject lastRequestWithCode(const char *code) const
    {
        QJsonObject last;
        for (const QJsonObject &r : fx.sim.requests()) {
            if (SimFixture::field(r, 70) == code)
                last = r;
        }
        return last;
    }

    // Puts a list into the simulator under its code. Latin-1 turns each byte into one character,
    // so the bytes pass through the JSON command unchanged. The result must be checked: if the
    // command failed, the loader would run against an older entry.
    bool setList(const char *code, const QByteArray &text, const QByteArray &file = QByteArray())
    {
        QJsonObject entry{{"text", QString::fromLatin1(text)}};
        // The file name is sent just when a test gives one; otherwise the key is absent and the
        // naming is left to the simulator.
        if (!file.isEmpty())
            entry.insert("file", QString::fromLatin1(file));
        return fx.control({{"cmd", "catalogue_set"}, {"code", code}, {"entry", entry}});
    }

    // Regions are keyed by code and parent, and their entry is a plain string, where setList()
    // sends an object.
    bool setRegion(const char *code, const char *parent, const QByteArray &text)
    {
        return fx.control({{"cmd", "catalogue_set"},
                           {"code", code},
                           {"region", parent},
                           {"entry", QString::fromLatin1(text)}});
    }

private slots:
    // The fixture has to be up before the data module is made. If a check here fails, Qt Test runs
    // none of the test functions, so none of them meets a null dm.
    void initTestCase()
    {
        QVERIFY2(fx.start(), qPrintable(fx.errorString()));
        dm = new TDM(this);
    }

    // Qt Test calls this before each data row as well as before each plain test, so rows of one
    // table do not see each other's lists or boxes.
    void init()
    {
        QVERIFY2(fx.reset(), qPrintable(fx.errorString()));
        MessageScript::clear();
    }

    // Runs after each row and holds the checks common to all tests: an answer queued for a box
    // that never came up fails here, and so does a temporary file left behind by a download.
    void cleanup()
    {
        QCOMPARE(MessageScript::pending(), 0);
        QVERIFY(fx.tempFiles().isEmpty());
    }

    // --- parsers ---------------------------------------------------------------------------

    void hostFileList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<optional<QByteArrayList>>("expected");
        using L = QByteArrayList;
        // Entries are separated by '#', the last one must be CHK, and the n-th mask digit decides
        // on the n-th entry. Here 1 keeps A, 0 drops B, 1 keeps C, and the trailer itself is not a
        // row.
        QTest::newRow("trailer, mask 101")
            << QByteArray("A#B#C#CHK") << QByteArray("101") << optional<L>(L{"A", "C"});
        // Line ends are dropped wherever they stand: "B\r\n" becomes B, and "CHK\r\n" still counts
        // as the trailer.
        QTest::newRow("line ends removed") << QByteArray("A#B\r\n#C#CHK\r\n") << QByteArray("111")
                                           << optional<L>(L{"A", "B", "C"});
        QTest::newRow("entries keep their fields")
            << QByteArray("PDAM KOTA|400011#PDAM KAB|400421#CHK") << QByteArray("11")
            << optional<L>(L{"PDAM KOTA|400011", "PDAM KAB|400421"});
        // C has no digit in the mask and is left out, as if the digit were 0.
        QTest::newRow("mask shorter than the list")
            << QByteArray("A#B#C#CHK") << QByteArray("11") << optional<L>(L{"A", "B"});
        // A complete file with nothing chosen gives an empty list, which is a success, unlike the
        // rows below that expect no value.
        QTest::newRow("empty mask") << QByteArray("A#B#CHK") << QByteArray() << optional<L>(L{});
        QTest::newRow("trailer alone") << QByteArray("CHK") << QByteArray("1") << optional<L>(L{});
        QTest::newRow("no trailer") << QByteArray("A#B#C") << QByteArray("111") << optional<L>();
        // A transfer that lost just its last byte ends in CH. It is refused as a whole, although
        // A, B and C arrived intact.
        QTest::newRow("cut in the trailer")
            << QByteArray("A#B#C#CH") << QByteArray("111") << optional<L>();
        QTest::newRow("empty file") << QByteArray() << QByteArray("1") << optional<L>();
    }

    void hostFileList()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, mask);
        QFETCH(optional<QByteArrayList>, expected);
        QCOMPARE(catalogue::parseHostFileList(text, mask), expected);
    }

    void regionRows_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("expected");
        // A row is code, hyphen, name and a closing bar; the expected form turns this round, with
        // the name first and the code last.
        QTest::newRow("two rows") << QByteArray("3201-BOGOR|3202-SUKABUMI|")
                                  << QByteArrayList{region("BOGOR", "3201"),
                                                    region("SUKABUMI", "3202")};
        // The first hyphen is the one that splits: 3271 is the code and BOGOR-KOTA, with its own
        // hyphen, the name.
        QTest::newRow("hyphen in the name")
            << QByteArray("3201-BOGOR|3271-BOGOR-KOTA|")
            << QByteArrayList{region("BOGOR", "3201"), region("BOGOR-KOTA", "3271")};
        QTest::newRow("row without a hyphen is skipped")
            << QByteArray("3201-BOGOR|RUSAK|3202-SUKABUMI|")
            << QByteArrayList{region("BOGOR", "3201"), region("SUKABUMI", "3202")};
        // The line end and blanks around 3202 go, so the code is clean for later requests. The
        // line end after the last bar makes no row.
        QTest::newRow("upper-cased, code trimmed")
            << QByteArray("3201-bogor|\r\n 3202 -sukabumi|\r\n")
            << QByteArrayList{region("BOGOR", "3201"), region("SUKABUMI", "3202")};
        // Without its closing bar a row may be cut short, so SUKABUMI is dropped while BOGOR
        // stays.
        QTest::newRow("part after the last bar is no row")
            << QByteArray("3201-BOGOR|3202-SUKABUMI") << QByteArrayList{region("BOGOR", "3201")};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    }

    void regionRows()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, expected);
        QCOMPARE(catalogue::parseRegionRows(text), expected);
    }

    void textLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        // Whatever ends a line in the input, the result uses CR LF, and the last line gets an end
        // even if it had none. An empty input stays empty and gains no line.
        QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no end on the last line") << QByteArray("a") << QByteArray("a\r\n");
        QTest::newRow("empty lines kept") << QByteArray("a\n\nb") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }

    void textLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(catalogue::textLines(bytes), text);
    }

    // --- built-in lists --------------------------------------------------------------------

    void builtInRows_data()
    {
        // The first column picks the loader in builtInRows(); the mask digits count from 1, as in
        // the row names.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArrayList>("expected");
        // Digits 1, 3 and 10 are set in "1010000001", which gives three rows in the order of the
        // digits.
        QTest::newRow("multifinance 1, 3, 10")
            << QByteArray("multifinance") << QByteArray("1010000001")
            << QByteArrayList{"FIF|204111", "ADIRA|206111", "MEGA FINANCE|201111"};
        QTest::newRow("multifinance, short mask")
            << QByteArray("multifinance") << QByteArray("01") << QByteArrayList{"WOM|212111"};
        QTest::newRow("telecom 1 and 6") << QByteArray("telecom") << QByteArray("100001")
                                         << QByteArrayList{"TELKOM PSTN /  SPEEDY / FLEXY|520011",
                                                           "SMART / FREN / HEPI / MOBI|560031"};
        // This row has 125 blanks between name and code where the other built-in rows have a bar,
        // so item() with its 120 does not fit.
        QTest::newRow("insurance")
            << QByteArray("insurance") << QByteArray("1")
            << QByteArrayList{"ASURANSI PERJALANAN" + QByteArray(125, ' ') + "900011"};
        QTest::newRow("insurance off")
            << QByteArray("insurance") << QByteArray("0") << QByteArrayList{};
        // The same mask is used for both pay-TV calls. With false one of the two chosen rows falls
        // out, with true both come back.
        QTest::newRow("pay-TV 5 and 18, shared rows only")
            << QByteArray("paytv") << QByteArray("000010000000000001")
            << QByteArrayList{"ORANGE TV (POSTPAID)|560051"};
        QTest::newRow("pay-TV 5 and 18, all rows")
            << QByteArray("paytv-all") << QByteArray("000010000000000001")
            << QByteArrayList{"ORANGE TV|77XXX1", "ORANGE TV (POSTPAID)|560051"};
    }

    void builtInRows()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, mask);
        QFETCH(QByteArrayList, expected);
        QByteArrayList rows;
        // Each loader reads its own global mask, which therefore has to be set before the call.
        if (list == "multifinance") {
            MultifinanceMask = mask;
            rows = dm->LoadMultifinanceList();
        } else if (list == "telecom") {
            TelecomMask = mask;
            rows = dm->LoadTelecomList();
        } else if (list == "insurance") {
            InsuranceMask = mask;
            rows = dm->LoadInsuranceList();
        } else {
            PayTvMask = mask;
            rows = dm->LoadPayTvList(list == "paytv-all");
        }
        QCOMPARE(rows, expected);
        QCOMPARE(ProductList.value_or(QByteArrayList{"<none>"}), expected);
    }

    void payTvRowCounts()
    {
        // With all 18 digits set, false gives 11 rows and true 18, so 7 rows belong to the full
        // list alone.
        PayTvMask = QByteArray(18, '1');
        QCOMPARE(dm->LoadPayTvList(false).size(), 11);
        QCOMPARE(dm->LoadPayTvList(true).size(), 18);
        // Each call is a new list, not rows added to the last one.
        PayTvMask = "1";
        QCOMPARE(dm->LoadPayTvList(true), QByteArrayList{"INDOVISION/OK VISION/TOP TV|520031"});
        QCOMPARE(ProductList->size(), 1);
    }

    void provinces()
    {
        const QByteArrayList list = dm->LoadProvinces();
        QCOMPARE(list.size(), 34);
        QCOMPARE(list.first(), item("ACEH", "01"));
        // Some names carry a blank of their own, so JAMBI is followed by 121 blanks in all. The
        // comparison is exact and such blanks must stay.
        QCOMPARE(list.at(5), item("JAMBI ", "06"));
        QCOMPARE(list.at(15), item("DI YOGYAKARTA ", "16"));
        QCOMPARE(list.last(), item("PAPUA BARAT", "34"));
        // The codes run from 01 to 34 without a gap, in list order. toInt() reads base 10, so "08"
        // is 8 despite the leading zero.
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list[i].right(2).toInt(), i + 1);
        QCOMPARE(SharedWorkList.value_or(QByteArrayList()), list);
    }

    // --- host lists ------------------------------------------------------------------------

    void pdamListIsCachedAfterFirstSuccess()
    {
        QVERIFY(setList("616", "A#B#C#CHK"));
        PdamMask = "101";
        QCOMPARE(dm->LoadPdamList(), (QByteArrayList{"A", "C"}));
        // The list code goes out in field 48 as well as in field 70. Field 42 is trimmed before
        // the comparison because it may come padded.
        const QJsonObject request = lastRequestWithCode("616");
        QCOMPARE(SimFixture::field(request, 48), QByteArray("616"));
        QCOMPARE(SimFixture::field(request, 42).trimmed(), QByteArray(TestPaymentPoint));

        // Counted after the first load, so an unchanged number shows that the second call was
        // answered from the kept list.
        const int before = requestsWithCode("616");
        QCOMPARE(dm->LoadPdamList(), (QByteArrayList{"A", "C"}));
        QCOMPARE(requestsWithCode("616"), before);
        QCOMPARE(MessageScript::shown().size(), 0);
    }

    void gameVoucherListFromItsOwnFile()
    {
        // The entry names its own file, so the loader has to fetch the name the host gives. The
        // bars and asterisks inside an entry stay as they are.
        QVERIFY(setList("617", "GAME A|10*20|1*2#GAME B|5|3#CHK", "VGAME.txt"));
        GameVoucherMask = "01";
        QCOMPARE(dm->LoadGameVoucherList(), QByteArrayList{"GAME B|5|3"});
        QCOMPARE(GameVoucherList.value_or(QByteArrayList()), QByteArrayList{"GAME B|5|3"});
        QVERIFY(!PdamList.has_value());
    }

    void hostListFailure_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("fileText");
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("message");
        const QJsonObject none;
        // The columns describe how far a load gets. Without a trailer the request and the download
        // succeed and the parser refuses the text, so the box speaks of an incomplete list.
        QTest::newRow("water: no trailer")
            << QByteArray("616") << QByteArray("A#B#C") << QByteArray() << none
            << QByteArray("DAFTAR PDAM YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI.");
        QTest::newRow("games: no trailer")
            << QByteArray("617") << QByteArray("A#B") << QByteArray() << none
            << QByteArray("DAFTAR HARGA VOUCHER GAME YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA "
                          "ULANGI KEMBALI.");
        // The text is complete here, but the file under this name is not fetched, and the box
        // speaks of a failed download instead.
        QTest::newRow("water: file not fetched")
            << QByteArray("616") << QByteArray("A#CHK") << QByteArray("../pdam.txt") << none
            << QByteArray("GAGAL MENGAMBIL DAFTAR PDAM,\r\nCOBA ULANGI KEMBALI.");
        // An empty file is reported as a failed download and not as an incomplete list.
        QTest::newRow("games: empty file")
            << QByteArray("617") << QByteArray() << QByteArray() << none
            << QByteArray("GAGAL MENGAMBIL DAFTAR HARGA VOUCHER GAME,\r\nCOBA ULANGI KEMBALI.");
        // Field 39 with 05 is a refusal, and the box shows the host's own text from field 62. The
        // fault holds for one request.
        QTest::newRow("water: host refuses")
            << QByteArray("616") << QByteArray("A#CHK") << QByteArray()
            << QJsonObject{{"code", "616"},
                           {"count", 1},
                           {"set_fields", QJsonObject{{"39", "05"}, {"62", "LAYANAN TUTUP"}}}}
            << QByteArray("LAYANAN TUTUP");
    }

    void hostListFailure()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, fileText);
        QFETCH(QByteArray, fileName);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, message);
        QVERIFY(setList(code.constData(), fileText, fileName));
        if (!fault.isEmpty())
            QVERIFY(fx.sim.addFault(fault));
        PdamMask = GameVoucherMask = "111";
        const bool water = code == "616";

        // The box opens inside the loader, so its answer must be queued before the call.
        MessageScript::queue(MessageButton::OK);
        QCOMPARE(water ? dm->LoadPdamList() : dm->LoadGameVoucherList(), QByteArrayList());
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().code, QByteArray(InfoCode));
        QCOMPARE(MessageScript::last().number, 100);
        QVERIFY2(MessageScript::last().text.contains(message), MessageScript::last().text);
        QVERIFY(!(water ? PdamList : GameVoucherList).has_value());

        // Nothing was cached, so the next call asks again.
        QVERIFY(fx.sim.clearFaults());
        // Sets the entry anew without a file name, so that neither the bad text nor the bad name
        // of the row remains for the second load.
        QVERIFY(setList(code.constData(), "X#Y#CHK"));
        const int before = requestsWithCode(code.constData());
        QCOMPARE(water ? dm->LoadPdamList() : dm->LoadGameVoucherList(),
                 (QByteArrayList{"X", "Y"}));
        QCOMPARE(requestsWithCode(code.constData()), before + 1);
    }

    void airtimeListFileIsPlaced()
    {
        // The airtime screen reads this list itself; here only what the simulator serves.
        QVERIFY(setList("615", "TELKOMSEL|5000|S5#CHK", "PULSA.txt"));
        QByteArray answer;
        dm->SendAdminRequest("615", "615", true, answer);
        // The first two characters stand in front of the message proper and are cut off before
        // unpacking.
        TIsoZUV reply;
        reply.Unpack(answer.mid(2));
        QCOMPARE(reply.GetBit(39), QByteArray("00"));
        QCOMPARE(reply.GetBit(62), QByteArray("PULSA.txt"));
        QByteArray text;
        dm->DownloadReportFile(reply.GetBit(62), text);
        // The entry was set without a line end, yet the text arrives with CR LF after its last
        // line.
        QCOMPARE(text, QByteArray("TELKOMSEL|5000|S5#CHK\r\n"));
    }

    // --- regions ---------------------------------------------------------------------------

    void regionLists_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("parent");
        // Each level is asked for by the code of the level above, which grows by two digits: 32,
        // 3201, 320101.
        QTest::newRow("regencies") << QByteArray("608") << QByteArray("32");
        QTest::newRow("districts") << QByteArray("609") << QByteArray("3201");
        QTest::newRow("villages") << QByteArray("610") << QByteArray("320101");
    }

    void regionLists()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, parent);
        QVERIFY(setRegion(code.constData(), parent.constData(), "3201-Bogor|3202-SUKABUMI|\r\n"));
        // Stale content shows that a load replaces SharedWorkList and does not add to it.
        SharedWorkList = QByteArrayList{"left over"};
        QByteArrayList list;
        if (code == "608")
            list = dm->LoadRegencies(parent);
        else if (code == "609")
            list = dm->LoadDistricts(parent);
        else
            list = dm->LoadVillages(parent);
        const QByteArrayList expected{region("BOGOR", "3201"), region("SUKABUMI", "3202")};
        QCOMPARE(list, expected);
        QCOMPARE(SharedWorkList.value_or(QByteArrayList()), expected);
        const QJsonObject request = lastRequestWithCode(code.constData());
        QCOMPARE(request.value("role").toString(), QString("admin"));
        // Field 48 is a "2" followed by the parent, for example "232" for the regencies of 32.
        QCOMPARE(SimFixture::field(request, 48), "2" + parent);
    }

    void regionRefused()
    {
        QVERIFY(
            fx.sim.addFault({{"code", "608"},
                             {"set_fields", QJsonObject{{"39", "14"}, {"62", "KODE TIDAK ADA"}}}}));
        SharedWorkList = QByteArrayList{"left over"};
        MessageScript::queue(MessageButton::OK);
        QCOMPARE(dm->LoadRegencies("99"), QByteArrayList());
        QCOMPARE(SharedWorkList.value_or(QByteArrayList{"<none>"}), QByteArrayList());
        QCOMPARE(MessageScript::last().code, QByteArray(InfoCode));
        QVERIFY(MessageScript::last().text.contains("KODE TIDAK ADA"));
    }

    void regionFileNotFetched()
    {
        // The host names a file the server does not have: the failure is logged, the list
        // stays empty and the cashier sees nothing.
        QVERIFY(
            fx.sim.addFault({{"code", "609"}, {"set_fields", QJsonObject{{"62", "hilang.txt"}}}}));
        // The region itself exists in the simulator, so the failure comes from the file name that
        // the fault puts into field 62.
        QVERIFY(setRegion("609", "3201", "320101-CIBINONG|"));
        QCOMPARE(dm->LoadDistricts("3201"), QByteArrayList());
        QCOMPARE(MessageScript::shown().size(), 0);
        QVERIFY(fx.activityLines().last().startsWith("Gagal mendownload dari FTP @"));
    }
};

QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
