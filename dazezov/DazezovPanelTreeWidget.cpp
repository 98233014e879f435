/*
 * Shows the effects, built-in 3D effects and presets of a document as a searchable, filterable and
 * sortable tree with a menu of commands. Construction builds the widgets, attaches an item model
 * behind the tree's filter proxy, fills it from the plug-in manager and the preset folders, then
 * connects the menu, the delegate and the signal hub. View indexes belong to the proxy and must be
 * mapped before they reach the model. Document and hub are held weakly, so the handlers that use
 * them lock them first and do without when they are gone. Two counts feed the item counter and
 * must follow every change of the rows.
 */
#include "dazezov/DazezovPanelTreeWidget.h"

#include "common/EffectMenuTree.h"
#include "common/KespSignals.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovActions.h"
#include "dazezov/EffectTreeItemDelegate.h"
#include "dazezov/EffectTreeItemModel.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"
#include "projectio/KespFileFilter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace kesp::ui::effects {

namespace {

QString FormText(const char* source) { return QCoreApplication::translate("DazezovPanelTreeWidget", source); }

constexpr int kPanelClick = 1;
constexpr int kSearchDelay = 250;

// Picks the folder a file dialog opens in: the one remembered under the key, else the desktop if
// it is an existing folder, else the home folder.
QString StartFolder(const char* key)
{
    const QString remembered = common::KespUserPref::Value("RecentFolders", key).toString();
    if (!remembered.isEmpty())
        return remembered;
    const QString desktop = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void Warn(QWidget* parent, const QString& text) { QMessageBox::warning(parent, QString(), text, QMessageBox::Ok); }

} // namespace

struct DazezovPanelTreeWidget::Private {
    // The widgets, the model and the delegate belong to their Qt parents; these guarded pointers
    // turn null when their target is deleted.
    QPointer<kivo::SearchLineEdit> search;
    QPointer<kivo::IntegerComboBox> filter;
    QPointer<QToolButton> sort;
    QPointer<QToolButton> options;
    QPointer<common::DazezovPropertyTree> tree;
    QPointer<kivo::AnimatedThumbnail> indicator;
    QPointer<QLabel> counter;
    QPointer<EffectTreeItemDelegate> delegate;

