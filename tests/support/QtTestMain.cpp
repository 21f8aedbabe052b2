#include "app/Application.h"
#include "support/Patience.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// Tests of the screens run on Qt's offscreen platform, with the program's
// own style and fonts.
namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says for every shown window that it cannot raise
// it; that says nothing about the program.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    qtHandler = qInstallMessageHandler(quietHandler);
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The deadline counts from the start, not from the first wait.
    kelumo::testing::patience();
    QApplication application(argc, argv);
    kelumo::setUpApplication(application);
    return RUN_ALL_TESTS();
}
