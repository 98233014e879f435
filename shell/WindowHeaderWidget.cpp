/*
 * Builds and runs the header strip of a window, with its quick buttons, menu bar, learn toggle,
 * project name and window buttons. The constructor creates widgets, actions and menus without
 * needing a document. The first ModelChanged that brings a document runs SetUp, which registers
 * shortcuts, swaps the undo and redo placeholders for the undo stack's actions, connects the menus
 * and reduces the strip to its menu bar. Private holds the document and the shortcut service as
 * weak pointers, so handlers lock them at each use and cope with their being gone. SetScreen later
 * adapts the strip to the current screen and makes the menus refresh.
 */
#include "shell/WindowHeaderWidget.h"
#include "widgets/ThemeIcons.h"

#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/PluginActionMenu.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/SliderCheckBoxWidget.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "media/MediaImportMenu.h"
#include "media/MediaRecordMenu.h"
#include "platform/KnownFolders.h"
#include "projectio/AutoSave.h"
#include "shell/WindowMenu.h"
#include "widgets/AboutDialog.h"
#include "widgets/ElidedToolButton.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"
#include "widgets/RecentProjectsMenu.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

namespace kesp::ui::common {

namespace {

// SetScreen compares its argument with this value; any other screen type hides the learn toggle
// and its separator and disables undo and redo.
constexpr int kEffectsScreen = 2;

/// Command identifiers of the keyboard-shortcut service.
enum Command : quint32 {
    // The values are written out because the numbering has gaps (7, 9, 11) and the numbers are
    // handed to ShortcutsController as they stand. A changed value would register its action under
    // a different command, and CommandLearn is also the key used to look up the learn toggle's
    // name.
    CommandUndo = 1,
    CommandRedo = 2,
    CommandNew = 3,
    CommandOpen = 4,
    CommandSave = 5,
    CommandSaveAs = 6,
    CommandExit = 7,
    CommandDelete = 9,
    CommandCut = 11,
    CommandCopy = 12,
    CommandPaste = 13,
    CommandDuplicate = 14,
    CommandSelectAll = 15,
    CommandLearn = 35,
    CommandSlice = 1118,
    CommandRemoveAttributes = 1120,
    CommandPasteAttributes = 1121,
    CommandRemoveDazezov = 1122,
    CommandRippleDelete = 2013,
};

// Tags a menu through dynamic properties, so nothing has to be subclassed or connected here. A
// submenu also names its parent: menuOpenRecent gets "open recent" with parent "file", while
// top-level menus such as "file" leave the parent property unset.
void Track(QMenu* menu, const char* name, const char* parentName = nullptr)
{
    menu->setProperty("track-menu", true);
    menu->setProperty("tracked-menu-name", QString::fromLatin1(name));
    if (parentName)
        menu->setProperty("tracked-menu-parent-name", QString::fromLatin1(parentName));
}

// The text given here lasts until SetUp calls setDefaultAction, which makes the button take text,
// tooltip and enabled state from its action. toolButtonEditScreen gets no default action there and
// keeps its own text. Qt::NoFocus leaves the keyboard focus where it was when the button is
// clicked.
ElidedToolButton* QuickButton(QWidget* parent, const char* name, const char* image, const QString& text)
{
    auto* button = new ElidedToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setChecked(false);
    button->setProperty("no-background", true);
    button->setProperty("icon-only", true);
    button->setText(text);
    ThemeIcons::SetIconImage(button, QString::fromLatin1(image));
    return button;
}

QToolButton* WindowButton(QWidget* parent, const char* name, const char* image, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("no-background", true);
    button->setProperty("icon-only", true);
    button->setToolTip(tip);
    ThemeIcons::SetIconImage(button, QString::fromLatin1(image));
    return button;
}

} // namespace

// Holds what outlives a single call. The weak pointers keep the header from prolonging the life of
// the document or its shortcut service. setUp turns true once and is not reset, and learnAction
// stays null until SetUp creates it.
struct WindowHeaderWidget::Private {
    QString title;
    QPointer<QAction> learnAction;
    std::weak_ptr<KespDocument> document;
    std::weak_ptr<ShortcutsController> shortcuts;
    bool setUp = false;
};

WindowHeaderWidget::WindowHeaderWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    BuildForm();
}

WindowHeaderWidget::~WindowHeaderWidget()
{
    // This body runs before QWidget deletes the children, so the menu bar and the filter it
    // parents can still be reached. Taking the filter off the application here keeps events raised
    // during the rest of the teardown from passing through it.
    if (menuBar && menuBar->MenuEventFilter())
        qApp->removeEventFilter(menuBar->MenuEventFilter());
}

