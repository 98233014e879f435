#include "composition/actions/EditActionSet.h"

#include "app/KespDocument.h"
#include "commands/LockLayersCmd.h"
#include "common/MimeFormat.h"
#include "common/ShortcutsController.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/PasteAttributesDialog.h"
#include "dialogs/RemoveAttributesDialog.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/xml/XmlDocument.h"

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

enum : quint32 {
    CommandRemove = 9,
    CommandRename = 10,
    CommandCut = 11,
    CommandCopy = 12,
    CommandPaste = 13,
    CommandDuplicate = 14,
    CommandSelectAll = 15,
    CommandRemoveDazezov = 1122,
    CommandFirstNudge = 1107, // 1107 to 1114: left, right, up, down by 1, then by 10
    CommandRemoveAttributes = 1120,
    CommandPasteAttributes = 1121,
    CommandLock = 3018,
    CommandLockAll = 3019,
    CommandUnlockAll = 3020
};

/// Pushes one lock command for the shot's layers whose lock state is not `lock` yet.
void LockEvery(const std::shared_ptr<CompositionModel>& model, bool lock)
{
    std::set<std::shared_ptr<ledra::AbstractLayer>> layers;
    const auto shot = model->Composition();
    for (std::size_t i = 0; shot && i < shot->Layers().Count(); ++i) {
        const auto& layer = shot->Layers().At(i);
        if (layer && layer->IsLocked() != lock)
            layers.insert(layer);
    }
    if (!layers.empty())
        common::CommonModel::Push(model, new common::LockLayersCmd(model, layers, lock));
}

QString Tr(const char* text) { return QCoreApplication::translate("CompositionActions", text); }

QWidget* WindowOf(QWidget* panel) { return panel ? panel->window() : nullptr; }

} // namespace

std::shared_ptr<ledra::AbstractLayer> EditActionSet::CopiedLayer(const std::shared_ptr<CompositionModel>& model)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(SingleLayerMimeFormat()))
        return nullptr;
    QByteArray bytes = mime->data(SingleLayerMimeFormat());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString xml;
    stream >> xml;
    ledra::XmlDocument document;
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
    const auto shown = model.lock();
    const auto document = shown ? shown->Document() : nullptr;
    const auto shortcuts = document ? document->ShortcutsController() : nullptr;
    const auto make = [&](const char* text, const char* name, quint32 command) {
        auto* action = new QAction(Tr(text), owner);
        if (*name)
            action->setObjectName(QString::fromLatin1(name));
        if (shortcuts)
            shortcuts->RegisterAction(command, action, shortcutContext);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (panel)
            panel->addAction(action);
        return action;
    };
    set.cut = make(QT_TRANSLATE_NOOP("CompositionActions", "Cut"), "cut", CommandCut);
    set.copy = make(QT_TRANSLATE_NOOP("CompositionActions", "Copy"), "copy", CommandCopy);
    set.paste = make(QT_TRANSLATE_NOOP("CompositionActions", "Paste"), "paste", CommandPaste);
    set.duplicate = make(QT_TRANSLATE_NOOP("CompositionActions", "Duplicate"), "", CommandDuplicate);
    set.rename = make(QT_TRANSLATE_NOOP("CompositionActions", "Rename"), "", CommandRename);
    set.remove = make(QT_TRANSLATE_NOOP("CompositionActions", "Remove"), "remove", CommandRemove);
    set.removeDazezov =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Remove Dazezov"), "removeDazezov", CommandRemoveDazezov);
    set.selectAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Select All"), "selectAll", CommandSelectAll);
    set.removeAttributes =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Remove Attributes"), "removeAttributes", CommandRemoveAttributes);
    set.pasteAttributes =
        make(QT_TRANSLATE_NOOP("CompositionActions", "Paste Attributes"), "pasteAttributes", CommandPasteAttributes);
    set.lockingMenu = new QMenu(Tr("Locking"), panel);
    set.lock = make(QT_TRANSLATE_NOOP("CompositionActions", "Lock"), "", CommandLock);
    set.lockAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Lock All"), "", CommandLockAll);
    set.unlockAll = make(QT_TRANSLATE_NOOP("CompositionActions", "Unlock All"), "", CommandUnlockAll);
    for (QAction* action : {set.lock.data(), set.lockAll.data(), set.unlockAll.data()})
        set.lockingMenu->addAction(action);

    // The eight nudges: no text, the arrow keys and Shift with them by default; data 0 to 7.
    set.nudgeGroup = new QActionGroup(owner);
    set.nudgeGroup->setExclusive(false);
    for (int data = 0; data < 8; ++data) {
        auto* action = new QAction(set.nudgeGroup);
        action->setData(data);
        action->setCheckable(false);
        if (shortcuts)
            shortcuts->RegisterAction(CommandFirstNudge + quint32(data), action, shortcutContext);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (panel)
            panel->addAction(action);
    }

    const QPointer<QWidget> guardedPanel = panel;
    const auto handle = [model, guardedPanel](void (*handler)(const std::shared_ptr<CompositionModel>&, QWidget*)) {
        return [model, guardedPanel, handler] {
            if (const auto locked = model.lock())
                Guarded(guardedPanel.data(), locked, [&] { handler(locked, guardedPanel.data()); });
        };
    };
    QObject::connect(set.removeAttributes, &QAction::triggered, owner, handle(&EditActionSet::RemoveAttributes));
    QObject::connect(set.pasteAttributes, &QAction::triggered, owner, handle(&EditActionSet::PasteAttributes));
    using Handler = void (*)(const std::shared_ptr<CompositionModel>&);
    for (const auto& [action, handler] :
         {std::pair<QAction*, Handler>{set.cut, &EditActionSet::Cut},
          std::pair<QAction*, Handler>{set.copy, &EditActionSet::Copy},
          std::pair<QAction*, Handler>{set.paste, &EditActionSet::Paste},
          std::pair<QAction*, Handler>{set.duplicate, &CompositionTools::Duplicate},
          std::pair<QAction*, Handler>{set.remove, &CompositionTools::RemoveSelection},
          std::pair<QAction*, Handler>{set.removeDazezov, &EditActionSet::RemoveDazezov},
          std::pair<QAction*, Handler>{set.selectAll, &CompositionTools::SelectAll},
          std::pair<QAction*, Handler>{set.lock, &EditActionSet::Lock},
          std::pair<QAction*, Handler>{set.lockAll, &EditActionSet::LockAll},
          std::pair<QAction*, Handler>{set.unlockAll, &EditActionSet::UnlockAll}}) {
        QObject::connect(action, &QAction::triggered, owner, [model, guardedPanel, handler = handler] {
            if (const auto locked = model.lock())
                Guarded(guardedPanel.data(), locked, [&] { handler(locked); });
        });
    }
    return set;
}

void EditActionSet::Cut(const std::shared_ptr<CompositionModel>& model)
{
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
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void EditActionSet::PasteAttributes(const std::shared_ptr<CompositionModel>& model, QWidget* panel)
{
    std::shared_ptr<ledra::AbstractLayer> source;
    try {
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
    const auto layers = model->SelectionLayers();
    if (!layers.empty())
        common::CommonModel::Push(model, new common::LockLayersCmd(model, layers, true));
}

} // namespace kesp::ui::composition
