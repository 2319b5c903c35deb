/*
 * Builds the rows of filter controls and turns what they hold into a TTableFilter. Column 0 is
 * filtered by the find field; each further column gets a from/to pair or a value list by its
 * property's kind, and its entry for the other kind stays null, which the loops test. Edits reach
 * OnChanged through Changed, which carries no data: Filter reads the controls afresh at each call.
 * Offer and ShowCounts go the other way, bringing a table's ranges, values and counts into the
 * controls.
 */
#include "TableFilters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "Letters.h"
#include "UniformListView.h"
#include "ValueListModel.h"

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Up to ten significant digits without trailing zeros: 2.50 gives "2.5". From 1e10 on, the
// exponent form appears.
QString NumberText(double number) { return QString::number(number, 'g', 10); }

// The button's text is the same in each row, so the accessible name adds the heading to tell them
// apart.
QPushButton* ClearButton(QWidget* parent, const QString& heading) {
    auto* clear = new QPushButton(QCoreApplication::translate("TableFilters", "Clear"), parent);
    clear->setAccessibleName(QCoreApplication::translate("TableFilters", "Clear %1").arg(heading));
    return clear;
}

// A field's bound: none where it is empty; a field holding no number is
// marked, and bounds nothing.
std::optional<double> BoundOf(QLineEdit* field, int& wrong) {
    // Blanks alone count as an empty field: no bound, and no mark.
    const QString text = field->text().trimmed();
    const std::optional<double> number =
        text.isEmpty() ? std::nullopt : DecimalOf(text.toStdString());
    const bool isWrong = !text.isEmpty() && !number;
    // Restyled only when the state flips. A new field has no such property yet, which reads as
    // false, so it starts unmarked.
    if (field->property("wrong").toBool() != isWrong) {
        field->setProperty("wrong", isWrong);
        field->setToolTip(isWrong ? QCoreApplication::translate(
                                        "TableFilters", "Not a number: this bound is left out")
                                  : QString());
        field->setAccessibleDescription(field->toolTip());
        // A style sheet's property selector is not evaluated again when the property changes;
        // polishing anew makes the border appear or go.
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
    // Added even where the mark did not change, since Filter counts from 0 each time.
    wrong += isWrong ? 1 : 0;
    return number;
}

}  // namespace

TTableFilters::TTableFilters(QWidget* parent) : QWidget(parent) {
    // Matches the property "wrong" that BoundOf sets on a field.
    setStyleSheet(QStringLiteral("QLineEdit[wrong=\"true\"] { border: 2px solid #c00000; }"));
    auto* layout = new QGridLayout(this);
    int line = 0;
    findType_ = new QLineEdit(this);
    findType_->setAccessibleName(tr("Find type"));
    auto* findLabel = new QLabel(tr("&Find type:"), this);
    findLabel->setBuddy(findType_);
    auto* clearFind = ClearButton(this, tr("Find type"));
    layout->addWidget(findLabel, line, 0);
    layout->addWidget(findType_, line, 1, 1, 2);
    layout->addWidget(clearFind, line++, 3);
    connect(findType_, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(clearFind, &QPushButton::clicked, findType_, &QLineEdit::clear);
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (Properties[column].Kind == TPropertyKind::Number) {
            AddNumberFilter(column, line++);
        } else {
            AddValueList(column, line++);
        }
    }
    // Here line is one past the last row used; that empty row takes the spare height and keeps the
    // filters together at the top.
    layout->setRowStretch(line, 1);
}

