/*
 * Builds the export panel's two tabs and connects them to the document's task manager, preset
 * manager, preferences and shortcuts. The constructor creates the form first, then fills it from
 * whichever of these the document provides; without a document the bare form remains. For most
 * connections it also reads the current value once, because a signal reports only later changes
 * and the panel may open while the queue is already running. From then on the queue's state signal
 * drives the start button and the list's refresh timer through OnQueueStateChanged, while task
 * signals choose what the preview shows.
 */
#include "exportpanel/ExportPanelWidget.h"

#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/SearchLineEdit.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportPresetActions.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "exportpanel/ExportPreviewWidget.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "options/OptionsDialog.h"
#include "widgets/ElidedToolButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::exporter {

namespace {

constexpr int ThisEdition = 5000;

// Uses the short class name as translation context. The tr calls in this class look under the
// namespace-qualified name instead, so moving a text from one to the other changes where its
// translation is searched.
QString FormText(const char* text) { return QCoreApplication::translate("ExportPanelWidget", text); }

/// An error row: the warning sign and a wrapped message, hidden until there is a message.
QWidget* ErrorRow(const QString& name, const QString& layoutName, const QString& iconName, const QString& textName,
                  QLabel*& text)
{
    // Created without a parent; adding it to a tab's layout hands it over to that tab. Showing it
    // before then would open it as a separate window.
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* grid = new QGridLayout(row);
    grid->setObjectName(layoutName);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(12, 12, 0, 12);
    auto* icon = new QLabel(row);
    icon->setObjectName(iconName);
    icon->setMinimumSize(32, 24);
    icon->setMaximumSize(32, 32);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/images/exclamation-double.png")));
    // Handed back through the reference so that the caller can change the message later; the row
    // owns the label.
    text = new QLabel(row);
    text->setObjectName(textName);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setWordWrap(true);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(text, 0, 1);
    return row;
}

// Ties an error row to a manager: the message replaces the text and shows the row, a success hides
// it. It works for both managers because it needs only LastErrorMessage and the signals Success
// and Error. The context widget limits the connections to its own lifetime, since the lambdas hold
// plain pointers to its child widgets.
template <typename Manager>
void FollowErrors(QWidget* context, Manager* manager, QWidget* row, QLabel* text)
{
    // Picks up an error raised before the panel existed, for which no signal will come again.
    const QString last = manager->LastErrorMessage();
    text->setText(last);
    row->setVisible(!last.isEmpty());
    QObject::connect(manager, &Manager::Success, context, [row] { row->hide(); });
    QObject::connect(manager, &Manager::Error, context, [row, text](const QString& message) {
        text->setText(message);
        row->show();
    });
}

} // namespace

