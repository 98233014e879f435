/*
 * Runs the main window: it keeps the screens in a stack and carries a project through creation,
 * loading, saving, autosave and recovery. Screen changes go through the model: a command calls
 * SetCurrentScreen, and OnMessage then creates the screen on first use and shows it. NewProject
 * and OpenProject ask MaybeSaveChanges first; the new project then passes through SetProject and
 * InstallProject, which drop the old edit screen before the document gets the project. Manual
 * saves and autosaves meet in WriteProjectFile. Private holds the state these paths share, such as
 * the autosave flags and the cached screens.
 */
#include "shell/MainAppWindow.h"
#include "shell/SameKeyShortcuts.h"
#include "widgets/ThemeIcons.h"

#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/AutoSaveRecoveryDialog.h"
#include "dialogs/BlockWindowUserEvents.h"
#include "dialogs/EditorSettings.h"
#include "dialogs/LibraryWebView.h"
#include "dialogs/ProjectSettingsDialog.h"
#include "dialogs/RelinkFilesDialog.h"
#include "dialogs/RelinkUtilities.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/SliderCheckBoxWidget.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "exporter/ExportTaskManager.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaRecordMenu.h"
#include "options/OptionsDialog.h"
#include "platform/KnownFolders.h"
#include "platform/TaskbarButton.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/AutoSave.h"
#include "projectio/KespFileFilter.h"
#include "projectio/ProjectIO.h"
#include "qvtl/QvID.h"
#include "render/RenderExceptionReporter.h"
#include "render/RenderManager.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/HomeScreen.h"
#include "shell/VolumeSpace.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "shell/WorkspaceDialog.h"
#include "shell/WorkspaceInfo.h"
#include "shell/WorkspacesMenu.h"
#include "shell/docking/ScreenLayoutXml.h"
#include "widgets/AccentColors.h"
#include "widgets/ElidedToolButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace kesp::ui {

namespace {

// Project files, autosave names, file filters and version texts are all handled with this one
// edition; an autosave looked up under another value than it was written with might not be found.
constexpr int kEdition = common::kZavoraEdition;

QString ApplicationName() { return common::EditionConstants::ProductName(kEdition); }

// Start folder for the project dialogs: the folder last stored by OpenProject or
// SaveProjectToFile, or the desktop while none is stored.
QString RecentProjectFolder()
{
    const QString folder = common::KespUserPref::Value("RecentFolders", "Project").toString();
    return folder.isEmpty() ? platform::KnownFolders::Path(platform::KnownFolder::Desktop) : folder;
}

/// Keeps the busy cursor up for a scope.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop. Tying the pop to
    // the destructor covers early returns and exceptions, and nested scopes restore in the right
    // order.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor a second time when it is destroyed.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

/// The number before the first "." of a version text; false when there is none.
bool MajorVersion(const QString& text, int& major)
{
    // "12.3.1" has its dot at 2 and gives 12. "12" has no dot (-1) and ".5" has it at 0, so both
    // give false. "v12.1" gets past this test but fails in toInt, which also gives false.
    const int dot = text.indexOf('.');
    if (dot <= 0)
        return false;
    bool ok = false;
    major = text.left(dot).toInt(&ok);
    return ok;
}

/// The project identifier an autosave file is named by; null when the name holds none.
qvtl::QvID ProjectIdOfFile(const QString& path)
{
    // Takes the part before the first dot, so a name such as "<id>.2.ext" still gives "<id>". The
    // folder is dropped by fileName().
    const QString base = QFileInfo(path).fileName().section('.', 0, 0);
    // The identifier's constructor reports text it cannot read by throwing. Callers get a null
    // identifier instead and must test for it before they act on files by project.
    try {
        return qvtl::QvID(base.toStdWString().c_str());
    } catch (const std::runtime_error&) {
        return qvtl::QvID::Null();
    }
}

} // namespace

// State shared by the window's methods. The plain widget pointers belong to the window's child
// tree and go with it. The QPointer members may be deleted elsewhere and then read as null, so
// later code tests them before use.
struct MainAppWindow::Private {
    QWidget* central = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* learnPane = nullptr;
    QPointer<QWidget> learnView;
    QPointer<QVariantAnimation> sidebarAnimation;
    QStackedWidget* stack = nullptr;
    QTimer autosaveTimer;
    // True once the present changes are in an autosave file. AutoSaveNow writes nothing while it
    // is set, and UpdateModifiedState clears it at the next change.
    bool autosavedSinceChange = false;
    /// Set by a failed autosave, cleared by the next one that is written: the user is told once
    /// when a streak of failures starts and once when it ends.
    bool autosaveFailing = false;
    // The notice deletes itself when closed, which empties this pointer.
    QPointer<QMessageBox> autosaveNotice;
    // Set while a recovered project is open, and before leaving a project whose own autosave is
    // about to be opened. Saving or discarding then leaves the autosave files on disk.
    bool keepAutoSaves = false;
    // Set by CloseForSessionEnd; closeEvent then closes without asking about unsaved changes.
    bool endingSession = false;
    // Screens by screen type, filled on demand by GetScreen. An entry whose screen was deleted
    // elsewhere stays in the map with a null pointer.
    std::map<int, QPointer<AbstractScreen>> screens;
    // Version of the application that wrote the open project. SaveProject compares it with the
    // running version before it overwrites the file.
    QString projectVersion;
    bool headerConnected = false;
    /// The timeline-cache decision taken when the render manager was made.
    bool timelineCache = false;
    // Made once in the constructor and kept hidden between uses, so its list can be refreshed
    // before it is shown.
    QPointer<common::AutoSaveRecoveryDialog> recovery;
};

MainAppWindow::MainAppWindow()
    : d(std::make_unique<Private>())
{
    // The form comes first because the steps below use the stack it creates.
    BuildForm();
    // Same-key shortcuts of several panels settle on one action instead of none.
    qApp->installEventFilter(new SameKeyShortcuts(this));
    // Buttons show the installed icon theme's pictures.
    qApp->installEventFilter(new common::ThemeIconFilter(this));
    // The dialog acts on nothing itself: its three signals bring the user's choice back to the
    // window, which opens, copies or deletes the files and then updates the tree.
    d->recovery =
        new common::AutoSaveRecoveryDialog(tr("%1 has discovered unsaved projects:").arg(ApplicationName()), window());
    connect(d->recovery, &common::AutoSaveRecoveryDialog::OpenProject, this, &MainAppWindow::OpenRecoveredProject);
    connect(d->recovery, &common::AutoSaveRecoveryDialog::SaveProject, this, &MainAppWindow::SaveRecoveredProject);
    connect(d->recovery, &common::AutoSaveRecoveryDialog::DeleteProject, this, &MainAppWindow::DeleteRecoveredProjects);
    // Style rules that select on a dynamic property are matched when a widget is polished.
    // BuildForm set "special-style" on the stack, so it is polished again to pick them up.
    d->stack->style()->unpolish(d->stack);
    d->stack->style()->polish(d->stack);
}

MainAppWindow::~MainAppWindow()
{
    // A tick must not start an autosave while the screens, whose layout is written into the file,
    // are being taken down.
    d->autosaveTimer.stop();
    delete common::LibraryWebView::Shared();
    // The screens are children of the stack; their panels still need the model while they go.
    for (auto& entry : d->screens)
        delete entry.second.data();
    d->screens.clear();
}

void MainAppWindow::BuildForm()
{
    setObjectName("MainAppWindow");
    resize(473, 252);
    // Without this, QMainWindow animates changes to its docks and tool bars.
    setAnimated(false);

    d->central = new QWidget(this);
    d->central->setObjectName("centralwidget");
    auto* layout = new QVBoxLayout(d->central);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    d->splitter = new QSplitter(Qt::Horizontal, d->central);
    d->splitter->setObjectName("splitter");
    d->splitter->setHandleWidth(0);
    // Keeps the user from dragging a pane shut; the side bar's width is driven by code instead.
    d->splitter->setChildrenCollapsible(false);
    d->learnPane = new QWidget(d->splitter);
    d->learnPane->setObjectName("learnWebViewSpace");
    d->stack = new QStackedWidget(d->splitter);
    d->stack->setObjectName("stackedWidgetScreens");
    d->stack->setProperty("special-style", "stacked-widget-screens");
    // This order fixes the splitter indexes: the side bar pane is 0 and the stack is 1. The width
    // functions and handle(1) in SetLearnSidebarOpen rely on it.
    d->splitter->addWidget(d->learnPane);
    d->splitter->addWidget(d->stack);
    layout->addWidget(d->splitter);
    setCentralWidget(d->central);

    toolBar = new QToolBar(this);
    toolBar->setObjectName("toolBar");
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setAllowedAreas(Qt::NoToolBarArea);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar);

    const auto makeAction = [this](const char* name, const QString& text, const QString& tip) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        if (!tip.isEmpty())
            action->setToolTip(tip);
        // Adding the action to the window itself lets its shortcut work even when no visible menu
        // or tool bar holds it.
        addAction(action);
        return action;
    };
    actionHome = makeAction("actionHome", tr("Back to Home"), tr("Return to the Home Screen"));
    actionEdit = makeAction("actionEdit", tr("Back to Edit"), tr("Return to the Edit Screen"));
    actionCloseActivePanel = makeAction("actionCloseActivePanel", tr("Close Active Panel"), QString());
    actionCloseAllCompPanels =
        makeAction("actionCloseAllCompPanels", tr("Close All Composition Panels"), tr("Close All Composition Panels"));

    // The action does not touch the stack. It changes the model, and the message that follows
    // makes OnMessage show the screen, so the header and the tool buttons stay in step.
    connect(actionHome, &QAction::triggered, this, [this] {
        if (auto model = Model())
            model->SetCurrentScreen(WindowSystemModel::ScreenHome);
    });
    connect(actionEdit, &QAction::triggered, this, &MainAppWindow::ShowEditScreen);
    connect(actionCloseActivePanel, &QAction::triggered, this, &MainAppWindow::CloseActivePanel);
    connect(actionCloseAllCompPanels, &QAction::triggered, this, &MainAppWindow::CloseAllCompositionPanels);
    // The timer is only connected here. SetProject starts it once a project is installed and the
    // preference allows it.
    connect(&d->autosaveTimer, &QTimer::timeout, this, &MainAppWindow::AutoSaveNow);
}

