// The window's construction: its controls, look, layout, keys and
// accessibility, and its first showing.
#include "SelectPanelModelForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "Choices.h"
#include "Dropping.h"
#include "Places.h"
#include "Resources.h"
#include "SheetLayout.h"
#include "Texts.h"

namespace katalog::window {
namespace {

// Builds the window in its constructor: the initialisers set the palette and font and then make
// the controls, and the body makes the property labels, styles and places them, and sets up keys
// and events, in a fixed order. Positions and sizes are written in layout units, which Scaled
// turns into pixels by scale_; LayOut sets that factor before it places anything. Events of the
// controls run through Guarded into the handlers, and key presses on the buttons pass through
// eventFilter first. The first showing runs FormShow while the window is still hidden and can keep
// it from appearing.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList ColorItems() {
    QStringList items;
    for (const TColorChoice& choice : ColorChoices) {
        items.push_back(Latin1(choice.Item));
    }
    return items;
}

template <std::size_t Count>
QStringList DecimalItems(const std::array<std::int32_t, Count>& values) {
    QStringList items;
    for (const std::int32_t value : values) {
        items.push_back(QString::number(value));
    }
    return items;
}

// The left edges of the sheet's two columns, headings and value fields, in
// layout units inside the properties group.
constexpr int HeadingLefts[2] = {10, 266};
// Indexed by TSheetPlace::Column, as HeadingLefts is, so a column must be 0 or 1. The LEDPoint
// row, column 1 and top 30, has its heading at 266, 30 and its value at 404, 30.
constexpr int ValueLefts[2] = {138, 404};

// The label belongs to its parent. It has no size or place yet; LayOut moves it and fits it to its
// text.
QLabel* NewLabel(QWidget* parent, const QString& text, std::string_view name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(Latin1(name));
    // Left to itself a QLabel guesses the format, and text that looks like markup would be
    // rendered instead of shown as it stands.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    label->setWordWrap(false);
    label->setMargin(0);
    label->setContentsMargins(2, 2, 2, 2);  // four thin borders' worth, as a static text
    return label;
}

// Hands back the widget it was given, with its own type, so that a control can be made, named and
// passed on within one member initialiser.
template <typename TWidget>
TWidget* Named(TWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TSelectPanelModelForm::TWindowFace::TWindowFace(TSelectPanelModelForm& form) {
    // The window's colours are fixed against a light face colour: it keeps
    // the style's own light palette under a dark desktop too, where black
    // headings would not be read.
    QPalette palette = form.style()->standardPalette();
    // ApplyLook reads this colour back through the Window role for the background of the value
    // fields.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    form.setPalette(palette);
    // LayoutFont may be called this early because it reads only the QWidget base, which is
    // complete by now. Scaled may not: scale_ is declared after face_ and has no value yet.
    form.setFont(form.LayoutFont(14, QFont::Normal, false));
}

// The members are initialised in the order the header declares them, whatever the order of this
// list. Moving a control there changes the creation order, and moving face_ below the controls
// would make them before the palette and font are set.
TSelectPanelModelForm::TSelectPanelModelForm(QWidget* parent)
    : QWidget(parent),
      face_(*this),
      ColorRadioGroup(Named(new QGroupBox(Latin1(texts::ColorHeading), this), "ColorRadioGroup"),
                      ColorItems()),
      XPointsRadioGroup(
          Named(new QGroupBox(Latin1(texts::XPointsHeading), this), "XPointsRadioGroup"),
          DecimalItems(XPointsChoices)),
      YPointsComboBox(Named(new QComboBox(this), "YPointsComboBox"), DecimalItems(YPointsChoices)),
      YPointsStaticText(NewLabel(this, Latin1(texts::YPointsHeading), "YPointsStaticText")),
      TypesStaticText(NewLabel(this, Latin1(texts::TypesHeading), "TypesStaticText")),
      TypesListBox(Named(new TUniformListView(this), "TypesListBox")),
      AllBitBtn(Named(new QPushButton(Latin1(texts::AllButton), this), "AllBitBtn")),
      CloseBitBtn(Named(new QPushButton("&Close", this), "CloseBitBtn")),
      PropertiesGroupBox(Named(new QGroupBox("PropertiesGroupBox", this), "PropertiesGroupBox")),
      HeadVyrobcaStaticText(NewLabel(this, Latin1(texts::MakerHeading), "HeadVyrobcaStaticText")),
      VyrobcaStaticText(NewLabel(this, Latin1(texts::MakerAddress), "VyrobcaStaticText")),
      TelefonStaticText(NewLabel(this, Latin1(texts::MakerTelephone), "TelefonStaticText")),
      WWWStaticText(NewLabel(this, Latin1(texts::MakerWeb), "WWWStaticText")),
      EMailStaticText(NewLabel(this, Latin1(texts::MakerEMail), "EMailStaticText")) {
    setObjectName("SelectPanelModelForm");
    setWindowTitle(Latin1(texts::WindowCaption));
    // A dialog frame: fixed size, a close box and nothing else.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(WindowIcon());
    // Comes first because ApplyLook, LayOut and SetUpAccessibility all walk Headings and
    // ValueFields, which are empty until now.
    CreatePropertyFields();
    // The fonts have to be set before LayOut, which fits each label to its text.
    ApplyLook();
    LayOut();
    SetUpKeyboard();
    SetUpAccessibility();
    ConnectEvents();
    SetUpDataSheet();
    // A catalogue dropped anywhere on the window opens.
    setAcceptDrops(true);
}

// The path is empty as long as no catalogue has been shown, and then nothing is remembered.
TSelectPanelModelForm::~TSelectPanelModelForm() {
    if (!openedCatalogue_.isEmpty()) {
        RememberCatalogue(openedCatalogue_);
    }
}

// Labels are made column by column, which fixes their order among the group's children, while the
// two local vectors hold them by sheet row. The last loop fills the members by row, so that one
// index means the same property in Headings, ValueFields and SheetPlaceOf.
void TSelectPanelModelForm::CreatePropertyFields() {
    QWidget* group = PropertiesGroupBox.Widget();
    // The slots start as null pointers. Each is filled because the places in SheetPlaces have
    // column 0 or 1; a row with another column would pass a null label on to the members.
    std::vector<QLabel*> headings(PropertyCount);
    std::vector<QLabel*> values(PropertyCount);
    // Left headings, left values, right headings, right values.
    for (int column = 0; column < 2; ++column) {
        for (std::size_t index = 0; index < PropertyCount; ++index) {
            if (SheetPlaceOf(index).Column == column) {
                headings[index] =
                    NewLabel(group, Latin1(SheetHeading(index)), SheetPlaceOf(index).HeadingName);
            }
        }
        for (std::size_t index = 0; index < PropertyCount; ++index) {
            if (SheetPlaceOf(index).Column == column) {
                const std::string_view name = SheetPlaceOf(index).ValueFieldName;
                // The object name doubles as the first text, so the Environment value starts out
                // reading StaticText10.
                values[index] = NewLabel(group, Latin1(name), name);
            }
        }
    }
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        Headings.emplace_back(headings[index]);
        ValueFields.emplace_back(values[index]);
    }
}

QFont TSelectPanelModelForm::LayoutFont(int layoutPixels, QFont::Weight weight, bool italic) const {
    QFont font;
    // Where MS Sans Serif is missing, a narrow sans comes nearest to its widths.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans Narrow",
                      "Arial Narrow", "Liberation Sans", "Arial", "Helvetica"});
    font.setStyleHint(QFont::SansSerif);
    // The sizes are meant for 120 dots per inch and are rounded to the nearest pixel: at 96, 14
    // gives 11.2 and so 11, and 17 gives 13.6 and so 14. Qt refuses a pixel size of 0 or less,
    // hence the lower limit of 1.
    font.setPixelSize(std::max(1, static_cast<int>(layoutPixels * logicalDpiY() / 120.0 + 0.5)));
    // Weight and italic are set even when they are normal. A widget inherits the font attributes
    // its own font leaves unset, so the sheet's labels would otherwise turn bold and italic with
    // their group.
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

