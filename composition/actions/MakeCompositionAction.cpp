/*
 * Sets the action's translated label and tool tip once, in the constructor, so a language change
 * afterwards does not alter the text of an action already built.
 */
#include "composition/actions/MakeCompositionAction.h"

#include <QCoreApplication>

namespace kesp::ui::composition {

MakeCompositionAction::MakeCompositionAction()
    : QAction(nullptr)
{
    setText(QCoreApplication::translate("MakeCompositionAction", "Make Composite Shot"));
    setToolTip(QCoreApplication::translate("MakeCompositionAction",
                                           "Convert the selected layer(s) into a new composite shot"));
    setIconVisibleInMenu(false);
}

MakeCompositionAction::~MakeCompositionAction() = default;

} // namespace kesp::ui::composition
