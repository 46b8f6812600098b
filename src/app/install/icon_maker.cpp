// yanzhou-icon-maker: draws the program's icon (an orange tile with a white boat on a wave) as PNG files
// of the usual sizes for the desktop's icon theme: icon_maker OUT_FOLDER SIZE...
// writes OUT_FOLDER/SIZExSIZE/apps/yanzhou.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Draws the program's icon once for each requested size and writes each as a PNG into an
// icon-theme folder tree. draw_icon paints every shape in a fixed 256-unit square that the painter
// scales to the size asked for, so one drawing serves all sizes. main turns each SIZE argument
// into a number, makes OUT_FOLDER/SIZExSIZE/apps and saves draw_icon's image there, stopping at
// the first size that fails.
QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // For size 48 the factor is 0.1875, so the tile's 240-unit side becomes 45 pixels.
  painter.scale(size / 256.0, size / 256.0);
  QLinearGradient gradient(0, 0, 256, 256);
  gradient.setColorAt(0, QColor(0xFF, 0x6A, 0x00));
  gradient.setColorAt(1, QColor(0xFF, 0xA9, 0x4D));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
  painter.setBrush(Qt::white);
  QPainterPath hull;  // the boat
  hull.moveTo(44, 132);
  hull.lineTo(212, 132);
  hull.quadTo(196, 176, 160, 180);
  hull.lineTo(96, 180);
  hull.quadTo(60, 176, 44, 132);
  painter.drawPath(hull);
  QPainterPath sail;
  sail.moveTo(128, 48);
  sail.lineTo(128, 120);
  sail.lineTo(78, 120);
  sail.closeSubpath();
  painter.drawPath(sail);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap));
  QPainterPath wave;
  wave.moveTo(40, 206);
  wave.cubicTo(70, 190, 100, 222, 128, 206);
  wave.cubicTo(156, 190, 186, 222, 216, 206);
  painter.drawPath(wave);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: yanzhou-icon-maker OUT_FOLDER SIZE...\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    // toInt gives 0 for text that is no number, and the check below refuses 0.
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    const QString place = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    // The size is checked before mkpath, so a bad size makes no folder. Icons written before a
    // failure stay on disk, and the exit code is 1, where too few arguments give 2.
    if (size <= 0 || !QDir().mkpath(place) || !draw_icon(size).save(place + "/yanzhou.png", "PNG")) {
      std::fprintf(stderr, "yanzhou-icon-maker: cannot write the %s icon\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
