/*
 * Picks the graph editor that fits a property value and supplies the behaviour the editors share.
 * Create builds the editor first and then asks it for its range, since the range depends on how
 * that type turns values into graph units. The range methods gather doubles through the virtual
 * ComponentValue and take the least and greatest. The conversions at the end are defaults for
 * types whose graph and value units are the same.
 */
#include "timeline/GraphEditor.h"

#include "timeline/GraphEditors.h"

#include <algorithm>

namespace kesp::ui::common {

namespace {

// A handle with only one coordinate set still counts; if just x is set, its tip lies at the key
// frame's own height and leaves the range as it was.
bool IsSet(const ledra::KeyFrame::TemporalControlPoint& point)
{
    // Plus and minus zero both count as unset.
    return point.x != 0.0f || point.y != 0.0f;
}

} // namespace

GraphEditor::GraphEditor(std::vector<QColor> components)
    : m_components(std::move(components))
{
}

GraphEditor::~GraphEditor() = default;

// The bounds must hold the same alternative as the value, because most editors read them with
// boost::get, which throws on another type.
std::shared_ptr<GraphEditor> GraphEditor::Create(const ledra::PropertyValue& value,
                                                 const ledra::PropertyValueRange& bounds, bool threeComponents,
                                                 ledra::BPC colorBitDepth, bool valueEditable)
{
    std::shared_ptr<GraphEditor> editor;
    switch (value.which()) {
    case ledra::PropertyValueType_Int: editor = std::make_shared<Int32GraphEditor>(valueEditable); break;
    case ledra::PropertyValueType_UnsignedInt: editor = std::make_shared<UInt32GraphEditor>(); break;
    case ledra::PropertyValueType_Float: editor = std::make_shared<FloatGraphEditor>(); break;
    case ledra::PropertyValueType_Double: editor = std::make_shared<DoubleGraphEditor>(); break;
    case ledra::PropertyValueType_Bool: editor = std::make_shared<BooleanGraphEditor>(valueEditable); break;
    case ledra::PropertyValueType_Scale3D: editor = std::make_shared<Scale3DGraphEditor>(threeComponents); break;
    // Orientations draw three curves whatever threeComponents says.
    case ledra::PropertyValueType_Orientation3D: editor = std::make_shared<Orientation3DGraphEditor>(true); break;
    case ledra::PropertyValueType_Color:
        if (colorBitDepth == ledra::BPC_8BitInteger)
            editor = std::make_shared<RGBA8GraphEditor>();
        else
            editor = std::make_shared<RGBA32GraphEditor>();
        break;
    case ledra::PropertyValueType_Point2: editor = std::make_shared<Point2DGraphEditor>(false); break;
    case ledra::PropertyValueType_Point3: editor = std::make_shared<Point3DGraphEditor>(threeComponents); break;
    case ledra::PropertyValueType_Vector2: editor = std::make_shared<Vector2DGraphEditor>(false); break;
    case ledra::PropertyValueType_Vector3: editor = std::make_shared<Vector3DGraphEditor>(threeComponents); break;
    case ledra::PropertyValueType_ID: editor = std::make_shared<QvIDGraphEditor>(); break;
    case ledra::PropertyValueType_Matrix: editor = std::make_shared<Matrix44GraphEditor>(); break;
    case ledra::PropertyValueType_String: editor = std::make_shared<StringGraphEditor>(); break;
    default: editor = std::make_shared<CustomPropertyGraphEditor>(); break;
    }
    // This needs the finished object: the call is virtual, so an 8-bit colour with bounds 0 and 1
    // per channel gets the range 0 to 255.
    const Range range = editor->RangeOfBounds(bounds);
    editor->SetValueRange(range.first, range.second);
    return editor;
}

// All components share one range: minimum (0, -5) and maximum (10, 20) give {-5, 20}. At least one
// component is needed, as the iterators are dereferenced untested.
GraphEditor::Range GraphEditor::RangeOfBounds(const ledra::PropertyValueRange& bounds) const
{
    std::vector<double> values;
    for (std::size_t i = 0; i < ComponentCount(); ++i) {
        values.push_back(ComponentValue(bounds.minimum, i));
        values.push_back(ComponentValue(bounds.maximum, i));
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}

GraphEditor::Range GraphEditor::RangeOfValue(const ledra::PropertyValue& value) const
{
    std::vector<double> values;
    for (std::size_t i = 0; i < ComponentCount(); ++i)
        values.push_back(ComponentValue(value, i));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}

GraphEditor::Range GraphEditor::RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames) const
{
    std::vector<double> values;
    for (const ledra::KeyFramePtr& keyFrame : keyFrames) {
        const auto& in = keyFrame->TemporalIncomingControlPoint();
        const auto& out = keyFrame->TemporalOutgoingControlPoint();
        for (std::size_t i = 0; i < ComponentCount(); ++i) {
            const double c = ComponentValue(keyFrame->Value(), i);
            values.push_back(c);
            // Handle heights are offsets from the key frame's value, in value units, so they are
            // converted before being added. On an 8-bit colour, a channel at 128 with a height of
            // 0.1 reaches 128 + 25.5 = 153.5.
            if (IsSet(in))
                values.push_back(c + ValueToGraph(in.y));
            if (IsSet(out))
                values.push_back(c + ValueToGraph(out.y));
        }
    }
    // Without key frames there is nothing to dereference, so the range collapses to zero.
    if (values.empty())
        return {0.0, 0.0};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}

// By default an edit leaves the value as it is; editors that can write a component override this.
ledra::PropertyValue GraphEditor::WithComponentValue(const ledra::PropertyValue& value, double, std::size_t) const
{
    return value;
}

double GraphEditor::GraphToValue(double graphValue) const { return graphValue; }

double GraphEditor::ValueToGraph(double value) const { return value; }

bool GraphEditor::IsValueEditable() const { return true; }

} // namespace kesp::ui::common
