/*
 * Builds three menu actions for the selected effect and carries out what they do. Build connects
 * each action to one static handler through a weak reference to the model, so a trigger after the
 * model is gone does nothing. The handlers share SelectedEffect, which reads the selection anew at
 * every trigger, and they return quietly when it yields null. Options and About go on to the
 * effect's plug-in, asking by dynamic cast whether it offers the menu interface, while Profile
 * needs the document's effect runtime. The last functions compose the texts for the about box and
 * the options entry.
 */
#include "composition/actions/EffectPluginActionSet.h"

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dialogs/EffectProfilerDialog.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/EffectMenuInterfaces.h"
#include "engines/zelk/PluginManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <boost/any.hpp>

namespace kesp::ui::composition {

EffectPluginActionSet EffectPluginActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                                   QObject* owner)
{
    EffectPluginActionSet set;
    set.model = model;
    const auto make = [&](const char* text, void (*handler)(const std::shared_ptr<CompositionModel>&)) {
        auto* action = new QAction(QCoreApplication::translate("QObject", text), owner);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with the widget-with-children context fires through a widget that holds the
        // action, so without a panel the caller has to add the action to one itself.
        if (panel)
            panel->addAction(action);
        // The lambda outlives Build, so it copies the weak pointer and the function pointer. With
        // the owner as context, the connection ends when the owner is destroyed.
        QObject::connect(action, &QAction::triggered, owner, [model, handler] {
            if (const auto locked = model.lock())
                handler(locked);
        });
        return action;
    };
    set.options = make("Options...", &ShowOptions);
    set.about = make("About...", &ShowAbout);
    set.profile = make("Profile...", &ShowProfile);
    return set;
}

std::shared_ptr<ledra::EffectInstance> EffectPluginActionSet::SelectedEffect(const CompositionModel& model)
{
    const auto& selection = model.Selection();
    // The selection is grouped by kind, so the sizes are summed before looking at any object: one
    // effect plus one layer gives 2 and therefore null.
    int count = 0;
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind)
        count += kind.value().size();
    if (count != 1)
        return nullptr;
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value()) {
            try {
                const boost::any object = model.Object(id, kind.key());
                // The pointer form of any_cast returns null when the object is of another type,
                // where the reference form would throw.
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

void EffectPluginActionSet::ShowOptions(const std::shared_ptr<CompositionModel>& model)
{
    const auto effect = SelectedEffect(*model);
    if (auto* plugin = effect ? dynamic_cast<ledra::EffectMenuPlugin*>(effect->Plugin().get()) : nullptr)
        plugin->Options(*effect);
}

void EffectPluginActionSet::ShowAbout(const std::shared_ptr<CompositionModel>& model)
{
    const auto effect = SelectedEffect(*model);
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (!plugin)
        return;
    // About returning true means the plug-in has shown its own box. A false result, or a plug-in
    // without the interface, falls through to the message box below.
    if (auto* details = dynamic_cast<ledra::EffectMenuPlugin*>(plugin.get()); details && details->About())
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(), AboutText(*plugin), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// Name "Glow", version 1.2, description "Soft" and no credits give "Glow, V1.2", an empty line,
// then "Soft". A plug-in without the menu interface is shown as V0.0 with no further lines.
QString EffectPluginActionSet::AboutText(const ledra::AbstractPlugin& plugin)
{
    const auto* details = dynamic_cast<const ledra::EffectMenuPlugin*>(&plugin);
    const int major = details ? details->MajorVersion() : 0;
    const int minor = details ? details->MinorVersion() : 0;
    const QString first = details ? QString::fromStdWString(details->Description()) : QString();
    const QString second = details ? QString::fromStdWString(details->Credits()) : QString();
    QString text = QString::fromStdWString(plugin.Name())
        + QCoreApplication::translate("QObject", ", V%1.%2").arg(major).arg(minor);
    if (!first.isEmpty() || !second.isEmpty())
        text += QLatin1Char('\n');
    for (const QString& part : {first, second}) {
        if (!part.isEmpty())
            text += QLatin1Char('\n') + part;
    }
    return text;
}

QString EffectPluginActionSet::OptionsButtonName(const ledra::AbstractPlugin* plugin)
{
    // A dynamic cast of a null pointer yields null, so a missing plug-in and one without the
    // interface both end in the empty string.
    const auto* details = dynamic_cast<const ledra::EffectMenuPlugin*>(plugin);
    return details ? QString::fromStdWString(details->OptionsButtonName()) : QString();
}

QString EffectPluginActionSet::OptionsEntryText(const QString& buttonName)
{
    // "Setup" becomes "Setup...", while "Setup..." is returned unchanged.
    if (buttonName.isEmpty() || buttonName.endsWith(QLatin1String("...")))
        return buttonName;
    return buttonName + QLatin1String("...");
}

} // namespace kesp::ui::composition
