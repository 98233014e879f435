/*
 * Fills a menu with the export queue's actions from one static table and keeps a pointer to each
 * in the member its row names. The constructor walks the table: AddCommandAction creates the
 * action, adds it to the menu and registers a shortcut where the row has a command, then the
 * constructor sets the shortcut context and any separator. The menu is parent and owner of the
 * actions, so the QPointer members only watch them and turn null when the menu goes.
 */
#include "exportpanel/ExportTaskActions.h"

#include "common/ShortcutsController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace kesp::ui::exporter {

namespace {

struct ActionRow {
    QPointer<QAction> ExportTaskActions::*member;
    const char* text;
    const char* objectName;
    bool withChildren; // shortcut context: the widget and its children, else the window
    quint32 command; // shortcut command, 0 for none
    bool separatorAfter;
};

} // namespace

ExportTaskActions::ExportTaskActions(common::ShortcutsController& controller)
    : m_menu(std::make_unique<QMenu>())
{
    // Inside the constructor the table may name private members, which it could not do at
    // namespace scope. Row order is menu order.
    static const ActionRow rows[] = {
        {&ExportTaskActions::m_saveOutputAs, QT_TRANSLATE_NOOP("ExportTaskActions", "Save Output As..."), nullptr, true,
         0, false},
        {&ExportTaskActions::m_revealOutput, QT_TRANSLATE_NOOP("ExportTaskActions", "Reveal Output"), nullptr, false, 0,
         true},
        {&ExportTaskActions::m_duplicate, QT_TRANSLATE_NOOP("ExportTaskActions", "Duplicate Task(s)"), "duplicate",
         true, 14, false},
        {&ExportTaskActions::m_forceStart, QT_TRANSLATE_NOOP("ExportTaskActions", "Force Start"), nullptr, false, 0,
         true},
        {&ExportTaskActions::m_remove, QT_TRANSLATE_NOOP("ExportTaskActions", "Remove Task(s)"), "remove", true, 9,
         false},
        {&ExportTaskActions::m_removeFinished, QT_TRANSLATE_NOOP("ExportTaskActions", "Remove Finished Task(s)"),
         nullptr, false, 0, true},
        {&ExportTaskActions::m_startExporting, QT_TRANSLATE_NOOP("ExportTaskActions", "Start Exporting"), nullptr, true,
         0, true},
        {&ExportTaskActions::m_selectAll, QT_TRANSLATE_NOOP("ExportTaskActions", "Select All"), "selectAll", true, 15,
         false},
        {&ExportTaskActions::m_collapseAll, QT_TRANSLATE_NOOP("ExportTaskActions", "Collapse All"), nullptr, false, 0,
         false},
    };
    for (const ActionRow& row : rows) {
        QAction* action = AddCommandAction(*m_menu, row.text, row.objectName, row.command, controller, m_context);
        action->setShortcutContext(row.withChildren ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        if (row.separatorAfter)
            m_menu->addSeparator();
        this->*row.member = action;
    }
}

// Defined here, where QMenu is a complete type, as the unique_ptr has to delete it.
ExportTaskActions::~ExportTaskActions() = default;

QAction* AddCommandAction(QMenu& menu, const char* text, const char* objectName, quint32 command,
                          common::ShortcutsController& controller, const qvtl::QvID& context)
{
    // The context string must match the one in the table's QT_TRANSLATE_NOOP marks, or the lookup
    // finds no translation.
    auto* action = new QAction(QCoreApplication::translate("ExportTaskActions", text), &menu);
    if (objectName)
        action->setObjectName(QString::fromLatin1(objectName));
    action->setEnabled(false);
    menu.addAction(action);
    if (command)
        controller.RegisterAction(command, action, context);
    return action;
}

} // namespace kesp::ui::exporter
