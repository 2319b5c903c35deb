// The catalogue file: record decoding, the reader's scan, and the writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif
#endif

#include "CatalogFile.h"
#include "CodePage.h"
#include "Fixtures.h"
#include "LargeBuffer.h"
#include "ParallelSort.h"
#include "Queries.h"
#include "Record.h"

namespace katalog {
namespace {

using testing::AppendBytes;
using testing::CatalogFileNameScope;
using testing::MakeType;
using testing::OpenDescriptorCount;
using testing::ReadBytes;
using testing::RecordsOf;
using testing::TemporaryDirectory;
using testing::WriteBytes;

std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    LoadAllTypes([&names](const std::string& name) { names.push_back(name); });
    return names;
}

TEST(CatalogReaderTest, CountsWholeRecordsAndIgnoresTheFragment) {
    struct Case {
        std::size_t Size;
        std::size_t Records;
        std::size_t Trailing;
    };
    for (const Case& test :
         {Case{0, 0, 0}, Case{447, 0, 447}, Case{448, 1, 0}, Case{2 * 448 + 100, 2, 100}}) {
        SCOPED_TRACE(test.Size);
        TemporaryDirectory directory;
        const std::string file = directory.File("Types.ktl");
        std::vector<unsigned char> bytes = RecordsOf({MakeType("R1"), MakeType("R2")});
        bytes.resize(test.Size, 0x5A);
        WriteBytes(file, bytes);
        CatalogFileNameScope scope(file);

        CatalogReader reader;
        reader.Open();
        std::size_t records = 0;
        while (!reader.AtEnd()) {
            reader.ReadNext();
            ++records;
        }
        EXPECT_EQ(records, test.Records);
        EXPECT_EQ(reader.TrailingBytes(), test.Trailing);
        EXPECT_THROW(reader.ReadNext(), CatalogError);
    }
}

TEST(RecordTest, DecodesTextsByTheirLengthByteOnly) {
    RecordBytes record{};
    std::memset(record.data(), 0xEE, record.size());
    // Name: length 3, "R80", then 28 bytes of noise.
    record[0] = 3;
    std::memcpy(record.data() + 1, "R80", 3);
    // LEDPoint: length 0 with noise after it.
    record[layout::LEDPoint.Offset] = 0;
    // Cover: a length byte far over the capacity of 31.
    record[layout::Cover.Offset] = 200;
    std::memset(record.data() + layout::Cover.Offset + 1, 'a', 31);
    record[layout::Weight.Offset] = 'Z';  // the byte right after the Cover span

    TPanelType type;
    DecodeRecord(record.data(), type);
    EXPECT_EQ(type.Name, "R80");
    EXPECT_EQ(type.LEDPoint, "");
    EXPECT_EQ(type.Cover, std::string(31, 'a'));
}

TEST(RecordTest, DecodesLittleEndianSignedIntegers) {
    struct Case {
        unsigned char Bytes[4];
        std::int32_t Value;
    };
    for (const Case& test :
         {Case{{0xFF, 0xFF, 0xFF, 0xFF}, -1}, Case{{0xC0, 0x03, 0, 0}, 960},
          Case{{0, 0, 0, 0x80}, INT32_MIN}, Case{{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
          Case{{0xFD, 0xFF, 0xFF, 0xFF}, -3}}) {
        RecordBytes record{};
        std::memcpy(record.data() + layout::Weight.Offset, test.Bytes, 4);
        EXPECT_EQ(DecodeInteger(record.data(), layout::Weight), test.Value);
    }
}

TEST(RecordTest, EncodeThenDecodeGivesTheRecordBack) {
    TPanelType type = MakeType("FH144x96I", 144, 96);
    type.Weight = -3;
    type.Cover = "plexisklo, \u0161t\u00edt";  // Slovak letters of the code page
    type.SourceForAdapter = std::string(103, 'x');
    const RecordBytes record = EncodeRecord(type);
    TPanelType decoded;
    DecodeRecord(record.data(), decoded);
    EXPECT_EQ(decoded, type);
    // Uninterpreted spans and the bytes after each text are zero.
    for (std::size_t offset : {32, 44, 64, 376, 416}) {
        EXPECT_EQ(record[offset], 0) << offset;
    }
    EXPECT_EQ(record[layout::Name.Offset + 1 + type.Name.size()], 0);
}

TEST(RecordTest, RejectsTextsThatDoNotFit) {
    for (const std::string& name : {std::string(32, 'R'), std::string("R\u4E2D"),
                                    std::string("R\xFF"), std::string("R\xC3")}) {
        TPanelType type = MakeType(name);
        EXPECT_THROW(EncodeRecord(type), std::invalid_argument) << name;
    }
    EXPECT_NO_THROW(EncodeRecord(MakeType(std::string(31, 'R'))));
}

TEST(CodePageTest, DecodesTheCodePageInUse) {
    struct Case {
        unsigned char Byte;
        const char* Utf8;
    };
    // The same in Windows-1250 and Windows-1252.
    std::vector<Case> cases{{'A', "A"},       {0x8A, "\u0160"}, {0x9A, "\u0161"}, {0xB0, "\u00B0"},
                            {0x80, "\u20AC"}, {0x81, "\uFFFD"}, {0xDF, "\u00DF"}};
    const std::string codePage = CodePageName();
    if (codePage == "Windows-1250") {
        cases.insert(cases.end(), {{0xE8, "\u010D"}, {0x8D, "\u0164"}, {0x9D, "\u0165"}});
    } else if (codePage == "Windows-1252") {
        cases.insert(cases.end(), {{0xE8, "\u00E8"}, {0x8D, "\uFFFD"}, {0x9D, "\uFFFD"}});
    } else {
        ADD_FAILURE() << "no table for " << codePage;
    }
    for (const Case& test : cases) {
        std::string text;
        AppendDecodedText(text, &test.Byte, 1);
        EXPECT_EQ(text, test.Utf8) << codePage << " " << int(test.Byte);
        if (text != "\uFFFD") {
            EXPECT_EQ(EncodeText(test.Utf8), std::string(1, static_cast<char>(test.Byte)));
        }
    }
    EXPECT_THROW(EncodeText("\uFFFD"), std::invalid_argument);
}

TEST(CatalogReaderTest, OpenFailuresNameTheFileAndLeaveNothingOpen) {
    TemporaryDirectory directory;
    std::filesystem::create_directory(directory.Path() / "Types.ktl");
    const std::size_t before = OpenDescriptorCount();
    struct Case {
        std::string File;
        std::string Reason;
    };
    for (const Case& test : {Case{directory.File("missing.ktl"), "No such file or directory"},
                             Case{directory.File("Types.ktl"), "Is a directory"}}) {
        CatalogFileNameScope scope(test.File);
        CatalogReader reader;
        try {
            reader.Open();
            FAIL() << "opened " << test.File;
        } catch (const CatalogError& error) {
            EXPECT_EQ(std::string(error.what()), test.File + ": " + test.Reason);
            EXPECT_EQ(error.FileName(), test.File);
        }
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_THROW(AllNames(), CatalogError);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CatalogReaderTest, OpensAReadOnlyCatalogue) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalog(file, {MakeType("R1")});
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    CatalogFileNameScope scope(file);
    EXPECT_EQ(AllNames(), std::vector<std::string>{"R1"});
}

TEST(CatalogReaderTest, EveryScanClosesTheFileOnEveryPath) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalog(file, {MakeType("R1"), MakeType("C2"), MakeType("R1")});
    CatalogFileNameScope scope(file);
    const std::size_t before = OpenDescriptorCount();

    AllNames();
    SearchTypes({"R", "", 0, 0}, [](const std::string&) {});
    FindFirstType("R1");
    FindFirstType("absent");
    const auto throwingSink = [](const std::string&) { throw std::runtime_error("sink failed"); };
    EXPECT_THROW(LoadAllTypes(throwingSink), std::runtime_error);
    EXPECT_THROW(SearchTypes({}, throwingSink), std::runtime_error);
    {
        CatalogReader reader;
        reader.Open();
        reader.ReadNext();
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CatalogReaderTest, ReadsAFileThatGrowsDuringTheScanToItsNewEnd) {
    for (std::size_t blockSize : {RecordSize, CatalogReader::DefaultBlockSize}) {
        TemporaryDirectory directory;
        const std::string file = directory.File("Types.ktl");
        WriteCatalog(file, {MakeType("R1"), MakeType("R2")});
        CatalogFileNameScope scope(file);
        CatalogReader reader(blockSize);
        reader.Open();
        std::vector<std::string> names;
        names.push_back(reader.ReadNext().Name);
        names.push_back(reader.ReadNext().Name);
        AppendBytes(file, RecordsOf({MakeType("R3")}));
        std::vector<unsigned char> half = RecordsOf({MakeType("R4")});
        half.resize(200);
        AppendBytes(file, half);
        while (!reader.AtEnd()) {
            names.push_back(reader.ReadNext().Name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "R3"}));
    }
}

TEST(CatalogReaderTest, AFileThatShrinksBelowThePositionEndsTheScan) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalog(file, {MakeType("R1"), MakeType("R2"), MakeType("R3")});
    CatalogFileNameScope scope(file);
    CatalogReader reader(RecordSize);
    reader.Open();
    EXPECT_EQ(reader.ReadNext().Name, "R1");
    std::filesystem::resize_file(file, RecordSize);
    EXPECT_TRUE(reader.AtEnd());

    // With large blocks the file's size is taken afresh whenever a block runs
    // out: a catalogue cut short mid-scan ends after the block in hand.
    const std::size_t recordsPerBlock = CatalogReader::DefaultBlockSize / RecordSize;
    std::vector<TPanelType> many(3 * recordsPerBlock, MakeType("R"));
    WriteCatalog(file, many);
    CatalogReader blockReader;
    blockReader.Open();
    blockReader.ReadNext();
    std::filesystem::resize_file(file, RecordSize);
    while (!blockReader.AtEnd()) {
        blockReader.ReadNext();
    }
    EXPECT_EQ(blockReader.RecordsRead(), recordsPerBlock);
}

TEST(CatalogWriterTest, ReplacesACatalogueThatIsBeingRead) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalog(file, {MakeType("R1"), MakeType("R2")});
    CatalogFileNameScope scope(file);
    CatalogReader reader(RecordSize);
    reader.Open();
    EXPECT_EQ(reader.ReadNext().Name, "R1");
    WriteCatalog(file, {MakeType("C1")});
    EXPECT_EQ(reader.ReadNext().Name, "R2");
    EXPECT_TRUE(reader.AtEnd());
    reader.Close();
    EXPECT_EQ(AllNames(), std::vector<std::string>{"C1"});
}

