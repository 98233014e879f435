#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <vector>

namespace kesp::ledra {

class AbstractAsset;
class Project;

/// One use of an asset by a layer or a clip. The asset lists its instances weakly;
/// the layer or clip owns them.
class AbstractAssetInstance {
public:
    virtual ~AbstractAssetInstance() = default;

    virtual qvtl::QvID ID() const = 0;
    virtual qvtl::QvID AssetID() const = 0;
    /// The composite shot or sequence that holds the instance.
    virtual qvtl::QvID ParentTimelineID() const = 0;
    /// What uses the asset: 0 a visual clip, 1 an audio clip, 2 an asset layer, 3 a 3D model
    /// instance, 4 a 3D model animation instance.
    virtual int InstanceKind() const = 0;
    /// Further instances that come and go with this one: the animation instances of a 3D model
    /// instance, in list order. Empty for the other kinds.
    virtual std::vector<std::shared_ptr<AbstractAssetInstance>> DependentInstances() const { return {}; }

    /// Makes `instance` use `asset`. An instance listed by its present asset in `project` is
    /// taken off that list and listed by `asset` (once); one that is not listed (its clip is in
    /// no sequence) only changes its asset. std::invalid_argument "The instance and the asset
    /// are needed." for a null argument; std::logic_error "This instance cannot change its
    /// asset." for a kind that has no such change (only clips have one).
    static void ReplaceAsset(const Project& project, const std::shared_ptr<AbstractAssetInstance>& instance,
                             const std::shared_ptr<AbstractAsset>& asset);

protected:
    /// Names `asset` as the instance's asset; the lists are the caller's.
    virtual void UseAsset(const AbstractAsset& asset);
};

} // namespace kesp::ledra
