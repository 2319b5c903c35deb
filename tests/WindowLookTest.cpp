// How the window looks and answers the keyboard: places, fonts, colours,
// glyphs, accelerators, tab order and accessible names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>
#include <set>

#include "Resources.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

// Checks the built window from outside: geometry, fonts, colours, pixels, keyboard focus and
// accessible names. The tests write a small catalogue, start the window, then find controls by
// object name or through the form's members and compare their Qt properties or a grabbed picture
// with expected values. Positions are kept in layout units and turned into pixels with the scale
// the form reports, so the table holds at other resolutions. Tests that follow the focus go
// through StartActive, since Qt gives the focus to a widget only in the active window.
struct TPlace {
    const char* Name;
    int Left, Top, Width, Height;  // layout units; a size of 0 is the text's own
};

// Every control, in layout units, relative to its parent.
constexpr TPlace Places[] = {
    {"ColorRadioGroup", 10, 10, 139, 208},
    {"XPointsRadioGroup", 167, 10, 80, 149},
    {"YPointsComboBox", 167, 192, 80, 24},
    {"YPointsStaticText", 167, 171, 0, 0},
    {"TypesStaticText", 266, 10, 0, 0},
    {"TypesListBox", 266, 30, 198, 188},
    {"AllBitBtn", 482, 30, 93, 30},
    {"CloseBitBtn", 482, 69, 93, 31},
    {"PropertiesGroupBox", 10, 236, 562, 218},
    {"HeadVyrobcaStaticText", 10, 469, 0, 0},
    {"VyrobcaStaticText", 158, 473, 0, 0},
    {"TelefonStaticText", 158, 492, 0, 0},
    {"WWWStaticText", 158, 512, 0, 0},
    {"EMailStaticText", 325, 512, 0, 0},
    {"HeadEnvironment", 10, 30, 0, 0},
    {"StaticText10", 138, 30, 0, 0},
    {"HeadWidth", 10, 49, 0, 0},
    {"StaticText11", 138, 49, 0, 0},
    {"HeadHeight", 10, 69, 0, 0},
    {"StaticText12", 138, 69, 0, 0},
    {"HeadBasicColor", 10, 89, 0, 0},
    {"StaticText13", 138, 89, 0, 0},
    {"HeadNumberOfColors", 10, 108, 0, 0},
    {"StaticText14", 138, 108, 0, 0},
    {"HeadXPoints", 10, 128, 0, 0},
    {"StaticText15", 138, 128, 0, 0},
    {"HeadYPoints", 10, 148, 0, 0},
    {"StaticText16", 138, 148, 0, 0},
    {"HeadTotalNumberPoints", 10, 167, 0, 0},
    {"StaticText17", 138, 167, 0, 0},
    {"HeadPointsDistance", 10, 187, 0, 0},
    {"StaticText18", 138, 187, 0, 0},
    {"HeadLEDPoint", 266, 30, 0, 0},
    {"StaticText28", 404, 30, 0, 0},
    {"HeadLuminous", 266, 49, 0, 0},
    {"StaticText29", 404, 49, 0, 0},
    {"HeadFullViewAngle", 266, 69, 0, 0},
    {"StaticText30", 404, 69, 0, 0},
    {"HeadPrograming", 266, 89, 0, 0},
    {"StaticText31", 404, 89, 0, 0},
    {"HeadNumberOfFonts", 266, 108, 0, 0},
    {"StaticText32", 404, 108, 0, 0},
    {"HeadSourceForPanel", 266, 128, 0, 0},
    {"StaticText33", 404, 128, 0, 0},
    {"HeadSourceForAdapter", 266, 148, 0, 0},
    {"StaticText34", 404, 148, 0, 0},
    {"HeadCover", 266, 167, 0, 0},
    {"StaticText35", 404, 167, 0, 0},
    {"HeadWeight", 266, 187, 0, 0},
    {"StaticText36", 404, 187, 0, 0},
};

