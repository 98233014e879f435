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

using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

class ShotDuplicatePickersTest : public zdtest::ToolsShotFixture { };

} // namespace

TEST_F(ShotDuplicatePickersTest, TheCopysParticlePickersNameTheCopysLayers)
{
    deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
    using Of = std::function<PropertyManagerPtr(const Effect3DLayer&)>;
    const auto particlesOf = [](const Effect3DLayer& shown) -> const pyxa::Particle3DEffect& {
        return static_cast<const pyxa::Particle3DEffect&>(*shown.Effect());
    };
    const auto root = [particlesOf](const Effect3DLayer& shown) {
        return particlesOf(shown).RootEmitterSystems().Front();
    };
    const auto mobileOf = [root](const Effect3DLayer& shown) { return root(shown)->FreeEmitterSystems().Front(); };
    struct Case {
        const char* holder;
        Of properties;
        const wchar_t* target; // the name of the picked layer
    };
    const Case cases[] = {
        {"an emitter attached to a layer", [root](auto& l) { return root(l)->Shape()->Properties(); }, L"Text"},
        {"a mobile emitter attached to a layer", [mobileOf](auto& l) { return mobileOf(l)->Shape()->Properties(); },
         L"Model"},
        {"a particle texture taken from a layer",
         [root](auto& l) { return root(l)->ParticleSystems().Front()->Texture()->Properties(); }, L"Text"},
        {"a mobile emitter's own texture", [mobileOf](auto& l) { return mobileOf(l)->Texture()->Properties(); },
         L"Model"},
        {"a mobile emitter's particle texture",
         [mobileOf](auto& l) { return mobileOf(l)->ParticleSystems().Front()->Texture()->Properties(); }, L"Text"},
        {"a layer deflector",
         [particlesOf](auto& l) { return particlesOf(l).Deflectors().Front()->Shape()->Properties(); }, L"Model"},
    };
    const auto byName = [](const CompositionAsset& composition, const wchar_t* name) {
        for (const LayerPtr& each : composition.Layers())
            if (each->Name() == name)
                return each;
        return LayerPtr();
    };
    const auto pick = [](const PropertyManagerPtr& properties) {
        return boost::get<qvtl::QvID>(properties->StaticValue("layerID"));
    };
    const auto& original = static_cast<const Effect3DLayer&>(*particleLayer);
    for (const Case& c : cases) {
        const PropertyManagerPtr properties = c.properties(original);
        ASSERT_TRUE(properties && properties->HasProperty("layerID")) << c.holder;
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
        EXPECT_NE(copied->ID(), byName(*shot, c.target)->ID()) << c.holder;
        EXPECT_EQ(pick(c.properties(*particlesCopy)), copied->ID()) << c.holder << " of the copy";
        EXPECT_EQ(pick(c.properties(original)), byName(*shot, c.target)->ID()) << c.holder << " of the original";
    }

    Stack().undo();
    EXPECT_FALSE(project->Assets().All().GetByID(copy->ID()));
    for (const Case& c : cases)
        EXPECT_EQ(pick(c.properties(original)), byName(*shot, c.target)->ID()) << c.holder << " after undo";
    Stack().redo();
    EXPECT_TRUE(project->Assets().All().GetByID(copy->ID()));
}