// Null both without a model and with a model that has no document, so callers get by with one
// test.
std::shared_ptr<common::KespDocument> MainAppWindow::Document() const
{
    auto model = Model();
    return model ? model->Document() : nullptr;
}

// Ties the window to a new model and its document and ends on the home screen. The setup of
// header, window menu and tool bar guards itself against a second run, so this may be called again
// for a later model. Without a model or document nothing is changed.
void MainAppWindow::ModelChanged(const std::shared_ptr<WindowSystemModel>& oldModel,
                                 const std::shared_ptr<WindowSystemModel>& newModel)
{
    Q_UNUSED(oldModel);
    if (!newModel)
        return;
    auto document = newModel->Document();
    if (!document)
        return;
    Header()->SetModel(newModel);
    ConnectHeader();
    ConnectWindowMenu();
    if (Header()->toolButtonEditScreen)
        Header()->toolButtonEditScreen->setDefaultAction(actionEdit);
    SetUpQuickActions();
    d->learnPane->hide();
    // The library page's view, which the Library panel shows; one for the program.
    if (!common::LibraryWebView::Shared())
        common::LibraryWebView::SetShared(new common::LibraryWebView(document));
    if (auto shortcuts = document->ShortcutsController()) {
        shortcuts->RegisterAction(6000, actionHome, qvtl::QvID::Null());
        shortcuts->RegisterAction(6003, actionEdit, qvtl::QvID::Null());
        shortcuts->RegisterAction(55, actionCloseActivePanel, qvtl::QvID::Null());
        shortcuts->RegisterAction(56, actionCloseAllCompPanels, qvtl::QvID::Null());
    }
    if (auto labels = document->ColorLabelManager())
        connect(
            labels.get(), &common::ColorLabelManager::EditColorLabels, this, [this] { ShowOptionsDialog(5); },
            Qt::UniqueConnection);

    // New commands, undo and redo all move the stack's index, and that drives the modified mark.
    // UniqueConnection keeps a repeated call from connecting this slot twice to the same stack.
    connect(document->CommandProcessor().UndoStack(), &QUndoStack::indexChanged, this,
            &MainAppWindow::UpdateModifiedState, Qt::UniqueConnection);
    if (auto hub = document->Signals()) {
        connect(hub.get(), &common::KespSignals::CreateNewProject, this, &MainAppWindow::NewProject,
                Qt::UniqueConnection);
        connect(hub.get(), &common::KespSignals::OpenProject, this, &MainAppWindow::OpenProject, Qt::UniqueConnection);
        connect(hub.get(), &common::KespSignals::ChangeScreen, this, [this](int32_t screen) {
            if (auto model = Model())
                model->SetCurrentScreen(screen);
        });
        connect(hub.get(), &common::KespSignals::ShowOptionsDialog, this,
                [this](common::OptionsDialog::OptionsPage page) { ShowOptionsDialog(int(page)); });
    }

    // These screens were built on the previous model. With the map empty, the switch to the home
    // screen below makes GetScreen build a fresh one on the new model.
    for (auto& entry : d->screens)
        delete entry.second.data();
    d->screens.clear();
    newModel->SetCurrentScreen(WindowSystemModel::ScreenHome);
}

void MainAppWindow::ConnectHeader()
{
    // The header outlives a change of model, and Qt cannot recognise a repeated lambda connection.
    // Without this flag a second model would make one click save or open twice.
    if (d->headerConnected)
        return;
    d->headerConnected = true;
    common::WindowHeaderWidget* header = Header();
    connect(header->actionNew, &QAction::triggered, this, &MainAppWindow::NewProject);
    // The bool that triggered() carries is dropped, and the empty path makes OpenProject show its
    // file dialog. OpenProjectSelected below passes a real path and skips the dialog.
    connect(header->actionOpen, &QAction::triggered, this, [this] { OpenProject(QString()); });
    connect(header, &common::WindowHeaderWidget::OpenProjectSelected, this, &MainAppWindow::OpenProject);
    connect(header->actionSave, &QAction::triggered, this, [this] { SaveProject(); });
    connect(header->actionSaveAs, &QAction::triggered, this, [this](bool checked) { SaveProjectAs(checked); });
    connect(header->actionProjectSettings, &QAction::triggered, this, [this] { ShowProjectSettingsDialog(this); });
    connect(header, &common::WindowHeaderWidget::ProjectSettingsSelected, this,
            [this] { ShowProjectSettingsDialog(window()); });
    connect(header, &common::WindowHeaderWidget::MediaMenuIsAboutToShow, this, &MainAppWindow::UpdateMediaMenus);
    connect(header, &common::WindowHeaderWidget::OptionsSelected, this, [this] { ShowOptionsDialog(0); });
    // Looks for autosave files again just before the menu appears, so the recovery dialog already
    // has its list when the user picks the entry.
    connect(header, &common::WindowHeaderWidget::FileMenuIsAboutToShow, this, [this] { RefreshRecoveryList(); });
    connect(header, &common::WindowHeaderWidget::RecoveredSavesSelected, this, &MainAppWindow::ShowRecoveryDialog);
}

void MainAppWindow::ConnectWindowMenu()
{
    common::WindowMenu* menu = Header()->menuWindow;
    // The mark below is stored on the menu itself rather than in Private, so it goes away together
    // with the menu it describes.
    if (!menu || menu->property("zdConnected").toBool())
        return;
    menu->setProperty("zdConnected", true);
    // The checked state is ignored: TogglePanel decides by whether the panel exists, not by what
    // the menu showed.
    connect(menu, &common::WindowMenu::PanelWasChecked, this,
            [this](common::PanelType type, bool) { TogglePanel(int(type)); });
    connect(menu, &QMenu::aboutToShow, this, &MainAppWindow::UpdateWindowMenu);
    if (common::WorkspacesMenu* workspaces = menu->WorkspacesSubmenu()) {
        connect(workspaces, &common::WorkspacesMenu::OpenWorkspace, this, &MainAppWindow::OpenWorkspace);
        connect(workspaces, &common::WorkspacesMenu::SaveWorkspace, this, &MainAppWindow::SaveWorkspace);
        connect(workspaces, &common::WorkspacesMenu::DeleteWorkspace, this, &MainAppWindow::DeleteWorkspace);
        connect(workspaces, &common::WorkspacesMenu::ResetWorkspace, this, &MainAppWindow::ResetWorkspace);
    }
}

void MainAppWindow::SetUpQuickActions()
{
    // Actions already present mean an earlier model set the bar up. Running on would add a second
    // row of the same buttons.
    if (!toolBar->actions().isEmpty())
        return;
    common::WindowHeaderWidget* header = Header();
    AddQuickAction(header->actionNew, ":/images/images/zavora-effects-new-file.png");
    AddQuickAction(header->actionOpen, ":/images/images/folder-open.png");
    AddQuickAction(header->actionSave, ":/images/images/save.png");
    AddQuickAction(header->actionProjectSettings, ":/images/images/cog-properties-information.png");
    AddQuickAction(header->actionCut, ":/images/images/clipboard-cut.png");
    AddQuickAction(header->actionCopy, ":/images/images/clipboard-copy.png");
    AddQuickAction(header->actionPaste, ":/images/images/clipboard-paste.png");
    AddQuickAction(header->actionUndo, ":/images/images/undo.png");
    AddQuickAction(header->actionRedo, ":/images/images/redo.png");
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar->show();
}

// Puts a twin of a header action on the tool bar, so the button can have a picture of its own
// without changing the one in the menu. A header without that action simply gets no button.
void MainAppWindow::AddQuickAction(QAction* headerAction, const QString& icon)
{
    if (!headerAction)
        return;
    // A picture the compiled-in images do not hold comes from the icon theme, under the name
    // the buttons use for it.
    QIcon picture(icon);
    // For ":/images/images/undo.png" that is not compiled in, the theme is asked for "undo":
    // completeBaseName drops the folder and the last suffix.
    if (!QFileInfo::exists(icon))
        picture = common::ThemeIcons::Icon(QFileInfo(icon).completeBaseName());
    // The twin shares the header action's parent, which owns and deletes both.
    auto* twin = new QAction(picture, headerAction->text(), headerAction->parent());
    twin->setEnabled(headerAction->isEnabled());
    twin->setToolTip(headerAction->toolTip());
    toolBar->addAction(twin);
    // A click on the twin is passed on as the header action's own signal, so the slots connected
    // there run without knowing about the tool bar.
    connect(twin, &QAction::triggered, headerAction, &QAction::triggered);
    // Keeps the enabled state and tool tip in step; the text is copied once above. The twin is the
    // context object, so the link ends with it and the lambda cannot run on a deleted twin.
    connect(headerAction, &QAction::changed, twin, [headerAction, twin] {
        twin->setEnabled(headerAction->isEnabled());
        twin->setToolTip(headerAction->toolTip());
    });
}