QAction* WindowHeaderWidget::LearnAction() const { return d->learnAction; }

void WindowHeaderWidget::BuildForm()
{
    setObjectName(QStringLiteral("WindowHeaderWidget"));
    // Equal minimum and maximum heights fix the strip at 49 pixels. ReduceLayout later drops the
    // minimum to 0 but leaves the maximum, so the strip can then shrink to the menu bar's height
    // but not grow past 49.
    resize(1043, 49);
    setMinimumHeight(49);
    setMaximumHeight(49);
    setProperty("special-style", QStringLiteral("WindowHeaderWidget"));
    // The order matters: BuildMenus inserts the actions made by BuildActions and parents its menus
    // to the menu bar made by BuildLayout. Swapping the calls would use members that have not been
    // assigned yet.
    BuildActions();
    BuildLayout();
    BuildMenus();
    // Qt matches slots named on_<objectName>_<signal> with child objects by name, so this has to
    // come after the builders have created and named the children.
    QMetaObject::connectSlotsByName(this);
}

void WindowHeaderWidget::BuildActions()
{
    const auto action = [this](const char* name, const QString& text) {
        auto* created = new QAction(text, this);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };
    // Marks an action for tracking under an event name that is separate from its visible text, so
    // the name stays the same when tr() returns a translation.
    const auto tracked = [](QAction* target, const char* event) {
        target->setProperty("track-action", true);
        target->setProperty("tracked-action-event-name", QString::fromLatin1(event));
    };
    // Stores the slot signature as a string property instead of connecting the action to a fixed
    // receiver. actionCut, for example, carries "cut()" and actionDelete carries "remove()", so
    // the signature need not resemble the action's name.
    const auto routed = [&action](const char* name, const QString& text, const char* slot) {
        QAction* created = action(name, text);
        created->setProperty("slot", QString::fromLatin1(slot));
        return created;
    };

    actionNew = action("actionNew", tr("New..."));
    tracked(actionNew, "new project requested");
    actionOpen = action("actionOpen", tr("Open..."));
    tracked(actionOpen, "open project requested");
    actionRecoveredSaves = action("actionRecoveredSaves", tr("Recover Projects..."));
    actionSave = action("actionSave", tr("Save"));
    actionSave->setToolTip(tr("Save"));
    tracked(actionSave, "save project requested");
    actionSaveAs = action("actionSaveAs", tr("Save As..."));
    tracked(actionSaveAs, "save as project requested");
    actionProjectSettings = action("actionProjectSettings", tr("Project Settings..."));
    actionProjectSettings->setToolTip(tr("Project Settings..."));
    actionOptions = action("actionOptions", tr("Options..."));
    // Menu roles matter on macOS, where Qt moves actions with the preferences, quit and about
    // roles into the application menu; on other platforms the actions stay where BuildMenus puts
    // them.
    actionOptions->setMenuRole(QAction::PreferencesRole);
    actionExit = action("actionExit", tr("Exit"));
    actionExit->setMenuRole(QAction::QuitRole);
    // The tuples carry the addresses of the members so that the loop can assign to them. Both
    // actions are placeholders with an empty slot: they give BuildMenus something to insert, and
    // SetUpEditMenu deletes them once the document's undo stack is known.
    for (auto [target, name, text] : {std::tuple{&actionUndo, "actionUndo", tr("Undo (replaced at runtime)")},
                                      std::tuple{&actionRedo, "actionRedo", tr("Redo (replaced at runtime)")}}) {
        *target = routed(name, text, "");
        (*target)->setIconText(text);
        (*target)->setToolTip(text);
    }
    actionSlice = routed("actionSlice", tr("Slice"), "sliceSelected()");
    actionSelectAll = routed("actionSelectAll", tr("Select All"), "selectAll()");
    actionCut = routed("actionCut", tr("Cut"), "cut()");
    actionCopy = routed("actionCopy", tr("Copy"), "copy()");
    actionPaste = routed("actionPaste", tr("Paste"), "paste()");
    actionDuplicate = routed("actionDuplicate", tr("Duplicate"), "duplicate()");
    actionDelete = routed("actionDelete", tr("Delete"), "remove()");
    actionRippleDelete = routed("actionRippleDelete", tr("Ripple Delete"), "rippleDelete()");
    actionPasteAttributes = routed("actionPasteAttributes", tr("Paste Attributes..."), "pasteAttributes()");
    actionRemoveAttributes = routed("actionRemoveAttributes", tr("Remove Attributes..."), "removeAttributes()");
    actionRemoveDazezov = routed("actionRemoveDazezov", tr("Remove Dazezov"), "removeDazezov()");
    actionAbout = action("actionAbout", tr("About..."));
    actionAbout->setMenuRole(QAction::AboutRole);
    actionOnlineHelp = action("actionOnlineHelp", tr("Online Help..."));
    actionReloadExternalStylesheet = action("actionReloadExternalStylesheet", tr("Reload External Stylesheet"));
    actionShowRenderTimings = action("actionShowRenderTimings", tr("Show Render Timings"));
    actionExportFontList = action("actionExportFontList", tr("Export Font List..."));
    actionShowHardwareDecodingIndicator = action("actionShowHardwareDecodingIndicator",
                                                 tr("Show Hardware Encoding/Decoding Indicators (Restart Required)"));
    actionPrintAnalytics = action("actionPrintAnalytics", tr("Print Analytics (Restart Required)"));
    actionEnableEffectPresetCreation = action("actionEnableEffectPresetCreation", tr("Enable Effect Preset Creation"));
    for (QAction* checkable : {actionShowRenderTimings.data(), actionShowHardwareDecodingIndicator.data(),
                               actionPrintAnalytics.data(), actionEnableEffectPresetCreation.data()})
        checkable->setCheckable(true);
}