void TSelectPanelModelForm::ApplyLook() {
    const QColor buttonFace = palette().color(QPalette::Window);
    QGroupBox* group = PropertiesGroupBox.Widget();
    group->setFont(LayoutFont(17, QFont::Bold, true));
    QPalette captionPalette = group->palette();
    // Child labels inherit this green, which is why the loops below give each heading and value
    // field a text colour of its own.
    captionPalette.setColor(QPalette::WindowText, QColor(0, 128, 0));
    captionPalette.setColor(QPalette::Text, QColor(0, 128, 0));
    group->setPalette(captionPalette);

    for (TStaticText& heading : Headings) {
        QLabel* label = heading.Widget();
        label->setFont(LayoutFont(15, QFont::Normal, false));
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(colours);
        label->setAutoFillBackground(false);
    }
    for (TStaticText& value : ValueFields) {
        QLabel* label = value.Widget();
        label->setFont(LayoutFont(15, QFont::Normal, false));
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
        colours.setColor(QPalette::Window, buttonFace);
        label->setPalette(colours);
        // A value field paints its background in the face colour, while a heading lets the group
        // show through.
        label->setAutoFillBackground(true);
    }
    HeadVyrobcaStaticText.Widget()->setFont(LayoutFont(17, QFont::Bold, false));

    QPushButton* all = AllBitBtn.Widget();
    all->setIcon(AllGlyphIcon());
    all->setIconSize(QSize(18, 19));
    QPushButton* close = CloseBitBtn.Widget();
    close->setIcon(CloseGlyphIcon());
    close->setIconSize(QSize(18, 19));
}

