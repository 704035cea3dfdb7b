// The electricity, multibiller and health collective list screens against loket-sim: opening
// with the next collector id, registering and deleting collectors, members checked with their
// hosts, added, refused and removed, and what the tables hold afterwards; the faults of the
// "008" and "002" requests.

#include "listScreenFixture.h"
#include "testSupport.h"

#include "kolektif/collectiveSync.h"
#include "kolektif/u_kolektifBPJSKes.h"
#include "kolektif/u_kolektifPDAM.h"
#include "kolektif/u_kolektifPLN.h"

#include "host/serviceEntries.h"
#include "transaction/routing.h"

#include "vkunit/vkStrings.h"

#include <QGroupBox>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

using namespace lists;
using namespace kolektif;

namespace
{

// The data tables carry this as an int, and the tests turn it back with Kind(kind).
enum class Kind { Electricity, Multibiller, Health };

// The text after an addition that went through, the same for the three families.
const char *const OkText = "PENAMBAHAN ANGGOTA KOLEKTIF SUKSES.";

} // namespace

// The three screens share one base class, and most tests work through it. They compare what the
// host received, what the local tables hold by status and what the grid and boxes show. In these
// tables status 1 marks a member added here and not yet sent, and status 2 a row removed here and
// not yet deleted at the host.
class TestListScreens : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    // Owns the screen under test as its base class. Tests that need the product list or the mobile
    // number use the pointer from open() or cast this one.
    std::unique_ptr<TCollectiveListForm> form;

    // The new screen is built before reset destroys the one opened earlier, so for a moment both
    // exist. The pointer returned is still owned by form and must not be deleted.
    template <typename F> F *open()
    {
        auto *f = new F;
        form.reset(f);
        f->show();
        // A form that closes at creation is never exposed.
        if (!f->closedAtCreation() && !QTest::qWaitForWindowExposed(f))
            qWarning("the list screen was not shown");
        return f;
    }

    // Picks the screen at run time for tests whose rows name the family.
    TCollectiveListForm *open(Kind kind)
    {
        switch (kind) {
        case Kind::Electricity:
            return open<Tf_Kolektif>();
        case Kind::Multibiller:
            return open<Tf_KolektifPDAM>();
        case Kind::Health:
            return open<Tf_KolektifBPJSKes>();
        }
        return nullptr;
    }

    // One collector for each family, with that family's product code; XXXXXX is the category code
    // of multibiller. Call it before the screen opens, since the boxes are filled from the table.
    // A QVERIFY that fails here ends only this helper, not the test that called it.
    static void addLocalCollectors()
    {
        QVERIFY(AddCollector(ElectricityCollector, "KOLEKTOR LISTRIK CIBIRU", "100301", 0));
        QVERIFY(AddCollector(MultibillerCollector, "KOLEKTOR MULTIBILLER CIBIRU", "XXXXXX", 0));
        QVERIFY(AddCollector(HealthCollector, "KOLEKTOR BPJS KES CIBIRU", "900001", 0));
    }

    static QByteArray collectorOf(Kind kind)
    {
        switch (kind) {
        case Kind::Electricity:
            return ElectricityCollector;
        case Kind::Multibiller:
            return MultibillerCollector;
        case Kind::Health:
            return HealthCollector;
        }
        return {};
    }

    // Types the member's entries and clicks "T&AMBAH", answering the boxes given.
    void addMember(const QByteArray &id, const QByteArray &product = {},
                   const QByteArray &mobile = "081234567890", const QList<quint8> &answers = {
                                                                   MessageButton::OK})
    {
        // Null for the other two families, which have no product box.
        if (auto *pdam = qobject_cast<Tf_KolektifPDAM *>(form.get())) {
            for (int i = 0; i < pdam->cbxProduk->count(); ++i) {
                // The code stands at the end of an item, behind a long run of blanks, so the end
                // is compared. Every text ends with an empty one, hence the extra test: without a
                // product the box keeps its choice.
                if (pdam->cbxProduk->itemText(i).endsWith(QString::fromLatin1(product)) &&
                    !product.isEmpty())
                    pdam->cbxProduk->setCurrentIndex(i);
            }
        }
        // Only the health list asks for a mobile number, so the default number goes unused
        // elsewhere.
        if (auto *health = qobject_cast<Tf_KolektifBPJSKes *>(form.get()))
            type(health->txtNoHP, QString::fromLatin1(mobile));
        // Emptied first, so that the typed id does not join one left from an earlier attempt.
        form->txtIdpel->clear();
        type(form->txtIdpel, QString::fromLatin1(id));
        click(form->btnTambahAnggota, answers);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fx.setUpOnce(this));
    }
    void init() { QVERIFY(fx.startAt()); }
    void cleanup()
    {
        // Fails a test that queued an answer for a box that never appeared.
        QCOMPARE(MessageScript::pending(), 0);
        // Destroyed before the fixture stops what the screen talks to.
        form.reset();
        fx.finish();
    }

    // --- Electricity: the main road ------------------------------------------------------------

    void openingOffersNextId()
    {
        // Taken before the screen is built, because the request for the next id goes out while it
        // opens.
        const int mark = fx.mark();
        open<Tf_Kolektif>();
        // The request is "008", the electricity product 100301, the point and "000".
        QCOMPARE(collectiveRequests(fx, "008", mark),
                 QByteArrayList{QByteArray("008100301") + Point + "000"});
        // One past LKTCBR001001, the electricity collector of the tests.
        QCOMPARE(form->txtIdKolektor->text(), QStringLiteral("LKTCBR001002"));
        QVERIFY(form->txtIdKolektor->isReadOnly());
        QVERIFY(!form->closedAtCreation());
        QCOMPARE(MessageScript::shown().size(), 0);
        // Nothing is checked on opening.
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
    }

    void collectorRegistered()
    {
        open<Tf_Kolektif>();
        const int mark = fx.mark();
        type(form->txtNamaKolektor, QStringLiteral("KolektorPasar"));
        click(form->btnTambahKolektor, {MessageButton::OK});

        // The request is "002", the product, the offered id and the name filled with blanks to 25.
        // The name goes out as typed.
        QCOMPARE(collectiveRequests(fx, "002", mark),
                 QByteArrayList{"002100301LKTCBR001002" + PadRight("KolektorPasar", 25)});
        QCOMPARE(MessageScript::last().text,
                 QByteArray("Data Kolektor LKTCBR001002 - KolektorPasar berhasil didaftarkan."));
        QCOMPARE(MessageScript::last().code, QByteArray("F20:I-TR"));
        // The table keeps the name in capitals, unlike the request. The status is 0 because the
        // host has already accepted the collector, so no synchronisation has to send it.
        QCOMPARE(CollectorsWithStatus(0), QByteArrayList{"LKTCBR001002|KOLEKTORPASAR|100301"});
        // The next id asked again.
        QCOMPARE(collectiveRequests(fx, "008", mark).size(), 1);
        // The answer to the second "008": the id just used is gone and the next one stands ready.
        QCOMPARE(form->txtIdKolektor->text(), QStringLiteral("LKTCBR001003"));
        QVERIFY(form->txtNamaKolektor->text().isEmpty());
        // Both boxes are reloaded from the table, with id and name joined by a hyphen.
        QCOMPARE(boxItems(form->cbxTambahAnggota), QByteArrayList{"LKTCBR001002-KOLEKTORPASAR"});
        QCOMPARE(boxItems(form->cbxHapusKolektor), QByteArrayList{"LKTCBR001002-KOLEKTORPASAR"});
        // A reload chooses nothing.
        QCOMPARE(form->cbxTambahAnggota->currentIndex(), -1);
        QVERIFY(form->chosenCollectorId().isEmpty());
    }

    void collectorNameKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Electricity drops the blank and the hyphen of "AB C-1"; the health row below keeps the
        // blank and drops only the hyphen.
        QTest::newRow("electricity blank")
            << int(Kind::Electricity) << QStringLiteral("AB C-1") << QStringLiteral("ABC1");
        QTest::newRow("health blank")
            << int(Kind::Health) << QStringLiteral("AB C-1") << QStringLiteral("AB C1");
        // Thirty letters typed, 25 kept: the width the name has in the "002" request.
        QTest::newRow("electricity 25") << int(Kind::Electricity) << QString(30, u'A')
                                        << QString(25, u'A');
    }

    void collectorNameKeys()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        open(Kind(kind));
        type(form->txtNamaKolektor, typed);
        QCOMPARE(form->txtNamaKolektor->text(), kept);
    }

    void memberAdded()
    {
        addLocalCollectors();
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        QCOMPARE(form->chosenCollectorId(), QByteArray(ElectricityCollector));
        const int mark = fx.mark();
        addMember("512345678901");

        const QList<QJsonObject> checks = fx.transactions("380000", mark);
        QCOMPARE(checks.size(), 1);
        // The product and a "0", the customer id filled to 20 and the request type 00, 29
        // characters together. The product code is the one the collector is stored under.
        QCOMPARE(SimFixture::field(checks[0], 48),
                 "1003010" + PadRight("512345678901", 20) + "00");
        QCOMPARE(checks[0].value("entry").toInt(), int(ServiceEntry::ElectricityPostpaid));
        // No echo before the check.
        QCOMPARE(fx.management("001", mark).size(), 0);
        // The box comes last, so by now the row is in the table and in the grid.
        QCOMPARE(MessageScript::last().text, QByteArray(OkText));
        QCOMPARE(gridRows(form->gridPelanggan),
                 QByteArrayList{"1|512345678901|BUDI SANTOSO"});
        // The row is stored with status 1, which makes the next synchronisation send it. The grid
        // shows only the number, id and name of it.
        QCOMPARE(MembersWithStatus(1),
                 QByteArrayList{QByteArray(ElectricityCollector) +
                                "|512345678901|BUDI SANTOSO|100301|RESERVED_1"});
        // Emptied for the next member, while the collector stays to be used again.
        QVERIFY(form->txtIdpel->text().isEmpty());
    }

    void enterAddsAtTwelve()
    {
        addLocalCollectors();
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        const int mark = fx.mark();
        // Eleven digits, one short: Enter sends nothing. No answer is queued yet, as no box is
        // expected.
        type(form->txtIdpel, QStringLiteral("51234567890"));
        QTest::keyClick(form->txtIdpel, Qt::Key_Return);
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
        MessageScript::queue(MessageButton::OK);
        // The twelfth digit joins the eleven still in the box, and the same key now starts the
        // check.
        type(form->txtIdpel, QStringLiteral("1"));
        QTest::keyClick(form->txtIdpel, Qt::Key_Return);
        QCOMPARE(fx.transactions("380000", mark).size(), 1);
    }

    void entriesMissing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("chooses");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("electricity, no collector")
            << int(Kind::Electricity) << false << QByteArray("512345678901")
            << QByteArray("KOLEKTOR / ID PELANGGAN MASIH KOSONG.");
        // Two blanks count as an empty id, though the box is not empty.
        QTest::newRow("electricity, no id") << int(Kind::Electricity) << true << QByteArray("  ")
                                            << QByteArray("KOLEKTOR / ID PELANGGAN MASIH KOSONG.");
        // The multibiller text names the product as well, and the health text below names the
        // mobile number, since each family has its own set of required entries.
        QTest::newRow("multibiller, no collector")
            << int(Kind::Multibiller) << false << QByteArray("110012345")
            << QByteArray("KOLEKTOR / ID PELANGGAN / JENIS PRODUK MASIH KOSONG.");
        QTest::newRow("health, no collector")
            << int(Kind::Health) << false << QByteArray("01234567890")
            << QByteArray("KOLEKTOR / ID PELANGGAN / NO HANDPHONE MASIH KOSONG.");
    }

    void entriesMissing()
    {
        QFETCH(int, kind);
        QFETCH(bool, chooses);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, text);
        addLocalCollectors();
        open(Kind(kind));
        if (chooses)
            QVERIFY(chooseCollector(form->cbxTambahAnggota, collectorOf(Kind(kind))));
        // Marked after the screen has opened, so only what the click sends is counted.
        const int mark = fx.mark();
        // The product matters to the multibiller row alone; the other screens have no box for it.
        addMember(id, "400411");
        QCOMPARE(MessageScript::last().text, text);
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
    }

    void duplicateRefusedUnsent()
    {
        addLocalCollectors();
        // Stored under the collector that is chosen below, so it is already in the list when the
        // same id is typed.
        QVERIFY(AddMember(ElectricityCollector, "512345678901", "BUDI SANTOSO", "100301",
                          "reserved_1", false, 0));
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        QCOMPARE(gridRows(form->gridPelanggan), QByteArrayList{"1|512345678901|BUDI SANTOSO"});
        const int mark = fx.mark();
        addMember("512345678901");
        QCOMPARE(MessageScript::last().text,
                 QByteArray("ID Pelanggan : 512345678901 sudah terdapat pada list."));
        // The id is compared with the list before the host is asked, so a duplicate costs no
        // request.
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
    }

    void memberRemoved()
    {
        addLocalCollectors();
        // Three members, so that removing the middle one shows both the row picked and the
        // renumbering.
        for (const char *id : {"512345678901", "512345678902", "512345678903"})
            QVERIFY(AddMember(ElectricityCollector, id, "X", "100301", "reserved_1", false, 0));
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));

        // Nothing selected: nothing happens.
        click(form->btnHapusAnggota);
        // Without a selected row the button is silent here, where the labour list shows a text.
        QCOMPARE(MessageScript::shown().size(), 0);

        // Rows count from 0, so this is the second member, 512345678902.
        form->gridPelanggan->setCurrentCell(1, 1);
        QCOMPARE(form->selectedCustomerId(), QByteArray("512345678902"));
        // "Ya" answers the question and OK the result; the order of the two matters.
        click(form->btnHapusAnggota, {MessageButton::Ya, MessageButton::OK});
        const QList<ShownMessage> shown = MessageScript::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QByteArray("Yakin akan menghapus IDPEL 512345678902 ?"));
        QCOMPARE(shown[0].code, QByteArray("F20:C-TR"));
        QCOMPARE(shown[1].text, QByteArray("ID PELANGGAN 512345678902 BERHASIL DIHAPUS."));
        // The numbering closes up: the third member moves from 3 to 2.
        QCOMPARE(gridRows(form->gridPelanggan),
                 (QByteArrayList{"1|512345678901|X", "2|512345678903|X"}));
        // The row is kept with status 2, so that the next synchronisation knows what to delete at
        // the host.
        QCOMPARE(MembersWithStatus(2),
                 QByteArrayList{QByteArray(ElectricityCollector) +
                                "|512345678902|X|100301|RESERVED_1"});

        // Declined: nothing changes.
        form->gridPelanggan->setCurrentCell(0, 1);
        // The count of 1 checked next is still the earlier removal.
        click(form->btnHapusAnggota, {MessageButton::Tidak});
        QCOMPARE(MembersWithStatus(2).size(), 1);
        QCOMPARE(form->gridPelanggan->rowCount(), 2);
    }

    // A member removed and added again before the next synchronisation is one row, not a
    // deleted row beside an added one that the pull would drop.
    void reAddedAfterRemoval()
    {
        addLocalCollectors();
        QVERIFY(AddMember(ElectricityCollector, "512345678901", "BUDI SANTOSO", "100301",
                          "reserved_1", false, 0));
        // Puts the row in the state that a removal leaves until the lists are synchronised.
        QVERIFY(SetMemberStatus(ElectricityCollector, "512345678901", "100301", 2));
        // The screen is opened after the status change, so the member is not in its list and the
        // duplicate check lets the id through.
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        addMember("512345678901");
        QCOMPARE(MessageScript::last().text, QByteArray(OkText));
        // The old row has been taken over and not left beside the new one: no row with status 2
        // and exactly one with status 1.
        QCOMPARE(MembersWithStatus(2).size(), 0);
        QCOMPARE(MembersWithStatus(1).size(), 1);
    }

    void collectorDeleted()
    {
        addLocalCollectors();
        // A second collector that is not deleted, so that the boxes have something left to show
        // afterwards.
        QVERIFY(AddCollector("LKTCBR001005", "KOLEKTOR KEDUA", "100301", 0));
        QVERIFY(AddMember(ElectricityCollector, "512345678901", "A", "100301", "r", false, 0));
        QVERIFY(AddMember(ElectricityCollector, "512345678902", "B", "100301", "r", false, 0));
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));

        // A collector is chosen in the box for adding members only. Deleting looks at its own box,
        // which is still empty.
        click(form->btnHapus, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text,
                 QByteArray("Data Kolektor yang akan dihapus belum dipilih"));

        QVERIFY(chooseCollector(form->cbxHapusKolektor, ElectricityCollector));
        const int mark = fx.mark();
        // One answer is enough: deleting a collector tells the result and asks no question first.
        click(form->btnHapus, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text,
                 QByteArray("Data Kolektor LKTCBR001001 - KOLEKTOR LISTRIK CIBIRU, beserta data "
                            "pelanggan berhasil dihapus."));
        // The collector is marked with status 2, and so are its two members; LKTCBR001005 keeps
        // its status.
        QCOMPARE(CollectorsWithStatus(2),
                 QByteArrayList{"LKTCBR001001|KOLEKTOR LISTRIK CIBIRU|100301"});
        QCOMPARE(MembersWithStatus(2).size(), 2);
        QCOMPARE(boxItems(form->cbxTambahAnggota), QByteArrayList{"LKTCBR001005-KOLEKTOR KEDUA"});
        QCOMPARE(boxItems(form->cbxHapusKolektor), QByteArrayList{"LKTCBR001005-KOLEKTOR KEDUA"});
        // The grid keeps the last chosen collector's members until another is chosen.
        QCOMPARE(form->gridPelanggan->rowCount(), 2);
        // Nothing goes to the host before the next synchronisation.
        QCOMPARE(fx.management("510", mark).size(), 0);
    }

    // "SINKRONISASI &DATA": the member added here goes to the host, the host's lists come back.
    void synchronisedByHand()
    {
        QVERIFY(AddCollector(ElectricityCollector, "KOLEKTOR LISTRIK CIBIRU", "100301", 0));
        // The last argument is the status, 1, so this member waits to be sent.
        QVERIFY(AddMember(ElectricityCollector, "512345678907", "JOKO PRANOWO", "100301",
                          "reserved_1", false, 1));
        open<Tf_Kolektif>();
        const int mark = fx.mark();
        click(form->dxButton1, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray("SINKRONISASI DATA KOLEKTIF SELESAI."));
        // One member waiting gives one "004" request.
        QCOMPARE(collectiveRequests(fx, "004", mark).size(), 1);
        // Once the host has taken the member, its row no longer counts as waiting.
        QVERIFY(MembersWithStatus(1).isEmpty());
        QVERIFY(boxItems(form->cbxTambahAnggota).contains("LKTCBR001001-KOLEKTOR LISTRIK CIBIRU"));
        // Reloading the boxes leaves nothing chosen, so the collector has to be chosen again
        // before the grid is read.
        QCOMPARE(form->cbxTambahAnggota->currentIndex(), -1);
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        QByteArrayList ids;
        for (int r = 0; r < form->gridPelanggan->rowCount(); ++r)
            ids.append(gridText(form->gridPelanggan, r, 1));
        // This id was never added here, so it can only have come with the host's lists. The other
        // one made the round trip.
        QVERIFY(ids.contains("512345678901"));
        QVERIFY(ids.contains("512345678907"));
    }

    // A new point: start-up made the tables, empty, and nothing ever synchronised them. The
    // first list screen opened fills them; the next one does not ask again.
    void openingNeverSynchronisedTablesSynchronises()
    {
        // Dropped and made again, the tables exist but are empty and no longer count as
        // synchronised. That is a different case from having no tables at all.
        DeleteLocalTables();
        CreateLocalTables();
        const int mark = fx.mark();
        open<Tf_Kolektif>();
        // The request for the host's lists goes out while the screen opens, without a click.
        QCOMPARE(collectiveRequests(fx, "001", mark).size(), 1);
        QVERIFY(boxItems(form->cbxTambahAnggota).contains("LKTCBR001001-KOLEKTOR LISTRIK CIBIRU"));
        QVERIFY(CollectiveTablesSynchronised());
        const int again = fx.mark();
        // A screen of another family on purpose: one synchronisation fills the tables for all the
        // lists, so this one has nothing to fetch.
        open<Tf_KolektifBPJSKes>();
        QCOMPARE(collectiveRequests(fx, "001", again).size(), 0);
    }

    // The button's end says whether the host's lists came.
    void synchronisingByHandSaysHowItEnded()
    {
        open<Tf_Kolektif>();
        // Refuses the "001" request with code 05 and a text. It is set after the screen has
        // opened, so it meets only the synchronisation started by the button.
        QVERIFY(fx.sim->addFault({{"role", "admin"},
                                  {"mti", "0800"},
                                  {"code", "510"},
                                  {"product", "001"},
                                  {"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK"}}}}));
        // Two boxes are expected, first the host's text and then how the synchronisation ended.
        click(form->dxButton1, {MessageButton::OK, MessageButton::OK});
        const QList<ShownMessage> shown = MessageScript::shown();
        // value() gives an empty entry for a position that does not exist, so a missing first box
        // shows up as a failed comparison.
        QCOMPARE(shown.value(shown.size() - 2).text, QByteArray("DITOLAK"));
        QVERIFY2(shown.last().text.startsWith("SINKRONISASI DATA KOLEKTIF TIDAK SELESAI"),
                 shown.last().text.constData());
    }

    // A terminal without the collector table synchronises when a list screen opens.
    void openingWithoutTablesSynchronises()
    {
        // Nothing makes the tables again here, so the opening has to create them before it can
        // fill the boxes.
        DeleteLocalTables();
        const int mark = fx.mark();
        open<Tf_Kolektif>();
        QCOMPARE(collectiveRequests(fx, "001", mark).size(), 1);
        QVERIFY(boxItems(form->cbxTambahAnggota).contains("LKTCBR001001-KOLEKTOR LISTRIK CIBIRU"));
    }

    // --- The member checks of each family ------------------------------------------------------

    void checkAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("faultCode"); // empty: the world's answer
        QTest::addColumn<bool>("added");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("name");

        // Short names for the int values, as the columns are filled with int and not with Kind.
        const auto E = int(Kind::Electricity);
        const auto M = int(Kind::Multibiller);
        const auto H = int(Kind::Health);
        // The number in a row's name is the answer code of the check. 00, 54, 60, 87 and 88 lead
        // to a stored member in the family that lists them; 05 and 14 do not.
        QTest::newRow("electricity 00") << E << QByteArray() << QByteArray("512345678901")
                                        << QByteArray() << true << QByteArray(OkText)
                                        << QByteArray("BUDI SANTOSO");
        QTest::newRow("electricity 54") << E << QByteArray() << QByteArray("512345678907")
                                        << QByteArray() << true << QByteArray(OkText)
                                        << QByteArray("JOKO PRANOWO");
        // Here and in the other rows with a code, the fault replaces only the code; the member is
        // one that the simulator knows, so a name still comes back.
        QTest::newRow("electricity 88") << E << QByteArray() << QByteArray("512345678902")
                                        << QByteArray("88") << true << QByteArray(OkText)
                                        << QByteArray("SITI AMINAH");
        QTest::newRow("electricity 14") << E << QByteArray() << QByteArray("599999999999")
                                        << QByteArray() << false
                                        << QByteArray("NOMOR PELANGGAN TIDAK DITEMUKAN")
                                        << QByteArray();
        QTest::newRow("multibiller 60") << M << QByteArray("212111") << QByteArray("8007654321")
                                        << QByteArray() << true << QByteArray(OkText)
                                        << QByteArray("LINA MARLINA");
        QTest::newRow("multibiller 87") << M << QByteArray("400411") << QByteArray("110012345")
                                        << QByteArray("87") << true << QByteArray(OkText)
                                        << QByteArray("HADI SUSILO");
        QTest::newRow("multibiller 05") << M << QByteArray("520011") << QByteArray("0227654321")
                                        << QByteArray("05") << false
                                        << QByteArray("TAGIHAN DIBLOKIR") << QByteArray();
        QTest::newRow("health 00") << H << QByteArray() << QByteArray("01234567890")
                                   << QByteArray() << true << QByteArray(OkText)
                                   << QByteArray("ANI SUSANTI");
        QTest::newRow("health 54") << H << QByteArray() << QByteArray("01234567892")
                                   << QByteArray() << true << QByteArray(OkText)
                                   << QByteArray("CITRA DEWI");
        QTest::newRow("health 14") << H << QByteArray() << QByteArray("01234567899")
                                   << QByteArray() << false
                                   << QByteArray("NOMOR PELANGGAN TIDAK DITEMUKAN")
                                   << QByteArray();
    }

    void checkAnswers()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, faultCode);
        QFETCH(bool, added);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, name);
        // Rows without a code need no fault, since the simulator answers them from its own data.
        if (!faultCode.isEmpty()) {
            QJsonObject set{{"39", QString::fromLatin1(faultCode)}};
            // A refusal also needs its text in field 62. For an accepted code the other fields
            // stay as the host made them, because the name is read from the answer.
            if (!added)
                set.insert("62", QString::fromLatin1(text));
            // Tied to the customer id as well, so the code reaches no other check.
            QVERIFY(fx.sim->addFault({{"role", "host"},
                                      {"code", "380000"},
                                      {"customer", QString::fromLatin1(id)},
                                      {"set_fields", set}}));
        }
        addLocalCollectors();
        open(Kind(kind));
        QVERIFY(chooseCollector(form->cbxTambahAnggota, collectorOf(Kind(kind))));
        addMember(id, product);

        QCOMPARE(MessageScript::last().text, text);
        const QByteArrayList stored = MembersWithStatus(1);
        // A refusal leaves neither a row nor a grid line and empties the id. The test ends here,
        // as there is no stored name to compare.
        if (!added) {
            QVERIFY(stored.isEmpty());
            QCOMPARE(form->gridPelanggan->rowCount(), 0);
            QVERIFY(form->txtIdpel->text().isEmpty());
            return;
        }
        QCOMPARE(stored.size(), 1);
        // The third part of the stored row, after collector and id. value() gives an empty text
        // when the row has fewer parts.
        QCOMPARE(stored[0].split('|').value(2), name);
        QCOMPARE(gridText(form->gridPelanggan, 0, 1), id);
        QCOMPARE(gridText(form->gridPelanggan, 0, 2), name);
    }

    // --- Health --------------------------------------------------------------------------------

    void healthLastEleven_data()
    {
        QTest::addColumn<QByteArray>("typed");
        // The leading 88888 is cut and 01234567890 remains. With 13 digits the leading 00 goes,
        // and with 11 nothing does, so the three rows end in the same request.
        QTest::newRow("16 digits") << QByteArray("8888801234567890");
        QTest::newRow("13 digits") << QByteArray("0001234567890");
        QTest::newRow("11 digits") << QByteArray("01234567890");
    }

    void healthLastEleven()
    {
        QFETCH(QByteArray, typed);
        addLocalCollectors();
        open<Tf_KolektifBPJSKes>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, HealthCollector));
        const int mark = fx.mark();
        addMember(typed, {}, "081298765432");

        const QList<QJsonObject> checks = fx.transactions("380000", mark);
        QCOMPARE(checks.size(), 1);
        // The health check has request type 01, where electricity and multibiller use 00. The id
        // goes out already cut to 11 digits.
        QCOMPARE(SimFixture::field(checks[0], 48), "9000010" + PadRight("01234567890", 20) + "01");
        QCOMPARE(checks[0].value("entry").toInt(), int(ServiceEntry::HealthInsurance));
        // The cut id is stored, and the last column holds the mobile number where the other
        // families have RESERVED_1.
        QCOMPARE(MembersWithStatus(1),
                 QByteArrayList{QByteArray(HealthCollector) +
                                "|01234567890|ANI SUSANTI|900001|081298765432"});
        QCOMPARE(gridRows(form->gridPelanggan),
                 QByteArrayList{"1|01234567890|ANI SUSANTI|081298765432"});
        auto *health = static_cast<Tf_KolektifBPJSKes *>(form.get());
        // The mobile number belongs to one member, so it is emptied after the addition like the
        // id.
        QVERIFY(health->txtNoHP->text().isEmpty());

        // Another number with the same last 11 characters is the same member.
        const int second = fx.mark();
        addMember("7777701234567890", {}, "0812");
        QCOMPARE(MessageScript::last().text,
                 QByteArray("ID Pelanggan : 01234567890 sudah terdapat pada list."));
        // The cut comes before the comparison with the list, so the duplicate is found without a
        // request.
        QCOMPARE(fx.transactions("380000", second).size(), 0);
    }

    void healthMobileDigitsOnly()
    {
        auto *health = open<Tf_KolektifBPJSKes>();
        type(health->txtNoHP, QStringLiteral("08a12-34b"));
        // The letters and the hyphen are dropped and the digits close up.
        QCOMPARE(health->txtNoHP->text(), QStringLiteral("081234"));
        QCOMPARE(health->txtNoHP->maxLength(), 13);
        // The id box takes more than the 11 digits used, as the longer numbers are cut only later.
        QCOMPARE(health->txtIdpel->maxLength(), 20);
    }

    void healthEnterWalksToButton()
    {
        addLocalCollectors();
        auto *health = open<Tf_KolektifBPJSKes>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, HealthCollector));
        type(health->txtIdpel, QStringLiteral("01234567890"));
        // In this list Enter only moves on from the id, because the mobile number is still to
        // come.
        QTest::keyClick(health->txtIdpel, Qt::Key_Return);
        QVERIFY(health->txtNoHP->hasFocus());
        type(health->txtNoHP, QStringLiteral("0812"));
        QTest::keyClick(health->txtNoHP, Qt::Key_Return);
        QVERIFY(health->btnTambahAnggota->hasFocus());
        const int mark = fx.mark();
        // Queued just before the last Enter, the first one in this walk that brings up a box.
        MessageScript::queue(MessageButton::OK);
        QTest::keyClick(health->btnTambahAnggota, Qt::Key_Return);
        // Exactly one request: the two earlier Enter keys only moved the focus.
        QCOMPARE(fx.transactions("380000", mark).size(), 1);
    }

    // --- Multibiller ---------------------------------------------------------------------------

    // Every product of the list goes to its product's entry; a code no entry serves is not sent.
    void multibillerProductsReachTheirEntry()
    {
        addLocalCollectors();
        auto *pdam = open<Tf_KolektifPDAM>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
        // Makes sure that the catalogue was loaded, before the loop draws its conclusions from it.
        QVERIFY(pdam->cbxProduk->count() > 20);
        QCOMPARE(pdam->cbxProduk->currentIndex(), 0);
        int checked = 0;
        for (int i = 0; i < pdam->cbxProduk->count(); ++i) {
            const QByteArray item = pdam->cbxProduk->itemText(i).toLatin1();
            if (item.isEmpty())
                continue;
            // The list shows the name, and the blanks push the code out of sight; productOf takes
            // the code back out of the item.
            QVERIFY2(item.contains(QByteArray(150, ' ')), item.constData());
            const QByteArray code = Tf_KolektifPDAM::productOf(item);
            pdam->cbxProduk->setCurrentIndex(i);
            // A new mark in each turn, so that the count belongs to this product alone.
            const int mark = fx.mark();
            type(form->txtIdpel, QStringLiteral("999000111"));
            // Each turn brings one box, whether it is the text for a product without a route or
            // the outcome of the check.
            click(form->btnTambahAnggota, {MessageButton::OK});
            const QList<QJsonObject> sent = fx.transactions("380000", mark);
            // The expected entry comes from the routing itself and not from a list of numbers, so
            // the test follows when products are added.
            const Route route = Route::forProduct(code);
            if (route.unroutable) {
                QCOMPARE(sent.size(), 0);
                QCOMPARE(MessageScript::last().text, QByteArray(NoRouteText));
                continue;
            }
            QCOMPARE(sent.size(), 1);
            QCOMPARE(SimFixture::field(sent[0], 48), code + "0" + PadRight("999000111", 20) + "00");
            QVERIFY2(sent[0].value("entry").toInt() == route.entry, code.constData());
            // Counts only the products that were sent, not the empty items or those without a
            // route.
            ++checked;
        }
        // Without this, a list in which nearly everything was skipped would pass.
        QVERIFY(checked > 20);
    }

    void multibillerWaterEdges_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("entry"); // 0: not sent
        // The last code served by the low water entry; 400420 in the next row is the first of the
        // high one.
        QTest::newRow("400419") << QByteArray("400419") << int(ServiceEntry::WaterLow);
        QTest::newRow("400420") << QByteArray("400420") << int(ServiceEntry::WaterHigh);
        QTest::newRow("400421") << QByteArray("400421") << int(ServiceEntry::WaterHigh);
        QTest::newRow("208011") << QByteArray("208011") << 22;
        // No entry serves this code, so the check must end before it is sent.
        QTest::newRow("unknown") << QByteArray("390001") << 0;
    }

    void multibillerWaterEdges()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, entry);
        fx.finish();
        // Changes the simulator's data before it starts, which is why the fixture is stopped
        // first. The list holds name and code joined by a bar, with "#" between the items, and has
        // codes on both sides of the border between the two water entries.
        QVERIFY(fx.startAt({.change = [](QJsonObject &world) {
            world["catalogues"] = QJsonObject{
                {"616", QJsonObject{{"file", "LIST616.txt"},
                                    {"text", "PDAM A|400419#PDAM B|400420#PDAM C|400421#"
                                             "PDAM D|390001#CHK"}}}};
        }}));
        addLocalCollectors();
        open<Tf_KolektifPDAM>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
        // The catalogue has been fetched by now, so only the member check is counted.
        const int mark = fx.mark();
        addMember("123456789", code);
        const QList<QJsonObject> sent = fx.transactions("380000", mark);
        // An entry of 0 in the table means that the product has no route; the text then takes the
        // place of a request.
        if (entry == 0) {
            QCOMPARE(sent.size(), 0);
            QCOMPARE(MessageScript::last().text, QByteArray(NoRouteText));
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("entry").toInt(), entry);
    }

    // Stored under the product checked, and deleted under it.
    void multibillerStoresCheckedProduct()
    {
        addLocalCollectors();
        open<Tf_KolektifPDAM>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
        // The collector is stored under XXXXXX, the member under the product chosen here.
        addMember("110012345", "400411");
        QCOMPARE(MessageScript::last().text, QByteArray(OkText));
        QCOMPARE(MembersWithStatus(1),
                 QByteArrayList{QByteArray(MultibillerCollector) +
                                "|110012345|HADI SUSILO|400411|RESERVED_1"});
        QCOMPARE(gridRows(form->gridPelanggan), QByteArrayList{"1|110012345|HADI SUSILO|400411"});
        // Kept beside the row too, for when the host lists it back under the category code.
        QCOMPARE(CheckedProduct(MultibillerCollector, "110012345"), QByteArray("400411"));

        form->gridPelanggan->setCurrentCell(0, 1);
        click(form->btnHapusAnggota, {MessageButton::Ya, MessageButton::OK});
        // The success text depends on finding the row again, and the id alone does not name it:
        // the product it was stored under is part of the search.
        QCOMPARE(MessageScript::last().text, QByteArray("ID PELANGGAN 110012345 BERHASIL DIHAPUS."));
        QCOMPARE(MembersWithStatus(2).size(), 1);
    }

    // A row that still carries the category code is removed under it.
    void multibillerOldRowKept()
    {
        addLocalCollectors();
        // Stored with XXXXXX in place of a product. The grid shows that code as it is, and the
        // removal takes it from there.
        QVERIFY(AddMember(MultibillerCollector, "400011000123", "WAWAN", "XXXXXX", "r", false, 0));
        open<Tf_KolektifPDAM>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
        QCOMPARE(gridRows(form->gridPelanggan), QByteArrayList{"1|400011000123|WAWAN|XXXXXX"});
        form->gridPelanggan->setCurrentCell(0, 1);
        click(form->btnHapusAnggota, {MessageButton::Ya, MessageButton::OK});
        QCOMPARE(MembersWithStatus(2),
                 QByteArrayList{QByteArray(MultibillerCollector) + "|400011000123|WAWAN|XXXXXX|R"});
    }

    // The host keeps multibiller members under the category, whatever product the table stores:
    // a member added here reaches the host's store and leaves it again, and so does the
    // demo's member that the host lists with its product.
    void multibillerMemberSynchronisedUnderCategory()
    {
        // Asks the simulator for its own store, so the result is the host's side and not what the
        // screen believes. Rows of other collectors are left out, and the rest come as id and
        // product joined by a bar.
        const auto hostMembers = [this] {
            QByteArrayList rows;
            const QJsonObject store =
                fx.sim->control({{"cmd", "collective_store"}, {"point", QString(Point)}})
                    .value("store")
                    .toObject();
            for (const QJsonValue &v : store.value("members").toArray()) {
                const QJsonObject m = v.toObject();
                if (m.value("collector").toString() == QLatin1String(MultibillerCollector))
                    rows.append((m.value("customer_id").toString() + "|" +
                                 m.value("product").toString())
                                    .toLatin1());
            }
            return rows;
        };
        // Chooses the collector anew, because a synchronisation leaves nothing chosen. The
        // selected id is compared before the click, so that a wrong row is not removed; a check
        // that fails ends only this lambda.
        const auto removeMember = [this](const QByteArray &id) {
            QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
            for (int r = 0; r < form->gridPelanggan->rowCount(); ++r) {
                if (gridText(form->gridPelanggan, r, 1) == id)
                    form->gridPelanggan->setCurrentCell(r, 1);
            }
            QCOMPARE(form->selectedCustomerId(), id);
            click(form->btnHapusAnggota, {MessageButton::Ya, MessageButton::OK});
        };
        // The starting point: one member that the host holds under its own product, 400431.
        QCOMPARE(hostMembers(), QByteArrayList{"220012345|400431"});
        addLocalCollectors();
        open<Tf_KolektifPDAM>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, MultibillerCollector));
        // Stored here under 400411, which the request below must not carry.
        addMember("110012345", "400411");
        QCOMPARE(MessageScript::last().text, QByteArray(OkText));

        int mark = fx.mark();
        click(form->dxButton1, {MessageButton::OK});
        // "004", the category code, the collector, then id, name and the last column filled to 20,
        // 30 and 32. The product 400411 appears nowhere in it.
        QCOMPARE(collectiveRequests(fx, "004", mark),
                 QList<QByteArray>{"004XXXXXX" + QByteArray(MultibillerCollector) +
                                   PadRight("110012345", 20) + PadRight("HADI SUSILO", 30) +
                                   PadRight("RESERVED_1", 32)});
        // The member added and the synchronisation's end, nothing from the push.
        QCOMPARE(MessageScript::shown().size(), 2);
        QCOMPARE(MessageScript::last().text, QByteArray("SINKRONISASI DATA KOLEKTIF SELESAI."));
        // The host now holds the new member under XXXXXX, while its own one keeps 400431.
        QCOMPARE(hostMembers(), (QByteArrayList{"220012345|400431", "110012345|XXXXXX"}));

        // One member that was added here and one that came with the host's lists; both have to be
        // deleted under the same code.
        removeMember("110012345");
        removeMember("220012345");
        mark = fx.mark();
        click(form->dxButton1, {MessageButton::OK});
        QList<QByteArray> deletes = collectiveRequests(fx, "005", mark);
        // Sorted because the order in which the deletions go out is not part of what is tested.
        std::sort(deletes.begin(), deletes.end());
        // Both requests carry XXXXXX, although the second member is listed with 400431.
        QCOMPARE(deletes,
                 (QList<QByteArray>{
                     "005XXXXXX" + QByteArray(MultibillerCollector) + PadRight("110012345", 20),
                     "005XXXXXX" + QByteArray(MultibillerCollector) + PadRight("220012345", 20)}));
        QCOMPARE(hostMembers(), QByteArrayList{});
        // The marked rows disappear once the host has deleted its own.
        QVERIFY(MembersWithStatus(2).isEmpty());
    }

    void multibillerNameSeparatorsRefused()
    {
        open<Tf_KolektifPDAM>();
        // Queued before the typing, as the bar itself brings up the box.
        MessageScript::queue(MessageButton::OK);
        type(form->txtNamaKolektor, QStringLiteral("AB|C"));
        // The box may come a little after the key, so the test waits for it before reading the
        // text.
        QTRY_COMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(form->txtNamaKolektor->text(), QStringLiteral("ABC"));

        // Text that got there another way is refused before anything is sent.
        form->txtNamaKolektor->setText(QStringLiteral("KOL#1"));
        // setText goes past the filter for typed keys, so the button has to look at the name
        // again.
        const int mark = fx.mark();
        click(form->btnTambahKolektor, {MessageButton::OK});
        QCOMPARE(collectiveRequests(fx, "002", mark).size(), 0);
        QVERIFY(CollectorsWithStatus(0).isEmpty());
    }

    // A check that gets no answer stores nothing and empties the id for the next try.
    void checkUnansweredClearsId()
    {
        fx.finish();
        // A limit of one second, so that the delay of 2500 ms counts as no answer.
        QVERIFY(fx.startAt({.timeoutSeconds = 1}));
        addLocalCollectors();
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        QVERIFY(fx.sim->addFault({{"role", "host"}, {"code", "380000"}, {"delay_ms", 2500}}));
        const int mark = fx.mark();
        // The empty list at the end replaces the default answer, so nothing is queued for a box.
        addMember("512345678901", {}, {}, {});
        // The check is sent once and not repeated after the silence.
        QCOMPARE(fx.transactions("380000", mark).size(), 1);
        QVERIFY(MembersWithStatus(1).isEmpty());
        QCOMPARE(form->gridPelanggan->rowCount(), 0);
        QVERIFY(form->txtIdpel->text().isEmpty());
    }

    // A second click while the first one's request waits does nothing; after a registration
    // the cleared name stops a click that comes late.
    void secondClickDuringRequest_data()
    {
        QTest::addColumn<bool>("member");
        QTest::newRow("T&AMBAH") << true;
        QTest::newRow("&TAMBAH") << false;
    }

    void secondClickDuringRequest()
    {
        QFETCH(bool, member);
        addLocalCollectors();
        open<Tf_Kolektif>();
        QVERIFY(chooseCollector(form->cbxTambahAnggota, ElectricityCollector));
        // The same steps serve both buttons; the branches below differ only in the entry typed and
        // the request delayed.
        QPushButton *button = member ? form->btnTambahAnggota : form->btnTambahKolektor;
        if (member) {
            type(form->txtIdpel, QStringLiteral("512345678901"));
            // The count of 1 limits the delay to the first request, so a second one would come
            // through at once and be seen.
            QVERIFY(fx.sim->addFault(
                {{"role", "host"}, {"code", "380000"}, {"delay_ms", 600}, {"count", 1}}));
        } else {
            type(form->txtNamaKolektor, QStringLiteral("KOLEKTORPASAR"));
            QVERIFY(fx.sim->addFault({{"mti", "0800"},
                                      {"code", "510"},
                                      {"product", "002"},
                                      {"delay_ms", 600},
                                      {"count", 1}}));
        }
        const int mark = fx.mark();
        bool fired = false;
        // 200 ms falls well inside the delay of 600 ms, so the second click lands while the first
        // one still waits. The timer can fire then because the waiting keeps the event loop
        // running.
        QTimer::singleShot(200, form.get(), [&] {
            fired = true;
            QTest::mouseClick(button, Qt::LeftButton);
        });
        click(button, {MessageButton::OK});
        // Proves that the second click did happen; otherwise the counts below would say nothing.
        QVERIFY(fired);
        if (member) {
            // One request and one row, even though the button was clicked twice.
            QCOMPARE(fx.transactions("380000", mark).size(), 1);
            QCOMPARE(MembersWithStatus(1).size(), 1);
        } else {
            QCOMPARE(collectiveRequests(fx, "002", mark).size(), 1);
            QCOMPARE(CollectorsWithStatus(0).count("LKTCBR001002|KOLEKTORPASAR|100301"), 1);
            // The click that comes after the registration finds no name.
            click(button, {MessageButton::OK});
            QCOMPARE(MessageScript::last().text, QByteArray(CollectorEntryEmptyText));
            QCOMPARE(collectiveRequests(fx, "002", mark).size(), 1);
        }
        // The member case has only the success box. The registration has that and the text for the
        // empty name from the late click.
        QCOMPARE(MessageScript::shown().size(), member ? 1 : 2);
    }

    // --- Faults of "008" and "002" -----------------------------------------------------------

    void nextIdFaults_data()
    {
        QTest::addColumn<QJsonObject>("effect");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QByteArray>("text"); // empty: the exchange's own
        // Longer than the limit of one second that the test sets.
        QTest::newRow("unanswered") << QJsonObject{{"delay_ms", 2500}} << false << QByteArray();
        QTest::newRow("closed without an answer") << QJsonObject{{"no_answer", true}} << false
                                                  << QByteArray(testsupport::AdminFailureBox);
        // The answer arrives, but its field 45 is not what the screen accepts, and that counts as
        // a failure as well.
        QTest::newRow("wrong 45") << QJsonObject{{"set_fields", QJsonObject{{"45", "0"}}}} << false
                                  << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
        QTest::newRow("refused") << QJsonObject{{"set_fields",
                                                 QJsonObject{{"39", "05"}, {"120", "DITOLAK"}}}}
                                 << false << QByteArray("DITOLAK");
        // An accepted answer that offers no usable id. The screen stays open, so existing
        // collectors can still be used.
        QTest::newRow("999") << QJsonObject{{"set_fields", QJsonObject{{"120", "999"}}}} << true
                             << QByteArray();
    }

    void nextIdFaults()
    {
        QFETCH(QJsonObject, effect);
        QFETCH(bool, stays);
        QFETCH(QByteArray, text);
        fx.finish();
        QVERIFY(fx.startAt({.timeoutSeconds = 1}));
        QJsonObject fault{{"mti", "0800"}, {"code", "510"}, {"product", "008"}};
        // Lays the row's effect over the keys that pick out the request, so one test covers
        // delays, silence and changed fields.
        for (auto it = effect.begin(); it != effect.end(); ++it)
            fault.insert(it.key(), it.value());
        QVERIFY(fx.sim->addFault(fault));
        // The box comes while the screen is being created, so its answer must be queued before
        // open().
        MessageScript::queue(MessageButton::OK);
        open<Tf_Kolektif>();
        // Gives waiting events their turn before the visibility is read.
        QCoreApplication::processEvents();
        QCOMPARE(MessageScript::shown().size(), 1);
        if (!text.isEmpty())
            QCOMPARE(MessageScript::last().text, text);
        // Without an answer about the next id the screen closes itself; "999" is the one case that
        // does not.
        QCOMPARE(form->closedAtCreation(), !stays);
        QCOMPARE(form->isVisible(), stays);
        // Only registering is blocked: its group is disabled and shows no id.
        if (stays) {
            QVERIFY(!form->grpTambahKolektor->isEnabled());
            QVERIFY(form->txtIdKolektor->text().isEmpty());
        }
    }

    void registrationFaults_data()
    {
        QTest::addColumn<QJsonObject>("effect");
        QTest::addColumn<QByteArray>("text"); // empty: the exchange's own
        QTest::newRow("refused") << QJsonObject{{"set_fields", QJsonObject{{"39", "05"}}}}
                                 << QByteArray("Pendaftaran kolektor Kolektor Gagal.");
        // The code in field 39 is left alone here. The answer fails because field 42 has another
        // value, and it is treated like a refusal.
        QTest::newRow("wrong 42") << QJsonObject{{"set_fields", QJsonObject{{"42", "LKTXXX"}}}}
                                  << QByteArray("Pendaftaran kolektor Kolektor Gagal.");
        QTest::newRow("unanswered") << QJsonObject{{"delay_ms", 2500}} << QByteArray();
    }

    void registrationFaults()
    {
        QFETCH(QJsonObject, effect);
        QFETCH(QByteArray, text);
        fx.finish();
        QVERIFY(fx.startAt({.timeoutSeconds = 1}));
        // The opening needs "008", which this fault does not touch, so the screen comes up as
        // usual.
        open<Tf_Kolektif>();
        QJsonObject fault{{"mti", "0800"}, {"code", "510"}, {"product", "002"}};
        for (auto it = effect.begin(); it != effect.end(); ++it)
            fault.insert(it.key(), it.value());
        QVERIFY(fx.sim->addFault(fault));
        const int mark = fx.mark();
        type(form->txtNamaKolektor, QStringLiteral("KOLEKTOR"));
        click(form->btnTambahKolektor, {MessageButton::OK});
        QCOMPARE(MessageScript::shown().size(), 1);
        if (!text.isEmpty())
            QCOMPARE(MessageScript::last().text, text);
        // A failed registration leaves no row under status 0 or 1, so no later synchronisation can
        // send it.
        QVERIFY(CollectorsWithStatus(0).isEmpty());
        QVERIFY(CollectorsWithStatus(1).isEmpty());
        // The next id is asked for only after a success; the one offered before is still unused.
        QCOMPARE(collectiveRequests(fx, "008", mark).size(), 0);
        // The name stays in its box, so that the user can try again without typing it anew.
        QCOMPARE(form->txtNamaKolektor->text(), QStringLiteral("KOLEKTOR"));
    }

    // The host offers "001" when it knows no sequence; a local collector may have it.
    void offeredIdTakenLocally()
    {
        // The same id that the host offers when the screen opens, held here by another collector.
        QVERIFY(AddCollector("LKTCBR001002", "LAMA", "100301", 1));
        open<Tf_Kolektif>();
        const int mark = fx.mark();
        type(form->txtNamaKolektor, QStringLiteral("BARU"));
        click(form->btnTambahKolektor, {MessageButton::OK});
        QCOMPARE(MessageScript::last().text, QByteArray(CollectorIdTakenText));
        // The table is looked at before the request, so the host never registers a collector that
        // could not be stored here.
        QCOMPARE(collectiveRequests(fx, "002", mark).size(), 0);
    }

    void namesTakeTheRoom_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("after"); // the short column after the names
        QTest::newRow("multibiller") << int(Kind::Multibiller) << QStringLiteral("KODE PRODUK");
        QTest::newRow("health") << int(Kind::Health) << QStringLiteral("NO HANDPHONE");
    }

    // A list's names have the room its short columns leave, not a code column stretched to the
    // grid's edge beside names cut at 100 pixels.
    void namesTakeTheRoom()
    {
        QFETCH(int, kind);
        QFETCH(QString, after);
        addLocalCollectors();
        const bool multibiller = Kind(kind) == Kind::Multibiller;
        // A name of more than thirty letters, wide enough to be cut if its column kept a small
        // fixed width. The other values are those that each family stores.
        QVERIFY(AddMember(collectorOf(Kind(kind)), multibiller ? "0227310001" : "8888801234567890",
                          "TOKO MAKMUR SEJAHTERA ABADI JAYA", multibiller ? "520011" : "900001",
                          multibiller ? "reserved_1" : "081234567890", false, 0));
        open(Kind(kind));
        // A fixed size, so that the widths compared below do not depend on the screen's own first
        // size.
        form->resize(1100, 640);
        QVERIFY(chooseCollector(form->cbxTambahAnggota, collectorOf(Kind(kind))));
        // Lets the new size reach the grid before its columns are measured.
        QCoreApplication::processEvents();
        QTableWidget *grid = form->gridPelanggan;
        QCOMPARE(grid->rowCount(), 1);
        // The columns are found by their headers, since the last one differs between the two
        // families.
        int name = -1;
        int shortColumn = -1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString header = grid->horizontalHeaderItem(c)->text();
            name = header == QLatin1String("NAMA") ? c : name;
            shortColumn = header == after ? c : shortColumn;
        }
        // Also fails when a header was not found, as the index is then still -1. The name stands
        // after the number and before the short column.
        QVERIFY(name > 0 && shortColumn > name);
        const QFontMetrics metrics = grid->fontMetrics();
        QVERIFY(grid->columnWidth(name) >
                metrics.horizontalAdvance(grid->item(0, name)->text()));
        // The short column must still show its own header in full; the comparison after it keeps
        // it narrower than the names.
        QVERIFY(grid->columnWidth(shortColumn) >= metrics.horizontalAdvance(after));
        QVERIFY2(grid->columnWidth(shortColumn) < grid->columnWidth(name),
                 qPrintable(QStringLiteral("%1 %2 px beside names %3 px")
                                .arg(after)
                                .arg(grid->columnWidth(shortColumn))
                                .arg(grid->columnWidth(name))));
    }

};

// Each of the two sources provides its own main in this way, so they are built as separate
// programs.
QTEST_MAIN(TestListScreens)
#include "tst_kolektifListScreens.moc"
