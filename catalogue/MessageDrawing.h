// Panels drawn to scale with their message: each panel's outline, its
// matrix of round points centred in it (lit in the message's colour, the
// others dim on the dark face), under each its name and size, and a bar of
// 100 mm; several side by side, to one scale. The window paints by the same
// geometry; ktl preview and the window's "Save as SVG" write the SVG.
#pragma once

#include <string>
#include <vector>

#include "MessageLayout.h"

namespace katalog {

struct TPanelDrawing {
    TPanelType Type;
    TMessageLayout Layout;
    TLedColor Color = TLedColor::Red;
};

// Where a panel's parts stand, in mm from its outline's top left.
struct TPanelGeometry {
    double Width = 0;  // the outline: the catalogue's size, else the matrix's
    double Height = 0;
    double Pitch = 0;  // from a point's centre to the next
    double Left = 0;   // the matrix's top left
    double Top = 0;
    double Radius = 0;  // of a point
};
TPanelGeometry GeometryOf(const TPanelType& type);

// The room around the panels and between them, in mm.
inline constexpr double DrawingMargin = 20;
inline constexpr double DrawingGap = 40;
inline constexpr double ScaleBarLength = 100;

// The face, an unlit point and the outline, as "#rrggbb".
inline constexpr std::string_view FaceHex = "#15171a";
inline constexpr std::string_view UnlitHex = "#33363b";
inline constexpr std::string_view OutlineHex = "#6b7078";

// The whole drawing's size, the tallest panel's height, and below the
// panels their names and the scale, in a text as large as the drawing
// needs to be read whole: all in mm.
struct TDrawingExtent {
    double Width = 0;
    double Height = 0;
    double PanelsHeight = 0;
    double TextSize = 0;
    double NameBaseline = 0;  // below the panels' bottom
    double BarY = 0;          // the scale's line, from the top
};
TDrawingExtent DrawingExtentOf(const std::vector<TPanelDrawing>& panels);

// "650 × 162 mm"
std::string SizeText(const TPanelType& type);

// The drawing as SVG, 1 unit a mm, with a title and the panels' text
// alternatives as its description.
std::string MessageSvg(const std::vector<TPanelDrawing>& panels);

}  // namespace katalog
