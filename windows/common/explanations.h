#pragma once

#include <QString>

class QWidget;

namespace karamerio {

// What a figure the windows show means and how it is computed, in one
// Japanese sentence; empty for a figure no row explains. `figure` is a
// widget's object name or a caption ("総回転数", "収支の期待値").
QString explanationOf(const QString& figure);
// The same in the short lines of a tooltip.
QString explanationTip(const QString& figure);

// Gives every figure under `root` its explanation as a tooltip (in short
// lines) and a What's This text, and as the accessible description where it has none: a figure
// found by its object name, its caption, the caption that describes it, or
// as the buddy of its caption. Nothing shows until the pointer rests on it.
void explainFigures(QWidget& root);

// Shift+F1 in `window` asks what a figure is: the next click on one shows
// its What's This text.
void offerWhatsThis(QWidget& window);

} // namespace karamerio
