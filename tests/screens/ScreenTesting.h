#pragma once

#include "app/ScreenManager.h"
#include "screens/Form1.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form4.h"
#include "screens/Form5.h"
#include "screens/Label.h"
#include "support/ScriptedRandom.h"

#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace kelumo::testing {

inline QString qs(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A menu entry's text, without its shortcut, is written in Arabic letters
// and holds no Latin one.
inline bool readsArabic(const QString &entry)
{
    const QString text = entry.section(QLatin1Char('\t'), 0, 0);
    bool arabic = false;
    for (QChar c : text) {
        if (c.isLetter() && c.script() == QChar::Script_Latin)
            return false;
        arabic = arabic || c.script() == QChar::Script_Arabic;
    }
    return arabic;
}

// A key as the pupil presses it: through the window, so that the screen's
// key preview sees it before the focused control.
inline void press(QWidget *screen, Qt::Key key)
{
    QTest::keyClick(screen->windowHandle(), key);
}

inline void type(QWidget *screen, const char *ascii)
{
    for (const char *c = ascii; *c; ++c)
        QTest::keyClick(screen->windowHandle(), *c);
}

// Characters that no key of a Latin keyboard types, as an Arabic keyboard
// types them: a key each, which carries its character.
inline void type(QWidget *screen, const QString &text)
{
    for (QChar c : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, int(c.unicode()), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(screen->windowHandle(), &key);
        }
    }
}

// Where a widget's centre is on the desktop.
inline QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Lets deferred deletions and queued signals run.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The running program with a scripted random source; the splash's timer is
// fired through its handler unless a test lets it run.
class ShellTest : public ::testing::Test
{
protected:
    ScriptedRandom random;
    ScreenManager screens{random};
    QSignalSpy finished{&screens, &ScreenManager::finished};

    Screen *screen(ScreenId id) const { return screens.screen(id); }
    Label *label(ScreenId id, const char *name) const { return screens.screen(id)->label(name); }
    ClickableLabel *clickable(ScreenId id, const char *name) const
    {
        return screens.screen(id)->clickableLabel(name);
    }

    void toMenu();
    // Opens an exercise from the menu; its first question is the one scripted.
    void openFromMenu(ScreenId exercise, std::vector<double> numbers);

    void TearDown() override { settle(); }
};

inline const char *menuEntryFor(ScreenId exercise)
{
    switch (exercise) {
    case ScreenId::Form2: return "Label2";
    case ScreenId::Form4: return "Label3";
    case ScreenId::Form3: return "Label4";
    default: return nullptr;
    }
}

// The label of an exercise that takes the pupil home to the menu.
inline const char *homeLabelOf(ScreenId exercise)
{
    return exercise == ScreenId::Form3 ? "Label11" : "Label7";
}

// Counts the mouse presses, double clicks and releases that reach the
// widgets of one window.
class MouseSpy : public QObject
{
public:
    explicit MouseSpy(const QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            || type == QEvent::MouseButtonRelease) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == m_window)
                ++m_count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget *m_window;
    int m_count = 0;
};

inline void ShellTest::toMenu()
{
    screens.start();
    screens.form<Form1>(ScreenId::Form1)->timer1Timer();
}

inline void ShellTest::openFromMenu(ScreenId exercise, std::vector<double> numbers)
{
    if (!screen(ScreenId::Form5))
        toMenu();
    random.push(std::move(numbers));
    click(clickable(ScreenId::Form5, menuEntryFor(exercise)));
}

} // namespace kelumo::testing
