#include "Resources.h"

#include <QPixmap>
#include <span>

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

QIcon CloseGlyphIcon() {
    // Taken straight from the toolkit's resources: asking the style for it
    // first searches the desktop's icon themes, which took longer than the
    // rest of the window's making.
    QIcon icon;
    for (const int size : {16, 32, 128}) {
        icon.addFile(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-close-%1.png")
                .arg(size),
            QSize(size, size));
    }
    return icon;
}

QImage ApplicationIconImage() { return QPixmap(ApplicationIconXpm).toImage(); }

namespace {

// The icon as drawn, and the sizes given made from the SVG.
QIcon IconIn(std::span<const int> sizes) {
    QIcon icon(QPixmap::fromImage(ApplicationIconImage()));
    for (const int size : sizes) {
        icon.addFile(QStringLiteral(":/icons/katalog-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon ApplicationIcon() { return IconIn(IconSizes); }

QIcon WindowIcon() { return IconIn(WindowIconSizes); }

}  // namespace katalog::window
