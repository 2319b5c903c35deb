// The catalogue file: record decoding, the reader's scan, and the writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "AtomicFile.h"
#include "CatalogReader.h"
#include "CodePage.h"
#include "Fixtures.h"
#include "Queries.h"
#include "Record.h"
#include "Utf8.h"

namespace katalog {
namespace {

using testing::AppendBytes;
using testing::MakeType;
using testing::OpenDescriptorCount;
using testing::ReadBytes;
using testing::RecordsOf;
using testing::TemporaryDirectory;
using testing::TFailingCalls;
using testing::WriteBytes;

// Runs a complete scan and returns the names as the sink received them. A scan that fails throws
// through to the test.
std::vector<std::string> AllNames(const std::string& file) {
    TNameList names;
    LoadAllTypes({file}, names);
    return names.Names;
}

// A record takes 448 bytes. The sizes cover an empty file, one byte short of a record, exactly one
// record, and two records with 100 bytes left over.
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
        // The two records make 896 bytes. The smaller sizes cut them short; 2 * 448 + 100 = 996
        // adds 100 filler bytes, which must be counted as trailing and not decoded.
        bytes.resize(test.Size, 0x5A);
        WriteBytes(file, bytes);

        CatalogReader reader;
        reader.Open({file});
        std::size_t records = 0;
        while (!reader.AtEnd()) {
            reader.ReadNext();
            ++records;
        }
        EXPECT_EQ(records, test.Records);
        EXPECT_EQ(reader.TrailingBytes(), test.Trailing);
        // Reading at the end must throw, not hand out the last record again.
        EXPECT_THROW(reader.ReadNext(), TCatalogueError);
    }
}

TEST(RecordTest, DecodesTextsByTheirLengthByteOnly) {
    TRecordBytes record{};
    // Noise in place of zeros makes a read past a text's length visible, as zeros could pass for
    // an ending.
    std::memset(record.data(), 0xEE, record.size());
    // Name: length 3, "R80", then 28 bytes of noise.
    record[0] = 3;
    // Copies three characters without a terminator, so the length byte alone tells where the name
    // ends.
    std::memcpy(record.data() + 1, "R80", 3);
    // LEDPoint: length 0 with noise after it.
    record[layout::LEDPoint.Offset] = 0;
    // Cover: a length byte far over the capacity of 31.
    record[layout::Cover.Offset] = 200;
    // Fills Cover to its capacity of 31. The length byte claims 200, so decoding must stop at 31;
    // one character more would bring in the 'Z' that follows.
    std::memset(record.data() + layout::Cover.Offset + 1, 'a', 31);
    record[layout::Weight.Offset] = 'Z';  // the byte right after the Cover span

    TPanelType type;
    DecodeRecord(record.data(), type);
    EXPECT_EQ(type.Name, "R80");
    EXPECT_EQ(type.LEDPoint, "");
    EXPECT_EQ(type.Cover, std::string(31, 'a'));
}

