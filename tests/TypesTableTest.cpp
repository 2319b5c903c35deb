// "Table of types" beside the window, as a screen reader meets it: through
// Qt's accessibility interface, driven by the keyboard and the mouse.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ComparisonDialog.h"
#include "FixtureTypes.h"
#include "Platform.h"
#include "PropertySheet.h"
#include "SheetPane.h"
#include "TableReading.h"
#include "TypesTableModel.h"
#include "TypesTableWindow.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

QAccessibleInterface* Find(QAccessibleInterface* root, const QString& name,
                           QAccessible::Role role) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->role() == role && root->text(QAccessible::Name) == name) {
        return root;
    }
    for (int index = 0; index < root->childCount(); ++index) {
        if (QAccessibleInterface* found = Find(root->child(index), name, role)) {
            return found;
        }
    }
    return nullptr;
}

QStringList ChildNames(QAccessibleInterface* list) {
    QStringList names;
    for (int index = 0; list != nullptr && index < list->childCount(); ++index) {
        names.push_back(list->child(index)->text(QAccessible::Name));
    }
    return names;
}

class TypesTableTest : public WindowTest {
protected:
    void SetUp() override {
        // The window as it first opens: the fixture left no size or columns
        // of an earlier test.
        WriteTypes(TypesOfJson(TableCases().at("types")));
        Start();
        QTest::keyClick(form_.get(), Qt::Key_T, Qt::ControlModifier);
        table_ = form_->TypesTable();
        ASSERT_NE(table_, nullptr);
        ASSERT_TRUE(table_->isVisible());
        QApplication::setActiveWindow(table_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(table_));
        root_ = QAccessible::queryAccessibleInterface(table_);
    }

    QAccessibleInterface* Named(const QString& name, QAccessible::Role role) {
        QAccessibleInterface* found = Find(root_, name, role);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The table as a screen reader asks for it now. Offscreen there is no
    // screen reader for the view to tell of its changes, so the cells it
    // was asked for before are let go first.
    QAccessibleTableInterface* Table() {
        QAccessibleInterface* table = Named("Types table", QAccessible::Table);
        QObject* view = table->object();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
        return QAccessible::queryAccessibleInterface(view)->tableInterface();
    }
    int Rows() { return Table()->rowCount(); }
    // A filter's values as a screen reader asks for them now, the items it
    // was asked for before let go as for the table.
    QStringList Offered(const QString& heading) {
        QAccessibleInterface* list = Named(heading, QAccessible::List);
        QObject* widget = list->object();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(list));
        return ChildNames(QAccessible::queryAccessibleInterface(widget));
    }
    QString Cell(int row, int column) {
        QAccessibleInterface* cell = Table()->cellAt(row, column);
        return cell != nullptr ? cell->text(QAccessible::Name) : QString();
    }
    bool Says(const QString& text) { return Find(root_, text, QAccessible::StaticText) != nullptr; }
    void Type(const QString& field, const QString& text) {
        QAccessibleInterface* edit = Named(field, QAccessible::EditableText);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->editableTextInterface(), nullptr);
        edit->editableTextInterface()->insertText(0, text);
    }

    window::TTypesTableWindow* table_ = nullptr;
    QAccessibleInterface* root_ = nullptr;
};

TEST_F(TypesTableTest, ListsEveryTypeSortedNaturallyAndNarrowsAsAFilterChanges) {
    EXPECT_EQ(table_->windowTitle(), "Table of types");
    EXPECT_EQ(Rows(), 9);
    EXPECT_TRUE(Says("9 of 9 types"));
    EXPECT_EQ(Cell(0, 0), "C80x10");  // natural order: before C112x40
    EXPECT_EQ(Cell(1, 0), "C112x40");
    EXPECT_EQ(Cell(0, 2), "840 mm");  // the sheet's text, with its unit

    Type("Width to", "1000");
    EXPECT_EQ(Rows(), 6);
    EXPECT_TRUE(Says("6 of 9 types"));
    // The counts under the other filters: a dead end shows before it is chosen.
    EXPECT_EQ(ChildNames(Named("Environment", QAccessible::List)),
              (QStringList{"exterior (5)", "interior (1)"}));
    EXPECT_EQ(ChildNames(Named("Cover", QAccessible::List)).join('|'),
              "(empty) (1)|acrylic glass (1)|Aluminium (0)|aluminium (1)|Plexisklo číre (1)|"
              "polycarbonate (2)");

    // A value checked from the keyboard.
    auto* environment = qobject_cast<QListView*>(Named("Environment", QAccessible::List)->object());
    ASSERT_NE(environment, nullptr);
    environment->setFocus();
    environment->setCurrentIndex(environment->model()->index(1, 0));
    QTest::keyClick(environment->viewport(), Qt::Key_Space);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), "R80x8I");

    Type("Find type", "rh");  // the name contains, letter case ignored
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(Says("0 of 9 types"));
    QTest::mouseClick(qobject_cast<QWidget*>(Named("Clear all", QAccessible::Button)->object()),
                      Qt::LeftButton);
    EXPECT_EQ(Rows(), 9);
    EXPECT_TRUE(Says("9 of 9 types"));
}

