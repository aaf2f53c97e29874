#pragma once

#include <QList>
#include <QRgb>

#include <array>

namespace karamerio::artwork {

// The twelve colours of the two face pictures. The faces are stored with a
// 256-entry colour table: these twelve first, black for the rest.
inline constexpr QRgb kBlack = qRgb(0, 0, 0);
inline constexpr QRgb kWhite = qRgb(255, 255, 255);
inline constexpr QRgb kLightGrey = qRgb(192, 192, 192);
inline constexpr QRgb kDarkGrey = qRgb(128, 128, 128);
inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kDarkRed = qRgb(128, 0, 0);
inline constexpr QRgb kYellow = qRgb(255, 255, 0);
inline constexpr QRgb kTeal = qRgb(0, 128, 128);
inline constexpr QRgb kNavy = qRgb(0, 0, 128);
inline constexpr QRgb kBlue = qRgb(0, 0, 255);
inline constexpr QRgb kMagenta = qRgb(255, 0, 255);
inline constexpr QRgb kLightBlue = qRgb(5, 131, 255);

inline constexpr std::array<QRgb, 12> kFaceColours = {
    kBlack,  kWhite, kLightGrey, kDarkGrey, kRed,     kDarkRed,
    kYellow, kTeal,  kNavy,      kBlue,     kMagenta, kLightBlue,
};

// The icon's sixteen colours, the classic set.
inline constexpr std::array<QRgb, 16> kIconColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
inline constexpr QRgb kCyan = qRgb(0, 255, 255);

// The colour table of a face: the twelve colours, then black up to 256.
inline QList<QRgb> faceColourTable() {
    QList<QRgb> table(kFaceColours.begin(), kFaceColours.end());
    table.resize(256, kBlack);
    return table;
}

// The colour table of the icon: its sixteen colours.
inline QList<QRgb> iconColourTable() {
    return {kIconColours.begin(), kIconColours.end()};
}

} // namespace karamerio::artwork
