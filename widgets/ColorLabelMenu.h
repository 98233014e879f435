#pragma once

#include "common/ColorLabel.h"

#include <QMenu>

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

class ColorLabelManager;

/// The "Label" menu: gives the selection one of the sixteen colour labels (keys 0 to 9), selects
/// the objects that carry a label (Alt+0 to Alt+9, Alt+M) and opens the label editor. It shows
/// the labels of the label service live, checks the label the selection has in common and shows
/// its colour as the menu's icon. It changes no object; the owner connects the two signals.
///
/// Every shortcut has the context Qt::WidgetWithChildrenShortcut: they work inside the widgets
/// the owner adds the menu's actions to. The selection entries exist for their shortcuts only
/// and are hidden while the menu is open.
class ColorLabelMenu : public QMenu {
    Q_OBJECT

public:
    /// When the keys work: while the menu is open only (a tool button's menu; many of them then
    /// register no keys with the application), or always (a submenu whose keys work from its
    /// parent menu).
    enum KeyScope { KeysAlways, KeysWhileOpen };

    explicit ColorLabelMenu(QWidget* parent, KeyScope keys = KeysAlways);
    ~ColorLabelMenu() override;

    /// Binds the menu to a label service; binding the same service again does nothing.
    void SetModel(const std::shared_ptr<ColorLabelManager>& service);
    /// Takes the names, colours and labels of the sixteen entries from the service.
    void RefreshLabels();
    /// Checks the entry of `label`; an empty label, or one no entry holds, checks none.
    void SetCheckedLabel(const ColorLabelPtr& label);
    /// Checks the label the layers share (`assets` gives the defaults of asset layers); false
    /// for an empty set or without a service.
    bool Update(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers, const ledra::AssetList& assets);
    /// The same for clips of the editing sequence.
    bool Update(const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& objects);

    /// The entries of the label group: "<MIXED>", "None", then the sixteen labels.
    QList<QAction*> LabelActions() const;
    /// The entries of the selection group: "<Label Selection None>", then nine labels.
    QList<QAction*> SelectionActions() const;
    QAction* EditLabelsAction() const;
    QAction* SelectMatchingAction() const;

signals:
    void ColorLabelWasChanged(kesp::ui::common::ColorLabelPtr label);
    void SelectMatchingLabels(kesp::ui::common::ColorLabelPtr label);

private:
    template <class Objects, class LabelOf>
    bool UpdateWith(const Objects& objects, LabelOf labelOf);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