TEST_F(TypesTableTest, SortsOnAnyColumnByHeaderOrKeyboardAndComparesChosenRows) {
    QHeaderView* header = table_->Table()->horizontalHeader();
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    clickHeader(2);  // Width, numerically
    EXPECT_EQ(Cell(0, 0), "X16");
    // The keyboard's "Sort by", labelled so, follows the header.
    QAccessibleInterface* sortBy = nullptr;
    for (QComboBox* box : table_->findChildren<QComboBox*>()) {
        sortBy = box->accessibleName() == "Sort by" ? QAccessible::queryAccessibleInterface(box)
                                                    : sortBy;
    }
    ASSERT_NE(sortBy, nullptr);
    EXPECT_EQ(sortBy->text(QAccessible::Value), "Width");
    ASSERT_FALSE(sortBy->relations(QAccessible::Label).isEmpty());
    EXPECT_EQ(sortBy->relations(QAccessible::Label).front().first->text(QAccessible::Name),
              "Sort by:");
    clickHeader(2);  // again: the other way round, ties in file order
    EXPECT_EQ(Cell(0, 0), "FI144x16");
    EXPECT_EQ(Cell(1, 0), "C112x40");
    EXPECT_EQ(Cell(2, 0), "RH112x50");

    // Points Distance from the keyboard: numbers first, n/a and empty last.
    auto* sortByBox = qobject_cast<QComboBox*>(sortBy->object());
    ASSERT_NE(sortByBox, nullptr);
    sortByBox->setFocus();
    sortByBox->setCurrentIndex(9);
    QTest::mouseClick(
        qobject_cast<QWidget*>(Find(root_, "Descending", QAccessible::CheckBox)->object()),
        Qt::LeftButton);  // Descending off
    EXPECT_EQ(Cell(0, 0), "FI144x16");
    EXPECT_EQ(Cell(8, 0), "CH96x16");

    // Two rows chosen with Shift+Down, then Ctrl+D.
    QTableView* view = table_->Table();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    QDialog* comparison = table_->findChild<QDialog*>();
    ASSERT_NE(comparison, nullptr);
    QAccessibleInterface* compared =
        Find(QAccessible::queryAccessibleInterface(comparison), "Comparison", QAccessible::Table);
    ASSERT_NE(compared, nullptr);
    EXPECT_EQ(compared->tableInterface()->columnCount(), 2);
    EXPECT_EQ(compared->tableInterface()->rowCount(), static_cast<int>(TableColumnCount) - 1);
    // The rows that differ are marked in their headings, not by colour alone.
    QStringList headings;
    for (int index = 0; index < compared->childCount(); ++index) {
        if (compared->child(index)->role() == QAccessible::RowHeader) {
            headings.push_back(compared->child(index)->text(QAccessible::Name));
        }
    }
    ASSERT_EQ(headings.size(), static_cast<int>(TableColumnCount) - 1);
    EXPECT_EQ(headings[0].trimmed(), "Environment");  // FI144x16 and R80x8I: both interior
    EXPECT_EQ(headings[1], "\u2260 Width");           // 1480 mm and 840 mm
    const QString width =
        compared->tableInterface()->cellAt(1, 0)->text(QAccessible::Name);  // FI144x16's width
    EXPECT_EQ(width, "1480 mm");
}

