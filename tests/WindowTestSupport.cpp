/*
 * Swaps the window's message box and catalogue choice for recorders during a test, then drives the
 * form with simulated mouse and key events and reads its widgets back as plain values. Both
 * recorders append to messages_, so boxes are kept in the order they appear. Start() has to run
 * before the readers and the input methods, which dereference form_, null until then.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "Places.h"

namespace katalog::testing {

// The old directory is taken before the body leaves it. The destructor body goes back there before
// directory_ itself is destroyed.
WindowTest::WindowTest() : previousDirectory_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory_.Path());
    previousDisplay_ =
        window::SetMessageBoxDisplay([this](QWidget*, const QString& caption, const QString& text) {
            messages_.push_back({caption.toStdString(), text.toStdString(), {}});
        });
    previousChoice_ =
        window::SetCatalogueChoice([this](const QString& caption, const QString& text,
                                          const QString& folder) -> std::optional<QString> {
            // Recorded before an answer is looked up, so a box that gets no choice still counts.
            // With one entry in choices_, the first box returns it, the second returns nullopt,
            // and messages_ holds both.
            messages_.push_back({caption.toStdString(), text.toStdString(), folder.toStdString()});
            if (choices_.empty()) {
                return std::nullopt;
            }
            const std::string chosen = choices_.front();
            choices_.erase(choices_.begin());
            return QString::fromStdString(chosen);
        });
    // Otherwise values stored by one test, such as a dialog's geometry, would carry over into the
    // next.
    window::ProgramSettings().clear();
}

WindowTest::~WindowTest() {
    // The form goes first, while the recorders and the members they write to still exist.
    form_.reset();
    window::SetMessageBoxDisplay(std::move(previousDisplay_));
    window::SetCatalogueChoice(std::move(previousChoice_));
    std::filesystem::current_path(previousDirectory_);
}

window::TSelectPanelModelForm& WindowTest::Start() {
    form_ = std::make_unique<window::TSelectPanelModelForm>();
    form_->show();
    if (!form_->CatalogueMissing()) {
        // EXPECT_TRUE notes a failure but lets the test go on, so the form is returned either way.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    return *form_;
}

std::vector<std::string> WindowTest::Entries() const {
    std::vector<std::string> entries;
    const QAbstractItemModel* model = form_->TypesListBox.Widget()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        entries.push_back(model->index(row, 0).data().toString().toStdString());
    }
    return entries;
}

int WindowTest::Selected() const {
    const QModelIndexList selected =
        form_->TypesListBox.Widget()->selectionModel()->selectedIndexes();
    // Rows count from 0, so -1 cannot be mistaken for one.
    return selected.isEmpty() ? -1 : selected.first().row();
}

std::vector<std::string> WindowTest::Values() const {
    std::vector<std::string> values;
    for (const window::TStaticText& field : form_->ValueFields) {
        values.push_back(field.Widget()->text().toStdString());
    }
    return values;
}

std::string WindowTest::Caption() const {
    return form_->PropertiesGroupBox.Widget()->title().toStdString();
}

void WindowTest::ClickColor(int item) {
    QTest::mouseClick(form_->ColorRadioGroup.Buttons()->button(item), Qt::LeftButton);
}

void WindowTest::ClickXPoints(int item) {
    QTest::mouseClick(form_->XPointsRadioGroup.Buttons()->button(item), Qt::LeftButton);
}

void WindowTest::ChooseYPoints(const QString& text) {
    QComboBox* combo = form_->YPointsComboBox.Widget();
    combo->setFocus();
    // Typed characters join one search while they come quickly; start afresh.
    QTest::qWait(QApplication::keyboardInputInterval() + 20);
    QTest::keyClicks(combo, text);
}

void WindowTest::ClickAll() { QTest::mouseClick(form_->AllBitBtn.Widget(), Qt::LeftButton); }

void WindowTest::ClickEntry(int row) {
    QListView* view = form_->TypesListBox.Widget();
    const QRect place = view->visualRect(view->model()->index(row, 0));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
}

void WindowTest::PressInList(Qt::Key key) {
    QListView* view = form_->TypesListBox.Widget();
    view->setFocus();
    QTest::keyClick(view, key);
}

}  // namespace katalog::testing
