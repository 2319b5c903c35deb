// "Preview…" of the main window's type: the type drawn to scale with the
// reader's own message, and what it has room for.
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include "PanelType.h"

namespace katalog::window {

class TMessagePane;

class TPreviewDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(PreviewDialog)

public:
    TPreviewDialog(const TPanelType& type, QWidget* parent);
    ~TPreviewDialog() override;
    TMessagePane& Pane() const { return *pane_; }

private:
    TMessagePane* pane_;
};

}  // namespace katalog::window
