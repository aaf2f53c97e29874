#include "windows/common/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace karamerio {

namespace {

// Installed faces in order of preference; the first that exists is listed
// first, the rest stay as fallbacks for glyphs it lacks.
QStringList installed(const QStringList& preferred) {
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList found;
    for (const QString& family : preferred) {
        if (families.contains(family, Qt::CaseInsensitive)) {
            found << family;
        }
    }
    // Any Japanese face at all is better than a Latin one without kana.
    for (const QString& family : families) {
        if (found.size() >= 4) {
            break;
        }
        if (!found.contains(family, Qt::CaseInsensitive)) {
            found << family;
        }
    }
    return found;
}

} // namespace

void installFontSubstitutions() {
    const QStringList fallbacks = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic"),
                                   QStringLiteral("TakaoGothic"),
                                   QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(
        kGothicMono,
        installed(QStringList{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                              QStringLiteral("TakaoGothic")} +
                  fallbacks));
    QFont::insertSubstitutions(
        kMincho,
        installed(QStringList{QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho"),
                              QStringLiteral("Noto Serif CJK JP"), QStringLiteral("TakaoMincho")} +
                  fallbacks));
    QFont::insertSubstitutions(
        kGothic, installed(QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")} +
                           fallbacks));
}

QFont regularFont(const QString& face, qreal pointSize) {
    QFont font(face);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    font.setBold(false);
    if (face == kGothicMono) {
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

} // namespace karamerio