// Returns the cached screen of a type or creates it on first request. An edit screen needs a
// model. Null comes back for an unknown type, or for the edit screen while there is no model, and
// that result is not cached, so a later call tries again.
AbstractScreen* MainAppWindow::GetScreen(int screenType)
{
    auto found = d->screens.find(screenType);
    if (found == d->screens.end()) {
        auto model = Model();
        AbstractScreen* screen = nullptr;
        if (screenType == WindowSystemModel::ScreenDazezov && model)
            screen = new DazezovScreen(model, this);
        else if (screenType == WindowSystemModel::ScreenHome)
            screen = new HomeScreen(model, this);
        if (!screen)
            return nullptr;
        found = d->screens.emplace(screenType, QPointer<AbstractScreen>(screen)).first;
    }
    return found->second.data();
}

// Looks the edit screen up without creating it, unlike GetScreen. Commands use the null result to
// do nothing while no project has been shown for editing.
DazezovScreen* MainAppWindow::ExistingDazezovScreen() const
{
    auto found = d->screens.find(WindowSystemModel::ScreenDazezov);
    return found == d->screens.end() ? nullptr : qobject_cast<DazezovScreen*>(found->second.data());
}

void MainAppWindow::DestroyDazezovScreens()
{
    auto found = d->screens.find(WindowSystemModel::ScreenDazezov);
    if (found == d->screens.end())
        return;
    QPointer<AbstractScreen> screen = found->second;
    // The map entry goes first, so code that runs while the screen is being deleted finds no edit
    // screen rather than one that is half gone.
    d->screens.erase(found);
    if (screen) {
        // removeWidget takes the screen out of the stack but does not delete it, hence the
        // explicit delete.
        d->stack->removeWidget(screen);
        screen->setParent(nullptr);
        delete screen.data();
    }
}

QStackedWidget* MainAppWindow::ScreenStack() const { return d->stack; }

void MainAppWindow::OnMessage(const common::Message& message)
{
    // Type 4 is taken to be a FieldChangeMsg, and the cast below is unchecked. A message sent with
    // this type must really be of that class.
    if (message.Type() != 4)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    auto model = Model();
    if (!model)
        return;
    // Field numbers may repeat between kinds of object, so both the field and the kind must match.
    if (change.field == WindowSystemModel::FieldCurrentScreen && change.type == WindowSystemModel::KindWindowSystem) {
        BusyCursor busy;
        const int type = model->CurrentScreen();
        if (AbstractScreen* screen = GetScreen(type)) {
            // A screen joins the stack the first time it is shown; on later visits it is already
            // there and only becomes current.
            if (d->stack->indexOf(screen) < 0)
                d->stack->addWidget(screen);
            auto document = model->Document();
            const auto project = document ? document->Project() : nullptr;
            if (project) {
                auto& metadata = project->Metadata();
                // Fills in the two project values only where they are missing, so stored ones
                // survive. This happens before the screen becomes current, so the screen does not
                // come up without them.
                if (!metadata.HasIntegerValue(project->ID(), 11000))
                    metadata.SetIntegerValue(project->ID(), 11000, 1200);
                if (!metadata.HasQvIDValue(project->ID(), 11001) && project->Sequence())
                    metadata.SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
            }
            d->stack->setCurrentWidget(screen);
            if (type == WindowSystemModel::ScreenHome) {
                // The home screen closes the side bar at once, without animation. ShowEditScreen
                // brings it back according to the preference.
                SetLearnSidebarOpen(false, false);
                // The button back to editing appears only if there is an edit screen to return to,
                // that is, after a project has been shown for editing. On the edit screen itself
                // it is hidden.
                if (Header()->toolButtonEditScreen)
                    Header()->toolButtonEditScreen->setVisible(ExistingDazezovScreen() != nullptr);
            } else if (type == WindowSystemModel::ScreenDazezov) {
                if (project) {
                    // Announces field 11000, which was filled in above if it was missing. It is
                    // sent after the edit screen has become current, so the screen is there when
                    // the notice goes out.
                    common::FieldChangeMsg notice;
                    notice.type = 1150;
                    notice.id = project->ID();
                    notice.field = 11000;
                    notice.broadcast = true;
                    notice.object = project;
                    model->Notify(notice);
                }
                if (Header()->toolButtonEditScreen)
                    Header()->toolButtonEditScreen->setVisible(false);
            }
        }
        // The header follows the model even when no screen could be made for the type.
        Header()->SetScreen(type);
    } else if (change.field == WindowSystemModel::FieldActivePanel
               && change.type == WindowSystemModel::KindWindowPanel) {
        if (DazezovScreen* screen = ExistingDazezovScreen()) {
            // If the active panel's ID is not known to the panel manager, the close action keeps
            // its last state.
            if (AbstractPanel* panel = screen->PanelManager().PanelByID(change.id))
                actionCloseActivePanel->setEnabled(panel->IsClosable());
            actionCloseAllCompPanels->setEnabled(!screen->PanelManager().CompositionPanels().empty());
        }
    } else if (change.field == 2814) {
        UpdateModifiedState();
    }
}

QColor MainAppWindow::RubberBandColor() const { return styling::AccentColors().second; }

// Writes into the accent colours that the rest of the program shares, so whatever reads them
// afterwards gets this colour too.
void MainAppWindow::SetRubberBandColor(const QColor& color) { styling::AccentColors().second = color; }

int MainAppWindow::LearnSidebarAnimationWidth() const
{
    const QList<int> sizes = d->splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.at(0);
}

// Setter of the property that the side bar animation drives, called for each animation step. The
// total is kept: with sizes 0 and 1200, a width of 300 gives 300 and 900. A width above the total
// leaves 0 for the screens rather than a negative size.
void MainAppWindow::SetLearnSidebarAnimationWidth(int width)
{
    QList<int> sizes = d->splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    sizes[0] = width;
    sizes[1] = qMax(0, total - width);
    d->splitter->setSizes(sizes);
}