// The rows shown, in their order, as ktl dump writes them; the spreadsheet
// form in Windows-1250 with semicolons.
TEST_F(TypesTableTest, SavesTheShownRowsAsCsv) {
    Type("Width to", "1000");
    ASSERT_TRUE(Named("Save shown as CSV\u2026", QAccessible::Button));
    const auto saved = [&](const TCsvStyle& style) {
        const std::string file = directory_.File("shown.csv");
        table_->SaveShownAsCsv(file, style);
        std::ifstream in(PathOf(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string plain = saved({',', TCsvEncoding::Utf8});
    std::vector<std::string> names;
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find(',')));
    }
    std::vector<std::string> shown{"Name"};
    for (int row = 0; row < Rows(); ++row) {
        shown.push_back(Cell(row, 0).toStdString());
    }
    EXPECT_EQ(names, shown);
    EXPECT_TRUE(plain.starts_with("Name,Width,Height,NumberOfColors,"));
    EXPECT_NE(plain.find("Plexisklo \u010D\u00EDre"), std::string::npos);

    const std::string spreadsheet = saved({';', TCsvEncoding::Windows1250});
    EXPECT_TRUE(spreadsheet.starts_with("Name;Width;Height;"));
    EXPECT_NE(spreadsheet.find("Plexisklo \xE8\xEDre"), std::string::npos);  // in Windows-1250
    EXPECT_EQ(std::count(spreadsheet.begin(), spreadsheet.end(), '\n'), Rows() + 1);
}

// The catalogue made again after the rows were listed, the same types in
// the other order (the file's size the same): the rows saved are those the
// catalogue holds now, listed again, never another record at a row's place.
TEST_F(TypesTableTest, SavesTheRowsOfTheCatalogueAsItIsNowWhereItChanged) {
    Type("Width to", "1000");
    ASSERT_EQ(Rows(), 6);
    std::vector<TPanelType> types = TypesOfJson(TableCases().at("types"));
    std::reverse(types.begin(), types.end());
    WriteTypes(types);  // before the follower can tell of it
    const std::string file = directory_.File("shown.csv");
    table_->SaveShownAsCsv(file, {',', TCsvEncoding::Utf8});
    std::ifstream in(PathOf(file), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t row = 1; row < lines.size(); ++row) {
        SCOPED_TRACE(lines[row]);
        const std::size_t comma = lines[row].find(',');
        const std::string name = lines[row].substr(0, comma);
        const int width = std::stoi(lines[row].substr(comma + 1));
        EXPECT_LE(width, 1000);
        const auto type = std::find_if(types.begin(), types.end(),
                                       [&](const TPanelType& known) { return known.Name == name; });
        ASSERT_NE(type, types.end());
        EXPECT_EQ(type->Width, width);
        EXPECT_EQ(Cell(static_cast<int>(row) - 1, 0).toStdString(),
                  name);  // as the table shows now
    }
}

// A catalogue too large to read between two frames is read behind the
// window: it says so, takes a filter changed meanwhile and lists with it
// once it is read; rows saved meanwhile are those of the catalogue read.
// 40,000 types, more than the table reads at once, of so many widths.
std::vector<TPanelType> LargeTypes(int widths) {
    std::vector<TPanelType> types;
    for (int index = 0; index < 40'000; ++index) {
        types.push_back(MakeType("R" + std::to_string(index), 80 + index % widths * 16));
    }
    return types;
}

