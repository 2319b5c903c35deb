/*
 * Draws panels side by side in millimetres, with a caption under each and a scale bar below.
 * PaintPanels is the one path to the result: the widget's paintEvent calls it for the screen, and
 * PanelsImage for pictures, among them the one DataSheetDrawing makes. It fits the drawing with a
 * single scale, and PaintPanel then works in mm from each panel's top left corner. PaintPoints
 * alone leaves mm for device pixels, to stamp ready-made points. Sizes come from DrawingExtentOf
 * throughout, so an image or a widget's height has the proportions of what is painted.
 */
#include "PanelPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace katalog::window {
namespace {

QColor Hex(std::string_view hex) {
    return QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

// One point, drawn once at the size the device shows it, to stamp.
QImage PointImage(double radius, const QColor& color) {
    // The spare pixels leave room for the smoothed edge: a radius of 2.3 gives 5 + 2 = 7 pixels,
    // with the centre at 3.5 and 1.2 free on each side.
    const int size = static_cast<int>(std::ceil(2 * radius)) + 2;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(size / 2.0, size / 2.0), radius, radius);
    return image;
}

// The matrix in device pixels: a row of unlit points made once and drawn
// for each row, then each lit point stamped over it. Painted point by point,
// the 21,600 of a large panel take ten times as long.
void PaintPoints(QPainter& painter, const TPanelGeometry& at, const TMessageLayout& layout,
                 const QColor& color) {
    // With no map of points there is nothing to stamp, and the panel keeps its bare face.
    if (layout.Lit.empty()) {
        return;
    }
    // The painter's own transform: a widget's painter adds its place in the
    // window beneath it, which resetTransform leaves.
    const QTransform device = painter.worldTransform();
    // The length of 1 mm along x in the painter's pixels: a scale of 4 gives hypot(4, 0) = 4. It
    // serves for y too, as PaintPanels scales both axes alike.
    const double scale = std::hypot(device.m11(), device.m12());
    const double pitch = at.Pitch * scale;
    // Never under half a pixel, so that points stay about a pixel wide when a large panel is drawn
    // small.
    const double radius = std::max(0.5, at.Radius * scale);
    const QImage unlit = PointImage(radius, Hex(UnlitHex));
    const QImage lit = PointImage(radius, color);
    const double half = unlit.width() / 2.0;
    // Wide enough for the last point: with 10 columns, a pitch of 3.2 and a stamp of 7, that one
    // ends at 30.4 + 7 = 37.4, and the row has 32 + 7 = 39.
    QImage row(static_cast<int>(std::ceil(layout.X * pitch)) + unlit.width(), unlit.height(),
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; transparent ones let the panel's face show between the
    // points.
    row.fill(Qt::transparent);
    {
        // The inner block ends this painter before the row is itself drawn.
        QPainter stamp(&row);
        for (int x = 0; x < layout.X; ++x) {
            // Placed by its left edge, not its centre, so each point sits half a stamp too far
            // right; drawing the row at origin.x() - half takes that back.
            stamp.drawImage(QPointF((x + 0.5) * pitch, 0), unlit);
        }
    }
    painter.save();
    const QPointF origin = device.map(QPointF(at.Left, at.Top));
    // The stamps already have their final size, and under the painter's scale they would be
    // enlarged a second time.
    painter.resetTransform();
    for (int y = 0; y < layout.Y; ++y) {
        painter.drawImage(QPointF(origin.x() - half, origin.y() + (y + 0.5) * pitch - half), row);
    }
    for (int y = 0; y < layout.Y; ++y) {
        for (int x = 0; x < layout.X; ++x) {
            // Both stamps have the same radius, so a lit point covers the unlit one beneath it.
            if (layout.LitAt(x, y)) {
                painter.drawImage(QPointF(origin.x() + (x + 0.5) * pitch - half,
                                          origin.y() + (y + 0.5) * pitch - half),
                                  lit);
            }
        }
    }
    painter.restore();
}

// One panel with its top left at the origin, in mm.
void PaintPanel(QPainter& painter, const TPanelDrawing& panel, const TDrawingExtent& extent) {
    const TPanelGeometry at = GeometryOf(panel.Type);
    const TMessageLayout& layout = panel.Layout;
    // The painter is scaled, so the pen's width of 1 is 1 mm and grows with the drawing.
    painter.setPen(QPen(Hex(OutlineHex), 1));
    painter.setBrush(Hex(FaceHex));
    const double corner = std::min(at.Width, at.Height) * 0.02;
    painter.drawRoundedRect(QRectF(0, 0, at.Width, at.Height), corner, corner);
    PaintPoints(painter, at, layout, Hex(ColorHex(panel.Color)));
    painter.setPen(QColor(0x22, 0x22, 0x22));
    QFont font = painter.font();
    // Counted in the painter's units, here mm, and cut to a whole number.
    font.setPixelSize(static_cast<int>(extent.TextSize));
    painter.setFont(font);
    painter.drawText(QPointF(0, at.Height + extent.NameBaseline),
                     QString::fromStdString(panel.Type.Name + " \u2013 " + SizeText(panel.Type)));
}

QSizeF DrawingSize(const std::vector<TPanelDrawing>& panels) {
    const TDrawingExtent extent = DrawingExtentOf(panels);
    return {extent.Width, extent.Height};
}

}  // namespace

void PaintPanels(QPainter& painter, const QRectF& within,
                 const std::vector<TPanelDrawing>& panels) {
    const TDrawingExtent extent = DrawingExtentOf(panels);
    const QSizeF size(extent.Width, extent.Height);
    // The smaller ratio fits both ways: a drawing of 400 by 100 in a space of 800 by 400 could
    // grow 2 or 4 times and takes 2. It stays at the top left, not centred.
    const double scale = std::min(within.width() / size.width(), within.height() / size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(within.topLeft());
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const double height = extent.PanelsHeight;
    double left = DrawingMargin;
    for (const TPanelDrawing& panel : panels) {
        const TPanelGeometry at = GeometryOf(panel.Type);
        painter.save();
        // Panels stand on a common bottom line: beside one of 300 mm, a panel of 200 mm starts 100
        // mm lower.
        painter.translate(left, DrawingMargin + height - at.Height);
        PaintPanel(painter, panel, extent);
        painter.restore();
        left += at.Width + DrawingGap;
    }
    // The bar of 100 mm, which the drawing's scale holds to.
    const double bar = extent.BarY;
    const double tick = extent.TextSize / 3;
    painter.setPen(QPen(QColor(0x22, 0x22, 0x22), 1.5));
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(extent.TextSize));
    painter.setFont(font);
    painter.drawLine(QPointF(DrawingMargin, bar), QPointF(DrawingMargin + ScaleBarLength, bar));
    painter.drawLine(QPointF(DrawingMargin, bar - tick), QPointF(DrawingMargin, bar + tick));
    painter.drawLine(QPointF(DrawingMargin + ScaleBarLength, bar - tick),
                     QPointF(DrawingMargin + ScaleBarLength, bar + tick));
    painter.drawText(QPointF(DrawingMargin + ScaleBarLength + tick * 1.5, bar + tick),
                     QStringLiteral("100 mm"));
    painter.restore();
}

QImage PanelsImage(const std::vector<TPanelDrawing>& panels, double pixelsPerMillimetre) {
    const QSizeF size = DrawingSize(panels) * pixelsPerMillimetre;
    // At least one pixel each way, since a painter cannot work on an empty image.
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // 4 pixels a mm are stored as 4,000 a metre, from which a program that heeds them can show the
    // panels at true size.
    image.setDotsPerMeterX(static_cast<int>(pixelsPerMillimetre * 1000));
    image.setDotsPerMeterY(static_cast<int>(pixelsPerMillimetre * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    // The size before rounding is passed, so the scale comes out as exactly pixelsPerMillimetre.
    PaintPanels(painter, QRectF(QPointF(0, 0), size), panels);
    return image;
}

// The resolution is 8 pixels a mm up to a drawing 300 mm wide, and falls beyond that: 600 mm gets
// 4.
QImage DataSheetDrawing(const TPanelType& type, const std::string& message) {
    const std::vector<TPanelDrawing> panels{
        {type, LayOutMessage(type, message), ColorsOfName(type.Name).front()}};
    // Fine enough for print, and no wider than 2,400 pixels.
    return PanelsImage(panels, std::min(8.0, 2400 / DrawingSize(panels).width()));
}

TPanelPicture::TPanelPicture(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumSize(160, 60);
}

void TPanelPicture::Show(std::vector<TPanelDrawing> panels) {
    panels_ = std::move(panels);
    // New panels change the proportions, so the layout must ask for the height again; update alone
    // would repaint at the old size.
    updateGeometry();
    update();
}

QSize TPanelPicture::sizeHint() const { return {480, heightForWidth(480)}; }

int TPanelPicture::heightForWidth(int width) const {
    if (panels_.empty()) {
        return 60;
    }
    const QSizeF size = DrawingSize(panels_);
    // A drawing of 600 by 300 mm at a width of 480 asks for 240 pixels; a long one of 3,000 by 200
    // would get 32 and is raised to 60.
    return std::clamp(static_cast<int>(width * size.height() / size.width()), 60, 600);
}

void TPanelPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // PaintPanels whitens just the drawing's own area, which may leave a strip of the widget
    // beside or below it.
    painter.fillRect(rect(), Qt::white);
    if (!panels_.empty()) {
        PaintPanels(painter, QRectF(rect()), panels_);
    }
}

}  // namespace katalog::window