void WindowHeaderWidget::BuildLayout()
{
    // Spacing is 0, so the gaps in the row come from explicit spacer items. ReduceLayout relies on
    // that: it deletes the spacers and hides the widgets, after which no leftover gap surrounds
    // the menu bar. A widget added to this row is hidden there too unless that loop exempts it.
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(15, 0, 0, 0);

    toolButtonLogo = new QToolButton(this);
    toolButtonLogo->setObjectName(QStringLiteral("toolButtonLogo"));
    toolButtonLogo->setCursor(Qt::PointingHandCursor);
    toolButtonLogo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(toolButtonLogo);
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    widgetQuickActions = new QWidget(this);
    widgetQuickActions->setObjectName(QStringLiteral("widgetQuickActions"));
    auto* quick = new QHBoxLayout(widgetQuickActions);
    quick->setObjectName(QStringLiteral("horizontalLayout_2"));
    quick->setSpacing(0);
    quick->setContentsMargins(0, 0, 0, 0);
    // This text is a stand-by for four buttons whose real captions arrive with their default
    // actions in SetUp.
    const QString makeShot = tr("Make Composite Shot");
    toolButtonOpen = QuickButton(widgetQuickActions, "toolButtonOpen", "folder-open", makeShot);
    toolButtonSave = QuickButton(widgetQuickActions, "toolButtonSave", "save", makeShot);
    toolButtonUndo = QuickButton(widgetQuickActions, "toolButtonUndo", "undo", makeShot);
    toolButtonRedo = QuickButton(widgetQuickActions, "toolButtonRedo", "redo", makeShot);
    toolButtonEditScreen =
        QuickButton(widgetQuickActions, "toolButtonEditScreen", "browser-forward", tr("Go to the Edit Screen"));
    quick->addWidget(toolButtonOpen);
    quick->addWidget(toolButtonSave);
    quick->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    quick->addWidget(toolButtonUndo);
    quick->addWidget(toolButtonRedo);
    quick->addWidget(toolButtonEditScreen);
    layout->addWidget(widgetQuickActions);
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    menuBar = new KespMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->addWidget(menuBar);

    learnSeparatorBar = new QWidget(this);
    learnSeparatorBar->setObjectName(QStringLiteral("learnSeparatorBar"));
    learnSeparatorBar->setFixedSize(1, 12);
    learnSeparatorBar->setStyleSheet(QStringLiteral("background: #555;"));
    layout->addWidget(learnSeparatorBar);
    learnCheckBoxWidget = new kivo::SliderCheckBoxWidget(this);
    learnCheckBoxWidget->setObjectName(QStringLiteral("learnCheckBoxWidget"));
    learnCheckBoxWidget->setMaximumHeight(20);
    layout->addWidget(learnCheckBoxWidget);
    // This expanding spacer and the one after the project name share the free width, which places
    // the name midway between the left group and the window buttons.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    labelProjectName = new kivo::ElidedLabel(QStringLiteral("<project name>"), this);
    labelProjectName->setObjectName(QStringLiteral("labelProjectName"));
    labelProjectName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelProjectName->setMaximumWidth(200);
    layout->addWidget(labelProjectName);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    widgetWindowButtons = new QWidget(this);
    widgetWindowButtons->setObjectName(QStringLiteral("widgetWindowButtons"));
    auto* grid = new QGridLayout(widgetWindowButtons);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    toolButtonMinimize = WindowButton(widgetWindowButtons, "toolButtonMinimize", "minimized-window", tr("Minimize"));
    toolButtonMaximize = WindowButton(widgetWindowButtons, "toolButtonMaximize", "maximize-window", tr("Maximize"));
    toolButtonClose = WindowButton(widgetWindowButtons, "toolButtonClose", "close-window", tr("Close"));
    toolButtonClose->setProperty("special-style", QStringLiteral("close"));
    grid->addWidget(toolButtonMinimize, 0, 0);
    grid->addWidget(toolButtonMaximize, 0, 1);
    grid->addWidget(toolButtonClose, 0, 2);
    // The fixed spacer sits in the second grid row, below the maximize button, and keeps the
    // buttons in the upper part of the strip. Of the 49 pixels it takes 24, which leaves up to 25
    // for the button row.
    grid->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 1);
    layout->addWidget(widgetWindowButtons);
}

