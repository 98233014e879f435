#pragma once

#include <QActionGroup>

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractLayer;
class Project;
class VisualObject;
using LayerPtr = std::shared_ptr<AbstractLayer>;
using VisualObjectPtr = std::shared_ptr<VisualObject>;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The frame-fitting commands for the selected layers of a composite shot or the selected
/// visual clips of the editing sequence. The group decides which objects qualify and enables
/// its actions; a command emits the set of qualifying objects that are still alive. It
/// computes no geometry and changes no object.
class TransformActionGroup : public QActionGroup {
    Q_OBJECT

public:
    TransformActionGroup();
    ~TransformActionGroup() override;

    /// A clip qualifies when its asset (looked up in `project`) has video, or when it is a text
    /// or grade clip. True when one does.
    bool UpdateFromVisualObjects(const std::shared_ptr<ledra::Project>& project,
                                 const std::set<std::shared_ptr<ledra::VisualObject>>& clips);
    /// A layer qualifies when it shows pictures and is an asset, grade, text or 3D model layer.
    bool UpdateFromLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);

    QAction* FitToFrameWidthAction() const;
    QAction* FitToFrameHeightAction() const;
    QAction* CenterInFrameAction() const;

signals:
    void CenterObjectsInFrame(std::set<ledra::VisualObjectPtr> visualObjects);
    void FitToObjectsFrame(std::set<ledra::VisualObjectPtr> visualObjects);
    void FitToObjectsFrameWidth(std::set<ledra::VisualObjectPtr> visualObjects);
    void FitToObjectsFrameHeight(std::set<ledra::VisualObjectPtr> visualObjects);
    void CenterLayersInFrame(std::set<ledra::LayerPtr> layers);
    void FitToLayersFrame(std::set<ledra::LayerPtr> layers);
    void FitToLayersFrameWidth(std::set<ledra::LayerPtr> layers);
    void FitToLayersFrameHeight(std::set<ledra::LayerPtr> layers);

private:
    void Run(QAction* action);
    void EnableAll(bool enabled);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
