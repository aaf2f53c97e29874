#pragma once

#include <QFont>
#include <QString>

namespace karamerio {

// The faces the windows are laid out for. They are rarely installed on Linux,
// so installFontSubstitutions() maps each to an installed Japanese face of
// the same kind before any widget is created (a font that has been looked up
// once keeps the family it found).
inline const QString kGothicMono = QStringLiteral("ＭＳ ゴシック"); // monospaced gothic
inline const QString kMincho = QStringLiteral("ＭＳ 明朝");
inline const QString kGothic = QStringLiteral("標準ゴシック");

void installFontSubstitutions();

// A font of one of the faces above at a point size, regular weight.
QFont regularFont(const QString& face, qreal pointSize);

} // namespace karamerio
