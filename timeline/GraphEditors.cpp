/*
 * Implements, for each value type, the reading of a component as a double and, where the type can
 * be edited, the writing back. Scalars ignore the component index and build a new value from the
 * graph value alone; points, vectors, scales, orientations and colours copy the old value and
 * replace one component, so the others survive. Flag editors reduce a value to 0 or 1 and inherit
 * the base class's write, which changes nothing. Reads go through boost::get, so a value of the
 * wrong alternative throws boost::bad_get.
 */
#include "timeline/GraphEditors.h"

#include <boost/variant/get.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

using ledra::PropertyValue;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;
using Matrix44 = qvtl::matl::QvMatrix<4, 4, float>;

// The length of the chosen list is also the editor's component count, so these lists decide how
// many curves are drawn as well as their colours.
const std::vector<QColor> kOne = {Qt::white};
const std::vector<QColor> kTwo = {Qt::red, Qt::green};
const std::vector<QColor> kThree = {Qt::red, Qt::green, Qt::blue};

// Being noreturn, it can end a switch or branch in a function that must return a value.
[[noreturn]] void OutOfRange() { throw std::runtime_error("component index out of range"); }

/// Component x, y or z of a two- or three-component value; the limit is the type's.
template <class T>
auto& Component(T& value, std::size_t component)
{
    // The check follows the type and not the number of curves: a 3D point drawn with two curves
    // still gives access to z at index 2. Returning a reference lets reading and writing share
    // this function.
    if constexpr (std::is_same_v<std::remove_const_t<T>, Point2> || std::is_same_v<std::remove_const_t<T>, Vector2>) {
        if (component > 1)
            OutOfRange();
        return component == 0 ? value.x : value.y;
    } else {
        if (component > 2)
            OutOfRange();
        return component == 0 ? value.x : component == 1 ? value.y : value.z;
    }
}

template <class T>
double ReadComponent(const PropertyValue& value, std::size_t component)
{
    return static_cast<double>(Component(boost::get<T>(value), component));
}

/// The value with one component replaced by the graph value, converted to the component's type.
template <class T>
PropertyValue WriteComponent(const PropertyValue& value, double graphValue, std::size_t component)
{
    // The edit is made on a copy, so the caller's value stays as it was.
    T changed = boost::get<T>(value);
    auto& target = Component(changed, component);
    target = static_cast<std::remove_reference_t<decltype(target)>>(graphValue);
    return changed;
}

} // namespace

Int32GraphEditor::Int32GraphEditor(bool valueEditable)
    : GraphEditor(kOne)
    , m_valueEditable(valueEditable)
{
}

double Int32GraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<int>(value);
}

PropertyValue Int32GraphEditor::WithComponentValue(const PropertyValue&, double graphValue, std::size_t) const
{
    // The cast also selects the variant's int alternative. 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int>(std::trunc(graphValue));
}

UInt32GraphEditor::UInt32GraphEditor()
    : GraphEditor(kOne)
{
}

double UInt32GraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<unsigned int>(value);
}

PropertyValue UInt32GraphEditor::WithComponentValue(const PropertyValue&, double graphValue, std::size_t) const
{
    // The detour through a signed 64-bit integer gives negative graph values a defined result:
    // -1.5 truncates to -1, whose low 32 bits are 4294967295.
    const auto wide = static_cast<std::int64_t>(std::trunc(graphValue));
    return static_cast<unsigned int>(static_cast<std::uint64_t>(wide) & 0xffffffffu);
}

template <class T>
NumberGraphEditor<T>::NumberGraphEditor()
    : GraphEditor(kOne)
{
}

template <class T>
double NumberGraphEditor<T>::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<T>(value);
}

template <class T>
PropertyValue NumberGraphEditor<T>::WithComponentValue(const PropertyValue&, double graphValue, std::size_t) const
{
    return static_cast<T>(graphValue);
}

// The member bodies are defined in this source file, so other sources can link only against the
// types instantiated here.
template class NumberGraphEditor<float>;
template class NumberGraphEditor<double>;

BooleanGraphEditor::BooleanGraphEditor(bool valueEditable)
    : GraphEditor(kOne)
    , m_valueEditable(valueEditable)
{
}

// The range is fixed so that a property that stays false or true still gets a graph of full height
// rather than an empty range.
GraphEditor::Range BooleanGraphEditor::RangeOfValue(const PropertyValue&) const { return {0.0, 1.0}; }

GraphEditor::Range BooleanGraphEditor::RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>&) const
{
    return {0.0, 1.0};
}

double BooleanGraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<bool>(value) ? 1.0 : 0.0;
}

