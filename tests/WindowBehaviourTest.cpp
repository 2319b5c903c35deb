// What the window does on each user action: start-up, filters, All, the
// property sheet, and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <fstream>

#include "AtomicFile.h"
#include "CatalogReader.h"
#include "Controls.h"
#include "Places.h"
#include "Platform.h"
#include "Scan.h"
#include "Start.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

using Names = std::vector<std::string>;

const std::vector<TPanelType> MixedTypes() {
    return {MakeType("R96", 96, 16),  MakeType("C80", 80, 8),     MakeType("rc80h", 80, 16),
            MakeType("RH80", 80, 16), MakeType("CH112", 112, 20), MakeType("F144", 144, 30),
            MakeType("FH96", 96, 20), MakeType("F80H", 80, 16),   MakeType("CR96I", 96, 20),
            MakeType("R96", 112, 10), MakeType("X16", 80, 16)};
}

TEST_F(WindowTest, StartUpListsEveryTypeSortedAndShowsTheFirst) {
    WriteTypes(MixedTypes());
    Start();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(Entries(), (Names{"C80", "CH112", "CR96I", "F144", "F80H", "FH96", "R96", "R96",
                                "rc80h", "RH80", "X16"}));
    EXPECT_EQ(Selected(), -1);  // the first type is shown, not selected
    const TPropertySheet sheet = PropertySheet(MakeType("C80", 80, 8));
    EXPECT_EQ(Values(), Names(sheet.Values.begin(), sheet.Values.end()));
    EXPECT_EQ(Caption(), " C80 ");
    EXPECT_EQ(form_->ColorRadioGroup.ItemIndex(), -1);
    EXPECT_EQ(form_->YPointsComboBox.Widget()->currentText(), "");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, EachColourChoiceListsItsClass) {
    WriteTypes(MixedTypes());
    Start();
    const Names expected[] = {
        {"CR96I", "R96", "R96"},  // Red: R without H
        {"RH80"},                 // Red High
        {"C80", "CR96I"},         // Color
        {"CH112"},                // Color High
        {"F144"},                 // Full Color: F80H has an H
        {"FH96"},                 // Full Color High: F80H lacks FH
    };
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        ClickColor(item);
        EXPECT_EQ(Entries(), expected[item]);
        EXPECT_EQ(Selected(), 0);
        EXPECT_EQ(Caption(), " " + expected[item].front() + " ");
    }
}

TEST_F(WindowTest, CriteriaCombineAcrossSelectorsUntilAll) {
    WriteTypes(MixedTypes());
    Start();
    ClickColor(0);    // Red
    ClickXPoints(1);  // 96
    EXPECT_EQ(Entries(), (Names{"CR96I", "R96"}));
    ChooseYPoints("20");
    EXPECT_EQ(form_->YPointsComboBox.Widget()->currentText(), "20");
    EXPECT_EQ(Entries(), (Names{"CR96I"}));
    EXPECT_EQ(form_->SearchCriteria, (SearchCriteria{"R", "LOW", 96, 20}));
    ClickXPoints(0);  // 80: nothing red-low at 80 x 20
    EXPECT_EQ(Entries(), (Names{"(none)"}));

    ClickAll();
    EXPECT_EQ(Entries().size(), MixedTypes().size());
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Caption(), " C80 ");
    EXPECT_EQ(form_->ColorRadioGroup.ItemIndex(), -1);
    EXPECT_EQ(form_->XPointsRadioGroup.ItemIndex(), -1);
    EXPECT_EQ(form_->YPointsComboBox.Widget()->currentIndex(), -1);
    EXPECT_EQ(form_->SearchCriteria, SearchCriteria{});
    ChooseYPoints("10");
    EXPECT_EQ(Entries(), (Names{"R96"}));
}

TEST_F(WindowTest, NoMatchShowsNoneAndNoneShowsNothing) {
    WriteTypes(MixedTypes());
    Start();
    ClickColor(1);    // Red High
    ClickXPoints(3);  // 144
    EXPECT_EQ(Entries(), (Names{"(none)"}));
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(Values(), Names(PropertyCount, "(none)"));
    EXPECT_EQ(Caption(), " Information ");
    ClickEntry(0);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Values(), Names(PropertyCount, "(none)"));
    EXPECT_EQ(Entries(), (Names{"(none)"}));
    EXPECT_TRUE(messages_.empty());
}

