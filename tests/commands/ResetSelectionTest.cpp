// "Reset Selection": everything below the selected rows back to its defaults in one step,
// particle parts of another type replaced by new parts of the default type.

#include "CommandFixture.h"

#include "commands/ResetSelection.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"

using namespace kesp::ui::common;
using namespace kesp;

namespace {

class ResetSelectionTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        auto system = pyxa::ParticleSystem::Create(L"System");
        texture = pyxa::ParticleTexture::Create();
        texture->SetFrameStrategy(pyxa::FrameStrategy::Create(1));
        system->SetTexture(texture);
        emitter->ParticleSystems().PushBack(system);
        effect->RootEmitterSystems().PushBack(emitter);
        force = pyxa::Force::Create(L"Force");
        force->SetShape(pyxa::ForceShape::Create(1));
        force->SetStrategy(pyxa::ForceStrategy::Create(0));
        effect->Forces().PushBack(force);
        deflector = pyxa::Deflector::Create(L"Deflector");
        deflector->SetShape(pyxa::DeflectorShape::Create(1));
        effect->Deflectors().PushBack(deflector);
        particles = ledra::Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 250);
        particles->SetParentComposition(composition->ID(),
                                        std::static_pointer_cast<ledra::LayerContainer>(composition));
        composition->Layers().PushBack(particles);
        model->Reset();
    }

    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    std::shared_ptr<pyxa::ParticleTexture> texture;
    std::shared_ptr<pyxa::Force> force;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::shared_ptr<ledra::Effect3DLayer> particles;
};

TEST_F(ResetSelectionTest, AnEmptySelectionLeavesNoEntry)
{
    ResetSelection::Reset(model);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(ResetSelectionTest, PartsOfAnotherTypeAreReplacedInOneStep)
{
    const auto frame = texture->FrameStrategy();
    const auto forceShape = force->Shape();
    const auto forceType = force->Strategy();
    const auto deflectorShape = deflector->Shape();
    Layer().SetStaticValue("opacity", ledra::PropertyValue(20.0f));
    Select({{TypeEffect3DLayer, {particles->ID()}}, {TypeAssetLayer, {layer->ID()}}});

    // The part rows are nested below their objects' rows, so resetting the layer reaches them.
    ResetSelection::Reset(model);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Reset Selection"));
    EXPECT_EQ(texture->FrameStrategy()->TypeCode(), 0);
    EXPECT_EQ(force->Shape()->TypeCode(), 0);
    EXPECT_EQ(deflector->Shape()->TypeCode(), 0);
    EXPECT_EQ(force->Strategy(), forceType) << "a force type already at the default stays";
    EXPECT_TRUE(Layer().IsDefault("opacity"));

    Stack().undo();
    EXPECT_EQ(texture->FrameStrategy(), frame);
    EXPECT_EQ(force->Shape(), forceShape);
    EXPECT_EQ(deflector->Shape(), deflectorShape);
}

// A selected object whose part rows the reset replaces: the reset walks the rows the object had
// when it began, each part once, and never the list its own commands are changing.
TEST_F(ResetSelectionTest, ResettingAnObjectWhosePartRowsItReplacesResetsEachPartOnce)
{
    force->SetStrategy(pyxa::ForceStrategy::Create(1));
    model->Reset();
    const auto forceShape = force->Shape();
    const auto forceType = force->Strategy();
    const auto before = model->Rows().FindByID(force->ID());
    ASSERT_TRUE(before);
    const std::size_t rows = before->Children().size();
    Select({{TypeForce, {force->ID()}}});

    ResetSelection::Reset(model);
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(Stack().command(0)->childCount(), 2) << "one command per part";
    EXPECT_EQ(force->Shape()->TypeCode(), 0);
    EXPECT_EQ(force->Strategy()->TypeCode(), 0);
    const auto after = model->Rows().FindByID(force->ID());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Children().size(), rows);

    Stack().undo();
    EXPECT_EQ(force->Shape(), forceShape);
    EXPECT_EQ(force->Strategy(), forceType);
}

} // namespace
