// Renders the program's windows to PNG files, for the README and for looking
// at the artwork as a user sees it:
//   karamerio_snapshot OUTPUT_DIR [TICKS [DATA_TICKS]]
// plays TICKS frames (default 300000) with the window shown, then on until
// the jackpot face is lit, and writes form1.png, form2.png and form3.png;
// then plays on for DATA_TICKS frames (default 30000000, a long run of about
// a hundred thousand games) and writes data.png, the data window.

#include <QApplication>
#include <QDir>

#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: karamerio_snapshot OUTPUT_DIR [TICKS]");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int ticks = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300000;
    karamerio::installFontSubstitutions();

    karamerio::Form1 form1;
    form1.show();
    form1.timer1().setEnabled(false);
    for (int i = 0; i < ticks; ++i) {
        form1.Timer1_Timer();
    }
    for (int i = 0; i < 2000000 && form1.machine().drums.face != karamerio::Face::Jackpot; ++i) {
        form1.Timer1_Timer();
    }
    QApplication::processEvents();
    bool ok = form1.grab().save(out.filePath(QStringLiteral("form1.png")));

    karamerio::Form2 form2(form1.machine().settings, &form1);
    form2.show();
    QApplication::processEvents();
    ok = form2.grab().save(out.filePath(QStringLiteral("form2.png"))) && ok;

    karamerio::Form3 form3(&form1);
    form3.show();
    QApplication::processEvents();
    ok = form3.grab().save(out.filePath(QStringLiteral("form3.png"))) && ok;
    form3.hide();
    form2.hide();

    const long long dataTicks = argc > 3 ? QString::fromLocal8Bit(argv[3]).toLongLong() : 30000000;
    for (long long i = 0; i < dataTicks; ++i) {
        form1.Timer1_Timer();
    }
    form1.menu_dat_Click();
    karamerio::DataWindow* data = form1.dataWindow();
    QApplication::processEvents();
    data->refresh();
    ok = data->grab().save(out.filePath(QStringLiteral("data.png"))) && ok;
    return ok ? 0 : 1;
}