    std::shared_ptr<common::TreeItem> root;
    // Null while there is no "Presets" row, that is, when the user's presets folder does not
    // exist. Adding a preset then fails and a reload has nothing to remove.
    std::shared_ptr<common::TreeItem> presetsFolder;
    QPointer<EffectTreeItemModel> model;
    std::shared_ptr<DazezovActions> actions;
    std::weak_ptr<common::KespSignals> signalHub;
    // The two counts are kept apart so that a preset reload can replace its own share without
    // counting the effects again.
    int effectCount = 0;
    int presetCount = 0;
    std::weak_ptr<common::KespDocument> document;
};

// Returns the path itself when it is free, otherwise the first free numbered name beside it. With
// "glow.v2.cvpr" taken the result is "glow.v2(1).cvpr", then "glow.v2(2).cvpr", because the stem
// keeps all but the last suffix. The name is only looked up, not reserved.
QString DazezovPanelTreeWidget::UniqueFilePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString stem = QDir::toNativeSeparators(info.absolutePath() + "/" + info.completeBaseName());
    for (int n = 1;; ++n) {
        const QString candidate = stem + "(" + QString::number(n) + ")." + info.suffix();
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// The order of the steps matters: the widgets must exist before they are wired, the document must
// be stored before PluginManager() is asked, and the model needs its root and favourites manager
// before it is filled. A null document is allowed and leaves the panel without plug-ins,
// favourites manager and hub.
DazezovPanelTreeWidget::DazezovPanelTreeWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    BuildForm();
    d->document = document;
    if (document)
        d->signalHub = document->Signals();

    d->root = common::TreeItem::CreateRoot();
    d->model = new EffectTreeItemModel(this);
    d->model->SetRootItem(d->root);
    d->tree->SetSourceModel(d->model);

    common::PropertyTreeFilterProxyModel* proxy = d->tree->FilterProxyModel();
    // The proxy gets the search field itself and a delay of 250 ms, so no text changes are
    // connected here.
    proxy->SetSearchText(d->search);
    proxy->SetSearchDelay(kSearchDelay);
    proxy->setSortRole(common::PropertyTreeFilterProxyModel::SortRole);
    d->tree->SetOptions(common::PropertyTree::OptionCompactEditors | common::PropertyTree::OptionPersistentEditors);
    d->tree->setUniformRowHeights(true);

    // The end of a drag out of the tree is passed on to the document's signal controller, if both
    // still exist.
    connect(d->tree, &common::DazezovPropertyTree::DragComplete, this, [this] {
        if (auto doc = d->document.lock()) {
            if (doc->SignalSlotController())
                emit doc->SignalSlotController()->SignalExternalDragComplete();
        }
    });

    d->delegate = new EffectTreeItemDelegate(d->tree, this);
    d->tree->setItemDelegate(d->delegate);

    // Set before the tree is filled; OnPluginListChanged keeps the same order when it rebuilds the
    // rows.
    d->model->SetFavoritesManager(document ? document->DazezovFavoritesManager() : nullptr);
    PopulateDazezov(PluginManager());

    QHeaderView* header = d->tree->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The star and spare columns fit the rows in view; measuring every row on each change of the
    // tree would cost a text layout per row.
    header->setResizeContentsPrecision(0);
    d->tree->setDragEnabled(true);

    // Without a document the actions get no shortcuts controller, and the entries work from the
    // menu alone.
    d->actions = std::make_shared<DazezovActions>(document ? document->ShortcutsController() : nullptr);
    QMenu* menu = d->actions->Menu();
    // The button does not take ownership of the menu; it lives as long as the actions object held
    // in the private struct.
    d->options->setMenu(menu);
    // The two keyboard commands work while the panel has the focus.
    addAction(d->actions->RenameAction());
    addAction(d->actions->RemoveAction());
    // The position arrives in viewport coordinates, as for every scroll area, so the viewport maps
    // it to the screen and not the tree widget.
    connect(d->tree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(d->tree->viewport()->mapToGlobal(pos)); });
    // The options button and the context menu open the same menu, so this one connection brings
    // the entries up to date for both before they appear.
    connect(menu, &QMenu::aboutToShow, this, &DazezovPanelTreeWidget::RefreshActions);
    connect(d->actions->ReloadAllPresetsAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::ReloadAllPresets);
    connect(d->actions->ImportPresetsAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::ImportPresets);
    connect(d->actions->ExportPresetsAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::ExportPresets);
    connect(d->actions->AddToFavoritesAction(), &QAction::triggered, this,
            [this] { ChangeFavoritesOfSelection(true); });
    connect(d->actions->RemoveFromFavoritesAction(), &QAction::triggered, this,
            [this] { ChangeFavoritesOfSelection(false); });
    // Only the manager's list is cleared here; the rows follow through the signals the manager
    // emits.
    connect(d->actions->ClearRecentsAction(), &QAction::triggered, this, [this] {
        if (auto doc = d->document.lock()) {
            if (doc->DazezovFavoritesManager())
                doc->DazezovFavoritesManager()->ClearRecents();
        }
    });
    connect(d->actions->AboutAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::ShowAbout);
    connect(d->actions->RenameAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::RenameSelected);
    connect(d->actions->RemoveAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::RemoveSelected);
    connect(d->actions->OpenFileLocationAction(), &QAction::triggered, this, &DazezovPanelTreeWidget::OpenFileLocation);
    connect(d->actions->CollapseAllAction(), &QAction::triggered, d->tree, &QTreeView::collapseAll);