// Takes over the view: it is placed in the side bar pane, and the view it replaces is deleted.
// Passing null just removes the present one. The same view again must return early, or it would be
// deleted and then used.
void MainAppWindow::SetLearnSidebarView(QWidget* view)
{
    if (d->learnView == view)
        return;
    delete d->learnView.data();
    d->learnView = view;
    if (!view)
        return;
    if (!d->learnPane->layout()) {
        auto* layout = new QVBoxLayout(d->learnPane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    d->learnPane->layout()->addWidget(view);
    // Made once and used for every later view. SetLearnSidebarOpen needs both the view and this
    // animation before it moves anything.
    if (!d->sidebarAnimation)
        d->sidebarAnimation = new QPropertyAnimation(this, "learnSidebarAnimationWidth", this);
    // The side bar starts closed: the pane takes no width until it is opened.
    d->learnPane->show();
    SetLearnSidebarAnimationWidth(0);
}

QWidget* MainAppWindow::LearnSidebarView() const { return d->learnView; }

QVariantAnimation* MainAppWindow::LearnSidebarAnimation() const { return d->sidebarAnimation; }

// Opens or closes the side bar by running the splitter width from its start to its target. With a
// view whose size hint is 320 wide, opening runs 0 to 320 and closing runs the present width to 0.
void MainAppWindow::SetLearnSidebarOpen(bool open, bool animate)
{
    const int current = open ? 0 : LearnSidebarAnimationWidth();
    // Handle 1 lies between the side bar and the screens. Disabling it stops the user from
    // dragging a closed side bar open.
    if (d->splitter->handle(1))
        d->splitter->handle(1)->setEnabled(open);
    // Without a view and its animation (nothing gives the side bar one by default) it stays
    // closed.
    if (!d->learnView || !d->sidebarAnimation)
        return;
    const int target = open ? d->learnView->sizeHint().width() : 0;
    // Closing a side bar that is already at 0 ends here and starts no animation.
    if (current == target)
        return;
    d->learnView->lower();
    // An explicit minimum width would stop the pane from passing through the small widths of the
    // animation.
    d->learnPane->setMinimumWidth(0);
    // A run still in progress is stopped first, so the new start and end values do not mix with
    // it.
    d->sidebarAnimation->stop();
    // A duration of 0 takes the width to its target at once.
    d->sidebarAnimation->setDuration(animate ? 200 : 0);
    d->sidebarAnimation->setStartValue(current);
    d->sidebarAnimation->setEndValue(target);
    d->sidebarAnimation->start();
}

// Brings the side bar and the header's check box in line with the stored preference, which counts
// as closed while nothing is stored.
void MainAppWindow::FollowLearnSidebarPreference(bool animate)
{
    const bool open = common::KespUserPref::Value("MainWindow", "learnSidebarIsOpen", 0).toInt() != 0;
    SetLearnSidebarOpen(open, animate);
    // Setting the box only on a difference avoids needless signals from it.
    if (QAbstractButton* box = Header()->learnCheckBoxWidget; box && box->isChecked() != open)
        box->setChecked(open);
}

// Decides whether closing or replacing the project should ask first. A clean undo stack alone is
// not enough: a project file that has vanished from disk and proxies that were not yet saved count
// as changes too.
bool MainAppWindow::IsProjectModified() const
{
    auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    // A project that was never saved has no file name and skips this test; for it the undo stack
    // and the proxies decide.
    const QString file = QString::fromStdWString(project->Filename());
    if (!file.isEmpty() && !QFileInfo::exists(file))
        return true;
    // Proxies made or finished since the last save are kept only by saving.
    if (const auto& proxies = document->ProxyMediaManager(); proxies && proxies->IsModified())
        return true;
    return !document->CommandProcessor().UndoStack()->isClean();
}

void MainAppWindow::UpdateModifiedState()
{
    // Cleared before the early return below: a further change to a project that is already
    // modified leaves the window state alone but must still be autosaved.
    d->autosavedSinceChange = false;
    const bool modified = IsProjectModified();
    if (modified == isWindowModified())
        return;
    setWindowModified(modified);
    const QString title = Header()->Title();
    // The header's title carries a literal star, unlike the window title. The endsWith test keeps
    // "Untitled Project*" from getting a second one.
    if (!title.isEmpty() && !title.endsWith('*') && modified)
        Header()->SetTitle(title + '*');
}

void MainAppWindow::UpdateWindowTitle(const QString& name, const QString& filePath)
{
    // Qt replaces [*] by its modified mark according to setWindowModified, so the title need not
    // be set again when the state changes. Without the placeholder the mark would not appear.
    setWindowTitle(tr("%1[*]").arg(name) + " - " + ApplicationName());
    setWindowFilePath(filePath);
}

// LoadProject calls this by name through the event queue. A new name or other parameter types must
// be repeated there, because the compiler does not check that call. The missing plugins go into
// the expandable details, and only if there are some.
void MainAppWindow::DisplayWarning(QString warningMessage, QStringList missingPluginsList)
{
    QMessageBox box(window());
    box.setIcon(QMessageBox::Warning);
    box.setText(warningMessage);
    if (!missingPluginsList.isEmpty())
        box.setDetailedText("These plugins could not be found: \n   \u2022 " + missingPluginsList.join("\n   \u2022 "));
    box.exec();
}

// The number is registered once and kept in a static. Each call of registerEventType hands out
// another number, so without it the posted event and the test in event() would not match.
QEvent::Type MainAppWindow::ShowRelinkFilesDialogEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool MainAppWindow::event(QEvent* event)
{
    // Everything but the window's own relink request goes to the base class. The request arrives
    // as an event so that the dialog opens from the event loop, after LoadProject has returned.
    if (event->type() != ShowRelinkFilesDialogEvent())
        return common::KespMainWindow::event(event);
    // Offered only while files are missing: the dialog lists them when it is made.
    if (const auto model = Model()) {
        // The dialog deletes itself when it closes; one that shows nothing is deleted here.
        QPointer<common::RelinkFilesDialog> dialog = new common::RelinkFilesDialog(model, window());
        if (dialog->FileCount() > 0)
            dialog->exec();
        delete dialog.data();
    }
    return true;
}

// The task bar button needs the native window handle, which may not exist before the window is
// shown, so it is handed over here and not in the constructor.
void MainAppWindow::showEvent(QShowEvent* event)
{
    common::KespMainWindow::showEvent(event);
    auto document = Document();
    if (document && document->TaskbarButton())
        document->TaskbarButton()->SetWindow(window()->windowHandle());
}

// Draws the background through the style, so that style sheet rules for this widget take effect
// although it paints itself.
void MainAppWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// QMainWindow would otherwise offer its own context menu for hiding tool bars and docks. Null
// means no menu.
QMenu* MainAppWindow::createPopupMenu() { return nullptr; }

// The flag must be set before close(), which calls closeEvent directly.
void MainAppWindow::CloseForSessionEnd()
{
    d->endingSession = true;
    close();
}

// Asks about unsaved changes unless the session is ending, then stores the export queue and the
// edit screen's layout. A refusal leaves everything as it was and keeps the window open.
void MainAppWindow::closeEvent(QCloseEvent* event)
{
    const bool ok = d->endingSession || MaybeSaveChanges();
    auto document = Document();
    if (!ok) {
        // The user chose to stay, so a restart that was to follow the close is called off.
        if (document)
            document->SetRestartRequested(false);
        event->ignore();
        return;
    }
    if (document && document->ExportTaskManager())
        document->ExportTaskManager()->SaveQueue();
    if (document)
        document->CommandProcessor().UndoStack()->clear();
    d->autosaveTimer.stop();
    // The layout is read from the live screen, so this must run before the screens are deleted.
    // Composition panels are stripped and the containers left empty are pruned before the editor
    // panels are handled. Without an edit screen the stored layout stays as it was.
    if (DazezovScreen* screen = ExistingDazezovScreen()) {
        QString layout = ScreenLayoutXml::StripPanels(screen->Serialize(), int(common::PanelTypeComposition), 0);
        layout = ScreenLayoutXml::PruneEmptyContainers(layout);
        layout = ScreenLayoutXml::StripPanels(layout, int(common::PanelTypeEditor), 1);
        common::KespUserPref::SetValue("MainWindow", "EditDazezovLayout", layout);
    }
    common::KespMainWindow::closeEvent(event);
    event->accept();
}

// Project flows.

bool MainAppWindow::MaybeSaveChanges()
{
    // Gate in front of whatever would lose the open project. True means go on: nothing was
    // changed, or the changes were saved or discarded. False means the user cancelled or the save
    // did not succeed, and the caller must stop. With no project there is nothing to lose.
    auto document = Document();
    if (!document || !document->Project())
        return true;
    // ConfirmPendingProxies may alter the project through this flag, and the question below is
    // then asked even if IsProjectModified finds no other change.
    bool proxiesChanged = false;
    if (const auto& proxies = document->ProxyMediaManager();
        proxies && !proxies->ConfirmPendingProxies(&proxiesChanged))
        return false;
    if (proxiesChanged || IsProjectModified()) {
        const auto answer = QMessageBox::question(
            window(), QString(), tr("The project has been modified.\n\nDo you want to save your changes?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // A cancelled file dialog or a failed write makes SaveProject return false, which stops
        // the caller as well, so the changes are not lost.
        if (answer == QMessageBox::Save)
            return SaveProject();
        if (answer == QMessageBox::Discard) {
            // Discarded changes should not come back as a recovery offer, so the autosaves of this
            // project go too. They stay while keepAutoSaves is set, since one of them may be the
            // very file being opened.
            if (!d->keepAutoSaves)
                common::AutoSave::RemoveFiles(document->Project()->ID(), kEdition);
            return true;
        }
        return false;
    }
    return true;
}

// Stops work that belongs to the project being left. It runs before the document gets its new
// project, while the managers still refer to the old one. SetProject starts the autosave timer
// again.
void MainAppWindow::StopBackgroundWork()
{
    d->autosaveTimer.stop();
    auto document = Document();
    if (!document)
        return;
    if (auto manager = document->PreRenderManager()) {
        // Running jobs are cancelled before unsaved results are removed, so that none adds a
        // result after the clean-up. The proxies below follow the same order.
        manager->CancelAll();
        manager->RemoveUnsavedPreRenders();
    }
    if (auto manager = document->ProxyMediaManager()) {
        manager->CancelAll();
        manager->RemoveUnsavedProxies();
    }
}

// Wraps SetProject and turns an exception into a message and false. Callers must then undo their
// own preparations, such as restarting the exports they suspended.
bool MainAppWindow::SetProjectReporting(const std::shared_ptr<ledra::Project>& project, bool timelineCache)
{
    try {
        SetProject(project, timelineCache);
        return true;
    } catch (const std::exception& error) {
        // The render context's own checks may throw a GL exception before the render manager's
        // check does: either way the editor shows it and stays usable.
        QMessageBox::critical(window(), QString(), QString::fromUtf8(error.what()));
        return false;
    }
}

void MainAppWindow::NewProject()
{
    auto document = Document();
    auto model = Model();
    if (!document || !model)
        return;
    // Asked before anything is built or stopped, so a cancel leaves the open project and its
    // background work untouched.
    if (!MaybeSaveChanges()) {
        document->SetRestartRequested(false);
        return;
    }
    auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    const auto& sequence = project->Sequence();
    sequence->SetName(tr("Editor").toStdWString());
    // A new project may come without a master track or without video or audio tracks, so each is
    // tested before it is named.
    if (sequence->AudioMasterTrack())
        sequence->AudioMasterTrack()->SetName(tr("Master").toStdWString());
    if (!sequence->VideoTracks().empty())
        sequence->VideoTracks().front()->SetName(tr("Video 1").toStdWString());
    if (!sequence->AudioTracks().empty())
        sequence->AudioTracks().front()->SetName(tr("Audio 1").toStdWString());

    // The new project takes its render settings from the user's preferences and its frame size,
    // rate and sample rate from the editor settings. From here on they are stored in the project.
    auto& settings = project->Settings();
    settings.SetColorBitDepth(ledra::BPC(common::KespUserPref::RenderBitDepth()));
    settings.SetLimitVideoDecodingTo8bit(common::KespUserPref::LimitVideoDecodingTo8bit());
    settings.SetAntialiasingMode(common::KespUserPref::Antialiasing());
    settings.SetReflectionMapSize(common::KespUserPref::ReflectionMapSize());
    settings.SetShadowMapSize(common::KespUserPref::ShadowMapSize());
    settings.SetModelTextureMaxSize(common::KespUserPref::ModelTextureMaxSize());
    settings.SetUseLinearColor(common::KespUserPref::UseLinearColor());

    auto& video = sequence->Settings();
    video.SetWidth(common::EditorSettings::Width());
    video.SetHeight(common::EditorSettings::Height());
    video.SetFrameRate(common::EditorSettings::FrameRate());
    video.SetPixelAspectRatio(common::EditorSettings::PixelAspectRatio());
    video.SetAudioSampleRate(common::EditorSettings::AudioSampleRate());
    ledra::TimeCode length;
    // Text that cannot be read as a time code falls back to a default TimeCode instead of stopping
    // the new project.
    if (!ledra::TimeCode::FromString(common::KespUserPref::EditorSequenceLength().toStdWString(), 30.0, length))
        length = ledra::TimeCode();
    // Only whole seconds count; a frame part is dropped. 2 minutes 30 seconds give 150 seconds,
    // which is 3750 frames at 25 per second. At 29.97 the product 4495.5 is cut to 4495.
    const int seconds = length.Hours() * 3600 + length.Minutes() * 60 + length.Seconds();
    const auto frames = static_cast<ledra::FrameCount_t>(video.FrameRate() * seconds);
    video.SetFrameCount(frames);
    sequence->SetSequenceVideoTrackPreviewSize(common::KespUserPref::DefaultVideoTrackSize());
    sequence->SetSequenceAudioTrackPreviewSize(common::KespUserPref::DefaultAudioTrackSize());
    sequence->SetSequenceTrackPreviewMode(common::KespUserPref::DefaultTrackPreviewMode());
    // In and out points are set from the same frame count, so the new sequence is marked over its
    // whole length.
    sequence->SetInPoint(0);
    sequence->SetOutPoint(int(frames));

    if (const auto analytics = document->AnalyticsReporter())
        analytics->ReportProjectCreated(video);
    // The space matters only when InstallProject makes the render manager. If there is one
    // already, the value is not used and the user is not asked again. The check comes before the
    // busy cursor because it may show a message.
    const bool timelineCache = document->RenderManager() ? true : CheckTimelineCacheSpace(window());

    BusyCursor busy;
    StopBackgroundWork();
    // The queue is held while the project changes. The result remembers whether this call did it,
    // so a queue that was already suspended is not started.
    const bool restartExports = SuspendExports();
    if (!SetProjectReporting(project, timelineCache)) {
        ResumeExports(restartExports);
        return;
    }
    // Titles are changed only after the project is in, so a failure above leaves the old ones. The
    // new project has no file, so the file path is cleared as well.
    setWindowTitle(tr("Untitled Project[*]") + " - " + ApplicationName());
    Header()->SetTitle(tr("Untitled Project*"));
    setWindowFilePath(QString());
    // The project counts as written by the running version, so its first save does not ask about
    // an upgrade.
    d->projectVersion = common::KespApplication::VersionString(kEdition);
    // SetProject destroyed the old edit screen, so this switch builds a new one for the new
    // project.
    model->SetCurrentScreen(WindowSystemModel::ScreenDazezov);
    CheckGpuLimits();
    RestoreOrRestartExports(restartExports);
}

// Returns true only if this call suspended the queue. Without an exporter, or with a queue already
// suspended, it returns false, and the caller's later resume then leaves the queue alone.
bool MainAppWindow::SuspendExports()
{
    auto document = Document();
    const auto exporter = document ? document->ExportTaskManager() : nullptr;
    if (!exporter || exporter->Queue().CurrentState() == common::AsyncTaskQueue::State_Suspended)
        return false;
    exporter->SuspendQueue();
    return true;
}

// Counterpart of SuspendExports. It takes that call's result and starts the queue only when it was
// true.
void MainAppWindow::ResumeExports(bool restart)
{
    auto document = Document();
    if (const auto exporter = document ? document->ExportTaskManager() : nullptr; exporter && restart)
        exporter->Start();
}

// Starts the queue again if this change of project suspended it. Otherwise the stored queue is
// loaded, but only while no task is waiting, running or ended, so stored tasks are not added to a
// list already in use.
void MainAppWindow::RestoreOrRestartExports(bool restart)
{
    auto document = Document();
    const auto exporter = document ? document->ExportTaskManager() : nullptr;
    if (!exporter)
        return;
    if (restart)
        exporter->Start();
    else if (exporter
                 ->TasksInStates(exporter::ExportTaskManager::NotStarted | exporter::ExportTaskManager::InProgress
                                 | exporter::ExportTaskManager::Ended)
                 .empty())
        exporter->RestoreQueueIfPresent();
}

void MainAppWindow::OpenProject(const QString& path)
{
    auto document = Document();
    // Comes before the file dialog, so the user settles the open project before choosing the next
    // one.
    if (!MaybeSaveChanges()) {
        if (document)
            document->SetRestartRequested(false);
        return;
    }
    // A path from the recent list is used as it is. Only a file picked in the dialog updates the
    // remembered folder.
    QString file = path;
    if (file.isEmpty()) {
        file = QFileDialog::getOpenFileName(this, tr("Open Project"), RecentProjectFolder(),
                                            KespFileFilter::OpenProjectFilter(kEdition));
        if (file.isEmpty())
            return;
        common::KespUserPref::SetValue("RecentFolders", "Project", QFileInfo(file).absolutePath());
    }
    LoadProject(file, true, false);
}

// Loads a project file and installs it. The file is read completely before the open project is
// replaced, so a file that cannot be read leaves the old project in place. The caller must have
// asked about unsaved changes. True means the new project is installed and its screen requested.
bool MainAppWindow::LoadProject(const QString& path, bool addToRecent, bool openedFromRecovery, const QUrl& address)
{
    auto document = Document();
    auto model = Model();
    const QFileInfo info(path);
    // A missing project file goes on to the loader, which names it in its message.
    if (!document || !model || (info.exists() && !info.isFile()) || !KespFileFilter::ProjectFormats(kEdition, path))
        return false;
    const QString absolute = info.absoluteFilePath();
    // A project opened with a side-bar page (the onboarding project) opens the learn side bar
    // once it is installed. The library view loads no page of its own yet.
    if (!address.isEmpty())
        common::KespUserPref::SetValue("MainWindow", "learnSidebarIsOpen", 1);

    // Set and restored by hand instead of through BusyCursor, because the message boxes further
    // down should appear with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool keptBefore = d->keepAutoSaves;
    StopBackgroundWork();
    common::ProjectLoadResult result;
    {
        // Clicks and keys into the window wait while the project loads.
        const common::BlockWindowUserEvents blocked(window());
        result = common::ProjectIO::OpenProject(absolute, document, this);
    }
    QApplication::restoreOverrideCursor();

    if (!result.succeeded || !result.project) {
        QMessageBox::critical(window(), QString(), result.errorText);
        // The old project stays open and keeps saving itself.
        if (document->Project() && common::KespUserPref::AutoSave())
            d->autosaveTimer.start(common::AutoSave::IntervalMs());
        d->keepAutoSaves = keptBefore;
        return false;
    }
    d->keepAutoSaves = openedFromRecovery;
    // Queued, so the warning shows from the event loop after the project is up and does not hold
    // up the load. The method is found by its name and argument types at run time.
    if (!result.warningText.isNull())
        QMetaObject::invokeMethod(this, "DisplayWarning", Qt::QueuedConnection, Q_ARG(QString, result.warningText),
                                  Q_ARG(QStringList, result.missingPlugins));
    const auto& project = result.project;
    if (const auto analytics = document->AnalyticsReporter(); analytics && project->Sequence())
        analytics->ReportProjectOpened(project->Sequence()->Settings());
    // Set before the project is installed, so whatever reacts to the project change already finds
    // the file name.
    project->SetFilename(absolute.toStdWString());

    const bool restartExports = SuspendExports();
    const bool timelineCache = document->RenderManager() ? true : CheckTimelineCacheSpace(window());
    if (!SetProjectReporting(project, timelineCache)) {
        ResumeExports(restartExports);
        return false;
    }
    // If this load suspended the queue, it starts again at the very end. Otherwise the stored
    // queue may be brought back now.
    if (!restartExports)
        RestoreOrRestartExports(false);

    QString title = info.fileName();
    // A recovered project is titled by its stored name, as the autosave's file name is only an
    // identifier. "Film.zavpx" becomes "Film.zavpx - Recovered", and a project that was never
    // named gets the untitled text.
    if (openedFromRecovery) {
        const QString name = QString::fromStdWString(project->Name());
        title = name.isEmpty() ? tr("Recovered Untitled Project") : name + tr(" - Recovered");
    }
    const auto& sequence = project->Sequence();
    if (sequence) {
        sequence->SetName(tr("Editor").toStdWString());
        // The stored name serves as the lookup key for the translation. A name the translation
        // does not know comes back unchanged.
        if (sequence->AudioMasterTrack())
            sequence->AudioMasterTrack()->SetName(
                tr(QString::fromStdWString(sequence->AudioMasterTrack()->Name()).toUtf8().constData()).toStdWString());
        // Puts default track names into the user's language. "Video 3" loses the prefix "Video "
        // and the "3" goes into the translated pattern. A name that does not begin with the prefix
        // is left as the user wrote it.
        const auto rename = [this](const auto& tracks, const QString& prefix, const char* pattern) {
            for (const auto& track : tracks) {
                const QString name = QString::fromStdWString(track->Name());
                if (name.startsWith(prefix))
                    track->SetName(tr(pattern).arg(name.mid(prefix.size())).toStdWString());
            }
        };
        rename(sequence->VideoTracks(), QStringLiteral("Video "), "Video %1");
        rename(sequence->AudioTracks(), QStringLiteral("Audio "), "Audio %1");
    }
    Header()->SetTitle(title);
    d->projectVersion = result.appVersion;
    // The card's modes are known only once a context has been asked; until then the project
    // keeps the mode it was saved with.
    if (QOpenGLContext::currentContext() || glarn::GlarnOpenGLInfo::IsInitialized()) {
        const auto modes = glarn::GlarnOpenGLInfo::GPUSupportedAntialiasingModes();
        const auto mode = static_cast<qvtl::gl::QvAntialiasingMode>(project->Settings().AntialiasingMode());
        // A mode the card does not offer is replaced by mode 1, before CheckGpuLimits judges the
        // project by its mode.
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            project->Settings().SetAntialiasingMode(1);
    }
    CheckGpuLimits();
    // Both texts must be set here: SetProject emptied them, and the switch below builds the new
    // edit screen on this model.
    model->SetOpenCompositeShots(result.openCompositeShotsXml);
    model->SetScreenLayout(result.dazezovScreenXml);
    UpdateWindowTitle(title, absolute);
    // Recovered projects are opened without this, so autosave files do not appear among the recent
    // projects.
    if (addToRecent)
        document->UserPref().AddRecentProject(absolute);
    model->SetCurrentScreen(WindowSystemModel::ScreenDazezov);
    // Lets the new screen handle its pending events before the check for missing files.
    QCoreApplication::processEvents();
    // Posted rather than called, so the dialog runs after this method has returned and the exports
    // have been resumed.
    if (common::RelinkUtilities::OfflineAssets(project->Assets()))
        QCoreApplication::postEvent(this, new QEvent(ShowRelinkFilesDialogEvent()));
    ResumeExports(restartExports);
    return true;
}

// Saves to the project's own file when it has one with the project extension. A project without a
// file name, such as a new or recovered one, goes to Save As. Returns true only once a file has
// been written.
bool MainAppWindow::SaveProject()
{
    auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    const QString file = QString::fromStdWString(project->Filename());
    if (file.isEmpty() || QFileInfo(file).suffix().compare("zavpx", Qt::CaseInsensitive) != 0)
        return SaveProjectAs(true);
    int own = 0;
    int projects = 0;
    // Project major 11 under application major 12 asks first. Equal or newer majors do not, and
    // neither does a version text without a readable major number.
    if (MajorVersion(common::KespApplication::VersionString(kEdition), own) && MajorVersion(d->projectVersion, projects)
        && projects < own) {
        QMessageBox box(window());
        box.setWindowTitle(tr("Project Conversion"));
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("This project file was saved in a previous version.\n\nSaving this project will permanently "
                       "upgrade it to a %1 project file that may only be opened in this version and later "
                       "versions.\n\nWould you like to upgrade and overwrite the project file?")
                        .arg(ApplicationName()));
        QPushButton* saveAs = box.addButton(tr("Save As..."), QMessageBox::AcceptRole);
        QPushButton* upgrade = box.addButton(tr("Save and Upgrade"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(tr("Cancel Saving"), QMessageBox::RejectRole);
        box.setDefaultButton(saveAs);
        // Escape and the window's close button count as Cancel Saving, so leaving the question
        // does not overwrite the file.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == saveAs)
            return SaveProjectAs(false);
        // Whatever is not an explicit upgrade stops the save, which also stops a close or open
        // that waits for it.
        if (box.clickedButton() != upgrade)
            return false;
    }
    return SaveProjectToFile(file);
}

// Asks for a file and saves there. The argument only picks the dialog's title: true when a plain
// save had to come here, false for a wish to save under another name.
bool MainAppWindow::SaveProjectAs(bool titleVariant)
{
    auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    const QString file = QString::fromStdWString(project->Filename());
    QString start;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        // Keeps folder and base name but proposes the project extension: "Film.old" is offered as
        // "Film.zavpx".
        start = info.absolutePath() + "/" + info.completeBaseName() + ".zavpx";
    } else {
        // The dialog proposes a file name: the project's, else an untitled one.
        QString name = QString::fromStdWString(project->Name());
        // Project names are file names after a save, so "Film.zavpx" is cut to "Film" first.
        // Otherwise the proposal would read "Film.zavpx.zavpx".
        if (QFileInfo(name).suffix().compare("zavpx", Qt::CaseInsensitive) == 0)
            name = QFileInfo(name).completeBaseName();
        // A slash in the name would be read as a folder: "A/B" is proposed as "A-B".
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (name.trimmed().isEmpty())
            name = tr("Untitled Project");
        start = RecentProjectFolder() + "/" + name + ".zavpx";
    }
    QString chosen = QFileDialog::getSaveFileName(window(), titleVariant ? tr("Save Project") : tr("Save Project As"),
                                                  start, KespFileFilter::ProjectFilter(kEdition));
    if (chosen.isEmpty())
        return false;
    // The project extension is enforced: a name typed without it (or with another) gets it.
    if (QFileInfo(chosen).suffix().compare("zavpx", Qt::CaseInsensitive) != 0)
        chosen += ".zavpx";
    return SaveProjectToFile(chosen);
}

// Writes the project and, on success, brings titles, file name, recent list, undo stack and
// autosaves into line with the new file. On failure the project gets its old name back, the user
// is told, and the project still counts as modified.
bool MainAppWindow::SaveProjectToFile(const QString& path)
{
    auto document = Document();
    auto model = Model();
    const auto project = document ? document->Project() : nullptr;
    if (!project || !model)
        return false;
    BusyCursor busy;
    const QFileInfo info(path);
    common::KespUserPref::SetValue("RecentFolders", "Project", info.absolutePath());
    const std::wstring oldName = project->Name();
    // The name is written into the file, so it must change before the write. The old one is kept
    // for the failure path.
    project->SetName(info.fileName().toStdWString());
    // Ready proxies and pre-renders are kept with the file that is written.
    if (const auto& proxies = document->ProxyMediaManager())
        proxies->MarkProxiesSaved();
    if (const auto& preRenders = document->PreRenderManager())
        preRenders->MarkPreRendersSaved();
    if (!WriteProjectFile(kEdition, path, project, model->CurrentScreen(), false)) {
        project->SetName(oldName);
        QMessageBox::warning(window(), QString(), tr("Could not save the project to:\n\n%1").arg(path));
        return false;
    }
    if (const auto analytics = document->AnalyticsReporter())
        analytics->ReportProjectSaved(info.fileName());
    const QString absolute = info.absoluteFilePath();
    // Frames cached for the project now belong to the file as saved.
    if (const auto& renderManager = document->RenderManager())
        renderManager->ProjectSaved(absolute.toStdWString());
    project->SetFilename(absolute.toStdWString());
    UpdateWindowTitle(info.fileName(), absolute);
    Header()->SetTitle(info.fileName());
    document->UserPref().AddRecentProject(path);
    // The undo stack's clean point is what IsProjectModified looks at. Marking it does not move
    // the index, so UpdateModifiedState is not called, and the window's mark is cleared by hand
    // below.
    document->CommandProcessor().UndoStack()->setClean();
    // The saved file now holds what the autosaves held. While a recovered project is open they are
    // kept.
    if (!d->keepAutoSaves)
        common::AutoSave::RemoveFiles(project->ID(), kEdition);
    setWindowModified(false);
    // The file now belongs to the running version, so the next save does not ask about an upgrade
    // again.
    d->projectVersion = common::KespApplication::VersionString(kEdition);
    if (d->recovery && d->recovery->isVisible())
        RefreshRecoveryList();
    return true;
}

// Common end of manual saves and autosaves. The open composite shots and the layout come from the
// edit screen; without one, both are passed on empty. The layout is also left out when the
// preference says so.
bool MainAppWindow::WriteProjectFile(int edition, const QString& file, const std::shared_ptr<ledra::Project>& project,
                                     int screenType, bool autosave, QString* errorText)
{
    QString open;
    QString layout;
    if (DazezovScreen* screen = ExistingDazezovScreen()) {
        open = screen->WriteOpenCompositeShots();
        if (common::KespUserPref::SerializeScreenLayout())
            layout = screen->Serialize();
    }
    return common::ProjectIO::SaveProject(edition, QFileInfo(file).absoluteFilePath(), project, screenType, open,
                                          layout, autosave, errorText);
}

// Replaces the open project: first everything tied to the old one is cleared, then InstallProject
// puts in the new one. InstallProject may throw, so callers go through SetProjectReporting. The
// model's layout and open shots are emptied here, so a loader must set them afterwards.
void MainAppWindow::SetProject(const std::shared_ptr<ledra::Project>& project, bool timelineCache)
{
    auto document = Document();
    auto model = Model();
    if (!document || !model)
        return;
    // Old commands refer to objects of the old project and must not be undone in the new one.
    document->CommandProcessor().UndoStack()->clear();
    if (DazezovScreen* screen = ExistingDazezovScreen())
        d->stack->removeWidget(screen);
    model->SetScreenLayout(QString());
    model->SetOpenCompositeShots(QString());
    // The edit screen goes while the document still holds the old project, so its panels are not
    // left showing one that has been replaced.
    DestroyDazezovScreens();
    if (const auto& shortcuts = document->ShortcutsController())
        shortcuts->RemoveContextActions();
    InstallProject(project, timelineCache);
    // Clearing the undo stack above may have run UpdateModifiedState, so the window's mark is set
    // after the new project is in.
    setWindowModified(false);
    d->autosavedSinceChange = false;
    // start() also restarts a running timer, so a new project gets a full interval before its
    // first autosave.
    if (common::KespUserPref::AutoSave())
        d->autosaveTimer.start(common::AutoSave::IntervalMs());
}

// Puts the project into the document and makes the render manager the first time. That manager is
// kept for later projects, so the timeline cache choice counts only for the first one.
void MainAppWindow::InstallProject(const std::shared_ptr<ledra::Project>& project, bool timelineCache)
{
    auto document = Document();
    auto model = Model();
    if (!document || !model)
        return;
    // The OpenGL calls below act on the current context, so it is made current first.
    if (auto context = document->RenderContext())
        context->MakeCurrent();
    if (!document->RenderManager()) {
        if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            // An error left by earlier OpenGL calls would be blamed on the render manager. It is
            // caught here instead, and the exception ends in SetProjectReporting's message.
            const GLenum error = current->functions()->glGetError();
            if (error != GL_NO_ERROR)
                throw std::runtime_error("Cannot construct Glarn because OpenGL already has an error: "
                                         + std::to_string(error));
        }
        // Without a shared OpenGL context nothing can render: the manager then has no render
        // thread and drops every request.
        const bool engineLog = common::KespUserPref::Value("Options", "GlarnLog", false).toBool();
        auto manager = document->RenderContext() ? std::make_shared<viewer::RenderManager>(
                           document->RenderContext(), document->FontCache(), timelineCache, engineLog)
                                                 : std::make_shared<viewer::RenderManager>(nullptr, timelineCache);
        // The reporter is in place before the document hands the manager out, so errors from the
        // first render are already reported.
        auto reporter = std::make_shared<viewer::RenderExceptionReporter>(document);
        common::InstallRenderExceptionHooks(*reporter);
        manager->SetExceptionReporter(reporter);
        document->SetRenderManager(manager);
        d->timelineCache = timelineCache;
    }
    document->SetProject(project);
    if (project) {
        // Announces the new project after the document holds it, so a listener that asks the
        // document gets the new one.
        common::FieldChangeMsg change;
        change.type = 1100;
        change.id = project->ID();
        change.field = 1101;
        change.broadcast = true;
        change.object = project;
        model->Notify(change);
    }
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        // Sends off the pending OpenGL commands and waits for them, so work queued during the
        // change is done before the window goes on.
        current->functions()->glFlush();
        current->functions()->glFinish();
    }
    // A side bar that is already open is left as it is; a closed one follows the preference, which
    // LoadProject may just have set to open.
    if (LearnSidebarAnimationWidth() < 1)
        FollowLearnSidebarPreference(true);
}

// Returns whether the cache may be used and warns when the volume is too full. The limit is 1024
// MiB after whole division: 1073741824 bytes free pass, one byte less counts as 1023 and fails.
bool MainAppWindow::CheckTimelineCacheSpace(QWidget* parent)
{
    const VolumeSpace volume = VolumeSpace::Of(common::KespUserPref::TimelineCacheDB());
    // A volume that cannot be measured is not taken for a full one.
    if (volume.bytesAvailable < 0)
        return true;
    const qint64 freeMiB = volume.bytesAvailable / (1024 * 1024);
    if (freeMiB >= 1024)
        return true;
    QMessageBox::warning(parent, QString(),
                         tr("There is not enough disk space available to enable the timeline cache.\n\nPlease ensure "
                            "there is at least %1 GB of space available on:\n\n%2\n\nThen restart the application to "
                            "enable the timeline cache.")
                             .arg(QString::number(1.0, 'f', 2), QDir::toNativeSeparators(volume.rootPath)));
    return false;
}

bool MainAppWindow::TimelineCacheEnabled() const { return d->timelineCache; }

// Checks the project's settings against the card and warns when something does not fit. It returns
// true when nothing can be measured, for lack of a context or a project. The callers here go on
// either way, so the result is advice and not a barrier.
bool MainAppWindow::CheckGpuLimits()
{
    if (!QOpenGLContext::currentContext())
        return true;
    auto document = Document();
    const auto project = document ? document->Project() : nullptr;
    if (!project || !project->Sequence())
        return true;
    using glarn::GlarnOpenGLInfo;
    const auto& settings = project->Settings();
    const int bitDepth = int(settings.ColorBitDepth());
    const int antialiasing = settings.AntialiasingMode();
    const auto& video = project->Sequence()->Settings();
    const int texture = settings.ModelTextureMaxSize();
    // The four checks are made before any message, so that a single warning can name every one
    // that failed.
    const bool frame = GlarnOpenGLInfo::IsBufferSupported(antialiasing, video.Width(), video.Height(), bitDepth);
    const bool reflection = GlarnOpenGLInfo::IsReflectionMapSupported(settings.ReflectionMapSize(), bitDepth);
    const bool shadow = GlarnOpenGLInfo::IsShadowMapSupported(settings.ShadowMapSize());
    const bool model = GlarnOpenGLInfo::IsTextureSupported(texture, texture, bitDepth);
    QWidget* parent = document->MainWindow();
    if (!frame || !reflection || !shadow || !model) {
        common::ShowVideoMemoryWarning(frame, reflection, shadow, model, parent);
        return false;
    }
    // Composite shots have sizes of their own and can be too large although the main sequence
    // fits. The first such shot ends the loop, so a project with several gives one warning.
    for (const auto& asset : project->Assets().GetByType(ledra::AssetType_Composition)) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
        if (!shot
            || GlarnOpenGLInfo::IsBufferSupported(antialiasing, shot->Settings().Width(), shot->Settings().Height(),
                                                  bitDepth))
            continue;
        QMessageBox::warning(
            parent ? parent->window() : nullptr, QString(),
            tr("Your video card does not have enough memory to support the current settings.\n\nReduce the project "
               "bit depth or change the antialiasing mode.\nLower the resolution of one or more of the composite "
               "shots in the project.\n\nYou are very likely to experience visual problems if you continue to "
               "work with the project using the current settings."));
        return false;
    }
    return true;
}

// Autosave.

void MainAppWindow::AutoSaveNow()
{
    // Runs at each timer tick and writes only if the project is modified and its present changes
    // are not in an autosave yet. An idle project is therefore written once and then left alone
    // until the next change.
    auto document = Document();
    auto model = Model();
    if (!document || !model || !IsProjectModified() || d->autosavedSinceChange)
        return;
    const auto& project = document->Project();
    // The autosave is named after the project's ID, so projects do not overwrite each other's
    // files and ProjectIdOfFile can find the owner again.
    const QFileInfo file = common::AutoSave::LatestFile(project->ID(), kEdition);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    // A failed write (no folder, no space, no rights) leaves the flag clear, so the next tick
    // tries again; the open project is untouched either way.
    if (file.fileName().isEmpty())
        return;
    QString reason;
    bool written = false;
    if (!QDir().mkpath(file.absolutePath()))
        reason = tr("The folder cannot be created.");
    else
        written = WriteProjectFile(kEdition, file.absoluteFilePath(), project, model->CurrentScreen(), true, &reason);
    if (written) {
        d->autosavedSinceChange = true;
        // Only a change between working and failing shows a notice. Three failed ticks followed by
        // a good one give two messages, not four.
        if (d->autosaveFailing) {
            d->autosaveFailing = false;
            ShowAutoSaveNotice(QMessageBox::Information, tr("The project is autosaved to %1 again.").arg(folder));
        }
    } else if (!d->autosaveFailing) {
        d->autosaveFailing = true;
        ShowAutoSaveNotice(QMessageBox::Warning,
                           tr("The project could not be autosaved to %1: %2").arg(folder, reason));
    }
    // The new file may belong in the list the user is looking at.
    if (d->recovery && d->recovery->isVisible())
        RefreshRecoveryList();
}

void MainAppWindow::ShowAutoSaveNotice(QMessageBox::Icon icon, const QString& text)
{
    // Not modal: the user goes on working, and the next autosave still runs.
    if (d->autosaveNotice)
        d->autosaveNotice->close();
    auto* box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    d->autosaveNotice = box;
}

QMessageBox* MainAppWindow::AutoSaveNotice() const { return d->autosaveNotice; }

bool MainAppWindow::AutoSavedSinceChange() const { return d->autosavedSinceChange; }

QTimer& MainAppWindow::AutoSaveTimer() const { return d->autosaveTimer; }

bool MainAppWindow::KeepAutoSaves() const { return d->keepAutoSaves; }

// Takes over changed options without a restart. A running autosave timer is stopped or given its
// new interval, and the shortcuts are read again.
void MainAppWindow::ApplyCommittedSettings()
{
    if (d->autosaveTimer.isActive()) {
        if (!common::KespUserPref::AutoSave())
            d->autosaveTimer.stop();
        else if (d->autosaveTimer.interval() != common::AutoSave::IntervalMs())
            d->autosaveTimer.setInterval(common::AutoSave::IntervalMs());
    }
    if (auto document = Document(); document && document->ShortcutsController())
        document->ShortcutsController()->Reload();
}

common::AutoSaveRecoveryDialog* MainAppWindow::RecoveryDialog() const { return d->recovery; }

// Fills the recovery dialog from the autosave files on disk. With none it returns false and leaves
// the dialog's list as it is.
bool MainAppWindow::RefreshRecoveryList()
{
    QList<QFileInfo> files;
    if (!common::AutoSave::HasFiles(files, kEdition))
        return false;
    if (d->recovery)
        d->recovery->Populate(files);
    return true;
}

// Shows the list as RefreshRecoveryList last filled it. The dialog is not modal here, which is why
// saves and autosaves refresh it while it is visible.
void MainAppWindow::ShowRecoveryDialog()
{
    if (d->recovery)
        d->recovery->show();
}

// Opens an autosave as an unsaved project. It is loaded without an entry in the recent list and
// then loses its file name, so the next save asks for a place instead of writing into the
// autosave.
void MainAppWindow::OpenRecoveredProject(const QString& path)
{
    auto document = Document();
    if (!document)
        return;
    const auto& project = document->Project();
    // This must come before MaybeSaveChanges: saving or discarding there removes the autosaves of
    // the open project, and the file about to be opened would be one of them.
    if (project && ProjectIdOfFile(path) == project->ID())
        d->keepAutoSaves = true;
    if (!MaybeSaveChanges()) {
        document->SetRestartRequested(false);
        return;
    }
    if (LoadProject(path, false, true)) {
        // LoadProject set the name of the autosave file; it is cleared in both the project and the
        // window.
        document->Project()->SetFilename(std::wstring());
        setWindowFilePath(QString());
    } else {
        QMessageBox::warning(window(), QString(), tr("The recovered project cannot be opened."));
    }
}

// Copies an autosave to a place the user chooses without opening it. The autosave and its list
// entry are removed only after the copy has succeeded.
void MainAppWindow::SaveRecoveredProject(const QString& path, bool deleteAll)
{
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save Recovered Project"), RecentProjectFolder(),
                                                        KespFileFilter::ProjectFilter(kEdition));
    if (chosen.isEmpty())
        return;
    // QFile::copy does not replace an existing file, so the old one must be out of the way.
    if (QFileInfo::exists(chosen))
        QFile::remove(chosen);
    if (!QFile::copy(path, chosen)) {
        QMessageBox::warning(window(), QString(), tr("The recovered project cannot be saved to the chosen location."));
        return;
    }
    RemoveRecoveryEntry();
    if (deleteAll) {
        // With deleteAll set, all autosaves of the same project go, found by the ID in the file
        // name. A name without a readable ID gives a null one, and nothing is removed.
        const qvtl::QvID id = ProjectIdOfFile(path);
        if (!id.IsNull())
            common::AutoSave::RemoveFiles(id, kEdition);
    } else {
        QFile::remove(path);
    }
}

