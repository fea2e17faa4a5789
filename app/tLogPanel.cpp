/*
 * Appends formatted lines to the read-only log panel. Each line gets a full set of character and
 * paragraph attributes built afresh, either plain or separator, so no formatting carries over from
 * the line before. The literal kSeparatorRequest is replaced by a row of underscores sized to the
 * widget's current width. After each append the view scrolls to the bottom.
 */
#include "app/tLogPanel.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include "platform/Numbers.h"

namespace drovelin {

namespace {

struct tLineAttributes {
  QTextCharFormat character;
  QTextBlockFormat paragraph;
};

tLineAttributes plainLine() {
  tLineAttributes attributes;
  attributes.character.setFontFamilies({tLogPanel::kFontFamily});
  attributes.character.setFontPointSize(tLogPanel::kLinePointSize);
  attributes.character.setFontWeight(QFont::Normal);
  attributes.character.setFontItalic(false);
  attributes.character.setFontUnderline(false);
  attributes.character.setFontStrikeOut(false);
  attributes.character.setForeground(Qt::black);
  attributes.paragraph.setAlignment(Qt::AlignLeft);
  attributes.paragraph.setTextIndent(0);
  return attributes;
}

tLineAttributes separatorLineAttributes() {
  tLineAttributes attributes = plainLine();
  // Starting from plainLine means the separator differs only in weight, size, colour and centring.
  attributes.character.setFontWeight(QFont::Bold);
  attributes.character.setFontPointSize(tLogPanel::kSeparatorPointSize);
  attributes.character.setForeground(tLogPanel::kSeparatorColour);
  attributes.paragraph.setAlignment(Qt::AlignHCenter);
  return attributes;
}

}  // namespace

tLogPanel::tLogPanel(QWidget* aParent) : QTextEdit(aParent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  QFont panelFont(kFontFamily);
  panelFont.setPointSize(kLinePointSize);
  setFont(panelFont);
}

QString tLogPanel::separatorLine(int aWidth) {
  // A 300-pixel panel gives 37.5, which rounds to 38; adding one makes 39 underscores.
  const auto count = platform::roundHalfEven(static_cast<double>(aWidth) / 8.0) + 1;
  return QString(static_cast<qsizetype>(count), QLatin1Char('_'));
}

void tLogPanel::appendLine(const QString& aLine) {
  const bool separator = aLine == kSeparatorRequest;
  const tLineAttributes attributes = separator ? separatorLineAttributes() : plainLine();
  // The width is read at append time, so earlier separators keep their length when the panel is
  // resized.
  const QString text = separator ? separatorLine(width()) : aLine;

  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // The document starts with one empty paragraph, which takes the first line.
  if (!fHasLines) {
    fHasLines = true;
    cursor.setBlockFormat(attributes.paragraph);
    cursor.setBlockCharFormat(attributes.character);
  } else {
    // insertBlock gives the new paragraph both formats, so the text inserted next starts with the
    // right attributes.
    cursor.insertBlock(attributes.paragraph, attributes.character);
  }
  cursor.insertText(text, attributes.character);
  // Scrolling after every line keeps the newest line in view, even when the user had scrolled up.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace drovelin
