/*
 * Draws the map's colour legend as a scene item: a vertical gradient bar sampled from mapColour, a
 * caption above it and five labelled ticks. setRange and place both call prepareGeometryChange
 * before changing the value range, caption or height, so the scene repaints both the old and the
 * new bounds. place puts the item kGap to the right of the plot area, level with its top.
 */
#include "app/tColourScale.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include "app/tFootprintMap.h"

namespace drovelin {

namespace {

constexpr qreal kBarWidth = 14.0;
constexpr qreal kGap = 12.0;  // between the plot area and the bar
constexpr qreal kCaptionHeight = 18.0;
constexpr int kTicks = 5;

QColor colourOf(double aShare) {
  const tMapCell cell = mapColour(aShare);
  return QColor(cell.red, cell.green, cell.blue);
}

}  // namespace

tColourScale::tColourScale(QGraphicsItem* aParent) : QGraphicsItem(aParent) {
  // A z value of 10 keeps the bar above items left at the default z of 0.
  setZValue(10.0);
}

void tColourScale::setRange(double aLargest, const QString& aCaption) {
  prepareGeometryChange();
  fLargest = aLargest;
  fCaption = aCaption;
}

void tColourScale::place(const QRectF& aPlotArea) {
  prepareGeometryChange();
  setPos(aPlotArea.right() + kGap, aPlotArea.top());
  fHeight = aPlotArea.height();
}

QRectF tColourScale::boundingRect() const {
  // The box reaches kCaptionHeight above the origin for the caption and 8 pixels below the bar for
  // the lowest tick label; its width is kRoom less the gap already taken by the position.
  return QRectF(0.0, -kCaptionHeight, kRoom - kGap, fHeight + kCaptionHeight + 8.0);
}

void tColourScale::paint(QPainter* aPainter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF bar(0.0, 0.0, kBarWidth, fHeight);
  // The gradient runs from the bottom to the top, so share 0 (green) lies at the bottom and 1
  // (red) at the top; it is sampled at eleven stops.
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  for (int n = 0; n <= 10; ++n) gradient.setColorAt(n / 10.0, colourOf(n / 10.0));
  aPainter->fillRect(bar, gradient);
  aPainter->setPen(Qt::black);
  aPainter->drawRect(bar);

  QFont font = aPainter->font();
  font.setPixelSize(11);
  aPainter->setFont(font);
  aPainter->drawText(QRectF(-4.0, -kCaptionHeight, kRoom, kCaptionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, fCaption);
  for (int n = 0; n < kTicks; ++n) {
    // With five ticks the shares are 0, 0.25, 0.5, 0.75 and 1; for a largest value of 8 the labels
    // read 0, 2, 4, 6 and 8, each shown with at most three significant digits.
    const double share = static_cast<double>(n) / (kTicks - 1);
    const qreal y = fHeight * (1.0 - share);
    aPainter->drawLine(QPointF(kBarWidth, y), QPointF(kBarWidth + 4.0, y));
    aPainter->drawText(QRectF(kBarWidth + 6.0, y - 8.0, kRoom, 16.0),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(share * fLargest, 'g', 3));
  }
}

}  // namespace drovelin
