/*
 * Sets up the palette as a non-modal tool window, slightly see-through, with its title bar
 * attached to the parent widget.
 */
#include "viewer/MaskShapeWidget.h"

#include "widgets/KespDialogTitleBar.h"

namespace kesp::ui::viewer {

MaskShapeWidget::MaskShapeWidget(QWidget* parent)
    : KespDialog(tr("Mask Shapes"), parent, common::NoFramelessFlags)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::NoDropShadowWindowHint);
    setWindowOpacity(0.9);
    setWindowModality(Qt::NonModal);
    TitleBar()->SetAttachedWidget(parent);
}

} // namespace kesp::ui::viewer
