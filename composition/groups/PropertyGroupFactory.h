#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ledra {
class AssetList;
}

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::composition {

/// Builds the property-tree rows of one object of a composite shot, by the object's kind: layers,
/// masks and effect instances through common::CompositionFactory, tracking points through
/// common::TrackingPointFactory, the parts of 3D models through common::Model3DFactory, and the
/// particle parts, trackers and other objects here (one property row per property, below the
/// object's container groups). Texture rows are built under their owners (particle systems,
/// mobile emitters, muzzle flashes). Nothing is registered or inserted: the composition model
/// does that.
class PropertyGroupFactory {
public:
    /// Item flags of an object row, and of a row that sits directly under its owner's row.
    static constexpr int ObjectRowFlags = 4099;
    static constexpr int OwnedRowFlags = 4115;

    /// The row of the object of `kind` held in `object` (the holder type the kind declares),
    /// with its groups and property rows; boost::bad_any_cast for another holder.
    static std::shared_ptr<common::TreeItem> CreateItem(int kind, const boost::any& object);
    /// The same; a layer's row also gets the field rows whose states follow its settings
    /// ("Use Proxy" for a media asset's layer and "Promote Lights" for a composite shot's, found
    /// in `assets`, which may be null).
    static std::shared_ptr<common::TreeItem> CreateItem(int kind, const boost::any& object,
                                                        const ledra::AssetList* assets);
    /// The key of an owner's group row: the owner's identifier text followed by the group name.
    static std::string GroupKey(const qvtl::QvID& owner, const char* group);
};

} // namespace kesp::ui::composition
