/*
 * Turns a message, a colour and a font height into drawings of one or more panel types. Show takes
 * the types and refills the colour list, and it ends in LayOut, which also runs when the user
 * changes the text, the colour or the font. LayOut rebuilds drawings_ from the fields. The
 * picture, the figures, the clipboard image and both file formats are made from drawings_, so they
 * agree with one another. The fields' signals are blocked while Show fills them, which keeps a
 * name put in by the program from counting as typed.
 */
#include "MessagePane.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Controls.h"
#include "MessageFonts.h"
#include "PanelPicture.h"
#include "Places.h"

namespace katalog::window {
namespace {

// The resolution of a saved or copied picture: 4 pixels a mm, about 100
// pixels an inch, as on a screen.
constexpr double PicturePixelsPerMillimetre = 4;

// The length goes along with the pointer, since a string_view need not end in a null character.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TMessagePane::TMessagePane(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Message on the panel"));
    message_ = new QPlainTextEdit(this);
    message_->setAccessibleName(tr("Message"));
    message_->setTabChangesFocus(true);
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 3 + 12);
    auto* messageLabel = new QLabel(tr("Messa&ge:"), this);
    messageLabel->setBuddy(message_);
    color_ = new QComboBox(this);
    color_->setAccessibleName(tr("Colour"));
    auto* colorLabel = new QLabel(tr("C&olour:"), this);
    colorLabel->setBuddy(color_);
    font_ = new QComboBox(this);
    font_->setAccessibleName(tr("Font"));
    // The item's data is the height LayOut asks for; 0 stands for no fixed height and becomes
    // nullopt there.
    font_->addItem(tr("The tallest that fits"), 0);
    for (const TBitmapFont& font : MessageFonts()) {
        font_->addItem(tr("%1 points").arg(font.Height()), font.Height());
    }
    auto* fontLabel = new QLabel(tr("Fo&nt:"), this);
    fontLabel->setBuddy(font_);
    picture_ = new TPanelPicture(this);
    figures_ = new QLabel(this);
    figures_->setWordWrap(true);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    problems_ = new QLabel(this);
    problems_->setWordWrap(true);
    QPalette red = problems_->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    problems_->setPalette(red);
    auto* copy = new QPushButton(tr("Copy &picture"), this);
    auto* save = new QPushButton(tr("Save pic&ture…"), this);
    connect(copy, &QPushButton::clicked, this, [this] { CopyPicture(); });
    connect(save, &QPushButton::clicked, this, [this] { AskAndSave(); });
    // Once set, typed_ stays set, so later calls of Show leave the message alone.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        typed_ = true;
        LayOut();
    });
    // Both lists are connected after the fonts are in. The first addItem moves the current index
    // from -1 to 0, and LayOut would then run before picture_ and the labels exist.
    connect(color_, &QComboBox::currentIndexChanged, this, [this] { LayOut(); });
    connect(font_, &QComboBox::currentIndexChanged, this, [this] { LayOut(); });

    auto* fields = new QHBoxLayout;
    fields->addWidget(messageLabel, 0, Qt::AlignTop);
    fields->addWidget(message_, 1);
    fields->addWidget(colorLabel, 0, Qt::AlignTop);
    fields->addWidget(color_, 0, Qt::AlignTop);
    fields->addWidget(fontLabel, 0, Qt::AlignTop);
    fields->addWidget(font_, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(picture_, 1);
    layout->addWidget(figures_);
    layout->addWidget(problems_);
    layout->addLayout(buttons);
}

void TMessagePane::Show(const std::vector<TPanelType>& types) {
    types_ = types;
    // The colours any of them lights in, in the order of the richest.
    std::vector<TLedColor> colors;
    // The longest list wins, and on a tie the earlier one stays: of lists with 1, 3 and 3 colours,
    // the second is kept.
    for (const TPanelType& type : types_) {
        const std::vector<TLedColor> own = ColorsOfName(type.Name);
        colors = own.size() > colors.size() ? own : colors;
    }
    // Read before the list is cleared, so that the user's colour can be found again among the new
    // ones.
    const QString chosen = color_->currentText();
    {
        // Clearing and filling move the current index, and each move would lay out the panels over
        // a half-filled list.
        const QSignalBlocker quiet(color_);
        color_->clear();
        for (const TLedColor color : colors) {
            color_->addItem(Utf8(ColorName(color)));
        }
        // findText gives -1 for a colour the new list lacks, which max turns into 0, the first
        // colour; one found at 2 stays 2.
        color_->setCurrentIndex(std::max(0, color_->findText(chosen)));
    }
    // Without the blocker, textChanged would set typed_, and the next Show would keep this type's
    // name as though the user had written it.
    if (!typed_) {
        const QSignalBlocker quiet(message_);
        message_->setPlainText(types_.empty() ? QString() : Utf8(types_.front().Name));
    }
    LayOut();
}

QString TMessagePane::Message() const { return message_->toPlainText(); }

// setPlainText raises textChanged, so the message counts as typed from here on and the panels are
// laid out at once.
void TMessagePane::SetMessage(const QString& message) { message_->setPlainText(message); }

