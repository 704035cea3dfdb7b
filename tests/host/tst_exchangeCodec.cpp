// The wire form of the exchanges without a peer: the EBCDIC table, the frame and the endpoint
// text.

#include "host/ebcdic.h"
#include "host/hostChannel.h"
#include "host/u_DM.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Compares bytes only, with no connection open. Qt Test runs each slot on its own, once for each
// row of the slot whose name adds _data, so the tests share no state and don't depend on their
// order.
class TestExchangeCodec : public QObject
{
    Q_OBJECT

private:
    static QByteArray allBytes()
    {
        // Each value equals its index, so a translated copy reads as a table: position 0x41 holds
        // what 0x41 turns into.
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        return bytes;
    }

private slots:
    // The whole table against one built apart from the code: the system's iconv for code
    // page 037, then the eight bytes where 1047 differs.
    void tableMatchesCodePage1047()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile input(dir.filePath("latin1.bin"));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(allBytes());
        // Closing flushes the write buffer; iconv opens the file by name and could otherwise find
        // it short or empty.
        input.close();

        QProcess iconv;
        iconv.start("iconv", {"-f", "ISO-8859-1", "-t", "IBM037", input.fileName()});
        if (!iconv.waitForStarted(5000))
            QSKIP("iconv is not installed");
        QVERIFY(iconv.waitForFinished(10000));
        QByteArray expected = iconv.readAllStandardOutput();
        QCOMPARE(expected.size(), 256);
        // Latin-1 input and the 1047 output that replaces iconv's answer: line feed 0x0A becomes
        // 0x15 instead of 0x25, and 0x85 takes the 0x25. The entries only trade codes among
        // themselves, so the patched table stays one-to-one and can be reversed.
        const struct {
            quint8 latin1, cp1047;
        } differences[] = {{0x0A, 0x15}, {0x5B, 0xAD}, {0x5D, 0xBD}, {0x5E, 0x5F},
                           {0x85, 0x25}, {0xA8, 0xBB}, {0xAC, 0xB0}, {0xDD, 0xBA}};
        for (const auto &d : differences)
            expected[d.latin1] = char(d.cp1047);

        const QByteArray actual = AsciiToEbcdic(allBytes());
        for (int i = 0; i < 256; ++i) {
            if (actual[i] != expected[i])
                QFAIL(qPrintable(QString("byte 0x%1 -> 0x%2, expected 0x%3")
                                     .arg(i, 2, 16, QChar('0'))
                                     .arg(quint8(actual[i]), 2, 16, QChar('0'))
                                     .arg(quint8(expected[i]), 2, 16, QChar('0'))));
        }
        // Starts from expected, not from actual, so that mistakes in the two directions can't
        // cancel each other out.
        QCOMPARE(EbcdicToAscii(expected), allBytes());
    }

    void knownBytes_data()
    {
        QTest::addColumn<QByteArray>("latin1");
        QTest::addColumn<QByteArray>("ebcdic");
        QTest::newRow("line feed") << QByteArray("\n") << QByteArray("\x15");
        QTest::newRow("next line") << QByteArray("\x85") << QByteArray("\x25");
        QTest::newRow("brackets") << QByteArray("[]") << QByteArray("\xAD\xBD");
        QTest::newRow("caret, not sign") << QByteArray("^\xAC") << QByteArray("\x5F\xB0");
        QTest::newRow("diaeresis, Y acute") << QByteArray("\xA8\xDD") << QByteArray("\xBB\xBA");
        QTest::newRow("MTI") << QByteArray("0200") << QByteArray("\xF0\xF2\xF0\xF0");
        // EBCDIC letters lie in three separate runs, A-I, J-R and S-Z. These are the ends of each
        // run, where a single offset from ASCII would go wrong.
        QTest::newRow("letters") << QByteArray("AIJRSZ") << QByteArray("\xC1\xC9\xD1\xD9\xE2\xE9");
        QTest::newRow("blank, bar, hash") << QByteArray(" |#") << QByteArray("\x40\x4F\x7B");
    }

    void knownBytes()
    {
        QFETCH(QByteArray, latin1);
        QFETCH(QByteArray, ebcdic);
        // Goes through TDM's static functions, whereas the table test calls the free ones.
        QCOMPARE(TDM::AsciiToEbcdic(latin1), ebcdic);
        QCOMPARE(TDM::EbcdicToAscii(ebcdic), latin1);
    }

    void frameHeaderCountsItself_data()
    {
        QTest::addColumn<int>("bodyLength");
        QTest::addColumn<QByteArray>("header");
        // The length argument keeps the zero bytes, at which a plain literal would end. The header
        // counts its own two bytes, high byte first: 150 + 2 = 152 = 0x98, and 300 + 2 = 302 =
        // 0x012E.
        QTest::newRow("empty") << 0 << QByteArray("\x00\x02", 2);
        QTest::newRow("150") << 150 << QByteArray("\x00\x98", 2);
        QTest::newRow("300") << 300 << QByteArray("\x01\x2E", 2);
    }

    void frameHeaderCountsItself()
    {
        QFETCH(int, bodyLength);
        QFETCH(QByteArray, header);
        const QByteArray body(bodyLength, '0');
        const QByteArray framed = hostchannel::frame(body);
        QCOMPARE(framed.left(2), header);
        QCOMPARE(framed.size(), bodyLength + 2);
        // The body is translated, ASCII '0' to 0xF0, while the header stays plain binary.
        QCOMPARE(framed.mid(2), QByteArray(bodyLength, '\xF0'));
        QCOMPARE(hostchannel::headerLength(framed), bodyLength + 2);
    }

    void splitEndpoint_data()
    {
        QTest::addColumn<QByteArray>("endpoint");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<QByteArray>("timeout");
        QTest::newRow("full") << QByteArray("10.1.2.3:5000:30") << QByteArray("10.1.2.3")
                              << QByteArray("5000") << QByteArray("30");
        QTest::newRow("blanks") << QByteArray(" host : 81 : 5 ") << QByteArray("host")
                                << QByteArray("81") << QByteArray("5");
        // A missing part comes back empty; no default is filled in at this level.
        QTest::newRow("no timeout")
            << QByteArray("host:81") << QByteArray("host") << QByteArray("81") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }

    void splitEndpoint()
    {
        QFETCH(QByteArray, endpoint);
        const hostchannel::EndpointParts parts = hostchannel::splitEndpoint(endpoint);
        QTEST(parts.host, "host");
        QTEST(parts.port, "port");
        QTEST(parts.timeout, "timeout");
    }
};

QTEST_GUILESS_MAIN(TestExchangeCodec)
#include "tst_exchangeCodec.moc"
