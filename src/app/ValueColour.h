#pragma once
// Values (the description pane, the properties and the figures of the
// dialogs) are drawn in navy; on a dark background navy cannot be read, so
// there they take a lighter blue of the same hue.
#include <QColor>
#include <QPalette>

class QWidget;

// Navy, or the blue nearest to it that keeps a contrast of 4.5 : 1 on background.
QColor ValueColour(const QColor& background);

// Draws the widget's text (the role given) in the value colour of the
// background it is drawn on, and again whenever its palette changes.
void ShowAsValue(QWidget* widget, QPalette::ColorRole textRole = QPalette::WindowText);
