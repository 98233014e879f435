#include "common/DataUtilities.h"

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

} // namespace

qvtl::QvID DataUtilities::ObjectID(int type, const boost::any& object)
{
    if (!HasIdentifier(type))
        return qvtl::QvID::Null();
    // The object classes of these kinds come with the data model; until their accessors are
    // wired in here, no holder is of the declared type of its kind.
    throw boost::bad_any_cast();
}

} // namespace kesp::ui::common
