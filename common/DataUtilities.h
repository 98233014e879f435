#pragma once

#include "common/DataType.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QString>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <typeinfo>

namespace kesp::ledra {
class PropertyManager;
}

namespace kesp::ui::common {

/// Stateless helpers that work on an object given as a kind code and a `boost::any` holding a
/// `std::shared_ptr` to the class declared for the kind (all assets as `AbstractAsset`, all layers
/// as `AbstractLayer`, clips as `AbstractSequenceObject`, effects as `EffectInstance`). A holder of
/// any other type, the most derived class included, throws `boost::bad_any_cast`.
/// Texts are translated in the context "DataUtilities".
class DataUtilities {
    Q_DECLARE_TR_FUNCTIONS(DataUtilities)

public:
    /// Visitor of ForEachChild: kind, object and the object's property manager (empty when the kind has none).
    using ChildVisitor =
        std::function<void(DataType, boost::any&, const std::shared_ptr<kesp::ledra::PropertyManager>&)>;

    /// The translated display name of a kind; std::invalid_argument "Unknown object type" for a
    /// code without one.
    static QString TypeName(int type);

    /// Kind of an asset type (0-5); std::invalid_argument "Unknown asset type" otherwise.
    static DataType AssetDataType(int assetType);
    /// Kind of a layer type (0-7, 1500 plus the type); std::invalid_argument "Unknown layer type" otherwise.
    static DataType LayerDataType(int layerType);
    /// Kind of a clip kind (0 visual, 1 audio); std::invalid_argument "Unknown object type" otherwise.
    static DataType ClipDataType(int clipKind);
    /// Kind of a plug-in type (0-5); std::invalid_argument "Unknown plugin type" otherwise.
    static DataType PluginDataType(int pluginType);

    /// The identifier of the object; the null identifier for kinds without one (the any is then
    /// not looked at).
    static qvtl::QvID ObjectID(int type, const boost::any& object);
    /// The manager of the object's animatable properties (shared), or an empty pointer for kinds
    /// without one (the any is then not looked at).
    static std::shared_ptr<kesp::ledra::PropertyManager> PropertyManager(int type, const boost::any& object);

    /// A copy of the current value of a field, in the field's own value type.
    /// std::invalid_argument "Unknown object type or field" for a kind or field without a row.
    static boost::any GetField(int type, const boost::any& object, int field);
    /// Stores a value held in exactly the field's value type and returns the change's translated
    /// text. std::invalid_argument "Unknown object type" for a kind or field without a writable
    /// row; boost::bad_any_cast for a value of another type, the object left unchanged.
    static QString SetField(int type, const boost::any& object, int field, const boost::any& value);

    /// The value converted to the alternative whose type is `wanted`: the same alternative is
    /// copied; numbers convert among int, unsigned int, float and double; 2- and 3-component
    /// points (and vectors) into one another. Anything else throws std::logic_error "invalid conversion".
    static kesp::ledra::PropertyValue ConvertValue(const kesp::ledra::PropertyValue& value,
                                                   const std::type_info& wanted);
    /// The property value of the held type (alternatives 0 to 14); std::runtime_error
    /// "unsupported type" for an empty any or any other type.
    static kesp::ledra::PropertyValue AnyToValue(const boost::any& value);
    /// An any holding the current alternative's value in its own type.
    static boost::any ValueToAny(const kesp::ledra::PropertyValue& value);

    /// Visits the object (when its kind is reported) and then everything below it, depth first.
    /// The visitor must not change the lists that are being walked.
    static void ForEachChild(int type, boost::any& object, const ChildVisitor& visitor);
};

} // namespace kesp::ui::common