// A catalogue large enough to be read on several threads, its names and
// keys made there, lists and shows as a small one does.
TEST_F(WindowTest, ALargeCatalogueListsAndShowsAsASmallOneDoes) {
    const std::vector<TPanelType> mixed = MixedTypes();
    std::vector<TPanelType> types;
    const std::size_t count =
        (ScanReadAheadFromBlocks + 2) * CatalogReader::DefaultBlockSize / RecordSize;
    for (std::size_t index = 0; index < count; ++index) {
        TPanelType type = mixed[index % mixed.size()];
        if (index % 3 != 0) {
            type.Name += '-';
            type.Name += std::to_string(index % 1000);
        }
        types.push_back(type);
    }
    types[count / 2].Name = "Šest";  // the first of two, far apart
    types[count / 2].Width = 111;
    types[count - 3].Name = "šest";
    types[count - 2].Name = "Šest";
    types[count - 2].Width = 222;
    WriteTypes(types);
    const auto sorted = [](Names names) {
        std::stable_sort(names.begin(), names.end(), window::LessIgnoringCase);
        return names;
    };
    Names all;
    for (const TPanelType& type : types) {
        all.push_back(type.Name);
    }
    Start();
    EXPECT_EQ(Entries(), sorted(all));

    ClickColor(0);  // Red
    Names red;
    for (const TPanelType& type : types) {
        if (type.Name.find('R') != std::string::npos && type.Name.find('H') == std::string::npos) {
            red.push_back(type.Name);
        }
    }
    EXPECT_EQ(Entries(), sorted(red));

    ClickAll();
    // Last in order, pressed before the rows are all laid out: the Šest
    // read last, which shows the first Šest read.
    PressInList(Qt::Key_End);
    EXPECT_EQ(Selected(), static_cast<int>(count) - 1);
    EXPECT_EQ(Caption(), " Šest ");
    EXPECT_EQ(Values()[1], "111 mm");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, SelectingAnEntryShowsTheFirstRecordOfItsName) {
    WriteTypes(MixedTypes());
    Start();
    ClickEntry(6);  // the first R96: 96 across
    EXPECT_EQ(Caption(), " R96 ");
    EXPECT_EQ(Values()[5], "96");
    PressInList(Qt::Key_Down);  // the second R96 shows the same first record
    EXPECT_EQ(Selected(), 7);
    EXPECT_EQ(Values()[5], "96");
    PressInList(Qt::Key_Down);
    EXPECT_EQ(Caption(), " rc80h ");
    EXPECT_EQ(Values()[3], "(none)");  // lower-case letters are no colour class
    PressInList(Qt::Key_Up);
    EXPECT_EQ(Values()[3], "Red");
    ClickEntry(10);  // X16 has no colour class: no colour left over from R96
    EXPECT_EQ(Values()[3], "(none)");
}

