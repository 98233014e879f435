#pragma once

#include "common/ModelObserverAdaptor.h"
#include "viewer/panels/IMEContextWidget.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace kesp::ui::common {
class SignalSlotController;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class OpenGLView;
class TimelineProxy;
class View;
class ViewResponder;
class ViewerActions;
class ViewerToolBar;

/// What the viewers of a timeline share: their OpenGL views, the viewer's actions, the current
/// flag (its panel is the visible tab) and the refresh that starts or stops rendering by it. It
/// observes the timeline model it shows and hands the model's messages to its view responder;
/// it is the input-method client of the text edited on its canvas.
/// Until views of a timeline are given (`SetViews`) it holds one view without a timeline.
class ViewerPanelWidget : public IMEContextWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~ViewerPanelWidget() override;

    ViewerActions* Actions() const;
    /// The panel's views in layout order.
    const std::vector<QPointer<OpenGLView>>& Views() const;
    /// Replaces the views by these (laid out in order) and makes a new responder for them; the
    /// first view is the active one. An empty list goes back to the one view without a timeline.
    void SetViews(const std::vector<std::shared_ptr<View>>& views);
    /// The view the user worked in last (a press or a wheel turn); the first view at first.
    OpenGLView* ActiveView() const;
    void SetActiveView(OpenGLView* view);
    /// The proxy of the active view; empty without one.
    std::shared_ptr<TimelineProxy> ActiveProxy() const;
    /// Empty until views of a timeline are given.
    const std::shared_ptr<ViewResponder>& Responder() const;

    /// Asks the render manager for a new frame of the views at the model's playhead; the
    /// responder's render requests come here.
    virtual void RenderViews();

    bool IsCurrent() const;
    void SetCurrent(bool current);
    /// Renders while current and visible; a viewer that is not current stops rendering.
    void Refresh();
    bool IsRendering() const;
    /// How often the in-place text editing was paused and resumed through the signal hub.
    int TextEditingPauses() const;
    int TextEditingResumes() const;

    void OnMessage(const common::Message& message) override;

protected:
    /// For the panels that build their own form: no layout, no view and no actions until they
    /// give them (`AdoptViews`, `SetActionsObject`).
    struct OwnFormTag { };
    ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent, OwnFormTag);

    /// Keeps these views (the subclass lays them out); the first becomes the active one. No
    /// responder is made.
    void AdoptViews(const std::vector<std::shared_ptr<View>>& views);
    const std::vector<std::shared_ptr<View>>& ViewRecords() const;
    void SetResponder(const std::shared_ptr<ViewResponder>& responder);
    /// Makes a new responder for the views held now; its render requests go to `RenderViews`.
    void MakeResponder();
    const std::shared_ptr<ViewerActions>& ActionsObject() const;
    void SetActionsObject(const std::shared_ptr<ViewerActions>& actions);
    /// The actions; without any yet, makes them without the document's shortcuts (the viewer's
    /// transport keys would be ambiguous with the editor's at application scope) and gives them
    /// to `toolBar`.
    std::shared_ptr<ViewerActions> EnsureActionsObject(ViewerToolBar& toolBar);
    /// Called when `Refresh` turns rendering on.
    virtual void OnRenderingEnabled() { }
    /// Hands a model message to `responder` the way the viewer panels do: moves and field changes
    /// only of fields that matter to rendering, and a moved key frame or a changed key-frame field
    /// as a change (marker 1) of its key frame's property. Other kinds go to their handler as they
    /// are.
    static void ForwardToResponder(ViewResponder& responder, const common::Message& message);

private:
    void MakeStandInView();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
