#pragma once

#include <QAbstractSpinBox>
#include <QLocale>
#include <QString>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace drovelin {

// A spin edit that keeps what is typed within its range instead of cutting digits. The
// toolkit's own edit refuses the keystroke that leaves the range, so that 95 typed into a range
// of 0 to 20 silently becomes 9; this one lets a number outside the range stand while it is
// typed and, once the edit is left, sets it to the nearer end of the range and tells whoever
// listens what it did. Its tool tip shows the range. SpinBox is QSpinBox or QDoubleSpinBox.
template <typename SpinBox>
class tRangeSpinEdit final : public SpinBox {
  using Value = decltype(std::declval<SpinBox>().value());

 public:
  // The number typed and the one it became, as the edit shows them.
  using Corrected = std::function<void(const QString& aTyped, const QString& aCorrected)>;

  explicit tRangeSpinEdit(QWidget* aParent = nullptr) : SpinBox(aParent) {
    this->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  }

  void onCorrected(Corrected aCorrected) { fCorrected = std::move(aCorrected); }
  // Sets the range and the tool tip that shows it, with aUnit after the numbers.
  void setShownRange(Value aMinimum, Value aMaximum, const QString& aUnit = QString()) {
    this->setRange(aMinimum, aMaximum);
    this->setToolTip(
        QStringLiteral("%1 to %2%3").arg(shown(this->minimum()), shown(this->maximum()), aUnit));
  }

  QValidator::State validate(QString& aText, int& aPos) const override {
    const QValidator::State state = SpinBox::validate(aText, aPos);
    if (state != QValidator::Invalid) return state;
    return typedNumber(aText) ? QValidator::Intermediate : QValidator::Invalid;
  }

  void fixup(QString& aText) const override {
    const std::optional<double> typed = typedNumber(aText);
    if (!typed) return SpinBox::fixup(aText);
    const double low = this->minimum();
    const double high = this->maximum();
    const double bounded = std::clamp(*typed, low, high);
    if (bounded == *typed) return SpinBox::fixup(aText);
    const auto value = static_cast<Value>(bounded);
    if (fCorrected) fCorrected(cleanTextOf(aText), shown(value));
    aText = this->prefix() + this->textFromValue(value) + this->suffix();
  }

 private:
  // A value as a person reads it: whole numbers with their group separators, decimals without
  // trailing zeros.
  QString shown(Value aValue) const {
    if constexpr (std::is_floating_point_v<Value>) {
      return this->locale().toString(aValue, 'f', QLocale::FloatingPointShortest);
    } else {
      return this->locale().toString(aValue);
    }
  }
  QString cleanTextOf(const QString& aText) const {
    QString text = aText;
    if (text.startsWith(this->prefix())) text.remove(0, this->prefix().size());
    if (text.endsWith(this->suffix())) text.chop(this->suffix().size());
    return text.trimmed();
  }
  // The number the text holds, group separators and all, whatever the range.
  std::optional<double> typedNumber(const QString& aText) const {
    QString text = cleanTextOf(aText);
    text.remove(this->locale().groupSeparator());
    bool ok = false;
    const double value = this->locale().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return value;
  }

  Corrected fCorrected;
};

}  // namespace drovelin
