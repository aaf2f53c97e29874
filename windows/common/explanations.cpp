#include "windows/common/explanations.h"

#include <QLabel>
#include <QShortcut>
#include <QWhatsThis>

namespace karamerio {

namespace {

// One row a figure: a new figure is one more row. A figure without a caption
// of its own (a list, a chart) says its name first.
struct Explanation {
    const char* figure; // the widget's object name or its caption
    const char* text;
};

constexpr Explanation kExplanations[] = {
    // The main window's counters and history.
    {"総回転数", "起動（またはリセット）から打ち終えたゲームの数です。"},
    {"当たり回数", "大当たりになったゲームの数で、大当たり 1 回で 4000 玉が出ます。"},
    {"リーチ回数", "リーチになったゲームの数で、大当たりもリーチとして数えます。"},
    {"持ち玉", "手元の玉の数で、1 ゲームごとに回転効率の数だけ減り、大当たりで 4000 玉増え"
               "ます。"},
    {"収支", "持ち玉を 1 玉 2.5 円で円に直した金額（1 円未満は切り捨て）です。"},
    {"はまり回数", "最後の大当たりのあとに打ったゲームの数です。"},
    {"List1", "当たり履歴：大当たりごとに 1 行、「[No 何回目 ] ゲーム数 数字」の形で、何回目の大"
              "当たりか、前の大当たりからそのゲームまでのゲーム数、そろった数字を示します。"},
    // The data window's charts.
    {"SlumpGraph", "スランプグラフ：収支（円）の移り変わりを実線で、設定から計算した収支の平均を破線"
                   "で、同じ設定なら 95 % の確率で収まる範囲を帯で示し、大当たりを赤い点で示しま"
                   "す。"},
    {"DroughtChart", "はまりの分布：大当たりから次の大当たりまでのゲーム数（はまり）を長さの区間ごとに"
                     "数えた棒グラフで、区間は 5 ゲームまでは 1 ゲームずつ、その先は 4 区間で長さが"
                     " 2 倍になる幅（目盛は 10 倍ごと）、線は打ってきた大当たり確率で見込まれる数、縦線は"
                     "今続いているはまりです。"},
    // The data window's statistics, by their captions (収支 is the counter's).
    {"ゲーム数", "本体の総回転数と同じく、起動（またはリセット）から打ち終えたゲームの数で"
                 "す。"},
    {"当たり", "大当たりの回数と、ゲーム数を回数で割った実際の確率、設定した確率です。"},
    {"当たりの 95 % 区間", "これまでの結果から見て本当の大当たり確率が 95 % の確からしさで入る範囲で、"
                           "ウィルソンの方法で計算します。"},
    {"リーチ", "リーチの回数（大当たりを含む）と、設定から計算した見込みの回数です。"},
    {"出玉率", "出た玉を使った玉で割った割合と、設定から計算したその見込みです。"},
    {"収支の期待値", "その時々の設定から計算した、これだけのゲームを打ったときの収支の平均です。"},
    {"収支の 95 % の範囲", "その時々の設定で同じ数のゲームを打つと 95 % の確率で収支が収まる範囲（上下 2.5 % "
                           "ずつを除く）で、大当たり回数の確率から計算します。"},
    {"プラス収支の確率", "その時々の設定で同じ数のゲームを打ったとき、収支が 0 円より多くなる確率です。"},
    {"この収支以上の確率", "その時々の設定で同じ数のゲームを打ったとき、今の収支以上になる確率で、小さいほど"
                           "運が良かったことを示します。"},
    {"最長はまり", "大当たりの間で最も長く続いたゲーム数と、今続いているはまりのゲーム数です。"},
    {"このはまり以上の確率", "その時々の大当たり確率で同じ数のゲームを打ったとき、最長はまり以上のはまりが"
                             "一度でも起きる確率です。"},
    {"設定の区間", "大当たり確率・リーチ確率・回転効率を変えるたびに始まる区間の数で、区間ごとの"
                   "ゲーム数、設定、大当たりの回数と見込みの回数を続けて示します（新しい 30 区間ま"
                   "で）。"},
    {"速さ", "今の設定と速さで 1 時間に打てるゲーム数で、1 ゲームの平均のコマ数とコマの間隔から計算"
             "します。"},
    // The data window's planner and what it foresees.
    {"予算", "使ってよい金額（円）で、収支が起動（またはリセット）からマイナスこの額以下になると予算を"
             "失ったとします。空欄なら予算はありません。"},
    {"目標", "満足できる勝ち額（円）で、収支が起動（またはリセット）からこの額以上になると目標に届いた"
             "とします。空欄なら目標はありません。"},
    {"残り時間", "これから打てる時間（時間またはゲーム数）で、時間は今の設定と速さで打てるゲーム数"
                 "に直して計算します。"},
    {"StopOnLineBox", "予算・目標で止める：予算を失うか目標に届いたゲームで、一時停止と同じように台"
                      "を止めます。"},
    {"目標に届く確率", "今の持ち玉と設定から、残り時間のうちに予算を失うより先に目標に届く確率で、大当"
                       "たり回数の確率から正確に計算します。"},
    {"予算を失う確率", "今の持ち玉と設定から、残り時間のうちに目標に届くより先に予算を失う確率です。"},
    {"時間内にどちらもない確率", "残り時間を打ち終えても、予算を失わず目標にも届かない確率です。"},
    {"終わるまでのゲーム数", "予算を失うか、目標に届くか、残り時間が尽きるまでに打つゲーム数の平均で"
                             "す。"},
};

// The sentence in lines of about `columns` characters, broken after a comma
// where one comes late enough and anywhere past the limit: Qt draws a plain
// tooltip on one line, wider than the window, and wraps a rich one at every
// character of Japanese text.
QString wrapped(const QString& text, qsizetype columns) {
    QString out;
    qsizetype line = 0;
    for (const QChar c : text) {
        out += c;
        ++line;
        const bool comma = c == QChar(0x3001); // 、
        if ((comma && line >= columns / 2) || line >= columns) {
            out += QLatin1Char('\n');
            line = 0;
        }
    }
    return out.endsWith(QLatin1Char('\n')) ? out.chopped(1) : out;
}

void explain(QWidget& figure, const QString& text) {
    figure.setToolTip(wrapped(text, 30));
    figure.setWhatsThis(text);
    if (figure.accessibleDescription().isEmpty()) {
        figure.setAccessibleDescription(text);
    }
}

} // namespace

QString explanationTip(const QString& figure) {
    return wrapped(explanationOf(figure), 30);
}

QString explanationOf(const QString& figure) {
    for (const Explanation& row : kExplanations) {
        if (figure == QString::fromUtf8(row.figure)) {
            return QString::fromUtf8(row.text);
        }
    }
    return {};
}

void explainFigures(QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        QString text = explanationOf(widget->objectName());
        auto* label = qobject_cast<QLabel*>(widget);
        if (text.isEmpty() && label != nullptr) {
            // A caption, or a value described by its caption.
            text = explanationOf(label->text());
            if (text.isEmpty()) {
                text = explanationOf(label->accessibleDescription());
            }
        }
        if (text.isEmpty()) {
            continue;
        }
        explain(*widget, text);
        if (label != nullptr && label->buddy() != nullptr) {
            explain(*label->buddy(), text);
        }
    }
}

void offerWhatsThis(QWidget& window) {
    auto* whatsThis = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), &window);
    QObject::connect(whatsThis, &QShortcut::activated, &window,
                     [] { QWhatsThis::enterWhatsThisMode(); });
}

} // namespace karamerio
