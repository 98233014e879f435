// The value graph's editors by value type: components and colours, graph values both ways,
// ranges, stepping and editability, for every alternative of a property value.

#include "timeline/GraphEditor.h"
#include "timeline/GraphEditors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <typeinfo>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;
using Matrix44 = qvtl::matl::QvMatrix<4, 4, float>;

namespace {

// One property value together with all that its editor is expected to report. The number of
// colours doubles as the expected component count, so components needs at least as many entries.
struct EditorRow {
    const char* name;
    PropertyValue value;
    bool threeComponents;
    BPC depth;
    // A reference, because type_info cannot be copied. The objects that typeid refers to live
    // until the program ends, so it cannot dangle.
    const std::type_info& editor;
    std::vector<QColor> colours;
    std::vector<double> components; // ComponentValue of `value`, component by component
    bool editable;
    bool stepped;
    // May lie beyond the shown components: Scale3DTwo shows two of them, but its type has a third,
    // so its last index is 2.
    std::size_t lastIndex; // the type's last component index; 0 for the scalars
};

// A matrix that differs from the default one in a single element, which is enough for its editor
// to report 1 instead of 0.
Matrix44 Moved()
{
    Matrix44 matrix;
    matrix[12] = 5.0f;
    return matrix;
}

const QColor W = Qt::white, R = Qt::red, G = Qt::green, B = Qt::blue;
const BPC k8 = BPC_8BitInteger;
// The depth at which a colour gets the RGBA32GraphEditor with its unscaled components; with k8 it
// gets the RGBA8GraphEditor.
const BPC k32 = static_cast<BPC>(1002);

class GraphEditorByType : public ::testing::TestWithParam<EditorRow> { };

} // namespace

