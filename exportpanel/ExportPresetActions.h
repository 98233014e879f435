#pragma once

#include "qvtl/QvID.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;

namespace kesp::ui::common {
class ShortcutsController;
}

namespace kesp::ui::exporter {

/// The commands of the preset list and its context menu: the "Create Preset" submenu with one
/// entry per preset format (each carrying its `PresetFormat`), Rename, Edit, Make Default,
/// Delete, Duplicate and Select All. Every action starts disabled and acts only while the list
/// or a child of it has focus; the list switches them. Rename, Delete, Duplicate and Select All
/// carry the keys of the user's shortcut set.
class ExportPresetActions : public QObject {
    Q_OBJECT

public:
    explicit ExportPresetActions(common::ShortcutsController& controller);
    ~ExportPresetActions() override;

    QMenu* Menu() const { return m_menu.get(); }
    QMenu* CreatePresetMenu() const { return m_createPreset; }
    QAction* RenameAction() const { return m_rename; }
    QAction* EditAction() const { return m_edit; }
    QAction* MakeDefaultAction() const { return m_makeDefault; }
    QAction* DeleteAction() const { return m_delete; }
    QAction* DuplicateAction() const { return m_duplicate; }
    QAction* SelectAllAction() const { return m_selectAll; }
    const qvtl::QvID& ContextID() const { return m_context; }

private:
    std::unique_ptr<QMenu> m_menu;
    qvtl::QvID m_context = qvtl::QvID::Generate();
    QPointer<QMenu> m_createPreset;
    QPointer<QAction> m_rename;
    QPointer<QAction> m_edit;
    QPointer<QAction> m_makeDefault;
    QPointer<QAction> m_delete;
    QPointer<QAction> m_duplicate;
    QPointer<QAction> m_selectAll;
};

} // namespace kesp::ui::exporter
