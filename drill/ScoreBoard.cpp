/*
 * Keeps the tallies of a run and writes each one to its control as it changes. The grade rests on
 * right answers and questions asked, not on wrong answers, so a question has to be counted before
 * its answer is graded. Recording an answer shows the verdict only; the caller then asks for the
 * grade and the pause.
 */
#include "drill/ScoreBoard.h"

#include <iterator>

namespace kelumo {

namespace {

std::string withCount(std::string_view caption, std::uint32_t count)
{
    std::string text(caption);
    text += DecimalNumber::fromWhole(count).toText();
    return text;
}

struct GradeRow
{
    std::uint64_t atLeast;
    std::string_view word;
};

// Highest threshold first, because gradeWordFor takes the first row that the percentage reaches.
constexpr GradeRow kGrades[] = {
    {90, "ممتاز"},
    {80, "جيد جدا"},
    {70, "جيد"},
    {60, "مقبول"},
    {50, "تدرب أكثر"},
    {0, "راسب ، لماذا ؟ "},
};

} // namespace

void ScoreBoard::countQuestion()
{
    ++m_questionsAsked;
    m_controls.questionCounter.setText(withCount("عدد الأسئلة :  ", m_questionsAsked));
}

void ScoreBoard::recordRight()
{
    // The text is set before the line is shown, so the previous verdict does not flash up.
    m_controls.feedback.setText("أحسنت إجابة صحيحة ");
    m_controls.feedback.setShown(true);
    ++m_rightAnswers;
    m_controls.rightCounter.setText(withCount("عدد الاجابات الصحيحة :  ", m_rightAnswers));
}

void ScoreBoard::recordWrong(DecimalNumber rightProduct)
{
    m_controls.feedback.setText("أخطأت الاجابة الصحيحة هي  " + rightProduct.toText());
    m_controls.feedback.setShown(true);
    ++m_wrongAnswers;
    m_controls.wrongCounter.setText(withCount("عدد الاجابات الخاطئة :  ", m_wrongAnswers));
}

void ScoreBoard::showGrade()
{
    m_controls.grade.setText(gradeWord());
}

void ScoreBoard::startPause()
{
    m_controls.pause.start();
}

void ScoreBoard::hideFeedback()
{
    m_controls.feedback.setShown(false);
}

void ScoreBoard::stopPause()
{
    m_controls.pause.stop();
}

std::uint64_t ScoreBoard::percentRight() const
{
    // Before the first question there is nothing to divide by, and the percentage counts as 0.
    if (m_questionsAsked == 0)
        return 0;
    const std::uint64_t numerator = 100ULL * m_rightAnswers;
    const std::uint64_t quotient = numerator / m_questionsAsked;
    // Twice the remainder against the divisor rounds without fractions: 1 of 8 gives 12 remainder
    // 4, a tie that stays at 12, while 3 of 8 gives 37 remainder 4 and rises to 38.
    const std::uint64_t twiceRemainder = 2 * (numerator % m_questionsAsked);
    if (twiceRemainder > m_questionsAsked || (twiceRemainder == m_questionsAsked && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

std::string_view ScoreBoard::gradeWord() const
{
    return gradeWordFor(percentRight());
}

std::string_view ScoreBoard::gradeWordFor(std::uint64_t percent)
{
    for (const GradeRow &row : kGrades) {
        if (percent >= row.atLeast)
            return row.word;
    }
    return kGrades[std::size(kGrades) - 1].word;
}

} // namespace kelumo
