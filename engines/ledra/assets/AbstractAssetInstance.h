#pragma once

#include "qvtl/QvID.h"

namespace kesp::ledra {

/// One use of an asset by a layer or a clip. The asset lists its instances weakly;
/// the layer or clip owns them.
class AbstractAssetInstance {
public:
    virtual ~AbstractAssetInstance() = default;

    virtual qvtl::QvID ID() const = 0;
    virtual qvtl::QvID AssetID() const = 0;
    /// The composite shot or sequence that holds the instance.
    virtual qvtl::QvID ParentTimelineID() const = 0;
};

} // namespace kesp::ledra
