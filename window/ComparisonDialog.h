// Chosen types side by side: a column a type, a row a property, the rows
// whose values differ marked by a sign before their heading and in bold,
// not by colour alone; to copy, print or save as PDF.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <vector>

#include "TypeTable.h"

class QCheckBox;
class QTabWidget;
class QPagedPaintDevice;
class QTableWidget;

namespace katalog::window {

// The types' texts as the comparison shows them.
struct TComparedTypes {
    QStringList Names;
    QStringList Headings;            // of each property after the name
    std::vector<QStringList> Cells;  // of each property, a cell a type
    std::vector<bool> Differs;       // of each property
    std::vector<TPanelType> Types;   // drawn with a message, to one scale
    QString Title() const;           // "C112x40 – FH144x48"
};
TComparedTypes CompareTypes(const TTypeTable& table, const std::vector<std::size_t>& records);

class TComparisonDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(Comparison)

public:
    TComparisonDialog(TComparedTypes types, QWidget* parent);

    // Tab-separated, a line a row: a spreadsheet pastes it as cells.
    QString Text() const;
    // The comparison as one PDF, titled with the types' names, with the
    // maker's block; false, with the reason, where it cannot be written.
    bool SaveAsPdf(const QString& file, QString& reason) const;

protected:
    void done(int result) override;

private:
    void ShowDifferingOnly(bool only);
    QString Html() const;
    bool PrintTo(QPagedPaintDevice& device) const;
    void Print();
    void AskAndSaveAsPdf();

    TComparedTypes types_;
    QTableWidget* table_;
    QCheckBox* differingOnly_;
    QTabWidget* tabs_;
};

}  // namespace katalog::window