void MainAppWindow::DeleteRecoveredProjects(const QList<QString>& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
    RemoveRecoveryEntry();
}

// Takes the dialog's current entry out of the tree, so it must run while the handled entry is
// still the current one. The dialog closes when the tree is empty.
void MainAppWindow::RemoveRecoveryEntry()
{
    if (!d->recovery)
        return;
    QTreeWidgetItem* item = d->recovery->CurrentItem();
    if (item) {
        QTreeWidgetItem* parent = item->parent();
        // The last file of a group takes its group along: a parent with one child is removed
        // whole, one with three keeps the other two. Deleting a parent item also deletes its
        // children.
        if (item->childCount() == 0 && parent && parent->childCount() == 1)
            item = parent;
        // The selection is cleared first, so it does not refer to the deleted item.
        d->recovery->Tree()->clearSelection();
        delete item;
    }
    if (d->recovery->Tree()->topLevelItemCount() == 0)
        d->recovery->reject();
}

QString MainAppWindow::ProjectVersionText() const { return d->projectVersion; }

// Commands.

void MainAppWindow::ShowEditScreen()
{
    // OnMessage does the switch itself. The side bar, which the home screen closed, then returns
    // to the user's preference without animation.
    if (auto model = Model())
        model->SetCurrentScreen(WindowSystemModel::ScreenDazezov);
    FollowLearnSidebarPreference(false);
}

