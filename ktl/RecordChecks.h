// What is wrong or implausible in one record, and the names met before:
// the checks check runs over a catalogue, and build and check over the
// records a CSV makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OpenTable.h"
#include "Record.h"

namespace ktl {

struct TFinding {
    std::size_t Record = 0;  // counting from 1 (a CSV's row); 0 for none
    std::string Name;        // of the record's type
    std::string Field;       // the field it is about, if any
    std::string Kind;        // a word for scripts: "duplicate", "length", ...
    std::string Message;     // as a line says it, after the record's place
    bool Warning = false;    // for the maker to know; not a fault of the file
};

// A finding of a record among others, before its place in the file is known.
struct TRecordFinding {
    std::size_t Record;    // among those looked at together
    bool AfterDuplicates;  // reported after the record's duplicate name, if any
    TFinding Finding;
};

// A name as it is stored, each byte the code page has no character for
// made one and the same (they all read as U+FFFD), with its hash: made on
// the thread that looks at its record, looked up in file order.
struct TStoredName {
    std::uint64_t Hash = 0;
    unsigned char Length = 0;
    unsigned char Bytes[katalog::layout::Name.Width - 1] = {};
    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Length}; }
};

// The checks that need no other record. One set serves any number of
// threads at once.
class TRecordChecks {
public:
    TRecordChecks();

    // The record's name as the duplicates are found by.
    TStoredName StoredName(const unsigned char* record) const;
    // The record's findings, in the order its fields come, each added to
    // findings with index as its Record; name is the decoded name, kept
    // for a record with findings.
    void Look(const unsigned char* record, std::size_t index, std::string& name,
              std::vector<TRecordFinding>& findings) const;

private:
    std::array<unsigned char, 256> kinds_;  // what each byte may be beyond a character
    unsigned char undefined_ = 0;           // the byte all undefined bytes become in a name
};

// Kinds of finding the maker's build warns of; the others are check's alone.
bool BuildWarnsOf(std::string_view kind);

// The first record of each distinct name, in little memory: each name's
// first record and bytes in blocks, one after another, found by their
// place in the blocks through a table of their hashes. A name's entry stays
// where it is made as others are added: its first record is read and set
// through it, on another thread than the one adding names where the caller
// orders the two (the bytes a name is found by are not the ones it sets).
class TNameIndex {
public:
    // The first record of the name, if it was added before; else adds it.
    std::optional<std::uint32_t> FirstOrAdd(const TStoredName& name, std::uint32_t record);
    // The name's entry, made where the name is new, with no first record.
    unsigned char* EntryOf(const TStoredName& name);
    static constexpr std::uint32_t NoFirst = 0;  // records count from 1
    static std::uint32_t FirstOf(const unsigned char* entry) {
        std::uint32_t first = 0;
        std::memcpy(&first, entry, sizeof first);
        return first;
    }
    static void SetFirst(unsigned char* entry, std::uint32_t record) {
        std::memcpy(entry, &record, sizeof record);
    }
    // Asks for the slot a name is looked up at first to be in the cache by
    // the time it is.
    void Prefetch(const TStoredName& name) const { table_.Prefetch(name.Hash); }
    // Room for so many names, made at once.
    void Reserve(std::size_t names) { table_.Reserve(names); }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;
    // Each name in a block: its first record (4 bytes), its length, its bytes.
    static constexpr std::size_t Header = 5;

    unsigned char* At(std::uint32_t place) const {
        return blocks_[place / BlockSize].get() + place % BlockSize;
    }
    std::uint32_t Append(std::string_view bytes, std::uint32_t record);

    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t inBlock_ = 0;  // used of the last block
    katalog::TOpenTable table_;
};

}  // namespace ktl
