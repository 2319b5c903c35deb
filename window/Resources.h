// The pictures the window is drawn with, made from the sources in
// resources/: the glyph and the 32 x 32 icon drawn as XPM, the icon's larger
// sizes from its SVG.
#pragma once

#include <QIcon>
#include <QImage>

namespace katalog::window {

// The sizes made from the SVG, beside the 32 drawn.
inline constexpr int IconSizes[] = {16, 48, 64, 128, 256};

// The All button's glyph: the normal double tick and its disabled form.
QIcon AllGlyphIcon();
// The 32 x 32 application icon.
QImage ApplicationIconImage();
// The icon in every size: 32 x 32 as drawn, the others from the SVG.
QIcon ApplicationIcon();

}  // namespace katalog::window
