#pragma once

class QWidget;

namespace kelumo {

// Presents the clickable labels to assistive technology as buttons with a
// press action.
void installAccessibility();

// Tells assistive technology that a line has appeared that the pupil should hear.
void announce(QWidget *line);

} // namespace kelumo
