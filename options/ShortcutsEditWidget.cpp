#include "options/ShortcutsEditWidget.h"

#include "common/ShortcutsController.h"
#include "options/ShortcutSet.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kesp::ui::common {

ShortcutsEditWidget::ShortcutsEditWidget(const std::shared_ptr<ShortcutsController>& controller, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_controller(controller)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ShortcutsEditWidget"));
    m_tree->setObjectName(QStringLiteral("treeWidgetShortcuts"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Command"), tr("Shortcut")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

ShortcutsEditWidget::~ShortcutsEditWidget() = default;

void ShortcutsEditWidget::SetShortcutSet(const std::shared_ptr<ShortcutSet>& set) { m_set = set; }

const std::shared_ptr<ShortcutSet>& ShortcutsEditWidget::Set() const { return m_set; }

QTreeWidget* ShortcutsEditWidget::Tree() const { return m_tree; }

void ShortcutsEditWidget::Populate()
{
    m_tree->clear();
    if (!m_set)
        return;
    const auto controller = m_controller.lock();
    for (const auto& [id, category] : m_set->Categories()) {
        auto* top = new QTreeWidgetItem(m_tree, {category->Name()});
        for (const ShortcutCommandPtr& command : category->Commands()) {
            QStringList keys;
            for (const ShortcutEntry& entry : command->CurrentShortcuts())
                keys << entry.sequence.toString(QKeySequence::NativeText);
            const QString name =
                controller ? controller->CommandNames().value(static_cast<quint32>(command->ID())) : QString();
            new QTreeWidgetItem(top, {name, keys.join(QStringLiteral(", "))});
        }
    }
}

void ShortcutsEditWidget::RestoreDefaults()
{
    const auto controller = m_controller.lock();
    if (!controller || !m_set)
        return;
    ShortcutsController::ReadShortcutFile(controller->DefaultFilePath(), m_set);
    Populate();
    m_tree->expandAll();
}

} // namespace kesp::ui::common