TEST(CatalogWriterTest, AnUncommittedWriteLeavesTheTargetAsItWas) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteBytes(file, {1, 2, 3});
    {
        CatalogWriter writer(file);
        writer.Append(MakeType("R1"));
    }
    EXPECT_EQ(ReadBytes(file), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                            std::filesystem::directory_iterator()),
              1);
    WriteCatalog(file, {MakeType("R1")});
    EXPECT_EQ(ReadBytes(file), RecordsOf({MakeType("R1")}));
    EXPECT_THROW(WriteCatalog(directory.File("no/such/dir.ktl"), {}), CatalogError);
}

TEST(CatalogNameTest, ExistenceTestAndLetterCase) {
    TemporaryDirectory directory;
    const auto& path = directory.Path();
    WriteBytes(directory.File("plain.ktl"), {});
#ifndef _WIN32
    // Windows lets only privileged users make symbolic links.
    std::filesystem::create_symlink(path / "plain.ktl", path / "link.ktl");
    std::filesystem::create_symlink(path / "nowhere", path / "dangling.ktl");
    EXPECT_TRUE(FileExists(directory.File("link.ktl")));
    EXPECT_FALSE(FileExists(directory.File("dangling.ktl")));
#endif
    std::filesystem::create_directory(path / "folder.ktl");
    EXPECT_TRUE(FileExists(directory.File("plain.ktl")));
    EXPECT_FALSE(FileExists(directory.File("folder.ktl")));
    EXPECT_FALSE(FileExists(directory.File("missing.ktl")));

    WriteBytes(directory.File("TYPES.KTL"), {});
#ifdef _WIN32
    // The file system ignores letter case: the name opens TYPES.KTL as it is.
    EXPECT_EQ(ResolveCatalogName(directory.File("Types.ktl")), directory.File("Types.ktl"));
    EXPECT_TRUE(FileExists(ResolveCatalogName(directory.File("Types.ktl"))));
    return;
#endif
    EXPECT_EQ(ResolveCatalogName(directory.File("Types.ktl")), directory.File("TYPES.KTL"));
    EXPECT_EQ(ResolveCatalogName(directory.File("plain.ktl")), directory.File("plain.ktl"));
    WriteBytes(directory.File("types.ktl"), {});  // two candidates: no guess
    EXPECT_EQ(ResolveCatalogName(directory.File("Types.ktl")), directory.File("Types.ktl"));
}

}  // namespace
}  // namespace katalog

