/*
 * Builds the popup menu of the effects browser once and hands out its entries, so that the panel
 * can connect to them and the model can decide what is shown. The menu owns the actions, and the
 * private struct keeps guarded pointers to them that the accessors return. Two entries are also
 * registered with the shortcuts controller at construction and withdrawn by context in the
 * destructor. A free function beside the class composes the text of the About box.
 */
#include "dazezov/DazezovActions.h"

#include "common/EffectMenuTree.h"
#include "common/ShortcutsController.h"
#include "engines/ledra/plugin/AbstractPlugin.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace kesp::ui::effects {

namespace {

constexpr quint32 kDeleteCommand = 9;
constexpr quint32 kRenameCommand = 10;

// The class is not a QObject and has no tr() of its own, so the translation context is named here.
QString Text(const char* source) { return QCoreApplication::translate("DazezovActions", source); }

} // namespace

struct DazezovActions::Private {
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    QPointer<QAction> reload, import, exportPresets, addFavorite, removeFavorite, clearRecents, managementSeparator,
        about, rename, remove, openLocation, fileSeparator, collapseAll;
    // Both shortcut registrations carry this context, so one RemoveContext call withdraws them
    // together.
    qvtl::QvID context = qvtl::QvID::Generate();
    std::weak_ptr<common::ShortcutsController> shortcuts;
};

DazezovActions::DazezovActions(const std::shared_ptr<common::ShortcutsController>& shortcuts)
    : d(std::make_unique<Private>())
{
    QMenu* menu = d->menu.get();
    d->reload = menu->addAction(Text("Reload All Presets"));
    d->import = menu->addAction(Text("Import Presets..."));
    d->exportPresets = menu->addAction(Text("Export Presets..."));
    menu->addSeparator();
    d->addFavorite = menu->addAction(Text("Add to Favorites"));
    d->removeFavorite = menu->addAction(Text("Remove from Favorites"));
    d->clearRecents = menu->addAction(Text("Clear Recents"));
    d->managementSeparator = menu->addSeparator();
    d->about = menu->addAction(Text("About..."));
    d->rename = menu->addAction(Text("Rename"));
    // The key fires only while the widget that holds the action, or one of its children, has the
    // focus. The panel must therefore add the action to itself; being in the menu is not enough.
    d->rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    d->remove = menu->addAction(Text("Remove"));
    d->remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    d->openLocation = menu->addAction(Text("Open File Location..."));
    d->fileSeparator = menu->addSeparator();
    d->collapseAll = menu->addAction(Text("Collapse All"));
    d->shortcuts = shortcuts;
    if (shortcuts) {
        shortcuts->RegisterAction(kRenameCommand, d->rename, d->context);
        shortcuts->RegisterAction(kDeleteCommand, d->remove, d->context);
    }
}

DazezovActions::~DazezovActions()
{
    // This runs before the private struct goes, so the actions still exist while their context is
    // withdrawn. If the controller is already gone, there is nothing to withdraw.
    if (auto shortcuts = d->shortcuts.lock())
        shortcuts->RemoveContext(d->context);
}

QMenu* DazezovActions::Menu() const { return d->menu.get(); }
QAction* DazezovActions::ReloadAllPresetsAction() const { return d->reload; }
QAction* DazezovActions::ImportPresetsAction() const { return d->import; }
QAction* DazezovActions::ExportPresetsAction() const { return d->exportPresets; }
QAction* DazezovActions::AddToFavoritesAction() const { return d->addFavorite; }
QAction* DazezovActions::RemoveFromFavoritesAction() const { return d->removeFavorite; }
QAction* DazezovActions::ClearRecentsAction() const { return d->clearRecents; }
QAction* DazezovActions::ManagementSeparator() const { return d->managementSeparator; }
QAction* DazezovActions::AboutAction() const { return d->about; }
QAction* DazezovActions::RenameAction() const { return d->rename; }
QAction* DazezovActions::RemoveAction() const { return d->remove; }
QAction* DazezovActions::OpenFileLocationAction() const { return d->openLocation; }
QAction* DazezovActions::FileSeparator() const { return d->fileSeparator; }
QAction* DazezovActions::CollapseAllAction() const { return d->collapseAll; }
const qvtl::QvID& DazezovActions::Context() const { return d->context; }

QString PluginAboutText(const ledra::AbstractPlugin& plugin)
{
    // Without menu traits the version reads 0.0 and no description or credits follow.
    const common::EffectMenuPlugin* traits = common::MenuTraitsOf(plugin);
    // The arguments fill only the version suffix, because the calls bind tighter than the plus; a
    // "%1" inside a plug-in name stays as it is.
    QString text = QString::fromStdWString(plugin.Name())
        + QCoreApplication::translate("DazezovPanelTreeWidget", ", V%1.%2")
              .arg(traits ? traits->MajorVersion() : 0)
              .arg(traits ? traits->MinorVersion() : 0);
    const QString description = traits ? QString::fromStdWString(traits->Description()) : QString();
    const QString credits = traits ? QString::fromStdWString(traits->Credits()) : QString();
    if (!description.isEmpty() || !credits.isEmpty()) {
        // This break ends the title line and each part brings its own, which makes the empty line:
        // "Glow" 2.1 with only a description gives "Glow, V2.1", an empty line, then the
        // description.
        text += QLatin1Char('\n');
        for (const QString& part : {description, credits}) {
            if (!part.isEmpty())
                text += QLatin1Char('\n') + part;
        }
    }
    return text;
}

} // namespace kesp::ui::effects
