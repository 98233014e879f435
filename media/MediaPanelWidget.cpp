/*
 * Builds the media panel in code and ties its controls to one MediaModel. The constructor lays out
 * the rows of buttons around the bin tree, creates the actions that work on that tree, and maps
 * the sort, group, mode and count controls onto rows of a settings model. Only then does it attach
 * to the model and ask it to refill the bin, because the messages that follow use those parts.
 * Later field changes arrive in OnMessage, which refreshes the matching settings rows, while a
 * user's pick travels the other way through the mapper's delegate.
 */
#include "media/MediaPanelWidget.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaTreeWidget.h"
#include "media/MediaWidgetModel.h"
#include "media/NewCompositionAssetButton.h"
#include "widgets/ElidedToolButton.h"

#include <QAction>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::media {

using namespace common;

namespace {

QWidget* Row(QWidget* parent, QVBoxLayout* into, const char* name, const QMargins& margins, int spacing)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(margins);
    box->setSpacing(spacing);
    into->addWidget(row);
    return row;
}

// The row must already have a layout, as those from Row do, because the button is appended through
// it. The icon is passed as a name in a dynamic property, not set as a QIcon.
QToolButton* IconButton(QWidget* row, const char* name, const QString& toolTip, const char* icon)
{
    auto* button = new QToolButton(row);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setProperty("icon-only", true);
    button->setProperty("icon-image", QLatin1String(icon));
    row->layout()->addWidget(button);
    return button;
}

} // namespace

// The raw pointers name children that Qt's parent tree owns and deletes, so nothing here frees
// them. The actions are held by a shared pointer instead, and the import menu is watched by a
// QPointer, which turns null if the menu is destroyed first.
struct MediaPanelWidget::Private {
    MediaTreeWidget* tree = nullptr;
    QToolButton* importButton = nullptr;
    QToolButton* importMenuButton = nullptr;
    QToolButton* listMode = nullptr;
    QToolButton* previewMode = nullptr;
    QComboBox* arrangeBy = nullptr;
    QComboBox* groupBy = nullptr;
    QToolButton* sortOrder = nullptr;
    QLabel* count = nullptr;
    QToolButton* newFolder = nullptr;
    NewCompositionAssetButton* newComp = nullptr;
    kivo::SearchLineEdit* search = nullptr;
    MediaWidgetModel* settings = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    std::shared_ptr<MediaActions> actions;
    QPointer<MediaImportMenu> importMenu;
};

