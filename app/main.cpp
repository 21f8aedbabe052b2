#include "app/Application.h"
#include "app/ScreenManager.h"
#include "drill/RandomSource.h"
#include "screens/platform/Platform.h"

#include <QtWidgets/QApplication>

int main(int, char *argv[])
{
    // The program takes no command line: Qt is handed only the program's
    // name, so none of its own options take effect.
    static char *qtArgv[] = {argv[0], nullptr};
    static int qtArgc = 1;

    kelumo::chooseWindowSystem();
    QApplication application(qtArgc, qtArgv);
    kelumo::windowSystemOpened();
    kelumo::setUpApplication(application);

    kelumo::ClockSeededRandom random;
    kelumo::ScreenManager screens(random);
    QObject::connect(&screens, &kelumo::ScreenManager::finished, &application, &kelumo::Platform::runEnded,
                     Qt::QueuedConnection);
    screens.start();
    return application.exec();
}
