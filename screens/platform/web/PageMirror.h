#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <string>

class QAccessibleEvent;
class QWidget;

namespace kelumo {

class PageTextField;

// What assistive technology finds of the program in the page
// (PageMirror.js): each visible screen a tool bar named by its title, its
// shown controls in reading order as Qt's accessibility presents them
// (Accessibility.h): texts, buttons, the answer box, each with its name,
// the text it shows and its description. The answer box's node is the
// page's text field. Qt for the browser has no
// bridge of its own; the mirror is its bridge, told of every change by Qt's
// accessibility events, and made again once after each burst of them.
class PageMirror final : public QObject
{
public:
    PageMirror(QObject *parent, PageTextField &field);
    ~PageMirror() override;

    // Says a line politely.
    static void say(const QString &text);

    // A press on a control's node, or the focus given to it, by its
    // screen's and its own object names. Called by the mirror.
    static void press(const std::string &screen, const std::string &control);
    static void focus(const std::string &screen, const std::string &control);

private:
    static void updated(QAccessibleEvent *event);
    static QWidget *controlOf(const std::string &screen, const std::string &control);
    void changed();
    void show();

    static inline PageMirror *s_mirror = nullptr;
    PageTextField &m_field;
    // Each shown control by its screen's and its own object names.
    QHash<QString, QPointer<QWidget>> m_controls;
    std::string m_shown;
    bool m_pending = false;
};

} // namespace kelumo