// The steps depend on each other: the actions need the tree, the mapper needs the finished
// controls, and ModelChanged and OnMessage use the tree, the settings and the actions, so the
// model is attached after all of these exist.
MediaPanelWidget::MediaPanelWidget(const std::shared_ptr<MediaModel>& model, const qvtl::QvID& panelId, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MediaWidget"));
    resize(459, 273);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QWidget* tools = Row(this, layout, "widget_6", QMargins(12, 12, 12, 0), 0);
    auto* import = new ElidedToolButton(tools);
    import->setObjectName(QStringLiteral("toolButtonImport"));
    import->setFocusPolicy(Qt::NoFocus);
    import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    import->setProperty("icon-image", QStringLiteral("folder-open"));
    tools->layout()->addWidget(import);
    d->importButton = import;
    d->importMenuButton = IconButton(tools, "toolButtonImportMenu", tr("Import Special Media"), "caret-right");
    d->importMenuButton->setPopupMode(QToolButton::InstantPopup);
    static_cast<QHBoxLayout*>(tools->layout())->addStretch(1);
    d->listMode = IconButton(tools, "toolButtonFileListSmall", tr("List Mode"), "file-list-small");
    d->previewMode = IconButton(tools, "toolButtonFileListLarge", tr("Preview Mode"), "file-list-large");
    // Auto-exclusive buttons under one parent form a group, so checking one of these two unchecks
    // the other.
    for (QToolButton* button : {d->listMode, d->previewMode}) {
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setProperty("no-background", true);
    }
    d->previewMode->setChecked(true);

    QWidget* searchRow = Row(this, layout, "widget_2", QMargins(12, 12, 12, 12), 0);
    searchRow->layout()->setObjectName(QStringLiteral("horizontalLayout_18"));
    d->search = new kivo::SearchLineEdit(searchRow);
    d->search->setObjectName(QStringLiteral("lineEditSearchInProjectMedia"));
    d->search->setPlaceholderText(tr("Search in Project Media"));
    d->search->setFocusPolicy(Qt::StrongFocus);
    searchRow->layout()->addWidget(d->search);

    QWidget* sorting = Row(this, layout, "widget_3", QMargins(0, 0, 0, 0), 1);
    d->arrangeBy = new QComboBox(sorting);
    d->arrangeBy->setObjectName(QStringLiteral("comboBoxArrangeBy"));
    d->arrangeBy->addItems({tr("Arrange By: Name"), tr("Arrange By: Type")});
    d->arrangeBy->setToolTip(tr("Arrange By"));
    d->groupBy = new QComboBox(sorting);
    d->groupBy->setObjectName(QStringLiteral("comboBoxGroupBy"));
    d->groupBy->addItems({tr("Group By: Media"), tr("Group By: Folder")});
    d->groupBy->setToolTip(tr("Group By"));
    for (QComboBox* box : {d->arrangeBy, d->groupBy}) {
        box->setFocusPolicy(Qt::NoFocus);
        // Adding items to an empty combo box selects the first one. Index -1 leaves the box blank
        // until the mapper writes the project's value into it.
        box->setCurrentIndex(-1);
        sorting->layout()->addWidget(box);
    }
    d->sortOrder = IconButton(sorting, "toolButtonSortOrder", tr("Sort Ascending/Descending"), "sort");
    d->sortOrder->setCheckable(true);
    d->sortOrder->setProperty("special-style", QStringLiteral("sort"));

    d->tree = new MediaTreeWidget(this);
    layout->addWidget(d->tree, 1);

    QWidget* footer = Row(this, layout, "widget_5", QMargins(0, 0, 0, 0), 1);
    footer->layout()->setObjectName(QStringLiteral("horizontalLayout_21"));
    auto* newFolder = new ElidedToolButton(footer);
    newFolder->setObjectName(QStringLiteral("toolButtonNewFolder"));
    newFolder->setFocusPolicy(Qt::NoFocus);
    // Drag and drop events are sent only to widgets that accept drops, and the tree's event
    // filter, installed below, can take them only if they arrive here.
    newFolder->setAcceptDrops(true);
    newFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newFolder->setProperty("icon-image", QStringLiteral("folder"));
    newFolder->setProperty("no-background", true);
    footer->layout()->addWidget(newFolder);
    d->newFolder = newFolder;
    auto* newComp = new NewCompositionAssetButton(footer);
    newComp->setObjectName(QStringLiteral("toolButtonNewComp"));
    newComp->setFocusPolicy(Qt::NoFocus);
    newComp->setAcceptDrops(true);
    newComp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newComp->setProperty("icon-image", QStringLiteral("add-composite-shot"));
    newComp->setProperty("no-background", true);
    footer->layout()->addWidget(newComp);
    d->newComp = newComp;
    auto* trash = new ElidedToolButton(footer);
    trash->setObjectName(QStringLiteral("toolButtonDeleteItem"));
    trash->setFocusPolicy(Qt::NoFocus);
    trash->setAcceptDrops(true);
    trash->setCheckable(false);
    trash->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    trash->setProperty("icon-image", QStringLiteral("delete-trash"));
    trash->setProperty("no-background", true);
    footer->layout()->addWidget(trash);
    static_cast<QHBoxLayout*>(footer->layout())->addStretch(1);
    d->count = new QLabel(tr("<n Item(s)>"), footer);
    d->count->setObjectName(QStringLiteral("labelMediaItems"));
    d->count->setProperty("special-style", QStringLiteral("counter"));
    footer->layout()->addWidget(d->count);

    // The panel holds the actions by shared pointer and the model takes only a weak hold, so they
    // last as long as the panel unless another owner keeps them.
    d->actions = std::make_shared<MediaActions>(model, d->tree, panelId);
    model->SetActions(d->actions);
    // Setting a default action copies the action's text and tool tip onto the button, so the
    // button's own wording has to be set after it.
    d->importButton->setDefaultAction(d->actions->ImportButtonAction());
    d->importButton->setText(tr("Import..."));
    d->importButton->setToolTip(tr("Import Media"));
    // The tree takes drops on the button by its name.
    d->newFolder->installEventFilter(d->tree);
    d->newFolder->setObjectName(QStringLiteral("MediaPanelNewFolderButton"));
    d->newFolder->setDefaultAction(d->actions->NewFolderAction());
    trash->installEventFilter(d->tree);
    trash->setObjectName(QStringLiteral("MediaPanelTrashButton"));
    trash->setDefaultAction(d->actions->RemoveAction());
    // QAction sends its change to the buttons that show it before it emits changed, so this runs
    // last and puts the button's wording back over the action's.
    auto trashText = [trash] {
        trash->setText(tr("Delete"));
        trash->setToolTip(tr("Delete Selection"));
    };
    trashText();
    connect(d->actions->RemoveAction(), &QAction::changed, trash, trashText);
    connect(d->tree, &MediaTreeWidget::SignalRemoveSelection, d->actions.get(),
            [actions = d->actions.get()] { actions->RemoveSelection(); });
    // The button keeps its own texts whenever the action changes (its enabled state follows the
    // selection).
    auto newFolderText = [button = d->newFolder] {
        button->setText(tr("New Folder"));
        button->setToolTip(tr("Create New Folder"));
    };
    newFolderText();
    connect(d->actions->NewFolderAction(), &QAction::changed, d->newFolder, newFolderText);
    d->newComp->setDefaultAction(d->actions->NewCompositeShotAction());
    // The button keeps its own text while the action's changes with the context menu.
    auto newCompText = [button = d->newComp] {
        button->setText(tr("New Composite Shot"));
        button->setToolTip(tr("New Composite Shot"));
    };
    newCompText();
    connect(d->actions->NewCompositeShotAction(), &QAction::changed, d->newComp, newCompText);
    connect(d->actions.get(), &MediaActions::RenameFolder, d->tree, &MediaTreeWidget::RenameFolder);
    connect(d->actions.get(), &MediaActions::RenameAsset, d->tree, &MediaTreeWidget::RenameAsset);
    connect(d->actions.get(), &MediaActions::ShowAssetProperties, d->tree, &MediaTreeWidget::ShowAssetProperties);
    // A composite shot leaving the bin (an undo, a removal) takes its panel with it.
    if (const auto document = model->Document())
        if (const auto& hub = document->SignalSlotController())
            connect(d->tree, &MediaTreeWidget::SignalCloseCompositionPanel, hub.get(),
                    &common::SignalSlotController::SignalCloseCompositionPanel);
    d->tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->tree, &QWidget::customContextMenuRequested, d->actions.get(), &MediaActions::ShowContextMenu);
    d->importMenu = new MediaImportMenu(this);
    d->importMenu->setTitle(tr("Import"));
    d->importMenu->Populate(model);
    d->importMenuButton->setMenu(d->importMenu);

    // The settings rows fill the controls; a pick commits its own row at once.
    d->settings = new MediaWidgetModel(this);
    d->mapper = new QDataWidgetMapper(this);
    d->mapper->setModel(d->settings);
    // With vertical orientation each mapped section is a row and the current index is a column, so
    // one column holds all the settings. Changing the orientation clears existing mappings, which
    // is why it comes before addMapping.
    d->mapper->setOrientation(Qt::Vertical);
    auto* delegate = new kivo::WidgetMapperDelegate(this);
    // The mapper listens to its delegate's commitData signal, so emitting that signal below is
    // enough to write one control back to its row.
    d->mapper->setItemDelegate(delegate);
    d->mapper->addMapping(d->groupBy, MediaWidgetModel::RowGroupBy, "currentIndex");
    d->mapper->addMapping(d->arrangeBy, MediaWidgetModel::RowArrangeBy, "currentIndex");
    d->mapper->addMapping(d->sortOrder, MediaWidgetModel::RowAscending, "checked");
    d->mapper->addMapping(d->previewMode, MediaWidgetModel::RowPreviewMode, "checked");
    d->mapper->addMapping(d->listMode, MediaWidgetModel::RowListMode, "checked");
    d->mapper->addMapping(d->count, MediaWidgetModel::RowItemCount, "text");
    d->mapper->addMapping(d->newFolder, MediaWidgetModel::RowFolderCommands, "enabled");
    // Moving to the first column makes the mapper read every mapped row again, so a reset of the
    // settings model refreshes all controls together.
    connect(d->settings, &QAbstractItemModel::modelReset, d->mapper, &QDataWidgetMapper::toFirst);
    // The activated signal comes from a user's choice only, not from setCurrentIndex. Values the
    // mapper writes into the box are therefore not committed back, which would send each incoming
    // change out again.
    for (QComboBox* box : {d->groupBy, d->arrangeBy})
        connect(box, QOverload<int>::of(&QComboBox::activated), delegate,
                [delegate, box] { emit delegate->commitData(box); });
    // The clicked signal is likewise silent on setChecked. A click on one mode button unchecks its
    // partner without a click there, so only the button that was pressed commits its row.
    for (QToolButton* button : {d->sortOrder, d->previewMode, d->listMode})
        connect(button, &QToolButton::clicked, delegate, [delegate, button] { emit delegate->commitData(button); });
    connect(d->tree, &MediaTreeWidget::SignalAssetCountChanged, this,
            [this] { d->settings->RefreshRow(MediaWidgetModel::RowItemCount); });
    connect(d->search, &QLineEdit::textChanged, d->tree, &MediaTreeWidget::SetSearchText);
    // The model is looked up when the signal comes, so the connection does not keep it alive and
    // nothing is sent once the panel has none. The message carries the composition's identifier,
    // not its new name.
    connect(d->tree, &MediaTreeWidget::SignalRenameCompositionPanel, this, [this](const qvtl::QvID& id) {
        if (const auto model = Model()) {
            FieldChangeMsg change;
            change.type = 2202;
            change.id = id;
            change.field = 1502;
            change.marker = 1;
            model->Notify(change);
        }
    });

    SetModel(model);
    // The type groups are added before Reset, so they are in place when its insertions arrive.
    d->tree->AddGroupFolder(MediaTreeWidget::tr("Audio & Video"), TypeMediaAsset);
    d->tree->AddGroupFolder(MediaTreeWidget::tr("Composite Shots"), TypeCompositionAsset);
    d->tree->AddGroupFolder(MediaTreeWidget::tr("Images"), TypeImageAsset);
    d->tree->AddGroupFolder(MediaTreeWidget::tr("Planes"), TypeSolidAsset);
    d->tree->AddGroupFolder(MediaTreeWidget::tr("3D Models"), TypeModel3DAsset);
    d->tree->AddGroupFolder(MediaTreeWidget::tr("3D Model Animations"), TypeModel3DAnimationAsset);
    // The loading state spans the whole refill and is ended on the failure path too, before the
    // exception goes on to the caller.
    d->tree->SetLoading(true);
    try {
        model->Reset();
    } catch (...) {
        d->tree->SetLoading(false);
        throw;
    }
    d->tree->SetLoading(false);
    d->settings->SetMediaModel(model);
    // The bin is filled and its settings are known: the actions follow them.
    d->actions->UpdateActions();
    setFocusProxy(d->tree);
}

