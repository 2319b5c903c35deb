// The data sheet of one type beside the table of types: its caption, the
// eighteen headings and values as the main window shows them, and Copy,
// Print and Save as PDF as the main window has them.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "DataSheet.h"
#include "PanelType.h"

class QLabel;
class QPushButton;

namespace katalog::window {

class TSheetPane : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SheetPane)

public:
    explicit TSheetPane(QWidget* parent);

    // The type's sheet; none shows the sheet of none.
    void Show(const std::optional<TPanelType>& type);
    bool ShowsAType() const { return sheet_.has_value(); }
    const TDataSheet& Sheet() const { return *sheet_; }

    // The sheet as printed and saved: with the type drawn, with the message
    // Message gives where it is set, else with its name.
    TDataSheet PrintedSheet() const;
    std::function<QString()> Message;

    void Copy() const;
    void Print();
    void AskAndSaveAsPdf();

private:
    QLabel* caption_;
    std::vector<QLabel*> values_;
    std::vector<QPushButton*> actions_;
    std::optional<TDataSheet> sheet_;
    std::optional<TPanelType> type_;
};

// The sheet of a type as the data sheet's print and PDF have it.
TDataSheet DataSheetOf(const TPanelType& type);

}  // namespace katalog::window
