#pragma once

class QWidget;

namespace kelumo {

// Presents the program's widgets to assistive technology: the clickable
// labels as buttons with a press action, the other labels as static text.
void installAccessibility();

// Tells assistive technology that a line has appeared that the pupil should hear.
void announce(QWidget *line);

} // namespace kelumo