void TSelectPanelModelForm::SetUpKeyboard() {
    YPointsComboBox.Widget()->setMaxVisibleItems(8);
    // "C" belongs to the colour selector, made first: Close has no letter.
    CloseBitBtn.Widget()->setShortcut(QKeySequence());

    // The Tab order differs from the creation order: the list of types comes right after the
    // colours, before the X points.
    std::vector<QWidget*> order;
    for (QAbstractButton* button : ColorRadioGroup.Buttons()->buttons()) {
        order.push_back(button);
    }
    order.push_back(TypesListBox.Widget());
    for (QAbstractButton* button : XPointsRadioGroup.Buttons()->buttons()) {
        order.push_back(button);
    }
    order.push_back(YPointsComboBox.Widget());
    order.push_back(AllBitBtn.Widget());
    order.push_back(CloseBitBtn.Widget());
    for (std::size_t index = 1; index < order.size(); ++index) {
        // Each call puts the second widget right behind the first, so the pairs have to be linked
        // from the front to give one chain.
        setTabOrder(order[index - 1], order[index]);
    }
    // The captions' letters work alone too while a button or selector item
    // has the focus.
    for (QWidget* widget : order) {
        // Radio buttons and push buttons both pass this test. The list and the combo box do not,
        // so letters typed there reach them unchanged.
        if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
            widget->installEventFilter(this);
        }
    }
    TypesListBox.Widget()->setFocus();
}

// A drag that is not accepted here brings no drop event, so dropEvent follows only for data in
// which DroppedFile found a file.
void TSelectPanelModelForm::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TSelectPanelModelForm::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> file = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        OpenDroppedCatalogue(*file);
    }
}

// Returning true ends the key press here, before the button sees it. Other keys, such as Space, go
// on to the button.
bool TSelectPanelModelForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A modifier, even Shift alone, leaves the key to the usual handling.
        if (key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_C:
                    ColorRadioGroup.FocusSelectedOrFirst();
                    return true;
                case Qt::Key_X:
                    XPointsRadioGroup.FocusSelectedOrFirst();
                    return true;
                case Qt::Key_A:
                    // The button is shown pressed for a moment and clicks afterwards, so
                    // AllBitBtnClick runs once this event is over.
                    AllBitBtn.Widget()->animateClick();
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSelectPanelModelForm::SetUpAccessibility() {
    TypesListBox.Widget()->setAccessibleName(Latin1(texts::TypesHeading));
    ColorRadioGroup.Widget()->setAccessibleName("Color");
    XPointsRadioGroup.Widget()->setAccessibleName("X Points");
    YPointsComboBox.Widget()->setAccessibleName(Latin1(texts::YPointsHeading));
    // The label relation: a screen reader names the selector by its heading.
    YPointsStaticText.Widget()->setBuddy(YPointsComboBox.Widget());
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        ValueFields[index].LabelWith(Headings[index]);
    }
}

// Adding a half before cutting off rounds to the nearest pixel: at scale 1.25, 10 gives 12.5 and
// so 13. This holds for values from 0 up; -3 at scale 1 would give -2.
int TSelectPanelModelForm::Scaled(int layoutPixels) const {
    return static_cast<int>(layoutPixels * scale_ + 0.5);
}

