// Replacing a particle texture's frame strategy: the very same objects come and go, with a
// remove and an insert message each way, and the new strategy's row keeps the old row's state.

#include "../commands/CommandFixture.h"

#include "commands/SetFrameStrategyCmd.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

using namespace kesp::ui::common;

namespace {

class SetFrameStrategy : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        using namespace kesp;
        auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        auto system = pyxa::ParticleSystem::Create(L"System");
        texture = pyxa::ParticleTexture::Create();
        system->SetTexture(texture);
        emitter->ParticleSystems().PushBack(system);
        effect->RootEmitterSystems().PushBack(emitter);
        auto particles = ledra::Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 250);
        particles->SetParentComposition(composition->ID(),
                                        std::static_pointer_cast<ledra::LayerContainer>(composition));
        composition->Layers().PushBack(particles);
        model->Reset();
        log.rowStates = true; // the hidden frame row is part of what is checked
        log.Take();
    }

    std::shared_ptr<kesp::pyxa::ParticleTexture> texture;
};

TEST_F(SetFrameStrategy, UndoPutsTheSameStrategyBack)
{
    const auto before = texture->FrameStrategy();
    ASSERT_TRUE(before);
    EXPECT_EQ(model->FrameStrategyByID(before->ID()), before);
    EXPECT_THROW(model->DirectionStrategyByID(before->ID()), boost::bad_any_cast);
    const auto replacement = kesp::pyxa::FrameStrategy::Create(before->TypeCode() == 0 ? 1 : 0);

    Push(new SetFrameStrategyCmd(model, texture, replacement));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Texture Frame"));
    EXPECT_EQ(texture->FrameStrategy(), replacement);
    // The new strategy's row is hidden as soon as it is cached (a built-in texture shows no
    // frame choice), and that is announced before the insert.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1711 0", "Field 2500 5601", "Insert 1711 0"}));
    Stack().undo();
    EXPECT_EQ(texture->FrameStrategy(), before);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1711 0", "Field 2500 5601", "Insert 1711 0"}));
    Stack().redo();
    EXPECT_EQ(texture->FrameStrategy(), replacement);
}

TEST_F(SetFrameStrategy, WithoutAModelOnlyTheStrategyChanges)
{
    const auto replacement = kesp::pyxa::FrameStrategy::Create(0);
    SetFrameStrategyCmd command(nullptr, texture, replacement);
    command.OnRedo();
    EXPECT_EQ(texture->FrameStrategy(), replacement);
    EXPECT_TRUE(log.Take().empty());
}

} // namespace
