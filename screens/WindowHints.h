#pragma once

#include <QtCore/Qt>

#include <functional>

class QWidget;

namespace kelumo {

// Window flags of every screen: no border, no title bar, no system menu.
Qt::WindowFlags windowFlagsForScreens();

// Keeps a shown window out of the taskbar and the pager. Qt has no portable
// call for it; the window system's own hint is set on every show.
void keepOutOfTaskbar(QWidget &window);

// Calls `lost` once the window's native window is destroyed by another
// program (a window manager, a tool); Qt's own destruction of it is no loss.
void watchForLoss(QWidget &window, std::function<void()> lost);

// Makes the design's font, or the nearest one, available before the first
// text is laid out: on Windows from the fonts built into the program where
// the system has none that writes Arabic under the design's name.
void installPlatformFonts();

} // namespace kelumo
