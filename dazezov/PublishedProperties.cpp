/*
 * Refreshes the published bit on inspector rows from a composition template.
 * MarkPublishedProperties walks an object and its sub-objects, builds a row key from each
 * identifier and property name, and asks IsPublished for the new state. The rows must already be
 * registered by key in the index, since a property without a row is passed over.
 */
#include "dazezov/PublishedProperties.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "dazezov/TreeItemIndex.h"
#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::dazezov {

namespace {

bool IsPublished(int kind, const boost::any& object, const std::string& key,
                 const ledra::CompositionTemplate& publishing)
{
    using namespace common;
    // Both range tests rely on related kinds lying next to each other in DataType. The kind must
    // also match what the object holds, because any_cast throws on any other type.
    if (kind >= TypeAssetLayer && kind <= TypeModel3DLayer) {
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
        return layer && publishing.IsPropertyPublished(ledra::CompositionTemplateProperty::ForLayer(*layer, key));
    }
    if (kind == TypeMask) {
        const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(object);
        return mask && publishing.IsPropertyPublished(ledra::CompositionTemplateProperty::ForMask(*mask, key));
    }
    if (kind >= TypeVisualEffect && kind <= TypeBehaviorEffect) {
        const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(object);
        return effect && publishing.IsPropertyPublished(ledra::CompositionTemplateProperty::ForEffect(*effect, key));
    }
    return false;
}

} // namespace

void MarkPublishedProperties(int kind, const boost::any& object, const ledra::CompositionTemplate& publishing,
                             const common::TreeItemIndex& rows)
{
    // The callback takes a non-const reference, so the walk gets a copy of the const argument. For
    // layers, masks and effects the copy still points at the same shared object.
    boost::any held = object;
    common::DataUtilities::ForEachChild(
        kind, held,
        [&](common::DataType childKind, boost::any& child, const std::shared_ptr<ledra::PropertyManager>& manager) {
            if (!manager)
                return;
            const qvtl::QvID id = common::DataUtilities::ObjectID(childKind, child);
            for (const std::string& name : manager->PropertyNames()) {
                const auto row = rows.FindByKey(common::TreeItem::MakePropertyKey(id, name));
                if (row)
                    row->SetStateFlags(common::TreeItem::StatePublished,
                                       IsPublished(childKind, child, name, publishing));
            }
        });
}

} // namespace kesp::ui::dazezov
