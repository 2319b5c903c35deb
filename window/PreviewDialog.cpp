/*
 * Shows one panel type in a message pane, with the text selected so that typing replaces it, and
 * keeps the window's geometry when destroyed.
 */
#include "PreviewDialog.h"

#include <QVBoxLayout>

#include "MessagePane.h"
#include "Places.h"

namespace katalog::window {

TPreviewDialog::TPreviewDialog(const TPanelType& type, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Preview \u2013 %1").arg(QString::fromStdString(type.Name)));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    pane_ = new TMessagePane(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pane_);
    pane_->Show({type});
    // Stands when no geometry is stored: restoreGeometry changes nothing when given an empty
    // array.
    resize(720, 420);
    restoreGeometry(ProgramSettings().value(QStringLiteral("preview/geometry")).toByteArray());
    pane_->MessageField()->setFocus();
    pane_->MessageField()->selectAll();
}

TPreviewDialog::~TPreviewDialog() {
    ProgramSettings().setValue(QStringLiteral("preview/geometry"), saveGeometry());
}

}  // namespace katalog::window
