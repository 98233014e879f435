#include "composition/CompositionModel.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <stdexcept>

namespace kesp::ui::composition {

std::shared_ptr<CompositionModel> CompositionModel::Create(const std::shared_ptr<common::KespDocument>& document,
                                                           const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    return std::shared_ptr<CompositionModel>(new CompositionModel(document, asset));
}

CompositionModel::CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset)
    : TimelineModel(ModelCompositeShot, document)
    , m_asset(asset)
    , m_id(asset ? asset->ID() : qvtl::QvID::Null())
{
    SetDispatchMode(DispatchSilent);
}

CompositionModel::~CompositionModel() = default;

void CompositionModel::NotAvailable() { throw std::logic_error("The composite-shot timeline is not available yet."); }

qvtl::QvID CompositionModel::ID() const { return m_id; }

std::shared_ptr<ledra::CompositionAsset> CompositionModel::Composition() const
{
    // The model is made only for assets of the composite-shot type.
    return std::static_pointer_cast<ledra::CompositionAsset>(m_asset.lock());
}

ledra::AudioVideoSettings CompositionModel::Settings() const
{
    const auto composition = Composition();
    if (!composition)
        throw std::logic_error("The composite shot is gone.");
    return composition->Settings();
}

int CompositionModel::PlayheadFrame() const { NotAvailable(); }
void CompositionModel::SetPlayheadFrame(int, bool) { NotAvailable(); }
int CompositionModel::InPoint() const { NotAvailable(); }
void CompositionModel::SetInPoint(int) { NotAvailable(); }
int CompositionModel::OutPoint() const { NotAvailable(); }
void CompositionModel::SetOutPoint(int) { NotAvailable(); }
int CompositionModel::PreviousEditPoint(int) const { NotAvailable(); }
int CompositionModel::NextEditPoint(int) const { NotAvailable(); }
int CompositionModel::TimeDisplayFormat() const { NotAvailable(); }
void CompositionModel::SetTimeDisplayFormat(int) { NotAvailable(); }
int CompositionModel::ObjectPlayheadTime(const qvtl::QvID&) const { NotAvailable(); }
common::TimelineModel::ObjectTimes CompositionModel::ObjectTimeRange(const qvtl::QvID&) const { NotAvailable(); }

} // namespace kesp::ui::composition
