#include "screens/ScreenTesting.h"
#include "screens/platform/Platform.h"
#include "support/ScreenReaderListening.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

// What of the screens' accessibility events goes on to Qt's bridge to
// AT-SPI: the platform's handler stands before the bridge, installed as the
// program installs it once the window system is open, and a recorder of the
// test's stands in for the bridge behind it. On Qt's offscreen platform.

namespace kelumo::testing {
namespace {

struct Passed
{
    QObject *object;
    QAccessible::Event type;
};

std::vector<Passed> *passed = nullptr;

void bridge(QAccessibleEvent *event)
{
    if (passed)
        passed->push_back({event->object(), event->type()});
}

class ToTheBridge : public ShellTest
{
protected:
    std::vector<Passed> events;
    std::optional<ScreenReaderListening> listening;

    void SetUp() override
    {
        passed = &events;
        listening.emplace(bridge);
        Platform::windowSystemOpened();
        ASSERT_TRUE(QAccessible::isActive());
    }
    void TearDown() override
    {
        listening.reset();
        passed = nullptr;
        ShellTest::TearDown();
    }

    long count(const QObject *object, QAccessible::Event type) const
    {
        return std::count_if(events.begin(), events.end(),
                             [&](const Passed &e) { return e.object == object && e.type == type; });
    }
    long renames(const QObject *object) const
    {
        return count(object, QAccessible::NameChanged) + count(object, QAccessible::DescriptionChanged);
    }
};

// The next question renames the product-choice buttons: the focused
// button's renames are held back, its other events and the other buttons'
// renames go on.
TEST_F(ToTheBridge, HoldsBackTheRenamesOfTheFocusedControl)
{
    openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
    auto *form = screens.form<Form4>(ScreenId::Form4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->focusWidget() == form->command(0) && form->command(0)->hasFocus(); }, 2000))
        << "the first button never had the focus";
    events.clear();
    random.push(numbersFor(1, 12, 34));
    form->timer1Timer();
    for (int i = 0; i < 3; ++i) {
        const QObject *button = form->command(i);
        SCOPED_TRACE(button->objectName().toStdString());
        if (i == 0)
            EXPECT_EQ(renames(button), 0) << "the focused button's renames reached the bridge";
        else
            EXPECT_GT(count(button, QAccessible::NameChanged), 0) << "a button without the focus was renamed unheard";
    }
    // The focus moves on: the button's focus event goes on.
    events.clear();
    form->command(1)->setFocus(Qt::TabFocusReason);
    EXPECT_GT(count(form->command(1), QAccessible::Focus), 0);
}

// A screen not yet shown gets its question and its texts before it shows:
// none of its renames go on, the screen's showing does.
TEST_F(ToTheBridge, HoldsBackTheRenamesOfAScreenNotYetShown)
{
    toMenu();
    events.clear();
    openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
    auto *form = screens.form<Form4>(ScreenId::Form4);
    ASSERT_TRUE(form->isVisible());
    const QList<QWidget *> controls = form->findChildren<QWidget *>();
    const long renamed = std::count_if(controls.begin(), controls.end(), [&](const QWidget *w) { return renames(w) > 0; });
    EXPECT_EQ(renamed, 0) << "renames of the screen made before it showed reached the bridge";
    EXPECT_GT(count(form, QAccessible::ObjectShow), 0);
}

} // namespace
} // namespace kelumo::testing
