/*
 * Draws panels side by side as one SVG, standing on a common bottom line, with a caption under
 * each and a scale bar below. MessageSvg takes the overall size from DrawingExtentOf and then
 * places the panels itself; both step by the panel's width plus DrawingGap, so a change to one
 * step must be made in the other. GeometryOf supplies the measures to both and to AppendPanel.
 */
#include "MessageDrawing.h"

#include <algorithm>
#include <cstdio>

#include "Markup.h"

namespace katalog {
namespace {

// Two decimals at most, with trailing zeros and then a bare point removed: 12.50 gives 12.5 and
// 100.00 gives 100. A tiny negative such as -0.001 prints as -0.00, is trimmed to -0 and ends as
// 0.
std::string Mm(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') {
        number.pop_back();
    }
    return number == "-0" ? "0" : number;
}

// Every point of the matrix, lit or not, as zero-length strokes with round
// ends: one path for the lit ones, the unlit ones a pattern.
void AppendPanel(std::string& svg, const TPanelDrawing& panel, double left, double top,
                 const TDrawingExtent& extent) {
    const TPanelGeometry at = GeometryOf(panel.Type);
    const TMessageLayout& layout = panel.Layout;
    svg += "<rect x=\"" + Mm(left) + "\" y=\"" + Mm(top) + "\" width=\"" + Mm(at.Width) +
           "\" height=\"" + Mm(at.Height) + "\" rx=\"" + Mm(std::min(at.Width, at.Height) * 0.02) +
           "\" fill=\"" + std::string(FaceHex) + "\" stroke=\"" + std::string(OutlineHex) +
           "\" stroke-width=\"1\"/>\n";
    const double x0 = left + at.Left;
    const double y0 = top + at.Top;
    if (layout.X > 0 && layout.Y > 0) {
        // The left edge in hundredths tells one panel's pattern from the next within the document:
        // a left of 20 gives p2000.
        const std::string id = "p" + std::to_string(static_cast<long long>(left * 100));
        // The tiles start at the matrix corner, so each circle's centre falls where a lit point's
        // stroke is drawn later, over it.
        svg += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" x=\"" + Mm(x0) +
               "\" y=\"" + Mm(y0) + "\" width=\"" + Mm(at.Pitch) + "\" height=\"" + Mm(at.Pitch) +
               "\"><circle cx=\"" + Mm(at.Pitch / 2) + "\" cy=\"" + Mm(at.Pitch / 2) + "\" r=\"" +
               Mm(at.Radius) + "\" fill=\"" + std::string(UnlitHex) + "\"/></pattern>\n";
        svg += "<rect x=\"" + Mm(x0) + "\" y=\"" + Mm(y0) + "\" width=\"" +
               Mm(layout.X * at.Pitch) + "\" height=\"" + Mm(layout.Y * at.Pitch) +
               "\" fill=\"url(#" + id + ")\"/>\n";
    }
    if (!layout.Lit.empty()) {
        std::string path;
        for (int y = 0; y < layout.Y; ++y) {
            for (int x = 0; x < layout.X; ++x) {
                if (layout.LitAt(x, y)) {
                    // Points sit in the middle of their cells: with a pitch of 10, x = 2 is drawn
                    // 25 to the right of x0.
                    path += "M" + Mm(x0 + (x + 0.5) * at.Pitch) + " " +
                            Mm(y0 + (y + 0.5) * at.Pitch) + "h0";
                }
            }
        }
        if (!path.empty()) {
            svg += "<path d=\"" + path + "\" stroke=\"" + std::string(ColorHex(panel.Color)) +
                   "\" stroke-width=\"" + Mm(at.Radius * 2) + "\" stroke-linecap=\"round\"/>\n";
        }
    }
    svg += "<text x=\"" + Mm(left) + "\" y=\"" + Mm(top + at.Height + extent.NameBaseline) +
           "\" font-family=\"sans-serif\" font-size=\"" + Mm(extent.TextSize) +
           "\" fill=\"#222\">" + Markup(panel.Type.Name) + " \u2013 " +
           Markup(SizeText(panel.Type)) + "</text>\n";
}

}  // namespace