void TMessagePane::LayOut() {
    drawings_.clear();
    const std::string message = Message().toStdString();
    const std::optional<TLedColor> chosen = ColorNamed(color_->currentText().toStdString());
    QStringList problems;
    QStringList described;
    for (const TPanelType& type : types_) {
        const std::vector<TLedColor> own = ColorsOfName(type.Name);
        // The chosen colour holds for the types that light in it; another type beside them is
        // drawn in its own first colour. front() needs ColorsOfName to give at least one colour.
        const TLedColor color = chosen && std::find(own.begin(), own.end(), *chosen) != own.end()
                                    ? *chosen
                                    : own.front();
        const int height = font_->currentData().toInt();
        TMessageLayout layout =
            LayOutMessage(type, message, height == 0 ? std::nullopt : std::optional<int>(height));
        // The panels share one label for their problems, so each line begins with its type's name.
        for (const std::string& problem : layout.Problems) {
            problems.push_back(Utf8(type.Name) + ": " + Utf8(problem));
        }
        if (!layout.Unsupported.empty()) {
            QString characters;
            // Each code is a whole Unicode code point. fromUcs4 makes two QChars of one above
            // U+FFFF, such as U+1F600, where a plain QChar would not hold it.
            for (const char32_t code : layout.Unsupported) {
                characters += QString::fromUcs4(&code, 1);
            }
            problems.push_back(Utf8(type.Name) + ": " +
                               tr("in no font, drawn as boxes: %1").arg(characters));
        }
        // The description has to be made first, because the next line moves the layout away.
        described.push_back(Utf8(MessageDescription(type, layout, color)));
        drawings_.push_back({type, std::move(layout), color});
    }
    picture_->Show(drawings_);
    picture_->setAccessibleName(described.join(QStringLiteral("; ")));
    figures_->setText(Figures());
    problems_->setText(problems.join(QLatin1Char('\n')));
    // A hidden label takes no room in the layout, so the picture gets the space while there is
    // nothing to report.
    problems_->setVisible(!problems.isEmpty());
}

QString TMessagePane::Figures() const {
    QStringList lines;
    for (const TPanelDrawing& drawing : drawings_) {
        const TMessageLayout& layout = drawing.Layout;
        QString line = tr("%1 in the %2-point font: characters per line %3, lines %4")
                           .arg(Utf8(drawing.Type.Name))
                           .arg(layout.FontHeight)
                           .arg(layout.CharactersPerLine)
                           .arg(layout.Lines);
        // ReadingDistance is read on the strength of this test alone, so a layout that sets
        // LetterHeight must set both.
        if (layout.LetterHeight) {
            line += tr("; letters %1 mm high, readable from about %2 m")
                        .arg(std::lround(*layout.LetterHeight))
                        .arg(*layout.ReadingDistance);
        }
        lines.push_back(line);
    }
    // The rule is given once, below all the panels; with no panels the text stays empty.
    if (!lines.isEmpty()) {
        lines.push_back(
            tr("Readable from: about 0.35 m for each mm of letter height, the sign "
               "makers' rule of thumb (30 ft an inch)."));
    }
    return lines.join(QLatin1Char('\n'));
}

// At 4 pixels a mm, a drawing 300 mm wide is copied as 1,200 pixels.
void TMessagePane::CopyPicture() const {
    QGuiApplication::clipboard()->setImage(PanelsImage(drawings_, PicturePixelsPerMillimetre));
}

bool TMessagePane::SavePng(const QString& file, QString& reason) const {
    const QImage image = PanelsImage(drawings_, PicturePixelsPerMillimetre);
    // The format is given outright, so the file holds PNG data whatever its name ends in. reason
    // is touched only on failure.
    if (!image.save(file, "PNG")) {
        reason = tr("the picture could not be written");
        return false;
    }
    return true;
}

bool TMessagePane::SaveSvg(const QString& file, QString& reason) const {
    QFile out(file);
    const std::string svg = MessageSvg(drawings_);
    // write may leave the bytes in QFile's buffer, so a full disk may show only at flush; all
    // three steps must succeed. The sizes are in bytes, not characters.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(svg.data(), static_cast<qint64>(svg.size())) != static_cast<qint64>(svg.size()) ||
        !out.flush()) {
        reason = out.errorString();
        return false;
    }
    return true;
}

void TMessagePane::AskAndSave() {
    if (drawings_.empty()) {
        return;
    }
    QString name;
    for (const TPanelDrawing& drawing : drawings_) {
        name += (name.isEmpty() ? QString() : QStringLiteral(" \u2013 ")) + Utf8(drawing.Type.Name);
    }
    const QString png = tr("PNG picture (*.png)");
    const QString svg = tr("SVG drawing, 1 unit a mm (*.svg)");
    // Passed to the dialog as the filter to start with, and holds the filter the user picked when
    // it returns.
    QString chosen = png;
    const QString file = QFileDialog::getSaveFileName(this, tr("Save picture"),
                                                      InDocuments(FileNameOf(name) + ".png"),
                                                      png + QStringLiteral(";;") + svg, &chosen);
    if (file.isEmpty()) {
        return;
    }
    QString reason;
    // Either the filter or the ending is enough: "panel.SVG" is written as SVG even under the PNG
    // filter.
    const bool asSvg = chosen == svg || file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    if (!(asSvg ? SaveSvg(file, reason) : SavePng(file, reason))) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       file + QStringLiteral(": ") + reason);
    }
}

}  // namespace katalog::window