    // The button's checked state is the sort direction. It starts checked in BuildForm, which
    // agrees with the ascending sort applied right after this connection.
    connect(d->sort, &QToolButton::clicked, this, [this](bool checked) {
        d->tree->FilterProxyModel()->sort(0, checked ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    proxy->sort(0, Qt::AscendingOrder);

    // The number beside each label is the kind that ApplyTypeFilter hands to the model's
    // ItemsOfKind; 0 stands for no filter. Labels may change freely, but the numbers must stay in
    // step with the model.
    kivo::IntegerListEditor entries;
    for (const auto& entry : std::vector<std::pair<const char*, int>>{{"Show All", 0},
                                                                      {"3D Dazezov", 1},
                                                                      {"2D Dazezov", 2},
                                                                      {"Audio Dazezov", 3},
                                                                      {"2D Presets", 4},
                                                                      {"3D Presets", 5},
                                                                      {"2D Transitions", 6},
                                                                      {"Audio Transitions", 7},
                                                                      {"Geometry Dazezov", 8},
                                                                      {"Behaviors", 9}})
        entries.entries.push_back({FormText(entry.first), entry.second});
    d->filter->SetEditorData(entries);
    // The start value is set before the signal is connected, so choosing it does not run the
    // filter.
    d->filter->SetValue(0);
    connect(d->filter, &kivo::IntegerComboBox::ValueChanged, this, [this](int32_t value) { ApplyTypeFilter({value}); });

    // The delegate's favourite requests go straight to the model, into the same slot that the two
    // favourites commands use.
    connect(d->delegate, &EffectTreeItemDelegate::RequestFavoriteDataChange, d->model,
            &EffectTreeItemModel::ChangeFavorites);
    connect(d->tree, &QAbstractItemView::doubleClicked, this, &DazezovPanelTreeWidget::InsertEffect);
    // The model reports its own index, which must be mapped to the proxy first. A row the filter
    // hides maps to an invalid index and is skipped, and so is a row at the top level, which has
    // no parent.
    connect(d->model, &EffectTreeItemModel::DuplicateAdded, this, [this](const QModelIndex& index) {
        const QModelIndex shown = d->tree->FilterProxyModel()->mapFromSource(index);
        if (shown.isValid() && shown.parent().isValid())
            d->tree->OpenRowEditors(shown);
    });
    // Presets inserted elsewhere and changes of the plug-in list arrive through the hub; a panel
    // without one shows only what it read at construction.
    if (auto hub = d->signalHub.lock()) {
        connect(hub.get(), &common::KespSignals::PresetInserted, this,
                [this](const QString& filePath) { AddInsertedPreset(filePath); });
        connect(hub.get(), &common::KespSignals::PluginListChanged, this, &DazezovPanelTreeWidget::OnPluginListChanged);
    }

    // The loading indicator shows only while a plug-in manager exists and is still loading.
    // OnPluginListChanged updates it from then on.
    const auto plugins = PluginManager();
    const bool loading = plugins && !plugins->HasFinishedLoading();
    d->indicator->setVisible(loading);
    d->indicator->SetAnimated(loading);
}

DazezovPanelTreeWidget::~DazezovPanelTreeWidget()
{
    // The view lets go of the model before the model goes.
    if (d->tree)
        d->tree->SetSourceModel(nullptr);
}

// Creates the widgets and their layout only: a top bar with search field, filter, sort and options
// buttons, the tree, and a bottom bar with indicator and counter. Model, menu and connections are
// added by the constructor afterwards.
void DazezovPanelTreeWidget::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DazezovPanelTreeWidget"));
    resize(295, 300);
    setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("topWidget"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setObjectName(QStringLiteral("horizontalLayout_18"));
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(12, 12, 12, 12);
    d->search = new kivo::SearchLineEdit(top);
    d->search->setObjectName(QStringLiteral("lineEdit"));
    d->search->setFocusPolicy(Qt::ClickFocus);
    d->search->setPlaceholderText(FormText("Search in Dazezov"));
    d->search->setToolTip(FormText("Search All Dazezov"));
    topLayout->addWidget(d->search);

    auto* filterBox = new QWidget(top);
    filterBox->setObjectName(QStringLiteral("filterBoxWidget"));
    auto* filterLayout = new QHBoxLayout(filterBox);
    filterLayout->setObjectName(QStringLiteral("horizontalLayout_19"));
    filterLayout->setSpacing(1);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    d->filter = new kivo::IntegerComboBox(filterBox);
    d->filter->setObjectName(QStringLiteral("comboBoxFilter"));
    d->filter->setFocusPolicy(Qt::NoFocus);
    d->filter->setToolTip(FormText("Filter"));
    filterLayout->addWidget(d->filter);
    d->sort = new QToolButton(filterBox);
    d->sort->setObjectName(QStringLiteral("toolButtonSortOrder"));
    d->sort->setFocusPolicy(Qt::NoFocus);
    d->sort->setCheckable(true);
    // Checked means ascending; the constructor's first sort relies on this start state.
    d->sort->setChecked(true);
    d->sort->setArrowType(Qt::LeftArrow);
    d->sort->setText(FormText("Tool Button"));
    d->sort->setToolTip(FormText("Sort Ascending/Descending"));
    d->sort->setProperty("icon-only", true);
    d->sort->setProperty("special-style", QStringLiteral("sort"));
    filterLayout->addWidget(d->sort);
    d->options = new QToolButton(filterBox);
    d->options->setObjectName(QStringLiteral("toolButtonMenu"));
    d->options->setFocusPolicy(Qt::NoFocus);
    // A click opens the menu at once, and the button has no action of its own.
    d->options->setPopupMode(QToolButton::InstantPopup);
    d->options->setArrowType(Qt::LeftArrow);
    d->options->setToolTip(FormText("Dazezov Options"));
    d->options->setProperty("no-background", true);
    d->options->setProperty("icon-image", QStringLiteral("menu"));
    filterLayout->addWidget(d->options);
    topLayout->addWidget(filterBox);
    layout->addWidget(top);

    d->tree = new common::DazezovPropertyTree(this);
    d->tree->setObjectName(QStringLiteral("treeView"));
    d->tree->setDragEnabled(true);
    d->tree->setFocusPolicy(Qt::NoFocus);
    d->tree->setFrameShape(QFrame::NoFrame);
    d->tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->tree->setAutoScroll(false);
    // No click or key starts editing in the view; RenameSelected opens the editor explicitly.
    d->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->tree->setUniformRowHeights(true);
    d->tree->setHeaderHidden(true);
    d->tree->header()->setMinimumSectionSize(0);
    d->tree->header()->setDefaultSectionSize(200);
    d->tree->header()->setStretchLastSection(false);
    d->tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(d->tree);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomWidget"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setObjectName(QStringLiteral("horizontalLayout_21"));
    bottomLayout->setSpacing(1);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch(1);
    d->indicator = new kivo::AnimatedThumbnail(bottom);
    d->indicator->setObjectName(QStringLiteral("labelPreview"));
    d->indicator->setFixedSize(20, 20);
    d->indicator->setAlignment(Qt::AlignCenter);
    d->indicator->setProperty("special-style", QStringLiteral("media-thumbnail"));
    d->indicator->setToolTip(FormText("Loading plugins"));
    bottomLayout->addWidget(d->indicator);
    // A placeholder that RefreshCounter overwrites once the tree has been filled.
    d->counter = new QLabel(FormText("<n Item(s)>"), bottom);
    d->counter->setObjectName(QStringLiteral("labelItems"));
    d->counter->setProperty("special-style", QStringLiteral("counter"));
    bottomLayout->addWidget(d->counter);
    layout->addWidget(bottom);
    setFocusProxy(d->tree);
}

common::DazezovPropertyTree* DazezovPanelTreeWidget::Tree() const { return d->tree; }
EffectTreeItemModel* DazezovPanelTreeWidget::Model() const { return d->model; }
EffectTreeItemDelegate* DazezovPanelTreeWidget::Delegate() const { return d->delegate; }
DazezovActions* DazezovPanelTreeWidget::Actions() const { return d->actions.get(); }
std::shared_ptr<common::TreeItem> DazezovPanelTreeWidget::PresetsFolder() const { return d->presetsFolder; }

// Returns null once the document is gone, so callers have to test the result or pass it to code
// that accepts null.
std::shared_ptr<ledra::AbstractPluginManager> DazezovPanelTreeWidget::PluginManager() const
{
    auto doc = d->document.lock();
    return doc ? doc->PluginManager() : nullptr;
}

// Shows the sum of both counts, so 40 effects and 2 presets read as 42 items; "%n" lets the
// translation choose the plural form. Call it after each change of either count.
void DazezovPanelTreeWidget::RefreshCounter()
{
    d->counter->setText(tr("%n item(s)", nullptr, d->effectCount + d->presetCount));
}

// Fills an empty root in a fixed order: the plug-in tree first, since the built-in effects look
// for folders it may have created, then the built-in effects, then the presets. Without a document
// the edition falls back to 5000, as it does wherever else this class needs one.
void DazezovPanelTreeWidget::PopulateDazezov(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager)
{
    auto doc = d->document.lock();
    const int edition = doc ? doc->ProductEdition() : 5000;
    d->effectCount = d->model->AddPluginTree(d->root, common::EffectMenuRootOf(pluginManager), edition);
    d->effectCount += AddBuiltIn3DDazezov();
    d->presetCount = PopulatePresets(pluginManager);
    RefreshCounter();
}

int DazezovPanelTreeWidget::AddBuiltIn3DDazezov()
{
    // Reuses a folder of that label under the root if there is one, so the built-in effects join
    // the plug-ins' folder instead of opening a second one with the same name.
    auto folder = [this](const QString& label) {
        auto found = common::TreeItem::FindByLabel(d->root, label);
        return found ? found : d->model->AddFolder(d->root, label, false, EffectTreeItemModel::PlainFolderKind);
    };
    auto deprecated = folder(tr("Deprecated"));
    auto quick = d->model->AddFolder(deprecated, tr("Quick 3D"), false, EffectTreeItemModel::PlainFolderKind);
    auto particles = folder(tr("Particles & Simulation"));
    using pyxa::EffectGUID;
    d->model->AddEffect3D(particles, EffectGUID::Particle3DEffect);
    d->model->AddEffect3D(particles, EffectGUID::MuzzleFlash3DEffect);
    for (const qvtl::QvID* id :
         {&EffectGUID::Bonfire3DEffect, &EffectGUID::FlameExplosion3DEffect, &EffectGUID::SciFiShockwave3DEffect,
          &EffectGUID::FallingDebris3DEffect, &EffectGUID::Sparks3DEffect, &EffectGUID::FluffyCloud3DEffect,
          &EffectGUID::StormCloud3DEffect, &EffectGUID::Rain3DEffect, &EffectGUID::Smoke3DEffect,
          &EffectGUID::MissileSmoke3DEffect})
        d->model->AddEffect3D(quick, *id);
    // Two effects under "Particles & Simulation" and ten under "Quick 3D". The caller adds this
    // number to the effect count, so it has to change with the lists above.
    return 12;
}

// Adds the "Presets" folder and fills it from the user's folder and then from the machine-wide
// one, returning how many preset files were found. Without an existing user folder it adds
// nothing, and the machine-wide folder is not read either.
int DazezovPanelTreeWidget::PopulatePresets(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager)
{
    // Dropped before the early return, so that the member never points to a row of an earlier
    // tree.
    d->presetsFolder.reset();
    const QString user = common::KespUserPref::PresetsPath();
    if (user.isEmpty() || !QFileInfo(user).isDir())
        return 0;
    const QString machine = common::KespApplication::RegistryPath(L"Presets");
    const bool withMachine = !machine.isEmpty() && QFileInfo(machine).isDir();
    d->presetsFolder = d->model->AddFolder(d->root, tr("Presets"), false, EffectTreeItemModel::PresetsFolderKind);
    (void)pluginManager;
    // Both scans write into the same row. Empty folders are cleared away only in the machine-wide
    // location; the user's own empty folders stay on disk and in the tree.
    int count = ScanPresetFolder(QDir(user), d->presetsFolder, false);
    if (withMachine)
        count += ScanPresetFolder(QDir(machine), d->presetsFolder, true);
    return count;
}

// Mirrors a directory tree as folder and preset rows and returns the number of preset files below
// it. Each folder is a step on the stack: its files are added when it is opened, its subfolders
// are taken one at a time, and when none are left its count passes to its parent. With
// removeEmptyFolders set, folders that are empty on disk are deleted as the walk leaves them.
int DazezovPanelTreeWidget::ScanPresetFolder(const QDir& dir, const std::shared_ptr<common::TreeItem>& parentRow,
                                             bool removeEmptyFolders)
{
    auto doc = d->document.lock();
    const int edition = doc ? doc->ProductEdition() : 5000;
    const auto plugins = PluginManager();
    // Folders nest as deep as the disk does: the walk keeps its own stack instead of recursing.
    struct Step {
        QString path;
        std::shared_ptr<common::TreeItem> row;
        int count = 0;
        QStringList folders;
        // Index of the next subfolder to enter, so the walk can resume here after coming back from
        // a child.
        int next = 0;
    };
    auto open = [&](const QString& path, const std::shared_ptr<common::TreeItem>& row) {
        Step step{path, row, 0, {}, 0};
        const QDir at(path);
        // "*.cvpr" in any case.
        QDir files(path);
        files.setNameFilters({QStringLiteral("*.cvpr")});
        files.setFilter(QDir::Files);
        files.setSorting(QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : at.entryInfoList(QDir::Files, QDir::Name)) {
            // Only the last suffix counts, without regard to case: "glow.v2.CVPR" is taken,
            // "glow.cvpr.bak" is not.
            if (file.suffix().compare(QLatin1String("cvpr"), Qt::CaseInsensitive) != 0)
                continue;
            d->model->AddPreset(row, file.absoluteFilePath(), plugins, false, edition);
            ++step.count;
        }
        // Leaving out "." and ".." keeps the walk from entering the folder itself or climbing to
        // its parent.
        step.folders = at.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        return step;
    };
    std::vector<Step> stack;
    stack.push_back(open(dir.absolutePath(), parentRow));
    int total = 0;
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < top.folders.size()) {
            // The index moves on before the child is pushed, because push_back may reallocate the
            // vector and leave the reference to the top step dangling.
            const QString name = top.folders.at(top.next++);
            const QString path = QDir(top.path).filePath(name);
            auto row = d->model->AddFolder(top.row, name, true, EffectTreeItemModel::PlainFolderKind);
            stack.push_back(open(path, row));
            continue;
        }
        // Copied out because pop_back destroys the step, while its count, path and row are still
        // needed below.
        const Step done = top;
        stack.pop_back();
        // The starting folder ends the walk here, before the removal below, so it is never deleted
        // even when it is empty.
        if (stack.empty()) {
            total = done.count;
            break;
        }
        // A folder with 2 presets and a subfolder with 3 reaches 5 before it reports to its own
        // parent.
        stack.back().count += done.count;
        // A count of zero is not enough: the folder must hold nothing at all, hidden and system
        // entries included, so foreign files keep it in place. Children are finished before their
        // parent, so a chain of empty folders disappears from the innermost one outwards.
        if (removeEmptyFolders && done.count == 0
            && QDir(done.path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // A folder of a read-only installation cannot go and keeps its row.
            if (QDir().rmdir(done.path))
                d->model->RemoveItem(done.row);
        }
    }
    return total;
}

// Limits the tree to the rows of the given kinds. Kind 0 adds no rows, so choosing "Show All"
// alone leaves the set empty and the filter is cleared. The set also merges rows that belong to
// more than one requested kind.
void DazezovPanelTreeWidget::ApplyTypeFilter(const std::vector<int>& kinds)
{
    std::set<std::shared_ptr<common::TreeItem>> rows;
    for (int kind : kinds) {
        if (kind == 0)
            continue;
        for (const auto& row : d->model->ItemsOfKind(kind, true, true))
            rows.insert(row);
    }
    if (rows.empty())
        d->tree->FilterProxyModel()->ClearFilterIDs();
    else
        d->tree->FilterProxyModel()->SetFilterIDs(rows, true);
}

// Lists one preset file directly under the "Presets" folder, replacing a row that already stands
// for the same file, and opens its editors if the filter shows it. Returns false when there is no
// presets folder or the model refuses the file; ImportPresets uses that answer to delete its copy.
bool DazezovPanelTreeWidget::AddInsertedPreset(const QString& filePath)
{
    if (!d->presetsFolder)
        return false;
    // A preset saved over one already listed replaces its row and the row's copies.
    const QString wanted = QFileInfo(filePath).absoluteFilePath();
    std::vector<std::shared_ptr<common::TreeItem>> rows{d->presetsFolder};
    std::shared_ptr<common::TreeItem> previous;
    // Searches level by level: the children of each visited row are appended to the list that the
    // loop is walking. The first match ends both loops.
    for (std::size_t i = 0; i < rows.size() && !previous; ++i) {
        for (const auto& child : rows[i]->Children()) {
            const QString path = d->model->PresetPathOfItem(child.get());
            if (!path.isEmpty() && QFileInfo(path).absoluteFilePath() == wanted) {
                previous = child;
                break;
            }
            rows.push_back(child);
        }
    }
    bool replaced = false;
    if (previous) {
        // The copies go first, while the row they belong to is still in the tree.
        d->model->RemoveDuplicates(previous);
        d->model->RemoveItem(previous);
        replaced = true;
    }
    auto doc = d->document.lock();
    const QModelIndex at =
        d->model->AddPreset(d->presetsFolder, filePath, PluginManager(), true, doc ? doc->ProductEdition() : 5000);
    // The old row is already gone at this point, so a failed replacement lowers the count by one,
    // while a failed new preset leaves it unchanged.
    if (!at.isValid()) {
        if (replaced)
            --d->presetCount;
        RefreshCounter();
        return false;
    }
    const QModelIndex shown = d->tree->FilterProxyModel()->mapFromSource(at);
    if (shown.isValid())
        d->tree->OpenRowEditors(shown);
    // A replacement swaps one row for another and does not count as a new one.
    if (!replaced)
        ++d->presetCount;
    RefreshCounter();
    return true;
}

// Rebuilds the whole tree on a new root whenever the plug-in list changes, also while loading is
// still under way. The model gets the root first, then forgets its preset identifiers and receives
// the favourites manager, and only then is it filled. If the document is gone, the old rows stay
// and only the indicator changes.
void DazezovPanelTreeWidget::OnPluginListChanged(bool hasFinishedLoadingDazezov)
{
    if (auto doc = d->document.lock()) {
        d->root = common::TreeItem::CreateRoot();
        d->model->SetRootItem(d->root);
        d->model->ClearPresetIDs();
        d->model->SetFavoritesManager(doc->DazezovFavoritesManager());
        PopulateDazezov(doc->PluginManager());
    }
    d->indicator->setVisible(!hasFinishedLoadingDazezov);
    d->indicator->SetAnimated(!hasFinishedLoadingDazezov);
}

// Asks for the double-clicked effect to be inserted. Rows without a plug-in, such as folders, and
// plug-ins of type code 2 or 3 are ignored. The insertion is reported to analytics first and then
// sent through the hub.
void DazezovPanelTreeWidget::InsertEffect(const QModelIndex& index)
{
    const auto row = d->tree->ItemFromIndex(index);
    const auto plugin = row ? d->model->PluginOfItem(row.get()) : nullptr;
    if (!plugin)
        return;
    const int type = common::PluginTypeCode(*plugin);
    if (type == 2 || type == 3)
        return;
    auto doc = d->document.lock();
    if (doc && doc->AnalyticsReporter())
        doc->AnalyticsReporter()->ReportEffectInserted(plugin, kPanelClick);
    // The favourites manager listens to this signal on its hub, so the effect enters the recents
    // without a call from here.
    if (auto hub = d->signalHub.lock())
        emit hub->InsertEffectOnTimeline(plugin, qvtl::QvID::Null());
}

// Collects the items behind the selected rows in the order the selection model gives them. Asking
// for column 0 yields one index per row. The list is empty when nothing is selected or the view
// has no selection model.
std::vector<std::shared_ptr<common::TreeItem>> DazezovPanelTreeWidget::SelectedItems() const
{
    std::vector<std::shared_ptr<common::TreeItem>> rows;
    if (!d->tree->selectionModel())
        return rows;
    for (const QModelIndex& index : d->tree->selectionModel()->selectedRows(0)) {
        if (auto row = d->tree->ItemFromIndex(index))
            rows.push_back(row);
    }
    return rows;
}

// Runs each time the menu is about to open, so the entries match the selection of that moment.
void DazezovPanelTreeWidget::RefreshActions() { d->model->UpdateActions(*d->actions, SelectedItems(), true); }

// Reads the preset folders again while the effects stay as they are. Copies of presets in other
// folders are removed before the presets folder itself, and the model's preset identifiers are
// cleared before the same files are added anew.
void DazezovPanelTreeWidget::ReloadAllPresets()
{
    if (d->presetsFolder) {
        d->model->RemoveDuplicates(d->presetsFolder);
        d->model->RemoveItem(d->presetsFolder);
        d->presetsFolder.reset();
        d->model->ClearPresetIDs();
    }
    // Assigned and not added, since the scan counts all presets from scratch.
    d->presetCount = PopulatePresets(PluginManager());
    RefreshCounter();
}

// Copies the chosen files into the user's presets folder and lists them. A file that fails does
// not stop the others; one message at the end covers all failures.
void DazezovPanelTreeWidget::ImportPresets()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Import Presets"), StartFolder("ImportPresets"),
                                                            KespFileFilter::PresetFilter());
    if (files.isEmpty())
        return;
    common::KespUserPref::SetValue("RecentFolders", "ImportPresets", QFileInfo(files.last()).absolutePath());
    bool failed = false;
    {
        // The inner block ends the busy cursor before the warning box can open.
        kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
        const QString folder = common::KespUserPref::PresetsPath();
        for (const QString& file : files) {
            // A name already in use gets a number, so an import never overwrites a preset that is
            // there: a second "glow.cvpr" arrives as "glow(1).cvpr".
            const QString target = UniqueFilePath(QDir::toNativeSeparators(folder + "/" + QFileInfo(file).fileName()));
            if (!QFile::copy(file, target)) {
                failed = true;
                continue;
            }
            if (!AddInsertedPreset(target)) {
                // A file the browser cannot list is not kept in the presets folder.
                QFile::remove(target);
                failed = true;
            }
        }
    }
    if (failed)
        Warn(this, tr("One or more presets failed to import."));
}