// The lowest byte comes first: C0 03 00 00 is 0xC0 + 3 * 256 = 192 + 768 = 960. The extremes and
// -3 show that the top bit is taken as the sign.
TEST(RecordTest, DecodesLittleEndianSignedIntegers) {
    struct Case {
        unsigned char Bytes[4];
        std::int32_t Value;
    };
    for (const Case& test :
         {Case{{0xFF, 0xFF, 0xFF, 0xFF}, -1}, Case{{0xC0, 0x03, 0, 0}, 960},
          Case{{0, 0, 0, 0x80}, INT32_MIN}, Case{{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
          Case{{0xFD, 0xFF, 0xFF, 0xFF}, -3}}) {
        TRecordBytes record{};
        std::memcpy(record.data() + layout::Weight.Offset, test.Bytes, 4);
        EXPECT_EQ(DecodeInteger(record.data(), layout::Weight), test.Value);
    }
}

TEST(RecordTest, EncodeThenDecodeGivesTheRecordBack) {
    TPanelType type = MakeType("FH144x96I", 144, 96);
    type.Weight = -3;
    // These letters take two bytes each in UTF-8 but one in the record, so the comparison below
    // holds only if encoding and decoding both convert.
    type.Cover = "plexisklo, \u0161t\u00edt";  // Slovak letters of the code page
    // Far longer than the 31 characters Name and Cover can hold: capacity belongs to the field,
    // not to texts in general.
    type.SourceForAdapter = std::string(103, 'x');
    const TRecordBytes record = EncodeRecord(type);
    TPanelType decoded;
    DecodeRecord(record.data(), decoded);
    EXPECT_EQ(decoded, type);
    // Uninterpreted spans and the bytes after each text are zero.
    for (std::size_t offset : {32, 44, 64, 376, 416}) {
        EXPECT_EQ(record[offset], 0) << offset;
    }
    // The name has nine characters after its length byte, so this is the tenth byte past the
    // field's start, the first one the text leaves unused.
    EXPECT_EQ(record[layout::Name.Offset + 1 + type.Name.size()], 0);
}

TEST(RecordTest, RejectsTextsThatDoNotFit) {
    // One character over the capacity of 31, a character the code page lacks, a byte that occurs
    // nowhere in UTF-8, and a lead byte whose continuation is missing.
    for (const std::string& name : {std::string(32, 'R'), std::string("R\u4E2D"),
                                    std::string("R\xFF"), std::string("R\xC3")}) {
        TPanelType type = MakeType(name);
        EXPECT_THROW(EncodeRecord(type), std::invalid_argument) << name;
    }
    // The longest name that fits, which puts the limit between 31 and 32 characters.
    EXPECT_NO_THROW(EncodeRecord(MakeType(std::string(31, 'R'))));
}

TEST(Utf8Test, DecodesCharactersAndRefusesWhatIsNone) {
    struct Case {
        std::string_view Text;
        char32_t CodePoint;
        std::size_t Length;
        bool Cut;
    };
    // Length 0 means that no character was decoded. Cut tells a sequence that the text's end
    // interrupts from one that is wrong: E2 82 could still be completed by a third byte, while C5
    // followed by "A" could not.
    const Case cases[] = {
        {"A", U'A', 1, false},
        {"\xC5\xA0", U'\u0160', 2, false},      // Š
        {"\xE2\x82\xAC", U'\u20AC', 3, false},  // €
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, false},
        {"\x80", 0, 0, false},      // a continuation alone
        {"\xC0\xAF", 0, 0, false},  // too long a form
        {"\xE0\x80\xAF", 0, 0, false},
        {"\xED\xA0\x80", 0, 0, false},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0, false},  // beyond U+10FFFF
        {"\xC5"
         "A",
         0, 0, false},             // broken off
        {"\xE2\x82", 0, 0, true},  // cut by the end
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.Text));
        const TUtf8Character character = DecodeUtf8(test.Text, 0);
        EXPECT_EQ(character.Length, test.Length);
        EXPECT_EQ(character.Cut, test.Cut);
        // The refused cases carry 0 as a mere filler, so their code point is not compared.
        if (test.Length > 0) {
            EXPECT_EQ(character.CodePoint, test.CodePoint);
        }
    }
}

TEST(CodePageTest, DecodesTheCodePageInUse) {
    struct Case {
        unsigned char Byte;
        const char* Utf8;
    };
    // The same in Windows-1250 and Windows-1252.
    std::vector<Case> cases{{'A', "A"},       {0x8A, "\u0160"}, {0x9A, "\u0161"}, {0xB0, "\u00B0"},
                            {0x80, "\u20AC"}, {0x81, "\uFFFD"}, {0xDF, "\u00DF"}};
    // The expected characters depend on the machine: byte 0xE8 is U+010D in Windows-1250 but
    // U+00E8 in Windows-1252.
    const std::string codePage = CodePageName();
    if (codePage == "Windows-1250") {
        cases.insert(cases.end(), {{0xE8, "\u010D"}, {0x8D, "\u0164"}, {0x9D, "\u0165"}});
    } else if (codePage == "Windows-1252") {
        cases.insert(cases.end(), {{0xE8, "\u00E8"}, {0x8D, "\uFFFD"}, {0x9D, "\uFFFD"}});
    } else {
        // Marks the test as failed but does not end it, so the common cases are still checked.
        ADD_FAILURE() << "no table for " << codePage;
    }
    for (const Case& test : cases) {
        std::string text;
        AppendDecodedText(text, &test.Byte, 1);
        EXPECT_EQ(text, test.Utf8) << codePage << " " << int(test.Byte);
        // U+FFFD stands for a byte without a character, so there is no way back from it; the last
        // check wants encoding it to be refused. The other characters must return to the very byte
        // they came from.
        if (text != "\uFFFD") {
            EXPECT_EQ(EncodeText(test.Utf8), std::string(1, static_cast<char>(test.Byte)));
        }
    }
    EXPECT_THROW(EncodeText("\uFFFD"), std::invalid_argument);
}

