#pragma once

#include <QtGui/QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace kelumo::testing {

// As if a screen reader were listening, for as long as it lives: Qt passes
// accessibility events on only then, here to `handler`. For tests that link
// Qt6::GuiPrivate.
class ScreenReaderListening
{
public:
    explicit ScreenReaderListening(QAccessible::UpdateHandler handler)
    {
        QAccessible::installUpdateHandler(handler);
        platformAccessibility()->setActive(true);
    }
    ~ScreenReaderListening()
    {
        QAccessible::installUpdateHandler(nullptr);
        platformAccessibility()->setActive(false);
    }
    ScreenReaderListening(const ScreenReaderListening &) = delete;
    ScreenReaderListening &operator=(const ScreenReaderListening &) = delete;

    static QPlatformAccessibility *platformAccessibility()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
};

} // namespace kelumo::testing