// An entry's sheet is its name's first record in the file, also where the
// points chosen left that record out of the list; it is read at once, not
// looked for by a second pass over the file, which would read a block of
// records after another up to it.
TEST_F(WindowTest, AnEntryShowsItsNamesFirstRecordEvenWhereThePointsLeftItOut) {
    std::vector<TPanelType> types;
    for (int filler = 0; filler < 1000; ++filler) {
        types.push_back(MakeType("F" + std::to_string(filler), 144, 150));
    }
    for (const TPanelType& type : {MakeType("R96", 80, 16), MakeType("C96", 96, 10),
                                   MakeType("R96", 96, 20), MakeType("R112", 112, 16)}) {
        types.push_back(type);
    }
    WriteTypes(types);
    Start();
    ClickXPoints(1);  // 96: the second R96 alone
    EXPECT_EQ(Entries(), (std::vector<std::string>{"C96", "R96"}));
    ClickEntry(1);
    EXPECT_EQ(Values()[SheetRowOf("XPoints")], "80");  // the first R96's
    ClickAll();
    const int last = static_cast<int>(Entries().size()) - 1;
    ClickEntry(last - 2);  // R112
    {
        // The second R96: the file's start looked at as it is opened, its
        // name's first record read, and nothing more.
        TFailingCalls failing(TFailingCalls::TCall::ReadAt, 2);
        ClickEntry(last);
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front().Text;
    EXPECT_EQ(Caption(), " R96 ");
    EXPECT_EQ(Values()[SheetRowOf("XPoints")], "80");
}

TEST_F(WindowTest, ChoosingTheSelectedItemAgainChangesNothing) {
    WriteTypes(MixedTypes());
    Start();
    ClickColor(0);
    ClickEntry(2);
    const Names entries = Entries();
    ClickColor(0);
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(Selected(), 2);
    ClickXPoints(1);
    ClickEntry(1);
    ClickXPoints(1);
    EXPECT_EQ(Selected(), 1);
}

TEST_F(WindowTest, AnEmptyCatalogueChangesNothing) {
    WriteTypes({});
    Start();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Caption(), "PropertiesGroupBox");
    EXPECT_EQ(Values()[0], "StaticText10");
    ClickColor(0);
    ClickAll();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Values()[17], "StaticText36");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, AFailedScanIsShownAndTheWindowKeepsWorking) {
    WriteTypes(MixedTypes());
    Start();
    const std::vector<unsigned char> bytes = ReadBytes(Catalogue());
    std::filesystem::remove(Catalogue());

    ClickColor(0);
    ASSERT_EQ(messages_.size(), 1u);  // one action, one report: nothing else ran
    EXPECT_EQ(messages_[0].Caption, "Katalog panelov");
    EXPECT_EQ(messages_[0].Text, "Types.ktl: No such file or directory.");
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Caption(), " C80 ");  // the fields keep what they had

    ClickAll();  // fails too, and must not leave the Y selector ignored
    ASSERT_EQ(messages_.size(), 2u);

    WriteBytes(Catalogue(), bytes);
    ChooseYPoints("30");
    EXPECT_EQ(Entries(), (Names{"F144"}));
    ClickAll();
    EXPECT_EQ(Entries().size(), MixedTypes().size());
    EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(WindowTest, AFailureDuringTheStartStillShowsTheWindow) {
    // A catalogue whose every read fails.
    WriteTypes(MixedTypes());
    TFailingCalls failing(TFailingCalls::TCall::ReadAt);
    Start();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Caption, "Katalog panelov");
    EXPECT_EQ(messages_[0].Text, std::string("Types.ktl: ") + TFailingCalls::Reason + ".");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->CatalogueMissing());
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(Caption(), "PropertiesGroupBox");
    EXPECT_EQ(Values()[0], "StaticText10");
}

TEST_F(WindowTest, WithoutACatalogueOnlyTheErrorIsShown) {
    struct Case {
        const char* Name;
        void (*Make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"nothing", [](const std::filesystem::path&) {}},
        {"a directory",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
    // Windows lets only privileged users make symbolic links, and Wine none.
#ifndef _WIN32
        {"a dangling link",
         [](const std::filesystem::path& file) {
             std::filesystem::create_symlink("nowhere", file);
         }},
#endif
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::filesystem::remove_all(Catalogue());
        test.Make(Catalogue());
        messages_.clear();
        Start();
        EXPECT_TRUE(form_->CatalogueMissing());
        EXPECT_FALSE(form_->isVisible());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].Caption, "Error");
        EXPECT_EQ(messages_[0].Text, "Subor Types.ktl sa nenachadza v aktualnom adresari.");
    }
}

// A catalogue named with its folder, which is not there: the box names the
// path, and says nothing of the current folder.
TEST_F(WindowTest, AMissingCatalogueElsewhereIsNamedByItsPath) {
    const std::string elsewhere = directory_.File("nowhere/Types.ktl");
    form_ = std::make_unique<window::TSelectPanelModelForm>();
    form_->Catalogue.FileName = elsewhere;
    form_->show();
    EXPECT_TRUE(form_->CatalogueMissing());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, "Subor " + elsewhere + " sa nenachadza.");
}

