// A file dropped on the window or on the table of types: a catalogue opens
// in place of the one shown; anything else is refused and changes nothing.
#include <QDir>
#include <QMimeData>
#include <QTableView>
#include <QUrl>
#include <fstream>

#include "Places.h"
#include "TypesTableModel.h"
#include "TypesTableWindow.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

using Names = std::vector<std::string>;

class WindowDropTest : public WindowTest {
protected:
    // Drags the files over the widget: whether it would take them; then,
    // where it would, drops them.
    static bool Drop(QWidget& widget, const std::vector<std::filesystem::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::filesystem::path& file : files) {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Utf8Name(file))));
        }
        data.setUrls(urls);
        const QPoint middle = widget.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &drop);
        return true;
    }

    // A path as Qt writes it, with "/" on Windows too.
    static std::string Slashed(const std::string& text) {
        return QDir::fromNativeSeparators(QString::fromStdString(text)).toStdString();
    }

    Names TableRows() const {
        Names rows;
        const window::TTypesTableModel& model = form_->TypesTable()->Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            rows.push_back(model.index(row, 0).data().toString().toStdString());
        }
        return rows;
    }
};

TEST_F(WindowDropTest, ACatalogueDroppedOpensAndIsFollowedAndKept) {
    WriteTypes({MakeType("R80"), MakeType("C96")});
    Start();
    form_->ShowTypesTable();
    const std::filesystem::path folder = directory_.Path() / "Moje panely č";
    std::filesystem::create_directory(folder);
    WriteCatalogue(Utf8Name(folder / "Nové.ktl"), {MakeType("FH144"), MakeType("F80")});
    ClickColor(0);  // Red: the choices go with the catalogue they were made on

    ASSERT_TRUE(Drop(*form_, {folder / "Nové.ktl"}));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Entries(), (Names{"F80", "FH144"}));
    EXPECT_EQ(Caption(), " F80 ");
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_EQ(TableRows(), (Names{"F80", "FH144"}));
    EXPECT_EQ(window::LastCatalogue(),
              QDir::fromNativeSeparators(QString::fromStdString(Utf8Name(folder / "Nové.ktl"))));

    // The new one is followed, the old one no more.
    WriteTypes({MakeType("R112")});
    QTest::qWait(700);
    EXPECT_EQ(Entries(), (Names{"F80", "FH144"}));
    WriteCatalogue(Utf8Name(folder / "Nové.ktl"), {MakeType("F96")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries() == Names{"F96"}; }, 5000));

    // A folder dropped on the table opens its Types.ktl.
    ASSERT_TRUE(Drop(*form_->TypesTable(), {directory_.Path()}));
    EXPECT_EQ(Entries(), (Names{"R112"}));
    EXPECT_EQ(TableRows(), (Names{"R112"}));
    EXPECT_EQ(std::filesystem::current_path(), directory_.Path());
}

TEST_F(WindowDropTest, AnythingElseIsRefusedAndTheCatalogueStays) {
    WriteTypes({MakeType("R80"), MakeType("C96")});
    Start();
    form_->ShowTypesTable();
    const std::filesystem::path csv = directory_.Path() / "Types.csv";
    std::ofstream(csv, std::ios::binary) << "Name,Width\nR1,2\n";
    const std::filesystem::path picture = directory_.Path() / "panel.png";
    std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0", 11);
    const std::filesystem::path empty = directory_.Path() / "empty";
    std::filesystem::create_directory(empty);

    struct TCase {
        std::filesystem::path Dropped;
        std::string Said;
    };
    const std::string here = Utf8Name(directory_.Path());
    for (const TCase& refused : {
             TCase{csv, here + "/Types.csv looks like a CSV or text file, not a catalogue"},
             TCase{picture,
                   here + "/panel.png is not a catalogue: a catalogue's name ends in .ktl"},
             TCase{empty, "Subor " + here + "/empty/Types.ktl sa nenachadza."},
         }) {
        for (QWidget* target :
             {static_cast<QWidget*>(form_.get()), static_cast<QWidget*>(form_->TypesTable())}) {
            messages_.clear();
            ASSERT_TRUE(Drop(*target, {refused.Dropped}));
            ASSERT_EQ(messages_.size(), 1u) << Utf8Name(refused.Dropped);
            EXPECT_EQ(messages_[0].Caption, "Error");
            const std::string said = Slashed(messages_[0].Text);
            EXPECT_EQ(said.substr(0, refused.Said.size()), Slashed(refused.Said));
            EXPECT_EQ(Entries(), (Names{"C96", "R80"}));
            EXPECT_EQ(TableRows(), (Names{"C96", "R80"}));
        }
    }
    // Two files at once are not taken at all.
    EXPECT_FALSE(Drop(*form_, {csv, picture}));
    EXPECT_EQ(window::LastCatalogue(), std::nullopt);
}

}  // namespace
}  // namespace katalog::testing
