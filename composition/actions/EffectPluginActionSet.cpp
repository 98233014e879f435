#include "composition/actions/EffectPluginActionSet.h"

#include "app/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dialogs/EffectProfilerDialog.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include <boost/any.hpp>

namespace kesp::ui::composition {

EffectPluginActionSet EffectPluginActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                                   QObject* owner)
{
    EffectPluginActionSet set;
    set.profile = new QAction(QCoreApplication::translate("QObject", "Profile..."), owner);
    set.profile->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (panel)
        panel->addAction(set.profile);
    QObject::connect(set.profile, &QAction::triggered, owner, [model] {
        if (const auto locked = model.lock())
            ShowProfile(locked);
    });
    return set;
}

std::shared_ptr<ledra::EffectInstance> EffectPluginActionSet::SelectedEffect(const CompositionModel& model)
{
    const auto& selection = model.Selection();
    int count = 0;
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind)
        count += kind.value().size();
    if (count != 1)
        return nullptr;
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value()) {
            try {
                const boost::any object = model.Object(id, kind.key());
                if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object))
                    return *effect;
            } catch (const std::exception&) {
                // An object the model no longer holds is not an effect to profile.
            }
        }
    }
    return nullptr;
}

void EffectPluginActionSet::ShowProfile(const std::shared_ptr<CompositionModel>& model)
{
    const auto effect = SelectedEffect(*model);
    const auto document = model->Document();
    if (!effect || !document)
        return;
    const auto runtime = std::dynamic_pointer_cast<zelk::PluginManager>(document->PluginManager());
    if (!runtime)
        return;
    common::EffectProfilerDialog::Show(document->Signals().get(), runtime, effect);
}

} // namespace kesp::ui::composition
