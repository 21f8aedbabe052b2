/*
 * Builds a splash screen from two constant tables and times its handover to the menu. The
 * constructor sets the timer up but does not start it; the callback given to
 * Platform::whenFirstOnScreen does, with whatever is left of the 3000 ms. When the time is up,
 * timer1Timer emits menuDue, stops the timer and reports the first screen as over.
 */
#include "screens/Form1.h"

#include "screens/platform/Platform.h"

#include <algorithm>

namespace kelumo {

namespace {

constexpr WindowDesign kWindow = {"Kelumo", 6270, 6870, 0x400000, false};

// Shape1 spans 1080 to 4095 from the top and Label2 to Label4 lie inside that band, so moving the
// panel means moving them too.
constexpr Control kControls[] = {
    // kind, name, left, top, width, height, caption, colour, points, alignment, right to left
    {Kind::Label, "Label1", 660, 240, 4965, 645, "من إعداد فريق Kelumo", 0x00FF00, 27.75, Align::Centre, true},
    {Kind::Panel, "Shape1", 600, 1080, 5175, 3015, "", 0x000000, 0, Align::Centre, false},
    {Kind::Label, "Label2", 1125, 1200, 4035, 645, "Kelumo", 0xFFFFFF, 27.75, Align::Centre, true},
    {Kind::Label, "Label3", 1005, 1920, 4395, 645, "للصف السادس الابتدائي", 0xFF80FF, 27.75, Align::Centre, true},
    {Kind::Label, "Label4", 1200, 2760, 3885, 645, "الفصل الدراسي الأول", 0xC0FFFF, 27.75, Align::Centre, true},
    {Kind::Label, "Label5", 195, 4200, 5655, 645, "© 2026 فريق Kelumo", 0xFFC0C0, 27.75, Align::Centre, true},
    {Kind::Label, "Label7", 1575, 4920, 3135, 270, "يعمل دون اتصال بالإنترنت ولا يحفظ شيئًا", 0xFFC080, 11.25, Align::Left, false},
    {Kind::Label, "Label8", 165, 5280, 5940, 270, "برنامج حر بترخيص MIT", 0xFFC080, 11.25, Align::Left, false},
    {Kind::Label, "Label6", 2055, 5640, 2160, 270, "الإصدار 1.00", 0xFFC080, 11.25, Align::Left, true},
    {Kind::Label, "Label9", 3480, 6000, 2205, 270, "للمراسلة بالبريد الالكتروني : ", 0xFFC080, 11.25, Align::Left, true},
    {Kind::Label, "Label10", 840, 6000, 2400, 270, "لا يوجد", 0xFFC080, 11.25, Align::Left, true},
    {Kind::Label, "Label11", 3480, 6360, 1515, 270, "الموقع الالكتروني : ", 0xFFC080, 11.25, Align::Left, true},
    {Kind::Label, "Label12", 960, 6360, 2295, 270, "لا يوجد", 0xFFC080, 11.25, Align::Left, true},
};

} // namespace

const WindowDesign &Form1::windowDesign()
{
    return kWindow;
}

std::span<const Control> Form1::controls()
{
    return kControls;
}

Form1::Form1(double scale)
    : Screen(kWindow, kControls, scale)
{
    setObjectName(QStringLiteral("Form1"));
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(kSplashMilliseconds);
    // Qt's default coarse timer may be off by 5 percent, which is 150 ms here.
    m_timer1.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, &Form1::timer1Timer);
    // The splash's 3000 ms are counted from when the pupil can see it.
    Platform::whenFirstOnScreen(*this, [this](std::chrono::milliseconds seen) {
        // With 400 ms already seen, the timer runs for 2600 ms. With more than 3000 ms seen the
        // difference is negative, and max() turns it into 0, which fires as soon as the event loop
        // allows. start() also stores the shortened time as the timer's interval.
        m_timer1.start(std::max(std::chrono::milliseconds(0), m_timer1.intervalAsDuration() - seen));
    });
}

void Form1::timer1Timer()
{
    emit menuDue();
    // The timer is not single-shot: left running, it would emit menuDue again after each further
    // interval.
    m_timer1.stop();
    Platform::firstScreenOver(*this);
}

} // namespace kelumo
