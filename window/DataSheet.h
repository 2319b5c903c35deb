// The data sheet of the type the window shows, as it leaves the window: as
// text for the clipboard, and laid out on one page for a printer or a PDF.
#pragma once

#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace katalog::window {

struct TDataSheet {
    QString Name;                                   // the type's
    QString Caption;                                // as the properties group shows it
    std::vector<std::pair<QString, QString>> Rows;  // heading and value, in sheet order
    QStringList Maker;                              // the maker block's heading, then its lines
    QImage Drawing;  // the panel with a message, to scale; none where not drawn
};

// The caption, then a line of "Heading<TAB>value" a row.
QString SheetText(const TDataSheet& sheet);

// The sheet on one page of the device: the caption, the rows in the
// window's two columns, and the maker block; false where the device cannot
// be painted on (a printer that cannot be opened).
bool PrintSheet(const TDataSheet& sheet, QPagedPaintDevice& device);

// A page's HTML drawn on the device within its margins, its long lines
// wrapped to the page's width, and below it the drawing where one is
// given; false where the device cannot be painted on.
bool PrintHtml(const QString& html, QPagedPaintDevice& device, const QImage& drawing = {});

// A PDF of the sheet, titled with the type's name; false, with the reason,
// where it cannot be written.
bool SaveSheetAsPdf(const TDataSheet& sheet, const QString& file, QString& reason);

// A PDF of what paint draws on its pages, of the local page size, titled so;
// false, with the reason, where it cannot be written.
bool WritePdf(const QString& file, const QString& title,
              const std::function<bool(QPagedPaintDevice& device)>& paint, QString& reason);

// Letter where the locale has it (the United States, Canada, ...), A4
// elsewhere.
QPageSize LocalPageSize();

}  // namespace katalog::window