// Child widgets are deleted by the QWidget base, after this body and after d is gone. The tree is
// detached here, while the settings and actions its signals lead to still exist, and the panel
// then leaves the model itself.
MediaPanelWidget::~MediaPanelWidget()
{
    if (d->tree)
        d->tree->Detach();
    Detach();
}

MediaTreeWidget* MediaPanelWidget::Tree() const { return d->tree; }

const std::shared_ptr<MediaActions>& MediaPanelWidget::Actions() const { return d->actions; }

MediaImportMenu* MediaPanelWidget::ImportMenu() const { return d->importMenu; }

MediaWidgetModel* MediaPanelWidget::Settings() const { return d->settings; }

// A null model detaches the tree instead of being passed on to it, whereas the composite shot
// button is given the null. The old model needs no work here.
void MediaPanelWidget::ModelChanged(const std::shared_ptr<MediaModel>&, const std::shared_ptr<MediaModel>& newModel)
{
    if (newModel)
        d->tree->SetModel(newModel);
    else
        d->tree->Detach();
    if (d->newComp)
        d->newComp->SetModel(newModel);
}

void MediaPanelWidget::OnMessage(const Message& message)
{
    if (message.Type() != MsgFieldChange)
        return;
    switch (static_cast<const FieldChangeMsg&>(message).field) {
    case FieldMediaPanelDisplayMode: d->settings->RefreshRow(MediaWidgetModel::RowPreviewMode); break;
    case FieldMediaPanelArrangeBy: d->settings->RefreshRow(MediaWidgetModel::RowArrangeBy); break;
    // A change of grouping also refreshes the folder commands row, which drives the enabled state
    // of the New Folder button, and the actions.
    case FieldMediaPanelGroupBy:
        d->settings->RefreshRow(MediaWidgetModel::RowGroupBy);
        d->settings->RefreshRow(MediaWidgetModel::RowFolderCommands);
        d->actions->UpdateActions();
        break;
    case FieldMediaPanelSortOrder: d->settings->RefreshRow(MediaWidgetModel::RowAscending); break;
    case FieldMediaPanelSearchActive: d->settings->RefreshRow(MediaWidgetModel::RowFolderCommands); break;
    default: break;
    }
}

} // namespace kesp::ui::media
