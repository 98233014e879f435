#pragma once

#include <QObject>

#include <memory>

namespace kesp::ui::common {
class CommonModel;
class FieldChangeMsg;
class InsertKeyFrameMsg;
class InsertMsg;
class Message;
class PropertyChangeMsg;
class RemoveKeyFrameMsg;
class RemoveMsg;
} // namespace kesp::ui::common

namespace qvtl {
class QvID;
}

namespace kesp::ui::viewer {

class OpenGLView;

/// Turns a viewer panel's model messages and a few application-wide signals into repaints of the
/// panel's views, updates of their controls and render requests. Any burst of requests becomes at
/// most one repaint pass and one `RequestRender` per turn of the event loop. Made by the panel
/// (which already holds its views) each time it is bound to a model. GUI thread only.
class ViewResponder : public QObject {
    Q_OBJECT

public:
    explicit ViewResponder(QObject* panel);
    ~ViewResponder() override;

    /// Hands a message to its handler by kind.
    void OnMessage(const common::Message& message);

    void OnInsert(const common::InsertMsg& message);
    void OnRemove(const common::RemoveMsg& message);
    void OnMove();
    void OnFieldChange(const common::FieldChangeMsg& message);
    void OnPropertyChange(const common::PropertyChangeMsg& message);
    void OnInsertKeyFrame(const common::InsertKeyFrameMsg& message);
    void OnRemoveKeyFrame(const common::RemoveKeyFrameMsg& message);
    void OnSelectionChanged();

    /// For a view without a timeline: on a field change of kind 2206 with field 1800, sends a copy
    /// of the model's pending key to `view`; true when it did.
    static bool ReplayPendingKey(const common::Message& message, common::CommonModel& model, OpenGLView* view);

signals:
    void RequestRender();

private:
    /// A key frame came or went: every view's controls hear of it as a property change, and
    /// the panel repaints and renders once.
    void ForwardKeyFrameChange(const common::PropertyChangeMsg& change);

    void OnRenderCompleted(const qvtl::QvID& id);
    bool IsRepeatedPlayheadChange(const common::FieldChangeMsg& message) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
