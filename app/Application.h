#pragma once

class QApplication;

namespace kelumo {

// Chooses the window system before the application object exists: on a
// desktop with an X display, Wayland ones included (XWayland), the program
// runs on X11, where windows can be centred and kept out of the taskbar.
// Until windowSystemOpened(), Qt's messages are held back. If Qt finds no
// window system to open, the program's one line on standard error says what
// it needs and what it tried (in the platform's words), Qt's own reason
// follows (its qt.qpa messages and its fatal message; every message when
// QT_DEBUG_PLUGINS or QT_LOGGING_RULES is set), and it ends with status 1.
void chooseWindowSystem();
void windowSystemOpened();

// The program's identity, style and fonts.
void setUpApplication(QApplication &application);

} // namespace kelumo
