#pragma once

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>
#include <set>

class QAction;
class QActionGroup;
class QMenu;
class QObject;
class QWidget;

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// The edit actions of a composite-shot panel: "Cut" (object name "cut", command 11), "Copy"
/// ("copy", 12), "Paste" ("paste", 13), "Duplicate" (14), "Rename" (10), "Remove" ("remove", 9), "Remove Dazezov"
/// ("removeDazezov", 1122), "Select All" ("selectAll", 15), "Remove Attributes" (object name
/// "removeAttributes", command 1120), "Paste Attributes" ("pasteAttributes", 1121) and, in the
/// menu "Locking" (parent the panel), "Lock" (3018), "Lock All" (3019) and "Unlock All" (3020). Each is registered with
/// the document's shortcuts, has the widget-with-children shortcut context and is added to the panel, so its key works
/// anywhere inside the panel and the main menu's entry of the same name reaches it while the panel has focus. The
/// record owns nothing; Qt deletes the actions with their owner.
struct EditActionSet {
    std::weak_ptr<CompositionModel> model;
    QPointer<QAction> cut;
    QPointer<QAction> copy;
    QPointer<QAction> paste;
    QPointer<QAction> duplicate;
    /// Its `triggered` is connected by the collection, which renames the row.
    QPointer<QAction> rename;
    /// "Reset" (command 16): everything selected back to its defaults in one step.
    QPointer<QAction> reset;
    QPointer<QAction> remove;
    QPointer<QAction> removeDazezov;
    QPointer<QAction> selectAll;
    QPointer<QAction> removeAttributes;
    QPointer<QAction> pasteAttributes;
    QPointer<QMenu> lockingMenu;
    QPointer<QAction> lock;
    QPointer<QAction> lockAll;
    QPointer<QAction> unlockAll;
    /// The eight position nudges (commands 1107 to 1114, data 0 to 7); the collection handles
    /// the group's `triggered`.
    QPointer<QActionGroup> nudgeGroup;
    /// "Convert to Point Text" and "Convert to Paragraph Text": menus only (no command, no key,
    /// not added to the panel).
    QPointer<QAction> convertToPointText;
    QPointer<QAction> convertToParagraphText;
    /// "Publish" (command 3016) and "Unpublish" (3017).
    QPointer<QAction> publish;
    QPointer<QAction> unpublish;
    /// "Import Maps": no command; added to the panel with the widget-with-children context.
    QPointer<QAction> importMaps;

    /// Creates the actions with `owner` as their parent and connects each to its handler. No
    /// exception leaves a handler: its text is shown in the tools' warning box, and whatever the
    /// edit did before stays as its one undo step.
    static EditActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                               const qvtl::QvID& shortcutContext, QObject* owner);

    /// Cut and Copy: the tools' clipboard data replaces the system clipboard's (empty data when
    /// nothing copyable is selected).
    static void Cut(const std::shared_ptr<CompositionModel>& model);
    static void Copy(const std::shared_ptr<CompositionModel>& model);
    /// Pastes what the system clipboard holds into the shot.
    static void Paste(const std::shared_ptr<CompositionModel>& model);
    /// Removes every effect of the selected layers as one step.
    static void RemoveDazezov(const std::shared_ptr<CompositionModel>& model);

    /// Opens the remove-attributes dialog over the selected layers (even when none is selected),
    /// modally, parented to the panel's window.
    static void RemoveAttributes(const std::shared_ptr<CompositionModel>& model, QWidget* panel);
    /// Re-creates the copied layer from the clipboard's single-layer data and opens the
    /// paste-attributes dialog over the selected layers. Nothing without that data or without a
    /// selected layer; copied data that no layer can be read from is refused with a warning.
    /// The layer the clipboard's single-layer data describes; null when there is none.
    /// std::runtime_error when the data is damaged or no XML (deep nesting is refused).
    static std::shared_ptr<ledra::AbstractLayer> CopiedLayer(const std::shared_ptr<CompositionModel>& model);
    static void PasteAttributes(const std::shared_ptr<CompositionModel>& model, QWidget* panel);
    /// Resets everything selected to its defaults (common::ResetSelection::Reset).
    static void Reset(const std::shared_ptr<CompositionModel>& model);
    /// Converts the box of every selected text layer to point (0) or paragraph (1) text, one
    /// undo step "Convert Text Box Mode" each (see common::TextTools::ConvertTextBoxMode).
    static void ConvertTextBoxMode(const std::shared_ptr<CompositionModel>& model, int mode);
    /// The rows Publish and Unpublish work on: the selected property and field rows and the rows
    /// of the selected text layers, each once.
    static std::set<std::shared_ptr<common::TreeItem>> PublishingRows(const CompositionModel& model);
    /// Publishes every publishable row of `PublishingRows` that is not published yet, as one
    /// step "Publish Properties"; no step when there is none.
    static void Publish(const std::shared_ptr<CompositionModel>& model);
    /// Withdraws every published row of `PublishingRows` in one step "Publish Properties"; no
    /// step when there is none.
    static void Unpublish(const std::shared_ptr<CompositionModel>& model);
    /// Imports the texture maps of the 3D model of every instance of the selected 3D model
    /// layers, once per instance (an asset shared by two instances twice); an instance whose
    /// asset is not in the project is passed over.
    static void ImportMaps(const std::shared_ptr<CompositionModel>& model);
    /// Locks the selected layers as one step "Lock Layer(s)"; nothing without a selected layer.
    static void Lock(const std::shared_ptr<CompositionModel>& model);
    /// Locks every unlocked layer of the shot ("Lock Layer(s)"); nothing when none is unlocked.
    static void LockAll(const std::shared_ptr<CompositionModel>& model);
    /// Unlocks every locked layer of the shot ("Unlock Layer(s)"); nothing when none is locked.
    static void UnlockAll(const std::shared_ptr<CompositionModel>& model);
};

/// The clipboard format of one copied layer: "application/kesp-composition-single-layer-"
/// followed by the application's version. Its data is a `QDataStream` (Qt's default version)
/// holding one `QString`, the layer's XML element.
QString SingleLayerMimeFormat();

} // namespace kesp::ui::composition