void WindowHeaderWidget::BuildMenus()
{
    // The top-level menus are children of the menu bar and the submenus are children of menuFile.
    // SetScreen depends on this ownership, because it finds the menus to refresh by a recursive
    // child search from the menu bar.
    menuFile = new QMenu(tr("File"), menuBar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    Track(menuFile, "file");
    menuOpenRecent = new RecentProjectsMenu(menuFile);
    menuOpenRecent->setObjectName(QStringLiteral("menuOpenRecent"));
    menuOpenRecent->setTitle(tr("Open Recent"));
    Track(menuOpenRecent, "open recent", "file");
    menuImport = new media::MediaImportMenu(menuFile);
    menuImport->setObjectName(QStringLiteral("menuImport"));
    menuImport->setTitle(tr("Import"));
    menuRecord = new media::MediaRecordMenu(menuFile);
    menuRecord->setObjectName(QStringLiteral("menuRecord"));
    menuRecord->setTitle(tr("Record"));
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    menuFile->addMenu(menuOpenRecent);
    menuFile->addAction(actionRecoveredSaves);
    menuFile->addSeparator();
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveAs);
    menuFile->addSeparator();
    menuFile->addMenu(menuImport);
    menuFile->addMenu(menuRecord);
    menuFile->addSeparator();
    menuFile->addAction(actionProjectSettings);
    menuFile->addAction(actionOptions);
    menuFile->addSeparator();
    menuFile->addAction(actionExit);

    menuEdit = new QMenu(tr("Edit"), menuBar);
    menuEdit->setObjectName(QStringLiteral("menuEdit"));
    Track(menuEdit, "edit");
    menuEdit->addAction(actionUndo);
    menuEdit->addAction(actionRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actionSlice);
    menuEdit->addAction(actionSelectAll);
    menuEdit->addSeparator();
    for (QAction* entry : {actionCut, actionCopy, actionPaste, actionDuplicate})
        menuEdit->addAction(entry);
    menuEdit->addSeparator();
    menuEdit->addAction(actionDelete);
    menuEdit->addAction(actionRippleDelete);
    menuEdit->addSeparator();
    for (QAction* entry : {actionPasteAttributes, actionRemoveAttributes, actionRemoveDazezov})
        menuEdit->addAction(entry);

    menuDazezov = new PluginActionMenu(menuBar);
    menuDazezov->setObjectName(QStringLiteral("menuDazezov"));
    menuDazezov->setTitle(tr("Dazezov"));
    Track(menuDazezov, "dazezov");
    menuWindow = new WindowMenu(menuBar);
    menuWindow->setObjectName(QStringLiteral("menuWindow"));
    menuWindow->setTitle(tr("Window"));
    Track(menuWindow, "window");
    menuExport = new exporter::ExportTimelineMenu(menuBar);
    menuExport->setObjectName(QStringLiteral("menuExport"));
    menuExport->setTitle(tr("Export"));
    Track(menuExport, "export");
    menuHelp = new QMenu(tr("Help"), menuBar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    Track(menuHelp, "help");
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionOnlineHelp);
    menuDebug = new QMenu(tr("Debug"), menuBar);
    menuDebug->setObjectName(QStringLiteral("menuDebug"));
    for (QAction* entry : {actionReloadExternalStylesheet.data(), actionShowRenderTimings.data(),
                           actionExportFontList.data(), actionShowHardwareDecodingIndicator.data(),
                           actionPrintAnalytics.data(), actionEnableEffectPresetCreation.data()})
        menuDebug->addAction(entry);

    // The order of this list is the order on the bar. addMenu does not take ownership; the menus
    // already belong to the bar through their parent. The debug menu is added here in any case,
    // and SetUpDebugMenu deletes it again when debug options are off.
    for (QMenu* menu : {menuFile, menuEdit, static_cast<QMenu*>(menuDazezov), static_cast<QMenu*>(menuWindow),
                        static_cast<QMenu*>(menuExport), menuHelp, menuDebug.data()})
        menuBar->addMenu(menu);
}

