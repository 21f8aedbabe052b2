#include "app/Application.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// Tests of the screens run on Qt's offscreen platform, with the program's
// own style and fonts.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kelumo::setUpApplication(application);
    return RUN_ALL_TESTS();
}
