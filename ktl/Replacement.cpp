/*
 * Tells which type names a build adds, removes or changes against the catalogue it writes over. Of
 * scans the old catalogue into one side, AddWritten gathers the new records in the other, and
 * Compare merges the two by name. Of has to run before the target is overwritten, since it reads
 * the file as it stands. Each side keeps hashes and the names' stored bytes instead of whole
 * records, so two names count as the same when their hashes are equal.
 */
#include "Replacement.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "CodePage.h"
#include "Record.h"
#include "Scan.h"

namespace ktl {

void TReplacement::TSide::Add(const unsigned char* record) {
    // The fields as a record written afresh holds them: the spans no field
    // uses and the bytes after each text's own cleared, so that two
    // records of the same fields are the same bytes.
    katalog::TRecordBytes fields{};
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        const katalog::TFieldLayout& field = binding.Layout;
        // A text takes its length byte and its own bytes: a name of 6 bytes copies 7. The rest of
        // the field stays zero from the initialisation and cannot make equal fields hash
        // differently.
        const std::size_t used = field.Kind == katalog::TFieldKind::Integer
                                     ? field.Width
                                     : 1 + katalog::TextLength(record, field);
        std::memcpy(fields.data() + field.Offset, record + field.Offset, used);
    }
    const std::size_t nameLength = katalog::TextLength(record, katalog::layout::Name);
    const std::string_view name(reinterpret_cast<const char*>(record) + 1, nameLength);
    const std::hash<std::string_view> hash;
    // NameStart is the size of Names before this name is appended, so the record has to be pushed
    // first.
    Records.push_back(
        {hash(name),
         hash(std::string_view(reinterpret_cast<const char*>(fields.data()), fields.size())),
         static_cast<std::uint32_t>(Names.size()), static_cast<std::uint8_t>(nameLength)});
    Names += name;
}

std::string TReplacement::TSide::NameOf(const TRecord& record) const {
    // The record must be one of this side's, as NameStart counts into this side's Names. Decoding
    // waits until here, so only names that are reported are decoded.
    std::string name;
    katalog::AppendDecodedText(
        name, reinterpret_cast<const unsigned char*>(Names.data()) + record.NameStart,
        record.NameLength);
    return name;
}

std::optional<TReplacement> TReplacement::Of(const katalog::TCatalogue& target) {
    if (target.StandardStream || !katalog::FileExists(target.FileName) ||
        katalog::LooksLikeText(target)) {
        return std::nullopt;
    }
    TReplacement replacement;
    struct TBlock {
        std::vector<katalog::TRecordBytes> Records;
        void Record(const unsigned char* record) {
            std::memcpy(Records.emplace_back().data(), record, katalog::RecordSize);
        }
    };
    // A failure partway drops the records gathered so far as well, so a catalogue read in part is
    // never compared.
    try {
        katalog::ScanCatalogue(
            target, [] { return TBlock{}; },
            [&replacement](TBlock& block) {
                // Compare takes the first record added for a name, so the records have to be added
                // in file order.
                for (const katalog::TRecordBytes& record : block.Records) {
                    replacement.old_.Add(record.data());
                }
                // Emptied so that a block filled again does not add its earlier records twice.
                block.Records.clear();
                return true;
            });
    } catch (const katalog::TCatalogueError&) {
        return std::nullopt;  // nothing to compare with; the build replaces it as ever
    }
    return replacement;
}

void TReplacement::AddWritten(std::string_view records) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
    // Each call must bring whole records: a rest shorter than RecordSize is neither added nor kept
    // for the next call.
    for (std::size_t at = 0; at + katalog::RecordSize <= records.size();
         at += katalog::RecordSize) {
        written_.Add(bytes + at);
    }
}

namespace {

// The first record of each name, in the order of the names' hashes.
template <typename TRecord>
std::vector<TRecord> FirstOfEachName(const std::vector<TRecord>& records) {
    std::vector<TRecord> firsts = records;
    // Stable, so records of one name stay in the order they were added and the erase below keeps
    // the first of them.
    std::stable_sort(firsts.begin(), firsts.end(), [](const TRecord& left, const TRecord& right) {
        return left.Name < right.Name;
    });
    firsts.erase(std::unique(firsts.begin(), firsts.end(),
                             [](const TRecord& left, const TRecord& right) {
                                 return left.Name == right.Name;
                             }),
                 firsts.end());
    return firsts;
}

}  // namespace

TReplacement::TSummary TReplacement::Compare() const {
    TSummary summary;
    // Counts every record, repeated names included, where OldNames counts names: three records of
    // which two share a name give 3 and 2.
    summary.Replaced = old_.Records.size();
    const std::vector<TRecord> old = FirstOfEachName(old_.Records);
    const std::vector<TRecord> written = FirstOfEachName(written_.Records);
    summary.OldNames = old.size();
    auto before = old.begin();
    auto after = written.begin();
    // Both lists ascend by hash without repeats, so one pass pairs them. Old hashes 1 and 3
    // against written 3 and 5: 1 is removed, 3 is in both and has its fields compared, 5 is added.
    while (before != old.end() || after != written.end()) {
        if (after == written.end() || (before != old.end() && before->Name < after->Name)) {
            summary.Removed.push_back(old_.NameOf(*before++));
        } else if (before == old.end() || after->Name < before->Name) {
            summary.Added.push_back(written_.NameOf(*after++));
        } else {
            if (before->Fields != after->Fields) {
                summary.Changed.push_back(written_.NameOf(*after));
            }
            ++before;
            ++after;
        }
    }
    // The merge leaves the names in hash order, which means nothing to a reader.
    for (std::vector<std::string>* names : {&summary.Added, &summary.Removed, &summary.Changed}) {
        std::sort(names->begin(), names->end());
    }
    return summary;
}

}  // namespace ktl
