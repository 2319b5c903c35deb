// A catalogue dropped on a window: the one local file a drag brings, and
// whether it may be opened as the catalogue.
#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace katalog::window {

// The local file or folder a drag brings, where it brings exactly one.
std::optional<QString> DroppedFile(const QMimeData* data);

// The catalogue a dropped file or folder names: the file itself, or the
// Types.ktl of a folder, as the command line takes them.
QString DroppedCatalogue(const QString& dropped);

// Why the file cannot be opened in the catalogue's place, in the words a
// wrong file given on the command line gets: none for a catalogue.
std::optional<QString> CatalogueRefusal(const QString& file);

}  // namespace katalog::window
