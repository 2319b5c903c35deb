// The catalogue window: its controls, the state of the search, and the
// handlers that turn the user's actions into queries and shown texts.
#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QWidget>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CatalogueFollower.h"
#include "Controls.h"
#include "DataSheet.h"
#include "PropertySheet.h"
#include "Queries.h"

namespace katalog::window {

class TTypesTableWindow;

inline constexpr const char* ApplicationTitle = "Katalog panelov";

class TSelectPanelModelForm : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    explicit TSelectPanelModelForm(QWidget* parent = nullptr);
    ~TSelectPanelModelForm() override;

    // True once the start found no catalogue; the window then never appears.
    bool CatalogueMissing() const { return catalogueMissing_; }
    // Layout units to screen pixels: the window font's height / 16.
    double LayoutScale() const { return scale_; }
    int Scaled(int layoutPixels) const;

    void setVisible(bool visible) override;

private:
    // The window's face colour and font, set before any control is made, so
    // that each is made in them once rather than remade when they change.
    struct TWindowFace {
        explicit TWindowFace(TSelectPanelModelForm& form);
    };
    TWindowFace face_;

public:
    // Declared in the window's creation order: the controls are made in it.
    TRadioGroup ColorRadioGroup;
    TRadioGroup XPointsRadioGroup;
    TComboBox YPointsComboBox;
    TStaticText YPointsStaticText;
    TStaticText TypesStaticText;
    TListBox TypesListBox;
    TBitBtn AllBitBtn;
    TBitBtn CloseBitBtn;
    TGroupBox PropertiesGroupBox;
    TStaticText HeadVyrobcaStaticText;
    TStaticText VyrobcaStaticText;
    TStaticText TelefonStaticText;
    TStaticText WWWStaticText;
    TStaticText EMailStaticText;
    // Headings and value fields in sheet order: left column, then right.
    std::vector<TStaticText> Headings;
    std::vector<TStaticText> ValueFields;

    // The catalogue the window shows: FormShow looks for it in the current
    // directory, "Types.ktl" or the file the program was started on.
    TCatalogue Catalogue{"Types.ktl"};

    katalog::SearchCriteria SearchCriteria;

    // The data sheet of the type shown, as the window shows it; it leaves
    // the window through the context menu of the sheet and the list, Ctrl+C
    // (copy) and Ctrl+P (print). False where no type is shown.
    bool ShowsAType() const { return shownType_.has_value(); }
    TDataSheet ShownSheet() const;
    void CopySheet();
    void CopyValue(const QLabel* field);
    void PrintSheet();
    void SaveSheetAsPdf();
    // The same to the file named, without asking where.
    void SaveSheetAsPdfTo(const QString& file);
    // "Table of types": every type with every property, beside the window
    // (the context menus of the list and the sheet, and Ctrl+T).
    void ShowTypesTable();
    // "Preview…": the shown type drawn with the reader's message (the
    // context menus and Ctrl+M).
    void ShowPreview();
    TTypesTableWindow* TypesTable() const { return typesTable_; }
    // The list's entry of exactly this name selected and its sheet shown,
    // as a click on it shows it; false where the list holds none.
    bool ShowListedType(const std::string& name);
    // A catalogue dropped on the window or the table, opened as Open… opens
    // one: the program moves to its folder, lists all its types, follows it
    // and keeps it as the last catalogue. Anything else is refused in a box
    // and the catalogue shown stays. Whether it was opened.
    bool OpenDroppedCatalogue(const QString& dropped);

    void FormShow();
    void ColorRadioGroupClick();
    void XPointsRadioGroupClick();
    void YPointsComboBoxChange();
    void AllBitBtnClick();
    void TypesListBoxClick();
    void CloseBitBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What to do with a list entry that names no record (the catalogue
    // changed since it was listed).
    enum class TStaleEntry { ListAgain, Leave };

    void EmptyTheList();
    void ListAllTypes();
    // The shared step that lists what meets the criteria, after the
    // entries the list holds, then selects and shows the first entry.
    void AppendMatchesAndShowTheFirst();
    // The type of list entry index, read from the record it was listed
    // from; none where that cannot be told without looking for its name.
    std::optional<TPanelType> ListedType(int index);
    // The sheet of the first record of list entry index; for a stale entry,
    // the list is made again first where asked.
    void ShowTypeProperties(int index, TStaleEntry stale = TStaleEntry::ListAgain);
    // Lists again with the criteria as they are, keeping the shown type
    // selected where it is still listed, else entry 0, as a refresh does.
    void ListAgainKeepingTheShownType(TStaleEntry stale);
    // The catalogue followed: each change of it lists again within a second.
    void FollowCatalogue();
    // The whole path of the catalogue shown, kept as the last opened.
    void NoteOpened();
    void ApplySheet(const TPropertySheet& sheet);
    // Appends what one listing delivers in one step, also when it fails.
    template <typename Listing>
    void AppendListing(Listing listing);

    // Runs a handler; any failure goes to the general error display.
    template <typename Handler>
    void Guarded(Handler handler) noexcept {
        try {
            handler();
        } catch (const std::exception& failure) {
            ShowGeneralError(failure.what());
        } catch (...) {
            ShowGeneralError("Unexpected failure");
        }
    }
    void ShowGeneralError(const std::string& text) noexcept;

    void CreatePropertyFields();
    QFont LayoutFont(int layoutPixels, QFont::Weight weight, bool italic) const;
    void ApplyLook();
    void LayOut();
    void SetUpKeyboard();
    void SetUpAccessibility();
    void ConnectEvents();
    void SetUpDataSheet();
    void ShowSheetMenu(QWidget* widget, const QPoint& position);
    void CentreOnDesktop();

    TNameBatchSink listing_;
    TCatalogueState listedState_;           // the catalogue's as the list was made
    std::optional<std::string> shownType_;  // the type whose sheet is shown
    std::optional<TPanelType> shownPanel_;  // and its record
    TCatalogueFollower follower_;
    TTypesTableWindow* typesTable_ = nullptr;
    double scale_ = 1.0;
    bool shownBefore_ = false;
    bool catalogueMissing_ = false;
    QString openedCatalogue_;  // the whole path of the catalogue shown, once shown
};

}  // namespace katalog::window
