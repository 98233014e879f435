/*
 * Shows the current timeline in one of two viewers, one for the sequence and one for composite
 * shots, kept together in a stack. A timeline-change message picks the viewer, creating it on
 * first use, gives it the model and detaches the other; a removal message clears the viewer that
 * showed the removed timeline. Separately, activation decides whether the viewers' shortcuts work
 * application-wide. Drawing is suspended while the panel is moved or undocked.
 */
#include "shell/ViewerPanel.h"

#include "common/RemoveMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/project/Project.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/PanelTypes.h"
#include "shell/ShortcutScope.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/actions/ViewerActions.h"
#include "widgets/StackedWidget.h"

#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace kesp::ui {

namespace {

constexpr int kToolModeKey = 4700;
constexpr int kSelectionTool = 1001;
constexpr int kTextTool = 1003;
constexpr int kVisibleViewerKey = 4708;

} // namespace

struct ViewerPanel::Private {
    QPointer<common::StackedWidget> stack;
    QPointer<viewer::SequenceViewerPanelWidget> sequenceViewer;
    QPointer<viewer::CompositionViewerPanelWidget> compositionViewer;

    // Lists the viewers that exist at this moment, so callers need no null checks. The raw
    // pointers are meant for immediate use, not for keeping.
    std::vector<viewer::ViewerPanelWidget*> Viewers() const
    {
        std::vector<viewer::ViewerPanelWidget*> viewers;
        if (sequenceViewer)
            viewers.push_back(sequenceViewer);
        if (compositionViewer)
            viewers.push_back(compositionViewer);
        return viewers;
    }
};

ViewerPanel::ViewerPanel(QWidget* parent)
    : AbstractPanel(common::PanelTypeViewer, qvtl::QvID(FindPanelType(common::PanelTypeViewer)->id), parent)
    , d(std::make_unique<Private>())
{
    setFocusPolicy(Qt::NoFocus);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    d->stack = new common::StackedWidget(this);
    box->addWidget(d->stack);
    // Focus given to the panel goes to whichever viewer is on top. The first widget added to the
    // empty stack becomes current by itself, so the proxy is set then too; index -1, an emptied
    // stack, yields a null widget and clears it.
    connect(d->stack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (d->stack)
            setFocusProxy(d->stack->widget(index));
    });
}

ViewerPanel::~ViewerPanel() = default;

QString ViewerPanel::Title() const { return tr("Viewer"); }

QString ViewerPanel::HelpPage() const { return QStringLiteral("viewer-panel"); }

viewer::SequenceViewerPanelWidget* ViewerPanel::SequenceViewer() const { return d->sequenceViewer; }

viewer::CompositionViewerPanelWidget* ViewerPanel::CompositionViewer() const { return d->compositionViewer; }

void ViewerPanel::OnMessage(const common::Message& message)
{
    if (CurrentTimeline::IsChange(message))
        FollowCurrentTimeline();
    else if (message.Type() == 2)
        RemoveShownTimeline(message);
}

// Works in two stages: first find the model for the current timeline, then choose the viewer by
// the timeline's kind. The sequence's model is the editor panel's, while a composite shot's is
// looked up by its id.
void ViewerPanel::FollowCurrentTimeline()
{
    const auto windowSystem = Model();
    const auto document = windowSystem ? windowSystem->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    const auto timeline = CurrentTimeline::Read(project);
    std::shared_ptr<common::CommonModel> model;
    if (timeline && Screen()) {
        try {
            if (timeline->kind == CurrentTimeline::KindSequence)
                model = Screen()->PanelManager().Model(common::PanelTypeEditor);
            else if (timeline->kind == CurrentTimeline::KindCompositeShot)
                model = Screen()->PanelManager().CompositionModel(timeline->id);
        } catch (const std::out_of_range&) {
            // The keys name a composite shot the document holds no model for: no current
            // timeline, and the project stays open.
            model = nullptr;
        }
    }
    // Either viewer may be null here, since each is made only when its kind of timeline is first
    // shown.
    if (!model) {
        for (viewer::ViewerPanelWidget* viewer : {static_cast<viewer::ViewerPanelWidget*>(d->compositionViewer),
                                                  static_cast<viewer::ViewerPanelWidget*>(d->sequenceViewer)}) {
            if (viewer) {
                viewer->Detach();
                viewer->hide();
            }
        }
        return;
    }
    // A model was found, so `timeline` and `document` are set from here on and are used without
    // checks.
    const auto hub = document->SignalSlotController();
    if (timeline->kind == CurrentTimeline::KindSequence) {
        if (!d->sequenceViewer) {
            d->sequenceViewer = new viewer::SequenceViewerPanelWidget(hub, this);
            d->stack->addWidget(d->sequenceViewer);
        }
        ShowTimeline(d->sequenceViewer, model, d->compositionViewer);
    } else {
        if (!d->compositionViewer) {
            d->compositionViewer = new viewer::CompositionViewerPanelWidget(hub, this);
            d->stack->addWidget(d->compositionViewer);
        }
        ShowTimeline(d->compositionViewer, model, d->sequenceViewer);
    }
}