TPanelGeometry GeometryOf(const TPanelType& type) {
    TPanelGeometry at;
    const int across = std::max(0, type.XPoints);
    const int down = std::max(0, type.YPoints);
    // The pitch is the type's own distance if it has one, else the smaller of the two that the
    // size allows, so that the matrix fits both ways. For 960 by 320 with 96 by 40 points that is
    // min(10, 8) = 8, leaving 96 at the left and 0 at the top.
    at.Pitch = PointsDistanceOf(type).value_or(0);
    if (at.Pitch == 0 && across > 0 && down > 0 && type.Width > 0 && type.Height > 0) {
        at.Pitch = std::min(static_cast<double>(type.Width) / across,
                            static_cast<double>(type.Height) / down);
    }
    // Keeps the pitch from being zero, so a type without a size still gets one from its points.
    if (at.Pitch == 0) {
        at.Pitch = 10;
    }
    at.Width = type.Width > 0 ? type.Width : across * at.Pitch;
    at.Height = type.Height > 0 ? type.Height : down * at.Pitch;
    // Centres the matrix; the offset is negative where the points need more room than the panel's
    // stated size.
    at.Left = (at.Width - across * at.Pitch) / 2;
    at.Top = (at.Height - down * at.Pitch) / 2;
    at.Radius = at.Pitch * 0.4;
    return at;
}

std::string SizeText(const TPanelType& type) {
    return std::to_string(type.Width) + " \u00D7 " + std::to_string(type.Height) + " mm";
}

TDrawingExtent DrawingExtentOf(const std::vector<TPanelDrawing>& panels) {
    TDrawingExtent extent;
    double width = DrawingMargin;
    for (const TPanelDrawing& panel : panels) {
        const TPanelGeometry at = GeometryOf(panel.Type);
        width += at.Width + DrawingGap;
        extent.PanelsHeight = std::max(extent.PanelsHeight, at.Height);
    }
    // The loop adds a gap after the last panel too; it is taken off here and the right margin
    // added. The lower bound leaves room for the scale bar under narrow panels, or none.
    extent.Width = std::max(width - DrawingGap + DrawingMargin, ScaleBarLength + 2 * DrawingMargin);
    // A width of 1500 gives 25; below 720 the size stays at 12, above 2880 at 48.
    extent.TextSize = std::clamp(extent.Width / 60, 12.0, 48.0);
    extent.NameBaseline = extent.TextSize * 1.3;
    // Twice the captions' 1.3 text sizes below the panels, so the bar clears them.
    extent.BarY = DrawingMargin + extent.PanelsHeight + extent.TextSize * 2.6;
    extent.Height = extent.BarY + extent.TextSize * 0.6 + DrawingMargin;
    return extent;
}

std::string MessageSvg(const std::vector<TPanelDrawing>& panels) {
    const TDrawingExtent extent = DrawingExtentOf(panels);
    const double width = extent.Width;
    const double height = extent.PanelsHeight;
    const double total = extent.Height;
    std::string title;
    std::string description;
    for (const TPanelDrawing& panel : panels) {
        title += (title.empty() ? "" : " \u2013 ") + panel.Type.Name;
        description += (description.empty() ? "" : "\n") +
                       MessageDescription(panel.Type, panel.Layout, panel.Color);
    }
    // The viewBox and the size in mm carry the same numbers, which makes one drawing unit one
    // millimetre, as the scale bar needs.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Mm(width) + " " +
                      Mm(total) + "\" width=\"" + Mm(width) + "mm\" height=\"" + Mm(total) +
                      "mm\" role=\"img\">\n<title>" + Markup(title) + "</title>\n<desc>" +
                      Markup(description) + "</desc>\n";
    // SVG paints in document order, so the background has to come first.
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    double left = DrawingMargin;
    for (const TPanelDrawing& panel : panels) {
        const TPanelGeometry at = GeometryOf(panel.Type);
        // A panel lower than the tallest is moved down by the difference, which lines up the
        // bottom edges and the captions.
        AppendPanel(svg, panel, left, DrawingMargin + height - at.Height, extent);
        left += at.Width + DrawingGap;
    }
    const double bar = extent.BarY;
    const double tick = extent.TextSize / 3;
    // One path of three strokes: the left end mark, the bar and the right end mark.
    svg += "<path d=\"M" + Mm(DrawingMargin) + " " + Mm(bar - tick) + "v" + Mm(2 * tick) + "M" +
           Mm(DrawingMargin) + " " + Mm(bar) + "h" + Mm(ScaleBarLength) + "M" +
           Mm(DrawingMargin + ScaleBarLength) + " " + Mm(bar - tick) + "v" + Mm(2 * tick) +
           "\" stroke=\"#222\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    svg += "<text x=\"" + Mm(DrawingMargin + ScaleBarLength + tick * 1.5) + "\" y=\"" +
           Mm(bar + tick) + "\" font-family=\"sans-serif\" font-size=\"" + Mm(extent.TextSize) +
           "\" fill=\"#222\">100 mm</text>\n</svg>\n";
    return svg;
}

}  // namespace katalog