ExportPanelWidget::ExportPanelWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    // Must run first: everything below uses the widget pointers it sets.
    BuildForm();
    m_tabs->setCurrentIndex(0);
    if (!document)
        return;
    if (document->ProductEdition() == ThisEdition)
        m_tabs->setTabPosition(QTabWidget::South);

    const auto& taskManager = document->ExportTaskManager();
    const auto& presetManager = document->ExportPresetManager();
    m_defaultPreset->SetPresetManager(presetManager);
    // Box and manager follow each other: a choice in the box becomes the manager's default, and a
    // default set elsewhere is shown in the box. The lambda holds a plain manager pointer, which
    // is sound because the manager is also the connection's context and the connection ends with
    // it.
    if (presetManager) {
        connect(m_defaultPreset, &ExportPresetComboBox::PresetWasChanged, presetManager.get(),
                [manager = presetManager.get()](const ExportPresetPtr& preset) { manager->SetDefaultPreset(preset); });
        connect(presetManager.get(), &ExportPresetManager::DefaultPresetWasSet, m_defaultPreset,
                &ExportPresetComboBox::SetCurrentPreset);
        // Shows the default that was set before the connections were made.
        m_defaultPreset->SetCurrentPreset(presetManager->DefaultPreset());
    }
    if (const auto& shortcuts = document->ShortcutsController())
        m_taskActions = std::make_shared<ExportTaskActions>(*shortcuts);
    // The actions must exist before OnQueueStateChanged is first called below, or the start action
    // would miss the queue's current text.
    if (m_taskActions) {
        m_tasks->SetExportTaskActions(m_taskActions);
        m_tasks->SetExportTaskManager(taskManager);
        // From here the button takes its text, tooltip and enabled state from the action,
        // replacing those given in BuildForm. The icon-image property is not part of an action, so
        // OnQueueStateChanged sets it on the button itself.
        m_startSuspend->setDefaultAction(m_taskActions->StartExportingAction());

        // The button is the menu's parent because QToolButton::setMenu does not take ownership.
        auto* menu = new QMenu(m_options);
        menu->addAction(m_taskActions->SaveOutputAsAction());
        menu->addAction(m_taskActions->RevealOutputAction());
        menu->addSeparator();
        menu->addAction(m_taskActions->DuplicateTasksAction());
        menu->addAction(m_taskActions->ForceStartAction());
        menu->addSeparator();
        menu->addAction(m_taskActions->RemoveTasksAction());
        menu->addAction(m_taskActions->RemoveFinishedTasksAction());
        menu->addSeparator();
        menu->addAction(m_taskActions->SelectAllAction());
        menu->addSeparator();
        QAction* options = menu->addAction(tr("Export Options..."));
        options->setShortcut(QKeySequence());
        // Captured weakly so that the menu entry does not keep a closed document alive; if the
        // document is gone, the entry does nothing.
        const std::weak_ptr<common::KespDocument> weak = document;
        connect(options, &QAction::triggered, this, [weak] {
            if (const auto locked = weak.lock(); locked && locked->Signals())
                emit locked->Signals()->ShowOptionsDialog(common::OptionsDialog::Export);
        });
        m_options->setMenu(menu);
    }

    if (const auto& shortcuts = document->ShortcutsController()) {
        m_presetActions = std::make_shared<ExportPresetActions>(*shortcuts);
        m_presets->SetActions(m_presetActions);
        // The delete button shares the action of the preset list's menu, so both are enabled and
        // disabled together.
        m_deletePreset->setDefaultAction(m_presetActions->DeleteAction());
        m_addPreset->setMenu(m_presetActions->CreatePresetMenu());
    }
    m_presets->SetPresetManager(presetManager);
    m_presets->SetTaskManager(taskManager);
    m_presets->FilterProxyModel()->SetSearchText(m_presetSearch);

    // The list and the preview each get the present time format and then follow its changes. The
    // receiving widget is the connection's context, so preferences that outlive the panel do not
    // call into deleted widgets.
    common::KespUserPref& prefs = document->UserPref();
    m_tasks->SetTimeDisplayFormat(common::KespUserPref::ExportTimeDisplayFormat());
    connect(&prefs, &common::KespUserPref::ExportTimeDisplayFormatWasChanged, m_tasks,
            [this](common::TimeDisplayFormat format) { m_tasks->SetTimeDisplayFormat(format); });
    m_preview->SetTimeDisplayFormat(common::KespUserPref::ExportTimeDisplayFormat());
    connect(&prefs, &common::KespUserPref::ExportTimeDisplayFormatWasChanged, m_preview,
            [this](common::TimeDisplayFormat format) { m_preview->SetTimeDisplayFormat(format); });
    m_preview->Clear();

    if (taskManager) {
        connect(&taskManager->Queue(), &common::AsyncTaskQueue::StateHasChanged, this,
                &ExportPanelWidget::OnQueueStateChanged);
        FollowErrors(this, taskManager.get(), m_exportError, m_exportErrorText);
    } else {
        m_exportError->hide();
    }
    if (presetManager)
        FollowErrors(this, presetManager.get(), m_presetError, m_presetErrorText);
    else
        m_presetError->hide();
    // What follows concerns tasks only, so the presets tab is already complete without a task
    // manager.
    if (!taskManager)
        return;
    connect(taskManager.get(), &ExportTaskManager::TaskWasRemoved, m_preview, [this](const ExportTaskPtr& task) {
        // Only the removal of the displayed task empties the preview; removing another one leaves
        // it alone. The null test keeps a null task from matching a preview that shows none.
        if (task && task == m_preview->Task())
            m_preview->Clear();
    });
    common::AsyncTaskQueue& queue = taskManager->Queue();
    // Brings button, text and timer in line with the present state. Opened on a suspended queue,
    // for instance, the panel shows the play icon and the timer stays stopped.
    OnQueueStateChanged(queue.CurrentState());
    connect(&queue, &common::AsyncTaskQueue::TaskWillStart, m_preview,
            [this](const common::AsyncTaskPtr& task) { m_preview->ShowTask(task); });
    connect(&queue, &common::AsyncTaskQueue::TaskWillResume, m_preview,
            [this](const common::AsyncTaskPtr& task) { m_preview->ShowTask(task); });
    // A task already in progress has sent its start signal before the connections above existed,
    // so the preview is given the first such task directly.
    const std::vector<ExportTaskPtr> running = taskManager->TasksInStates(ExportTaskManager::InProgress);
    if (!running.empty())
        m_preview->ShowTask(running.front());
}