// The system's code page where it has a character for each byte; else,
// and where there is no system-wide one, Windows-1250.
TEST(CodePageTest, TheSystemsCodePageWhereItIsOneOfSingleBytes) {
    const unsigned system = testing::SystemCodePage();
    // Code page 1252 gives "Windows-1252", while 932, which has two-byte characters, and 65001,
    // which is UTF-8, fall back to "Windows-1250".
    const bool singleBytes = system == 874 || (system >= 1250 && system <= 1258);
    EXPECT_EQ(CodePageName(), singleBytes ? "Windows-" + std::to_string(system) : "Windows-1250")
        << system;
}

TEST(CatalogReaderTest, OpenFailuresNameTheFileAndLeaveNothingOpen) {
    TemporaryDirectory directory;
    // A directory under the catalogue's name gives a path that exists but cannot be read as a
    // file, a second reason next to the missing one.
    std::filesystem::create_directory(directory.Path() / "Types.ktl");
    // Taken before any reader exists, so a descriptor that a failed open leaves behind shows up in
    // the last check.
    const std::size_t before = OpenDescriptorCount();
    struct Case {
        std::string File;
        std::string Reason;
    };
    for (const Case& test : {Case{directory.File("missing.ktl"), "No such file or directory"},
                             Case{directory.File("Types.ktl"), "Is a directory"}}) {
        CatalogReader reader;
        try {
            reader.Open({test.File});
            FAIL() << "opened " << test.File;
        } catch (const TCatalogueError& error) {
            EXPECT_EQ(std::string(error.what()), test.File + ": " + test.Reason);
            EXPECT_EQ(error.FileName(), test.File);
        }
        EXPECT_FALSE(reader.IsOpen());
        // The same failure has to come out of a complete scan too, and the final count covers the
        // descriptors of both ways.
        EXPECT_THROW(AllNames(test.File), TCatalogueError);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CatalogReaderTest, OpensAReadOnlyCatalogue) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, {MakeType("R1")});
    // Without the write permission, opening succeeds only if the reader asks for no more than
    // reading.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(AllNames(file), std::vector<std::string>{"R1"});
}

