#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QGraphicsView;

namespace kesp::ui::sequence {

class SequenceActions;
class SequenceModel;

/// The content of the editor panel: the video and audio timeline views of the editing sequence
/// and its commands. So far the views are empty.
class EditorSequenceWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent);
    ~EditorSequenceWidget() override;

    /// The video view and the audio view.
    std::vector<QGraphicsView*> TimelineViews() const;
    SequenceActions* Actions() const;
    /// The panel has become the active one.
    void Activated();
    int ActivationCount() const;

    void OnMessage(const common::Message& message) override;
    /// "Ripple Delete": the selected clips go and their gaps close on every unlocked track.
    void RippleDeleteSelection();

private:
    std::weak_ptr<SequenceModel> m_model;
    QPointer<QGraphicsView> m_videoView;
    QPointer<QGraphicsView> m_audioView;
    QPointer<SequenceActions> m_actions;
    int m_activations = 0;
};

} // namespace kesp::ui::sequence
