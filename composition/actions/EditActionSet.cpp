/*
 * Builds the edit actions of one composite-shot panel and holds the handlers that run when they
 * are triggered. Build creates the actions, registers most of them with the document's shortcuts
 * and connects them to slots that lock a weak model reference and run the handler inside Guarded.
 * The handlers keep no state of their own: each reads the selection, the shot or the system
 * clipboard at the moment it runs. Changes then go out through the composition tools, a modal
 * dialog or commands pushed on the model. Publish and Unpublish share one routine, as do Lock All
 * and Unlock All, differing only in a flag.
 */
#include "composition/actions/EditActionSet.h"

#include "commands/LockLayersCmd.h"
#include "commands/PublishPropertyCmd.h"
#include "commands/ResetSelection.h"
#include "commands/UnpublishPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/MimeFormat.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/PasteAttributesDialog.h"
#include "dialogs/RemoveAttributesDialog.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/AssetEditing.h"
#include "text/TextTools.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QWidget>

#include <exception>
#include <set>
#include <utility>

namespace kesp::ui::composition {

namespace {

// Build registers the actions under these numbers. The nudges take eight consecutive numbers
// computed from CommandFirstNudge, so no other entry may use 1108 to 1114 even though they are not
// listed here.
enum : quint32 {
    CommandRemove = 9,
    CommandRename = 10,
    CommandCut = 11,
    CommandCopy = 12,
    CommandPaste = 13,
    CommandDuplicate = 14,
    CommandSelectAll = 15,
    CommandReset = 16,
    CommandRemoveDazezov = 1122,
    CommandFirstNudge = 1107, // 1107 to 1114: left, right, up, down by 1, then by 10
    CommandRemoveAttributes = 1120,
    CommandPasteAttributes = 1121,
    CommandPublish = 3016,
    CommandUnpublish = 3017,
    CommandLock = 3018,
    CommandLockAll = 3019,
    CommandUnlockAll = 3020
};

/// Pushes one lock command for the shot's layers whose lock state is not `lock` yet.
void LockEvery(const std::shared_ptr<CompositionModel>& model, bool lock)
{
    // Only layers whose state differs are gathered: with one locked and two unlocked layers,
    // locking passes two layers to the command, and a second run finds none and pushes nothing.
    std::set<std::shared_ptr<ledra::AbstractLayer>> layers;
    const auto shot = model->Composition();
    // The test of `shot` sits in the loop condition, so a model without a composition leaves the
    // set empty and no command is created.
    for (std::size_t i = 0; shot && i < shot->Layers().Count(); ++i) {
        const auto& layer = shot->Layers().At(i);
        if (layer && layer->IsLocked() != lock)
            layers.insert(layer);
    }
    if (!layers.empty())
        common::CommonModel::Push(model, new common::LockLayersCmd(model, layers, lock));
}

// The context must stay the same as the one in the QT_TRANSLATE_NOOP marks below, since Qt looks a
// translation up by context and text together; with a different one the source text would be
// shown.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionActions", text); }

// A null panel gives a null parent, with which a dialog opens as a window without a parent.
QWidget* WindowOf(QWidget* panel) { return panel ? panel->window() : nullptr; }

} // namespace

std::shared_ptr<ledra::AbstractLayer> EditActionSet::CopiedLayer(const std::shared_ptr<CompositionModel>& model)
{
    // The clipboard keeps ownership of this object, so it is read at once and neither stored nor
    // deleted.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(SingleLayerMimeFormat()))
        return nullptr;
    // The stream reads from this local array by pointer, so the array has to outlive the stream.
    QByteArray bytes = mime->data(SingleLayerMimeFormat());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString xml;
    stream >> xml;
    ledra::XmlDocument document;
    // The order matters: the stream's status is checked first, so text from a truncated record is
    // never handed to the XML reader. Both failures throw, whereas an absent format returned null
    // above; callers can thus tell a damaged copy from no copy.
    if (stream.status() != QDataStream::Ok || !document.Read(xml))
        throw std::runtime_error(Tr("The copied layer cannot be read.").toStdString());
    const auto kespDocument = model->Document();
    return ledra::AbstractLayer::CreateFromXml(document.RootElementNode(),
                                               kespDocument ? kespDocument->PluginManager() : nullptr);
}

namespace {

/// Runs an edit from an action's slot, where no exception may pass (Qt's event loop cannot be
/// unwound): the edit's transaction has kept what was done, and the user is told why it stopped.
template <class Edit>
void Guarded(QWidget* panel, const std::shared_ptr<CompositionModel>& model, Edit&& edit)
{
    // An edit reports failure by throwing a type derived from std::exception, whose text is taken
    // as UTF-8. The box is parented to the panel's window, or to the tools' own choice of parent
    // when there is no panel.
    try {
        edit();
    } catch (const std::exception& error) {
        CompositionTools::WarningBox(panel ? panel->window() : CompositionTools::MessageParent(model),
                                     QString::fromUtf8(error.what()), QMessageBox::Ok, QString());
    }
}

} // namespace

QString SingleLayerMimeFormat() { return common::MimeFormat::SingleLayer(); }

EditActionSet EditActionSet::Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                   const qvtl::QvID& shortcutContext, QObject* owner)
{
    EditActionSet set;
    set.model = model;
    // This strong reference serves only the construction. The slots below capture the weak pointer
    // instead, so the connections do not keep the model alive. Without a model or document the
    // actions are still created, just not registered for shortcuts.
    const auto shown = model.lock();
    const auto document = shown ? shown->Document() : nullptr;
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;
    const auto make = [&](const char* text, const char* name, quint32 command) {
        auto* action = new QAction(Tr(text), owner);
        // An empty name, as passed for Duplicate or Rename, leaves the object name unset.
        if (*name)
            action->setObjectName(QString::fromLatin1(name));
        if (shortcuts)
            shortcuts->RegisterAction(command, action, shortcutContext);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (panel)
            panel->addAction(action);
        return action;
    };
    // Reached from menus only: no command, no key, not on the panel.
    const auto menuOnly = [&](const char* text) { return new QAction(Tr(text), owner); };
    set.cut = make(QT_TRANSLATE_NOOP("CompositionActions", "Cut"), "cut", CommandCut);
    set.copy = make(QT_TRANSLATE_NOOP("CompositionActions", "Copy"), "copy", CommandCopy);
    set.paste = make(QT_TRANSLATE_NOOP("CompositionActions", "Paste"), "paste", CommandPaste);
    set.duplicate = make(QT_TRANSLATE_NOOP("CompositionActions", "Duplicate"), "", CommandDuplicate);
    set.rename = make(QT_TRANSLATE_NOOP("CompositionActions", "Rename"), "", CommandRename);
    set.reset = make(QT_TRANSLATE_NOOP("CompositionActions", "Reset"), "", CommandReset);
    set.remove = make(QT_TRANSLATE_NOOP("CompositionActions", "Remove"), "remove", CommandRemove);
    set.removeDazezov =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Remove Dazezov"), "removeDazezov", CommandRemoveDazezov);
    set.selectAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Select All"), "selectAll", CommandSelectAll);
    set.convertToPointText = menuOnly(QT_TRANSLATE_NOOP("CompositionActions", "Convert to Point Text"));
    set.convertToParagraphText = menuOnly(QT_TRANSLATE_NOOP("CompositionActions", "Convert to Paragraph Text"));
    set.removeAttributes =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Remove Attributes"), "removeAttributes", CommandRemoveAttributes);
    set.pasteAttributes =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Paste Attributes"), "pasteAttributes", CommandPasteAttributes);
    set.publish = make(QT_TRANSLATE_NOOP("CompositionActions", "Publish"), "", CommandPublish);
    set.unpublish = make(QT_TRANSLATE_NOOP("CompositionActions", "Unpublish"), "", CommandUnpublish);
    // The menu belongs to the panel, while its three actions belong to `owner`; adding an action
    // to a menu does not transfer ownership. The same action objects sit in the menu and on the
    // panel, so a change of enabled state shows in both.
    set.lockingMenu = new QMenu(Tr("Locking"), panel);
    set.lock = make(QT_TRANSLATE_NOOP("CompositionActions", "Lock"), "", CommandLock);
    set.lockAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Lock All"), "", CommandLockAll);
    set.unlockAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Unlock All"), "", CommandUnlockAll);
    for (QAction* action : {set.lock.data(), set.lockAll.data(), set.unlockAll.data()})
        set.lockingMenu->addAction(action);
    set.importMaps = menuOnly(QT_TRANSLATE_NOOP("CompositionActions", "Import Maps"));
    // `menuOnly` sets neither a shortcut context nor a place on the panel, so both are done here
    // by hand. The action is not registered with the shortcuts controller.
    set.importMaps->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (panel)
        panel->addAction(set.importMaps);

    // The eight nudges: no text, the arrow keys and Shift with them by default; data 0 to 7.
    set.nudgeGroup = new QActionGroup(owner);
    // Nudges are independent commands, not a choice of one among eight, so the group's default
    // exclusivity is switched off. The group serves to give them one common `triggered` signal.
    set.nudgeGroup->setExclusive(false);
    for (int data = 0; data < 8; ++data) {
        // An action constructed with a group as its parent joins that group by itself and is
        // deleted with it; the group in turn belongs to `owner`.
        auto* action = new QAction(set.nudgeGroup);
        action->setData(data);
        action->setCheckable(false);
        // The data value is also the offset of the command: data 5 is registered as 1107 + 5 =
        // 1112, the second nudge of the by-10 half. Changing the order of one means changing the
        // other.
        if (shortcuts)
            shortcuts->RegisterAction(CommandFirstNudge + quint32(data), action, shortcutContext);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (panel)
            panel->addAction(action);
    }

    // The slots may run after the panel is gone; the guarded pointer then reads as null, which
    // Guarded and the dialog handlers accept.
    const QPointer<QWidget> guardedPanel = panel;
    // Adapts handlers that also need the panel, as those opening dialogs do, into slots. The
    // returned lambda holds its own copies of the captures, because `handle` is gone by the time
    // an action is triggered.
    const auto handle = [model, guardedPanel](void (*handler)(const std::shared_ptr<CompositionModel>&, QWidget*)) {
        return [model, guardedPanel, handler] {
            // The locked pointer keeps the model alive for the whole handler, including the nested
            // event loop of a modal dialog. When the model is already gone, the trigger does
            // nothing.
            if (const auto locked = model.lock())
                Guarded(guardedPanel.data(), locked, [&] { handler(locked, guardedPanel.data()); });
        };
    };
    QObject::connect(set.removeAttributes, &QAction::triggered, owner, handle(&EditActionSet::RemoveAttributes));
    QObject::connect(set.pasteAttributes, &QAction::triggered, owner, handle(&EditActionSet::PasteAttributes));
    using Handler = void (*)(const std::shared_ptr<CompositionModel>&);
    // The table pairs each action with a handler that takes the model alone. Spelling out the pair
    // type turns the guarded pointers into plain ones and gives all handlers one function pointer
    // type, which lets tools functions and members of this record stand side by side.
    for (const auto& [action, handler] :
         {std::pair<QAction*, Handler>{set.cut, &EditActionSet::Cut},
          std::pair<QAction*, Handler>{set.copy, &EditActionSet::Copy},
          std::pair<QAction*, Handler>{set.paste, &EditActionSet::Paste},
          std::pair<QAction*, Handler>{set.duplicate, &CompositionTools::Duplicate},
          std::pair<QAction*, Handler>{set.remove, &CompositionTools::RemoveSelection},
          std::pair<QAction*, Handler>{set.removeDazezov, &EditActionSet::RemoveDazezov},
          std::pair<QAction*, Handler>{set.selectAll, &CompositionTools::SelectAll},
          std::pair<QAction*, Handler>{set.reset, &EditActionSet::Reset},
          std::pair<QAction*, Handler>{set.publish, &EditActionSet::Publish},
          std::pair<QAction*, Handler>{set.unpublish, &EditActionSet::Unpublish},
          std::pair<QAction*, Handler>{set.importMaps, &EditActionSet::ImportMaps},
          std::pair<QAction*, Handler>{set.lock, &EditActionSet::Lock},
          std::pair<QAction*, Handler>{set.lockAll, &EditActionSet::LockAll},
          std::pair<QAction*, Handler>{set.unlockAll, &EditActionSet::UnlockAll}}) {
        // `handler = handler` makes a real copy of the structured binding; the binding itself ends
        // with the loop step, long before the slot runs.
        QObject::connect(action, &QAction::triggered, owner, [model, guardedPanel, handler = handler] {
            if (const auto locked = model.lock())
                Guarded(guardedPanel.data(), locked, [&] { handler(locked); });
        });
    }
    for (const auto& [action, mode] : {std::pair<QAction*, int>{set.convertToPointText, 0},
                                       std::pair<QAction*, int>{set.convertToParagraphText, 1}}) {
        QObject::connect(action, &QAction::triggered, owner, [model, guardedPanel, mode = mode] {
            if (const auto locked = model.lock())
                Guarded(guardedPanel.data(), locked, [&] { ConvertTextBoxMode(locked, mode); });
        });
    }
    return set;
}