TEST(CatalogReaderTest, EveryScanClosesTheFileOnEveryPath) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, {MakeType("R1"), MakeType("C2"), MakeType("R1")});
    // The baseline for every scan below. The count is compared once, at the end, so a mismatch
    // does not tell which scan left the file open.
    const std::size_t before = OpenDescriptorCount();

    AllNames(file);
    TNameList found;
    SearchTypes({file}, {"R", "", 0, 0}, found);
    // The first record already answers this search, while "absent" can be ruled out only after all
    // three.
    FindFirstType({file}, "R1");
    FindFirstType({file}, "absent");
    HoldsAnyRecord({file});
    CountFacets({file});
    // A sink whose blocks accept names but throw on delivery, so the error arises in the receiver
    // while the scan has the file open.
    class TThrowingSink : public TNameSink {
    public:
        std::unique_ptr<TNameBlock> NewBlock() override {
            struct TBlock : TNameBlock {
                void Add(std::string_view, std::size_t) override {}
                bool Deliver(std::size_t) override { throw std::runtime_error("sink failed"); }
            };
            return std::make_unique<TBlock>();
        }
    } throwing;
    EXPECT_THROW(LoadAllTypes({file}, throwing), std::runtime_error);
    EXPECT_THROW(SearchTypes({file}, {"C", "", 0, 0}, throwing), std::runtime_error);
    {
        // The braces confine the failing reads to this one scan; the reader after them needs
        // working ones.
        TFailingCalls failing(TFailingCalls::TCall::ReadAt);
        EXPECT_THROW(AllNames(file), TCatalogueError);
    }
    {
        // Destroyed after one of three records and without Close, so its destructor has to close
        // the file.
        CatalogReader reader;
        reader.Open({file});
        reader.ReadNext();
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CatalogReaderTest, ReadsAFileThatGrowsDuringTheScanToItsNewEnd) {
    // With blocks of one record each read goes back to the file. With the default size both
    // records fit in the first block, and the growth is seen only if the file is looked at again
    // when that block runs out.
    for (std::size_t blockSize : {RecordSize, CatalogReader::DefaultBlockSize}) {
        TemporaryDirectory directory;
        const std::string file = directory.File("Types.ktl");
        WriteCatalogue(file, {MakeType("R1"), MakeType("R2")});
        CatalogReader reader(blockSize);
        reader.Open({file});
        std::vector<std::string> names;
        names.push_back(reader.ReadNext().Name);
        names.push_back(reader.ReadNext().Name);
        // Appended when the reader has used up everything the file held on opening.
        AppendBytes(file, RecordsOf({MakeType("R3")}));
        std::vector<unsigned char> half = RecordsOf({MakeType("R4")});
        // 200 of 448 bytes: a record still being written, which must not be read as one. R4 is
        // therefore missing from the names expected.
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
    WriteCatalogue(file, {MakeType("R1"), MakeType("R2"), MakeType("R3")});
    // One record to a block, so R2 and R3 are not in memory when the file is cut.
    CatalogReader reader(RecordSize);
    reader.Open({file});
    EXPECT_EQ(reader.ReadNext().Name, "R1");
    std::filesystem::resize_file(file, RecordSize);
    // The reader stands at byte 448 and the file now ends there. A size remembered from opening
    // would promise two more records.
    EXPECT_TRUE(reader.AtEnd());

    // With large blocks the file's size is taken afresh whenever a block runs
    // out: a catalogue cut short mid-scan ends after the block in hand.
    const std::size_t recordsPerBlock = CatalogReader::DefaultBlockSize / RecordSize;
    // Three full blocks, so that plenty is left to read when the file is cut.
    std::vector<TPanelType> many(3 * recordsPerBlock, MakeType("R"));
    WriteCatalogue(file, many);
    CatalogReader blockReader;
    blockReader.Open({file});
    // Brings the first block into memory before the file shrinks.
    blockReader.ReadNext();
    std::filesystem::resize_file(file, RecordSize);
    while (!blockReader.AtEnd()) {
        blockReader.ReadNext();
    }
    // The file now holds one record, yet the whole first block is delivered, as it was read before
    // the cut; nothing of the other two follows.
    EXPECT_EQ(blockReader.RecordsRead(), recordsPerBlock);
}

TEST(AtomicFileTest, ReplacesACatalogueThatIsBeingRead) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, {MakeType("R1"), MakeType("R2")});
    // With one-record blocks, R2 is fetched after the replacement and so shows which file the
    // reader is on. A larger block would have held it already.
    CatalogReader reader(RecordSize);
    reader.Open({file});
    EXPECT_EQ(reader.ReadNext().Name, "R1");
    // The new catalogue takes over the name, not the contents of the file already open. The reader
    // goes on to R2 and the old end, and the next open finds C1.
    WriteCatalogue(file, {MakeType("C1")});
    EXPECT_EQ(reader.ReadNext().Name, "R2");
    EXPECT_TRUE(reader.AtEnd());
    reader.Close();
    EXPECT_EQ(AllNames(file), std::vector<std::string>{"C1"});
}

