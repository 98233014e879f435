#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

#include <memory>

namespace kesp::ui::viewer {
class CompositionViewerPanelWidget;
class SequenceViewerPanelWidget;
class ViewerPanelWidget;
} // namespace kesp::ui::viewer

namespace kesp::ui {

/// The viewer panel (type 32): the OpenGL viewer of the current timeline. The editing-sequence
/// viewer and the composite-shot viewer are created on first need and kept; the panel flips
/// between them, moves the shortcut scope of their commands with the active panel, pauses and
/// resumes in-place text editing when the user leaves or enters it, and stops their OpenGL views
/// from drawing while it moves between windows.
class ViewerPanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    explicit ViewerPanel(QWidget* parent);
    ~ViewerPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void CurrentChanged(bool isCurrent) override;
    void BeforeMove() override;
    void AfterMove() override;
    void BeforeUndock() override;
    void AfterUndock() override;
    void OnMessage(const common::Message& message) override;

    /// Application-wide (true) or panel-wide shortcuts for every viewer's full command list.
    void UpdateShortcutContext(bool applicationWide);

    viewer::SequenceViewerPanelWidget* SequenceViewer() const;
    viewer::CompositionViewerPanelWidget* CompositionViewer() const;

private:
    void FollowCurrentTimeline();
    void ShowTimeline(viewer::ViewerPanelWidget* shown, const std::shared_ptr<common::CommonModel>& model,
                      viewer::ViewerPanelWidget* other);
    void RemoveShownTimeline(const common::Message& message);
    void StopDrawing();
    void AllowDrawing();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
