/*
 * Shows autosave files as a tree of projects and saves, and turns the user's choice into signals.
 * Populate sorts the files and AddFile reads each project's name and files the save under a
 * matching top-level item. The user role has two meanings: a grouping key on a project item, an
 * absolute path on a save. SelectionChanged keeps `current` and the buttons in step with the tree,
 * and the button handlers translate `current` through PathOf or PathsOf. Opening closes the dialog
 * before it signals, while saving and deleting leave it open.
 */
#include "dialogs/AutoSaveRecoveryDialog.h"

#include "projectio/FileUtilities.h"
#include "projectio/ProjectIO.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kesp::ui::common {

struct AutoSaveRecoveryDialog::Private {
    QLabel* labelMessage = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* open = nullptr;
    QPushButton* save = nullptr;
    QPushButton* discard = nullptr;
    QPushButton* cancel = nullptr;
    // Points into the tree, which owns the item. It is null unless exactly one item is selected,
    // and has to be reset whenever the tree is cleared.
    QTreeWidgetItem* current = nullptr;
    QPointer<QMenu> menu;
    QPointer<QAction> reveal;
};

AutoSaveRecoveryDialog::AutoSaveRecoveryDialog(const QString& message, QWidget* parent)
    : KespDialog(tr("Recovered Projects"), parent, Resizable)
    , d(std::make_unique<Private>())
{
    // Closing must only hide the dialog: the open handlers still emit after accept(), and Populate
    // can fill the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QWidget* content = ContentWidget();
    if (content->objectName().isEmpty())
        content->setObjectName("AutoSaveRecoveryDialog");
    content->setWindowModality(Qt::ApplicationModal);
    content->resize(450, 313);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    content->setMinimumSize(450, 200);
    content->setProperty("fill-background", "panel");

    auto* layout = new QVBoxLayout(content);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(content);
    main->setObjectName("mainWidget");
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setObjectName("verticalLayout_2");
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);
    d->labelMessage = new QLabel(message, main);
    d->labelMessage->setObjectName("labelMessage");
    d->tree = new QTreeWidget(main);
    d->tree->setObjectName("treeWidget");
    d->tree->setFocusPolicy(Qt::NoFocus);
    d->tree->setContextMenuPolicy(Qt::CustomContextMenu);
    d->tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->tree->setSelectionMode(QAbstractItemView::SingleSelection);
    d->tree->setHeaderLabel(tr("Project"));
    d->tree->header()->setVisible(false);
    mainLayout->addWidget(d->labelMessage);
    mainLayout->addWidget(d->tree);

    auto* buttons = new QWidget(content);
    buttons->setObjectName("buttonBox_2");
    buttons->setProperty("fill-important", true);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setObjectName("buttonBox");
    buttonLayout->setSpacing(6);
    buttonLayout->setContentsMargins(12, 12, 12, 12);
    const auto makeButton = [buttons, buttonLayout](const char* name, const QString& text) {
        auto* button = new QPushButton(text, buttons);
        button->setObjectName(name);
        buttonLayout->addWidget(button);
        return button;
    };
    d->open = makeButton("openProjectButton", tr("Open Project"));
    d->save = makeButton("saveProjectButton", tr("Save Project"));
    d->discard = makeButton("discardProjectButton", tr("Delete Project"));
    d->cancel = makeButton("cancelButton", tr("Cancel"));
    // Tab runs from Cancel to Open, Save and Delete, although Cancel stands last in the row. The
    // tree takes no keyboard focus.
    setTabOrder(d->cancel, d->open);
    setTabOrder(d->open, d->save);
    setTabOrder(d->save, d->discard);
    layout->addWidget(main);
    layout->addWidget(buttons);

    connect(d->tree, &QTreeWidget::itemSelectionChanged, this, &AutoSaveRecoveryDialog::SelectionChanged);
    connect(d->open, &QPushButton::clicked, this, [this] {
        if (!d->current)
            return;
        // Copied before accept(), because slots that run on closing could refill the tree and
        // delete the item. The signal comes last, so its receivers run with the dialog already
        // closed.
        const QString path = PathOf(d->current);
        accept();
        emit OpenProject(path);
    });
    connect(d->save, &QPushButton::clicked, this, [this] {
        // The flag tells a whole project from a single save. A project with three autosaves sends
        // its newest path and true; one selected save sends its own path and false.
        if (d->current)
            emit SaveProject(PathOf(d->current), d->current->childCount() > 0);
    });
    connect(d->discard, &QPushButton::clicked, this, [this] {
        if (d->current)
            emit DeleteProject(PathsOf(d->current));
    });
    connect(d->tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Only a save opens on double-click; on a project item the gesture is left to the tree's
        // own expanding and collapsing.
        if (!d->current || d->current->childCount() > 0)
            return;
        const QString path = PathOf(d->current);
        accept();
        emit OpenProject(path);
    });
    connect(d->cancel, &QPushButton::clicked, this, &QDialog::reject);

    d->menu = new QMenu(this);
    d->reveal = d->menu->addAction(tr("Open File Location..."));
    d->reveal->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(d->reveal, &QAction::triggered, this, [this] {
        if (d->current && !PathOf(d->current).isNull())
            FileUtilities::RevealInExplorer(PathOf(d->current));
    });
    connect(d->tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The position is relative to the viewport, so it is mapped through the viewport. Over
        // empty space there is no item and no menu.
        if (d->tree->itemAt(position) && d->menu)
            d->menu->exec(d->tree->viewport()->mapToGlobal(position));
    });
    // Nothing is selected yet, so this starts the three action buttons disabled.
    SelectionChanged();
}

