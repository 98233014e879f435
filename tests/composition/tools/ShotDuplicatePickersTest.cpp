// Duplicating a composite shot in the bin: inside the copy, the pickers of a particle layer's
// emitters, textures and layer deflector name the copy's layers, the original keeps its own,
// and the whole copy is one undo step.

#include "ToolsShotFixture.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"

#include <boost/variant/get.hpp>

#include <functional>
#include <iterator>
#include <vector>

using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

class ShotDuplicatePickersTest : public zdtest::ToolsShotFixture { };

} // namespace

TEST_F(ShotDuplicatePickersTest, TheCopysParticlePickersNameTheCopysLayers)
{
    // ParticleLayerPickers ends with the deflector's shape, and the fixture gives its deflector no
    // layer shape. Without this line the last picker would have no "layerID" to set, and the
    // assertion in the first loop would stop the test.
    deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
    struct Case {
        const char* holder;
        std::function<PropertyManagerPtr(const Effect3DLayer&)> properties;
        const wchar_t* target; // the name of the picked layer
    };
    // The layer each of the particle layer's pickers is given, in their order.
    const wchar_t* const targets[] = {L"Text", L"Model", L"Text", L"Model", L"Text", L"Model"};
    const auto pickers = zdtest::ParticleLayerPickers();
    // Targets are matched to pickers by index, so a picker added to the list without a target
    // stops here instead of reading past the array.
    ASSERT_EQ(pickers.size(), std::size(targets));
    std::vector<Case> cases;
    for (std::size_t i = 0; i < pickers.size(); ++i)
        cases.push_back({pickers[i].holder, pickers[i].properties, targets[i]});
    // Layers are found by name because a copied layer keeps its name but not its ID. The first
    // match wins, and an unknown name gives a null pointer.
    const auto byName = [](const CompositionAsset& composition, const wchar_t* name) {
        for (const LayerPtr& each : composition.Layers())
            if (each->Name() == name)
                return each;
        return LayerPtr();
    };
    // boost::get by value throws when the variant holds another type, so a pick that is no longer
    // an ID fails the test rather than comparing as something else.
    const auto pick = [](const PropertyManagerPtr& properties) {
        return boost::get<qvtl::QvID>(properties->StaticValue("layerID"));
    };
    const auto& original = static_cast<const Effect3DLayer&>(*particleLayer);
    for (const Case& c : cases) {
        const PropertyManagerPtr properties = c.properties(original);
        ASSERT_TRUE(properties && properties->HasProperty("layerID")) << c.holder;
        // The picks are set before the stack index is read below, so the duplication alone
        // accounts for the one new entry.
        properties->SetStaticValue("layerID", PropertyValue(byName(*shot, c.target)->ID()));
    }

    const auto media = kesp::ui::media::MediaModel::Create(document);
    const int entries = Stack().index();
    const auto ids = kesp::ui::media::MediaCommon::DuplicateItems(media, {}, {shot});
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Stack().index(), entries + 1);
    const auto copy = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().All().GetByID(ids.front()));
    ASSERT_TRUE(copy);
    const auto particlesCopy = std::dynamic_pointer_cast<Effect3DLayer>(byName(*copy, L"Particles"));
    ASSERT_TRUE(particlesCopy);
    ASSERT_NE(particlesCopy, particleLayer);
    for (const Case& c : cases) {
        const LayerPtr copied = byName(*copy, c.target);
        ASSERT_TRUE(copied) << c.holder;
        // If both layers had the same ID, the next check would also pass for a pick that still
        // names the original's layer.
        EXPECT_NE(copied->ID(), byName(*shot, c.target)->ID()) << c.holder;
        EXPECT_EQ(pick(c.properties(*particlesCopy)), copied->ID()) << c.holder << " of the copy";
        EXPECT_EQ(pick(c.properties(original)), byName(*shot, c.target)->ID()) << c.holder << " of the original";
    }

    Stack().undo();
    // `copy` still owns the duplicated asset after the undo, so its ID can be used to ask the
    // project for it.
    EXPECT_FALSE(project->Assets().All().GetByID(copy->ID()));
    for (const Case& c : cases)
        EXPECT_EQ(pick(c.properties(original)), byName(*shot, c.target)->ID()) << c.holder << " after undo";
    Stack().redo();
    EXPECT_TRUE(project->Assets().All().GetByID(copy->ID()));
}
