/*
 * Lists the commands of a shortcut set in a tree, by category, with a `ShortcutInputWidget` in the
 * second column of each command row, and decides which field records. A click on that column makes
 * the field `active` and puts it in front of the tree's key events. Its edit signal leads to
 * `SlotShortcutEdited`, which either reports a conflict and lets recording go on, or ends
 * recording through `DisableItemFocus` and stores the key. Clear and Reset end recording by the
 * same route. Changes go straight into the commands of the set, not through `Commit`.
 */
#include "options/ShortcutsEditWidget.h"

#include "common/ShortcutsController.h"
#include "common/settings/ShortcutSet.h"
#include "engines/kivo/SearchLineEdit.h"
#include "options/ShortcutInputWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kConflictImage = QStringLiteral(":/images/images/exclamation-double.png");

// Column 2 (hidden) of a category row remembers its expansion while a search is applied.
constexpr int kKeyColumn = 1;
constexpr int kExpansionColumn = 2;

} // namespace

struct ShortcutsEditWidget::Private {
    // The widgets here are children of the page, so Qt's parent ownership deletes them.
    kivo::SearchLineEdit* search = nullptr;
    QTreeWidget* tree = nullptr;
    QWidget* conflictPanel = nullptr;
    QLabel* conflictText = nullptr;
    std::shared_ptr<ShortcutsController> controller;
    std::shared_ptr<ShortcutSet> set;
    // The one field that is recording, or null. The tree owns the fields, and `QPointer` turns
    // null when one is destroyed.
    QPointer<ShortcutInputWidget> active;
    // True from the first non-empty search text until the search is cleared; it guards the saved
    // expansion of the category rows.
    bool filtering = false;

    void SetupUi(QWidget* page);
    // Null for a null item, for a category row, which has no parent item, and for a row without a
    // field.
    ShortcutInputWidget* Field(QTreeWidgetItem* item) const
    {
        return item && item->parent() ? qobject_cast<ShortcutInputWidget*>(tree->itemWidget(item, kKeyColumn))
                                      : nullptr;
    }
    // Empty when there is no controller or it has no name for the ID; `SetShortcutSet` gives such
    // commands no row.
    QString CommandName(qint32 id) const
    {
        return controller ? controller->CommandNames().value(static_cast<quint32>(id)) : QString();
    }
};

void ShortcutsEditWidget::Private::SetupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("ShortcutSettingsWidget"));
    page->resize(531, 557);
    auto* verticalLayout = new QVBoxLayout(page);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* styled = new QWidget(page);
    styled->setObjectName(QStringLiteral("styledWidget"));
    styled->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout2 = new QVBoxLayout(styled);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);
    auto* searchRow = new QHBoxLayout();
    searchRow->setObjectName(QStringLiteral("horizontalLayout_search"));
    searchRow->setContentsMargins(12, 12, 12, 12);
    search = new kivo::SearchLineEdit(styled);
    search->setObjectName(QStringLiteral("lineEditSearchShortcuts"));
    search->setProperty("special-style", QStringLiteral("search-box"));
    // `Private` is no `QObject`, so the page's `tr` is named explicitly, which also puts the text
    // in the page's translation context.
    search->setPlaceholderText(ShortcutsEditWidget::tr("Search in Shortcuts"));
    searchRow->addWidget(search);
    verticalLayout2->addLayout(searchRow);
    tree = new QTreeWidget(styled);
    tree->setObjectName(QStringLiteral("treeWidgetShortcuts"));
    tree->header()->setVisible(false);
    verticalLayout2->addWidget(tree);
    conflictPanel = new QWidget(styled);
    conflictPanel->setObjectName(QStringLiteral("widgetConflict"));
    auto* grid = new QGridLayout(conflictPanel);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(12);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* icon = new QLabel(conflictPanel);
    icon->setObjectName(QStringLiteral("label_9"));
    icon->setMinimumSize(32, 24);
    icon->setMaximumSize(32, 32);
    icon->setPixmap(QPixmap(kConflictImage));
    icon->setProperty("pixmap-path", kConflictImage);
    grid->addWidget(icon, 0, 0);
    conflictText = new QLabel(conflictPanel);
    conflictText->setObjectName(QStringLiteral("labelConflict"));
    conflictText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    conflictText->setWordWrap(true);
    grid->addWidget(conflictText, 0, 1);
    conflictPanel->hide();
    verticalLayout2->addWidget(conflictPanel);
    verticalLayout->addWidget(styled);
    QWidget::setTabOrder(search, tree);
}