AutoSaveRecoveryDialog::~AutoSaveRecoveryDialog() = default;

void AutoSaveRecoveryDialog::Populate(const QList<QFileInfo>& files)
{
    if (files.isEmpty())
        return;
    d->tree->clear();
    // clear() has deleted the items, so the old pointer must not survive it.
    d->current = nullptr;
    QList<QFileInfo> sorted = files;
    // Oldest first, because AddFile inserts each save at the top of its project. Saves from 10:00,
    // 10:10 and 10:05 are added as 10:00, 10:05, 10:10 and end up listed as 10:10, 10:05, 10:00.
    // PathOf relies on this when it takes child 0 as the newest. Projects themselves appear in the
    // order of their oldest save.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& file : sorted)
        AddFile(file);
    // Called by hand, since clearing the tree drops the selection without a selection signal.
    SelectionChanged();
}

void AutoSaveRecoveryDialog::AddFile(const QFileInfo& file)
{
    // Only the last suffix is cut off: "Film.a.1" and "Film.a.2" both give "Film.a" and can share
    // a project item. The directory plays no part in the key.
    const QString key = QFileInfo(file.fileName()).completeBaseName();
    QString name;
    if (!ProjectIO::ReadProjectName(name, file.absoluteFilePath()))
        name = tr("Untitled Project");
    QTreeWidgetItem* project = nullptr;
    // Name and key must both match. Two projects whose names cannot be read are both called
    // "Untitled Project", yet stay apart when their keys differ. The search is not recursive, so
    // it sees top-level items only.
    for (QTreeWidgetItem* item : d->tree->findItems(name, Qt::MatchExactly, 0)) {
        if (item->data(0, Qt::UserRole).toString() == key) {
            project = item;
            break;
        }
    }
    if (!project) {
        project = new QTreeWidgetItem(d->tree, QStringList(name));
        project->setData(0, Qt::UserRole, key);
    }
    auto* entry = new QTreeWidgetItem(QStringList(tr("Saved ") + file.lastModified().toString(Qt::TextDate)));
    entry->setData(0, Qt::UserRole, file.absoluteFilePath());
    // The entry was created without a parent; the project item takes ownership here.
    project->insertChild(0, entry);
}

void AutoSaveRecoveryDialog::SelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = d->tree->selectedItems();
    const bool one = selected.size() == 1;
    d->current = one ? selected.front() : nullptr;
    d->open->setEnabled(one);
    d->save->setEnabled(one);
    d->discard->setEnabled(one);
}

QTreeWidgetItem* AutoSaveRecoveryDialog::CurrentItem() const { return d->current; }
QTreeWidget* AutoSaveRecoveryDialog::Tree() const { return d->tree; }
QPushButton* AutoSaveRecoveryDialog::OpenButton() const { return d->open; }
QPushButton* AutoSaveRecoveryDialog::SaveButton() const { return d->save; }
QPushButton* AutoSaveRecoveryDialog::DeleteButton() const { return d->discard; }
QPushButton* AutoSaveRecoveryDialog::CancelButton() const { return d->cancel; }

QStringList AutoSaveRecoveryDialog::PathsOf(const QTreeWidgetItem* item)
{
    QStringList paths;
    if (!item)
        return paths;
    // An item without children is taken to be a save. This holds because AddFile gives a new
    // project its first entry at once; a project item left empty would return its grouping key as
    // if it were a path.
    if (item->childCount() == 0)
        return QStringList(item->data(0, Qt::UserRole).toString());
    for (int i = 0; i < item->childCount(); ++i)
        paths << item->child(i)->data(0, Qt::UserRole).toString();
    return paths;
}

QString AutoSaveRecoveryDialog::PathOf(const QTreeWidgetItem* item)
{
    // No item gives a null string, which the "Open File Location..." handler tests for.
    if (!item)
        return QString();
    if (item->childCount() > 0)
        return item->child(0)->data(0, Qt::UserRole).toString();
    return item->data(0, Qt::UserRole).toString();
}

} // namespace kesp::ui::common