namespace katalog {
namespace {

using testing::AppendBytes;
using testing::CatalogFileNameScope;
using testing::MakeType;
using testing::RecordsOf;
using testing::TemporaryDirectory;

// Types enough for a catalogue that is read ahead.
std::vector<TPanelType> ManyTypes(std::size_t count) {
    std::vector<TPanelType> types;
    for (std::size_t index = 0; index < count; ++index) {
        types.push_back(MakeType("R" + std::to_string(index)));
    }
    return types;
}

TEST(ReadAheadTest, GivesEveryRecordInFileOrderAndReadsAGrownFileToItsEnd) {
    const std::size_t perBlock = CatalogReader::DefaultBlockSize / RecordSize;
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::vector<TPanelType> types =
        ManyTypes((CatalogReader::ReadAheadFromBlocks + 1) * perBlock + 17);
    WriteCatalog(file, types);
    CatalogFileNameScope scope(file);

    CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
    reader.Open();
    std::vector<std::string> names;
    names.push_back(reader.ReadNext().Name);
    // Grows while the readers are ahead: the scan still reaches the new end.
    AppendBytes(file, RecordsOf({MakeType("grown1"), MakeType("grown2")}));
    while (!reader.AtEnd()) {
        names.push_back(reader.ReadNext().Name);
    }
    ASSERT_EQ(names.size(), types.size() + 2);
    for (std::size_t index = 0; index < types.size(); ++index) {
        ASSERT_EQ(names[index], types[index].Name) << index;
    }
    EXPECT_EQ(names.back(), "grown2");
    EXPECT_EQ(reader.TrailingBytes(), 0u);

    // The queries read ahead too, and stop early without waiting for the rest.
    EXPECT_EQ(FindFirstType("R3")->Name, "R3");
    std::size_t listed = 0;
    LoadAllTypes([&listed](const std::string&) { ++listed; });
    EXPECT_EQ(listed, types.size() + 2);
}

TEST(ReadAheadTest, AFileCutShortEndsTheScan) {
    const std::size_t perBlock = CatalogReader::DefaultBlockSize / RecordSize;
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::size_t blocks = CatalogReader::ReadAheadFromBlocks + 4;
    WriteCatalog(file, ManyTypes(blocks * perBlock));
    CatalogFileNameScope scope(file);
    CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
    reader.Open();
    reader.ReadNext();
    std::filesystem::resize_file(file, perBlock * RecordSize + 100);
    while (!reader.AtEnd()) {
        reader.ReadNext();
    }
    // What was read ahead before the cut, at most a few blocks, and no more.
    EXPECT_GE(reader.RecordsRead(), perBlock);
    EXPECT_LT(reader.RecordsRead(), blocks * perBlock);
}

// Records each look's names per slot, checks that a slot is taken after each
// look and before the next, and gathers the names in the order taken.
class TLookLog {
public:
    void MakeSlots(std::size_t count) { slots_ = std::vector<TSlot>(count); }