class WindowLookTest : public WindowTest {
protected:
    // Three types of different sizes give the keyboard tests something to filter, and a full list
    // to recognise by its count of 3. The function returns void because ASSERT_TRUE leaves it with
    // a bare return.
    void StartActive() {
        WriteTypes(
            {MakeType("R96x16", 96, 16), MakeType("C80x8I", 80, 8), MakeType("FH144x96", 144, 96)});
        Start();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // Takes the item's index as the id of its button in the group, so item 0 is the first radio
    // button. QButtonGroup returns null for an id it does not hold.
    QAbstractButton* ColorItem(int item) const {
        return form_->ColorRadioGroup.Buttons()->button(item);
    }
    QAbstractButton* XItem(int item) const {
        return form_->XPointsRadioGroup.Buttons()->button(item);
    }
    // Searches the form's descendants at any depth, so controls inside the group box are found as
    // well, but not the form itself. The result is null when no descendant has both the name and
    // the type asked for.
    template <typename TWidget = QWidget>
    TWidget* Find(const char* name) const {
        return form_->findChild<TWidget*>(QString::fromLatin1(name));
    }
};

TEST_F(WindowLookTest, EveryControlAtItsPlace) {
    // With no types in the catalogue the value fields keep the texts they were built with, which
    // the check of StaticText10 below relies on.
    WriteTypes({});
    Start();
    // At 96 pixels per inch the window comes out at about four fifths.
    const double scale = form_->LayoutScale();
    EXPECT_NEAR(scale, 0.8, 0.07);
    // Rounds to the nearest pixel. At a scale of exactly 0.8 the width 587 becomes 469.6, plus 0.5
    // is 470.1, cut to 470; the height 537 becomes 430.
    auto scaled = [scale](int units) { return static_cast<int>(units * scale + 0.5); };
    EXPECT_EQ(form_->size(), QSize(scaled(587), scaled(537)));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    for (const TPlace& place : Places) {
        SCOPED_TRACE(place.Name);
        const QWidget* widget = Find(place.Name);
        // Fatal, because the lines below use the pointer; the trace names the control that was not
        // found.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pos(), QPoint(scaled(place.Left), scaled(place.Top)));
        // Labels with a size of 0 in the table are measured from their own font and text instead,
        // as their width depends on the font in use.
        if (place.Width > 0) {
            EXPECT_EQ(widget->size(), QSize(scaled(place.Width), scaled(place.Height)));
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // A static text is its text's size plus four pixels each way.
            const QFontMetrics metrics(label->font());
            EXPECT_EQ(label->size(),
                      QSize(metrics.horizontalAdvance(label->text()) + 4, metrics.height() + 4));
        }
    }
    EXPECT_EQ(Find<QLabel>("StaticText10")->text(), "StaticText10");
    EXPECT_EQ(Find<QLabel>("HeadLuminous")->text(), "Luminous LED [R-G-B]:");
    EXPECT_EQ(Find<QLabel>("TelefonStaticText")->text().left(6), "tel.: ");
    EXPECT_EQ(Find<QLabel>("EMailStaticText")->text().left(9), "e-mail:  ");
    EXPECT_TRUE(Find<QLabel>("EMailStaticText")->text().endsWith(".example"));
    EXPECT_EQ(form_->windowTitle(),
              "Elektronicky katalog svetelnych informacnych panelov - Zelvantor");
}

TEST_F(WindowLookTest, StaticTextsFollowTheirTextAndTheGroupClips) {
    TPanelType wide = MakeType("R96x16", 96, 16);
    // A hundred wide letters are sure to be longer than the room left in the group to the right of
    // this field.
    wide.SourceForAdapter = std::string(100, 'W');
    WriteTypes({wide});
    Start();
    const QLabel* width = Find<QLabel>("StaticText11");
    const QLabel* adapter = Find<QLabel>("StaticText34");
    const QPoint widthPlace = width->pos();
    EXPECT_EQ(width->width(), QFontMetrics(width->font()).horizontalAdvance("1000 mm") + 4);
    EXPECT_EQ(width->pos(), widthPlace);
    // Reaches past the group's edge, which cuts it off; hovering shows it whole.
    EXPECT_GT(adapter->geometry().right(), form_->PropertiesGroupBox.Widget()->width());
    EXPECT_TRUE(form_->PropertiesGroupBox.Widget()->rect().contains(adapter->pos()));
    // The tooltip is rich text that keeps spaces and does not wrap, while the accessible
    // description is the bare text without the markup.
    EXPECT_EQ(adapter->toolTip(), "<p style='white-space:pre'>" + QString(100, 'W') + "</p>");
    EXPECT_EQ(adapter->accessibleDescription(), QString(100, 'W'));
    EXPECT_TRUE(width->toolTip().isEmpty());
    // A text that fits again has no tooltip; markup in a text is shown as it stands.
    wide.SourceForAdapter = "<b>12 V</b>";
    WriteTypes({wide});
    // The checks need the new text on show, so the choice of All comes between writing the
    // catalogue and looking at the label.
    ClickAll();
    EXPECT_TRUE(adapter->toolTip().isEmpty());
    EXPECT_TRUE(adapter->accessibleDescription().isEmpty());
    // Long enough to be cut off again, so that a tooltip exists and its escaping can be seen: the
    // "<b>" of the value has to arrive as "&lt;b&gt;", or Qt would take it for bold type.
    wide.SourceForAdapter = "<b>" + std::string(90, 'W') + "</b>";
    WriteTypes({wide});
    ClickAll();
    EXPECT_TRUE(adapter->toolTip().contains("&lt;b&gt;"));
}

TEST_F(WindowLookTest, TheYSelectorDropsDownEightItemsAndIsLabelled) {
    WriteTypes({MakeType("R80x8", 80, 8)});
    Start();
    QComboBox* combo = form_->YPointsComboBox.Widget();
    // Styles lay out the popup of a combo box differently, so the count of visible rows is checked
    // under two of them.
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        ASSERT_NE(style, nullptr);
        // QApplication takes ownership of the style it is given, hence release(); keeping it in
        // the unique_ptr would delete it twice.
        QApplication::setStyle(style.release());
        combo->showPopup();
        const QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        const int rowHeight = view->sizeHintForRow(0);
        // Whole rows only, as the division drops a remainder: with rows of 15 pixels, a viewport
        // of 120 to 134 pixels counts as 8. The catalogue's single type does not matter here,
        // since the selector has its own fixed items.
        EXPECT_EQ(view->viewport()->height() / rowHeight, 8);
        combo->hidePopup();
    }

    QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(selector, nullptr);
    bool labelled = false;
    // Assistive tools learn the label from this relation and not from where it stands. One related
    // object with the right name is enough, so a match found once is kept through the loop.
    for (const auto& [other, relation] : selector->relations(QAccessible::Label)) {
        labelled = labelled || other->text(QAccessible::Name) == "Y Points:";
    }
    EXPECT_TRUE(labelled);
}

TEST_F(WindowLookTest, FontsAndColours) {
    StartActive();
    const int dpi = form_->logicalDpiY();
    // Font heights are given for 120 dots per inch. At 96, a height of 14 gives 11.2 and so 11
    // pixels, 15 gives 12, and 17 gives 13.6 and so 14.
    auto pixels = [dpi](int units) { return static_cast<int>(units * dpi / 120.0 + 0.5); };
    struct Case {
        const char* Name;
        int Height;
        bool Bold;
        bool Italic;
    };
    for (const Case& test :
         {Case{"SelectPanelModelForm", 14, false, false}, Case{"HeadWidth", 15, false, false},
          Case{"StaticText11", 15, false, false}, Case{"PropertiesGroupBox", 17, true, true},
          Case{"HeadVyrobcaStaticText", 17, true, false}, Case{"TypesListBox", 14, false, false}}) {
        SCOPED_TRACE(test.Name);
        // findChild looks only below the form, so the form's own font needs this separate case.
        const QWidget* widget =
            std::string(test.Name) == "SelectPanelModelForm" ? form_.get() : Find(test.Name);
        EXPECT_EQ(widget->font().pixelSize(), pixels(test.Height));
        EXPECT_EQ(widget->font().bold(), test.Bold);
        EXPECT_EQ(widget->font().italic(), test.Italic);
        // This is the family asked for, which Qt keeps even when it is not installed; QFontInfo
        // below tells which one was matched.
        EXPECT_EQ(widget->font().families().first(), "MS Sans Serif");
    }
    // The substitute actually drawn with is a narrow sans, nearest in width.
    EXPECT_EQ(QFontInfo(form_->font()).family(), "Liberation Sans Narrow");

    const QLabel* heading = Find<QLabel>("HeadWidth");
    const QLabel* value = Find<QLabel>("StaticText11");
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_FALSE(heading->autoFillBackground());
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(value->autoFillBackground());
    // The field fills its own background, so it has to use the colour of the face around it or it
    // would stand out as a box.
    EXPECT_EQ(value->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));

    // What is on the screen: red value text, a green caption.
    const QImage picture = form_->grab().toImage();
    // True as soon as one pixel of the area passes. Both loops include their end, because QRect's
    // bottom() and right() are the last row and column inside it. The tests passed in use wide
    // limits, since smoothed edges of letters mix text and background.
    auto holds = [&picture](const QRect& area, auto test) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (test(picture.pixelColor(x, y))) {
                    return true;
                }
            }
        }
        return false;
    };
    // Label positions are relative to the group box, while the picture has the form's coordinates,
    // so the corner is mapped first.
    const QRect valueArea(value->mapTo(form_.get(), QPoint(0, 0)), value->size());
    EXPECT_TRUE(holds(valueArea,
                      [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }));
    EXPECT_FALSE(holds(valueArea, [](QColor c) { return c.green() > 100 && c.red() < 60; }));
    const QWidget* group = form_->PropertiesGroupBox.Widget();
    // Only the left half of a strip one text line high, plus 4 pixels, where the caption is drawn;
    // the red values below it stay out.
    const QRect captionArea(group->mapTo(form_.get(), QPoint(0, 0)),
                            QSize(group->width() / 2, QFontMetrics(group->font()).height() + 4));
    EXPECT_TRUE(holds(captionArea,
                      [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; }));
}