// The box of a missing catalogue offers Open…: the catalogue chosen is
// shown, from its folder, and is where the next Open… starts.
TEST_F(WindowTest, OpenOfTheMissingBoxShowsTheCatalogueChosen) {
    // A path as the program's settings and file dialogs write it: with "/".
    const auto written = [](const std::filesystem::path& path) {
        return QDir::fromNativeSeparators(QString::fromStdString(Utf8Name(path))).toStdString();
    };
    const std::filesystem::path folder = directory_.Path() / "other";
    std::filesystem::create_directory(folder);
    WriteCatalogue(Utf8Name(folder / "Mine.ktl"), {MakeType("R80"), MakeType("C96")});
    std::ofstream(Utf8Name(folder / "sheet.csv"), std::ios::binary) << "Name,Width\nR1,2\n";
    // First a CSV, refused again with Open…; then the catalogue.
    choices_ = {Utf8Name(folder / "sheet.csv"), Utf8Name(folder / "Mine.ktl")};
    Start();
    ASSERT_FALSE(form_->CatalogueMissing());
    EXPECT_TRUE(form_->isVisible());
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].Text, "Subor Types.ktl sa nenachadza v aktualnom adresari.");
    EXPECT_EQ(messages_[0].Folder, written(directory_.Path()));  // nothing opened before
    EXPECT_EQ(messages_[1].Text.substr(0, 30), "sheet.csv looks like a CSV or ");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"C96", "R80"}));
    EXPECT_EQ(std::filesystem::current_path(), folder);

    // Closed, it is the last catalogue: the next box starts in its folder.
    form_.reset();
    EXPECT_EQ(window::LastCatalogue(), QString::fromStdString(written(folder / "Mine.ktl")));
    EXPECT_EQ(window::LastOrSampleCatalogue(), window::LastCatalogue());  // the menu's start
    std::filesystem::current_path(directory_.Path());
    messages_.clear();
    Start();
    EXPECT_TRUE(form_->CatalogueMissing());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Folder, written(folder));
    // Gone, it is forgotten: the menu's start falls back to the sample.
    form_.reset();
    std::filesystem::remove(folder / "Mine.ktl");
    EXPECT_EQ(window::LastCatalogue(), std::nullopt);
    EXPECT_EQ(window::LastOrSampleCatalogue(), window::SampleCatalogue());
}

// A CSV saved as Types.ktl: said so, and the program ends as without one.
TEST_F(WindowTest, ACsvInTheCataloguesPlaceIsNamedAndEndsTheStart) {
    std::ofstream(Catalogue(), std::ios::binary) << "Name,Width,Height\r\nR80x8,840,120\r\n";
    Start();
    EXPECT_TRUE(form_->CatalogueMissing());
    EXPECT_FALSE(form_->isVisible());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Caption, "Error");
    EXPECT_EQ(messages_[0].Text,
              "Types.ktl looks like a CSV or text file, not a catalogue; "
              "build one with 'ktl build Types.ktl OUT.ktl'");
}

TEST_F(WindowTest, AnUpperCaseCatalogueNameIsFound) {
    WriteCatalogue(directory_.File("TYPES.KTL"), {MakeType("R80")});
    Start();
    EXPECT_FALSE(form_->CatalogueMissing());
    EXPECT_EQ(Entries(), (Names{"R80"}));
    EXPECT_EQ(Caption(), " R80 ");
}

TEST_F(WindowTest, CatalogueTextsAreShownLiterally) {
    TPanelType type = MakeType("<b>R&amp;</b> &Red");
    type.SourceForAdapter = "<i>12 V</i> & <a href=\"x\">link</a>";
    WriteTypes({type});
    Start();
    EXPECT_EQ(Entries(), (Names{"<b>R&amp;</b> &Red"}));
    EXPECT_EQ(form_->PropertiesGroupBox.Caption(), " <b>R&amp;</b> &Red ");
    const QLabel* cover = form_->ValueFields[15].Widget();
    EXPECT_EQ(cover->text().toStdString(), type.SourceForAdapter);
    EXPECT_EQ(cover->textFormat(), Qt::PlainText);
    EXPECT_EQ(cover->openExternalLinks(), false);
}

}  // namespace
}  // namespace katalog::testing

