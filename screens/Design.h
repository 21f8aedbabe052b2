#pragma once

#include <QtCore/QRect>
#include <QtGui/QRgb>

namespace kelumo {

// The design is laid out in twips: 1440 to the inch, 15 to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

// Twips to pixels at a design scale (1 keeps 15 twips to a pixel).
int twipsToPixels(int twips, double scale = 1.0);
QRect twipsToPixels(int left, int top, int width, int height, double scale = 1.0);

enum class Kind {
    Label,          // text only
    ClickableLabel, // text that reacts to a click
    TextBox,
    Button,
    Panel,          // filled rectangle, no border, drawn by its screen
    Oval,           // oval with a 6-pixel border and an opaque interior
};

enum class Align { Left, Centre, Right };

// One control of a screen, as the design gives it. Colour is the text colour
// of labels, text boxes' text, buttons' background, a panel's fill and an
// oval's border.
struct Control
{
    Kind kind;
    const char *name;
    int left, top, width, height; // twips
    const char *caption;          // UTF-8
    QRgb colour;
    double points;
    Align align;
    bool rightToLeft;
};

struct WindowDesign
{
    const char *title; // UTF-8; what assistive technology calls the window
    int width, height; // twips
    QRgb background;
    bool rightToLeft;
};

} // namespace kelumo