// Copies the files of the selected presets into a chosen folder under free names, so files already
// there are kept. Selected rows that are not presets are passed over silently, whereas a preset
// whose file has vanished counts as a failure.
void DazezovPanelTreeWidget::ExportPresets()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Choose a folder to export chosen presets into"), StartFolder("ExportPresets"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    common::KespUserPref::SetValue("RecentFolders", "ExportPresets", folder);
    bool failed = false;
    for (const auto& row : SelectedItems()) {
        const QString path = d->model->PresetPathOfItem(row.get());
        if (path.isEmpty())
            continue;
        if (!QFileInfo::exists(path)) {
            failed = true;
            continue;
        }
        const QString target = UniqueFilePath(QDir::toNativeSeparators(folder + "/" + QFileInfo(path).fileName()));
        if (!QFile::copy(path, target))
            failed = true;
    }
    if (failed)
        Warn(this, tr("One or more presets failed to export."));
}

// Turns the selected rows into the form that ChangeFavorites expects: indexes of column 2, mapped
// from the proxy to the source model.
void DazezovPanelTreeWidget::ChangeFavoritesOfSelection(bool add)
{
    QModelIndexList indexes;
    for (const QModelIndex& index : d->tree->selectionModel()->selectedRows(0))
        indexes << d->tree->FilterProxyModel()->mapToSource(index.sibling(index.row(), 2));
    d->model->ChangeFavorites(indexes, add);
}