// Asks for the panel to be closed through the document's signal, by ID, instead of deleting it
// here. Panels that are not closable are left alone.
void MainAppWindow::CloseActivePanel()
{
    DazezovScreen* screen = ExistingDazezovScreen();
    auto document = Document();
    if (!screen || !document || !document->SignalSlotController())
        return;
    AbstractPanel* panel = screen->PanelManager().ActivePanel();
    if (panel && panel->IsClosable())
        emit document->SignalSlotController()->SignalClosePanel(panel->ID());
}

void MainAppWindow::CloseAllCompositionPanels()
{
    DazezovScreen* screen = ExistingDazezovScreen();
    auto document = Document();
    if (!screen || !document || !document->SignalSlotController())
        return;
    // The IDs are collected before the first signal, because closing a panel can change the list
    // being walked and delete the panel behind a pointer.
    std::vector<qvtl::QvID> closing;
    for (AbstractPanel* panel : screen->PanelManager().CompositionPanels()) {
        if (panel->IsClosable())
            closing.push_back(panel->ID());
    }
    for (const qvtl::QvID& id : closing)
        emit document->SignalSlotController()->SignalClosePanel(id);
}

// Closes the panel of this type if the edit screen has one and opens it otherwise. The state is
// asked from the panel manager, so a stale check mark in the menu does no harm.
void MainAppWindow::TogglePanel(int panelType)
{
    DazezovScreen* screen = ExistingDazezovScreen();
    if (!screen)
        return;
    const auto type = common::PanelType(panelType);
    if (screen->PanelManager().Contains(type)) {
        const qvtl::QvID id = screen->PanelManager().PanelID(type);
        if (!id.IsNull())
            screen->ClosePanel(id);
    } else {
        screen->OpenPanel(panelType);
    }
}

