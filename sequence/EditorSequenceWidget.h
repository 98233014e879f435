#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <vector>

class QAction;
class QGraphicsView;
class QToolButton;

namespace kesp::ui::common {
class TransformActionGroup;
}

namespace kesp::ui::sequence {

class SequenceActions;
class SequenceModel;

/// The content of the editor panel: the tool column (the timeline tools, "Settings", "Sync
/// Scrolling" and "Snapping"), the header tool bar ("Make Composite Shot", the key-frame
/// navigation and interpolation buttons), and the video and audio timeline views of the editing
/// sequence. It makes the panel's SequenceActions and hands them to the model, which holds them
/// until this widget goes; every button shows its action. The views' context menus hold the
/// sequence's whole-timeline commands ("Set In/Out Points To Contents", "Remove Empty Track(s)")
/// and, on the video view, the frame-fitting commands for the selected visual clips.
class EditorSequenceWidget : public QWidget, public common::ModelObserverAdaptor<SequenceModel> {
    Q_OBJECT

public:
    EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent);
    ~EditorSequenceWidget() override;

    /// The video view and the audio view.
    std::vector<QGraphicsView*> TimelineViews() const;
    SequenceActions* Actions() const;
    /// The frame-fitting commands, enabled while a selected visual clip can be fitted.
    common::TransformActionGroup* TransformActions() const;
    QAction* InOutToContentsAction() const;
    QAction* RemoveEmptyTracksAction() const;
    /// The button of the form with that object name ("toolButtonPointer" ...); null when none.
    QToolButton* Button(const QString& objectName) const;
    /// The panel has become the active one.
    void Activated();
    int ActivationCount() const;

    void OnMessage(const common::Message& message) override;

private:
    QWidget* BuildToolColumn();
    QWidget* BuildHeader();
    /// The track-select button shows the chosen direction's action and icon; its tool tip says
    /// that holding it offers the other.
    void UpdateTrackSelectButton(int tool);

    std::weak_ptr<SequenceModel> m_model;
    QPointer<QGraphicsView> m_videoView;
    QPointer<QGraphicsView> m_audioView;
    QPointer<SequenceActions> m_actions;
    int m_activations = 0;

    void UpdateTransformActions();

    std::unique_ptr<common::TransformActionGroup> m_transformActions;
    QPointer<QAction> m_inOutToContents;
    QPointer<QAction> m_removeEmptyTracks;
};

} // namespace kesp::ui::sequence
