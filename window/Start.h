// The window program's start: its command line, the catalogue's folder and
// the window.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

namespace katalog::window {

// Where the program started on PATH looks for its catalogue: a folder
// becomes the current directory; so does a file's folder, and the file's
// name is looked for in place of Types.ktl. A path that leads nowhere is
// looked for as it is, so the error box names it.
struct TCatalogueLocation {
    std::filesystem::path Folder;  // to make the current directory; empty for none
    std::string Name;              // to look for there
    std::string Unentered;         // to look for where the folder cannot be entered
};
TCatalogueLocation LocateCatalogue(const std::string& path);

// katalog [Qt's options] [PATH], as main runs it: the exit status.
// beforeShow, if given, is told of the window before it is first shown.
int RunKatalog(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow = {});

}  // namespace katalog::window
