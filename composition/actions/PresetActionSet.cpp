/*
 * Builds the preset actions and carries out their commands. Each trigger locks the weakly held
 * model and passes it to a static method, which checks the selection, asks for a path, writes the
 * file, and then either announces it through the document's signals or shows an error. The effects
 * preset is sorted with EffectInstanceTreeOrder before it is saved, while the 3D preset is written
 * as an XML document here. An unsuitable selection or a cancelled dialog ends a command silently.
 */
#include "composition/actions/PresetActionSet.h"

#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "projectio/KespFileFilter.h"
#include "projectio/PresetUtilities.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include <boost/any.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace kesp::ui::composition {

namespace {

// Returns an empty string when the dialog is cancelled, which both callers take as the signal to
// stop.
QString AskPresetPath(QWidget* panel)
{
    return QFileDialog::getSaveFileName(panel, QCoreApplication::translate("QObject", "Save Preset"),
                                        common::KespUserPref::PresetsPath(), KespFileFilter::PresetFilter());
}

void Announce(const std::shared_ptr<common::TimelineModel>& model, const QString& path)
{
    const auto document = model->Document();
    if (document && document->Signals())
        emit document->Signals()->PresetInserted(path);
}

} // namespace

PresetActionSet PresetActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel, QObject* owner)
{
    PresetActionSet set;
    // The panel may be destroyed before an action fires. The handlers copy this guarded pointer,
    // which then reads as null, so the dialog simply opens without a parent.
    QPointer<QWidget> parent(panel);
    const auto make = [&](const char* text, std::function<void(const std::shared_ptr<CompositionModel>&)> handler) {
        auto* action =
            new QAction(QCoreApplication::translate("kesp::ui::composition::CompositionActions", text), owner);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (panel)
            panel->addAction(action);
        // The slot holds the model weakly, so an action does not keep it alive, and a trigger
        // after the model is gone does nothing. With the owner as context, the connection ends
        // when the owner is destroyed.
        QObject::connect(action, &QAction::triggered, owner, [model, handler] {
            if (const auto locked = model.lock())
                handler(locked);
        });
        return action;
    };
    set.createPreset = make("Create Preset", [parent](const auto& locked) { CreatePreset(locked, parent); });
    set.create3DPreset =
        make("Create 3D Preset", [parent](const auto& locked) { Create3DPreset(locked, parent, false); });
    set.create3DPresetWithLayerProperties =
        make("Create 3D Preset With Layer Properties",
             [parent](const auto& locked) { Create3DPreset(locked, parent, true); });
    return set;
}

bool PresetActionSet::EffectInstanceTreeOrder(const common::TimelineModel& model,
                                              const std::shared_ptr<ledra::EffectInstance>& a,
                                              const std::shared_ptr<ledra::EffectInstance>& b)
{
    auto first = a ? model.ItemForObject(a->ID()) : nullptr;
    auto second = b ? model.ItemForObject(b->ID()) : nullptr;
    // The sort needs a strict weak order whatever it is given: effects without a row come last,
    // and rows nearer the root before deeper ones; rows at one depth (as the effect rows of one
    // tree are) by their positions under the first parent row they share.
    if (!first || !second)
        return first && !second;
    // The row is taken by value, so climbing to the root leaves the caller's pointer where it was.
    // A root has depth 0.
    const auto depth = [](std::shared_ptr<common::TreeItem> row) {
        int levels = 0;
        while ((row = row->Parent()))
            ++levels;
        return levels;
    };
    const int firstDepth = depth(first);
    const int secondDepth = depth(second);
    if (firstDepth != secondDepth)
        return firstDepth < secondDepth;
    // One level per step, so the walk is as long as the tree is deep and no longer.
    while (first && second) {
        // Depths are equal here, so both sides reach their roots on the same step. For example, if
        // two effects sit under different parents, and those parents are rows 1 and 4 of one
        // grandparent, the first step finds no shared parent and climbs; the second compares 1
        // with 4 and puts the first effect ahead.
        const auto firstParent = first->Parent();
        const auto secondParent = second->Parent();
        // Two roots have no shared parent to order them by, so they count as equivalent.
        if (!firstParent || !secondParent)
            return false;
        // Comparing a row with itself also ends here and gives false, as a strict order requires.
        if (firstParent == secondParent)
            return first->Row() < second->Row();
        first = firstParent;
        second = secondParent;
    }
    return false;
}

void PresetActionSet::CreatePreset(const std::shared_ptr<common::TimelineModel>& model, QWidget* panel)
{
    const auto selected = CompositionTools::SelectedEffectInstances(*model);
    if (selected.empty())
        return;
    std::vector<std::shared_ptr<ledra::EffectInstance>> instances(selected.begin(), selected.end());
    // The stable sort keeps effects that compare equal, such as several without a row, in the
    // order the selection gave them. It runs before the dialog opens, so the order is the tree's
    // at the time of the command.
    std::stable_sort(instances.begin(), instances.end(),
                     [&](const auto& a, const auto& b) { return EffectInstanceTreeOrder(*model, a, b); });
    const QString path = AskPresetPath(panel);
    if (path.isEmpty())
        return;
    const int result = common::PresetUtilities::SavePresetFile(instances, path);
    if (result == common::PresetUtilities::Success)
        Announce(model, path);
    else
        common::PresetUtilities::ShowError(panel, result);
}

void PresetActionSet::Create3DPreset(const std::shared_ptr<CompositionModel>& model, QWidget* panel,
                                     bool withLayerProperties)
{
    const QList<qvtl::QvID> ids = common::TimelineSelection::ItemsOfType(model->Selection(), common::TypeEffect3DLayer);
    if (ids.size() != 1)
        return;
    std::shared_ptr<ledra::Effect3DLayer> layer;
    try {
        // The any holds a pointer to the base layer type, and any_cast needs that exact type, so
        // the 3D effect layer is reached by a second, dynamic cast. Either cast failing leaves the
        // layer null.
        const boost::any object = model->Object(ids.front(), 1000);
        if (const auto* found = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object))
            layer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(*found);
    } catch (const std::exception&) {
        // A layer the model no longer holds makes no preset.
    }
    if (!layer)
        return;
    const QString path = AskPresetPath(panel);
    if (path.isEmpty())
        return;
    // Checked before the document is built, so that a missing folder gets its own message instead
    // of the general write error.
    const QFileInfo file(path);
    if (!file.absoluteDir().exists()) {
        common::PresetUtilities::ShowError(panel, common::PresetUtilities::FolderMissing);
        return;
    }
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    // The preset is given the file name without its last suffix: "Glow.v2.abc" becomes "Glow.v2".
    common::PresetUtilities::Write3DPreset(document, file.completeBaseName(), layer, withLayerProperties);
    if (document.WriteFile(path) != ledra::XmlDocument::WriteOk) {
        common::PresetUtilities::ShowError(panel, common::PresetUtilities::CannotWrite);
        return;
    }
    Announce(model, path);
}

} // namespace kesp::ui::composition
