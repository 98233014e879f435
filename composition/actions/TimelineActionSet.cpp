/*
 * Creates the actions of a composite shot's timeline and handles two of their commands, layer
 * export and the shot's properties. Build makes each plain action through one local helper that
 * names it, adds it to the panel and, where a command number is given, registers its shortcut. The
 * slots keep only a weak model and lock it when they run, so both handlers do nothing once it is
 * gone. The auto zoom action is tied to the value graph action and is enabled only while that one
 * is checked.
 */
#include "composition/actions/TimelineActionSet.h"

#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "exporter/ExportTaskManager.h"
#include "media/AssetEditing.h"
#include "widgets/ExportCompositionActionGroup.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace kesp::ui::composition {

namespace {

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it unchanged; the
// lookup happens here. The context must be the same in both places, or the text stays
// untranslated.
QString Translated(const char* text)
{
    return QCoreApplication::translate("kesp::ui::composition::CompositionActions", text);
}

} // namespace

TimelineActionSet TimelineActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                           const qvtl::QvID& shortcutContext, QObject* collection)
{
    TimelineActionSet set;
    set.model = model;
    set.exportGroup = std::make_shared<common::ExportCompositionActionGroup>(nullptr);
    // Constructing a shared pointer from an expired weak one throws bad_weak_ptr, so the model
    // must be alive when Build is called. The handlers use lock() instead and accept a null
    // result.
    const std::shared_ptr<CompositionModel> shown(model);
    const auto document = shown->Document();
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;

    const auto make = [&](const char* text, int command) {
        auto* action = new QAction(Translated(text), collection);
        // The object name is the untranslated text, so finding an action by name works in every
        // language.
        action->setObjectName(QString::fromLatin1(text));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A negative command means the action has no registered shortcut. Without a document there
        // is no controller, and the actions are still built, just unregistered.
        if (command >= 0 && shortcuts)
            shortcuts->RegisterAction(static_cast<quint32>(command), action, shortcutContext);
        if (panel)
            panel->addAction(action);
        return action;
    };
    set.jumpToTimeAction = make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Jump To Time"), 1000);
    set.incrementScaleAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Increment Scale"), 1104);
    set.decrementScaleAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Decrement Scale"), 1105);
    set.scrollToPlayheadAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Scroll To Playhead"), 1106);
    set.setToContentsAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Set To Contents"), 1102);
    set.setToViewAction = make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Set To View"), 1103);

    // The context object bounds the life of the connection: once the panel, or the collection if
    // there is no panel, is destroyed, the export signal no longer reaches the lambda.
    QObject* exportContext = panel ? static_cast<QObject*>(panel) : collection;
    QObject::connect(set.exportGroup.get(), &common::ExportCompositionActionGroup::ExportLayers, exportContext,
                     [model](const std::set<ledra::LayerPtr>& layers) { ExportLayers(model, layers); });
    if (panel)
        panel->addActions(set.exportGroup->actions());

    set.compositeShotPropertiesAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Composite shot properties"), -1);
    // The action belongs to the collection and may outlive the panel; the guarded pointer then
    // turns null, and the properties open without a parent window.
    QPointer<QWidget> guardedPanel(panel);
    QObject::connect(set.compositeShotPropertiesAction, &QAction::triggered, collection,
                     [model, guardedPanel] { EditCompositeShotProperties(model, guardedPanel); });

    set.valueGraphAction = make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Value Graph"), -1);
    set.valueGraphAction->setCheckable(true);
    set.valueGraphAction->setToolTip(
        Translated(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Display the value graph.")));
    set.graphAutoZoomAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Graph Auto Zoom"), -1);
    set.graphAutoZoomAction->setCheckable(true);
    // Auto zoom starts checked but disabled, matching a value graph that starts unchecked.
    // Toggling the graph changes only the enabled state, so the user's auto zoom choice survives
    // hiding and showing it.
    set.graphAutoZoomAction->setChecked(true);
    set.graphAutoZoomAction->setEnabled(false);
    set.graphAutoZoomAction->setToolTip(
        Translated(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Auto zoom the value graph.")));
    QObject::connect(set.valueGraphAction, &QAction::toggled, set.graphAutoZoomAction, &QAction::setEnabled);

    set.createCacheAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Create Timeline Cache"), -1);
    set.createInOutCacheAction = make(
        QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Create Timeline Cache for In-to-Out Area"), -1);
    set.clearCacheAction =
        make(QT_TRANSLATE_NOOP("kesp::ui::composition::CompositionActions", "Clear Timeline Cache"), -1);
    return set;
}

void TimelineActionSet::ExportLayers(const std::weak_ptr<CompositionModel>& model,
                                     const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    const auto shown = model.lock();
    const auto document = shown ? shown->Document() : nullptr;
    if (!document)
        return;
    // The panel is opened before it is made active, and both signals go out before the tasks are
    // created. The hub and the task manager are checked separately, so tasks are still created
    // when there is no hub.
    if (const auto& hub = document->SignalSlotController()) {
        emit hub->SignalOpenPanelFromType(common::PanelTypeExport);
        emit hub->SignalSetPanelActive(common::PanelTypeExport);
    }
    if (const auto& tasks = document->ExportTaskManager())
        tasks->CreateCompositionTasks(shown->Composition(), layers);
}

void TimelineActionSet::EditCompositeShotProperties(const std::weak_ptr<CompositionModel>& model, QWidget* panel)
{
    // The locked pointer keeps the model alive for the whole edit call, even if its other holders
    // let go meanwhile.
    const auto shown = model.lock();
    const auto composition = shown ? shown->Composition() : nullptr;
    if (composition)
        common::AssetEditing::EditAsset(composition, shown, panel ? panel->window() : nullptr);
}

} // namespace kesp::ui::composition
