// The control layer: the logic's own changes raise no event, the user's do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <random>

#include "Controls.h"
#include "Letters.h"

namespace katalog::window {
namespace {

TEST(ControlsTest, OnlyUserActionsRaiseEvents) {
    QWidget parent;
    TListBox list(new TUniformListView(&parent));
    TRadioGroup radio(new QGroupBox("&Color", &parent), {"Red", "Red High"});
    TComboBox combo(new QComboBox(&parent), {"8", "10", "20"});
    parent.resize(400, 400);
    list.Widget()->setGeometry(0, 0, 200, 200);
    radio.Widget()->setGeometry(200, 0, 200, 200);
    radio.Buttons()->button(0)->setGeometry(10, 30, 150, 20);
    radio.Buttons()->button(1)->setGeometry(10, 60, 150, 20);
    combo.Widget()->setGeometry(0, 250, 100, 24);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    int listEvents = 0, radioEvents = 0, comboEvents = 0;
    list.OnChange = [&] { ++listEvents; };
    radio.OnClick = [&] { ++radioEvents; };
    combo.OnChange = [&] { ++comboEvents; };

    list.MakeSorted();
    list.AppendAll({"b", "A", "c"});
    list.Select(1);
    list.Append("(none)");
    list.Clear();
    list.AppendAll({"x", "y"});
    list.Select(0);
    list.Select(5);  // past the end: nothing
    combo.ClearSelection();
    radio.ClearSelection();
    EXPECT_EQ(listEvents + radioEvents + comboEvents, 0);

    QListView* view = list.Widget();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(listEvents, 1);
    EXPECT_EQ(list.ItemIndex(), 1);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(listEvents, 2);
    // Ctrl+click would leave nothing selected; the list keeps its selection quiet.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(listEvents, 2);

    QTest::mouseClick(radio.Buttons()->button(1), Qt::LeftButton);
    QTest::mouseClick(radio.Buttons()->button(1), Qt::LeftButton);  // already selected
    EXPECT_EQ(radioEvents, 1);
    EXPECT_EQ(radio.ItemIndex(), 1);
    radio.ClearSelection();
    EXPECT_EQ(radio.ItemIndex(), -1);
    QTest::mouseClick(radio.Buttons()->button(1), Qt::LeftButton);
    EXPECT_EQ(radioEvents, 2);

    combo.Widget()->setFocus();
    QTest::keyClicks(combo.Widget(), "2");
    EXPECT_EQ(combo.Text(), "20");
    EXPECT_EQ(comboEvents, 1);
    combo.ClearSelection();
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(comboEvents, 1);
}

TEST(ControlsTest, TheSortedListIgnoresLetterCaseAndKeepsDuplicates) {
    TUniformListView view;
    TListBox list(&view);
    list.AppendAll({"b", "a"});  // not sorted yet: file order
    EXPECT_EQ(list.Text(0), "b");
    list.Clear();
    list.MakeSorted();
    list.AppendAll({"rc80", "R80", "C96", "r80", "\u010Cierny", "Zelena", "(none)", "R80"});
    list.Append("c100");
    std::vector<std::string> texts;
    for (int index = 0; index < list.Count(); ++index) {
        texts.push_back(list.Text(index));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"(none)", "c100", "C96", "R80", "r80", "R80", "rc80",
                                               "Zelena", "\u010Cierny"}));
    EXPECT_THROW(list.Text(99), std::out_of_range);
}

// Rows "0", "1", ... of as many as asked for, with no memory for each.
class TCountingModel : public QAbstractListModel {
public:
    explicit TCountingModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }

private:
    int rows_;
};

// The list view places its rows by number: any length is shown, scrolled,
// clicked and walked with the keys, its last row as reachable as its first.
TEST(ControlsTest, TheListShowsAndWalksRowsOfAnyNumber) {
    for (const int rows : {1, 25, 100'000'000}) {
        SCOPED_TRACE(rows);
        TCountingModel model(rows);
        TUniformListView view;
        view.setModel(&model);
        view.resize(200, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const int height = view.visualRect(model.index(0)).height();
        ASSERT_GT(height, 0);
        const int shown = std::max(1, view.viewport()->height() / height);
        QScrollBar* bar = view.verticalScrollBar();
        EXPECT_EQ(bar->maximum(), std::max(0, rows - shown));
        EXPECT_EQ(bar->pageStep(), shown);

        view.setFocus();
        view.setCurrentIndex(model.index(0));
        QTest::keyClick(&view, Qt::Key_End);
        const QModelIndex last = model.index(rows - 1);
        EXPECT_EQ(view.currentIndex(), last);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(last)));
        EXPECT_EQ(view.indexAt(view.visualRect(last).center()), last);
        EXPECT_FALSE(view.indexAt(view.visualRect(last).center() + QPoint(0, height)).isValid());

        QTest::keyClick(&view, Qt::Key_PageUp);
        EXPECT_EQ(view.currentIndex().row(), std::max(0, rows - 1 - shown));
        QTest::keyClick(&view, Qt::Key_Home);
        EXPECT_EQ(view.currentIndex().row(), 0);
        EXPECT_EQ(bar->value(), 0);
        QTest::keyClick(&view, Qt::Key_Down);
        EXPECT_EQ(view.currentIndex().row(), std::min(1, rows - 1));

        // A click selects the row under the pointer, wherever the list is scrolled to.
        view.scrollTo(model.index(rows / 2), QAbstractItemView::PositionAtTop);
        const QModelIndex middle = model.index(rows / 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(middle).center());
        EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{middle});
    }
}