namespace katalog::testing {
namespace {

// katalog PATH, as a file manager starts it.
TEST_F(WindowTest, StartedOnAFolderOrAFile) {
    namespace fs = std::filesystem;
    const fs::path folder = directory_.Path() / PathOf("Katal\u00F3g");
    fs::create_directory(folder);
    WriteCatalogue(Utf8Name(folder / "Types.ktl"), {MakeType("R80")});
    WriteCatalogue(Utf8Name(folder / "Other.ktl"), {MakeType("C96")});
    struct Case {
        std::string Path;
        std::string Name;
        fs::path Directory;
    };
    const Case cases[] = {
        {Utf8Name(folder), "Types.ktl", folder},
        {Utf8Name(folder / "Other.ktl"), "Other.ktl", folder},
        {Utf8Name(folder / "Missing.ktl"), "Missing.ktl", folder},
        {Utf8Name(folder / "no" / "Missing.ktl"), Utf8Name(folder / "no" / "Missing.ktl"),
         directory_.Path()},
    };
    // As the program's start enters the folder.
    const auto enter = [](const std::string& path) {
        const window::TCatalogueLocation location = window::LocateCatalogue(path);
        if (!location.Folder.empty()) {
            fs::current_path(location.Folder);
        }
        return location.Name;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Path);
        fs::current_path(directory_.Path());
        EXPECT_EQ(enter(test.Path), test.Name);
        EXPECT_EQ(fs::current_path(), test.Directory);
    }

    fs::current_path(directory_.Path());
    form_ = std::make_unique<window::TSelectPanelModelForm>();
    form_->Catalogue.FileName = enter(Utf8Name(folder / "Other.ktl"));
    form_->show();
    EXPECT_EQ(Entries(), std::vector<std::string>{"C96"});

    fs::current_path(directory_.Path());
    form_ = std::make_unique<window::TSelectPanelModelForm>();
    form_->Catalogue.FileName = enter(Utf8Name(folder / "Missing.ktl"));
    form_->show();
    EXPECT_TRUE(form_->CatalogueMissing());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, "Subor Missing.ktl sa nenachadza v aktualnom adresari.");
}

}  // namespace
}  // namespace katalog::testing

namespace katalog::testing {
namespace {

using Names = std::vector<std::string>;

std::vector<TPanelType> Without(std::vector<TPanelType> types, const std::string& name) {
    std::erase_if(types, [&name](const TPanelType& type) { return type.Name == name; });
    return types;
}

// How long a change of the catalogue may take to show: within a second.
constexpr int FollowWait = 1000;

TEST_F(WindowTest, TheWindowFollowsItsCatalogue) {
    const std::vector<TPanelType> mixed = MixedTypes();
    WriteTypes(mixed);
    Start();
    ClickEntry(6);  // R96
    // Made again with a type more and C80 gone: R96 stays selected.
    std::vector<TPanelType> changed = Without(mixed, "C80");
    changed.push_back(MakeType("CR80", 80, 8));
    WriteTypes(changed);
    const Names changedNames{"CH112", "CR80", "CR96I", "F144", "F80H", "FH96",
                             "R96",   "R96",  "rc80h", "RH80", "X16"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries() == changedNames; }, FollowWait));
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(Caption(), " R96 ");

    // Without R96: the first entry, as a refresh has it.
    WriteTypes(Without(changed, "R96"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Entries().size() == changedNames.size() - 2; }, FollowWait));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Caption(), " CH112 ");

    // Gone: the window stays as it is, and says nothing until asked; the
    // follower looks a third of a second after a change.
    const Names before = Entries();
    std::filesystem::remove(Catalogue());
    QTest::qWait(700);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Caption(), " CH112 ");
    EXPECT_TRUE(messages_.empty());

    // Back, and followed again, with the filter chosen meanwhile.
    ClickColor(0);  // Red: fails, the catalogue is gone
    ASSERT_EQ(messages_.size(), 1u);
    WriteTypes(mixed);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Entries() == Names{"CR96I", "R96", "R96"};
        },
        FollowWait));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(messages_.size(), 1u);
}

// A maker's script rebuilding every 100 ms: the window keeps up, each
// catalogue it shows at most a second old.
TEST_F(WindowTest, TheWindowKeepsFollowingWhileRebuildsGoOn) {
    WriteTypes({MakeType("R0")});
    Start();
    QElapsedTimer clock;
    clock.start();
    int built = 0;
    while (clock.elapsed() < 2000) {
        WriteTypes({MakeType("R" + std::to_string(++built))});
        QTest::qWait(100);
        if (clock.elapsed() > 1200) {
            // Shown: one built within the last second.
            const std::string shown = Entries().empty() ? "" : Entries().front();
            ASSERT_FALSE(shown.empty());
            EXPECT_GE(std::stoi(shown.substr(1)), built - 10) << "at " << clock.elapsed() << " ms";
        }
    }
}