// Runs once for each row of the table below, so a failure names the alternative it belongs to.
TEST_P(GraphEditorByType, ComponentsColoursAndFlagsFollowTheValuesAlternative)
{
    const EditorRow& row = GetParam();
    // The last argument permits editing throughout. Rows that still expect editable to be false
    // thus show that the type itself refuses, as IDs, matrices, texts and custom properties do.
    const auto editor =
        GraphEditor::Create(row.value, PropertyValueRange(row.value, row.value), row.threeComponents, row.depth, true);
    ASSERT_TRUE(editor);
    EXPECT_EQ(typeid(*editor), row.editor);
    // An assertion, since the loop below uses the size of colours to index both the editor and the
    // row.
    ASSERT_EQ(editor->ComponentCount(), row.colours.size());
    for (std::size_t i = 0; i < row.colours.size(); ++i) {
        EXPECT_EQ(editor->ComponentColor(i), row.colours[i]) << i;
        // Colours at 8 bits are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives
        // 63.75 and so 64. At 32 bits the same colour keeps 0.5 and 0.25.
        EXPECT_DOUBLE_EQ(editor->ComponentValue(row.value, i), row.components[i]) << i;
    }
    EXPECT_EQ(editor->IsValueEditable(), row.editable);
    EXPECT_EQ(editor->IsStepped(), row.stepped);
    // The index is checked against the type and not against the components on show. For Scale3DTwo
    // index 2 is still accepted although only 0 and 1 are drawn, and index 3 throws for reading
    // and writing alike.
    if (row.colours.size() > 1) {
        EXPECT_NO_THROW(editor->ComponentValue(row.value, row.lastIndex)) << "the type's limit, not the count";
        EXPECT_THROW(editor->ComponentValue(row.value, row.lastIndex + 1), std::runtime_error);
        EXPECT_THROW(editor->WithComponentValue(row.value, 1.0, row.lastIndex + 1), std::runtime_error);
    } else {
        EXPECT_NO_THROW(editor->ComponentValue(row.value, 7)) << "scalars ignore the index";
    }
    // Writing to such a value hands it back unchanged and does not throw. Its range is 0 to 1,
    // matching the two values its graph can take, although the editor was created with the value
    // itself as both bounds.
    if (!row.editable) {
        EXPECT_TRUE(editor->WithComponentValue(row.value, 0.0, 0) == row.value) << "uneditable values stay";
        EXPECT_EQ(editor->ValueRange(), (GraphEditor::Range{0.0, 1.0}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SixteenAlternatives, GraphEditorByType,
    ::testing::Values(
        EditorRow{"Int", PropertyValue(-7), false, k8, typeid(Int32GraphEditor), {W}, {-7}, true, true, 0},
        EditorRow{"UInt", PropertyValue(7u), false, k8, typeid(UInt32GraphEditor), {W}, {7}, true, true, 0},
        EditorRow{"Float", PropertyValue(2.5f), false, k8, typeid(FloatGraphEditor), {W}, {2.5}, true, false, 0},
        EditorRow{"Double", PropertyValue(0.1), false, k8, typeid(DoubleGraphEditor), {W}, {0.1}, true, false, 0},
        EditorRow{"Bool", PropertyValue(true), false, k8, typeid(BooleanGraphEditor), {W}, {1}, true, true, 0},
        EditorRow{"Scale3DTwo",
                  PropertyValue(Scale3D(1, 2, 3)),
                  false,
                  k8,
                  typeid(Scale3DGraphEditor),
                  {R, G},
                  {1, 2},
                  true,
                  false,
                  2},
        EditorRow{"Scale3DThree",
                  PropertyValue(Scale3D(1, 2, 3)),
                  true,
                  k8,
                  typeid(Scale3DGraphEditor),
                  {R, G, B},
                  {1, 2, 3},
                  true,
                  false,
                  2},
        EditorRow{"Orientation",
                  PropertyValue(Orientation3D(4, 5, 6)),
                  false,
                  k8,
                  typeid(Orientation3DGraphEditor),
                  {R, G, B},
                  {4, 5, 6},
                  true,
                  false,
                  2},
        EditorRow{"Colour8",
                  PropertyValue(KespColor(0.5f, 0.25f, 1.0f, 0.3f, false)),
                  false,
                  k8,
                  typeid(RGBA8GraphEditor),
                  {R, G, B},
                  {128, 64, 255},
                  true,
                  true,
                  2},
        EditorRow{"Colour32",
                  PropertyValue(KespColor(0.5f, 0.25f, 1.0f, 0.3f, false)),
                  false,
                  k32,
                  typeid(RGBA32GraphEditor),
                  {R, G, B},
                  {0.5, 0.25, 1.0},
                  true,
                  false,
                  2},
        EditorRow{"Point2",
                  PropertyValue(Point2{1, 2}),
                  true,
                  k8,
                  typeid(Point2DGraphEditor),
                  {R, G},
                  {1, 2},
                  true,
                  false,
                  1},
        EditorRow{"Point3Two",
                  PropertyValue(Point3{1, 2, 3}),
                  false,
                  k8,
                  typeid(Point3DGraphEditor),
                  {R, G},
                  {1, 2},
                  true,
                  false,
                  2},
        EditorRow{"Vector2",
                  PropertyValue(Vector2{1, 2}),
                  false,
                  k8,
                  typeid(Vector2DGraphEditor),
                  {R, G},
                  {1, 2},
                  true,
                  false,
                  1},
        EditorRow{"Vector3Three",
                  PropertyValue(Vector3{1, 2, 3}),
                  true,
                  k8,
                  typeid(Vector3DGraphEditor),
                  {R, G, B},
                  {1, 2, 3},
                  true,
                  false,
                  2},
        EditorRow{
            "NullID", PropertyValue(qvtl::QvID::Null()), false, k8, typeid(QvIDGraphEditor), {W}, {0}, false, true, 0},
        EditorRow{"ID",
                  PropertyValue(qvtl::QvID::Generate()),
                  false,
                  k8,
                  typeid(QvIDGraphEditor),
                  {W},
                  {1},
                  false,
                  true,
                  0},
        EditorRow{
            "Identity", PropertyValue(Matrix44()), false, k8, typeid(Matrix44GraphEditor), {W}, {0}, false, true, 0},
        EditorRow{"Matrix", PropertyValue(Moved()), false, k8, typeid(Matrix44GraphEditor), {W}, {1}, false, true, 0},
        EditorRow{
            "Text", PropertyValue(std::wstring(L"a")), false, k8, typeid(StringGraphEditor), {W}, {1}, false, true, 0},
        EditorRow{
            "EmptyText", PropertyValue(std::wstring()), false, k8, typeid(StringGraphEditor), {W}, {0}, false, true, 0},
        EditorRow{"Custom",
                  PropertyValue(CustomProperty(L"t", L"d")),
                  false,
                  k8,
                  typeid(CustomPropertyGraphEditor),
                  {W},
                  {0},
                  false,
                  true,
                  0}),
    [](const ::testing::TestParamInfo<EditorRow>& info) { return std::string(info.param.name); });

TEST(GraphEditorTest, GraphValuesWrittenBackByType)
{
    struct Row {
        const char* what;
        PropertyValue value;
        double graphValue;
        std::size_t component;
        std::function<void(const PropertyValue&)> check;
    };
    // Integers are cut off towards zero, so -2.7 becomes -2 and not -3. An unsigned value wraps:
    // 4294967297 is 2^32 + 1 and leaves 1. A boolean turns true only above 0.5, so 0.5 itself is
    // still false.
    const std::vector<Row> rows = {
        {"int truncates", PropertyValue(0), -2.7, 0, [](const PropertyValue& v) { EXPECT_EQ(boost::get<int>(v), -2); }},
        {"uint truncates", PropertyValue(0u), 3.9, 0,
         [](const PropertyValue& v) { EXPECT_EQ(boost::get<unsigned int>(v), 3u); }},
        {"uint keeps the low 32 bits", PropertyValue(0u), 4294967297.0, 0,
         [](const PropertyValue& v) { EXPECT_EQ(boost::get<unsigned int>(v), 1u); }},
        {"bool at 0.5", PropertyValue(true), 0.5, 0, [](const PropertyValue& v) { EXPECT_FALSE(boost::get<bool>(v)); }},
        {"bool at 0.51", PropertyValue(false), 0.51, 0,
         [](const PropertyValue& v) { EXPECT_TRUE(boost::get<bool>(v)); }},
        {"scale at float precision", PropertyValue(Scale3D(1, 2, 3)), 0.1, 1,
         [](const PropertyValue& v) {
             const Scale3D& s = boost::get<Scale3D>(v);
             // The scale stores doubles, but the written number passes through a float first. It
             // therefore equals 0.1f widened to double, which is not the double 0.1.
             EXPECT_EQ(s.y, static_cast<double>(0.1f));
             EXPECT_NE(s.y, 0.1);
             EXPECT_EQ(s.x, 1.0);
             EXPECT_EQ(s.z, 3.0);
         }},
        {"8-bit green", PropertyValue(KespColor(0.5f, 0.25f, 1.0f, 0.3f, false)), 51, 1,
         [](const PropertyValue& v) {
             const KespColor& c = boost::get<KespColor>(v);
             // The graph value 51 is divided by 255 and gives 0.2. Only green changes; alpha,
             // which is no component of the graph, has to survive the write too.
             EXPECT_FLOAT_EQ(c.G(false), 0.2f);
             EXPECT_FLOAT_EQ(c.R(false), 0.5f);
             EXPECT_FLOAT_EQ(c.B(false), 1.0f);
             EXPECT_FLOAT_EQ(c.A(), 0.3f);
         }},
        {"vector z", PropertyValue(Vector3{1, 2, 3}), 9.5, 2,
         [](const PropertyValue& v) {
             EXPECT_EQ(boost::get<Vector3>(v), (Vector3{1, 2, 9.5f}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto editor =
            GraphEditor::Create(row.value, PropertyValueRange(row.value, row.value), true, BPC_8BitInteger, true);
        // The edited value is returned as a new one and row.value stays as it was, so the checks
        // can also compare the untouched components.
        row.check(editor->WithComponentValue(row.value, row.graphValue, row.component));
    }
}

// A number's range comes from the bounds it was created with, while the range of key frames is
// computed from their values and the tips of their handles.
TEST(GraphEditorTest, RangesTakeTheBoundsTheComponentsAndTheHandleTips)
{
    const auto number =
        GraphEditor::Create(PropertyValue(0.0f), PropertyValueRange(PropertyValue(-5.0f), PropertyValue(20.0f)), false,
                            BPC_8BitInteger, true);
    EXPECT_EQ(number->ValueRange(), (GraphEditor::Range{-5.0, 20.0}));

    const KeyFramePtr key = KeyFrame::Create(0, PropertyValue(10.0f), KeyFrame::TemporalManualBezier);
    // Handles are offsets from the key. Only the second number counts for the range: the tip lies
    // at 10 + 2 = 12, and the time offset of -3 plays no part.
    key->SetTemporalIncomingControlPoint({-3.0f, 2.0f});
    // Negative zero compares equal to zero, so this handle counts as unset.
    key->SetTemporalOutgoingControlPoint({0.0f, -0.0f});
    EXPECT_EQ(number->RangeOfKeyFrames({key}), (GraphEditor::Range{10.0, 12.0})) << "an unset handle adds nothing";
    key->SetTemporalOutgoingControlPoint({1.0f, -4.0f});
    // The outgoing tip now lies at 10 - 4 = 6 and lowers the bottom of the range, while the
    // incoming one still holds the top at 12.
    EXPECT_EQ(number->RangeOfKeyFrames({key}), (GraphEditor::Range{6.0, 12.0}));

    // Colour handles are in value units and reach the graph scaled by 255.
    const auto colour = GraphEditor::Create(PropertyValue(KespColor()), PropertyValueRange(KespColor(), KespColor()),
                                            false, BPC_8BitInteger, true);
    EXPECT_DOUBLE_EQ(colour->ValueToGraph(0.2), 51.0);
    EXPECT_DOUBLE_EQ(colour->GraphToValue(51.0), 0.2);
    const KeyFramePtr grey = KeyFrame::Create(0, PropertyValue(KespColor(0.2f, 0.4f, 0.6f, 1, false)), 1);
    grey->SetTemporalOutgoingControlPoint({1.0f, 0.1f});
    // The lowest component is 0.2 * 255 = 51. The highest is 0.6 * 255 = 153, and the handle of
    // 0.1 adds 25.5 to it, giving 178.5.
    const auto range = colour->RangeOfKeyFrames({grey});
    EXPECT_DOUBLE_EQ(range.first, 51.0);
    EXPECT_NEAR(range.second, 153.0 + 25.5, 1e-4) << "the float handle carries rounding below 1e-4";
    // Without handles the range runs from the smallest to the largest colour component. Alpha is
    // left out, or its 1 would raise the top to 255.
    EXPECT_EQ(colour->RangeOfValue(PropertyValue(KespColor(0.2f, 0.4f, 0.6f, 1, false))),
              (GraphEditor::Range{51.0, 153.0}));

    const auto flag = GraphEditor::Create(PropertyValue(false), {PropertyValue(false), PropertyValue(true)}, false,
                                          BPC_8BitInteger, false);
    // Booleans can be edited as a type, but the false passed as the last argument wins.
    EXPECT_FALSE(flag->IsValueEditable()) << "the row's choice is kept";
    // A boolean reports the full span from 0 to 1 even for a single value, so its graph does not
    // collapse to a range of no height.
    EXPECT_EQ(flag->RangeOfValue(PropertyValue(false)), (GraphEditor::Range{0.0, 1.0}));
    EXPECT_EQ(flag->RangeOfKeyFrames({KeyFrame::Create(0, PropertyValue(false), 1)}), (GraphEditor::Range{0.0, 1.0}));
    // The value range may be left empty. The same rule holds for an integer, which the table above
    // shows to be editable when the argument permits it.
    EXPECT_FALSE(GraphEditor::Create(PropertyValue(3), {}, false, BPC_8BitInteger, false)->IsValueEditable());
}
