#pragma once

#include "qvtl/QvID.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <QAction>
class QMenu;

namespace kesp::ui::common {
class ShortcutsController;
}

namespace kesp::ui::exporter {

/// The nine commands of the export queue list and their context menu. Every action starts
/// disabled; the queue list switches them. Duplicate, Remove and Select All carry the keys of
/// the user's shortcut set.
class ExportTaskActions : public QObject {
    Q_OBJECT

public:
    explicit ExportTaskActions(common::ShortcutsController& controller);
    ~ExportTaskActions() override;

    QAction* SaveOutputAsAction() const { return m_saveOutputAs; }
    QAction* RevealOutputAction() const { return m_revealOutput; }
    QAction* DuplicateTasksAction() const { return m_duplicate; }
    QAction* ForceStartAction() const { return m_forceStart; }
    QAction* RemoveTasksAction() const { return m_remove; }
    QAction* RemoveFinishedTasksAction() const { return m_removeFinished; }
    QAction* StartExportingAction() const { return m_startExporting; }
    QAction* SelectAllAction() const { return m_selectAll; }
    QAction* CollapseAllAction() const { return m_collapseAll; }
    QMenu* Menu() const { return m_menu.get(); }
    const qvtl::QvID& ContextID() const { return m_context; }

private:
    std::unique_ptr<QMenu> m_menu;
    qvtl::QvID m_context = qvtl::QvID::Generate();
    QPointer<QAction> m_saveOutputAs;
    QPointer<QAction> m_revealOutput;
    QPointer<QAction> m_duplicate;
    QPointer<QAction> m_forceStart;
    QPointer<QAction> m_remove;
    QPointer<QAction> m_removeFinished;
    QPointer<QAction> m_startExporting;
    QPointer<QAction> m_selectAll;
    QPointer<QAction> m_collapseAll;
};

/// Adds a disabled action to `menu`, its text translated in the context "ExportTaskActions",
/// with an object name when one is given and, for a command other than 0, the key of that
/// command in the user's shortcut set under `context`.
QAction* AddCommandAction(QMenu& menu, const char* text, const char* objectName, quint32 command,
                          common::ShortcutsController& controller, const qvtl::QvID& context);

} // namespace kesp::ui::exporter
