// The message on the panel in the window, as a user meets it: Preview… from
// the main window's keys, the table's pane following the current row, the
// comparison's panels to one scale, and the picture saved.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <fstream>

#include "ComparisonDialog.h"
#include "MessagePane.h"
#include "PanelPicture.h"
#include "PreviewDialog.h"
#include "TypesTableWindow.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

TPanelType Panel(const std::string& name, int across, int down, const std::string& distance,
                 int width, int height) {
    TPanelType type = MakeType(name, across, down);
    type.PointsDistance = distance;
    type.Width = width;
    type.Height = height;
    return type;
}

// The first of the class among the object's own: found by its C++ type,
// the classes of the window declaring no meta-object of their own.
template <typename Widget>
Widget* FindOf(const QObject& parent) {
    for (QObject* child : parent.findChildren<QObject*>()) {
        if (auto* found = dynamic_cast<Widget*>(child)) {
            return found;
        }
    }
    return nullptr;
}

class MessageWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WriteTypes({Panel("R80x16I", 80, 16, "7.62", 650, 162),
                    Panel("C112x40", 112, 40, "10", 1160, 420),
                    Panel("FH144x150", 144, 150, "8", 1192, 1240)});
        Start();
    }
};

TEST_F(MessageWindowTest, PreviewShowsTheTypeWithTheReadersMessage) {
    ClickEntry(2);  // R80x16I
    QTest::keyClick(form_.get(), Qt::Key_M, Qt::ControlModifier);
    auto* preview = FindOf<window::TPreviewDialog>(*form_);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle().toStdString(), "Preview \u2013 R80x16I");
    window::TMessagePane& pane = preview->Pane();
    // The type's name first, in the tallest font it fits.
    EXPECT_EQ(pane.Message().toStdString(), "R80x16I");
    ASSERT_EQ(pane.Drawings().size(), 1u);
    EXPECT_EQ(pane.Drawings()[0].Layout.FontHeight, 16);
    // Two lines typed: the 7-point font, and what it says.
    pane.MessageField()->selectAll();
    QTest::keyClicks(pane.MessageField(), "Linka 12");
    QTest::keyClick(pane.MessageField(), Qt::Key_Return);
    QTest::keyClicks(pane.MessageField(), "10:45");
    EXPECT_EQ(pane.Drawings()[0].Layout.FontHeight, 7);
    EXPECT_EQ(pane.Drawings()[0].Layout.MessageLines,
              (std::vector<std::string>{"Linka 12", "10:45"}));
    EXPECT_NE(pane.Figures().toStdString().find("letters 53 mm high, readable from about 19 m"),
              std::string::npos)
        << pane.Figures().toStdString();
    EXPECT_EQ(pane.Picture()->accessibleName().toStdString(),
              "R80x16I: 80 \u00D7 16 red points, message in 2 lines of 16 characters, letters 53 "
              "mm high, readable from about 19 m");

    // Painted in its place in the window as it is painted alone: the
    // points where the panel is.
    window::TPanelPicture* picture = pane.Picture();
    const QImage alone = picture->grab().toImage();
    const QRect place(picture->mapTo(preview, QPoint(0, 0)), picture->size());
    const QImage inPlace = preview->grab().toImage().copy(place);
    EXPECT_EQ(inPlace.convertToFormat(QImage::Format_RGB32),
              alone.convertToFormat(QImage::Format_RGB32));

    // Saved as PNG and as SVG, and copied.
    QString reason;
    const QString png = QString::fromStdString(directory_.File("panel.png"));
    const QString svg = QString::fromStdString(directory_.File("panel.svg"));
    ASSERT_TRUE(pane.SavePng(png, reason)) << reason.toStdString();
    ASSERT_TRUE(pane.SaveSvg(svg, reason)) << reason.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.width(), 4 * (650 + 40));  // 4 pixels a mm, the margins beside
    std::ifstream in(directory_.Path() / "panel.svg");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("<desc>R80x16I: 80 \u00D7 16 red points"), std::string::npos);
    pane.CopyPicture();
    EXPECT_EQ(QApplication::clipboard()->image().size(), image.size());
    // A file that cannot be written says so.
    EXPECT_FALSE(
        pane.SavePng(QString::fromStdString(directory_.File("no/such/folder.png")), reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(MessageWindowTest, TheTablesPaneFollowsTheRowAndKeepsTheMessage) {
    form_->ShowTypesTable();
    window::TTypesTableWindow& table = *form_->TypesTable();
    window::TMessagePane& pane = table.MessagePane();
    QTableView* view = table.Table();
    view->setCurrentIndex(view->model()->index(0, 0));
    ASSERT_EQ(pane.Drawings().size(), 1u);
    const std::string first = pane.Drawings()[0].Type.Name;
    EXPECT_EQ(pane.Message().toStdString(), first);  // untouched, it follows the name
    view->setCurrentIndex(view->model()->index(1, 0));
    EXPECT_EQ(pane.Message().toStdString(), pane.Drawings()[0].Type.Name);
    pane.SetMessage("Bratislava");
    view->setCurrentIndex(view->model()->index(2, 0));
    EXPECT_EQ(pane.Message().toStdString(), "Bratislava");  // typed, it stays
    EXPECT_EQ(pane.Drawings()[0].Layout.MessageLines, std::vector<std::string>{"Bratislava"});
}

TEST_F(MessageWindowTest, TheComparisonDrawsItsTypesToOneScale) {
    form_->ShowTypesTable();
    window::TTypesTableWindow& table = *form_->TypesTable();
    QTableView* view = table.Table();
    view->selectAll();
    table.CompareChosen();
    auto* comparison = FindOf<window::TComparisonDialog>(table);
    ASSERT_NE(comparison, nullptr);
    auto* pane = FindOf<window::TMessagePane>(*comparison);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->Drawings().size(), 3u);
    pane->SetMessage("Linka 12");
    for (const TPanelDrawing& drawing : pane->Drawings()) {
        EXPECT_EQ(drawing.Layout.MessageLines, std::vector<std::string>{"Linka 12"});
    }
    // One scale: the picture is as wide as the three panels and the room
    // between and beside them.
    const QImage image = window::PanelsImage(pane->Drawings(), 1);
    EXPECT_EQ(image.width(), 20 + 650 + 40 + 1160 + 40 + 1192 + 20);
    // The colours the richest lights in; each panel in the one chosen where it has it.
    auto* color = pane->findChild<QComboBox*>();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->count(), 7);
    color->setCurrentIndex(color->findText("green"));
    std::vector<TLedColor> colors;
    for (const TPanelDrawing& drawing : pane->Drawings()) {
        colors.push_back(drawing.Color);
    }
    EXPECT_EQ(colors.size(), 3u);
    EXPECT_EQ(std::count(colors.begin(), colors.end(), TLedColor::Green), 2);  // not R80x16I
}

}  // namespace
}  // namespace katalog::testing