// Describes the first selected row only, and does nothing if that row has no plug-in.
void DazezovPanelTreeWidget::ShowAbout()
{
    const auto rows = SelectedItems();
    if (rows.empty())
        return;
    const auto plugin = d->model->PluginOfItem(rows.front().get());
    if (!plugin)
        return;
    const QString text = PluginAboutText(*plugin);
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// Starts editing the first selected row.
void DazezovPanelTreeWidget::RenameSelected()
{
    const QModelIndexList selected = d->tree->selectionModel()->selectedRows(0);
    if (selected.isEmpty())
        return;
    const QModelIndex first = selected.first();
    // The request is announced to the model before the editor opens, through a role set on the
    // model's first index and not on the row being renamed.
    d->model->setData(d->model->index(0, 0), true, EffectTreeItemModel::RenameRequestedRole);
    d->tree->edit(first);
}

// Deletes the files of the selected presets after one confirmation and then removes their rows.
// The selection is first reduced to primary rows, so a preset selected together with its copy in
// "Favorites" is asked about and deleted once.
void DazezovPanelTreeWidget::RemoveSelected()
{
    // Only preset rows are removed, with their copies; other rows of a mixed selection stay.
    struct Removal {
        std::shared_ptr<common::TreeItem> row;
        QString path;
    };
    std::vector<Removal> removals;
    for (const auto& row : SelectedItems()) {
        const QString path = d->model->PresetPathOfItem(row.get());
        if (path.isEmpty())
            continue;
        // A copy in "Favorites" or "Recents" stands for its primary row.
        std::shared_ptr<common::TreeItem> primary = row;
        const auto parent = row->Parent();
        if (parent == d->model->FavoritesFolder() || parent == d->model->RecentsFolder()) {
            // The primary row is the linked one that lies in neither of the two folders. If there
            // is none, the copy stands for itself.
            for (const auto& linked : row->LinkedItems()) {
                const auto at = linked->Parent();
                if (at != d->model->FavoritesFolder() && at != d->model->RecentsFolder())
                    primary = linked;
            }
        }
        const bool seen = std::any_of(removals.begin(), removals.end(),
                                      [&](const Removal& removal) { return removal.row == primary; });
        if (!seen)
            removals.push_back({primary, path});
    }
    if (removals.empty())
        return;
    const QString question = removals.size() < 2
        ? tr("Are you sure you want to delete this preset? You cannot undo this action.")
        : tr("Are you sure you want to delete these presets? You cannot undo this action.");
    if (QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Each preset is handled on its own: where the file cannot be deleted, the row stays and the
    // loop goes on, so the tree keeps showing what is still on disk.
    bool failed = false;
    for (const Removal& removal : removals) {
        // A file that is already gone is no failure; its row is removed like the others.
        if (QFileInfo::exists(removal.path) && !QFile::remove(removal.path)) {
            failed = true;
            continue;
        }
        // The linked rows are read from the primary row, so they go before it does.
        for (const auto& linked : removal.row->LinkedItems())
            d->model->RemoveItem(linked);
        d->model->RemoveItem(removal.row);
        --d->presetCount;
    }
    // Once after the loop, since the count was lowered for each removed preset and not for its
    // copies.
    RefreshCounter();
    if (failed)
        Warn(this, tr("One or more presets failed to delete."));
}

// Only the first selected row is considered, and a row without a preset path does nothing.
void DazezovPanelTreeWidget::OpenFileLocation()
{
    const auto rows = SelectedItems();
    if (rows.empty())
        return;
    const QString path = d->model->PresetPathOfItem(rows.front().get());
    if (!path.isEmpty())
        common::FileUtilities::RevealInExplorer(path);
}

} // namespace kesp::ui::effects
