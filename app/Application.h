#pragma once

class QApplication;

namespace kelumo {

// Chooses the window system before the application object exists: under
// Wayland the program runs through XWayland, where windows can be centred
// and kept out of the taskbar.
void chooseWindowSystem();

// The program's identity, style and fonts.
void setUpApplication(QApplication &application);

} // namespace kelumo
