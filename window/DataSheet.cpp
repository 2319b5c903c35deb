/*
 * Turns a data sheet into plain text, or into HTML that is painted on one page of a printer or
 * PDF. PrintSheet sets the margins, builds the HTML and passes it to PrintHtml, which lays it out
 * for the device and fits the drawing into the room below. SaveSheetAsPdf wraps that same painting
 * in WritePdf, which owns the file and the PDF writer and reports failures through reason.
 */
#include "DataSheet.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>

namespace katalog::window {

QString SheetText(const TDataSheet& sheet) {
    // Name, Maker and Drawing are not part of the text.
    QString text = sheet.Caption + QLatin1Char('\n');
    for (const auto& [heading, value] : sheet.Rows) {
        text += heading + QLatin1Char('\t') + value + QLatin1Char('\n');
    }
    return text;
}

namespace {

// The page as a document: HTML of the sheet's texts, each escaped.
QString SheetHtml(const TDataSheet& sheet) {
    const auto cell = [](const QString& text, const char* kind) {
        // Both places are filled in one call, so a text that itself holds "%1" is not filled in
        // again.
        return QStringLiteral("<td class=\"%1\">%2</td>")
            .arg(QLatin1String(kind), text.toHtmlEscaped());
    };
    QString html = QStringLiteral(
        "<html><head><style>"
        "h1 { color: #008000; font-style: italic; font-size: 18pt; }"
        "td { padding: 3pt 16pt 3pt 0; font-size: 12pt; }"
        "td.value { color: #c00000; }"
        "p.maker { font-size: 10pt; margin: 0; }"
        "h2 { font-size: 12pt; margin-top: 24pt; }"
        "</style></head><body>");
    html += QStringLiteral("<h1>%1</h1><table>").arg(sheet.Caption.trimmed().toHtmlEscaped());
    for (const auto& [heading, value] : sheet.Rows) {
        html += QStringLiteral("<tr>") + cell(heading, "heading") + cell(value, "value") +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // The first entry is the heading, so the lines start at index 1; the test keeps front() off an
    // empty list.
    if (!sheet.Maker.isEmpty()) {
        html += QStringLiteral("<h2>%1</h2>").arg(sheet.Maker.front().toHtmlEscaped());
        for (qsizetype line = 1; line < sheet.Maker.size(); ++line) {
            html +=
                QStringLiteral("<p class=\"maker\">%1</p>").arg(sheet.Maker[line].toHtmlEscaped());
        }
    }
    return html + QStringLiteral("</body></html>");
}

}  // namespace

bool PrintSheet(const TDataSheet& sheet, QPagedPaintDevice& device) {
    // Must come before PrintHtml, which takes the width and height of the page from this layout.
    device.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    return PrintHtml(SheetHtml(sheet), device, sheet.Drawing);
}

bool PrintHtml(const QString& html, QPagedPaintDevice& device, const QImage& drawing) {
    QTextDocument document;
    // Set before the HTML, so that point sizes are worked out at the device's resolution and not
    // the screen's.
    document.documentLayout()->setPaintDevice(&device);
    document.setHtml(html);
    // The page's width, A4's or Letter's: long values wrap within it.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // For A4 with 20 mm margins the area is 170 by 257 mm, at 300 dpi about 2008 by 3035 pixels.
    document.setPageSize(page.size());
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    document.drawContents(&painter, QRectF(QPointF(0, 0), page.size()));
    if (!drawing.isNull()) {
        // Below the text, as wide as the page, in the room left on it.
        const double top =
            document.documentLayout()->documentSize().height() + page.height() / 40.0;
        // The smaller ratio wins, which keeps the proportions. With a page of 2000 by 3000 and top
        // at 1000, a drawing of 400 by 1000 gets min(5, 2) = 2 and is drawn 800 by 2000.
        const double scale = std::min(page.width() * 1.0 / drawing.width(),
                                      (page.height() - top) / drawing.height());
        // Text that fills the page leaves no room, so scale is zero or negative; the drawing is
        // then left out and the page still counts as drawn.
        if (scale > 0) {
            painter.drawImage(QRectF(0, top, drawing.width() * scale, drawing.height() * scale),
                              drawing);
        }
    }
    return true;
}

bool WritePdf(const QString& file, const QString& title,
              const std::function<bool(QPagedPaintDevice& device)>& paint, QString& reason) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reason = out.errorString();
        return false;
    }
    {
        QPdfWriter writer(&out);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Katalog panelov"));
        writer.setPageSize(LocalPageSize());
        writer.setResolution(300);
        // Runs after the page size and resolution are set, since paint lays out by them. Its
        // painter must have ended when it returns, because the writer is destroyed next.
        if (!paint(writer)) {
            reason = QCoreApplication::translate("DataSheet", "the PDF could not be drawn");
            return false;
        }
    }  // the PDF is finished as its writer goes
    out.close();
    // Asked only after close(), which flushes what is still buffered, so a write that fails at the
    // very end is reported too.
    if (out.error() != QFileDevice::NoError) {
        reason = out.errorString();
        return false;
    }
    return true;
}

bool SaveSheetAsPdf(const TDataSheet& sheet, const QString& file, QString& reason) {
    // Capturing the sheet by reference is enough, as WritePdf calls paint before it returns.
    return WritePdf(
        file, sheet.Name, [&sheet](QPagedPaintDevice& device) { return PrintSheet(sheet, device); },
        reason);
}

QPageSize LocalPageSize() {
    // QLocale() is the program's default locale, which is the system's unless the program set
    // another.
    switch (QLocale().territory()) {
        case QLocale::UnitedStates:
        case QLocale::Canada:
        case QLocale::Mexico:
        case QLocale::Chile:
        case QLocale::Colombia:
        case QLocale::Philippines:
            return QPageSize(QPageSize::Letter);
        default:
            return QPageSize(QPageSize::A4);
    }
}

}  // namespace katalog::window
