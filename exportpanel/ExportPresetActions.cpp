/*
 * Builds the preset list's menu: a submenu with one entry for each preset format, then the
 * commands listed in a table. The table ties each command to the member that keeps its action, so
 * that other classes can reach the actions individually. Everything happens in the constructor,
 * and no triggered signal is handled here.
 */
#include "exportpanel/ExportPresetActions.h"

#include "common/ShortcutsController.h"
#include "exporter/ExportPresetManager.h"
#include "exportpanel/ExportTaskActions.h"

#include <QCoreApplication>
#include <QMenu>

namespace kesp::ui::exporter {

namespace {

struct ActionRow {
    // Pointer to the member that receives the created action, which lets one loop fill all of
    // them.
    QPointer<QAction> ExportPresetActions::*member;
    const char* text;
    const char* objectName;
    quint32 command; // shortcut command, 0 for none
    bool separatorAfter;
};

} // namespace

ExportPresetActions::ExportPresetActions(common::ShortcutsController& controller)
    : m_menu(std::make_unique<QMenu>())
{
    m_createPreset = m_menu->addMenu(QCoreApplication::translate("ExportTaskActions", "Create Preset"));
    for (const PresetFormat& format : ExportPresetManager::Formats()) {
        QAction* entry = m_createPreset->addAction(format.description);
        // Each entry carries its whole format, so a handler can read it from the triggered action
        // without matching the text.
        entry->setData(QVariant::fromValue(format));
    }
    // Table order is menu order. QT_TRANSLATE_NOOP only marks the texts for translation; the table
    // keeps the untranslated source.
    static const ActionRow rows[] = {
        {&ExportPresetActions::m_rename, QT_TRANSLATE_NOOP("ExportTaskActions", "Rename Preset..."), nullptr, 10,
         false},
        {&ExportPresetActions::m_edit, QT_TRANSLATE_NOOP("ExportTaskActions", "Edit Preset..."), nullptr, 0, true},
        {&ExportPresetActions::m_makeDefault, QT_TRANSLATE_NOOP("ExportTaskActions", "Make Default"), nullptr, 0, true},
        {&ExportPresetActions::m_delete, QT_TRANSLATE_NOOP("ExportTaskActions", "Delete Preset(s)"), "remove", 9,
         false},
        {&ExportPresetActions::m_duplicate, QT_TRANSLATE_NOOP("ExportTaskActions", "Duplicate Preset(s)"), "duplicate",
         14, true},
        {&ExportPresetActions::m_selectAll, QT_TRANSLATE_NOOP("ExportTaskActions", "Select All"), "selectAll", 15,
         false},
    };
    for (const ActionRow& row : rows) {
        this->*row.member = AddCommandAction(*m_menu, row.text, row.objectName, row.command, controller, m_context);
        if (row.separatorAfter)
            m_menu->addSeparator();
    }
    // Covers the menu's own actions, including the submenu's, but not the format entries inside
    // it. All start disabled because no selection is known here, and the shortcut context limits
    // their keys to when the focus is in the widget holding them or its children.
    for (QAction* action : m_menu->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setEnabled(false);
    }
}

ExportPresetActions::~ExportPresetActions() = default;

} // namespace kesp::ui::exporter
