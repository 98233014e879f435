#pragma once

#include "common/CommonModel.h"
#include "common/ModelObserverAdaptor.h"
#include "editors/OverlifeTarget.h"

#include <QWidget>

#include <memory>
#include <string>

class QModelIndex;

namespace kesp::ui::composition {

class CompositionModel;

/// Replaces every keyframe of the property `key` of `target` by the keyframes of `preset` (one
/// undo step "Set Preset" of removals, then inserts). Nothing without a model, a target or a
/// key.
void SetOverlifePreset(const std::shared_ptr<common::CommonModel>& model, const OverlifeTarget& target,
                       const std::string& key, int preset);

/// The lifetime editor of a composite shot's particle systems and mobile emitters: it follows
/// the shot's selection, lists the selected object's over-life properties and shows the curve
/// of the chosen one with its life and value boxes and the preset buttons.
class LifeTimeWidget : public QWidget, public common::ModelObserverAdaptor<CompositionModel> {
    Q_OBJECT

public:
    LifeTimeWidget(const qvtl::QvID& panelId, QWidget* parent);
    ~LifeTimeWidget() override;

    /// Shows the widget only while it has an object to show.
    void setVisible(bool visible) override;

    void OnMessage(const common::Message& message) override;

    /// The preset buttons: replaces the current property's keyframes by the preset's.
    void SetPreset(std::shared_ptr<CompositionModel> model, int preset);

protected:
    void ModelChanged(const std::shared_ptr<CompositionModel>& oldModel,
                      const std::shared_ptr<CompositionModel>& newModel) override;

private:
    void UpdateFromSelection(const std::shared_ptr<CompositionModel>& model);
    void SetTarget(const OverlifeTarget& target, const qvtl::QvID& id);
    void ResetPropertyList();
    void SelectProperty(const QModelIndex& index);
    void UpdateKeyFrameFields(int location, float value);
    void UpdateBreadcrumb(const std::shared_ptr<CompositionModel>& model);
    void UpdateOverlayCurves();
    void UpdateEnabled(const std::shared_ptr<CompositionModel>& model);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
