/*
 * Paints each tool icon on demand into a 64 by 64 pixmap. drawn gives every picture a transparent,
 * antialiased canvas and wraps the result in a QIcon. The icon functions supply only the drawing
 * and share one outline pen and a small palette, so the set looks alike. Coordinates are canvas
 * pixels with the origin at the top left.
 */
#include "app/tToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace drovelin {

namespace {

// Every picture is drawn on a 64 x 64 canvas and scaled by the toolkit where needed.
constexpr int kCanvas = 64;
const QColor kOutline(0x44, 0x4B, 0x55);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2F, 0x6F, 0xC0);
const QColor kGreen(0x2E, 0x9A, 0x4B);
const QColor kAmber(0xF2, 0xB4, 0x3C);

QIcon drawn(const std::function<void(QPainter&)>& aDraw) {
  QPixmap canvas(kCanvas, kCanvas);
  // The fill comes first because a new pixmap's contents are undefined.
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  aDraw(painter);
  // The painter is ended before the pixmap is handed to the icon, so the drawing is finished.
  painter.end();
  return QIcon(canvas);
}

QPen outline(qreal aWidth = 3.0) {
  // Round caps and joins keep the 3-pixel corners soft when the icon is scaled down.
  return QPen(kOutline, aWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded upper right corner.
void drawSheet(QPainter& aPainter) {
  QPainterPath sheet;
  sheet.moveTo(12, 4);
  sheet.lineTo(40, 4);
  sheet.lineTo(52, 16);
  sheet.lineTo(52, 60);
  sheet.lineTo(12, 60);
  sheet.closeSubpath();
  aPainter.setPen(outline());
  aPainter.setBrush(kPaper);
  aPainter.drawPath(sheet);
  // The fold runs from the cut corner down to (40, 16) and across to the right edge, closing a
  // triangle with the diagonal from (40, 4) to (52, 16).
  aPainter.drawPolyline(QPolygonF({{40, 4}, {40, 16}, {52, 16}}));
}

}  // namespace

QIcon tToolIcons::newProject() {
  return drawn([](QPainter& p) {
    drawSheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // A green disk of radius 14 around (46, 48), with a white plus, overlaps the sheet's lower
    // right corner.
    p.drawEllipse(QPointF(46, 48), 14, 14);
    p.setPen(QPen(kPaper, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(46, 41), QPointF(46, 55));
    p.drawLine(QPointF(39, 48), QPointF(53, 48));
  });
}

QIcon tToolIcons::openFile() {
  return drawn([](QPainter& p) {
    p.setPen(outline());
    // darker(115) divides the brightness by 1.15, leaving about 87 percent, so the folder's back
    // reads behind its front.
    p.setBrush(kAmber.darker(115));
    QPainterPath back;
    back.moveTo(4, 14);
    back.lineTo(22, 14);
    back.lineTo(27, 20);
    back.lineTo(56, 20);
    back.lineTo(56, 54);
    back.lineTo(4, 54);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kAmber);
    // The front flap is a slanted quadrilateral drawn over the back and sharing its lower edge.
    p.drawPolygon(QPolygonF({{4, 54}, {13, 30}, {62, 30}, {56, 54}}));
  });
}

QIcon tToolIcons::save() {
  return drawn([](QPainter& p) {
    p.setPen(outline());
    p.setBrush(kBlue);
    QPainterPath disk;
    disk.moveTo(6, 6);
    disk.lineTo(48, 6);
    disk.lineTo(58, 16);
    disk.lineTo(58, 58);
    disk.lineTo(6, 58);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(kPaper);
    // The upper white rectangle is the shutter and the lower one the label; the small dark
    // rectangle is the shutter's window.
    p.drawRect(QRectF(16, 6, 28, 18));
    p.drawRect(QRectF(14, 36, 36, 22));
    p.setBrush(kOutline);
    p.drawRect(QRectF(34, 10, 6, 10));
  });
}

QIcon tToolIcons::chart() {
  return drawn([](QPainter& p) {
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(4, 6, 56, 52), 4, 4);
    p.drawPolyline(QPolygonF({{12, 14}, {12, 50}, {54, 50}}));
    p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{14, 44}, {24, 36}, {32, 40}, {42, 22}, {52, 18}}));
  });
}

QIcon tToolIcons::table() {
  return drawn([](QPainter& p) {
    drawSheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRect(QRectF(18, 22, 28, 8));
    p.setPen(QPen(kOutline, 2));
    // Below the green header row from y 22 to 30, four horizontal and three vertical lines form a
    // grid of two columns and three rows.
    for (qreal y : {30.0, 38.0, 46.0, 54.0}) p.drawLine(QPointF(18, y), QPointF(46, y));
    for (qreal x : {18.0, 32.0, 46.0}) p.drawLine(QPointF(x, 22), QPointF(x, 54));
  });
}

QIcon tToolIcons::redraw() {
  return drawn([](QPainter& p) {
    p.setPen(QPen(kBlue, 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc angles are in sixteenths of a degree: the arc starts at 100 degrees and sweeps 290
    // counter-clockwise, ending at 30 degrees and leaving a gap at the upper right where the arrow
    // head sits.
    p.drawArc(QRectF(12, 12, 40, 40), 100 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({{26, 2}, {40, 12}, {26, 22}}));
  });
}

QIcon tToolIcons::start() {
  return drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // A right-pointing triangle, the common play symbol.
    p.drawPolygon(QPolygonF({{14, 6}, {56, 32}, {14, 58}}));
  });
}

}  // namespace drovelin