// Runs SetUp at most once. A null model or a model without a document is skipped and leaves the
// flag clear, so a later call can still do the work; after that, further models do not set up the
// header again.
void WindowHeaderWidget::ModelChanged(const std::shared_ptr<WindowSystemModel>& oldModel,
                                      const std::shared_ptr<WindowSystemModel>& newModel)
{
    Q_UNUSED(oldModel);
    if (!newModel)
        return;
    const std::shared_ptr<KespDocument> document = newModel->Document();
    if (!document || d->setUp)
        return;
    d->setUp = true;
    // Stored before SetUp runs, because the handlers connected there reach the document through
    // this member.
    d->document = document;
    SetUp(document, newModel);
}

void WindowHeaderWidget::OnMessage(const Message& message) { Q_UNUSED(message); }

// Binds the prebuilt widgets to the document. Some steps depend on earlier ones: the shortcut
// service must be stored before the first registration, and the edit menu must have its final undo
// and redo actions before the quick buttons adopt them. ReduceLayout follows the setup of the
// widgets it hides.
void WindowHeaderWidget::SetUp(const std::shared_ptr<KespDocument>& document,
                               const std::shared_ptr<WindowSystemModel>& model)
{
    const KespProductEdition edition = model->ProductEdition();
    const std::shared_ptr<ShortcutsController> shortcuts = document->ShortcutsController();
    // Register looks the service up through this member, so assigning it later would silently drop
    // the registrations that follow.
    d->shortcuts = shortcuts;
    const auto reg = [this](quint32 command, QAction* target) { Register(command, target); };

    // 1. File menu.
    reg(CommandNew, actionNew);
    reg(CommandOpen, actionOpen);
    reg(CommandSave, actionSave);
    reg(CommandSaveAs, actionSaveAs);
    menuOpenRecent->SetPreferences(&document->UserPref());
    reg(CommandExit, actionExit);

    // 2. Edit menu: the undo stack's own actions replace the placeholders.
    SetUpEditMenu(*document);

    // 3. Help menu.
    QString productName;
    // An edition without a product name throws; the application name then fills the About entry,
    // so the menu text is never left with an unfilled %1.
    try {
        productName = EditionConstants::ProductName(edition);
    } catch (const std::runtime_error&) {
        productName = QCoreApplication::applicationName();
    }
    actionAbout->setText(tr("About %1").arg(productName));
    connect(actionOnlineHelp, &QAction::triggered, this, [this, edition] {
        // Exceptions must not escape a slot into Qt's event loop, so the lookup failure is caught
        // here.
        try {
            ShowWebPage(KespApplication::WebPageUrl(edition, QStringLiteral("manual")), window());
        } catch (const std::runtime_error&) {
            // An edition without web pages has no manual to open.
        }
    });

    // 4. Debug menu.
    SetUpDebugMenu();

    // 5. and 6. Export and effect menus.
    menuExport->SetModel(model);
    // The menu stays disabled until the first PluginListChanged, since it has no entries before
    // RebuildDazezovMenu fills it. The signal's bool is ignored because the rebuild reads the
    // plugin manager afresh.
    menuDazezov->setEnabled(false);
    if (const std::shared_ptr<KespSignals> hub = document->Signals())
        connect(hub.get(), &KespSignals::PluginListChanged, this, [this](bool) { RebuildDazezovMenu(); });

    // 7. Quick actions.
    toolButtonOpen->setDefaultAction(actionOpen);
    toolButtonSave->setDefaultAction(actionSave);
    // These are the undo stack's actions by now. Before SetUpEditMenu the buttons would have
    // adopted the placeholders and lost their default action when those were deleted.
    toolButtonUndo->setDefaultAction(actionUndo);
    toolButtonRedo->setDefaultAction(actionRedo);

    // 8. Learn toggle.
    learnCheckBoxWidget->setText(tr("Learn"));
    d->learnAction = new QAction(this);
    reg(CommandLearn, d->learnAction);
    // The shortcut is read after registration, so one assigned during registration shows in the
    // tooltip. A name "Learn" with Ctrl+L gives "Learn (Ctrl+L)" on Windows, and without a
    // shortcut just "Learn". A missing service or an unknown command gives an empty name.
    const QString learnName = shortcuts ? shortcuts->CommandNames().value(CommandLearn) : QString();
    if (d->learnAction->shortcut().isEmpty())
        learnCheckBoxWidget->setToolTip(learnName);
    else
        learnCheckBoxWidget->setToolTip(
            QStringLiteral("%1 (%2)").arg(learnName, d->learnAction->shortcut().toString(QKeySequence::NativeText)));

    // 9. Menu routing.
    if (!menuBar->MenuEventFilter()) {
        // Installed on the application object, the filter sees events for objects outside this
        // header too. The check above prevents a second filter when the menu bar already has one,
        // and the destructor removes it again.
        auto* filter = new MenuEventFilter(menuBar);
        menuBar->SetMenuEventFilter(filter);
        qApp->installEventFilter(filter);
    }

    // 10. About.
    connect(actionAbout, &QAction::triggered, this, [this] {
        const auto held = d->document.lock();
        auto* dialog = new AboutDialog(held, this);
        dialog->exec();
    });

    // 11. This product shows the menu bar alone (and the learn toggle on the effects screen).
    ReduceLayout();

    // 12. Connections.
    connect(menuOpenRecent, &RecentProjectsMenu::OpenProject, this, &WindowHeaderWidget::OpenProjectSelected);
    connect(actionRecoveredSaves, &QAction::triggered, this, &WindowHeaderWidget::RecoveredSavesSelected);
    connect(actionOptions, &QAction::triggered, this, &WindowHeaderWidget::OptionsSelected);
    connect(menuImport, &QMenu::aboutToShow, this, &WindowHeaderWidget::MediaMenuIsAboutToShow);
    connect(menuRecord, &QMenu::aboutToShow, this, &WindowHeaderWidget::MediaMenuIsAboutToShow);
    connect(menuFile, &QMenu::aboutToShow, this, &WindowHeaderWidget::RefreshFileMenu);
}

