#pragma once

#include <QtCore/QObject>

#include <string>

namespace kelumo {

// The visible screens with their named controls, texts and places on the
// page, as JSON, for a page or a test that cannot read the canvas: the
// program's kelumoScreens() (contract.js). Nothing can be changed through
// it.
class PageScreensView final : public QObject
{
public:
    explicit PageScreensView(QObject *parent);
    ~PageScreensView() override;

    // The view; no screens while there is none.
    static std::string visibleScreens();

private:
    static inline PageScreensView *s_view = nullptr;
};

} // namespace kelumo