// WCAG's contrast ratio of two colours: 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each channel from 0 to 1 is made linear before the weights are applied,
    // green counting most. The weights add up to 1, so black gives 0 and white 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, equal colours 1, and pure red on white 1.05 / 0.2626, about 4.
    return (lighter + 0.05) / (darker + 0.05);
}

// Under a dark desktop palette the window keeps its light one: every text
// stays as readable as the layout has it. The texts of the window's own
// colours reach 4.5:1; the layout's pure red and green of the values and
// the caption keep what they have on the style's light face (about 3.5:1
// and 4.5:1 on Fusion's; pure red reaches 4.5:1 against no face light
// enough for black).
TEST_F(WindowLookTest, EveryTextStaysReadableUnderADarkPalette) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(45, 45, 45), QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    // Set before the window is started, so that the window is built under the dark palette.
    QApplication::setPalette(dark);
    StartActive();
    // Finds the colour really behind a widget's text: it climbs until a widget fills its own
    // background or the window is reached. A value field fills itself and is its own backdrop; a
    // heading does not and gets that of a parent.
    const auto backdrop = [](const QWidget* widget) {
        while (!widget->autoFillBackground() && widget->parentWidget() != nullptr &&
               !widget->isWindow()) {
            widget = widget->parentWidget();
        }
        return widget->palette().color(widget->backgroundRole());
    };
    // Taken from the style, because the application's palette is the dark one at this point and
    // would give the wrong face.
    const QColor face = form_->style()->standardPalette().color(QPalette::Button);
    const double redOnFace = Contrast(QColor(255, 0, 0), face);
    for (const QLabel* label : form_->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        const double contrast =
            Contrast(label->palette().color(label->foregroundRole()), backdrop(label));
        // Matches names that begin this way, which are the red value fields. TypesStaticText or
        // VyrobcaStaticText only end in it and must reach 4.5.
        if (label->objectName().startsWith("StaticText")) {
            EXPECT_NEAR(contrast, redOnFace, 1e-9);
        } else {
            EXPECT_GE(contrast, 4.5);
        }
    }
    const QWidget* group = form_->PropertiesGroupBox.Widget();
    EXPECT_NEAR(Contrast(group->palette().color(QPalette::WindowText), backdrop(group)),
                Contrast(QColor(0, 128, 0), face), 1e-9);
    for (const QAbstractButton* button : form_->findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        const QPalette colours = button->palette();
        // A radio button writes its text on whatever lies behind it, a push button on its own
        // face, so the two take different pairs of colours.
        const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
        EXPECT_GE(
            radio ? Contrast(colours.color(QPalette::WindowText), backdrop(button))
                  : Contrast(colours.color(QPalette::ButtonText), colours.color(QPalette::Button)),
            4.5);
    }
    const QPalette list = form_->TypesListBox.Widget()->palette();
    EXPECT_GE(Contrast(list.color(QPalette::Text), list.color(QPalette::Base)), 4.5);
    QApplication::setPalette(before);
}

