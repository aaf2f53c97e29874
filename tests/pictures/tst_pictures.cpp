// The pictures in docs/images, the README's and the software centres'
// screenshot, are the ones the snapshot tool makes of the windows as they
// are today: every one of them, pixel for pixel. The tool draws in an
// environment of its own (a fixed seed, the offscreen platform at 96 dpi,
// the IPA fonts alone), so this holds on any machine with the packages
// tools/install-deps.sh installs.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPictures = QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images");

QStringList pngFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameFiles();
    void samePixels_data();
    void samePixels();

private:
    QTemporaryDir made_;
};

void TestPictures::initTestCase() {
    QVERIFY(made_.isValid());
    QProcess snapshot;
    snapshot.setProcessChannelMode(QProcess::MergedChannels);
    snapshot.start(QStringLiteral(KARAMERIO_SNAPSHOT), {made_.path()});
    QVERIFY2(snapshot.waitForFinished(120000), "karamerio_snapshot did not finish");
    QVERIFY2(snapshot.exitStatus() == QProcess::NormalExit && snapshot.exitCode() == 0,
             snapshot.readAll().constData());
}

// No picture is left over that the tool no longer makes, none is missing.
void TestPictures::sameFiles() {
    QCOMPARE(pngFiles(kPictures), pngFiles(made_.path()));
}

void TestPictures::samePixels_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : pngFiles(made_.path())) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestPictures::samePixels() {
    QFETCH(QString, name);
    const QImage committed =
        QImage(kPictures + QLatin1Char('/') + name).convertToFormat(QImage::Format_ARGB32);
    const QImage made = QImage(made_.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!committed.isNull(), qPrintable(name + QStringLiteral(" is not in docs/images")));
    QVERIFY(!made.isNull());
    const QString remedy =
        QStringLiteral("; if the change is meant, remake the pictures with `cmake --build "
                       "--preset default --target pictures`, look at them and commit them");
    QVERIFY2(committed.size() == made.size(),
             qPrintable(QStringLiteral("%1 is %2 x %3, the tool makes %4 x %5")
                            .arg(name)
                            .arg(committed.width())
                            .arg(committed.height())
                            .arg(made.width())
                            .arg(made.height()) +
                        remedy));
    int differing = 0;
    QRect where;
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x) {
            if (committed.pixel(x, y) != made.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1: %2 pixels differ within %3 x %4 at (%5, %6)")
                            .arg(name)
                            .arg(differing)
                            .arg(where.width())
                            .arg(where.height())
                            .arg(where.x())
                            .arg(where.y()) +
                        remedy));
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
