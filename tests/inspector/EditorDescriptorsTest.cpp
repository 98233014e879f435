// The editor descriptors: plain copyable records told apart by their exact type, their fields in
// declaration order, the constructors the row builders use, and the row heights they ask for.

#include "EditorTable.h"
#include "common/rows/EditorRowHeight.h"

#include <boost/any.hpp>
#include <boost/core/demangle.hpp>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace kesp::ui;
using kesp::ui::test::EditorTable;

namespace {

template <std::size_t... I>
std::vector<std::pair<std::string, boost::any>> Descriptors(std::index_sequence<I...>)
{
    return {{boost::core::demangle(typeid(typename std::tuple_element_t<I, EditorTable>::descriptor).name()),
             boost::any(typename std::tuple_element_t<I, EditorTable>::descriptor{})}...};
}

template <typename Entry>
constexpr bool IsPlainRecord()
{
    using D = typename Entry::descriptor;
    return std::is_copy_constructible_v<
               D> && std::is_copy_assignable_v<D> && std::is_default_constructible_v<D> && !std::is_polymorphic_v<D>;
}

template <std::size_t... I>
constexpr bool AllPlainRecords(std::index_sequence<I...>)
{
    return (IsPlainRecord<std::tuple_element_t<I, EditorTable>>() && ...);
}

constexpr auto Indexes = std::make_index_sequence<std::tuple_size_v<EditorTable>>();
static_assert(AllPlainRecords(Indexes), "descriptors are plain copyable records");

} // namespace

TEST(EditorDescriptors, EachKindIsItsOwnTypeInItsNamespace)
{
    const auto descriptors = Descriptors(Indexes);
    EXPECT_EQ(descriptors.size(), 36u);
    const std::set<std::string> kivoKinds{
        "Scale3DLinkedEditor", "ColorEditor",       "LineEditor",         "FilePathEditor",      "DirectoryPathEditor",
        "ButtonEditor",        "PlaceHolderEditor", "IntegerListEditor",  "CustomControlEditor", "PresetEditor",
        "BitRateEditor",       "DimensionsEditor",  "BooleanEditor",      "LabelEditor",         "MultiLineEditor",
        "OrientationEditor",   "Matrix4x4Editor",   "ColorChannelEditor", "CurvesEditor",        "FramerateEditor"};
    std::set<std::string> names;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const std::string& name = descriptors[i].first;
        SCOPED_TRACE(name);
        const std::string bare = name.substr(name.rfind("::") + 2);
        EXPECT_TRUE(names.insert(bare).second) << "one kind, one name";
        EXPECT_EQ(name, (kivoKinds.count(bare) ? "kesp::ui::kivo::" : "kesp::ui::common::") + bare);
        // A reader tests the exact type: no other kind matches the slot.
        for (std::size_t j = 0; j < descriptors.size(); ++j)
            EXPECT_EQ(descriptors[i].second.type() == descriptors[j].second.type(), i == j) << descriptors[j].first;
    }
}

TEST(EditorDescriptors, FieldsInDeclarationOrder)
{
    const common::IntegerEditor integer{-5, 5, -2, 2, QStringLiteral("x"), QStringLiteral("px"), true};
    EXPECT_EQ(integer.minimum, -5);
    EXPECT_EQ(integer.maximum, 5);
    EXPECT_EQ(integer.displayMinimum, -2);
    EXPECT_EQ(integer.displayMaximum, 2);
    EXPECT_EQ(integer.prefix, QStringLiteral("x"));
    EXPECT_EQ(integer.suffix, QStringLiteral("px")) << "stored without a space";
    EXPECT_TRUE(integer.showSlider);

    const common::FloatEditor full(0, 100, 10, 90, 2, QString(), QStringLiteral("%"), false);
    EXPECT_EQ(full.displayMinimum, 10.0f);
    EXPECT_EQ(full.displayMaximum, 90.0f);
    EXPECT_EQ(full.decimalPlaces, 2);
    EXPECT_FALSE(full.showSlider);
    const common::DoubleEditor real{-1.0, 1.0, -0.5, 0.5, 3, QString(), QString(), true};
    EXPECT_EQ(real.decimalPlaces, 3);

    const common::AngleEditor angle{-90, 90, true};
    EXPECT_TRUE(angle.showTurns);
    EXPECT_EQ(common::Point3DEditor{}.showZ, 0);
    const kivo::DimensionsEditor dimensions{16, 4096, 16, 2160, "width", "", "widthAndHeightAreLinked"};
    EXPECT_EQ(dimensions.maximumHeight, 2160);
    EXPECT_TRUE(dimensions.heightKey.empty());
    EXPECT_EQ(dimensions.linkedKey, "widthAndHeightAreLinked");
    const kivo::FilePathEditor path{1, QStringLiteral("*.png"), QStringLiteral("Image")};
    EXPECT_EQ(path.mode, 1);
    EXPECT_EQ(path.text, QStringLiteral("Image"));
    EXPECT_EQ(kivo::LineEditor{}.maximumLength, -1);
    EXPECT_TRUE(kivo::LineEditor{}.validatorPattern.isEmpty());

    // Copies are deep, except the motion path, which is shared.
    kivo::IntegerListEditor list{{{QStringLiteral("One"), 1}, {QStringLiteral("Two"), 2}}};
    boost::any slot = list;
    list.entries[0].text = QStringLiteral("changed");
    EXPECT_EQ(boost::any_cast<kivo::IntegerListEditor>(slot).entries[0].text, QStringLiteral("One"));
}

