/*
 * Builds the checkable timeline tools from a table, adds the snapping switch, and carries what the
 * user picks to the model. The connections hold the model weakly, so a click after the model has
 * gone does nothing. A pick travels from the group's triggered signal through SelectTool to the
 * model. CheckTool goes the other way, marking the action of a known id; since setChecked emits
 * toggled and not triggered, this does not run SelectTool again.
 */
#include "composition/actions/ToolActionSet.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace kesp::ui::composition {

namespace {

struct ToolSpec {
    // A pointer to member, so that one loop in Build can fill a different field of the record for
    // each row.
    QPointer<QAction> ToolActionSet::*field;
    const char* text;
    int tool;
    quint32 command;
    const char* eventName;
};

// Each text is kept untranslated: Build translates it for display but uses it raw as the object
// name, which therefore stays the same in every language.
const ToolSpec kTools[] = {
    {&ToolActionSet::selectionToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Selection Tool"), 1000, 3000,
     "composition selection tool clicked"},
    {&ToolActionSet::dragToolAction, QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Drag Tool"), 1001,
     3001, "composition drag tool clicked"},
    {&ToolActionSet::sliceToolAction, QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Slice Tool"),
     1002, 3002, "composition slice tool clicked"},
    {&ToolActionSet::rateStretchToolAction,
     QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Rate Stretch Tool"), 1007, 3015,
     "composition rate stretch tool clicked"},
};

// The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and
// the English text is shown.
QString Translated(const char* text)
{
    return QCoreApplication::translate("kesp::ui::composition::CompositionActions", text);
}

} // namespace

ToolActionSet ToolActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                   const qvtl::QvID& shortcutContext, QObject* collection)
{
    ToolActionSet set;
    set.model = model;
    // Constructing from an expired weak pointer throws, and it does so before any action exists,
    // so a failed build leaves nothing behind in the collection.
    const std::shared_ptr<CompositionModel> shown(model);
    const auto document = shown->Document();
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;

    // A QActionGroup is exclusive by default, and an action created with the group as parent joins
    // it by itself. The collection owns the group, and the group owns the tools.
    set.toolGroup = new QActionGroup(collection);
    for (const ToolSpec& spec : kTools) {
        auto* action = new QAction(Translated(spec.text), set.toolGroup);
        action->setObjectName(QString::fromLatin1(spec.text));
        action->setCheckable(true);
        action->setData(spec.tool);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setProperty("track-action", true);
        action->setProperty("tracked-action-event-name", QString::fromLatin1(spec.eventName));
        if (shortcuts)
            shortcuts->RegisterAction(spec.command, action, shortcutContext);
        set.*spec.field = action;
    }
    if (panel)
        panel->addActions(set.toolGroup->actions());
    QObject::connect(set.toolGroup, &QActionGroup::triggered, collection,
                     [model](QAction* tool) { SelectTool(model, tool); });

    set.snappingAction =
        new QAction(Translated(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Snapping")), collection);
    set.snappingAction->setObjectName(QStringLiteral("Snapping"));
    set.snappingAction->setCheckable(true);
    set.snappingAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    set.snappingAction->setProperty("trigger-on-mouse-down", true);
    QObject::connect(set.snappingAction, &QAction::triggered, collection,
                     [model](bool checked) { ToggleSnapping(model, checked); });
    if (shortcuts)
        shortcuts->RegisterAction(3003, set.snappingAction, shortcutContext);
    if (panel)
        panel->addAction(set.snappingAction);
    return set;
}

void ToolActionSet::SelectTool(const std::weak_ptr<CompositionModel>& model, const QAction* tool)
{
    const auto shown = model.lock();
    if (!shown || !tool)
        return;
    bool ok = false;
    const int id = tool->data().toInt(&ok);
    shown->SetTimelineTool(ok ? id : 0);
}

void ToolActionSet::ToggleSnapping(const std::weak_ptr<CompositionModel>& model, bool on)
{
    const auto shown = model.lock();
    const auto composition = shown ? shown->Composition() : nullptr;
    if (!composition)
        return;
    // Written before the message goes out, so that whoever reads the mode on being notified finds
    // the new one.
    composition->SetTimelineSnapMode(on ? ledra::SnapMode_On : ledra::SnapMode_Off);
    common::FieldChangeMsg change;
    change.broadcast = true;
    change.type = common::TypeCompositionAsset;
    // boost::any gives its content back only under the exact type it was stored with, hence the
    // cast to the base asset pointer first; a CompositionAsset pointer could not be read out as an
    // AbstractAsset one.
    change.id = common::DataUtilities::ObjectID(
        common::TypeCompositionAsset, boost::any(std::static_pointer_cast<ledra::AbstractAsset>(composition)));
    change.object = std::static_pointer_cast<ledra::AbstractAsset>(composition);
    change.field = common::FieldCompositeShotTimelineSnapMode;
    change.marker = 1;
    shown->Notify(change);
}

void ToolActionSet::CheckTool(int tool) const
{
    if (!toolGroup)
        return;
    for (QAction* action : toolGroup->actions()) {
        // With 1002 this checks "Slice Tool", and the exclusive group unchecks the tool that was
        // checked before.
        if (action->data().toInt() == tool)
            action->setChecked(true);
    }
}

} // namespace kesp::ui::composition
