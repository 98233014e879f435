#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace kesp::ui::common {
class SignalSlotController;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class OpenGLView;
class ViewerActions;

/// What the viewers of a timeline share: one OpenGL view, the viewer's actions, the current flag
/// (its panel is the visible tab) and the refresh that starts or stops rendering by it. It
/// observes the timeline model it shows and replays the text panel's pending key into its view.
class ViewerPanelWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~ViewerPanelWidget() override;

    ViewerActions* Actions() const;
    const std::vector<QPointer<OpenGLView>>& Views() const;
    bool IsCurrent() const;
    void SetCurrent(bool current);
    /// Renders while current and visible; a viewer that is not current stops rendering.
    void Refresh();
    bool IsRendering() const;
    /// How often the in-place text editing was paused and resumed through the signal hub.
    int TextEditingPauses() const;
    int TextEditingResumes() const;

    void OnMessage(const common::Message& message) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