void TTableFilters::AddNumberFilter(std::size_t column, int line) {
    // The cast relies on the constructor having set a QGridLayout before it adds any filter.
    auto* layout = static_cast<QGridLayout*>(this->layout());
    const QString heading = Utf8(Properties[column].Heading);
    auto* label = new QLabel(heading + ':', this);
    // A reference into a member array, which never moves its elements, so the clear button's
    // handler can keep it.
    TNumberFilter& filter = numbers_[column];
    filter.From = new QLineEdit(this);
    filter.To = new QLineEdit(this);
    filter.From->setAccessibleName(tr("%1 from").arg(heading));
    filter.To->setAccessibleName(tr("%1 to").arg(heading));
    label->setBuddy(filter.From);
    auto* clear = ClearButton(this, heading);
    layout->addWidget(label, line, 0);
    layout->addWidget(filter.From, line, 1);
    layout->addWidget(filter.To, line, 2);
    layout->addWidget(clear, line, 3);
    for (QLineEdit* edit : {filter.From, filter.To}) {
        edit->setMaximumWidth(90);
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
    connect(clear, &QPushButton::clicked, this, [this, &filter] {
        // Each clear() of a filled field would tell of a change by itself; both are held back and
        // one is told at the end.
        updating_ = true;
        filter.From->clear();
        filter.To->clear();
        updating_ = false;
        Changed();
    });
}

void TTableFilters::AddValueList(std::size_t column, int line) {
    auto* layout = static_cast<QGridLayout*>(this->layout());
    const QString heading = Utf8(Properties[column].Heading);
    auto* label = new QLabel(heading + ':', this);
    auto* list = new TUniformListView(this);
    auto* model = new TValueListModel(column, list);
    list->setModel(model);
    list->setItemDelegate(new TWholeItemCheckDelegate(list));
    list->setAccessibleName(heading);
    // What is chosen is kept by the model, where Filter asks for it, so the view's own selection
    // is switched off.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setUniformItemSizes(true);
    values_[column] = model;
    lists_[column] = list;
    label->setBuddy(list);
    auto* clear = ClearButton(this, heading);
    layout->addWidget(label, line, 0, Qt::AlignTop);
    layout->addWidget(list, line, 1, 1, 2);
    layout->addWidget(clear, line, 3, Qt::AlignTop);
    model->OnChosen = [this] { Changed(); };
    connect(clear, &QPushButton::clicked, this, [this, model] {
        model->ClearChoices();
        Changed();
    });
}

void TTableFilters::Changed() {
    // OnChanged may be unset, and calling an empty std::function throws.
    if (!updating_ && OnChanged) {
        OnChanged();
    }
}

// Not const: reading the bounds also marks or unmarks their fields and recounts wrongBounds_, so
// HasWrongBound answers for the last call. With "12" and "abc" in a pair, From is 12, To stays
// empty and the count is 1.
TTableFilter TTableFilters::Filter() {
    TTableFilter filter;
    // Not trimmed, unlike a bound, so a blank alone is searched for.
    if (!findType_->text().isEmpty()) {
        filter.Columns[0].Contains.push_back(FoldedCase(findType_->text().toStdString()));
    }
    wrongBounds_ = 0;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        TColumnFilter& given = filter.Columns[column];
        if (numbers_[column].From != nullptr) {
            given.From = BoundOf(numbers_[column].From, wrongBounds_);
            given.To = BoundOf(numbers_[column].To, wrongBounds_);
        }
        if (values_[column] != nullptr) {
            // With nothing chosen AnyOf stays empty.
            for (const std::string& value : values_[column]->Chosen()) {
                given.AnyOf.push_back(FoldedCase(value));
            }
        }
    }
    return filter;
}

void TTableFilters::Offer(const std::shared_ptr<const TTypeTable>& table) {
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (TNumberFilter& filter = numbers_[column]; filter.From != nullptr) {
            const std::optional<TNumberRange> range =
                table ? table->Range(column) : std::optional<TNumberRange>();
            // The range is only a placeholder: it shows while the field is empty, and text() does
            // not return it, so it never acts as a bound. Without a range it is removed.
            filter.From->setPlaceholderText(range ? NumberText(range->Least) : QString());
            filter.To->setPlaceholderText(range ? NumberText(range->Most) : QString());
        }
        if (TValueListModel* model = values_[column]) {
            model->Offer(table);
            // Taken after the model has the new table, so the rows are the new ones. The height
            // fits one to five rows: with a font height of 16, eight values give 5 * 20 + 6 = 106,
            // and none give 26.
            const int rows = std::min(5, std::max(1, model->rowCount()));
            lists_[column]->setFixedHeight(rows * (lists_[column]->fontMetrics().height() + 4) + 6);
        }
    }
}

void TTableFilters::ShowCounts(TTableListing& listing) {
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (TValueListModel* model = values_[column]) {
            // The counts are given up to the model, so a caller must not rely on them in the
            // listing afterwards.
            model->ShowCounts(std::move(listing.Counts[column]));
        }
    }
}

void TTableFilters::ClearAll() {
    updating_ = true;
    findType_->clear();
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (numbers_[column].From != nullptr) {
            numbers_[column].From->clear();
            numbers_[column].To->clear();
        }
        if (values_[column] != nullptr) {
            values_[column]->ClearChoices();
        }
    }
    // Must be reset before Changed is called, which would otherwise stay silent.
    updating_ = false;
    Changed();
}

}  // namespace katalog::window
