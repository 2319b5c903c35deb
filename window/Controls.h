// The window's controls, as the control logic sees them: each offers just
// the operations the logic needs over a Qt widget, and raises its event only
// on the user's own actions. Changes made through these operations never
// raise an event. The controls are members of the window and hold no Qt
// parent; the widgets belong to the window.
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LargeBuffer.h"
#include "Queries.h"

class QButtonGroup;
class QEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;
class QWidget;

namespace katalog::window {

using TEvent = std::function<void()>;

QString FromUtf8(const std::string& text);

// Ascending order with letter case ignored; equal names keep their order.
bool LessIgnoringCase(std::string_view left, std::string_view right);

// Names as a scan delivers them, gathered for the type list in one block
// of text, each with a key that settles most comparisons of the sort.
class TNameBatch {
public:
    void Add(std::string_view name);
    // Adds every name of another batch, after those here.
    void Add(const TNameBatch& names);
    // Empties the batch, keeping its memory.
    void Clear();
    std::size_t Count() const { return entries_.size(); }
    // Room for this many names without moving, most of them of ASCII.
    void Reserve(std::size_t names);

private:
    friend class TTypesListModel;
    // The first sixteen bytes folded to lower case, big-endian in two halves.
    static constexpr std::size_t KeyBytes = 16;
    struct TEntry {
        std::uint64_t Key[2];
        std::uint32_t Offset;  // in the text; also the order of arrival
        std::uint16_t Length;
        std::uint8_t KeyLength;  // how many leading bytes of the key are ASCII
    };
    TLargeString text_;
    TLargeVector<TEntry> entries_;
};

// Gathers a scan's names into one batch, each block's names with their keys
// made on the reading thread that decoded them.
class TNameBatchBlocks : public TNameBlocks {
public:
    // The batch the next scan's names go to, after those already in it.
    void Into(TNameBatch& names) { into_ = &names; }

    void MakeSlots(std::size_t count) override;
    void Add(std::size_t slot, std::string_view name) override { slots_[slot].Names.Add(name); }
    void Take(std::size_t slot) override;

private:
    // A cache line each, so that the threads filling them do not contend.
    struct alignas(64) TSlot {
        TNameBatch Names;
    };
    TNameBatch* into_ = nullptr;
    std::vector<TSlot> slots_;  // kept, with their memory, for the next scan
};

// The type list's entries, kept as UTF-8 in one block so that a large
// catalogue costs little memory; Qt text is made only for the rows on show.
class TTypesListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void MakeSorted() { sorted_ = true; }
    void Clear();
    // Inserts every name in one step, each at its sorted place once sorted.
    void Append(TNameBatch names);
    int Count() const { return static_cast<int>(list_.entries_.size()); }
    std::string_view View(int index) const;
    // An empty batch in the memory the list last let go of, so that a
    // large listing made again touches no new memory.
    TNameBatch NewBatch();

private:
    using TEntry = TNameBatch::TEntry;
    // Most comparisons end at the first differing byte of the keys, where
    // both names are still ASCII; the rest compare the names themselves.
    bool Less(const TEntry& left, const TEntry& right) const {
        const unsigned known = std::min(left.KeyLength, right.KeyLength);
        for (unsigned half = 0; half < 2; ++half) {
            if (const std::uint64_t differ = left.Key[half] ^ right.Key[half]; differ != 0) {
                if (8 * half + static_cast<unsigned>(std::countl_zero(differ)) / 8 < known) {
                    return left.Key[half] < right.Key[half];
                }
                break;
            }
        }
        return LessBeyondKeys(left, right);
    }
    [[gnu::noinline]] bool LessBeyondKeys(const TEntry& left, const TEntry& right) const;
    std::string_view ViewOf(const TEntry& entry) const {
        return {list_.text_.data() + entry.Offset, entry.Length};
    }

    TNameBatch list_;
    bool sorted_ = false;
    TNameBatch spare_;
    TLargeVector<TEntry> sortSpace_;
};

