#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>

namespace drovelin {

// The log panel of the main window: a read-only rich-text list of lines, each appended at the
// bottom and scrolled into view. A line that is exactly "*" stands for a separator, drawn as a
// centred, bold, dark green row of underscores as wide as the panel.
class tLogPanel final : public QTextEdit {
  Q_OBJECT

 public:
  static inline const QString kSeparatorRequest = QStringLiteral("*");
  static inline const QString kFontFamily = QStringLiteral("Arial Narrow");
  static constexpr int kLinePointSize = 10;
  static constexpr int kSeparatorPointSize = 8;
  static inline const QColor kSeparatorColour = QColor(0, 0x5E, 0);

  explicit tLogPanel(QWidget* aParent = nullptr);

  void appendLine(const QString& aLine);
  // N + 1 underscores, N being aWidth / 8 rounded to the nearest integer, halves to even.
  static QString separatorLine(int aWidth);

 private:
  bool fHasLines = false;
};

}  // namespace drovelin
