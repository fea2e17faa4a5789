#pragma once

#include <QGraphicsItem>
#include <QString>

namespace drovelin {

// The colour bar of the footprint map with the values its colours stand for, from the map's
// green for the smallest positive values to red for its largest. It lives in the chart's scene
// beside the plot area, so every saved picture of the map carries it.
class tColourScale final : public QGraphicsItem {
 public:
  static constexpr int kRoom = 96;  // pixels right of the plot area it takes

  explicit tColourScale(QGraphicsItem* aParent);

  // The largest value of the field shown and the caption above the bar.
  void setRange(double aLargest, const QString& aCaption);
  // Lays the bar along the right edge of aPlotArea.
  void place(const QRectF& aPlotArea);

  double largest() const { return fLargest; }
  QRectF boundingRect() const override;
  void paint(QPainter* aPainter, const QStyleOptionGraphicsItem* aOption,
             QWidget* aWidget) override;

 private:
  double fLargest = 1.0;
  QString fCaption;
  qreal fHeight = 100.0;
};

}  // namespace drovelin
