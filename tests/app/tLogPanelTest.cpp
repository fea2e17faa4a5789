/*
 * Checks tLogPanel in three ways. A line of just "*" becomes a separator of underscores whose
 * length follows the panel's width. Separator and ordinary lines get their own formats. The first
 * appended line fills the document's existing paragraph.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <string>

#include "app/GuiTestSupport.h"
#include "app/tLogPanel.h"

namespace drovelin::test {
namespace {

struct SeparatorCase {
  int width;
  int underscores;
};

class SeparatorLength : public ::testing::TestWithParam<SeparatorCase> {};

// N + 1 underscores with N the width over 8, halves to even.
TEST_P(SeparatorLength, FollowsThePanelWidth) {
  EXPECT_EQ(tLogPanel::separatorLine(GetParam().width),
            QString(GetParam().underscores, QLatin1Char('_')));
}

INSTANTIATE_TEST_SUITE_P(Widths, SeparatorLength,
                         ::testing::Values(SeparatorCase{441, 56},  // 55.125 -> 55
                                           SeparatorCase{436, 55},  // 54.5 -> 54
                                           SeparatorCase{444, 57},  // 55.5 -> 56
                                           SeparatorCase{4, 1},     // 0.5 -> 0
                                           SeparatorCase{0, 1}));

class LogPanelTest : public ::testing::Test {
 protected:
  // A width of 441 gives 56 underscores, as in the first separator case, which is what the star
  // test expects.
  LogPanelTest() { panel.resize(441, 160); }
  QTextBlock block(int aNumber) { return panel.document()->findBlockByNumber(aNumber); }
  // A cursor reports the format of the character before it, so moving to the block's end reads the
  // format the line's text was given.
  QTextCharFormat charFormat(int aNumber) {
    QTextCursor cursor(block(aNumber));
    cursor.movePosition(QTextCursor::EndOfBlock);
    return cursor.charFormat();
  }

  tLogPanel panel;
};

TEST_F(LogPanelTest, DrawsTheStarAsACentredBoldGreenSeparator) {
  panel.appendLine(QStringLiteral("*"));

  EXPECT_EQ(block(0).text(), QString(56, QLatin1Char('_')));
  EXPECT_EQ(block(0).blockFormat().alignment(), Qt::AlignHCenter);
  const QTextCharFormat format = charFormat(0);
  EXPECT_EQ(format.fontWeight(), QFont::Bold);
  EXPECT_EQ(format.fontPointSize(), 8.0);
  EXPECT_EQ(format.foreground().color(), QColor(0, 0x5E, 0));
  EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial Narrow")});
}

TEST_F(LogPanelTest, AppendsOtherLinesUnchangedInPlainBlackTenPoint) {
  // "**" and " * " show that only a line that is exactly one star becomes a separator. The empty
  // string still makes a block of its own.
  const QStringList lines = {QStringLiteral("first"), QString(), QStringLiteral("**"),
                             QStringLiteral(" * ")};
  panel.appendLine(QStringLiteral("*"));
  for (const QString& line : lines) panel.appendLine(line);

  // Each call adds one block, the separator plus one per line, with none merged or dropped.
  ASSERT_EQ(panel.document()->blockCount(), 1 + lines.size());
  for (int n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(block(n + 1).text(), lines[n]);
    EXPECT_EQ(block(n + 1).blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(block(n + 1).blockFormat().textIndent(), 0.0);
    const QTextCharFormat format = charFormat(n + 1);
    EXPECT_EQ(format.fontWeight(), QFont::Normal);
    EXPECT_EQ(format.fontPointSize(), 10.0);
    EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
  }
}

// The empty first line takes no paragraph of its own. Had a new block been added, the text would
// start with two newlines.
TEST_F(LogPanelTest, FirstLineTakesTheEmptyDocumentsOnlyParagraph) {
  panel.appendLine(QString());
  panel.appendLine(QStringLiteral("second"));
  EXPECT_EQ(panel.toPlainText(), QStringLiteral("\nsecond"));
}

}  // namespace
}  // namespace drovelin::test
