#pragma once

#include "common/TimelineModel.h"

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::composition {

/// The model of one composite shot (model kind 3), identified by the composite shot's
/// identifier. So far it answers the composite shot's settings; its playhead, in-out range,
/// edit points and time display are not available yet and throw std::logic_error.
class CompositionModel : public common::TimelineModel {
    Q_OBJECT

public:
    static std::shared_ptr<CompositionModel> Create(const std::shared_ptr<common::KespDocument>& document,
                                                    const std::shared_ptr<ledra::AbstractAsset>& asset);
    ~CompositionModel() override;

    qvtl::QvID ID() const override;
    std::shared_ptr<ledra::CompositionAsset> Composition() const;

    ledra::AudioVideoSettings Settings() const override;
    int PlayheadFrame() const override;
    void SetPlayheadFrame(int frame, bool fromPlayback) override;
    int InPoint() const override;
    void SetInPoint(int frame) override;
    int OutPoint() const override;
    void SetOutPoint(int frame) override;
    int PreviousEditPoint(int frame) const override;
    int NextEditPoint(int frame) const override;
    int TimeDisplayFormat() const override;
    void SetTimeDisplayFormat(int format) override;
    int ObjectPlayheadTime(const qvtl::QvID& id) const override;
    ObjectTimes ObjectTimeRange(const qvtl::QvID& id) const override;

private:
    CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                     const std::shared_ptr<ledra::AbstractAsset>& asset);
    [[noreturn]] static void NotAvailable();

    std::weak_ptr<ledra::AbstractAsset> m_asset;
    qvtl::QvID m_id;
};

} // namespace kesp::ui::composition
