#pragma once

#include <QtCore/QObject>
#include <QtCore/QRect>

#include <string>

class QKeyEvent;
class QLineEdit;

namespace kelumo {

// The page's text field (PageTextField.js). While a one-line box has the
// keyboard in the active screen, the field lies over it and has the page's
// keyboard focus; otherwise the canvas has it. Qt's own input method for
// touch screens is not used: it took a word as its last character, typed
// Ctrl+A as "a" and gave the focus to the page's body after each answer.
class PageTextField final : public QObject
{
public:
    explicit PageTextField(QObject *parent);

    // The page's focus back where the program keeps it: on the field while
    // it lies over the box, on the canvas otherwise.
    void focusBack();

    // Text that came to the field, for the focused box: the composition as
    // it grows, or text to take. Called by the field.
    static void text(const std::string &preedit, const std::string &commit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QLineEdit *focusedBox();
    static bool commandAsText(QObject &receiver, const QKeyEvent &key);
    void follow();

    QRect m_place;
};

} // namespace kelumo