// Does nothing when the action is null or the shortcut service is gone, so callers need no checks
// of their own.
void WindowHeaderWidget::Register(quint32 command, QAction* action)
{
    if (const auto shortcuts = d->shortcuts.lock(); shortcuts && action)
        shortcuts->RegisterAction(command, action, qvtl::QvID::Null());
}

// Replaces the placeholders with actions made by the undo stack. Those follow the stack by
// themselves: their text names the next command, their enabled state tracks canUndo and canRedo,
// and triggering them calls undo or redo, so they need no slot property.
void WindowHeaderWidget::SetUpEditMenu(KespDocument& document)
{
    QUndoStack* stack = document.CommandProcessor().UndoStack();
    QAction* undo = stack->createUndoAction(this, QString());
    QAction* redo = stack->createRedoAction(this, QString());
    undo->setObjectName(QStringLiteral("actionUndo"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    // Deleting an action also removes it from the menus that show it, so the placeholders leave no
    // dead entries. The members are reassigned right afterwards because SetScreen and the quick
    // buttons use them.
    delete actionUndo;
    delete actionRedo;
    actionUndo = undo;
    actionRedo = redo;
    // Each insertion goes directly before actionSlice, so the calls appear in the order they are
    // made: Undo, Redo, separator, Slice. The separator that followed the placeholders is now the
    // first item, and QMenu by default does not show a leading separator.
    menuEdit->insertAction(actionSlice, undo);
    menuEdit->insertAction(actionSlice, redo);
    menuEdit->insertSeparator(actionSlice);
    Register(CommandUndo, undo);
    Register(CommandRedo, redo);
    Register(CommandSelectAll, actionSelectAll);
    Register(CommandCut, actionCut);
    Register(CommandCopy, actionCopy);
    Register(CommandPaste, actionPaste);
    Register(CommandDuplicate, actionDuplicate);
    Register(CommandDelete, actionDelete);
    Register(CommandSlice, actionSlice);
    Register(CommandRippleDelete, actionRippleDelete);
    Register(CommandPasteAttributes, actionPasteAttributes);
    Register(CommandRemoveAttributes, actionRemoveAttributes);
    Register(CommandRemoveDazezov, actionRemoveDazezov);
}

void WindowHeaderWidget::SetUpDebugMenu()
{
    // The option defaults to false. In that case the actions and the menu are deleted rather than
    // hidden, and RefreshDebugMenu, which would use them, is connected in the other branch alone.
    // New code that touches these actions has to allow for their absence.
    if (!KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), false).toBool()) {
        for (QAction* entry : {actionReloadExternalStylesheet.data(), actionShowRenderTimings.data(),
                               actionExportFontList.data(), actionShowHardwareDecodingIndicator.data(),
                               actionPrintAnalytics.data(), actionEnableEffectPresetCreation.data()})
            delete entry;
        delete menuDebug;
    } else {
        connect(menuDebug, &QMenu::aboutToShow, this, &WindowHeaderWidget::RefreshDebugMenu);
        connect(actionReloadExternalStylesheet, &QAction::triggered, this,
                [] { qApp->setStyleSheet(KespApplication::StyleSheet(KespUserPref::OverrideLanguage(), false)); });
        // Uses triggered, which setChecked does not emit, so RefreshDebugMenu can load the stored
        // values into the check marks without writing them back. The lambda keeps the bare key
        // pointer, which is valid because the callers pass string literals; a temporary buffer
        // would dangle.
        const auto writes = [this](QAction* entry, const char* key) {
            connect(entry, &QAction::triggered, this, [key](bool checked) {
                KespUserPref::SetValue(QStringLiteral("Options"), QString::fromLatin1(key), checked);
            });
        };
        writes(actionShowRenderTimings, "ShowRenderTimings");
        writes(actionShowHardwareDecodingIndicator, "ShowHardwareDecodingIndicator");
        writes(actionPrintAnalytics, "PrintAnalyticsToConsole");
        writes(actionEnableEffectPresetCreation, "EnableEffectPresetCreation");
        connect(actionExportFontList, &QAction::triggered, this, &WindowHeaderWidget::ExportFontList);
    }
}