ShortcutsEditWidget::ShortcutsEditWidget(const std::shared_ptr<ShortcutsController>& controller, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    d->controller = controller;
    d->SetupUi(this);
    // Replaces the object name that `SetupUi` gave the page, so it has to follow that call.
    setObjectName(QStringLiteral("ShortcutsEditWidget"));
    d->tree->setColumnCount(3);
    d->tree->setColumnHidden(kExpansionColumn, true);
    d->tree->setColumnWidth(0, 250);
    // Two labels for three columns: the call does not reduce the column count, so the hidden
    // expansion column stays.
    d->tree->setHeaderLabels({tr("Command"), tr("Shortcut")});
    d->tree->header()->setSectionsMovable(false);
    // Installed before the filter of any field. Qt asks the filter installed last first, so a
    // recording field sees a key before the page does.
    d->tree->installEventFilter(this);
    connect(d->tree, &QTreeWidget::itemClicked, this, &ShortcutsEditWidget::SlotActivateShortcutHandler);
    connect(d->search, &QLineEdit::textChanged, this, &ShortcutsEditWidget::SlotFilterEdited);
}

ShortcutsEditWidget::~ShortcutsEditWidget() = default;

// Rebuilds the tree from nothing; a null set leaves it empty. The fields share the commands with
// the set, so an edit in a field is an edit of the set.
void ShortcutsEditWidget::SetShortcutSet(const std::shared_ptr<ShortcutSet>& set)
{
    d->set = set;
    d->tree->clear();
    if (!set)
        return;
    for (const auto& [id, category] : set->Categories()) {
        auto* top = new QTreeWidgetItem(d->tree, {category->Name()});
        for (const ShortcutCommandPtr& command : category->Commands()) {
            const QString name = d->CommandName(command->ID());
            if (name.isEmpty())
                continue;
            auto* item = new QTreeWidgetItem(top, {name});
            auto* field = new ShortcutInputWidget(command, d->tree);
            // The tree takes ownership of the field, which goes when its row does.
            d->tree->setItemWidget(item, kKeyColumn, field);
            // Clear and Reset on one field end recording in whichever field is active, not just in
            // the sender.
            connect(field, &ShortcutInputWidget::SignalShortcutCleared, this, &ShortcutsEditWidget::DisableItemFocus);
            connect(field, &ShortcutInputWidget::SignalShortcutReset, this, &ShortcutsEditWidget::DisableItemFocus);
            connect(field, &ShortcutInputWidget::SignalShortcutEdited, this, &ShortcutsEditWidget::SlotShortcutEdited);
        }
    }
}

const std::shared_ptr<ShortcutSet>& ShortcutsEditWidget::Set() const { return d->set; }

// Nothing is left to do, since each accepted key, Clear and Reset has already been written to its
// command.
void ShortcutsEditWidget::Commit() { }

void ShortcutsEditWidget::RestoreDefaults()
{
    // Rows hidden by a search are reset too, while locked fields ignore the call. The first reset
    // that signals ends a running recording, which may store the key shown there; if that field
    // comes later in the loop, its own reset then replaces that key.
    for (int i = 0; i < d->tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = d->tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            if (ShortcutInputWidget* field = d->Field(category->child(j)))
                field->ResetShortcut();
        }
    }
}

void ShortcutsEditWidget::SlotFilterEdited(const QString& filter)
{
    if (filter.isEmpty()) {
        d->filtering = false;
        for (int i = 0; i < d->tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = d->tree->topLevelItem(i);
            // Puts back the state saved when the search began. A category that was collapsed
            // before typing collapses again, even though a match had opened it.
            category->setExpanded(category->data(kExpansionColumn, Qt::UserRole).toBool());
            category->setHidden(false);
            for (int j = 0; j < category->childCount(); ++j)
                category->child(j)->setHidden(false);
        }
        return;
    }
    // The state is saved once per search. Typing "c" saves it and opens the matching categories;
    // saving again at "co" would record those as opened by the user.
    if (!d->filtering) {
        d->filtering = true;
        for (int i = 0; i < d->tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = d->tree->topLevelItem(i);
            category->setData(kExpansionColumn, Qt::UserRole, category->isExpanded());
        }
    }
    for (int i = 0; i < d->tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = d->tree->topLevelItem(i);
        category->setHidden(true);
        bool any = false;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* item = category->child(j);
            const ShortcutInputWidget* field = d->Field(item);
            const QList<ShortcutEntry> current = field ? field->Command()->CurrentShortcuts() : QList<ShortcutEntry>();
            // Portable text keeps searches the same on each platform, even where the field shows
            // native symbols. The filter "ctrl+s" finds Ctrl+S and also Ctrl+Shift+S, whose text
            // begins the same way.
            const QString key =
                current.isEmpty() ? QString() : current.first().sequence.toString(QKeySequence::PortableText);
            // A recording field matches any filter, so its row does not vanish while it takes
            // keys. Category names are not searched.
            const bool matches = item->text(0).contains(filter, Qt::CaseInsensitive)
                || key.contains(filter, Qt::CaseInsensitive) || (field && field->IsRecording());
            item->setHidden(!matches);
            any = any || matches;
        }
        if (any) {
            category->setHidden(false);
            category->setExpanded(true);
        }
    }
}