// A guard that marks changes made by the logic, so they raise no event.
class TUpdateGuard {
public:
    explicit TUpdateGuard(int& depth) : depth_(depth) { ++depth_; }
    ~TUpdateGuard() { --depth_; }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    int& depth_;
};

class TListBox : public QObject {
public:
    explicit TListBox(QListView* view);

    void MakeSorted() { model_.MakeSorted(); }
    void Clear();
    void Append(const std::string& text) { AppendAll({text}); }
    void AppendAll(const std::vector<std::string>& texts);
    void AppendAll(TNameBatch names);
    TNameBatch NewBatch() { return model_.NewBatch(); }
    int Count() const { return model_.Count(); }
    std::string Text(int index) const { return std::string(model_.View(index)); }
    // The same without a copy; valid until the list changes.
    std::string_view View(int index) const { return model_.View(index); }
    // On an empty list, or past its end, this selects nothing.
    void Select(int index);
    int ItemIndex() const;

    QListView* Widget() const { return view_; }
    // The user selected another entry, by mouse or keyboard.
    TEvent OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays out the rows the batches have not reached yet.
    void CompleteLayout();

    QListView* view_;
    TTypesListModel model_;
    int updating_ = 0;
};

class TRadioGroup : public QObject {
public:
    TRadioGroup(QGroupBox* group, const QStringList& items);

    int ItemIndex() const;
    void ClearSelection();
    // Moves the keyboard focus to the selected item, or else the first.
    void FocusSelectedOrFirst();

    QGroupBox* Widget() const { return group_; }
    QButtonGroup* Buttons() const { return buttons_; }
    // The user chose an item that was not selected yet.
    TEvent OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only the selected item is a tab stop, so Tab skips a selector with none.
    void UpdateTabStops();

    QGroupBox* group_;
    QButtonGroup* buttons_;
    int updating_ = 0;
};

class TComboBox : public QObject {
public:
    TComboBox(QComboBox* combo, const QStringList& items);

    // Empty when no item is selected.
    std::string Text() const;
    void ClearSelection();

    QComboBox* Widget() const { return combo_; }
    // The user changed the selection, by mouse or by typing; Backspace raises
    // it too, without moving the selection.
    TEvent OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* combo_;
    int updating_ = 0;
};

// A one-line text that sizes itself to its text, its left and top staying put.
class TStaticText {
public:
    explicit TStaticText(QLabel* label) : label_(label) {}

    void SetCaption(const std::string& text);
    std::string Caption() const;
    QLabel* Widget() const { return label_; }
    // One line: the text's width and height plus four pixels each way.
    void FitToText();
    // Makes heading the field's label for assistive technology: the field's
    // accessible name is then the heading, a space and its current text.
    void LabelWith(TStaticText& heading);

private:
    void UpdateAccessibleName();
    // A text its parent cuts off is shown whole as the tooltip and the
    // accessible description; the layout stays as it is.
    void UpdateToolTip();

    QLabel* label_;
    QString heading_;
};

class TGroupBox {
public:
    explicit TGroupBox(QGroupBox* group) : group_(group) {}

    // Shown literally: an "&" in a catalogue text is no mnemonic.
    void SetCaption(const std::string& text);
    std::string Caption() const;
    QGroupBox* Widget() const { return group_; }

private:
    QGroupBox* group_;
};

class TBitBtn : public QObject {
public:
    explicit TBitBtn(QPushButton* button);

    QPushButton* Widget() const { return button_; }
    TEvent OnClick;

private:
    QPushButton* button_;
};

// The message box. Tests put their own display in its place, so that they
// can see what would be shown without blocking.
enum class TMessageIcon { Error };
using TMessageBoxDisplay =
    std::function<void(QWidget* parent, const QString& caption, const QString& text, TMessageIcon)>;

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    TMessageIcon icon = TMessageIcon::Error);
// Replaces the display; returns the one it replaced.
TMessageBoxDisplay SetMessageBoxDisplay(TMessageBoxDisplay display);

}  // namespace katalog::window