// Each opening of the catalogue finds the next of the given files in its
// place, as while a maker's script rebuilds it over and over.
class TReplacedAtEachOpening {
public:
    TReplacedAtEachOpening(std::string target, std::vector<std::string> sources)
        : previous_(platform::SystemCalls()) {
        Target() = std::move(target);
        Sources() = std::move(sources);
        platform::SystemCalls().OpenForReading = [](const std::string& name, long long& size,
                                                    std::string& reason) {
            const std::string& source = Sources()[Next()++ % Sources().size()];
            const std::string copy = Target() + ".next";
            std::filesystem::copy_file(PathOf(source), PathOf(copy),
                                       std::filesystem::copy_options::overwrite_existing);
            std::string ignored;
            platform::NativeSystemCalls().MoveIntoPlace(copy, Target(), ignored);
            return platform::NativeSystemCalls().OpenForReading(name, size, reason);
        };
    }
    ~TReplacedAtEachOpening() { platform::SystemCalls() = previous_; }
    TReplacedAtEachOpening(const TReplacedAtEachOpening&) = delete;
    TReplacedAtEachOpening& operator=(const TReplacedAtEachOpening&) = delete;

private:
    static std::string& Target() {
        static std::string target;
        return target;
    }
    static std::vector<std::string>& Sources() {
        static std::vector<std::string> sources;
        return sources;
    }
    static std::size_t& Next() {
        static std::size_t next = 0;
        return next;
    }
    platform::TSystemCalls previous_;
};

// Replaced again between the listing and the sheet, the catalogue no longer
// holds the entry chosen: no other type's sheet is left under it, and the
// window catches up once the catalogue has settled.
TEST_F(WindowTest, ACatalogueReplacedWhileListingLeavesNoOtherTypesSheet) {
    WriteTypes({MakeType("R1"), MakeType("R2")});
    Start();
    ClickEntry(1);
    ASSERT_EQ(Caption(), " R2 ");
    const std::string first = directory_.File("first.ktl");
    const std::string second = directory_.File("second.ktl");
    WriteCatalogue(first, {MakeType("C1"), MakeType("C2")});
    WriteCatalogue(second, {MakeType("F1"), MakeType("F2")});
    const auto namesNoOtherType = [this] {
        const std::string caption = Caption();
        return caption == " Information " ||
               (Selected() >= 0 && caption == " " + Entries()[Selected()] + " ");
    };
    {
        TReplacedAtEachOpening replaced(Catalogue(), {first, second});
        ClickEntry(0);
        EXPECT_TRUE(namesNoOtherType()) << Caption();
        EXPECT_NE(Caption(), " R2 ");
        EXPECT_NE(Caption(), " R1 ");
    }
    // Settled: within a second the list and sheet are the catalogue's.
    (void)QTest::qWaitFor(
        [&] {
            const std::vector<std::string> entries = Entries();
            return entries.size() == 2 && entries.front() != "R1" && Selected() >= 0 &&
                   Caption() == " " + entries[Selected()] + " ";
        },
        1000);
    const std::vector<std::string> settled = Entries();
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_TRUE(settled.front() == "C1" || settled.front() == "F1") << settled.front();
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Caption(), " " + Entries()[Selected()] + " ");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, AnEntryThatNamesNoRecordListsAgain) {
    WriteTypes(MixedTypes());
    Start();
    // Made again without RH80; its entry is chosen before the window follows.
    WriteTypes(Without(MixedTypes(), "RH80"));
    ClickEntry(9);  // RH80
    EXPECT_EQ(Entries(), (Names{"C80", "CH112", "CR96I", "F144", "F80H", "FH96", "R96", "R96",
                                "rc80h", "X16"}));
    // The type shown before, C80, is still there: it is selected and shown.
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Caption(), " C80 ");
    EXPECT_TRUE(messages_.empty());
    // "(none)" names no type and changes nothing, as before.
    ClickColor(1);
    ClickXPoints(3);
    ClickEntry(0);
    EXPECT_EQ(Entries(), Names{"(none)"});
    EXPECT_EQ(Caption(), " Information ");
}