TEST_F(TypesTableTest, ALargeCatalogueIsReadBehindTheWindow) {
    const auto large = LargeTypes;
    WriteTypes(large(4));  // 840, 1000, 1160 and 1320 mm wide
    table_->Refresh();
    ASSERT_TRUE(table_->Reading());
    EXPECT_TRUE(Says("Reading the catalogue\u2026"));
    EXPECT_EQ(Rows(), 0);
    Type("Width to", "1000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Says("20000 of 40000 types"); }, 20000));
    EXPECT_FALSE(table_->Reading());
    EXPECT_EQ(Cell(0, 0), "R0");
    EXPECT_EQ(Cell(2, 0), "R4");

    WriteTypes(large(8));  // a quarter as wide as 1000 mm or less
    table_->Refresh();
    ASSERT_TRUE(table_->Reading());
    const std::string file = directory_.File("shown.csv");
    table_->SaveShownAsCsv(file, {',', TCsvEncoding::Utf8});
    EXPECT_FALSE(table_->Reading());
    std::ifstream in(PathOf(file), std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 10'001);
    EXPECT_TRUE(Says("10000 of 40000 types"));

    // A read behind the window that fails says so, as one at once does.
    WriteTypes(large(4));
    const platform::TSystemCalls calls = platform::SystemCalls();
    platform::SystemCalls().OpenForReading = [](const std::string&, long long&,
                                                std::string& reason) {
        reason = "Permission denied";
        return platform::NoFile();
    };
    table_->Refresh();
    const bool behind = table_->Reading();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !table_->Reading(); }, 20000));
    platform::SystemCalls() = calls;
    EXPECT_TRUE(behind);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].Text.find("Permission denied"), std::string::npos) << messages_[0].Text;
    EXPECT_EQ(Rows(), 0);
}

// A read behind the window shows its first rows as it goes on, still
// saying it reads; once read, the row the user chose among them stays
// current and chosen.
TEST_F(TypesTableTest, ALargeCatalogueShowsItsFirstRowsAsItIsRead) {
    WriteTypes(LargeTypes(4));
    static std::thread::id window;
    static bool (*stampOf)(const std::string&, platform::TFileStamp&);
    static std::atomic<int> looks;
    static std::atomic<bool> held;
    window = std::this_thread::get_id();
    looks = 0;
    held = true;
    const platform::TSystemCalls calls = platform::SystemCalls();
    stampOf = calls.StampOf;
    // The whole table's look at the file's state, after the first rows',
    // waits while held, for 20 s at most.
    platform::SystemCalls().StampOf = [](const std::string& name, platform::TFileStamp& stamp) {
        if (std::this_thread::get_id() != window && ++looks == 2) {
            for (int wait = 0; held && wait < 2000; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return stampOf(name, stamp);
    };
    table_->Refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() > 0; }, 20000));
    EXPECT_TRUE(table_->Reading());
    EXPECT_TRUE(Says("Reading the catalogue\u2026"));
    EXPECT_EQ(Rows(), static_cast<int>(window::TTableReading::FirstRowsShown));
    EXPECT_EQ(Cell(0, 0), "R0");
    EXPECT_EQ(Cell(12, 0), "R12");
    auto* view = table_->findChild<QTableView*>();
    view->setCurrentIndex(view->model()->index(12, 3));
    held = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !table_->Reading(); }, 20000));
    platform::SystemCalls() = calls;
    EXPECT_TRUE(Says("40000 of 40000 types"));
    EXPECT_EQ(Rows(), 40'000);
    EXPECT_EQ(view->currentIndex().row(), 12);
    EXPECT_EQ(view->currentIndex().column(), 3);
    const QModelIndexList chosen = view->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().row(), 12);
}

// A read behind the window given up, as the window closes, stops at the
// blocks read ahead already, not at the end of the file, and hands over
// nothing.
TEST_F(TypesTableTest, AReadGivenUpStopsAndHandsNothingOver) {
    WriteTypes(LargeTypes(4));  // 68 blocks of a quarter of a megabyte
    static std::atomic<int> reads;
    static long long (*readAt)(platform::NativeFile, unsigned long long, unsigned char*,
                               std::size_t, std::string&);
    reads = 0;
    const platform::TSystemCalls calls = platform::SystemCalls();
    readAt = calls.ReadAt;
    platform::SystemCalls().ReadAt = [](platform::NativeFile file, unsigned long long offset,
                                        unsigned char* target, std::size_t size,
                                        std::string& reason) {
        ++reads;
        return readAt(file, offset, target, size, reason);
    };
    bool handed = false;
    {
        window::TTableReading reading;
        reading.Start(TCatalogue{Catalogue()}, {}, {},
                      [&handed](window::TTableReading::TRead) { handed = true; });
        ASSERT_TRUE(reading.Busy());
    }
    platform::SystemCalls() = calls;
    QCoreApplication::processEvents();
    EXPECT_FALSE(handed);
    EXPECT_LT(reads, 40);
}

