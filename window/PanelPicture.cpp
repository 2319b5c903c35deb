#include "PanelPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace katalog::window {
namespace {

QColor Hex(std::string_view hex) {
    return QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

// One panel with its top left at the origin, in mm.
void PaintPanel(QPainter& painter, const TPanelDrawing& panel, const TDrawingExtent& extent) {
    const TPanelGeometry at = GeometryOf(panel.Type);
    const TMessageLayout& layout = panel.Layout;
    painter.setPen(QPen(Hex(OutlineHex), 1));
    painter.setBrush(Hex(FaceHex));
    const double corner = std::min(at.Width, at.Height) * 0.02;
    painter.drawRoundedRect(QRectF(0, 0, at.Width, at.Height), corner, corner);
    // Every point a dot of a round pen: one call for the unlit, one for
    // the lit, whatever their number.
    QList<QPointF> unlit;
    QList<QPointF> lit;
    unlit.reserve(static_cast<qsizetype>(layout.Lit.size()));
    for (int y = 0; y < layout.Y && !layout.Lit.empty(); ++y) {
        for (int x = 0; x < layout.X; ++x) {
            const QPointF centre(at.Left + (x + 0.5) * at.Pitch, at.Top + (y + 0.5) * at.Pitch);
            (layout.LitAt(x, y) ? lit : unlit).push_back(centre);
        }
    }
    QPen dot(Hex(UnlitHex), at.Radius * 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(dot);
    painter.drawPoints(unlit.constData(), static_cast<int>(unlit.size()));
    dot.setColor(Hex(ColorHex(panel.Color)));
    painter.setPen(dot);
    painter.drawPoints(lit.constData(), static_cast<int>(lit.size()));
    painter.setPen(QColor(0x22, 0x22, 0x22));
    QFont font = painter.font();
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
    const QSizeF size = DrawingSize(panels);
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
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(static_cast<int>(pixelsPerMillimetre * 1000));
    image.setDotsPerMeterY(static_cast<int>(pixelsPerMillimetre * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPanels(painter, QRectF(QPointF(0, 0), size), panels);
    return image;
}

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
    updateGeometry();
    update();
}

QSize TPanelPicture::sizeHint() const { return {480, heightForWidth(480)}; }

int TPanelPicture::heightForWidth(int width) const {
    if (panels_.empty()) {
        return 60;
    }
    const QSizeF size = DrawingSize(panels_);
    return std::clamp(static_cast<int>(width * size.height() / size.width()), 60, 600);
}

void TPanelPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!panels_.empty()) {
        PaintPanels(painter, QRectF(rect()), panels_);
    }
}

}  // namespace katalog::window