// Repeated announcements of the same timeline stop at the first test, so the viewer is not
// reattached. Otherwise the model is set before the viewer is shown and refreshed, so the refresh
// works on the new timeline. The other viewer needs no hide, as the stack displays one widget at a
// time.
void ViewerPanel::ShowTimeline(viewer::ViewerPanelWidget* shown, const std::shared_ptr<common::CommonModel>& model,
                               viewer::ViewerPanelWidget* other)
{
    if (shown->Model() == model)
        return;
    shown->SetModel(model);
    shown->show();
    d->stack->setCurrentWidget(shown);
    shown->SetCurrent(true);
    shown->Refresh();
    if (other)
        other->Detach();
    // A viewer created just now has actions that have not been given a shortcut scope yet, so it
    // is applied again here.
    UpdateShortcutContext(IsCurrent());
}

void ViewerPanel::RemoveShownTimeline(const common::Message& message)
{
    const auto& removal = static_cast<const common::RemoveMsg&>(message);
    viewer::ViewerPanelWidget* viewer = nullptr;
    if (removal.type == CurrentTimeline::KindCompositeShot)
        viewer = d->compositionViewer;
    else if (removal.type == CurrentTimeline::KindSequence)
        viewer = d->sequenceViewer;
    const auto model = viewer ? viewer->Model() : nullptr;
    // The id must match as well as the kind: removing composite shot B while shot A is shown
    // leaves the viewer alone.
    if (model && model->ID() == removal.id) {
        viewer->Detach();
        viewer->hide();
    }
}

void ViewerPanel::ActiveChanged(bool, AbstractPanel* activePanel)
{
    // Without an active panel, text editing and shortcut scope stay as they were.
    if (!activePanel)
        return;
    const auto windowSystem = Model();
    const auto document = windowSystem ? windowSystem->Document() : nullptr;
    const auto project = document ? document->Project() : nullptr;
    if (project) {
        // A project with no stored tool yields the selection tool, 1001, so neither signal is
        // sent. With 1003, activating the viewer resumes text editing and activating another panel
        // pauses it.
        const int tool = project->Metadata().GetOrSetIntegerValue(project->ID(), kToolModeKey, kSelectionTool);
        const auto& hub = document->SignalSlotController();
        if (tool == kTextTool && hub) {
            if (activePanel->Type() == common::PanelTypeViewer)
                emit hub->SignalTextEditingResume();
            else
                emit hub->SignalTextEditingPause();
        }
    }
    const int type = activePanel->Type();
    // Three outcomes: for a listed type such as 64 the shortcuts are application-wide only if the
    // viewer is its group's current panel; for the editor they are so regardless; for other types
    // they are not.
    bool applicationWide = false;
    if (ShortcutScope::IsOneOf(type, {2, 4, 32, 64, 128, 256, 512, 1024, 2048, 2051, 2052, 2053, 2054, 2055, 2057}))
        applicationWide = IsCurrent();
    else if (type == common::PanelTypeEditor)
        applicationWide = true;
    UpdateShortcutContext(applicationWide);
}

void ViewerPanel::UpdateShortcutContext(bool applicationWide)
{
    for (viewer::ViewerPanelWidget* viewer : d->Viewers()) {
        if (viewer->Actions())
            ShortcutScope::Apply(viewer->Actions()->ShortcutActions(false), applicationWide);
    }
}

// Becoming current records this panel's type in the project under key 4708 and leaves the shortcut
// scope to ActiveChanged and ShowTimeline. Ceasing to be current narrows the scope at once,
// without waiting for an activation.
void ViewerPanel::CurrentChanged(bool isCurrent)
{
    if (isCurrent) {
        const auto windowSystem = Model();
        const auto document = windowSystem ? windowSystem->Document() : nullptr;
        if (const auto project = document ? document->Project() : nullptr)
            project->Metadata().SetIntegerValue(project->ID(), kVisibleViewerKey, common::PanelTypeViewer);
    } else {
        UpdateShortcutContext(false);
    }
    for (viewer::ViewerPanelWidget* viewer : d->Viewers()) {
        viewer->SetCurrent(isCurrent);
        viewer->Refresh();
    }
}

// Each view is barred from drawing before its GL resources are released, so that it does not draw
// between the two steps. Views stay barred until AllowDrawing.
void ViewerPanel::StopDrawing()
{
    for (viewer::ViewerPanelWidget* viewer : d->Viewers()) {
        for (const auto& view : viewer->Views()) {
            if (view) {
                view->SetDrawingAllowed(false);
                view->ReleaseGL();
            }
        }
    }
}

void ViewerPanel::AllowDrawing()
{
    for (viewer::ViewerPanelWidget* viewer : d->Viewers()) {
        for (const auto& view : viewer->Views()) {
            if (view)
                view->SetDrawingAllowed(true);
        }
    }
}

// Each Before call needs its After call, even if the panel ends up where it was; otherwise the
// views stay blank.
void ViewerPanel::BeforeMove() { StopDrawing(); }

void ViewerPanel::AfterMove() { AllowDrawing(); }

void ViewerPanel::BeforeUndock() { StopDrawing(); }

void ViewerPanel::AfterUndock() { AllowDrawing(); }

} // namespace kesp::ui
