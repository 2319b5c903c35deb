// The table of types' "Save shown as CSV": the rows shown, in the order
// shown, as ktl dump writes them.
#include <QFileDialog>
#include <stdexcept>
#include <string>

#include "AtomicFile.h"
#include "Places.h"
#include "TypesTableModel.h"
#include "TypesTableWindow.h"

namespace katalog::window {

QString TTypesTableWindow::ProposedCsvName() const {
    const TTableListing& listing = model_->Listing();
    // With 12 of 40 types shown the name is "Types (12 of 40).csv"; an empty table, 0 of 0, takes
    // the plain one.
    if (listing.Records.size() == listing.Total) {
        return tr("Types.csv");
    }
    return tr("Types (%1 of %2).csv").arg(listing.Records.size()).arg(listing.Total);
}

void TTypesTableWindow::SaveShownAsCsv(const std::string& file, const TCsvStyle& style) {
    // Waits for a read still running behind the window. A new read has cleared the model, so List
    // must fill it again before its table is dereferenced below.
    if (ReadAgainIfChanged(TReadWhen::Now) == TRead::Again) {
        List();
    }
    const TTypeTable& table = *model_->Table();
    TAtomicFile out(file);
    std::string text;
    AppendCsvHeader(text, style);
    for (const std::uint32_t record : model_->Listing().Records) {
        const TPanelType type = table.Type(record);
        try {
            AppendCsvRecord(text, type, style);
        } catch (const std::invalid_argument& unwritable) {
            // Names the type that could not be written, and leaves before Commit is reached.
            throw std::runtime_error(file + ": " + type.Name + ", " + unwritable.what() +
                                     "; it was not written");
        }
        // Handed on once it reaches 1 MiB (1,048,576 bytes), so the text held stays near that size
        // however many rows are shown. What is left goes out after the loop, which for no rows is
        // the header alone.
        if (text.size() >= (1u << 20)) {
            out.Append(text);
            text.clear();
        }
    }
    out.Append(text);
    out.Commit();
}

void TTypesTableWindow::AskAndSaveShownAsCsv() {
    Guarded([this] {
        const QString plain = tr("CSV, comma-separated, UTF-8 (*.csv)");
        const QString spreadsheet =
            tr("CSV for a spreadsheet, semicolon-separated, Windows-1250 (*.csv)");
        // The dialog overwrites this with the filter picked, and the same string is compared below
        // to choose the style; anything but the spreadsheet one gives commas and UTF-8.
        QString chosen = plain;
        const QString file = QFileDialog::getSaveFileName(
            this, tr("Save shown as CSV"), InDocuments(ProposedCsvName()),
            plain + QStringLiteral(";;") + spreadsheet, &chosen);
        // Empty when the dialog was cancelled.
        if (file.isEmpty()) {
            return;
        }
        SaveShownAsCsv(file.toStdString(), chosen == spreadsheet
                                               ? TCsvStyle{';', TCsvEncoding::Windows1250, true}
                                               : TCsvStyle{',', TCsvEncoding::Utf8});
    });
}

}  // namespace katalog::window
