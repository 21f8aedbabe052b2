/*
 * Checks the screens against their design tables: the geometry and properties of the controls,
 * then the pixels of a grabbed picture, then the faces and extents of the texts. The Look fixture
 * runs its three tests once for each entry of kDesigns, building a new screen from a new
 * ScriptedRandom every time. The later tests build screens or single labels themselves, because
 * they need scripted numbers, changing captions or a QLabel to compare with. Scripted numbers are
 * handed out in one sequence, so they must be pushed before the screens load, in the order of
 * loading.
 */
#include "ScreenTesting.h"

#include "screens/DesignFont.h"
#include "screens/Shape.h"

#include <QtGui/QFontInfo>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <memory>
#include <set>

namespace kelumo::testing {
namespace {

// Every screen, built from its design at the desktop's scale.
struct Design
{
    const char *name;
    const WindowDesign &window;
    // A span owns nothing: the form's table has to live as long as the tests run.
    std::span<const Control> controls;
    // One signature for all five forms, so that the fixture can build any of them without knowing
    // its type.
    std::unique_ptr<Screen> (*make)(RandomSource &);
};

// For the forms whose constructors take no random source; the unused parameter keeps the signature
// the same as makeExercise's.
template<typename Form>
std::unique_ptr<Screen> makeScreen(RandomSource &)
{
    return std::make_unique<Form>();
}

template<typename Form>
std::unique_ptr<Screen> makeExercise(RandomSource &random)
{
    return std::make_unique<Form>(random);
}

// The names become the suffixes of the test names, so they must be unique and hold only letters,
// digits and underscores. designCaptionIsSeen compares them too, so renaming Form1 here would
// switch off its exceptions there.
const Design kDesigns[] = {
    {"Form1", Form1::windowDesign(), Form1::controls(), makeScreen<Form1>},
    {"Form5", Form5::windowDesign(), Form5::controls(), makeScreen<Form5>},
    {"Form2", Form2::windowDesign(), Form2::controls(), makeExercise<Form2>},
    {"Form4", Form4::windowDesign(), Form4::controls(), makeExercise<Form4>},
    {"Form3", Form3::windowDesign(), Form3::controls(), makeExercise<Form3>},
};

// GoogleTest finds this by argument-dependent lookup and prints the form's name for a parameter,
// where it would otherwise dump the struct's bytes.
void PrintTo(const Design &design, std::ostream *out)
{
    *out << design.name;
}

QRect designRect(const Control &c, double scale)
{
    return twipsToPixels(c.left, c.top, c.width, c.height, scale);
}

// Both kinds are Label widgets, and their boxes follow the text instead of the design's box.
bool isLabel(const Control &c)
{
    return c.kind == Kind::Label || c.kind == Kind::ClickableLabel;
}

// Captions that are replaced before the screen shows, and the lines whose
// texts are the program's own rather than the design's.
bool designCaptionIsSeen(const Design &d, const Control &c)
{
    // These are compared with the caption, not with the control's name. The string_view makes it a
    // comparison of characters; two const char pointers would compare addresses.
    for (const char *replaced : {"Label1", "Label2", "Label3", "عدد الاسئلة", "Kelumo"}) {
        if (std::string_view(c.caption) == replaced)
            return false;
    }
    // Here the control's name counts, and only on Form1: other forms use names such as Label1 and
    // Label5 for controls of their own.
    if (std::string_view(d.name) == "Form1") {
        for (const char *own : {"Label1", "Label5", "Label6", "Label7", "Label8", "Label10", "Label12"}) {
            if (std::string_view(c.name) == own)
                return false;
        }
    }
    return true;
}

class Look : public ::testing::TestWithParam<Design>
{
protected:
    // Declared before the screen, so it is built first, in time for make(random), and destroyed
    // last. It holds no numbers: a draw while the screen is being built would throw.
    ScriptedRandom random;
    std::unique_ptr<Screen> screen = GetParam().make(random);