void WindowHeaderWidget::ReduceLayout()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    // Runs from the last item to the first because removing a spacer shifts the items after it.
    // With items 0 to 9, removing item 9 leaves 0 to 8 in place, whereas a forward loop would skip
    // the successor of each removed item.
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem()) {
            // removeItem hands the item back to the caller without freeing it, hence the delete.
            // Widgets are merely hidden, which keeps members such as labelProjectName valid and
            // lets SetScreen show the learn toggle again.
            layout->removeItem(item);
            delete item;
        } else if (QWidget* widget = item->widget(); widget && widget != menuBar) {
            widget->hide();
        }
    }
    layout->setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(0);
}

// Brings the File menu in line with the current state just before it opens, and also when
// SetScreen emits aboutToShow without an opening. A document that is gone counts as having no
// project, which disables saving and the project settings.
void WindowHeaderWidget::RefreshFileMenu()
{
    const auto document = d->document.lock();
    const bool hasProject = document && document->Project();
    actionProjectSettings->setEnabled(hasProject);
    actionSave->setEnabled(hasProject);
    actionSaveAs->setEnabled(hasProject);
    const auto model = Model();
    // HasFiles requires a list argument, but just its return value is used here. Without a model
    // the edition falls back to kZavoraEdition.
    QList<QFileInfo> files;
    actionRecoveredSaves->setEnabled(
        AutoSave::HasFiles(files, model ? model->ProductEdition() : static_cast<int>(kZavoraEdition)));
    // Emitted last, so that receivers find the enabled states above already updated.
    emit FileMenuIsAboutToShow();
}

// Reads the stored options again at each opening, so a value changed elsewhere shows up in the
// check marks.
void WindowHeaderWidget::RefreshDebugMenu()
{
    const QString options = QStringLiteral("Options");
    actionShowRenderTimings->setChecked(KespUserPref::ShowRenderTimings());
    actionShowHardwareDecodingIndicator->setChecked(
        KespUserPref::Value(options, QStringLiteral("ShowHardwareDecodingIndicator"), false).toBool());
    actionPrintAnalytics->setChecked(
        KespUserPref::Value(options, QStringLiteral("PrintAnalyticsToConsole"), false).toBool());
    actionEnableEffectPresetCreation->setChecked(KespUserPref::EnableEffectPresetCreation());
}

// Disables the menu first, so an early return leaves it greyed out instead of offering entries
// from a plugin manager that is no longer there.
void WindowHeaderWidget::RebuildDazezovMenu()
{
    menuDazezov->setEnabled(false);
    const auto document = d->document.lock();
    if (!document || !document->PluginManager())
        return;
    menuDazezov->Populate(document->PluginManager(), document->DazezovFavoritesManager(),
                          PluginActionMenu::kEffectsMask);
    menuDazezov->setEnabled(true);
    // The rebuild runs on each plugin list change, and without this line every run would add
    // another connection: after three changes one click would insert the effect three times. It
    // cuts all connections from this menu to the header, so any further one has to be made again
    // below.
    disconnect(menuDazezov, nullptr, this, nullptr);
    connect(menuDazezov, &PluginActionMenu::InsertInstance, this, &WindowHeaderWidget::InsertEffect);
}

// Turns the chosen identifier into a plugin and passes it on as a signal; the timeline is not
// touched here. An identifier the manager does not find ends the call before anything is reported.
void WindowHeaderWidget::InsertEffect(const qvtl::QvID& pluginID)
{
    const auto document = d->document.lock();
    if (!document || !document->PluginManager())
        return;
    const ledra::PluginPtr plugin = document->PluginManager()->FindPlugin(pluginID);
    if (!plugin)
        return;
    // The report precedes the signal, so it records the request and not the outcome of the
    // insertion.
    if (const std::shared_ptr<AnalyticsReportQueue> analytics = document->AnalyticsReporter())
        analytics->ReportEffectInserted(plugin, 2);
    if (const std::shared_ptr<KespSignals> hub = document->Signals())
        emit hub->InsertEffectOnTimeline(plugin, qvtl::QvID::Null());
}

