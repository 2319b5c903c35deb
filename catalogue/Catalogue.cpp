#include "Catalogue.h"

#include <system_error>

#include "Letters.h"
#include "Platform.h"
#include "Utf8.h"

namespace katalog {

std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

TCatalogueError::TCatalogueError(const std::string& fileName, const std::string& reason)
    : std::runtime_error(fileName + ": " + reason), fileName_(fileName) {}

TCatalogueState StateOf(const TCatalogue& catalogue) {
    platform::TFileStamp stamp;
    if (!platform::StampOf(catalogue.FileName, stamp)) {
        return {};
    }
    return {true, stamp.Device, stamp.File, stamp.Size, stamp.Written};
}

bool FileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(name), error);
}

std::string ResolveCatalogueName(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = PathOf(name);
    if (fs::exists(fs::symlink_status(path, error)) || !path.has_filename()) {
        return name;
    }
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = Utf8Name(path.filename());
    std::string match;
    int matches = 0;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string candidate = Utf8Name(entry->path().filename());
        if (EqualIgnoringAsciiCase(candidate, wanted)) {
            match = candidate;
            ++matches;
        }
    }
    if (matches != 1) {
        return name;
    }
    return path.has_parent_path() ? Utf8Name(path.parent_path() / PathOf(match)) : match;
}

namespace {

// The character at text[index], moving index past it; a byte that begins
// no character of UTF-8 stands for itself.
char32_t NextCharacter(std::string_view text, std::size_t& index) {
    const TUtf8Character character = DecodeUtf8(text, index);
    if (character.Length == 0) {
        return static_cast<unsigned char>(text[index++]);
    }
    index += character.Length;
    return character.CodePoint;
}

}  // namespace

bool LessIgnoringCase(std::string_view left, std::string_view right) {
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < left.size() && b < right.size()) {
        const char32_t x = FoldedCharacter(NextCharacter(left, a));
        const char32_t y = FoldedCharacter(NextCharacter(right, b));
        if (x != y) {
            return x < y;
        }
    }
    return left.size() - a < right.size() - b;
}

}  // namespace katalog