// A read behind the window that the follower started, the catalogue
// replaced by a CSV as the read began, says nothing until the user asks.
// The CSV, shorter than a record, reads as a catalogue of no records; it is
// written as the whole table looks at the file's state, after the first
// rows' look and before any look after it.
TEST_F(TypesTableTest, AFollowedReadBehindTheWindowFailsUntold) {
    WriteTypes(LargeTypes(4));
    static std::string catalogue;
    static std::thread::id window;
    static bool (*stampOf)(const std::string&, platform::TFileStamp&);
    static std::atomic<int> looks;
    static std::atomic<bool> written;
    catalogue = Catalogue();
    window = std::this_thread::get_id();
    looks = 0;
    written = false;
    const platform::TSystemCalls calls = platform::SystemCalls();
    stampOf = calls.StampOf;
    platform::SystemCalls().StampOf = [](const std::string& name, platform::TFileStamp& stamp) {
        if (std::this_thread::get_id() != window && ++looks == 2 && !written.exchange(true)) {
            const std::string csv = "Name,Width\r\nR1,840\r\n";
            WriteBytes(catalogue, std::vector<unsigned char>(csv.begin(), csv.end()));
        }
        return stampOf(name, stamp);
    };
    table_->Follow();
    EXPECT_TRUE(table_->Reading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !table_->Reading(); }, 20000));
    platform::SystemCalls() = calls;
    EXPECT_TRUE(written);
    QTest::qWait(700);  // the followers look, and say nothing
    EXPECT_TRUE(messages_.empty()) << messages_[0].Text;
    table_->Refresh();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].Text.find("looks like a CSV or text file"), std::string::npos)
        << messages_[0].Text;
}

// The catalogue made again while the table is open: the table lists it as
// the main window does, its filters offer the values and ranges it holds
// now, and a value chosen stays chosen, even once no type holds it.
TEST_F(TypesTableTest, FollowsItsCatalogueKeepingWhatIsChosen) {
    auto* cover = qobject_cast<QListView*>(Named("Cover", QAccessible::List)->object());
    ASSERT_NE(cover, nullptr);
    const auto polycarbonate = [cover] {
        const QModelIndexList found =
            cover->model()->match(cover->model()->index(0, 0), Qt::DisplayRole,
                                  QStringLiteral("polycarbonate ("), -1, Qt::MatchStartsWith);
        return found.size() == 1 ? found.front() : QModelIndex();
    };
    ASSERT_TRUE(polycarbonate().isValid());
    cover->model()->setData(polycarbonate(), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(Says("3 of 9 types"));

    std::vector<TPanelType> types = TypesOfJson(TableCases().at("types"));
    TPanelType glass = MakeType("R200x10", 200, 10);
    glass.Cover = "glass";
    TPanelType wide = MakeType("RH200x20", 200, 20);
    wide.Cover = "polycarbonate";
    types.push_back(glass);
    types.push_back(wide);
    WriteTypes(types);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Says("4 of 11 types"); }, 2000));
    const QStringList offered = Offered("Cover");
    EXPECT_TRUE(offered.contains("glass (1)")) << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains("polycarbonate (4)")) << offered.join('|').toStdString();
    ASSERT_TRUE(polycarbonate().isValid());
    EXPECT_EQ(polycarbonate().data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    auto* widthTo =
        qobject_cast<QLineEdit*>(Named("Width to", QAccessible::EditableText)->object());
    ASSERT_NE(widthTo, nullptr);
    EXPECT_EQ(widthTo->placeholderText(), "2040");  // 200 points, 10 mm apart, and the frame

    std::erase_if(types, [](const TPanelType& type) { return type.Cover == "polycarbonate"; });
    WriteTypes(types);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Says("0 of 7 types"); }, 2000));
    EXPECT_TRUE(Offered("Cover").contains("polycarbonate (0)"));
    EXPECT_EQ(Rows(), 0);
    // Taken back, a value no type holds goes from the list.
    cover->model()->setData(polycarbonate(), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(Says("7 of 7 types"));
    EXPECT_FALSE(polycarbonate().isValid());
    EXPECT_TRUE(messages_.empty());
}

