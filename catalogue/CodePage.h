// The catalogue's 8-bit texts and their UTF-8 form.
//
// On Windows the code page is the system's ANSI code page; elsewhere there is
// no system-wide 8-bit code page, so Windows-1250 (Central European) is used:
// the catalogue's texts are Slovak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace katalog {

// Name of the code page in use, for messages ("Windows-1250", "CP1252", ...).
std::string CodePageName();

// Appends the UTF-8 form of 8-bit text to out. Never fails: a byte the code
// page leaves undefined becomes U+FFFD.
void AppendDecodedText(std::string& out, const unsigned char* bytes, std::size_t count);

// The same for text in Windows-1250, whatever the code page in use (CSV
// from a Central European spreadsheet).
void AppendWindows1250Text(std::string& out, const unsigned char* bytes, std::size_t count);

// True for a byte the code page has no character for: it decodes to U+FFFD.
bool IsUndefinedByte(unsigned char byte);

// Converts UTF-8 text to the code page. Throws std::invalid_argument when the
// text is not valid UTF-8 or holds a character the code page cannot encode.
std::string EncodeText(std::string_view utf8);
// The same without throwing: nothing, and the reason if asked for, where
// EncodeText would throw.
std::optional<std::string> TryEncodeText(std::string_view utf8, std::string* reason = nullptr);
// The same into out, which holds capacity bytes: the length written, or
// nothing, and the reason if asked for, where EncodeText would throw or the
// text is longer than capacity ("40 characters, at most 31 fit").
std::optional<std::size_t> TryEncodeTextInto(std::string_view utf8, unsigned char* out,
                                             std::size_t capacity, std::string* reason = nullptr);
// The same into Windows-1250, whatever the code page in use.
std::optional<std::string> TryEncodeWindows1250(std::string_view utf8,
                                                std::string* reason = nullptr);

}  // namespace katalog
