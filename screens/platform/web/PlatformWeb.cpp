#include "screens/platform/Platform.h"

#include "screens/platform/BuiltInFonts.h"
#include "screens/platform/web/FirstFrameWatch.h"
#include "screens/platform/web/PageMirror.h"
#include "screens/platform/web/PageScreensView.h"
#include "screens/platform/web/PageTextField.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>
#include <utility>

// contract.js
extern "C" {
void kelumo_run_ended();
}

// The program in a browser page (packaging/web/index.html): the page shows
// the progress until the first frame, and a line of its own once the run
// has ended. The helpers beside this file each keep one of the page's
// parts, with their JavaScript beside them; the names the page, the program
// and the tests share are those of contract.js.

namespace kelumo {

void Platform::chooseWindowSystem()
{
    // The page's text field takes the text; Qt's input method for touch
    // screens stays out (none of that name exists).
    qputenv("QT_IM_MODULE", "none");
}

double Platform::environmentScale()
{
    // The page's own scale is the browser's, which Qt follows.
    return 1.0;
}

void Platform::windowSystemOpened()
{
    new FirstFrameWatch(qApp);
    // The mirror names the page's text field as the answer box's node.
    auto *field = new PageTextField(qApp);
    new PageMirror(qApp, *field);
    new PageScreensView(qApp);
}

QString Platform::noWindowSystemLine()
{
    return QStringLiteral("Kelumo found no place in the page to draw its screens on.");
}

Qt::WindowFlags Platform::windowFlags()
{
    // Qt for WebAssembly fills the page with every other top-level window.
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void Platform::keepOutOfTaskbar(QWidget &)
{
    // A page has no taskbar.
}

void Platform::watchForLoss(QWidget &, std::function<void()>)
{
    // Nothing outside the program can destroy its windows.
}

bool Platform::repeatsHeldKey(KeyStroke, KeyStroke)
{
    // The browser marks a held key's repeats, and Qt with it.
    return false;
}

QStringList Platform::fontSubstitutes(const QString &, const QStringList &freeSubstitutes)
{
    loadBuiltInFonts();
    return freeSubstitutes;
}

void Platform::whenFirstOnScreen(QWidget &, std::function<void(std::chrono::milliseconds)> shown)
{
    if (const double seen = FirstFrameWatch::splashSeenFor(); seen >= 0) {
        shown(std::chrono::milliseconds(std::llround(seen)));
        return;
    }
    FirstFrameWatch::whenOnScreen([shown = std::move(shown)] { shown(std::chrono::milliseconds(0)); });
}

void Platform::firstScreenOver(QWidget &)
{
    FirstFrameWatch::splashOver();
}

void Platform::runEnded()
{
    // A page does not end: it is told, and says so in its own words.
    kelumo_run_ended();
}

bool Platform::announce(QWidget &screen, const QString &text)
{
    // Only the screen that shows speaks.
    if (screen.window()->isVisible())
        PageMirror::say(text);
    return true;
}

} // namespace kelumo
