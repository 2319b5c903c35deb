// The window's handlers: what each action of the user lists and shows, and
// the steps they share.
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "Choices.h"
#include "Dropping.h"
#include "Letters.h"
#include "Places.h"
#include "SelectPanelModelForm.h"
#include "Start.h"
#include "TypesTableWindow.h"

namespace katalog::window {
namespace {

std::int32_t IntegerValue(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result != std::errc{} || end != text.data() + text.size()) {
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    }
    return value;
}

}  // namespace

void TSelectPanelModelForm::ShowGeneralError(const std::string& text) noexcept {
    QString message = FromUtf8(text);
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        message += QLatin1Char('.');
    }
    ShowMessageBox(this, QString::fromLatin1(ApplicationTitle), message);
}

// Shared steps.

void TSelectPanelModelForm::EmptyTheList() { TypesListBox.Clear(); }

template <typename Listing>
void TSelectPanelModelForm::AppendListing(Listing listing) {
    TNameBatch names = TypesListBox.NewBatch();
    listedState_ = StateOf(Catalogue);
    listing_.Into(names);
    try {
        listing(listing_);
    } catch (...) {
        TypesListBox.AppendAll(std::move(names));
        throw;
    }
    TypesListBox.AppendAll(std::move(names));
}

void TSelectPanelModelForm::ListAllTypes() {
    ColorRadioGroup.ClearSelection();
    XPointsRadioGroup.ClearSelection();
    SearchCriteria = {};
    AppendListing([this](TNameSink& names) { LoadAllTypes(Catalogue, names); });
}

void TSelectPanelModelForm::AppendMatchesAndShowTheFirst() {
    AppendListing([this](TNameSink& names) { SearchTypes(Catalogue, SearchCriteria, names); });
    TypesListBox.Select(0);
    ShowTypeProperties(TypesListBox.ItemIndex());
}

std::optional<TPanelType> TSelectPanelModelForm::ListedType(int index) {
    // Equal names stand together, in file order: the first of them that
    // is the entry's name was listed from its first record. That is the
    // first in the file unless an earlier one was left out by its points.
    const std::string_view entry = TypesListBox.View(index);
    int first = index;
    for (int before = index - 1; before >= 0; --before) {
        const std::string_view name = TypesListBox.View(before);
        if (LessIgnoringCase(name, entry)) {
            break;
        }
        if (name == entry) {
            first = before;
        }
    }
    const std::uint32_t record = TypesListBox.RecordOf(first);
    if (record == TNameBatch::NoRecord || listing_.MayBeLeftOut(entry) ||
        StateOf(Catalogue) != listedState_) {
        return std::nullopt;
    }
    std::optional<TPanelType> type = ReadTypeAt(Catalogue, record);
    // Read as the file was listed, or not at all.
    if (!type || type->Name != entry || StateOf(Catalogue) != listedState_) {
        return std::nullopt;
    }
    return type;
}

void TSelectPanelModelForm::ShowTypeProperties(int index, TStaleEntry stale) {
    if (index < 0) {
        // No entry: the none sheet, if the catalogue holds a record.
        if (HoldsAnyRecord(Catalogue)) {
            ApplySheet(NoneSheet());
            TypesListBox.Append(std::string(NoneText));
        }
        return;
    }
    if (index >= TypesListBox.Count()) {
        // Past the list's end: nothing to show where the catalogue is
        // empty, an index failure where it is not.
        if (HoldsAnyRecord(Catalogue)) {
            TypesListBox.View(index);
        }
        return;
    }
    const std::string_view entry = TypesListBox.View(index);
    // The entry's record, read at once where the file is as it was listed;
    // else looked for by its name.
    std::optional<TPanelType> type = ListedType(index);
    if (!type) {
        type = FindFirstType(Catalogue, entry);
    }
    if (type) {
        ApplySheet(PropertySheet(*type));
        shownType_ = type->Name;
        shownPanel_ = *type;
        return;
    }
    // An entry of a type the catalogue no longer holds (it changed since
    // it was listed) would leave another type's sheet under it: the list is
    // made again as the catalogue is now. "(none)" names no type.
    if (entry == NoneText) {
        return;
    }
    if (stale == TStaleEntry::ListAgain) {
        ListAgainKeepingTheShownType(TStaleEntry::Leave);
        return;
    }
    // Listed again and still not found: the catalogue was replaced again
    // meanwhile. No other type's sheet stays under the entry, and the
    // window lists again as soon as the catalogue has settled.
    ApplySheet(NoneSheet());
    follower_.LookAgain();
}

void TSelectPanelModelForm::ListAgainKeepingTheShownType(TStaleEntry stale) {
    // The new listing in full before the old goes, so that a failure leaves
    // the list as it was.
    TNameBatch names;
    const TCatalogueState state = StateOf(Catalogue);
    listing_.Into(names);
    SearchTypes(Catalogue, SearchCriteria, listing_);
    listedState_ = state;
    EmptyTheList();
    TypesListBox.AppendAll(std::move(names));
    int index = 0;
    for (int entry = 0; shownType_ && entry < TypesListBox.Count(); ++entry) {
        if (TypesListBox.View(entry) == *shownType_) {
            index = entry;
            break;
        }
    }
    TypesListBox.Select(index);
    ShowTypeProperties(TypesListBox.ItemIndex(), stale);
}

