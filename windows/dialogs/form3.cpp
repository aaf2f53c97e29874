/*
 * Builds a message dialog of fixed texts and one button, then places it at the main window. The
 * constructor does all the work and ends with Form_Load; after that the only action left here is
 * the button's click, which closes the dialog.
 */
#include "windows/dialogs/form3.h"

#include <QLabel>
#include <QPushButton>

#include "windows/common/fonts.h"

namespace karamerio {

// Only the button's pointer is kept, since no label is touched again once it is set up.
Form3::Form3(QWidget* form1)
    : MachineDialog(form1, QStringLiteral("カラメリオから一言"), QSize(432, 196)) {
    addLabel("Label1", rectFromTwips(2280, 120, 1815, 255), 10.5, QStringLiteral("カラメリオ"));
    addLabel("Label2", rectFromTwips(180, 480, 4755, 255), 9.75,
             QStringLiteral("ＭＯＲＩＸ似シリーズ第３段をお届けいたします。"));
    // These three are too long for one line at their width and break onto a
    // second line inside the label.
    addLabel("Label3", rectFromTwips(180, 840, 6195, 435), 9.75,
             QStringLiteral("昔の機械なのでつまんないかもしれませんが、パチンコライブラリの末席に加"
                            "えていただければ大変うれしいです。"))
        ->setWordWrap(true);
    addLabel("Label4", rectFromTwips(180, 1320, 6255, 435), 9.75,
             QStringLiteral("メール等で「今後はどんな機種を・・」とよく聞かれますが、私はこういうの"
                            "を作るプロではないのでお約束はできません"))
        ->setWordWrap(true);
    addLabel("Label5", rectFromTwips(180, 1860, 6255, 435), 9.75,
             QStringLiteral("でも根っからの、パチ好き、パソ好きですから多分もう１、２本は作ると思い"
                            "ます(今回みたいに簡単だと何本でも作れるけど・・・)"))
        ->setWordWrap(true);

    Command1 =
        addButton("Command1", rectFromTwips(2760, 2400, 1035, 435), QStringLiteral("確\u3000認"));
    // Replaces the font the button got from addButton, so it has to come after that call.
    Command1->setFont(regularFont(kGothicMono, 16.5));
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    setOpeningFocus(Command1);

    Form_Load();
}

void Form3::Form_Load() {
    placeAtMainWindow();
}

// Ends the dialog with the accepted result.
void Form3::Command1_Click() {
    accept();
}

} // namespace karamerio
