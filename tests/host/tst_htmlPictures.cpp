// Host HTML in a text browser and the branchless photo conversions.

#include "host/u_DM.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace
{

// Recolours one pixel in each cell of 5 by 7 by its position; pixel (300, 7) gets red 300 % 256 =
// 44 and green 7. The result depends on the size alone, so a test can compare encoded bytes.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 5)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

// The format is given explicitly and not taken from the file name, so a test can store PNG data as
// "foto.jpg" or a JPEG without a suffix. The folder must already exist.
bool save(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    return writer.write(image);
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

// A file that can't be opened gives an empty array, which then fails the comparison with real JPEG
// bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Width the document needs without wrapping.
qreal naturalWidth(QTextBrowser &browser)
{
    // A width of -1 turns wrapping off, so the ideal width is that of the longest line or picture.
    browser.document()->setTextWidth(-1);
    return browser.document()->idealWidth();
}

} // namespace

class TestHtmlPictures : public QObject
{
    Q_OBJECT

private slots:
    void hostHtmlIsShown()
    {
        QTextBrowser browser;
        TDM::ShowHtml(&browser, "<table width=500 style=\"font-family:Tahoma\"><tr><td>Penumpang "
                                "1</td><td>Kursi 12A</td></tr></table>");
        QVERIFY(browser.toPlainText().contains("Penumpang 1"));
        QVERIFY(browser.toPlainText().contains("Kursi 12A"));
        // QTextBrowser follows links by default, so ShowHtml has to switch that off; a click must
        // not replace the host's text.
        QVERIFY(!browser.openLinks());
        QVERIFY(!browser.openExternalLinks());

        // A second text replaces the first.
        TDM::ShowHtml(&browser, "<p>Penumpang 2</p>");
        QVERIFY(!browser.toPlainText().contains("Penumpang 1"));
        QVERIFY(browser.toPlainText().contains("Penumpang 2"));
    }

    // The two ways a browser can find a local picture: by a full file address, or by a bare name
    // looked up in its search paths.
    void hostHtmlLoadsNoPicture_data()
    {
        QTest::addColumn<bool>("absolute");
        QTest::newRow("file address") << true;
        QTest::newRow("name in the search path") << false;
    }

    void hostHtmlLoadsNoPicture()
    {
        QFETCH(bool, absolute);
        QTemporaryDir dir;
        const QString path = dir.filePath("besar.png");
        QVERIFY(save(picture(600, 400), path, "png"));
        const QByteArray html =
            "<p><img src=\"" +
            (absolute ? QUrl::fromLocalFile(path).toEncoded() : QByteArray("besar.png")) +
            "\"></p>";

        // A plain browser fetches the picture and grows to its width...
        QTextBrowser plain;
        plain.setSearchPaths({dir.path()});
        plain.setHtml(QString::fromLatin1(html));
        // This control proves that the picture is there and can be found. Without it the check
        // below would also pass on a wrong path.
        QVERIFY(naturalWidth(plain) >= 600);

        // ...the host's HTML does not get it.
        QTextBrowser browser;
        browser.setSearchPaths({dir.path()});
        TDM::ShowHtml(&browser, html);
        // The picture is 600 wide, so a width under 100 means that it was not loaded; what remains
        // is at most a small placeholder.
        QVERIFY2(naturalWidth(browser) < 100, qPrintable(QString::number(naturalWidth(browser))));
    }

    // The longer side becomes 1024 and the other follows in proportion, rounded to the nearest
    // pixel: 1001 * 1024 / 3000 = 341.67 gives 342. The suffix becomes .JPG, and it is sought in
    // the file name alone: "a.b/foto" has a dot only in its folder, so .JPG is appended. With
    // "ktp.JPG" source and target are one file, which is overwritten.
    void resizeJpeg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QSize>("resized");
        QTest::newRow("landscape")
            << "foto.jpg" << QSize(2000, 1500) << "foto.JPG" << QSize(1024, 768);
        QTest::newRow("portrait") << "foto.jpg" << QSize(1500, 2000) << "foto.JPG"
                                  << QSize(768, 1024);
        QTest::newRow("rounded") << "foto.jpeg" << QSize(3000, 1001) << "foto.JPG"
                                 << QSize(1024, 342);
        QTest::newRow("already .JPG")
            << "ktp.JPG" << QSize(1700, 1700) << "ktp.JPG" << QSize(1024, 1024);
        QTest::newRow("dots in the folder part")
            << "a.b/foto" << QSize(1800, 1200) << "a.b/foto.JPG" << QSize(1024, 683);
    }

    void resizeJpeg()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QString, written);
        QFETCH(QSize, resized);
        QTemporaryDir dir;
        // Needed by the row with "a.b/foto", as the image writer creates no folders.
        QDir(dir.path()).mkpath("a.b");
        const QString source = dir.filePath(name);
        QVERIFY(save(picture(size.width(), size.height()), source, "jpg"));

        const QString target = TDM::ResizeJpeg(source);
        QCOMPARE(target, dir.filePath(written));
        QImageReader reader(target);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), resized);
        // On a file system that tells "foto.jpg" from "foto.JPG" the chosen photo stays.
        if (target != source)
            QCOMPARE(QImageReader(source).size(), size);
    }

    // The content decides, not the name: PNG data called foto.jpg is refused like a missing file,
    // with an empty path as the answer. The folder listing shows that no foto.JPG was left behind.
    void resizeJpegNeedsAJpeg()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("foto.jpg");
        QVERIFY(save(picture(1800, 1800), source, "png"));
        QCOMPARE(TDM::ResizeJpeg(source), QString());
        QCOMPARE(TDM::ResizeJpeg(dir.filePath("none.jpg")), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"foto.jpg"});
    }

    // The new suffix is lower-case .jpg whatever the case of the old one, unlike the .JPG that
    // ResizeJpeg writes; the rest of the name keeps its case.
    void convertPngToJpeg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("lower case") << "gambar.png"
                                    << "gambar.jpg";
        QTest::newRow("upper case") << "GAMBAR.PNG"
                                    << "GAMBAR.jpg";
    }

    void convertPngToJpeg()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QImage image = picture(320, 240);
        const QString source = dir.filePath(name);
        QVERIFY(save(image, source, "png"));

        // The photo is chosen from its own folder, whatever the current folder is.
        QVERIFY(QDir::current() != QDir(dir.path()));
        QCOMPARE(TDM::ConvertPngToJpeg(source), dir.filePath(written));
        // Comparing all bytes pins the JPEG quality at 50. It works because PNG is lossless: the
        // converter encodes the same pixels as jpegBytes does.
        QCOMPARE(fileBytes(dir.filePath(written)), jpegBytes(image, 50));
        QVERIFY(QFile::exists(source));
    }

    // Callers learn of a failure only through the empty path, so they must test for it. No
    // half-made .jpg may remain in the folder either.
    void convertPngToJpegSwallowsFailures()
    {
        QTemporaryDir dir;
        // No PNG in the folder at all.
        QCOMPARE(TDM::ConvertPngToJpeg(dir.filePath("none.png")), QString());
        // A file that is no PNG.
        const QString fake = dir.filePath("palsu.png");
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closing writes the buffered text to disk before the converter opens the file.
        file.close();
        QCOMPARE(TDM::ConvertPngToJpeg(fake), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"palsu.png"});
    }
};

// QTextBrowser is a widget and needs a full QApplication, so the variant without a GUI would not
// do here.
QTEST_MAIN(TestHtmlPictures)
#include "tst_htmlPictures.moc"