void MainAppWindow::UpdateWindowMenu()
{
    common::WindowMenu* menu = Header()->menuWindow;
    auto model = Model();
    if (!menu || !model)
        return;
    DazezovScreen* screen = ExistingDazezovScreen();
    if (!screen) {
        menu->setEnabled(false);
        return;
    }
    menu->setEnabled(true);
    // The menu's check marks are worked out afresh from the panel manager each time it opens, for
    // the panel types listed here.
    std::map<int, bool> open;
    for (int type : {2, 4, 256, 512, 1024, 2048, 2050, 2051, 2052, 2053, 2054, 2055, 2057, 2059})
        open[type] = screen->PanelManager().Contains(common::PanelType(type));
    menu->Update(model->CurrentScreen(), open);
    // The close actions are added after Update, so they stand below the panel entries. They are
    // the window's own actions, with the same shortcuts and enabled state as elsewhere.
    menu->addSeparator();
    menu->addAction(actionCloseActivePanel);
    menu->addAction(actionCloseAllCompPanels);
    actionCloseAllCompPanels->setEnabled(!screen->PanelManager().CompositionPanels().empty());
}

void MainAppWindow::UpdateMediaMenus()
{
    // File > Import and File > Record hold the media bin's actions while a media panel exists.
    if (Header()->menuRecord)
        Header()->menuRecord->setEnabled(false);
    auto* menu = Header()->menuImport;
    if (!menu)
        return;
    DazezovScreen* screen = ExistingDazezovScreen();
    std::shared_ptr<media::MediaModel> model;
    if (screen && screen->PanelManager().Contains(common::PanelTypeMedia))
        model = std::dynamic_pointer_cast<media::MediaModel>(screen->PanelManager().Model(common::PanelTypeMedia));
    // The model is null without an edit screen or media panel. Populate's result tells whether the
    // menu has anything to offer and decides if it is enabled.
    menu->setEnabled(menu->Populate(model));
    if (Header()->menuRecord && model)
        Header()->menuRecord->setEnabled(Header()->menuRecord->Populate(model));
}

