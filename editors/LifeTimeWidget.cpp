#include "editors/LifeTimeWidget.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "common/CommandTransaction.h"
#include "composition/CompositionModel.h"
#include "editors/OverlifeListModel.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"

namespace kesp::ui::composition {

namespace {

boost::any ObjectOf(const OverlifeTarget& target)
{
    if (const auto* system = boost::get<std::shared_ptr<pyxa::ParticleSystem>>(&*target))
        return boost::any(*system);
    return boost::any(boost::get<std::shared_ptr<pyxa::FreeEmitterSystem>>(*target));
}

} // namespace

void SetOverlifePreset(const std::shared_ptr<common::CommonModel>& model, const OverlifeTarget& target,
                       const std::string& key, int preset)
{
    if (!model || !target || key.empty())
        return;
    const std::shared_ptr<ledra::PropertyManager> properties = OverlifeProperties(target);
    if (!properties)
        return;
    const common::CommandTransaction step(model, QWidget::tr("Set Preset"));
    const int kind = OverlifeTargetKind(target);
    const boost::any object = ObjectOf(target);
    ledra::KeyFrameList& keyFrames = properties->KeyFrames(key);
    for (const qvtl::QvID& id : keyFrames.Identifiers())
        common::CommonModel::Push(
            model, new common::RemoveKeyFrameCmd(model, kind, object, key, keyFrames.GetByID(id), nullptr, false));
    for (const std::shared_ptr<ledra::KeyFrame>& keyFrame : OverlifeListModel::PresetKeyFrames(preset, -10, 10))
        common::CommonModel::Push(model,
                                  new common::InsertKeyFrameCmd(model, kind, object, key, keyFrame, nullptr, false));
}

struct LifeTimeWidget::Private {
    /// The object and property the panel edits.
    OverlifeTarget target;
    std::string propertyKey;
};

LifeTimeWidget::LifeTimeWidget(const qvtl::QvID&, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
}

LifeTimeWidget::~LifeTimeWidget() = default;

void LifeTimeWidget::OnMessage(const common::Message&) { }

void LifeTimeWidget::SetPreset(std::shared_ptr<CompositionModel> model, int preset)
{
    SetOverlifePreset(model, d->target, d->propertyKey, preset);
}

} // namespace kesp::ui::composition
