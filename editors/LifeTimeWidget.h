#pragma once

#include "common/CommonModel.h"
#include "common/ModelObserverAdaptor.h"
#include "editors/OverlifeTarget.h"

#include <QWidget>

#include <memory>
#include <string>

namespace kesp::ui::composition {

class CompositionModel;

/// Replaces every keyframe of the property `key` of `target` by the keyframes of `preset` (one
/// undo step "Set Preset" of removals, then inserts). Nothing without a model, a target or a
/// key.
void SetOverlifePreset(const std::shared_ptr<common::CommonModel>& model, const OverlifeTarget& target,
                       const std::string& key, int preset);

/// The lifetime editor of a composite shot's particle systems and mobile emitters.
class LifeTimeWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    LifeTimeWidget(const qvtl::QvID& panelId, QWidget* parent);
    ~LifeTimeWidget() override;

    void OnMessage(const common::Message& message) override;

    /// The preset buttons: replaces the current property's keyframes by the preset's.
    void SetPreset(std::shared_ptr<CompositionModel> model, int preset);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