TEST(EditorDescriptors, BuilderConstructors)
{
    const common::FloatEditor slider(-10, 10, 1, QStringLiteral("p"), QStringLiteral("s"));
    EXPECT_EQ(slider.minimum, -10.0f);
    EXPECT_EQ(slider.maximum, 10.0f);
    EXPECT_EQ(slider.displayMinimum, -10.0f) << "display range equal to the range";
    EXPECT_EQ(slider.displayMaximum, 10.0f);
    EXPECT_EQ(slider.decimalPlaces, 1);
    EXPECT_EQ(slider.prefix, QStringLiteral("p"));
    EXPECT_EQ(slider.suffix, QStringLiteral("s"));
    EXPECT_TRUE(slider.showSlider);

    const common::LayerListEditor layers({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1});
    EXPECT_EQ(layers.layerTypes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(layers.dimensions, (std::set<int32_t>{0, 1}));
    EXPECT_FALSE(layers.onlyAfterGradeLayer || layers.excludeCompositeShotsAndDepthUsers || layers.exclude2DChildren);

    using S = common::SequenceObjectListEditor;
    const S visual(S::VisualClips{{0, 1, 2}});
    const S audio(S::AudioClips{{0}});
    const S tracks(S::Tracks{{1}});
    EXPECT_EQ(visual.visualClipKinds, (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(visual.audioClipKinds.empty() && visual.trackKinds.empty());
    EXPECT_EQ(audio.audioClipKinds, std::set<int32_t>{0});
    EXPECT_TRUE(audio.visualClipKinds.empty() && audio.trackKinds.empty());
    EXPECT_EQ(tracks.trackKinds, std::set<int32_t>{1});
    EXPECT_EQ(visual.options | audio.options | tracks.options, 0u);

    const kivo::FilePathEditor path;
    EXPECT_TRUE(path.filter.isEmpty() && path.text.isEmpty());
    const kivo::PresetEditor preset;
    EXPECT_TRUE(preset.saveKey.empty() && preset.deleteKey.empty());
    const kivo::CustomControlEditor custom;
    EXPECT_EQ(custom.sizeAspect, 1.0);
    EXPECT_EQ(custom.minimumSize, QSize(-1, -1));
    EXPECT_EQ(custom.preferredSize, QSize(-1, -1));
}

TEST(EditorRowHeight, FollowsTheDescriptorKind)
{
    auto custom = [](QSize minimum, QSize preferred) {
        kivo::CustomControlEditor editor;
        editor.minimumSize = minimum;
        editor.preferredSize = preferred;
        return editor;
    };
    struct Case {
        const char* name;
        boost::any descriptor;
        int normal;
        int large;
    };
    const std::vector<Case> cases{
        {"empty", boost::any(), 23, 23},
        {"float", common::FloatEditor{}, 23, 23},
        {"angle", common::AngleEditor{}, 51, 51},
        {"curves", kivo::CurvesEditor{}, 257, 513},
        {"wheels", common::ColorCorrectionWheelsEditor{}, 285, 285},
        {"histogram", common::HistogramEditor{}, 51, 51},
        {"custom", custom(QSize(100, 120), QSize(200, 300)), 121, 300},
        {"custom too tall", custom(QSize(100, 450), QSize(200, 900)), 400, 400},
        {"custom too small", custom(QSize(10, 5), QSize(10, 10)), 23, 23},
        {"custom without sizes", kivo::CustomControlEditor{}, 23, 23},
        {"boolean", kivo::BooleanEditor{}, 23, 23},
        {"not a descriptor", boost::any(42), 23, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(common::RowHeight(c.descriptor, false), c.normal);
        EXPECT_EQ(common::RowHeight(c.descriptor, true), c.large);
        EXPECT_EQ(timeline::EditorRowHeight(c.descriptor, true), c.large) << "the former name answers the same";
    }
}