// A catalogue replaced by a CSV's text while the windows are open is not
// taken for one: neither lists it, the next action says why, and nothing
// is saved of it.
TEST_F(TypesTableTest, ACsvPutInTheCataloguesPlaceIsRefusedAsAtTheStart) {
    std::string csv = "Name,Width,Height,NumberOfColors,XPoints,YPoints\r\n";
    for (int row = 0; row < 40; ++row) {
        csv += "R" + std::to_string(row) + ",840,140,1,80,8\r\n";
    }
    WriteBytes(Catalogue(), std::vector<unsigned char>(csv.begin(), csv.end()));
    QTest::qWait(700);  // the follower looks, and lists nothing of it
    EXPECT_EQ(Rows(), 9);
    EXPECT_EQ(form_->TypesListBox.Count(), 9);
    EXPECT_TRUE(messages_.empty());
    EXPECT_THROW(table_->SaveShownAsCsv(directory_.File("shown.csv"), {',', TCsvEncoding::Utf8}),
                 TCatalogueError);
    EXPECT_FALSE(std::filesystem::exists(PathOf(directory_.File("shown.csv"))));
    ClickColor(0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].Text.find("looks like a CSV or text file"), std::string::npos)
        << messages_[0].Text;
}

// A row leads to its data sheet: the pane beside the table shows the
// current row's, and Enter or a double click shows the type in the main
// window where its list holds it, and says why not where it does not.
TEST_F(TypesTableTest, ARowLeadsToItsDataSheet) {
    QTableView* view = table_->Table();
    EXPECT_EQ(table_->SheetPane().Sheet().Caption, " C80x10 ");  // the first row, at first
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    ASSERT_TRUE(table_->SheetPane().ShowsAType());
    EXPECT_EQ(table_->SheetPane().Sheet().Caption, " C112x40 ");
    EXPECT_EQ(table_->SheetPane().Sheet().Rows[SheetRowOf("Width")].second, "1160 mm");
    EXPECT_TRUE(Find(root_, "1160 mm", QAccessible::StaticText) != nullptr);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Caption(), " C112x40 ");
    EXPECT_EQ(Entries()[static_cast<std::size_t>(Selected())], "C112x40");
    // Narrowed to Red in the main window, C80x10 is not in its list.
    ClickColor(0);
    const QModelIndex first = view->model()->index(0, 0);
    // A double click: the press of its first click, then the second.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    EXPECT_NE(Caption(), " C80x10 ");

    EXPECT_TRUE(Says("C80x10 is not in the main window's list: its choices there leave it out."));
}