void EditActionSet::Cut(const std::shared_ptr<CompositionModel>& model)
{
    // The cut is carried out before the clipboard is touched, so if it throws, the clipboard keeps
    // its former content. The clipboard takes ownership of the data it is given.
    QGuiApplication::clipboard()->setMimeData(CompositionTools::CutToClipboard(model), QClipboard::Clipboard);
}

void EditActionSet::Copy(const std::shared_ptr<CompositionModel>& model)
{
    QGuiApplication::clipboard()->setMimeData(CompositionTools::CopyToClipboard(model), QClipboard::Clipboard);
}

void EditActionSet::Paste(const std::shared_ptr<CompositionModel>& model)
{
    CompositionTools::Paste(model, QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

void EditActionSet::RemoveDazezov(const std::shared_ptr<CompositionModel>& model)
{
    CompositionTools::RemoveDazezov(model, CompositionTools::SelectedLayers(*model));
}

void EditActionSet::RemoveAttributes(const std::shared_ptr<CompositionModel>& model, QWidget* panel)
{
    common::RemoveAttributesDialog dialog(model, model->Composition(), model->SelectionLayers(), WindowOf(panel));
    // The dialog lives on the stack, so closing it must not make Qt delete it; `exec` returns only
    // once it has been closed.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void EditActionSet::PasteAttributes(const std::shared_ptr<CompositionModel>& model, QWidget* panel)
{
    std::shared_ptr<ledra::AbstractLayer> source;
    try {
        // Read before the selection is looked at, so a damaged copy is reported even when no layer
        // is selected. It is caught here rather than left to Guarded, which gives the warning this
        // action's own title.
        source = CopiedLayer(model);
    } catch (const std::exception& error) {
        // A damaged copy must not end the program from inside the action's slot.
        QMessageBox::warning(WindowOf(panel), Tr("Paste Attributes"), QString::fromUtf8(error.what()));
        return;
    }
    const auto targets = model->SelectionLayers();
    if (!source || targets.empty())
        return;
    common::PasteAttributesDialog dialog(model, source, targets, WindowOf(panel));
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void EditActionSet::LockAll(const std::shared_ptr<CompositionModel>& model) { LockEvery(model, true); }

void EditActionSet::UnlockAll(const std::shared_ptr<CompositionModel>& model) { LockEvery(model, false); }

void EditActionSet::Lock(const std::shared_ptr<CompositionModel>& model)
{
    // Unlike Lock All, this passes the whole selection on, including layers that are locked
    // already.
    const auto layers = model->SelectionLayers();
    if (!layers.empty())
        common::CommonModel::Push(model, new common::LockLayersCmd(model, layers, true));
}

} // namespace kesp::ui::composition

namespace kesp::ui::composition {

void EditActionSet::ConvertTextBoxMode(const std::shared_ptr<CompositionModel>& model, int mode)
{
    // The selection is taken once, before the first conversion, and the loop does not alter it;
    // the test for emptiness merely spares the walk when no text layer is selected.
    const auto selected = CompositionTools::SelectedTextLayers(*model);
    const auto shot = model->Composition();
    if (!shot)
        return;
    // In the shot's order, so that the steps come in the same order whatever the set's.
    for (std::size_t i = 0; i < shot->Layers().size() && !selected.empty(); ++i) {
        // The cast yields null for layers of other kinds, which are then skipped.
        const auto layer = std::dynamic_pointer_cast<ledra::TextLayer>(shot->Layers().At(i));
        if (layer && selected.count(layer))
            common::TextTools::ConvertTextBoxMode(model, layer->Text(), mode);
    }
}

std::set<std::shared_ptr<common::TreeItem>> EditActionSet::PublishingRows(const CompositionModel& model)
{
    std::set<std::shared_ptr<common::TreeItem>> rows = common::TimelineSelection::PropertyItems(model);
    // `merge` moves over only the rows not yet present, so a row that is found both ways stays
    // single. The set is ordered by pointer, so callers cannot count on the rows coming in
    // timeline order.
    rows.merge(common::TimelineSelection::FieldItems(model));
    for (const auto& layer : CompositionTools::SelectedTextLayers(model)) {
        // A layer for which the model has no row is left out, which keeps null out of the set;
        // SetPublished dereferences each row without a check.
        if (auto row = model.ItemForObject(layer->ID()))
            rows.insert(std::move(row));
    }
    return rows;
}

namespace {

/// One step "Publish Properties" over the publishable rows whose published state is not
/// `publish` yet; the transaction drops itself when no row qualifies.
void SetPublished(const std::shared_ptr<CompositionModel>& model, bool publish)
{
    // The rows are gathered before the first command is pushed, so the set being walked does not
    // depend on what the commands change.
    const auto rows = EditActionSet::PublishingRows(*model);
    const auto shot = model->Composition();
    // Has to be a named object that lives past the loop: the step spans its lifetime, and a
    // temporary would end before the first push.
    const common::CommandTransaction step(model, Tr("Publish Properties"));
    for (const auto& row : rows) {
        if (!(row->ItemFlags() & common::TreeItem::ItemPublishable))
            continue;
        // Rows already in the wanted state are passed over. Publishing one unpublishable, one
        // published and one unpublished row therefore pushes a single command, for the last.
        const bool published = (row->State() & common::TreeItem::StatePublished) != 0;
        if (publish && !published)
            common::CommonModel::Push(model, new common::PublishPropertyCmd(model, shot, row, nullptr));
        else if (!publish && published)
            common::CommonModel::Push(model, new common::UnpublishPropertyCmd(model, shot, row, nullptr));
    }
}

} // namespace

void EditActionSet::Reset(const std::shared_ptr<CompositionModel>& model) { common::ResetSelection::Reset(model); }

void EditActionSet::Publish(const std::shared_ptr<CompositionModel>& model) { SetPublished(model, true); }

void EditActionSet::Unpublish(const std::shared_ptr<CompositionModel>& model) { SetPublished(model, false); }

void EditActionSet::ImportMaps(const std::shared_ptr<CompositionModel>& model)
{
    const auto project = model->Project();
    for (const auto& layer : CompositionTools::SelectedModel3DLayers(*model)) {
        // A copy: importing may change the project while the layer's list is walked.
        const std::vector<std::shared_ptr<ledra::Model3DAssetInstance>> instances(
            layer->Model3DAssetInstances().begin(), layer->Model3DAssetInstances().end());
        for (const auto& instance : instances) {
            // A missing project, a null instance and an unknown identifier all end in a null
            // asset. The cast below turns that, and an asset of another kind, into null as well,
            // so one test covers every case and the loop goes on with the next instance.
            const auto asset = project && instance ? project->Assets().GetByID(instance->AssetID()) : nullptr;
            if (const auto model3D = std::dynamic_pointer_cast<ledra::Model3DAsset>(asset))
                common::AssetEditing::ImportMaps(model, model3D);
        }
    }
}

} // namespace kesp::ui::composition