TEST_F(WindowTest, AListingThatFailsPartWayLeavesTheListInOrder) {
    std::vector<TPanelType> types;
    const std::size_t count =
        (ScanReadAheadFromBlocks + 4) * CatalogReader::DefaultBlockSize / RecordSize;
    for (std::size_t index = 0; index < count; ++index) {
        types.push_back(MakeType("R" + std::to_string((index * 7919) % count)));
    }
    WriteTypes(types);
    Start();
    {
        TFailingCalls failing(TFailingCalls::TCall::ReadAt, 20);
        ClickAll();
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, std::string("Types.ktl: ") + TFailingCalls::Reason + ".");
    const Names listed = Entries();
    EXPECT_LT(listed.size(), count);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), window::LessIgnoringCase));
    EXPECT_EQ(Selected(), -1);
}

}  // namespace
}  // namespace katalog::testing

namespace katalog::testing {
namespace {

// The shown type's data sheet as text: the caption, then a heading, a tab
// and a value a line.
std::string SheetTextOf(const TPanelType& type) {
    const TPropertySheet sheet = PropertySheet(type);
    std::string text = sheet.Caption + "\n";
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        text += SheetHeading(row) + "\t" + sheet.Values[row] + "\n";
    }
    return text;
}

TEST_F(WindowTest, TheDataSheetIsCopied) {
    WriteTypes(MixedTypes());
    Start();
    QApplication::setActiveWindow(form_.get());
    ClickEntry(4);  // F80H
    QApplication::clipboard()->clear();
    PressInList(Qt::Key_Down);  // FH96, and the list keeps the focus
    QTest::keyClick(form_->TypesListBox.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              SheetTextOf(MakeType("FH96", 96, 20)));

    // From the sheet, by its context menu: the sheet, or the value under the pointer.
    QApplication::clipboard()->clear();
    form_->CopySheet();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              SheetTextOf(MakeType("FH96", 96, 20)));
    form_->CopyValue(form_->ValueFields[1].Widget());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1000 mm");

    // No type shown, nothing to copy.
    ClickColor(1);
    ClickXPoints(3);
    EXPECT_FALSE(form_->ShowsAType());
    QApplication::clipboard()->setText("before");
    form_->CopySheet();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
}

TEST_F(WindowTest, TheDataSheetIsSavedAsAOnePagePdf) {
    TPanelType type = MakeType("R96x16 <b>&</b>", 96, 16);
    type.Cover = "plexisklo, \u0161t\u00edt";
    WriteTypes({type});
    Start();
    const std::string file = directory_.File("sheet.pdf");
    form_->SaveSheetAsPdfTo(QString::fromStdString(file));
    const std::vector<unsigned char> bytes = ReadBytes(file);
    const std::string pdf(bytes.begin(), bytes.end());
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // One page object, beside the pages' tree.
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    }
    EXPECT_EQ(pages, 1u);
#ifndef _WIN32
    // Its text, every value of the sheet and the maker block among it.
    const TOutcome text =
        RunProgram({"/usr/bin/pdftotext", "-layout", file, "-"}, directory_.Path().string());
    ASSERT_EQ(text.Status, 0) << text.Error;
    for (const std::string& value : PropertySheet(type).Values) {
        EXPECT_NE(text.Out.find(value), std::string::npos) << value;
    }
    EXPECT_NE(text.Out.find("Zelvantor s.r.o."), std::string::npos);
    // And the panel drawn, with its name on its points.
    const TOutcome images =
        RunProgram({"/usr/bin/pdfimages", "-list", file}, directory_.Path().string());
    EXPECT_EQ(std::count(images.Out.begin(), images.Out.end(), '\n'), 3)
        << images.Out;  // and a heading of two
    EXPECT_NE(text.Out.find("R96x16 <b>&</b>"), std::string::npos);
    const TOutcome information = RunProgram({"/usr/bin/pdfinfo", file}, directory_.Path().string());
    const std::size_t title = information.Out.find("Title:");
    ASSERT_NE(title, std::string::npos) << information.Out;
    EXPECT_EQ(information.Out.substr(title, information.Out.find('\n', title) - title)
                  .substr(information.Out.find_first_not_of(' ', title + 6) - title),
              "R96x16 <b>&</b>");
#endif
}

}  // namespace
}  // namespace katalog::testing
