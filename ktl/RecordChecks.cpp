#include "RecordChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "Bytes.h"
#include "Choices.h"
#include "CodePage.h"
#include "CsvWriting.h"
#include "Escapes.h"
#include "Failure.h"
#include "Letters.h"

namespace ktl {
namespace {

// What a byte of a stored text may be beyond a plain character.
enum TByteKind : unsigned char {
    Undefined = 1,  // the code page has no character for it
    Control = 2,    // it stands for a control character
};

std::array<unsigned char, 256> ByteKinds() {
    std::array<unsigned char, 256> kinds{};
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        std::string text;
        katalog::AppendDecodedText(text, &byte, 1);
        kinds[value] = static_cast<unsigned char>((katalog::IsUndefinedByte(byte) ? Undefined : 0) |
                                                  (FirstControl(text) ? Control : 0));
    }
    return kinds;
}

// True where every byte is printable ASCII, which every code page has as
// itself and none of which is a control character.
bool AllPrintableAscii(const unsigned char* bytes, std::size_t length) {
    return bytes::AllPrintableAscii(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

bool IsChoice(std::int32_t value, const auto& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// The colours a type of the name's colour class shows, from the last colour
// letter as the sheet's Basic Color has it: a red panel one, a red and green
// one its two and their mixture, a full-colour one more than three.
bool ColoursFitTheName(std::string_view name, std::int32_t colours) {
    if (katalog::HasLetter(name, 'F')) {
        return colours > 3;
    }
    if (katalog::HasLetter(name, 'C')) {
        return colours == 2 || colours == 3;
    }
    if (katalog::HasLetter(name, 'R')) {
        return colours == 1;
    }
    return true;  // no colour class: found on its own
}

// The record's findings as Look adds them.
class TLook {
public:
    TLook(const unsigned char* record, std::size_t index, std::string& name,
          std::vector<TRecordFinding>& findings)
        : record_(record), index_(index), name_(name), findings_(findings) {}

    void Add(bool afterDuplicates, std::string field, std::string kind, std::string message,
             bool warning = false) {
        findings_.push_back(
            {index_, afterDuplicates,
             TFinding{0, Name(), std::move(field), std::move(kind), std::move(message), warning}});
    }
    void Warn(const char* field, const char* kind, const std::string& what) {
        Add(true, field, kind, "warning: \"" + EscapedName() + "\": " + what, true);
    }
    // The record's name, decoded the first time it is asked for.
    const std::string& Name() {
        if (!decoded_) {
            katalog::DecodeText(record_, katalog::layout::Name, name_);
            decoded_ = true;
        }
        return name_;
    }
    std::string EscapedName() { return Escaped(Name()); }

private:
    const unsigned char* record_;
    std::size_t index_;
    std::string& name_;
    std::vector<TRecordFinding>& findings_;
    bool decoded_ = false;
};

// Numbers that cannot be so, as warnings: a panel has size and points,
// nothing negative, as many points as X times Y, and the colours of its
// colour class.
// The window's X and Y choices are fixed: a type of other points is listed
// only by All.
void CheckChoices(const unsigned char* record, TLook& look) {
    const std::int32_t x = katalog::DecodeInteger(record, katalog::layout::XPoints);
    const std::int32_t y = katalog::DecodeInteger(record, katalog::layout::YPoints);
    const bool xListed = IsChoice(x, katalog::XPointsChoices);
    const bool yListed = IsChoice(y, katalog::YPointsChoices);
    if (!xListed || !yListed) {
        std::string missing;
        if (!xListed) {
            missing = "X = " + std::to_string(x) + " is none of the window's X choices";
        }
        if (!yListed) {
            missing += (missing.empty() ? "" : ", and ") +
                       ("Y = " + std::to_string(y) + " is none of the window's Y choices");
        }
        look.Add(true, xListed ? "YPoints" : "XPoints", "unreachable",
                 "warning: \"" + look.EscapedName() + "\" is listed only by All: " + missing, true);
    }
}

void CheckNumbers(const unsigned char* record, std::string_view storedName, TLook& look) {
    namespace layout = katalog::layout;
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        if (binding.Integer == nullptr) {
            continue;
        }
        const std::int32_t value = katalog::DecodeInteger(record, binding.Layout);
        if (value < 0) {
            look.Warn(binding.Layout.FieldName, "negative",
                      std::string(binding.Layout.FieldName) + " is negative (" +
                          std::to_string(value) + ")");
        }
    }
    for (const katalog::TFieldLayout* field :
         {&layout::Width, &layout::Height, &layout::XPoints, &layout::YPoints}) {
        if (katalog::DecodeInteger(record, *field) == 0) {
            look.Warn(field->FieldName, "zero", std::string(field->FieldName) + " is 0");
        }
    }
    const std::int64_t x = katalog::DecodeInteger(record, layout::XPoints);
    const std::int64_t y = katalog::DecodeInteger(record, layout::YPoints);
    const std::int64_t total = katalog::DecodeInteger(record, layout::TotalNumberPoints);
    if (x * y != total) {
        look.Warn("TotalNumberPoints", "points",
                  "TotalNumberPoints is " + std::to_string(total) +
                      ", not X \u00D7 Y = " + std::to_string(x) + " \u00D7 " + std::to_string(y) +
                      " = " + std::to_string(x * y));
    }
    // The colour letters are ASCII, the same bytes in the code page.
    const std::int32_t colours = katalog::DecodeInteger(record, layout::NumberOfColors);
    if (const std::optional<std::string_view> basic = katalog::BasicColor(storedName);
        basic && !ColoursFitTheName(storedName, colours)) {
        look.Warn("NumberOfColors", "colours",
                  "NumberOfColors is " + std::to_string(colours) + ", where the name gives " +
                      std::string(*basic) + " (" +
                      (katalog::HasLetter(storedName, 'F')   ? "more than 3"
                       : katalog::HasLetter(storedName, 'C') ? "2 or 3"
                                                             : "1") +
                      ")");
    }
}

// The length and the bytes, the ones after the name's end 0, as four
// words.
std::uint64_t HashOfStored(const TStoredName& name) {
    static_assert(sizeof name.Bytes + 1 == 32);
    unsigned char bytes[32];
    bytes[0] = name.Length;
    std::memcpy(bytes + 1, name.Bytes, sizeof name.Bytes);
    return katalog::HashOfWholeWords(bytes, 4);
}

}  // namespace

TRecordChecks::TRecordChecks() : kinds_(ByteKinds()) {
    // Any byte without a character stands for them all in a name.
    const auto first = std::find_if(kinds_.begin(), kinds_.end(),
                                    [](unsigned char kind) { return (kind & Undefined) != 0; });
    undefined_ = static_cast<unsigned char>(first - kinds_.begin());
}

TStoredName TRecordChecks::StoredName(const unsigned char* record) const {
    TStoredName stored;
    const std::size_t length = katalog::TextLength(record, katalog::layout::Name);
    const unsigned char* bytes = record + katalog::layout::Name.Offset + 1;
    stored.Length = static_cast<unsigned char>(length);
    std::memcpy(stored.Bytes, bytes, length);
    if (!AllPrintableAscii(bytes, length)) {
        for (std::size_t index = 0; index < length; ++index) {
            if ((kinds_[bytes[index]] & Undefined) != 0) {
                stored.Bytes[index] = undefined_;
            }
        }
    }
    stored.Hash = HashOfStored(stored);
    return stored;
}

void TRecordChecks::Look(const unsigned char* record, std::size_t index, std::string& name,
                         std::vector<TRecordFinding>& findings) const {
    TLook look(record, index, name, findings);
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        const katalog::TFieldLayout& field = binding.Layout;
        if (field.Kind == katalog::TFieldKind::Text &&
            katalog::StoredTextLength(record, field) > field.Width - 1) {
            look.Add(false, field.FieldName, "length",
                     std::string(field.FieldName) + ": length byte " +
                         std::to_string(katalog::StoredTextLength(record, field)) +
                         " is over the capacity " + std::to_string(field.Width - 1));
        }
    }
    const std::string_view storedName(
        reinterpret_cast<const char*>(record + katalog::layout::Name.Offset + 1),
        katalog::TextLength(record, katalog::layout::Name));
    if (!katalog::BasicColor(storedName)) {
        look.Add(true, "Name", "colour-class",
                 "name \"" + look.EscapedName() + "\" has none of R, C, F");
    }
    // Texts that would not come back the same through dump and build: a
    // control character, or a byte the code page has no character for.
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        if (binding.Text == nullptr) {
            continue;
        }
        const katalog::TFieldLayout& field = binding.Layout;
        const unsigned char* bytes = record + field.Offset + 1;
        const std::size_t length = katalog::TextLength(record, field);
        // A spreadsheet takes it for a formula, where its form is opened as
        // one: dump's spreadsheet form writes an apostrophe before it.
        if (length > 0 &&
            katalog::LooksLikeFormula(std::string_view(reinterpret_cast<const char*>(bytes), 1))) {
            look.Warn(field.FieldName, "formula",
                      std::string(field.FieldName) + " begins with \"" +
                          static_cast<char>(bytes[0]) +
                          "\", which a spreadsheet takes for a formula (dump --delimiter \";\" "
                          "writes an apostrophe before it)");
        }
        if (AllPrintableAscii(bytes, length)) {
            continue;
        }
        unsigned char kinds = 0;
        for (std::size_t at = 0; at < length; ++at) {
            kinds |= kinds_[bytes[at]];
        }
        if (kinds == 0) {
            continue;
        }
        const auto of = [&] {
            return std::string(field.FieldName) + " of \"" + look.EscapedName() + "\": ";
        };
        if ((kinds & Undefined) != 0) {
            const unsigned char* undefined = std::find_if(
                bytes, bytes + length,
                [this](unsigned char byte) { return (kinds_[byte] & Undefined) != 0; });
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", *undefined);
            look.Add(true, field.FieldName, "undefined-byte",
                     of() + "byte " + hex + " has no character in " + katalog::CodePageName());
        }
        if ((kinds & Control) != 0) {
            const std::optional<std::string> control =
                FirstControl(katalog::DecodeText(record, field));
            look.Add(true, field.FieldName, "control", of() + "control character " + *control);
        }
    }
    CheckNumbers(record, storedName, look);
    CheckChoices(record, look);
}

