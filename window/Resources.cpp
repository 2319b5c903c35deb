#include "Resources.h"

#include <QPixmap>

namespace katalog::window {
namespace {
#include "resources/AllGlyph.xpm"
#include "resources/ApplicationIcon.xpm"

// The glyph's colour at its lower-left pixel is transparent.
QPixmap Transparent(const QImage& image) {
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = argb.pixel(0, argb.height() - 1);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) == transparent) {
                argb.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return QPixmap::fromImage(argb);
}

}  // namespace

QIcon AllGlyphIcon() {
    const QImage glyphs = QPixmap(AllGlyphXpm).toImage();
    const int width = glyphs.width() / 2;
    QIcon icon;
    icon.addPixmap(Transparent(glyphs.copy(0, 0, width, glyphs.height())), QIcon::Normal);
    icon.addPixmap(Transparent(glyphs.copy(width, 0, width, glyphs.height())), QIcon::Disabled);
    return icon;
}

QImage ApplicationIconImage() { return QPixmap(ApplicationIconXpm).toImage(); }

QIcon ApplicationIcon() {
    QIcon icon(QPixmap::fromImage(ApplicationIconImage()));
    for (const int size : IconSizes) {
        icon.addFile(QStringLiteral(":/icons/katalog-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace katalog::window