// A row selected at once after a listing, before the event loop has
// run, is scrolled into view.
TEST(ControlsTest, AnEntrySelectedRightAfterAListingIsShown) {
    TUniformListView* view = nullptr;
    QWidget parent;
    TListBox list(view = new TUniformListView(&parent));
    view->resize(200, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    std::vector<std::string> names;
    for (int index = 0; index < 1000; ++index) {
        names.push_back("R" + std::to_string(index));
    }
    list.AppendAll(names);
    list.Select(900);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(900, 0))));
}

// The sort keys settle most comparisons without the names; the order must
// be exactly the names' own: ASCII folded, Qt's folding beyond it, equal
// names in the order they came.
TEST(ControlsTest, TheSortedListOrdersAsTheNamesDo) {
    const std::vector<std::string> letters{
        "a",      "A",      "b",      "B",      "z",
        "Z",      "0",      "9",      "-",      "_",
        "[",      "@",      "`",      "{",      std::string(1, '\0'),
        "\u010D", "\u010C", "\u00E9", "\u00C9", "\u0161"};
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (int index = 0; index < 70000; ++index) {  // enough for the sort to use several cores
        std::string name = index % 3 == 0 ? "R96x16-" : "";
        const std::size_t length = random() % 22;
        for (std::size_t letter = 0; letter < length; ++letter) {
            name += letters[random() % letters.size()];
        }
        names.push_back(name);
    }
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(), LessIgnoringCase);
    // A listing this long has its first rows sorted at once and the rest
    // once the view has painted, or as soon as one of them is read.
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "read after the view painted" : "read at once, from the end");
        TUniformListView view;
        TListBox list(&view);
        list.MakeSorted();
        list.AppendAll(names);
        ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
        if (painted) {
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            QCoreApplication::processEvents();
        } else {
            ASSERT_EQ(list.Text(list.Count() - 1), expected.back());
        }
        for (int index = 0; index < list.Count(); ++index) {
            ASSERT_EQ(list.Text(index), expected[static_cast<std::size_t>(index)]) << index;
        }
    }
}

// The order's case folding is Unicode's, as Qt has it, for every letter of
// the 8-bit code pages: Latin, Greek and Cyrillic.
TEST(ControlsTest, LetterCaseIsFoldedAsQtFoldsIt) {
    const auto inCodePages = [](char32_t c) {
        return c < 0x180 || (c >= 0x384 && c <= 0x3CE) || (c >= 0x400 && c <= 0x45F) ||
               c == 0x490 || c == 0x491;
    };
    for (char32_t c = 0; c < 0x500; ++c) {
        if (!inCodePages(c)) {
            continue;
        }
        EXPECT_EQ(katalog::FoldedCharacter(c),
                  QChar(static_cast<char16_t>(c)).toCaseFolded().unicode())
            << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(katalog::FoldedCharacter(0x2122), 0x2122u);  // beyond them, as it is
}

// A list holds at most so much name text; the name that would go beyond it
// is refused, and those before it stay as they were.
TEST(ControlsTest, AListRefusesNamesBeyondItsRoom) {
    TNameBatch names(10);
    names.Add("R1234");
    EXPECT_THROW(names.Add("C12345"), std::length_error);
    names.Add("C1234");
    TNameBatch more(10);
    more.Add("F1");
    EXPECT_THROW(names.Add(more), std::length_error);
    TUniformListView view;
    TListBox list(&view);
    list.MakeSorted();
    list.AppendAll(std::move(names));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Text(0), "C1234");
    EXPECT_EQ(list.Text(1), "R1234");
}

}  // namespace
}  // namespace katalog::window