bool TSelectPanelModelForm::ShowListedType(const std::string& name) {
    for (int entry = 0; entry < TypesListBox.Count(); ++entry) {
        if (TypesListBox.View(entry) == name) {
            TypesListBox.Select(entry);
            Guarded([this, entry] { ShowTypeProperties(entry); });
            return true;
        }
    }
    return false;
}

void TSelectPanelModelForm::FollowCatalogue() {
    follower_.Follow(Catalogue, [this] {
        // The user has not asked for anything: a failure waits for their
        // next action to be shown.
        try {
            ListAgainKeepingTheShownType(TStaleEntry::ListAgain);
        } catch (...) {
        }
        if (typesTable_ != nullptr && typesTable_->isVisible()) {
            typesTable_->Follow();
        }
    });
}

void TSelectPanelModelForm::NoteOpened() {
    std::error_code error;
    const std::filesystem::path opened =
        std::filesystem::absolute(PathOf(Catalogue.FileName), error);
    openedCatalogue_ = error ? QString() : FromUtf8(Utf8Name(opened));
}

bool TSelectPanelModelForm::OpenDroppedCatalogue(const QString& dropped) {
    const QString file = DroppedCatalogue(dropped);
    if (const std::optional<QString> refusal = CatalogueRefusal(file)) {
        ShowMessageBox(this, QStringLiteral("Error"), *refusal);
        return false;
    }
    const TCatalogueLocation location = LocateCatalogue(file.toStdString());
    std::error_code error;
    if (!location.Folder.empty()) {
        std::filesystem::current_path(location.Folder, error);
    }
    Catalogue.FileName = error ? location.Unentered : location.Name;
    NoteOpened();
    if (!openedCatalogue_.isEmpty()) {
        RememberCatalogue(openedCatalogue_);
    }
    FollowCatalogue();
    Guarded([this] { AllBitBtnClick(); });
    if (typesTable_ != nullptr) {
        typesTable_->Refresh();
    }
    return true;
}

void TSelectPanelModelForm::ApplySheet(const TPropertySheet& sheet) {
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        ValueFields[index].SetCaption(sheet.Values[index]);
    }
    PropertiesGroupBox.SetCaption(sheet.Caption);
    shownType_.reset();
    shownPanel_.reset();
}

// Event handlers.

void TSelectPanelModelForm::FormShow() {
    for (;;) {
        Catalogue.FileName = ResolveCatalogueName(Catalogue.FileName);
        QString problem;
        if (!FileExists(Catalogue.FileName)) {
            // "In the current folder" only where the name is of a file there.
            const bool here = Catalogue.FileName.find_first_of("/\\") == std::string::npos;
            problem = "Subor " + FromUtf8(Catalogue.FileName) +
                      (here ? " sa nenachadza v aktualnom adresari." : " sa nenachadza.");
        } else if (LooksLikeText(Catalogue)) {
            // A CSV where the catalogue belongs: said so, and ended as for none.
            problem = FromUtf8(NotACatalogueText(Catalogue.FileName));
        } else {
            break;
        }
        // OK ends the program; Open… tries the catalogue chosen instead.
        const std::optional<QString> chosen =
            OfferAnotherCatalogue(QStringLiteral("Error"), problem, CatalogueFolder());
        if (!chosen) {
            catalogueMissing_ = true;
            close();
            return;
        }
        // The program runs in the catalogue's folder, as when started on it.
        const TCatalogueLocation location = LocateCatalogue(chosen->toStdString());
        std::error_code error;
        if (!location.Folder.empty()) {
            std::filesystem::current_path(location.Folder, error);
        }
        Catalogue.FileName = error ? location.Unentered : location.Name;
    }
    // Kept as the last opened when the window closes, not at the start.
    NoteOpened();
    TypesListBox.MakeSorted();
    FollowCatalogue();
    ListAllTypes();
    ShowTypeProperties(0);
}

void TSelectPanelModelForm::ColorRadioGroupClick() {
    EmptyTheList();
    const int index = ColorRadioGroup.ItemIndex();
    if (index < 0 || index >= static_cast<int>(std::size(ColorChoices))) {
        return;
    }
    SearchCriteria.ColorCode = ColorChoices[index].ColorCode;
    SearchCriteria.Brightness = ColorChoices[index].Brightness;
    AppendMatchesAndShowTheFirst();
}

void TSelectPanelModelForm::XPointsRadioGroupClick() {
    EmptyTheList();
    const int index = XPointsRadioGroup.ItemIndex();
    if (index < 0 || index >= static_cast<int>(std::size(XPointsChoices))) {
        return;
    }
    SearchCriteria.XPointsFilter = XPointsChoices[index];
    AppendMatchesAndShowTheFirst();
}

void TSelectPanelModelForm::YPointsComboBoxChange() {
    EmptyTheList();
    const std::string text = YPointsComboBox.Text();
    SearchCriteria.YPointsFilter = text.empty() ? 0 : IntegerValue(text);
    AppendMatchesAndShowTheFirst();
}

void TSelectPanelModelForm::AllBitBtnClick() {
    // Clearing the selection raises no change of the Y selector, so nothing
    // needs to stop its handler meanwhile, and a failed All leaves it working.
    YPointsComboBox.ClearSelection();
    EmptyTheList();
    ListAllTypes();
    TypesListBox.Select(0);
    ShowTypeProperties(TypesListBox.ItemIndex());
}

void TSelectPanelModelForm::TypesListBoxClick() { ShowTypeProperties(TypesListBox.ItemIndex()); }

void TSelectPanelModelForm::CloseBitBtnClick() { close(); }

}  // namespace katalog::window
