#include "screens/DesignFont.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QRawFont>

#include <gtest/gtest.h>

namespace kelumo::testing {
namespace {

// Whatever the machine has, the design's font resolves to a bold face that
// writes Arabic: the system's own "Arabic Transparent", its substitute, or
// the fonts the program brings where there is neither.
TEST(DesignFont, ResolvesToABoldFaceThatWritesArabic)
{
    for (const double points : {11.25, 18.0, 27.75, 36.0}) {
        SCOPED_TRACE(points);
        const QFont font = designFont(points);
        EXPECT_TRUE(QFontInfo(font).bold());
        // The face that sets Arabic, which need not be the one that sets
        // digits and Latin letters.
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Arabic);
        ASSERT_TRUE(raw.isValid());
        SCOPED_TRACE(raw.familyName().toStdString());
        EXPECT_GE(raw.weight(), int(QFont::Bold));
        EXPECT_TRUE(QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Arabic));
        for (const char16_t letter : {u'\u0639', u'\u0644', u'\u0623', u'\u0629'})
            EXPECT_TRUE(raw.supportsCharacter(QChar(letter))) << int(letter);
    }
}

} // namespace
} // namespace kelumo::testing