// Ends the current recording, if there is one, and keeps the shown key unless it was rejected.
// Calls without an active field do nothing, so the signals and slots can call this freely.
void ShortcutsEditWidget::DisableItemFocus()
{
    if (!d->active)
        return;
    // With the filter gone, key presses on the tree go to the page's own `eventFilter` again.
    d->tree->removeEventFilter(d->active);
    d->active->EndRecording();
    d->conflictPanel->hide();
    d->active = nullptr;
}

void ShortcutsEditWidget::SlotClearButtonClicked() { ApplyToSelected(&ShortcutInputWidget::ClearShortcut); }

void ShortcutsEditWidget::SlotResetButtonClicked() { ApplyToSelected(&ShortcutInputWidget::ResetShortcut); }

// Runs Clear or Reset on the first selected row; a selected category row has no field and is
// passed over.
void ShortcutsEditWidget::ApplyToSelected(void (ShortcutInputWidget::*change)())
{
    const QList<QTreeWidgetItem*> selected = d->tree->selectedItems();
    if (ShortcutInputWidget* field = selected.isEmpty() ? nullptr : d->Field(selected.first())) {
        field->SetConflict(false);
        field->update();
        (field->*change)();
    }
    // Clear and Reset return without a signal for a locked field, so recording is ended here as
    // well.
    DisableItemFocus();
}

void ShortcutsEditWidget::SlotShortcutEdited(ShortcutInputWidget* widget, const QKeySequence& key)
{
    if (!widget || !d->set)
        return;
    const ShortcutCommandPtr& command = widget->Command();
    const std::shared_ptr<ShortcutCategory> category = command->Category();
    const ShortcutCommandPtr other =
        category ? ShortcutsController::FindConflict(d->set, category->ID(), key) : ShortcutCommandPtr();
    // Pressing the key the command already has finds the command itself, which is no conflict.
    if (other && other != command) {
        widget->SetConflict(true);
        widget->update();
        d->conflictText->setText(tr("The \"%1\" shortcut is already assigned to the \"%2\" command.")
                                     .arg(key.toString(QKeySequence::PortableText), d->CommandName(other->ID())));
        d->conflictPanel->show();
        // Recording stays on after a rejection. If Ctrl+O is taken, it is shown in red and not
        // stored, and the next press, say Ctrl+K, is checked afresh.
        return;
    }
    // Has to be cleared before `DisableItemFocus`: with the flag still set, `EndRecording` would
    // discard the new key and show the old one.
    widget->SetConflict(false);
    widget->update();
    DisableItemFocus();
    // `EndRecording` has written the key to the field's own command; this writes it to the command
    // the set finds under that ID, again in the first entry only.
    if (const ShortcutCommandPtr stored = d->set->FindCommand(command->ID())) {
        QList<ShortcutEntry> current = stored->CurrentShortcuts();
        if (current.isEmpty())
            current.append({key, true});
        else
            current.first().sequence = key;
        stored->SetCurrentShortcuts(current);
        widget->UpdateResetButton();
    }
}

void ShortcutsEditWidget::SlotActivateShortcutHandler(QTreeWidgetItem* item, int column)
{
    // A click anywhere in the tree first finishes the previous recording, so at most one field
    // records at a time. A click on the name column does no more than that.
    DisableItemFocus();
    ShortcutInputWidget* field = column == kKeyColumn ? d->Field(item) : nullptr;
    if (!field || field->IsLocked())
        return;
    d->active = field;
    field->SetRecording(true);
    field->update();
    // The key events go to the tree, not the field, so the field has to filter the tree to get
    // them.
    d->tree->installEventFilter(field);
}

bool ShortcutsEditWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Reached when no field is recording, as a recording field consumes each key press first.
    // Arrows and Escape go on to the tree; other keys stop here, so typing does not start the
    // tree's own keyboard search.
    if (watched == d->tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool passes = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
            || key == Qt::Key_Escape;
        return !passes;
    }
    return OptionsSettingsWidget::eventFilter(watched, event);
}

} // namespace kesp::ui::common
