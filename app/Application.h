#pragma once

class QApplication;

namespace kelumo {

// Chooses the window system before the application object exists: on a
// desktop with an X display, Wayland ones included (XWayland), the program
// runs on X11, where windows can be centred and kept out of the taskbar.
// Until windowSystemOpened(), Qt's messages are held back, and if Qt finds
// no window system to open, one line on standard error says what the
// program needs and which display it tried, and it ends with status 1.
void chooseWindowSystem();
void windowSystemOpened();

// The program's identity, style, fonts and Qt's texts in Arabic.
void setUpApplication(QApplication &application);

// Loads Qt's Arabic catalogue; false where none is found.
bool installQtTexts(QApplication &application);

} // namespace kelumo
