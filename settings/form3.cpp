#include "settings/form3.h"

#include "ui/fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace karamerio {

namespace {

// The layout is in twips, 15 to a pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

// `wrapped` texts are too long for one line at their width and break onto a
// second line inside the label.
void addLabel(QWidget* dialog, const char* name, const QRect& geometry, qreal pointSize,
              bool wrapped, const QString& text) {
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(designFont(kGothicMono, pointSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(wrapped);
    label->setAutoFillBackground(true); // the dialog's grey
    label->setFocusPolicy(Qt::NoFocus);
}

} // namespace

Form3::Form3(QWidget* form1) : QDialog(form1), form1_(form1) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("カラメリオから一言"));
    setFixedSize(432, 196);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    addLabel(this, "Label1", twips(2280, 120, 1815, 255), 10.5, false,
             QStringLiteral("カラメリオ"));
    addLabel(this, "Label2", twips(180, 480, 4755, 255), 9.75, false,
             QStringLiteral("ＭＯＲＩＸ似シリーズ第３段をお届けいたします。"));
    addLabel(this, "Label3", twips(180, 840, 6195, 435), 9.75, true,
             QStringLiteral("昔の機械なのでつまんないかもしれませんが、パチンコライブラリの末席に加"
                            "えていただければ大変うれしいです。"));
    addLabel(this, "Label4", twips(180, 1320, 6255, 435), 9.75, true,
             QStringLiteral("メール等で「今後はどんな機種を・・」とよく聞かれますが、私はこういうの"
                            "を作るプロではないのでお約束はできません"));
    addLabel(this, "Label5", twips(180, 1860, 6255, 435), 9.75, true,
             QStringLiteral("でも根っからの、パチ好き、パソ好きですから多分もう１、２本は作ると思い"
                            "ます(今回みたいに簡単だと何本でも作れるけど・・・)"));

    Command1 = new QPushButton(QStringLiteral("確\u3000認"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(2760, 2400, 1035, 435));
    Command1->setFont(designFont(kGothicMono, 16.5));
    Command1->setAutoDefault(false);
    Command1->setDefault(false);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);

    Form_Load();
}

void Form3::Form_Load() {
    if (form1_ != nullptr) {
        move(form1_->pos()); // outer corner on outer corner; the size stays ours
    }
}

void Form3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Command1->setFocus(Qt::OtherFocusReason);
}

void Form3::keyPressEvent(QKeyEvent* event) {
    // Esc would reject the dialog; "確　認" and the close box are the ways out.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form3::Command1_Click() {
    accept();
}

} // namespace karamerio