TEST_F(WindowLookTest, GlyphsAndIcon) {
    WriteTypes({});
    Start();
    const QIcon all = form_->AllBitBtn.Widget()->icon();
    const QImage normal = all.pixmap(QSize(18, 19), QIcon::Normal).toImage();
    const QImage disabled = all.pixmap(QSize(18, 19), QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), QSize(18, 19));
    // The bottom left corner of the glyph, at x 0 and y 18 of its 19 rows.
    EXPECT_EQ(qAlpha(normal.pixel(0, 18)), 0);  // olive is transparent
    // Collects the distinct colours of the visible pixels. Transparent ones are left out and alpha
    // is set to full, so that the sets compare by colour alone.
    auto colours = [](const QImage& image) {
        std::set<QRgb> found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    found.insert(image.pixel(x, y) | 0xFF000000u);
                }
            }
        }
        return found;
    };
    EXPECT_EQ(colours(normal), (std::set<QRgb>{0xFF000080u, 0xFF008000u, 0xFF00FF00u}));
    // Greyed out, the glyph keeps just mid grey and white, with none of the three colours it has
    // when enabled.
    EXPECT_EQ(colours(disabled), (std::set<QRgb>{0xFF808080u, 0xFFFFFFFFu}));
    // The close glyph is the style's own standard picture, where no icon
    // theme stands in for it.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QString());
    const QIcon standardClose = form_->style()->standardIcon(QStyle::SP_DialogCloseButton);
    // Put back right after the one call that needs it, as the theme name is shared by the whole
    // application.
    QIcon::setThemeName(theme);
    const QIcon close = form_->CloseBitBtn.Widget()->icon();
    ASSERT_FALSE(close.isNull());
    EXPECT_EQ(close.availableSizes(), standardClose.availableSizes());
    // The plain size and its double, so that a glyph merely stretched from the small picture would
    // show a difference.
    for (const QSize size : {QSize(18, 19), QSize(36, 38)}) {
        EXPECT_EQ(close.pixmap(size).toImage(), standardClose.pixmap(size).toImage());
    }
    const QImage icon = window::ApplicationIconImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 31)), 0);
    EXPECT_FALSE(form_->windowIcon().isNull());
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The bitwise or makes the check fail if either of the two buttons is offered.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowLookTest, AcceleratorsLeadIntoTheSelectorsAndPressAll) {
    StartActive();
    EXPECT_EQ(Focused(), form_->TypesListBox.Widget());  // the first tab stop

    QTest::keyClick(form_.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Focused(), ColorItem(0));        // nothing selected: the first item
    EXPECT_TRUE(form_->isVisible());           // the C is not Close's
    QTest::keyClick(Focused(), Qt::Key_Down);  // arrows choose within the selector
    EXPECT_EQ(form_->ColorRadioGroup.ItemIndex(), 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"(none)"}));  // Red High: no match

    QTest::keyClick(form_.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(Focused(), XItem(0));
    // The click selects the second item; the accelerator is then sent from the list, so the focus
    // has to travel back to that item and not to the first.
    QTest::mouseClick(XItem(1), Qt::LeftButton);
    QTest::keyClick(form_->TypesListBox.Widget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(Focused(), XItem(1));  // the selected item

    // Alone, the letters work while a button or selector item has the focus.
    QTest::keyClick(Focused(), Qt::Key_C);
    EXPECT_EQ(Focused(), ColorItem(1));
    QTest::keyClick(Focused(), Qt::Key_A);
    // Waits for the list to fill instead of looking once, because the press may take effect only
    // after events have been handled. Three is the whole catalogue, where the choice of Red High
    // had left no match.
    QTRY_COMPARE(Entries().size(), 3u);  // All was pressed
    EXPECT_EQ(form_->ColorRadioGroup.ItemIndex(), -1);

    // A colour is chosen again so that the second press of All, now with Alt, has a choice to
    // clear.
    QTest::mouseClick(ColorItem(2), Qt::LeftButton);
    QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(Entries().size(), 3u);
    QTest::keyClick(Focused(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(WindowLookTest, TabSkipsSelectorsWithoutASelection) {
    StartActive();
    // Sends Tab to whatever holds the focus now, so each step starts where the one before it ended
    // and the order of the steps matters.
    auto tab = [this] { QTest::keyClick(Focused(), Qt::Key_Tab); };
    EXPECT_EQ(Focused(), form_->TypesListBox.Widget());
    tab();
    EXPECT_EQ(Focused(), form_->YPointsComboBox.Widget());
    tab();
    EXPECT_EQ(Focused(), form_->AllBitBtn.Widget());
    tab();
    EXPECT_EQ(Focused(), form_->CloseBitBtn.Widget());
    tab();
    EXPECT_EQ(Focused(), form_->TypesListBox.Widget());

    // Once an item is selected its selector becomes a tab stop: colours come between Close and the
    // list, X points right after the list. The focus lands on the selected item, here 3 and 2, not
    // on the first.
    QTest::mouseClick(ColorItem(3), Qt::LeftButton);
    QTest::mouseClick(XItem(2), Qt::LeftButton);
    // The clicks moved the focus, so it is set on Close, the stop just before the colours.
    form_->CloseBitBtn.Widget()->setFocus();
    tab();
    EXPECT_EQ(Focused(), ColorItem(3));
    tab();
    EXPECT_EQ(Focused(), form_->TypesListBox.Widget());
    tab();
    EXPECT_EQ(Focused(), XItem(2));
}

TEST_F(WindowLookTest, TypingInTheYSelectorSearchesItsItems) {
    StartActive();
    QComboBox* combo = form_->YPointsComboBox.Widget();
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    EXPECT_EQ(combo->count(), 16);
    // The typed text is matched against the start of the items and the first match wins: "1" stops
    // at 10, "12" goes on to 120, and "8" is an item itself.
    ChooseYPoints("1");
    EXPECT_EQ(combo->currentText(), "10");
    ChooseYPoints("12");
    EXPECT_EQ(combo->currentText(), "120");
    ChooseYPoints("8");
    EXPECT_EQ(combo->currentText(), "8");
    // Of the three types only this one has 8 Y points; the others have 16 and 96.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"C80x8I"}));

    // Backspace repeats the search without moving the selection.
    std::filesystem::remove(Catalogue());
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentText(), "8");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, "Types.ktl: No such file or directory.");
}

TEST_F(WindowLookTest, ValueFieldsAreNamedByTheirHeadingAndText) {
    WriteTypes({MakeType("R96x16", 96, 16), MakeType("C80x8I", 80, 8)});
    // Built without being shown, so that the names can be read while the fields still hold the
    // texts they were made with.
    form_ = std::make_unique<window::TSelectPanelModelForm>();
    const QLabel* width = Find<QLabel>("StaticText11");
    EXPECT_EQ(width->accessibleName(), "Width: StaticText11");
    EXPECT_EQ(Find<QLabel>("HeadWidth")->buddy(), width);
    form_->show();
    // Showing the form fills the fields from the first entry. The list is sorted by name, so that
    // is C80x8I with 840 mm, and entry 1 below is R96x16 with 1000 mm. The name has to change with
    // the text each time, or a screen reader would announce an old value.
    EXPECT_EQ(width->accessibleName(), "Width: 840 mm");
    ClickEntry(1);
    EXPECT_EQ(width->accessibleName(), "Width: 1000 mm");
    EXPECT_EQ(Find<QLabel>("StaticText30")->accessibleName(), "Full View Angle: 90 \u00B0");
    EXPECT_EQ(form_->TypesListBox.Widget()->accessibleName(), "Types:");
    EXPECT_EQ(form_->ColorRadioGroup.Widget()->accessibleName(), "Color");
    EXPECT_EQ(form_->XPointsRadioGroup.Widget()->accessibleName(), "X Points");
    EXPECT_EQ(form_->YPointsComboBox.Widget()->accessibleName(), "Y Points:");
}

}  // namespace
}  // namespace katalog::testing
