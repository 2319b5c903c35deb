// A message on panels: the "Message" field, the colour, the panels drawn
// to one scale with it, what it has room for in words, and the picture to
// copy or save as PNG or SVG. In the preview of the main window's type, in
// the table beside its current row's sheet, and in the comparison.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "MessageDrawing.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace katalog::window {

class TPanelPicture;

class TMessagePane : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(MessagePane)

public:
    explicit TMessagePane(QWidget* parent);

    // The types drawn; the message stays what the user typed, and until
    // the user types, it is the first type's name.
    void Show(const std::vector<TPanelType>& types);
    QString Message() const;
    void SetMessage(const QString& message);

    const std::vector<TPanelDrawing>& Drawings() const { return drawings_; }
    QPlainTextEdit* MessageField() const { return message_; }
    TPanelPicture* Picture() const { return picture_; }
    QString Figures() const;

    void CopyPicture() const;
    bool SavePng(const QString& file, QString& reason) const;
    bool SaveSvg(const QString& file, QString& reason) const;
    void AskAndSave();

private:
    void LayOut();

    QPlainTextEdit* message_;
    QComboBox* color_;
    QComboBox* font_;  // the tallest that fits, or a height
    TPanelPicture* picture_;
    QLabel* figures_;
    QLabel* problems_;
    std::vector<TPanelType> types_;
    std::vector<TPanelDrawing> drawings_;
    bool typed_ = false;  // the message is the user's, not a name
};

}  // namespace katalog::window