    double scale() const { return screen->designScale(); }
    // Null when the screen has no direct child of that name, as for a panel. Children of children
    // are not searched.
    QWidget *control(const Control &c) const
    {
        return screen->findChild<QWidget *>(QString::fromLatin1(c.name), Qt::FindDirectChildrenOnly);
    }
    // Where a control stands: a widget's geometry, or the place of a panel
    // the screen paints itself.
    QRect placeOf(const Control &c) const
    {
        if (c.kind == Kind::Panel)
            return designRect(c, scale());
        const QWidget *w = control(c);
        // A missing widget gives a null rectangle, which no screen contains, so the geometry
        // checks fail with a message instead of crashing.
        return w ? w->geometry() : QRect();
    }
    QImage render() const
    {
        QImage image = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image;
    }
};

// The colour at a point given in the screen's own pixels.
QRgb pixelAt(const QImage &image, QPoint p)
{
    // A grabbed picture has physical pixels: at a ratio of 1.5 the point (10, 10) is read at (15,
    // 15). The mask drops the alpha byte, so 0xFF00FFFF compares equal to a design colour of
    // 0x00FFFF.
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(int(p.x() * ratio), int(p.y() * ratio)) & 0xFFFFFF;
}

// The sum of the three channel differences, from 0 for equal colours to 765 between black and
// white.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Counts the physical pixels within a distance of 24, for example 0x08F7F7 against 0x00FFFF (8 + 8
// + 8). Smoothed edges of letters mostly blend further away than that and do not count. The area
// is not clipped, so it has to lie within the picture.
int pixelsNear(const QImage &image, QRect area, QRgb colour)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect physical(int(area.x() * ratio), int(area.y() * ratio), int(area.width() * ratio),
                         int(area.height() * ratio));
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=: a top of 10
    // and a height of 5 cover rows 10 to 14.
    for (int y = physical.top(); y <= physical.bottom(); ++y) {
        for (int x = physical.left(); x <= physical.right(); ++x)
            count += distance(image.pixel(x, y) & 0xFFFFFF, colour) <= 24;
    }
    return count;
}

TEST_P(Look, EveryControlStandsWhereTheDesignPutsIt)
{
    const Design &d = GetParam();
    EXPECT_EQ(screen->size(), QSize(twipsToPixels(d.window.width, scale()), twipsToPixels(d.window.height, scale())));
    EXPECT_EQ(screen->palette().color(QPalette::Window).rgb() & 0xFFFFFF, d.window.background);
    EXPECT_EQ(screen->layoutDirection(), d.window.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    // Starting values that any real index replaces. A highestShape still at -1 means that the
    // screen has no ovals, and the stacking check is left out.
    int lowestLabel = INT_MAX, highestShape = -1;
    // Qt paints sibling widgets in the order of this list, so a higher index lies on top.
    const QObjectList stacking = screen->children();
    for (const Control &c : d.controls) {
        SCOPED_TRACE(c.name);
        const QRect design = designRect(c, scale());
        if (isLabel(c)) {
            const QRect place = placeOf(c);
            EXPECT_EQ(place.y(), design.y());
            // A label is as large as its text, not as its design box, so only the edge or the
            // centre that its alignment holds fast can be compared.
            switch (c.align) {
            case Align::Left: EXPECT_EQ(place.x(), design.x()); break;
            case Align::Right: EXPECT_EQ(place.right(), design.right()); break;
            case Align::Centre:
                // Twice the centres are compared, which avoids halves: x 30 and width 60 give 120,
                // a design of x 10 and width 101 gives 121. A difference of 2 is thus one pixel.
                EXPECT_LE(std::abs(2 * place.x() + place.width() - (2 * design.x() + design.width())), 2);
                break;
            }
        }
        // The screen paints panels itself, so there is no widget to look up.
        if (c.kind == Kind::Panel)
            continue;
        QWidget *w = control(c);
        // Ends the whole test for this screen, not just this control, since the lines below use
        // the pointer.
        ASSERT_NE(w, nullptr);
        if (isLabel(c)) {
            auto *label = qobject_cast<Label *>(w);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
            EXPECT_EQ(label->size(), label->sizeHint()) << "as large as its line";
            EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, c.colour);
            EXPECT_EQ(label->layoutDirection(), c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(label->font().pixelSize(), designFont(c.points, scale()).pixelSize());
            EXPECT_EQ(label->focusPolicy(), c.kind == Kind::ClickableLabel ? Qt::TabFocus : Qt::NoFocus)
                << "the keyboard reaches the clickable labels, a click never gives them the focus";
            // Checked both ways: a clickable label must have the derived type, and a plain one
            // must not.
            EXPECT_EQ(c.kind == Kind::ClickableLabel, qobject_cast<ClickableLabel *>(w) != nullptr);
            lowestLabel = std::min(lowestLabel, int(stacking.indexOf(w)));
        } else {
            EXPECT_EQ(w->geometry(), design);
        }
        switch (c.kind) {
        case Kind::TextBox:
            EXPECT_EQ(w->palette().color(QPalette::Text).rgb() & 0xFFFFFF, c.colour);
            // The alignment carries vertical bits as well; without the mask they would spoil the
            // comparison.
            EXPECT_EQ(static_cast<QLineEdit *>(w)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            break;
        case Kind::Button:
            EXPECT_EQ(w->palette().color(QPalette::Button).rgb() & 0xFFFFFF, c.colour);
            EXPECT_TRUE(w->font().bold());
            break;
        case Kind::Oval: {
            auto *shape = qobject_cast<Shape *>(w);
            ASSERT_NE(shape, nullptr);
            // Clicks on an oval pass through to what lies beneath it.
            EXPECT_TRUE(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
            highestShape = std::max(highestShape, int(stacking.indexOf(w)));
            break;
        }
        default: break;
        }
    }
    if (highestShape >= 0) {
        EXPECT_GT(lowestLabel, highestShape) << "labels lie above the shapes";
    }
}

TEST_P(Look, SeenCaptionsKeepTheirDesignSize)
{
    const Design &d = GetParam();
    const QRect window = screen->rect();
    for (const Control &c : d.controls) {
        SCOPED_TRACE(c.name);
        if (!isLabel(c))
            continue;
        const QRect label = placeOf(c);
        // Stands before the skip below, so labels whose captions are replaced later must fit on
        // the screen too.
        EXPECT_TRUE(window.contains(label)) << "every label stays on the screen";
        if (!designCaptionIsSeen(d, c))
            continue;
        const QRect design = designRect(c, scale());
        // Divided as double, as an integer quotient would lose the fraction. The limits are
        // reciprocal: a design width of 100 allows 80 to 125 pixels.
        const double across = double(label.width()) / design.width();
        const double down = double(label.height()) / design.height();
        EXPECT_GE(across, 0.8);
        EXPECT_LE(across, 1.25);
        EXPECT_GE(down, 0.8);
        EXPECT_LE(down, 1.25);
    }
}

TEST_P(Look, RenderedColoursMatchTheDesign)
{
    const Design &d = GetParam();
    // Until the screen is shown isVisible() is false for its children, and the label checks below
    // would all be skipped.
    screen->show();
    const QImage image = render();
    // Near the bottom left corner, which has to stay free of controls for this check to hold.
    EXPECT_EQ(pixelAt(image, {2, screen->height() - 3}), d.window.background) << "background";
    for (const Control &c : d.controls) {
        SCOPED_TRACE(c.name);
        const QWidget *w = control(c);
        const QRect box = placeOf(c);
        switch (c.kind) {
        case Kind::Label:
        case Kind::ClickableLabel:
            if (w->isVisible()) {
                EXPECT_GE(pixelsNear(image, box, c.colour), 10) << "the text is drawn in its colour";
            }
            break;
        case Kind::Panel:
            EXPECT_EQ(pixelAt(image, box.topLeft() + QPoint(3, 3)), c.colour);
            EXPECT_EQ(pixelAt(image, box.bottomRight() - QPoint(3, 3)), c.colour);
            break;
        case Kind::Oval: {
            // The border is 6 pixels wide at scale 1 and rounded otherwise: 7.5 at scale 1.25
            // becomes 8. Half of it leads to the middle of the stroke, away from its smoothed
            // edges.
            const int border = int(std::lround(6 * scale()));
            const QPoint left(box.left() + border / 2, box.center().y());
            const QPoint top(box.center().x(), box.top() + border / 2);
            EXPECT_LE(distance(pixelAt(image, left), c.colour), 24) << "border at the left";
            EXPECT_LE(distance(pixelAt(image, top), c.colour), 24) << "border at the top";
            // From the middle of the stroke a full border width and 3 pixels more lead well past
            // its inner edge: at scale 1 to 12 pixels from the box's left side.
            EXPECT_EQ(pixelAt(image, left + QPoint(border + 3, 0)), 0xFFFFFFu) << "opaque interior";
            // The corner of the box lies outside the curve, so the window's background must show
            // there.
            EXPECT_EQ(pixelAt(image, box.topLeft() + QPoint(2, 2)), d.window.background) << "outside the oval";
            break;
        }
        case Kind::Button:
            // Inside the raised edge, above the caption.
            EXPECT_EQ(pixelAt(image, box.topLeft() + QPoint(5, 5)), c.colour);
            EXPECT_EQ(pixelAt(image, box.bottomRight() - QPoint(5, 5)), c.colour);
            break;
        case Kind::TextBox:
            // Six pixels in clears the frame, and the centred text leaves this corner empty.
            EXPECT_EQ(pixelAt(image, box.topLeft() + QPoint(6, 6)), 0xFFFFFFu);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Look, ::testing::ValuesIn(kDesigns),
                         [](const auto &test) { return std::string(test.param.name); });

// The faces that set a text, by family name in any case.
std::set<QString> facesSetting(const QString &text, const QFont &font)
{
    // Laying the text out makes Qt choose fonts as it does for drawing, fallbacks included; each
    // glyph run then reports the face really used, not the one asked for.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<QString> faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces.insert(run.rawFont().familyName().toCaseFolded());
    return faces;
}

// Every text on every screen, Arabic, digits, signs and Latin letters alike,
// comes from a face the program names, never from the machine's fallback,
// which differs from one system release to the next.
TEST(LookOfFaces, EveryTextIsSetInTheFacesTheProgramNames)
{
    std::set<QString> named;
    // QFontInfo gives the family that the system matched to the name, which may be spelt
    // differently from the name asked for.
    for (const QString &family : designFamilies())
        named.insert(QFontInfo(QFont(family)).family().toCaseFolded());

    ScriptedRandom random;
    // Each call gives three numbers, here 1.5/6, 23.5/100 and 45.5/100. The three exercises share
    // the sequence, so the single 0.5 is left for the one loaded last, Form3; a draw beyond the
    // end throws.
    random.push(numbersFor(1, 23, 45));
    random.push(numbersFor(1, 23, 45));
    random.push(numbersFor(1, 23, 45));
    random.push({0.5});
    std::vector<std::unique_ptr<Screen>> screens;
    screens.push_back(std::make_unique<Form1>());
    screens.push_back(std::make_unique<Form5>());
    screens.push_back(std::make_unique<Form2>(random));
    screens.push_back(std::make_unique<Form4>(random));
    screens.push_back(std::make_unique<Form3>(random));
    int texts = 0;
    for (auto &screen : screens) {
        screen->load();
        // Searches at every depth, unlike Look::control().
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QPushButton *>(w))
                text = button->text();
            else if (qobject_cast<QLineEdit *>(w))
                text = QStringLiteral("1.035×10=10.35");
            if (text.isEmpty())
                continue;
            ++texts;
            for (const QString &face : facesSetting(text, w->font())) {
                EXPECT_TRUE(named.count(face)) << screen->objectName().toStdString() << " "
                                               << w->objectName().toStdString() << ": \""
                                               << text.toStdString() << "\" uses " << face.toStdString();
            }
        }
    }
    // Without this count the test would pass if the search found no texts at all.
    EXPECT_GT(texts, 30) << "the screens' texts were found";
}

// Counters and lines whose texts change with the run.
TEST(LookOfChangingTexts, TopRowNeverOverlapsWhateverTheNumbers)
{
    ScriptedRandom random;
    const QString counters[] = {qs("عدد الاجابات الصحيحة :  "), qs("عدد الاجابات الخاطئة :  "),
                                qs("عدد الأسئلة :  ")};
    // The screens are not loaded: the captions are set directly, so the random source can stay
    // empty.
    for (auto make : {makeExercise<Form2>, makeExercise<Form4>, makeExercise<Form3>}) {
        auto screen = make(random);
        SCOPED_TRACE(screen->objectName().toStdString());
        for (const char *number : {"0", "1", "99", "1000", "12345", "4294967295"}) {
            const char *names[] = {"Label4", "Label5", "Label6"};
            for (int i = 0; i < 3; ++i)
                screen->label(names[i])->setCaption(counters[i] + QString::fromLatin1(number));
            for (const char *grade : {"ممتاز", "جيد جدا", "جيد", "مقبول", "تدرب أكثر", "راسب ، لماذا ؟ "}) {
                screen->label("Label9")->setCaption(qs(grade));
                // Read straight after setCaption with no events run between, so a label has to
                // resize and move itself within that call.
                const QRect row[] = {screen->label("Label4")->geometry(), screen->label("Label5")->geometry(),
                                     screen->label("Label6")->geometry(), screen->label("Label9")->geometry()};
                for (const char *name : {"Label4", "Label5", "Label6", "Label9"}) {
                    EXPECT_EQ(screen->label(name)->size(), screen->label(name)->sizeHint())
                        << number << " " << grade << ": " << name << " as large as its line";
                }
                for (int i = 0; i < 4; ++i) {
                    EXPECT_TRUE(screen->rect().contains(row[i]))
                        << number << " " << grade << ": " << i << " at " << row[i].left() << ".." << row[i].right()
                        << " of " << screen->width();
                    // Starting at i + 1 compares each of the six pairs once.
                    for (int j = i + 1; j < 4; ++j)
                        EXPECT_FALSE(row[i].intersects(row[j])) << number << " " << grade << " " << i << j;
                }
                // Right to left along the row: right answers, wrong answers, questions, grade.
                EXPECT_GT(row[0].left(), row[1].right());
                EXPECT_GT(row[2].left(), row[3].right());
            }
        }
    }
}

TEST(LookOfChangingTexts, LongestLinesStayOnTheScreen)
{
    ScriptedRandom random;
    // 99 × 999 and 9.9 × 9.99 give the longest premise, question and products.
    random.push(numbersFor(2, 99, 999));
    // The last two numbers are 0.995 and 0.9995: halves added before dividing keep the factors at
    // 99 and 999 despite rounding. Form2 loads first and takes the first three; the rest serve
    // Form3.
    random.push(numbersFor(2, 99, 999));
    random.push({0.5});
    Form2 form2(random);
    form2.load();
    Form3 form3(random);
    form3.load();
    for (Screen *screen : {static_cast<Screen *>(&form2), static_cast<Screen *>(&form3)}) {
        screen->label("Label3")->setCaption(qs("أخطأت الاجابة الصحيحة هي  ") + QStringLiteral("98.901"));
        for (const char *name : {"Label1", "Label2", "Label3"}) {
            SCOPED_TRACE(name);
            const QRect line = screen->label(name)->geometry();
            EXPECT_EQ(line.size(), screen->label(name)->sizeHint()) << "as large as its line";
            EXPECT_TRUE(screen->rect().contains(line));
            // center() rounds down and the halved width may too, hence the small tolerance.
            EXPECT_LE(std::abs(line.center().x() - screen->width() / 2), 2) << "centred";
        }
    }
    // Also proves that the scripted numbers gave the long line meant here. The stated 989.01 is
    // ten times the true product 98.901: with these draws the form shows a false statement, so the
    // figure is no slip in the test.
    EXPECT_EQ(form3.label("Label2")->text(), qs("إذا علمت أن 99×999=98901فإن9.9×9.99=989.01"));
}

// A label draws its kept line exactly as QLabel draws the same text, in the
// same font, colour, alignment and size: each case beside a QLabel set up
// alike, the two pictures compared pixel by pixel.
TEST(LookOfLabels, DrawnAsQLabelDrawsTheSameText)
{
    struct Case
    {
        const char *caption;
        Align align;
        bool rightToLeft;
        double points;
        int windowWidth;
    };
    const Case cases[] = {
        {"تمرين على ضرب الأعداد العشرية", Align::Centre, true, 14, 400},
        {"اكتب العلامة العشرية لناتج الضرب", Align::Right, true, 12, 400},
        {"12.5 × 3.04 = 38", Align::Left, false, 18, 400},
        {"0.75", Align::Right, false, 24, 400},
        {"إذا علمت أن 99×999=98901فإن9.9×9.99=989.01", Align::Centre, true, 16, 400},
        {"راسب ، لماذا ؟ ", Align::Right, true, 12, 400},  // a trailing blank
        {" ممتاز", Align::Left, true, 12, 400},           // a leading blank
        {"(12.5)", Align::Centre, true, 14, 400},         // mirrored in a right-to-left line
        {"أخطأت الاجابة الصحيحة هي  98.901", Align::Centre, true, 40, 120}, // set smaller to fit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QWidget window;
        window.resize(c.windowWidth, 120);
        // At scale 1 a pixel is 15 twips: a window of 400 pixels gives a design width of 6000, and
        // 1200 twips make 80 pixels of height.
        const Control design{Kind::Label, "Label1", 0, 0, c.windowWidth * 15, 1200, c.caption, 0x00FFFF, c.points,
                             c.align, c.rightToLeft};
        // This label and the reference stand on the stack with the window as parent. Declared
        // after it, they are destroyed first and leave its list of children; otherwise the window
        // would delete them itself.
        Label label(design, 1.0, &window);

        QLabel reference(&window);
        // By default QLabel guesses whether a text is rich text; this rules the guess out.
        reference.setTextFormat(Qt::PlainText);
        reference.setAttribute(Qt::WA_TranslucentBackground);
        reference.setLayoutDirection(label.layoutDirection());
        reference.setAlignment(label.alignment());
        // Taken from the finished label, so that a font set smaller to fit reaches the reference
        // too.
        reference.setFont(label.font());
        reference.setPalette(label.palette());
        reference.setText(label.text());
        reference.setGeometry(label.geometry());
        // Pictures of different sizes could not match, so the case stops here with a clearer
        // message.
        ASSERT_EQ(label.size(), reference.sizeHint());

        const auto picture = [&](QWidget &widget) {
            QImage image(widget.size(), QImage::Format_ARGB32);
            image.fill(QColor::fromRgb(0x000080));
            // The flags leave out DrawWindowBackground, so the fill stays as the ground in both
            // pictures and smoothed edges blend with the same colour.
            widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage drawn = picture(label);
        EXPECT_EQ(drawn, picture(reference));
        // Two empty pictures would be equal as well, so at least one pixel must have the pure text
        // colour; both loops stop at the first one found.
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y)
            for (int x = 0; x < drawn.width() && !inked; ++x)
                inked = (drawn.pixel(x, y) & 0xFFFFFF) == 0x00FFFF;
        EXPECT_TRUE(inked) << "the text in its colour";
    }
}

} // namespace
} // namespace kelumo::testing