// A filtered save names what it holds; a bound that is no number is marked
// and said to be left out; a click on a value's text chooses it.
TEST_F(TypesTableTest, FiltersSayWhatTheyDo) {
    EXPECT_EQ(table_->ProposedCsvName(), "Types.csv");
    Type("Width to", "12OO");
    auto* widthTo =
        qobject_cast<QLineEdit*>(Named("Width to", QAccessible::EditableText)->object());
    ASSERT_NE(widthTo, nullptr);
    EXPECT_TRUE(widthTo->property("wrong").toBool());
    EXPECT_EQ(widthTo->toolTip(), "Not a number: this bound is left out");
    EXPECT_TRUE(Says("9 of 9 types (a bound that is not a number is left out)"));
    widthTo->setText("1000");
    EXPECT_FALSE(widthTo->property("wrong").toBool());
    EXPECT_TRUE(Says("6 of 9 types"));
    EXPECT_EQ(table_->ProposedCsvName(), "Types (6 of 9).csv");

    auto* environment = qobject_cast<QListView*>(Named("Environment", QAccessible::List)->object());
    ASSERT_NE(environment, nullptr);
    const QModelIndex interior = environment->model()->index(1, 0);
    const QRect text = environment->visualRect(interior);
    QTest::mouseClick(environment->viewport(), Qt::LeftButton, {},
                      QPoint(text.right() - 4, text.center().y()));  // on its text, not its box
    EXPECT_EQ(interior.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(Rows(), 1);
}

// The comparison: the rows that differ alone where asked, its size kept
// for the next one, and its PDF titled with the types' names; a PDF that
// cannot be written says why.
TEST_F(TypesTableTest, TheComparisonFitsAndItsPdfIsNamedForTheTypes) {
    QTableView* view = table_->Table();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    table_->CompareChosen();
    auto* comparison = table_->findChild<window::TComparisonDialog*>();
    ASSERT_NE(comparison, nullptr);
    auto* rows = comparison->findChild<QTableWidget*>();
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->wordWrap());
    // Two types fit whole, their every row in sight.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(comparison));
    EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(rows->verticalScrollBar()->isVisible());
    QTest::mouseClick(
        qobject_cast<QWidget*>(Find(QAccessible::queryAccessibleInterface(comparison),
                                    "Only the rows that differ", QAccessible::CheckBox)
                                   ->object()),
        Qt::LeftButton);
    int shown = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        shown += rows->isRowHidden(row) ? 0 : 1;
        if (!rows->isRowHidden(row)) {
            EXPECT_TRUE(rows->verticalHeaderItem(row)->text().startsWith("\u2260")) << row;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, rows->rowCount());
    const std::string file = directory_.File("comparison.pdf");
    QString reason;
    ASSERT_TRUE(comparison->SaveAsPdf(QString::fromStdString(file), reason))
        << reason.toStdString();
#ifndef _WIN32
    const TOutcome information = RunProgram({"/usr/bin/pdfinfo", file}, directory_.Path().string());
    EXPECT_NE(information.Out.find("C80x10 \u2013 C112x40"), std::string::npos) << information.Out;
    const TOutcome text =
        RunProgram({"/usr/bin/pdftotext", "-layout", file, "-"}, directory_.Path().string());
    EXPECT_NE(text.Out.find("Zelvantor s.r.o."), std::string::npos) << text.Out;
#endif
    EXPECT_FALSE(
        comparison->SaveAsPdf(QString::fromStdString(directory_.File("no/such/c.pdf")), reason));
    EXPECT_FALSE(reason.isEmpty());
    comparison->resize(700, 480);
    comparison->close();
    table_->CompareChosen();
    auto* again = table_->findChild<window::TComparisonDialog*>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), QSize(700, 480));
}

// The sort arrows point as the page's do: up for ascending.
TEST(TypesTableArrowTest, PointUpForAscending) {
    EXPECT_EQ(window::SortArrowFor(Qt::AscendingOrder), QStyleOptionHeader::SortUp);
    EXPECT_EQ(window::SortArrowFor(Qt::DescendingOrder), QStyleOptionHeader::SortDown);
}

TEST_F(TypesTableTest, RemembersItsSizeAndColumnsForTheNextTime) {
    QHeaderView* header = table_->Table()->horizontalHeader();
    header->moveSection(2, 1);  // Width before Environment
    header->resizeSection(0, 211);
    table_->resize(1150, 700);
    table_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table_));
    QSplitter& splitter = table_->RowsAndSheet();
    const int across = splitter.sizes()[0] + splitter.sizes()[1];
    splitter.setSizes({across - 200, 200});  // the sheet narrowed
    const QList<int> sizes = splitter.sizes();
    table_->close();
    window::TTypesTableWindow again(form_->Catalogue, nullptr);
    QHeaderView* reopened = again.Table()->horizontalHeader();
    EXPECT_EQ(reopened->logicalIndex(1), 2);
    EXPECT_EQ(reopened->sectionSize(0), 211);
    EXPECT_EQ(again.size(), QSize(1150, 700));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.RowsAndSheet().sizes(), sizes);
}

// The sheet shows its values whole: beside the rows where the window is
// wide enough for both, else below them, as the window is made wider or
// narrower.
TEST_F(TypesTableTest, TheSheetFitsBesideOrBelowTheRows) {
    window::TTypesTableWindow fresh(form_->Catalogue, nullptr);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    for (const auto& [size, orientation] :
         {std::pair{QSize(1280, 640), Qt::Horizontal}, std::pair{QSize(760, 560), Qt::Vertical},
          std::pair{QSize(1440, 620), Qt::Horizontal}}) {
        SCOPED_TRACE(size.width());
        fresh.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(fresh.RowsAndSheet().orientation(), orientation);
        EXPECT_GE(fresh.SheetPane().width(), fresh.SheetPane().minimumSizeHint().width());
        EXPECT_GE(fresh.Table()->width(), 200);
    }
}

}  // namespace
}  // namespace katalog::testing