TEST(AtomicFileTest, AnUncommittedWriteLeavesTheTargetAsItWas) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteBytes(file, {1, 2, 3});
    {
        // Leaves the block with a record appended but nothing committed, so the destructor has to
        // discard the new file.
        TAtomicFile writer(file);
        writer.Append(EncodeRecord(MakeType("R1")));
    }
    EXPECT_EQ(ReadBytes(file), (std::vector<unsigned char>{1, 2, 3}));
    // One entry, the target itself, means that no temporary file was left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                            std::filesystem::directory_iterator()),
              1);
    WriteCatalogue(file, {MakeType("R1")});
    EXPECT_EQ(ReadBytes(file), RecordsOf({MakeType("R1")}));
    // Missing directories are not created on the way; the write fails.
    EXPECT_THROW(WriteCatalogue(directory.File("no/such/dir.ktl"), {}), TCatalogueError);

    // Making the new file, a write, putting it on the disk or the replacing
    // rename that fails names the file and leaves the target as it was, and
    // no temporary file beside it.
    for (const TFailingCalls::TCall call :
         {TFailingCalls::TCall::Create, TFailingCalls::TCall::Write, TFailingCalls::TCall::Sync,
          TFailingCalls::TCall::Rename}) {
        // Made anew for each kind of call, so one step fails at a time. It is still in force
        // during the checks below, which only read.
        TFailingCalls failing(call);
        try {
            WriteCatalogue(file, {MakeType("C2")});
            ADD_FAILURE() << "the write did not fail";
        } catch (const TCatalogueError& error) {
            // The system's reason must reach the message, whichever step failed.
            EXPECT_NE(std::string(error.what()).find(TFailingCalls::Reason), std::string::npos);
        }
        EXPECT_EQ(ReadBytes(file), RecordsOf({MakeType("R1")}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// The reading side of the failure table: the standard input that cannot
// be had fails the scan with its reason, and a file that cannot be looked
// at has no state, as a missing one, so the window shows no stale list.
TEST(CatalogReaderTest, TheStandardInputAndAStampThatCannotBeHadFailCleanly) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, {MakeType("R1")});
    {
        TFailingCalls failing(TFailingCalls::TCall::StandardInput);
        TNameList names;
        try {
            // The name given here is what the message starts with, as a file's path would be.
            LoadAllTypes({"standard input", true}, names);
            ADD_FAILURE() << "the scan did not fail";
        } catch (const TCatalogueError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("standard input: ") + TFailingCalls::Reason);
        }
    }
    // Shows that the file has a state while nothing fails, so the empty state below comes from the
    // failing call alone.
    EXPECT_TRUE(StateOf({file}).Exists);
    TFailingCalls failing(TFailingCalls::TCall::Stamp);
    EXPECT_EQ(StateOf({file}), TCatalogueState{});
}

TEST(CatalogueNameTest, ExistenceTestAndLetterCase) {
    TemporaryDirectory directory;
    const auto& path = directory.Path();
    // An empty file is enough: existence does not depend on holding a record.
    WriteBytes(directory.File("plain.ktl"), {});
#ifndef _WIN32
    // Windows lets only privileged users make symbolic links.
    std::filesystem::create_symlink(path / "plain.ktl", path / "link.ktl");
    // The link itself is there but its target is not. FileExists has to follow links, so this
    // counts as missing while link.ktl counts as a file.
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
    EXPECT_EQ(ResolveCatalogueName(directory.File("Types.ktl")), directory.File("Types.ktl"));
    EXPECT_TRUE(FileExists(ResolveCatalogueName(directory.File("Types.ktl"))));
    // The rest needs names that differ in letter case alone to be separate files.
    return;
#endif
    // No file has exactly this name and a single one matches with letter case ignored, so that one
    // is taken.
    EXPECT_EQ(ResolveCatalogueName(directory.File("Types.ktl")), directory.File("TYPES.KTL"));
    EXPECT_EQ(ResolveCatalogueName(directory.File("plain.ktl")), directory.File("plain.ktl"));
    WriteBytes(directory.File("types.ktl"), {});  // two candidates: no guess
    // TYPES.KTL and types.ktl both match now and neither exactly, so the name comes back as it was
    // given.
    EXPECT_EQ(ResolveCatalogueName(directory.File("Types.ktl")), directory.File("Types.ktl"));
}

}  // namespace
}  // namespace katalog