bool BuildWarnsOf(std::string_view kind) {
    for (const std::string_view warned :
         {"duplicate", "control", "negative", "zero", "points", "colours"}) {
        if (kind == warned) {
            return true;
        }
    }
    return false;
}

std::optional<std::uint32_t> TNameIndex::FirstOrAdd(const TStoredName& name, std::uint32_t record) {
    unsigned char* entry = EntryOf(name);
    if (const std::uint32_t first = FirstOf(entry); first != NoFirst) {
        return first;
    }
    SetFirst(entry, record);
    return std::nullopt;
}

unsigned char* TNameIndex::EntryOf(const TStoredName& name) {
    const std::string_view bytes = name.View();
    bool added = false;
    const std::uint32_t place = table_.FindOrAdd(
        name.Hash,
        [&](std::uint32_t at) {
            const unsigned char* stored = At(at);
            return std::string_view(reinterpret_cast<const char*>(stored + Header), stored[4]) ==
                   bytes;
        },
        [&] { return Append(bytes, NoFirst); }, added);
    return At(place);
}

std::uint32_t TNameIndex::Append(std::string_view bytes, std::uint32_t record) {
    constexpr std::size_t MostBlocks = (std::size_t{1} << 32) / BlockSize - 1;
    if (blocks_.empty() || inBlock_ + Header + bytes.size() > BlockSize) {
        if (blocks_.size() == MostBlocks) {
            throw TCommandFailure("the names take more than 4 GiB to check");
        }
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(BlockSize));
        inBlock_ = 0;
    }
    unsigned char* stored = blocks_.back().get() + inBlock_;
    std::memcpy(stored, &record, sizeof record);
    stored[4] = static_cast<unsigned char>(bytes.size());
    std::memcpy(stored + Header, bytes.data(), bytes.size());
    const std::size_t place = (blocks_.size() - 1) * BlockSize + inBlock_;
    inBlock_ += Header + bytes.size();
    return static_cast<std::uint32_t>(place);
}

}  // namespace ktl