    CatalogReader::TLook Look() {
        return [this](const unsigned char* records, std::size_t count, std::size_t slot) {
            TSlot& into = slots_.at(slot);
            if (into.Busy.exchange(true)) {
                faults_ += 1;  // looked at again before it was taken
            }
            into.Names.clear();
            for (std::size_t index = 0; index < count; ++index) {
                std::string name;
                DecodeText(records + index * RecordSize, layout::Name, name);
                into.Names.push_back(name);
            }
            into.OnReader = std::this_thread::get_id() != caller_;
        };
    }
    void Take(std::size_t slot) {
        TSlot& from = slots_.at(slot);
        if (!from.Busy.exchange(false)) {
            faults_ += 1;  // taken without a look
        }
        names_.insert(names_.end(), from.Names.begin(), from.Names.end());
        (from.OnReader ? onReaders_ : onCaller_) += from.Names.size();
    }

    std::vector<std::string> names_;
    std::size_t onReaders_ = 0;
    std::size_t onCaller_ = 0;
    std::atomic<int> faults_{0};

private:
    struct TSlot {
        std::atomic<bool> Busy{false};
        std::vector<std::string> Names;
        bool OnReader = false;
    };
    std::vector<TSlot> slots_;
    std::thread::id caller_ = std::this_thread::get_id();
};

#ifdef __linux__
// Confines the calling thread, and the threads it starts, to one core.
class TOneCore {
public:
    TOneCore() {
        ::sched_getaffinity(0, sizeof before_, &before_);
        int first = 0;
        while (!CPU_ISSET(first, &before_)) {
            ++first;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~TOneCore() { ::sched_setaffinity(0, sizeof before_, &before_); }
    TOneCore(const TOneCore&) = delete;
    TOneCore& operator=(const TOneCore&) = delete;

private:
    cpu_set_t before_;
};
#endif

TEST(ReadAheadTest, ALookedScanTakesEveryBlockInFileOrderAndReadsAGrownFileToItsEnd) {
    const std::size_t perBlock = CatalogReader::DefaultBlockSize / RecordSize;
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::vector<TPanelType> types =
        ManyTypes((CatalogReader::ReadAheadFromBlocks + 3) * perBlock + 17);
    CatalogFileNameScope scope(file);
    // With the cores there are, and on one core, where the one reader only
    // reads and this thread looks.
    for (const bool oneCore : {false, true}) {
#ifdef __linux__
        std::optional<TOneCore> confined;
        if (oneCore) {
            confined.emplace();
        }
#else
        if (oneCore) {
            break;
        }
#endif
        SCOPED_TRACE(oneCore ? "one core" : "every core");
        WriteCatalog(file, types);
        AppendBytes(file, std::vector<unsigned char>(100, 'x'));  // a fragment at the end
        TLookLog log;
        CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
        reader.SetLook(log.Look());
        log.MakeSlots(reader.LookSlots());
        reader.Open();
        bool grown = false;
        reader.ScanLooked([&](std::size_t slot) {
            log.Take(slot);
            if (!grown && log.names_.size() == types.size()) {
                // Once the readers have found the end, the fragment becomes a
                // whole record, of the x bytes and the rest of grown1, and
                // grown2 follows: this thread reads and looks at both.
                std::vector<unsigned char> rest =
                    RecordsOf({MakeType("grown1"), MakeType("grown2")});
                rest.erase(rest.begin(), rest.begin() + 100);
                AppendBytes(file, rest);
                grown = true;
            }
            return true;
        });
        EXPECT_EQ(log.faults_, 0);
        ASSERT_EQ(log.names_.size(), types.size() + 2);
        for (std::size_t index = 0; index < types.size(); ++index) {
            ASSERT_EQ(log.names_[index], types[index].Name) << index;
        }
        EXPECT_EQ(log.names_.back(), "grown2");
        EXPECT_EQ(reader.RecordsRead(), types.size() + 2);
        EXPECT_EQ(reader.TrailingBytes(), 0u);
        // The blocks were looked at on the readers where there are two or
        // more, the grown end on this thread.
        if (TReadAhead::LookingReaders() >= 2) {
            EXPECT_GT(log.onReaders_, 0u);
        } else {
            EXPECT_EQ(log.onReaders_, 0u);
        }
        EXPECT_GT(log.onCaller_, 0u);
    }
}

TEST(ReadAheadTest, ALookedScanStopsWhenTakeSaysSoAndFailsWithAFailingLook) {
    const std::size_t perBlock = CatalogReader::DefaultBlockSize / RecordSize;
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::vector<TPanelType> types =
        ManyTypes((CatalogReader::ReadAheadFromBlocks + 1) * perBlock);
    WriteCatalog(file, types);
    CatalogFileNameScope scope(file);
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "read ahead" : "small");
        if (!large) {
            WriteCatalog(file, ManyTypes(30));
        }
        TLookLog log;
        CatalogReader reader(large ? CatalogReader::DefaultBlockSize : RecordSize * 10,
                             CatalogReader::TMode::ReadAhead);
        reader.SetLook(log.Look());
        log.MakeSlots(reader.LookSlots());
        reader.Open();
        int taken = 0;
        reader.ScanLooked([&](std::size_t slot) {
            log.Take(slot);
            return ++taken < 2;
        });
        EXPECT_EQ(taken, 2);
        EXPECT_EQ(log.names_.size(), 2 * (large ? perBlock : 10));
        EXPECT_EQ(log.faults_, 0);

        // A look that fails on the first record named R15 fails the scan
        // with its reason, after the blocks before it were taken.
        CatalogReader failing(large ? CatalogReader::DefaultBlockSize : RecordSize * 10,
                              CatalogReader::TMode::ReadAhead);
        const std::string bad = large ? "R" + std::to_string(3 * perBlock + 5) : "R15";
        failing.SetLook([&bad](const unsigned char* records, std::size_t count, std::size_t) {
            for (std::size_t index = 0; index < count; ++index) {
                std::string name;
                DecodeText(records + index * RecordSize, layout::Name, name);
                if (name == bad) {
                    throw std::runtime_error("no good");
                }
            }
        });
        failing.Open();
        std::size_t before = 0;
        try {
            failing.ScanLooked([&before](std::size_t) {
                ++before;
                return true;
            });
            ADD_FAILURE() << "the scan did not fail";
        } catch (const CatalogError& error) {
            EXPECT_NE(std::string(error.what()).find("no good"), std::string::npos) << error.what();
        }
        EXPECT_EQ(before, large ? 3u : 1u);
        EXPECT_FALSE(failing.IsOpen());
    }
}

TEST(ReadAheadTest, BlockQueriesListWhatTheNameQueriesList) {
    const std::size_t perBlock = CatalogReader::DefaultBlockSize / RecordSize;
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    std::vector<TPanelType> types;
    const char* const classes[] = {"R", "RH", "C", "CH", "F", "Č"};
    for (std::size_t index = 0; index < (CatalogReader::ReadAheadFromBlocks + 2) * perBlock;
         ++index) {
        types.push_back(MakeType(classes[index % 6] + std::to_string(index % 977),
                                 index % 3 == 0 ? 96 : 80, index % 5 == 0 ? 20 : 16));
    }
    // The same name twice, far apart, each with its own width.
    types[5 * perBlock + 3].Name = "twice";
    types[5 * perBlock + 3].Width = 111;
    types[20 * perBlock].Name = "twice";
    types[20 * perBlock].Width = 222;
    CatalogFileNameScope scope(file);

    class TGather : public TNameBlocks {
    public:
        void MakeSlots(std::size_t count) override { slots_.assign(count, {}); }
        void Add(std::size_t slot, std::string_view name) override {
            slots_[slot].emplace_back(name);
        }
        void Take(std::size_t slot) override {
            names_.insert(names_.end(), slots_[slot].begin(), slots_[slot].end());
            slots_[slot].clear();
        }
        std::vector<std::string> names_;

    private:
        std::vector<std::vector<std::string>> slots_;
    };
    for (const std::size_t count : {types.size(), std::size_t{40}}) {
        SCOPED_TRACE(std::to_string(count) + " types");
        WriteCatalog(file, std::vector<TPanelType>(types.begin(), types.begin() + count));
        for (const SearchCriteria& criteria :
             {SearchCriteria{}, SearchCriteria{"R", "LOW", 0, 0}, SearchCriteria{"", "", 96, 20},
              SearchCriteria{"Č", "", 0, 16}, SearchCriteria{"C", "HIGH", 96, 0}}) {
            std::vector<std::string> expected;
            SearchTypes(criteria,
                        [&expected](const std::string& name) { expected.push_back(name); });
            TGather gathered;
            SearchTypes(criteria, gathered);
            EXPECT_EQ(gathered.names_, expected) << criteria.ColorCode << criteria.XPointsFilter;
            ASSERT_FALSE(expected.empty());
        }
        std::vector<std::string> all;
        LoadAllTypes([&all](const std::string& name) { all.push_back(name); });
        TGather gathered;
        LoadAllTypes(gathered);
        EXPECT_EQ(gathered.names_, all);
        EXPECT_EQ(all.size(), count);
    }
    WriteCatalog(file, types);
    ASSERT_TRUE(FindFirstType("twice"));
    EXPECT_EQ(FindFirstType("twice")->Width, 111);
    EXPECT_EQ(FindFirstType(types.back().Name)->Name, types.back().Name);
    EXPECT_FALSE(FindFirstType("nowhere"));
}

// A large buffer has its pages touched when it is made, within its bounds
// (AddressSanitizer sees any write past them), and holds what is put in.
TEST(LargeBufferTest, ALargeBufferIsTouchedWithinItsBoundsAndKeepsItsItems) {
    for (const std::size_t bytes : {ParallelTouchFromBytes, ParallelTouchFromBytes + 4097}) {
        TLargeVector<unsigned char> items;
        items.resize(bytes);
        for (std::size_t index = 0; index < bytes; index += 999) {
            items[index] = static_cast<unsigned char>(index);
        }
        items.push_back(7);  // grows into a new block, the old items moved
        for (std::size_t index = 0; index < bytes; index += 999) {
            ASSERT_EQ(items[index], static_cast<unsigned char>(index));
        }
        EXPECT_EQ(items.back(), 7);
    }
    TLargeString text;
    text.reserve(ParallelTouchFromBytes + 1);
    text.append("Späť");
    EXPECT_EQ(std::string_view(text), "Späť");
}

#ifdef __linux__
// A process confined to fewer cores than the machine has splits its work
// over those it has.
TEST(PlatformTest, CoresAreThoseTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(platform::Cores(), static_cast<unsigned>(CPU_COUNT(&allowed)));
    TOneCore confined;
    EXPECT_EQ(platform::Cores(), 1u);
    EXPECT_EQ(ParallelSortWorkers(), 1u);
    EXPECT_EQ(TReadAhead::LookingReaders(), 1u);
}
#endif

// A pipe named as a file, as /proc gives one: POSIX alone.
#ifndef _WIN32
TEST(CatalogReaderTest, ReadsACatalogueFromAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::vector<unsigned char> bytes = RecordsOf({MakeType("R1"), MakeType("C2")});
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    CatalogFileNameScope scope("/proc/self/fd/" + std::to_string(ends[0]));
    std::vector<std::string> names;
    LoadAllTypes([&names](const std::string& name) { names.push_back(name); });
    ::close(ends[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"R1", "C2"}));
}
#endif

TEST(ParallelSortTest, SortsAsStdSortWhateverTheWorkers) {
    std::mt19937 random(7);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000},
                                    3 * ParallelSortMinimumRange + 7, std::size_t{300000}}) {
        std::vector<std::pair<int, std::size_t>> items;
        for (std::size_t index = 0; index < count; ++index) {
            items.emplace_back(static_cast<int>(random() % 5000), index);  // many equal keys
        }
        std::vector<std::pair<int, std::size_t>> expected = items;
        std::sort(expected.begin(), expected.end());
        for (const std::size_t workers : {1, 2, 3, 7, 16}) {
            SCOPED_TRACE(std::to_string(count) + " items, " + std::to_string(workers) + " workers");
            std::vector<std::pair<int, std::size_t>> sorted = items;
            ParallelSort(sorted, std::less<>(), workers);
            EXPECT_EQ(sorted, expected);
        }
    }
}

}  // namespace
}  // namespace katalog
