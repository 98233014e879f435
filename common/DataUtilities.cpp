#include "common/DataUtilities.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::common {

namespace {

bool HasIdentifier(int type)
{
    switch (type) {
    case 1100: case 2203: case 2205:
    case 1200: case 1201: case 1202: case 1203: case 1204: case 1205: case 1206: case 1208:
    case 1400: case 1401: case 1402: case 1403: case 1404: case 1405: case 1406: case 1407: case 1408:
    case 1500: case 1501: case 1502: case 1503: case 1504: case 1505: case 1506: case 1507:
    case 1600: case 1602: case 1603: case 1604:
    case 1700: case 1701: case 1702: case 1703: case 1705: case 1706: case 1710: case 1711: case 1712:
    case 1800: case 1801: case 1802:
    case 1900: case 1901: case 1902: case 1903: case 1904: case 1905:
    case 2204: case 2300: case 2400: case 2401: case 2500: case 2501:
    case 2700: case 2702: case 3100: case 3150:
        return true;
    default:
        return false;
    }
}

/// The object held as its kind's declared type; boost::bad_any_cast for any other holder.
template <class T>
const std::shared_ptr<T>& Held(const boost::any& object)
{
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
    if (!held)
        throw boost::bad_any_cast();
    return *held;
}

template <class T>
qvtl::QvID IdOf(const boost::any& object)
{
    const std::shared_ptr<T>& held = Held<T>(object);
    return held ? qvtl::QvID(held->ID()) : qvtl::QvID::Null();
}

template <class T>
std::shared_ptr<ledra::PropertyManager> PropertiesOf(const boost::any& object)
{
    const std::shared_ptr<T>& held = Held<T>(object);
    return held ? held->Properties() : nullptr;
}

} // namespace

qvtl::QvID DataUtilities::ObjectID(int type, const boost::any& object)
{
    if (!HasIdentifier(type))
        return qvtl::QvID::Null();
    switch (type) {
    case 1100: return IdOf<ledra::Project>(object);
    case 1200: return IdOf<ledra::EditorSequence>(object);
    case 1201: case 1202: return IdOf<ledra::AbstractSequenceTrack>(object);
    case 1203: case 1204: case 1206: return IdOf<ledra::AbstractSequenceObject>(object);
    case 1205: return IdOf<ledra::Transition>(object);
    case 1400: case 1401: case 1402: case 1403: case 1404: case 1405: case 1406: case 1407: case 1408:
        return IdOf<ledra::AbstractAsset>(object);
    case 1500: case 1501: case 1502: case 1503: case 1504: case 1505: case 1506: case 1507:
        return IdOf<ledra::AbstractLayer>(object);
    case 1600: return IdOf<ledra::Mask>(object);
    case 1602: return IdOf<ledra::PathPoint>(object);
    case 1900: case 1901: case 1902: case 1903: case 1904: case 1905: return IdOf<ledra::EffectInstance>(object);
    case 2300: return IdOf<ledra::KeyFrame>(object);
    case 2400: return IdOf<ledra::Tracker>(object);
    case 2401: return IdOf<ledra::TrackingPoint>(object);
    case 2500: return IdOf<TreeItem>(object);
    default:
        // The classes of the remaining kinds are not in the data model yet, so no holder can
        // be of the declared type of its kind.
        throw boost::bad_any_cast();
    }
}

std::shared_ptr<ledra::PropertyManager> DataUtilities::PropertyManager(int type, const boost::any& object)
{
    switch (type) {
    case 1500: case 1501: case 1502: case 1503: case 1504: case 1505: case 1506: case 1507:
        return PropertiesOf<ledra::AbstractLayer>(object);
    case 1600: return PropertiesOf<ledra::Mask>(object);
    case 1602: return PropertiesOf<ledra::PathPoint>(object);
    case 1900: case 1901: case 1902: case 1903: case 1904: case 1905: return PropertiesOf<ledra::EffectInstance>(object);
    case 2401: return PropertiesOf<ledra::TrackingPoint>(object);
    case 1203: case 1204: case 1206: return PropertiesOf<ledra::AbstractSequenceObject>(object);
    case 1205: return PropertiesOf<ledra::Transition>(object);
    case 1201: case 1202: case 1603:
    case 1700: case 1701: case 1702: case 1703: case 1705: case 1706: case 1710: case 1711: case 1712:
    case 1800: case 1801: case 1802: case 2700: case 2702: case 3100: case 3150:
        // Objects with properties whose classes are not in the data model yet.
        throw boost::bad_any_cast();
    default:
        return nullptr;
    }
}

} // namespace kesp::ui::common
