// Makes the pictures in docs/images, the README's and the software centres'
// screenshot, from the program's own windows:
//   karamerio_snapshot OUTPUT_DIR
// writes form1.png (the main window, its face lit by a jackpot),
// form1_large.png (the same with every pixel repeated three times), form2.png
// and form3.png (the two dialogs) and data.png (the data window after about
// a hundred thousand games). `cmake --build --preset default --target
// pictures` runs it on docs/images.
//
// The same build makes the same pixels on every machine: the machine plays a
// fixed seed, frame by frame without a clock, and the windows are drawn on
// Qt's offscreen platform at 96 dpi in the Fusion style, in the C locale,
// with a private fontconfig that knows only the IPA fonts (Debian's
// fonts-ipafont-gothic and fonts-ipafont-mincho), whatever fonts, scaling
// or theme the desktop has.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "core/random/uniform_source.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"

namespace {

// The seed, and how long the machine plays before each picture: a few
// hundred games, then on to the next lit jackpot face, for the main window;
// thirty million frames more (about 130,000 games) for the data window.
constexpr std::uint64_t kSeed = 13;
constexpr int kMainWindowFrames = 300000;
constexpr long long kDataWindowFrames = 30000000;
constexpr int kLargeFactor = 3;

// Where Debian's IPA font packages put their faces.
const QStringList kFontFolders = {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic"),
                                  QStringLiteral("/usr/share/fonts/opentype/ipafont-mincho")};

// A fontconfig configuration of the IPA fonts alone, antialiased and lightly
// hinted as Debian's default configuration renders them, with its cache in
// `folder`. The program's own faces map to them (windows/common/fonts.cpp);
// what asks for Qt's default face gets IPAPGothic.
QByteArray fontConfiguration(const QString& folder) {
    QString dirs;
    for (const QString& dir : kFontFolders) {
        dirs += QStringLiteral("  <dir>%1</dir>\n").arg(dir);
    }
    QString aliases;
    for (const auto& [generic, face] :
         {std::pair{"Sans Serif", "IPAPGothic"}, std::pair{"sans-serif", "IPAPGothic"},
          std::pair{"serif", "IPAPMincho"}, std::pair{"monospace", "IPAGothic"}}) {
        aliases += QStringLiteral("  <alias binding=\"same\"><family>%1</family>"
                                  "<prefer><family>%2</family></prefer></alias>\n")
                       .arg(QLatin1String(generic), QLatin1String(face));
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n%1  <cachedir>%2</cachedir>\n%3"
                          "  <match target=\"font\">\n"
                          "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
                          "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
                          "    <edit name=\"hintstyle\" mode=\"assign\">"
                          "<const>hintslight</const></edit>\n"
                          "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
                          "  </match>\n"
                          "</fontconfig>\n")
        .arg(dirs, folder + QStringLiteral("/fontconfig-cache"), aliases)
        .toUtf8();
}

// The environment the pictures are drawn in, set before Qt starts; `folder`
// holds the font configuration and the runtime folder.
bool fixEnvironment(const QString& folder) {
    for (const QString& dir : kFontFolders) {
        if (!QFileInfo(dir).isDir()) {
            qWarning("karamerio_snapshot: %s is missing (fonts-ipafont-gothic and "
                     "fonts-ipafont-mincho, see tools/install-deps.sh)",
                     qPrintable(dir));
            return false;
        }
    }
    QFile configuration(folder + QStringLiteral("/fonts.conf"));
    if (!configuration.open(QIODevice::WriteOnly) ||
        configuration.write(fontConfiguration(folder)) < 0) {
        return false;
    }
    configuration.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(configuration.fileName()));
    qunsetenv("FONTCONFIG_PATH");
    qunsetenv("FONTCONFIG_SYSROOT");
    // A full HD screen (the offscreen platform's own is 800 x 600): room for
    // the data window's stacked layout beside the main window, as on a
    // desktop.
    QFile screens(folder + QStringLiteral("/screens.json"));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "picture", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96,
                          "dpr": 1}]})") < 0) {
        return false;
    }
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_FONT_DPI", "96");
    for (const char* variable :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_QPA_PLATFORMTHEME",
          "QT_STYLE_OVERRIDE", "QT_QPA_FONTDIR", "LANGUAGE", "LC_NUMERIC", "LC_MESSAGES"}) {
        qunsetenv(variable);
    }
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return true;
}

// `image` with every pixel a factor x factor block of its colour.
QImage repeatPixels(const QImage& image, int factor) {
    const QImage source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                        : QImage::Format_RGB32);
    QImage large(source.size() * factor, source.format());
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            large.setPixel(x, y, source.pixel(x / factor, y / factor));
        }
    }
    return large;
}

bool save(const QImage& picture, const QDir& out, const char* name) {
    const QString path = out.filePath(QLatin1String(name));
    if (!picture.save(path, "PNG")) {
        qWarning("karamerio_snapshot: cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        qWarning("usage: karamerio_snapshot OUTPUT_DIR");
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid() || !fixEnvironment(scratch.path())) {
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    karamerio::installFontSubstitutions();

    karamerio::MersenneUniform random;
    random.seed(kSeed);
    karamerio::Form1 form1(&random);
    form1.show();
    form1.timer1().setEnabled(false);
    for (int i = 0; i < kMainWindowFrames; ++i) {
        form1.Timer1_Timer();
    }
    for (int i = 0; i < 2000000 && form1.machine().drums.face != karamerio::Face::Jackpot; ++i) {
        form1.Timer1_Timer();
    }
    QApplication::processEvents();
    const QImage main = form1.grab().toImage();
    bool ok = save(main, out, "form1.png");
    ok = save(repeatPixels(main, kLargeFactor), out, "form1_large.png") && ok;

    karamerio::Form2 form2(form1.machine().settings, &form1);
    form2.show();
    QApplication::processEvents();
    ok = save(form2.grab().toImage(), out, "form2.png") && ok;

    karamerio::Form3 form3(&form1);
    form3.show();
    QApplication::processEvents();
    ok = save(form3.grab().toImage(), out, "form3.png") && ok;
    form3.hide();
    form2.hide();

    for (long long i = 0; i < kDataWindowFrames; ++i) {
        form1.Timer1_Timer();
    }
    // Drawn as it opens: its pace still reads as being measured.
    form1.menu_dat_Click();
    QApplication::processEvents();
    ok = save(form1.dataWindow()->grab().toImage(), out, "data.png") && ok;
    return ok ? 0 : 1;
}
