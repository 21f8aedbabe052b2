#pragma once

class QString;
class QWidget;

namespace kelumo {

// Presents the program's widgets to assistive technology: the clickable
// labels as buttons with a press action, the other labels as static text,
// the screens as windows that hold their shown controls only.
void installAccessibility();

// Says a line to the pupil's screen reader once, politely, on behalf of
// the screen: a verdict with its grade, the next question. Each call is
// heard, also the same line twice in a row. The platform says it where it
// can (Platform::announce); elsewhere the line is a notification that
// appears on the screen and is gone again, which is what a screen reader
// hears from bridges without announcements of their own. The line is
// said in its spoken form (spokenText).
void announce(QWidget &screen, const QString &text);

// A shown text with a blank wherever a number touches a word, as in the
// true-or-false statement ("=3100فإن25×1.24"), so that the two are read
// apart: part of spokenText.
QString readApart(const QString &shown);

// A shown text as a screen reader is to say it: read apart, and each
// decimal point after the word "فاصلة" ("1.683" is "1 فاصلة .683"). A
// point between digits alone is lost on the way to the voice: the speech
// server's symbol rules make "1.683" "1 .683", which the Arabic voice says
// as "1 683" and the English one as "1 dot 683". So the Arabic voice hears
// the word, and the English one, which spells Arabic words, still its dot.
// The desktop's screen readers show in braille the name they speak, with no
// braille text of its own there: braille gets the word too, beside the
// point. The browser can give braille the shown text (aria-braillelabel).
// Applying it twice changes nothing.
QString spokenText(const QString &shown);

// Tells assistive technology that a control of a screen has appeared or
// gone, as its parent's child.
void reportShown(QWidget &control, bool shown);

} // namespace kelumo
