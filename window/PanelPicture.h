// Panels drawn to one scale with their message, as the core's drawing lays
// them out (MessageDrawing.h): on screen, and as a picture to copy or save.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "MessageDrawing.h"

namespace katalog::window {

// The drawing within the rectangle, to its one scale, as large as fits.
void PaintPanels(QPainter& painter, const QRectF& within, const std::vector<TPanelDrawing>& panels);

// The drawing as a picture of so many pixels a mm.
QImage PanelsImage(const std::vector<TPanelDrawing>& panels, double pixelsPerMillimetre);
// One type with the message in its first colour, as a data sheet shows it.
QImage DataSheetDrawing(const TPanelType& type, const std::string& message);

class TPanelPicture : public QWidget {
public:
    explicit TPanelPicture(QWidget* parent);

    void Show(std::vector<TPanelDrawing> panels);
    const std::vector<TPanelDrawing>& Panels() const { return panels_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TPanelDrawing> panels_;
};

}  // namespace katalog::window
