// The pictures the window is drawn with, made from the sources in
// resources/: the glyph and the 32 x 32 icon drawn as XPM, the icon's larger
// sizes from its SVG.
#pragma once

#include <QIcon>
#include <QImage>

namespace katalog::window {

// The sizes made from the SVG, beside the 32 drawn.
inline constexpr int IconSizes[] = {16, 48, 64, 128, 256};
// Those a window's frame, task bar and switcher draw it at, up to twice the
// usual pixel density. The larger ones are for the desktop's menus and file
// managers, which take them from the installed icons or the program file.
inline constexpr int WindowIconSizes[] = {16, 48, 64};

// The All button's glyph: the normal double tick and its disabled form.
QIcon AllGlyphIcon();
// The Close button's glyph: the toolkit's standard close picture, as its
// styles draw it where no desktop icon theme stands in.
QIcon CloseGlyphIcon();
// The 32 x 32 application icon.
QImage ApplicationIconImage();
// The icon in every size: 32 x 32 as drawn, the others from the SVG.
QIcon ApplicationIcon();
// The icon in the window's sizes. Each size is read when the icon is made,
// and the window system is given every size when the window is shown.
QIcon WindowIcon();

}  // namespace katalog::window
