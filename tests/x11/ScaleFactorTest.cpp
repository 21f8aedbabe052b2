#include "XTesting.h"
#include "app/Application.h"
#include "screens/Form1.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form4.h"
#include "screens/Form5.h"
#include "support/ScriptedRandom.h"

#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// Every screen under the scale factor the environment forces on Qt
// (QT_SCALE_FACTOR, set by CTest for each run), started as the program
// starts: the pixels the X server holds for its window are those the
// screen draws of itself. At a factor of 1 and more Qt scales the drawing,
// and the screen's own picture of itself is taken at the window's pixel
// ratio; below 1, where Qt's painter would not scale, the screen draws
// itself at a pixel ratio of 1, at its own scale times the factor.

namespace kelumo {
namespace {

using testing::numbersFor;
using testing::patience;
using testing::ScriptedRandom;

// The window's pixels as the X server holds them.
QImage serverPixels(QWidget &screen)
{
    xcb_connection_t *x = testing::connection();
    const auto window = static_cast<xcb_window_t>(screen.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr), &std::free);
    if (!geometry)
        return {};
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr),
        &std::free);
    if (!image || image->depth != 24)
        return {};
    // 32 bits a pixel, as the X server keeps a 24-bit window.
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, QImage::Format_RGB32).copy();
}

// A screen of each kind, showing the same thing each time it is made.
struct Case
{
    const char *name;
    std::function<std::unique_ptr<Screen>(ScriptedRandom &, double scale)> make;
};

template <typename Exercise>
std::unique_ptr<Screen> exercise(ScriptedRandom &random, double scale, std::vector<double> extra = {})
{
    random.push(numbersFor(1, 23, 45));
    random.push(extra);
    auto screen = std::make_unique<Exercise>(random, scale);
    screen->load();
    return screen;
}

const Case kCases[] = {
    {"splash", [](ScriptedRandom &, double scale) { return std::unique_ptr<Screen>(new Form1(scale)); }},
    {"menu", [](ScriptedRandom &, double scale) { return std::unique_ptr<Screen>(new Form5(scale)); }},
    {"decimal point", [](ScriptedRandom &random, double scale) { return exercise<Form2>(random, scale); }},
    {"true or false", [](ScriptedRandom &random, double scale) { return exercise<Form3>(random, scale, {0.5}); }},
    {"product choice", [](ScriptedRandom &random, double scale) { return exercise<Form4>(random, scale); }},
};

TEST(ScaleFactor, EveryScreenIsDrawnWhole)
{
    const double factor = qEnvironmentVariable("KELUMO_FORCED_SCALE").toDouble();
    ASSERT_GT(factor, 0) << "KELUMO_FORCED_SCALE names the factor CTest forced";
    for (const Case &kind : kCases) {
        SCOPED_TRACE(kind.name);
        ScriptedRandom random;
        std::unique_ptr<Screen> screen = kind.make(random, Screen::kFitToDesktop);
        screen->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), patience()));
        ASSERT_TRUE(testing::settled());
        const double ratio = screen->devicePixelRatioF();
        QImage drawn;
        if (ratio >= 1) {
            drawn = screen->grab().toImage();
        } else {
            std::unique_ptr<Screen> twin = kind.make(random, screen->designScale() * ratio);
            drawn = QImage(twin->size(), QImage::Format_RGB32);
            twin->render(&drawn);
        }
        QImage shown;
        // The server may take a moment over the first frame.
        const bool same = QTest::qWaitFor(
            [&] {
                shown = serverPixels(*screen);
                return shown == drawn.convertToFormat(QImage::Format_RGB32);
            },
            patience());
        EXPECT_TRUE(same) << "the window shows " << shown.width() << 'x' << shown.height()
                          << " pixels other than the " << drawn.width() << 'x' << drawn.height()
                          << " the screen draws, at a pixel ratio of " << ratio;
        if (!same) {
            const QString folder = qEnvironmentVariable("KELUMO_FAILED_PICTURES");
            if (!folder.isEmpty()) {
                shown.save(folder + QStringLiteral("/%1-%2-shown.png").arg(QString::fromLatin1(kind.name)).arg(factor));
                drawn.save(folder + QStringLiteral("/%1-%2-drawn.png").arg(QString::fromLatin1(kind.name)).arg(factor));
            }
        }
        screen->hideForGood();
    }
}

} // namespace
} // namespace kelumo

// Started as the program starts, the platform's choices before the
// application object included.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelumo::chooseWindowSystem();
    QApplication application(argc, argv);
    kelumo::setUpApplication(application);
    kelumo::windowSystemOpened();
    // A text box's cursor stays drawn, so that two pictures of it agree.
    QApplication::setCursorFlashTime(0);
    kelumo::testing::patience();
    return RUN_ALL_TESTS();
}
