// Where the program keeps and finds its files: its settings, the catalogue
// last opened, the sample installed beside it, and the Documents folder.
#pragma once

#include <QSettings>
#include <QString>
#include <optional>

namespace katalog::window {

// The program's settings, the same for every window of it.
QSettings ProgramSettings();

// The catalogue last opened, as a whole path, where it still exists.
std::optional<QString> LastCatalogue();
// Keeps the catalogue file (a name in the current directory, or a path)
// as the last opened.
void RememberCatalogue(const QString& file);

// The sample catalogue installed with the program, where it is: beside
// the program on Windows, in share/katalog beside its bin folder elsewhere.
std::optional<QString> SampleCatalogue();

// What the desktop's menu opens: the last catalogue, else the sample.
std::optional<QString> LastOrSampleCatalogue();

// Where the file dialog for another catalogue starts: the folder of the
// last catalogue, else the sample's, else the current directory.
QString CatalogueFolder();

// A name as a file may be named, on Windows too: each character no file
// name may hold (/ \\ : * ? " < > | and the control characters) as "_".
QString FileNameOf(const QString& name);

// The file of the name in the user's Documents folder (the home folder
// where there is none), where a file the user saves starts.
QString InDocuments(const QString& fileName);

}  // namespace katalog::window
