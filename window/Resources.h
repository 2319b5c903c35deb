// The pictures the window is drawn with, made from the XPM sources in
// resources/.
#pragma once

#include <QIcon>
#include <QImage>

namespace katalog::window {

// The All button's glyph: the normal double tick and its disabled form.
QIcon AllGlyphIcon();
// The 32 x 32 application icon.
QImage ApplicationIconImage();
QIcon ApplicationIcon();

}  // namespace katalog::window