PropertyValue BooleanGraphEditor::WithComponentValue(const PropertyValue&, double graphValue, std::size_t) const
{
    // Exactly 0.5 is still false.
    return graphValue > 0.5;
}

// 2D types take two colours whatever the argument, orientations take three, and only the remaining
// types follow threeComponents. The tests are made in that order.
template <class T>
ComponentGraphEditor<T>::ComponentGraphEditor(bool threeComponents)
    : GraphEditor(std::is_same_v<T, Point2> || std::is_same_v<T, Vector2>          ? kTwo
                      : std::is_same_v<T, ledra::Orientation3D> || threeComponents ? kThree
                                                                                   : kTwo)
{
}

template <class T>
double ComponentGraphEditor<T>::ComponentValue(const PropertyValue& value, std::size_t component) const
{
    return ReadComponent<T>(value, component);
}

template <class T>
PropertyValue ComponentGraphEditor<T>::WithComponentValue(const PropertyValue& value, double graphValue,
                                                          std::size_t component) const
{
    // A scale's components are doubles that hold float values.
    if constexpr (std::is_same_v<T, ledra::Scale3D>)
        graphValue = static_cast<float>(graphValue);
    return WriteComponent<T>(value, graphValue, component);
}

// A further component type needs its own line here, and also x, y and z members, since Component
// treats everything but the 2D types as having three.
template class ComponentGraphEditor<ledra::Scale3D>;
template class ComponentGraphEditor<ledra::Orientation3D>;
template class ComponentGraphEditor<Point2>;
template class ComponentGraphEditor<Point3>;
template class ComponentGraphEditor<Vector2>;
template class ComponentGraphEditor<Vector3>;

RGBA32GraphEditor::RGBA32GraphEditor()
    : GraphEditor(kThree)
{
}

double RGBA32GraphEditor::ComponentValue(const PropertyValue& value, std::size_t component) const
{
    const auto& color = boost::get<ledra::KespColor>(value);
    switch (component) {
    case 0: return color.R(false);
    case 1: return color.G(false);
    case 2: return color.B(false);
    default: OutOfRange();
    }
}

// The copied colour keeps its alpha, as only one of the three channels is set.
PropertyValue RGBA32GraphEditor::WithComponentValue(const PropertyValue& value, double graphValue,
                                                    std::size_t component) const
{
    ledra::KespColor color = boost::get<ledra::KespColor>(value);
    // The virtual conversion lets the 8-bit editor reuse this method: there a graph value of 51 is
    // stored as 51 / 255 = 0.2, while the float editor stores the graph value itself.
    const auto channel = static_cast<float>(GraphToValue(graphValue));
    switch (component) {
    case 0: color.SetR(channel, false); break;
    case 1: color.SetG(channel, false); break;
    case 2: color.SetB(channel, false); break;
    default: OutOfRange();
    }
    return color;
}

double RGBA8GraphEditor::ComponentValue(const PropertyValue& value, std::size_t component) const
{
    // std::round takes halves away from zero: 0.5 x 255 = 127.5 graphs as 128.
    return std::round(RGBA32GraphEditor::ComponentValue(value, component) * 255.0);
}

FlagGraphEditor::FlagGraphEditor()
    : GraphEditor(kOne)
{
}

// The bounds are not read, so flag types accept bounds of any alternative, and both possible
// heights of the line lie within the range.
GraphEditor::Range FlagGraphEditor::RangeOfBounds(const ledra::PropertyValueRange&) const { return {0.0, 1.0}; }

GraphEditor::Range FlagGraphEditor::RangeOfValue(const PropertyValue&) const { return {0.0, 1.0}; }

GraphEditor::Range FlagGraphEditor::RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>&) const
{
    return {0.0, 1.0};
}

double QvIDGraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<qvtl::QvID>(value).IsNull() ? 0.0 : 1.0;
}

double Matrix44GraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    const Matrix44& matrix = boost::get<Matrix44>(value);
    const Matrix44 identity = Matrix44::Identity();
    // The comparison is exact, with no tolerance: the first entry that differs at all makes the
    // result 1.
    for (int i = 0; i < 16; ++i) {
        if (matrix[i] != identity[i])
            return 1.0;
    }
    return 0.0;
}

double StringGraphEditor::ComponentValue(const PropertyValue& value, std::size_t) const
{
    return boost::get<std::wstring>(value).empty() ? 0.0 : 1.0;
}

// The value is not looked at, which makes this editor fit as the fallback for types without one of
// their own.
double CustomPropertyGraphEditor::ComponentValue(const PropertyValue&, std::size_t) const { return 0.0; }

} // namespace kesp::ui::common