void TSelectPanelModelForm::LayOut() {
    // Must precede the first call of Scaled. A font height of 16 gives scale 1; a height of 13
    // gives 0.8125, and the window's 587 by 537 units become 477 by 436 pixels.
    scale_ = QFontMetrics(font()).height() / 16.0;
    auto place = [this](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
    };
    auto placeText = [this](TStaticText& text, int left, int top) {
        text.Widget()->move(Scaled(left), Scaled(top));
        text.FitToText();
    };
    setFixedSize(Scaled(587), Scaled(537));
    place(ColorRadioGroup.Widget(), 10, 10, 139, 208);
    place(XPointsRadioGroup.Widget(), 167, 10, 80, 149);
    place(YPointsComboBox.Widget(), 167, 192, 80, 24);
    placeText(YPointsStaticText, 167, 171);
    placeText(TypesStaticText, 266, 10);
    place(TypesListBox.Widget(), 266, 30, 198, 188);
    place(AllBitBtn.Widget(), 482, 30, 93, 30);
    place(CloseBitBtn.Widget(), 482, 69, 93, 31);
    place(PropertiesGroupBox.Widget(), 10, 236, 562, 218);
    placeText(HeadVyrobcaStaticText, 10, 469);
    placeText(VyrobcaStaticText, 158, 473);
    placeText(TelefonStaticText, 158, 492);
    placeText(WWWStaticText, 158, 512);
    placeText(EMailStaticText, 325, 512);
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        // Within this loop place is the row's entry and hides the lambda of that name. The
        // positions count from the group's corner, as the labels are its children.
        const TSheetPlace& place = SheetPlaceOf(index);
        placeText(Headings[index], HeadingLefts[place.Column], place.Top);
        placeText(ValueFields[index], ValueLefts[place.Column], place.Top);
    }
    // A radio group spreads its items evenly below its caption, inside its frame.
    for (TRadioGroup* group : {&ColorRadioGroup, &XPointsRadioGroup}) {
        const QList<QAbstractButton*> buttons = group->Buttons()->buttons();
        const int count = static_cast<int>(buttons.size());
        // Read after the groups were given their geometry above. From here on the numbers are
        // pixels, not layout units, so they are not scaled.
        const QRect area = group->Widget()->contentsRect();
        const int textHeight = QFontMetrics(group->Widget()->font()).height();
        const int first = std::max(textHeight + 1, area.top());
        const int spread = group->Widget()->height() - first - 4;
        // A group needs at least one item, as count is the divisor. The remainder is split above
        // and below: a spread of 128 over 5 items gives 25 each with 3 left over, and the first
        // starts 1 pixel lower.
        const int itemHeight = spread / count;
        const int top = first + (spread % count) / 2;
        for (int index = 0; index < count; ++index) {
            buttons[index]->setGeometry(8, top + index * itemHeight, area.width() - 12, itemHeight);
        }
    }
}

// Guarded keeps exceptions from leaving a handler and running through Qt's event loop, which does
// not support that.
void TSelectPanelModelForm::ConnectEvents() {
    ColorRadioGroup.OnClick = [this] { Guarded([this] { ColorRadioGroupClick(); }); };
    XPointsRadioGroup.OnClick = [this] { Guarded([this] { XPointsRadioGroupClick(); }); };
    YPointsComboBox.OnChange = [this] { Guarded([this] { YPointsComboBoxChange(); }); };
    AllBitBtn.OnClick = [this] { Guarded([this] { AllBitBtnClick(); }); };
    TypesListBox.OnChange = [this] { Guarded([this] { TypesListBoxClick(); }); };
    CloseBitBtn.OnClick = [this] { Guarded([this] { CloseBitBtnClick(); }); };
}

void TSelectPanelModelForm::setVisible(bool visible) {
    if (visible && !shownBefore_) {
        // Set before FormShow, so that a showing requested while it runs does not start it again.
        shownBefore_ = true;
        // A failure in FormShow is displayed and the showing goes on; only catalogueMissing_ stops
        // it.
        Guarded([this] { FormShow(); });
        if (catalogueMissing_) {
            return;  // the window never appears
        }
        CentreOnDesktop();
    }
    QWidget::setVisible(visible);
}

// Centres on the rectangle around all screens, not on one of them. With two screens of 1920 x 1080
// side by side the centre is 1919, 539, so a window 600 wide starts at 1619 and lies across both.
void TSelectPanelModelForm::CentreOnDesktop() {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop = desktop.united(screen->geometry());
    }
    // Without a screen the rectangle stays empty and the window keeps its position.
    if (desktop.isEmpty()) {
        return;
    }
    const QRect frame = frameGeometry();
    move(desktop.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

}  // namespace katalog::window