void WindowHeaderWidget::SetScreen(int screenType)
{
    const bool effectsScreen = screenType == kEffectsScreen;
    const auto document = d->document.lock();
    if (actionUndo && actionRedo && document) {
        QUndoStack* stack = document->CommandProcessor().UndoStack();
        actionUndo->setEnabled(effectsScreen && stack->canUndo());
        actionRedo->setEnabled(effectsScreen && stack->canRedo());
    }
    // ReduceLayout has hidden both widgets, and this brings them back on the effects screen.
    learnCheckBoxWidget->setVisible(effectsScreen);
    learnSeparatorBar->setVisible(effectsScreen);

    // Every menu refreshes its entries without a real opening, which the analytics must not count.
    const std::shared_ptr<AnalyticsReportQueue> analytics = document ? document->AnalyticsReporter() : nullptr;
    // The earlier state is put back after the loop, so a screen change does not switch on
    // reporting that was off.
    const bool wasEnabled = analytics && analytics->IsEnabled();
    if (analytics)
        analytics->SetEnabled(false);
    const QList<QMenu*> menus = menuBar->findChildren<QMenu*>();
    for (const QPointer<QMenu> menu : menus) {
        if (menu)
            emit menu->aboutToShow();
        if (menu)
            emit menu->aboutToHide();
    }
    if (analytics)
        analytics->SetEnabled(wasEnabled);
}

void WindowHeaderWidget::SetTitle(const QString& title)
{
    d->title = title;
    labelProjectName->setText(title);
}

QString WindowHeaderWidget::Title() const { return d->title; }

// Builds the text from its arguments alone, without document or file. One family with two styles
// gives the family line, two indented style lines, a blank line and the counts 1 and 2. A family
// without styles still counts as a font, and an empty set yields the blank line and two zero
// counts.
QString WindowHeaderWidget::FontListText(
    const std::set<std::wstring>& families,
    const std::function<std::set<ledra::FontCache::Font>(const std::wstring&)>& styles)
{
    QString text;
    qint64 combinations = 0;
    for (const std::wstring& family : families) {
        text += QString::fromStdWString(family) + QLatin1Char('\n');
        for (const ledra::FontCache::Font& font : styles(family)) {
            const QString style =
                font.styleName.empty() ? QStringLiteral("Regular") : QString::fromStdWString(font.styleName);
            text += QStringLiteral("    ") + style + QStringLiteral(" - ") + QString::fromStdWString(font.faceKey)
                + QLatin1Char('\n');
            ++combinations;
        }
    }
    text += QLatin1Char('\n');
    text += QStringLiteral("Number of fonts loaded: %1\n").arg(families.size());
    text += QStringLiteral("Number of font and styles combinations: %1\n").arg(combinations);
    return text;
}

void WindowHeaderWidget::ExportFontListTo(const QString& path)
{
    const auto document = d->document.lock();
    if (!document)
        return;
    // Requested before FontCache() is read; the null check still covers a cache that could not be
    // had.
    document->CreateFontCache();
    const std::shared_ptr<ledra::FontCache> cache = document->FontCache();
    if (!cache)
        return;
    // The text is complete before the file is opened, because Truncate empties an existing file at
    // once. A missing document or cache has returned by now and leaves that file as it was.
    const QString text =
        FontListText(cache->FontFamilies(), [&cache](const std::wstring& family) { return cache->FontStyles(family); });
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

void WindowHeaderWidget::ExportFontList()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, tr("Export font list"),
                                                      platform::KnownFolders::Path(platform::KnownFolder::Desktop),
                                                      QStringLiteral("*.txt"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        ExportFontListTo(path);
}

void WindowHeaderWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not paint its style sheet background by itself; drawing
    // PE_Widget lets the rules for this widget take effect.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void WindowHeaderWidget::mousePressEvent(QMouseEvent* event)
{
    // Only presses on the header's own background arrive here; its children take theirs.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        // Hands the drag to the window system, which then moves the top-level window.
        // windowHandle() is null until the native window exists, so the condition above checks it
        // first; other presses go to the base class.
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowHeaderWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A header without a parent window is its own window(), and the check keeps it from maximizing
    // itself. Otherwise a double click toggles: a maximized window returns to normal size and any
    // other is maximized.
    if (event->button() == Qt::LeftButton && window() != this) {
        QWidget* top = window();
        if (top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace kesp::ui::common