ExportPanelWidget::~ExportPanelWidget() = default;

// Creates the widgets and sets the member pointers, but connects nothing and needs no document.
// Within a layout, the order of the addWidget calls is the order on screen, so moving a block
// moves its widget.
void ExportPanelWidget::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExportPanelWidget"));
    resize(776, 623);
    setProperty("fill-background", QStringLiteral("panel"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* frameBox = new QVBoxLayout(frame);
    frameBox->setObjectName(QStringLiteral("verticalLayout_2"));
    frameBox->setSpacing(0);
    frameBox->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(frame);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    frameBox->addWidget(m_tabs);

    auto* queueTab = new QWidget;
    queueTab->setObjectName(QStringLiteral("tabQueue"));
    auto* queueBox = new QVBoxLayout(queueTab);
    queueBox->setObjectName(QStringLiteral("verticalLayout"));

    auto* bar = new QWidget(queueTab);
    bar->setObjectName(QStringLiteral("widget"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setObjectName(QStringLiteral("horizontalLayout"));
    barRow->setSpacing(0);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto* label = new kivo::ElidedLabel(FormText("Default Preset:"), bar);
    label->setObjectName(QStringLiteral("label"));
    barRow->addWidget(label);
    barRow->addSpacerItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_defaultPreset = new ExportPresetComboBox(bar);
    m_defaultPreset->setObjectName(QStringLiteral("comboBoxDefaultPreset"));
    m_defaultPreset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_defaultPreset->setMinimumWidth(200);
    m_defaultPreset->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_defaultPreset->setToolTip(FormText("The preset to use for new export tasks"));
    barRow->addWidget(m_defaultPreset);
    barRow->addSpacerItem(new QSpacerItem(60, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_options = new QToolButton(bar);
    m_options->setObjectName(QStringLiteral("toolButtonOptions"));
    // Without focus of its own, a click on this button leaves the keyboard focus where it was, for
    // example in the queue list.
    m_options->setFocusPolicy(Qt::NoFocus);
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_options->setProperty("no-background", true);
    m_options->setProperty("icon-image", QStringLiteral("menu"));
    m_options->setToolTip(FormText("Export Options"));
    barRow->addWidget(m_options);
    m_startSuspend = new common::ElidedToolButton(bar);
    m_startSuspend->setObjectName(QStringLiteral("toolButtonSuspendResume"));
    // Equal minimum and maximum widths keep the button at 150, so the bar does not shift when its
    // text changes between states.
    m_startSuspend->setMinimumSize(150, 0);
    m_startSuspend->setMaximumSize(150, 16777215);
    m_startSuspend->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_startSuspend->setProperty("icon-image", QStringLiteral("play"));
    m_startSuspend->setProperty("important", true);
    m_startSuspend->setToolTip(FormText("Start of stop the export queue"));
    m_startSuspend->setText(FormText("Start Exporting"));
    barRow->addWidget(m_startSuspend);
    queueBox->addWidget(bar);

    m_tasks = new ExportTaskTreeView(queueTab);
    m_tasks->setObjectName(QStringLiteral("treeViewTasks"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch has to be set before setSizePolicy, which takes a copy of the policy.
    expanding.setVerticalStretch(5);
    m_tasks->setSizePolicy(expanding);
    m_tasks->setFocusPolicy(Qt::ClickFocus);
    m_tasks->setAcceptDrops(true);
    m_tasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tasks->setDropIndicatorShown(true);
    m_tasks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tasks->setTextElideMode(Qt::ElideMiddle);
    m_tasks->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one row and use that height for the rest, which is quick for long
    // lists but requires that rows do not differ in height.
    m_tasks->setUniformRowHeights(true);
    m_tasks->setProperty("show-focus-rect", false);
    for (const char* border : {"border-left", "border-right", "border-top", "border-bottom"})
        m_tasks->setProperty(border, true);
    m_tasks->setToolTip(FormText("A list of export tasks. Right click here for additional options"));
    queueBox->addWidget(m_tasks);
    m_exportError = ErrorRow(QStringLiteral("widgetExportError"), QStringLiteral("gridLayout_5"),
                             QStringLiteral("label_15"), QStringLiteral("labelExportError"), m_exportErrorText);
    queueBox->addWidget(m_exportError);
    m_preview = new ExportPreviewWidget(queueTab);
    m_preview->setObjectName(QStringLiteral("widgetExportPreview"));
    queueBox->addWidget(m_preview);
    // Adding the page to the tab widget makes the tab widget its owner; until then it has no
    // parent.
    m_tabs->addTab(queueTab, FormText("Queue"));

    auto* presetsTab = new QWidget;
    presetsTab->setObjectName(QStringLiteral("tabPresets"));
    auto* presetsBox = new QVBoxLayout(presetsTab);
    presetsBox->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* presetBar = new QWidget(presetsTab);
    presetBar->setObjectName(QStringLiteral("widget_2"));
    auto* presetRow = new QHBoxLayout(presetBar);
    presetRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    presetRow->setSpacing(0);
    presetRow->setContentsMargins(0, 0, 0, 0);
    m_presetSearch = new kivo::SearchLineEdit(presetBar);
    m_presetSearch->setObjectName(QStringLiteral("lineEditPresetSearch"));
    // Presets can be dragged out of the list below; refusing drops keeps them from landing in the
    // search text.
    m_presetSearch->setAcceptDrops(false);
    m_presetSearch->setPlaceholderText(FormText("Search in Presets"));
    m_presetSearch->setToolTip(FormText("Search for a preset by name"));
    presetRow->addWidget(m_presetSearch);
    presetRow->addSpacerItem(new QSpacerItem(60, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_addPreset = new common::ElidedToolButton(presetBar);
    m_addPreset->setObjectName(QStringLiteral("toolButtonAddPreset"));
    // The menu opens at once on a press, as the button has no action of its own.
    m_addPreset->setPopupMode(QToolButton::InstantPopup);
    m_addPreset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addPreset->setProperty("icon-image", QStringLiteral("new-add-plus"));
    m_addPreset->setProperty("no-background", true);
    m_addPreset->setToolTip(FormText("Create a new preset"));
    m_addPreset->setText(FormText("New Preset"));
    presetRow->addWidget(m_addPreset);
    m_deletePreset = new common::ElidedToolButton(presetBar);
    m_deletePreset->setObjectName(QStringLiteral("toolButtonDeletePreset"));
    m_deletePreset->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_deletePreset->setProperty("icon-image", QStringLiteral("delete-trash"));
    m_deletePreset->setProperty("no-background", true);
    m_deletePreset->setToolTip(FormText("Delete the selected preset(s)"));
    presetRow->addWidget(m_deletePreset);
    presetsBox->addWidget(presetBar);

    m_presets = new ExportPresetTreeView(presetsTab);
    m_presets->setObjectName(QStringLiteral("treeViewPresets"));
    m_presets->setFocusPolicy(Qt::ClickFocus);
    m_presets->setDragEnabled(true);
    // Presets can be dragged away from here, but the list itself accepts no drops.
    m_presets->setDragDropMode(QAbstractItemView::DragOnly);
    m_presets->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_presets->setTextElideMode(Qt::ElideMiddle);
    m_presets->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_presets->setUniformRowHeights(true);
    m_presets->setSortingEnabled(true);
    m_presets->setProperty("special-style", QStringLiteral("export-preset-properties"));
    m_presets->setProperty("show-focus-rect", false);
    m_presets->setProperty("border-left", false);
    m_presets->setProperty("border-right", false);
    m_presets->setProperty("border-top", true);
    m_presets->setProperty("border-bottom", true);
    m_presets->setToolTip(FormText("A list of installed Export Presets. Right click here for additional options"));
    presetsBox->addWidget(m_presets);
    m_presetError = ErrorRow(QStringLiteral("widgetPresetError"), QStringLiteral("gridLayout_2"),
                             QStringLiteral("label_14"), QStringLiteral("labelPresetError"), m_presetErrorText);
    presetsBox->addWidget(m_presetError);
    m_tabs->addTab(presetsTab, FormText("Presets"));
}

// Translates the queue's state into the start action's text, the button's icon and the refresh
// timer. An empty icon or a timer of 0 means leave as is: going from ready through suspending to
// suspended, the pause icon and the running timer last through the middle step, so the list goes
// on refreshing until the queue has come to rest.
void ExportPanelWidget::OnQueueStateChanged(common::AsyncTaskQueue::State state)
{
    // Without a shortcuts controller there are no actions; icon and timer are still updated then.
    QAction* action = m_taskActions ? m_taskActions->StartExportingAction() : nullptr;
    QString text;
    QString icon;
    int timer = 0; // 1 start, -1 stop
    switch (state) {
    case common::AsyncTaskQueue::State_Inactive: text = tr("Inactive"); break;
    case common::AsyncTaskQueue::State_Ready:
        text = tr("Suspend Exporting");
        icon = QStringLiteral("pause");
        timer = 1;
        break;
    case common::AsyncTaskQueue::State_Canceling: text = tr("Canceling..."); break;
    case common::AsyncTaskQueue::State_Suspending: text = tr("Suspending..."); break;
    case common::AsyncTaskQueue::State_Suspended:
        text = tr("Start Exporting");
        icon = QStringLiteral("play");
        timer = -1;
        break;
    case common::AsyncTaskQueue::State_Resuming:
        text = tr("Starting...");
        timer = 1;
        break;
    // An unlisted state leaves text, icon and timer untouched.
    default: return;
    }
    if (action)
        action->setText(text);
    // Qt does not restyle a widget when a dynamic property changes, so the style is removed and
    // applied again; otherwise the old icon could stay on the button.
    if (!icon.isEmpty()) {
        m_startSuspend->setProperty("icon-image", icon);
        m_startSuspend->style()->unpolish(m_startSuspend);
        m_startSuspend->style()->polish(m_startSuspend);
    }
    QTimer* refresh = m_tasks->Model()->RefreshTimer();
    // Resuming and then ready both start the timer; starting a running QTimer merely begins its
    // interval anew.
    if (timer > 0)
        refresh->start();
    else if (timer < 0)
        refresh->stop();
}

} // namespace kesp::ui::exporter
