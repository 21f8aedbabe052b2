#include "ScreenTesting.h"

#include "screens/Shape.h"

#include <QtGui/QImage>
#include <QtGui/QScreen>

#include <cmath>

namespace kelumo::testing {
namespace {

// Runs on whatever display the test is started with: the plain offscreen
// desktop, or the large, laptop and netbook desktops at device scales 1,
// 1.5 and 2 that CTest sets up.
class Display : public ShellTest
{
protected:
    void openAll()
    {
        openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
        click(clickable(ScreenId::Form2, "Label7"));
        openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
        click(clickable(ScreenId::Form4, "Label7"));
        random.push({0.5});
        openFromMenu(ScreenId::Form3, numbersFor(1, 23, 45));
    }
    std::vector<Screen *> all() const
    {
        std::vector<Screen *> found;
        for (ScreenId id : {ScreenId::Form1, ScreenId::Form5, ScreenId::Form2, ScreenId::Form4, ScreenId::Form3})
            found.push_back(screen(id));
        return found;
    }
};

TEST_F(Display, EveryScreenIsWhollyVisibleAndCentred)
{
    openAll();
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    for (Screen *s : all()) {
        SCOPED_TRACE(s->objectName().toStdString());
        const double scale = s->designScale();
        EXPECT_GT(scale, 0.0);
        EXPECT_LE(scale, 1.0);
        EXPECT_TRUE(desktop.contains(s->frameGeometry())) << "the whole screen is visible";
        EXPECT_LE((s->frameGeometry().center() - desktop.center()).manhattanLength(), 2);
        if (scale < 1.0) {
            // As large as the desktop allows, in the design's proportions.
            EXPECT_TRUE(std::abs(s->width() - desktop.width()) <= 1 || std::abs(s->height() - desktop.height()) <= 1);
        }
        const double designRatio = s->objectName() == QLatin1String("Form1") ? 6270.0 / 6870.0 : 12000.0 / 9000.0;
        EXPECT_NEAR(double(s->width()) / s->height(), designRatio, 0.01);
        for (Label *label : s->findChildren<Label *>())
            EXPECT_TRUE(s->rect().contains(label->geometry())) << label->objectName().toStdString();
    }
}

TEST_F(Display, ScaleIsChosenOnceWhenTheScreenFirstOpens)
{
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    const QSize size = menu->size();
    const double scale = menu->designScale();
    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    click(clickable(ScreenId::Form2, "Label7"));
    EXPECT_EQ(menu->size(), size);
    EXPECT_EQ(menu->designScale(), scale);
    EXPECT_EQ(screen(ScreenId::Form2)->designScale(), scale) << "screens of one design size share a scale";
}

// The windows are drawn at the device's own resolution, so text and shapes
// are as sharp as the display allows, and the ovals' border keeps its share.
TEST_F(Display, DrawsAtTheDevicesResolution)
{
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    const QImage image = menu->grab().toImage();
    const qreal ratio = menu->devicePixelRatioF();
    EXPECT_EQ(ratio, QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_EQ(image.size(), (QSizeF(menu->size()) * ratio).toSize());

    const auto *oval = menu->findChild<Shape *>(QStringLiteral("Shape2"));
    const int y = int((oval->y() + oval->height() / 2) * ratio);
    int border = 0;
    for (int x = int(oval->x() * ratio); x < int((oval->x() + oval->width() / 2) * ratio); ++x) {
        const QRgb p = image.pixel(x, y);
        if (std::abs(qRed(p) - 0xFF) + std::abs(qGreen(p) - 0xC0) + std::abs(qBlue(p) - 0x80) <= 60)
            ++border;
        else if (border > 0)
            break;
    }
    EXPECT_NEAR(border, 6 * menu->designScale() * ratio, 1.5);
}

} // namespace
} // namespace kelumo::testing
