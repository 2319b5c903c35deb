// Drives the real catalogue window through user input under Qt's offscreen
// platform, and reads back what a user sees.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "SelectPanelModelForm.h"

namespace katalog::testing {

struct TShownMessage {
    std::string Caption;
    std::string Text;
    std::string Folder;  // where Open… would start, for a box that offers it
};

// Runs each test in a fresh current directory, with the message boxes
// replaced by a recorder and the settings empty.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    std::string Catalogue() const { return directory_.File("Types.ktl"); }
    void WriteTypes(const std::vector<TPanelType>& types) { WriteCatalogue(Catalogue(), types); }
    // Makes and shows the window, as the program does at its start.
    window::TSelectPanelModelForm& Start();

    std::vector<std::string> Entries() const;
    int Selected() const;
    std::vector<std::string> Values() const;
    std::string Caption() const;

    void ClickColor(int item);
    void ClickXPoints(int item);
    void ChooseYPoints(const QString& text);
    void ClickAll();
    void ClickEntry(int row);
    void PressInList(Qt::Key key);

    TemporaryDirectory directory_;
    std::filesystem::path previousDirectory_;
    std::unique_ptr<window::TSelectPanelModelForm> form_;
    std::vector<TShownMessage> messages_;
    // What the user chooses with Open… in the boxes that offer it, one by
    // one; OK where none is left.
    std::vector<std::string> choices_;
    window::TMessageBoxDisplay previousDisplay_;
    window::TCatalogueChoice previousChoice_;
};

}  // namespace katalog::testing