void MainAppWindow::OpenWorkspace(const common::WorkspaceInfo& workspace)
{
    DazezovScreen* screen = ExistingDazezovScreen();
    if (!screen)
        return;
    // Built-in workspaces are reported by name and the user's own as "custom", so names typed by
    // the user are not reported.
    if (auto document = Document(); document && document->AnalyticsReporter())
        document->AnalyticsReporter()->ReportWorkspaceChosen(workspace.isDefault ? workspace.name
                                                                                 : QStringLiteral("custom"));
    // Passing a workspace applies it; ResetWorkspace passes null to the same method.
    screen->ApplyLayout(&workspace);
}

void MainAppWindow::SaveWorkspace()
{
    if (!ExistingDazezovScreen())
        return;
    auto* dialog = new common::WorkspaceDialog(0, window());
    // The connection is made before exec(), which does not return until the dialog ends. The
    // screen is looked up again in the handler, as it may have gone since the dialog opened.
    connect(dialog, &common::WorkspaceDialog::SignalFinished, this, [this](int32_t mode, const QString& name) {
        if (mode != 0)
            return;
        if (DazezovScreen* screen = ExistingDazezovScreen())
            screen->SaveWorkspace(name);
    });
    dialog->exec();
}

void MainAppWindow::DeleteWorkspace()
{
    if (!ExistingDazezovScreen())
        return;
    auto* dialog = new common::WorkspaceDialog(1, window());
    dialog->exec();
}

void MainAppWindow::ResetWorkspace()
{
    if (DazezovScreen* screen = ExistingDazezovScreen())
        screen->ApplyLayout(nullptr);
}

// Opens the options at the given page and returns the dialog's result, or 0 without a document,
// which equals a rejected dialog. Settings take effect through ApplyCommittedSettings when the
// dialog reports them.
int MainAppWindow::ShowOptionsDialog(int page)
{
    auto document = Document();
    if (!document)
        return 0;
    auto* dialog = new common::OptionsDialog(document, page, window());
    connect(dialog, &common::OptionsDialog::CommittedSettings, this, &MainAppWindow::ApplyCommittedSettings);
    return dialog->exec();
}

// The parent decides which window the dialog belongs to: the header's action passes this window,
// the header's own signal the top-level one. Without a project there are no settings to show.
void MainAppWindow::ShowProjectSettingsDialog(QWidget* parent)
{
    auto model = Model();
    auto document = Document();
    if (!model || !document || !document->Project())
        return;
    auto* dialog = new common::ProjectSettingsDialog(model, parent);
    dialog->exec();
}

} // namespace kesp::ui
