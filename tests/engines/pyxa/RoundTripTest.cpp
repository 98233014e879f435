/*
 * Writes objects to XML, reads them back, writes them again and expects the same text. The table
 * in Cases pairs a function that writes a populated object with one that rereads the text, and one
 * parameterised test runs each pair. Equal texts cannot reveal a value that the writer leaves out,
 * as it would be missing from both. The last test therefore compares the read effect with the
 * original's values and checks the parent links.
 */
#include "PyxaTestObjects.h"

#include "engines/pyxa/core/EffectGUID.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace pyxatest;

namespace {

/// One class: the text of a populated object, and the text after reading that text back.
struct RoundTripCase {
    const char* name;
    std::function<QString()> write;
    std::function<QString(const QString&)> reread;
};

// `Class` may be a base such as Abstract3DEffect. Its CreateFromXml then has to choose the
// concrete effect from the text, or the second text would differ.
template <typename Class>
std::function<QString(const QString&)> Reread()
{
    return [](const QString& text) { return SerializedText(*Class::CreateFromXml(Parse(text))); };
}

// Creates the types 0 to typeCount - 1. An XML document has a single root element, so the texts
// are joined with a separator line and parsed one by one later.
template <typename Part>
std::function<QString()> AllTypes(int typeCount)
{
    // Every type of the part, one after the other, in one text.
    return [typeCount] {
        QString text;
        for (int type = 0; type < typeCount; ++type)
            text += SerializedText(*Part::Create(type)) + QStringLiteral("\n--\n");
        return text;
    };
}

// Splits at the separator AllTypes writes. "A\n--\nB\n--\n" gives A, B and an empty tail, which
// SkipEmptyParts drops. The separator is put back after each part, so the result can be compared
// with the whole input.
template <typename Part>
std::function<QString(const QString&)> RereadAllTypes()
{
    return [](const QString& text) {
        QString out;
        for (const QString& part : text.split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts))
            out += SerializedText(*Part::CreateFromXml(Parse(part))) + QStringLiteral("\n--\n");
        return out;
    };
}

const std::vector<RoundTripCase>& Cases()
{
    // Built at the first call, which comes while the tests are being registered. The type counts
    // are written by hand: a new type of a part is covered only once its number here is raised.
    static const std::vector<RoundTripCase> cases = {
        {"EmitterShape", AllTypes<EmitterShape>(6), RereadAllTypes<EmitterShape>()},
        {"DeflectorShape", AllTypes<DeflectorShape>(2), RereadAllTypes<DeflectorShape>()},
        {"ForceShape", AllTypes<ForceShape>(2), RereadAllTypes<ForceShape>()},
        {"DirectionStrategy", AllTypes<DirectionStrategy>(6), RereadAllTypes<DirectionStrategy>()},
        {"FrameStrategy", AllTypes<FrameStrategy>(3), RereadAllTypes<FrameStrategy>()},
        {"ForceStrategy", AllTypes<ForceStrategy>(4), RereadAllTypes<ForceStrategy>()},
        {"ParticleTexture",
         [] {
             // A layer as source needs a layer identifier with it, so both properties are set to
             // cover an int and an identifier.
             auto texture = ParticleTexture::Create();
             texture->Properties()->SetStaticValue("source", int(TextureSourceLayer));
             texture->Properties()->SetStaticValue("layerID", qvtl::QvID());
             return SerializedText(*texture);
         },
         Reread<ParticleTexture>()},
        {"ParticleSystem", [] { return SerializedText(*BusySystem(L"Sparks \u2728")); }, Reread<ParticleSystem>()},
        {"FreeEmitterSystem", [] { return SerializedText(*BusyEmitter()->FreeEmitterSystems().Front()); },
         Reread<FreeEmitterSystem>()},
        {"RootEmitterSystem", [] { return SerializedText(*BusyEmitter()); }, Reread<RootEmitterSystem>()},
        {"Deflector", [] { return SerializedText(*BusyEffect()->Deflectors().Front()); }, Reread<Deflector>()},
        {"Force", [] { return SerializedText(*BusyEffect()->Forces().Front()); }, Reread<Force>()},
        {"Particle3DEffect", [] { return SerializedText(*BusyEffect()); }, Reread<kesp::ledra::Abstract3DEffect>()},
        {"MuzzleFlash3DEffect",
         [] {
             auto effect = MuzzleFlash3DEffect::Create();
             // The flare count is unsigned and the texture index an int, so both kinds of number
             // pass through the text.
             effect->Properties()->SetStaticValue("sideNumberOfFlares", 7u);
             effect->Texture()->Properties()->SetStaticValue("installerIndex", 3);
             return SerializedText(*effect);
         },
         Reread<kesp::ledra::Abstract3DEffect>()},
        {"Builtin3DEffect",
         [] {
             QString text;
             // Also a list by hand: another built-in effect is tested only when its identifier is
             // added. The texts are joined with the separator that RereadAllTypes expects.
             for (const qvtl::QvID& type :
                  {EffectGUID::Smoke3DEffect, EffectGUID::Bonfire3DEffect, EffectGUID::FlameExplosion3DEffect,
                   EffectGUID::SciFiShockwave3DEffect, EffectGUID::FallingDebris3DEffect, EffectGUID::Sparks3DEffect,
                   EffectGUID::FluffyCloud3DEffect, EffectGUID::StormCloud3DEffect, EffectGUID::Rain3DEffect,
                   EffectGUID::MissileSmoke3DEffect})
                 text += SerializedText(*EffectTypes::Create(type, L"Built-in")) + QStringLiteral("\n--\n");
             return text;
         },
         RereadAllTypes<kesp::ledra::Abstract3DEffect>()},
    };
    return cases;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> { };

TEST_P(RoundTripTest, ReadingWhatWasWrittenWritesTheSameText)
{
    const QString first = GetParam().write();
    // Two empty texts would be equal, so a writer that gives nothing has to fail here.
    ASSERT_FALSE(first.isEmpty());
    const QString second = GetParam().reread(first);
    // As std::string, gtest prints the texts readably and shows where they differ.
    EXPECT_EQ(first.toStdString(), second.toStdString());
}

INSTANTIATE_TEST_SUITE_P(EveryClass, RoundTripTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RoundTripTest, ReadingKeepsStructureValuesAndHolders)
{
    // Kept in a variable, since the identifier read back from the mobile emitter's shape is
    // compared with it below.
    const qvtl::QvID layer;
    const auto effect = BusyEffect(layer);
    // Read through the base class, as a caller does who does not know the effect's kind. The cast
    // gives null for any other class, and the assertion below stops the test before the pointer is
    // used.
    const auto read = std::dynamic_pointer_cast<Particle3DEffect>(
        kesp::ledra::Abstract3DEffect::CreateFromXml(Parse(SerializedText(*effect))));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ID(), effect->ID());
    // The counts are fatal assertions because the lines after them take elements from these lists.
    ASSERT_EQ(read->RootEmitterSystems().Count(), 2u);
    const auto& emitter = read->RootEmitterSystems().Front();
    EXPECT_EQ(emitter->Name(), L"Emitter \u00e9");
    EXPECT_EQ(emitter->Shape()->Type(), EmitterShapeSphere);
    EXPECT_EQ(emitter->DirectionStrategy()->Type(), DirectionTarget);
    ASSERT_EQ(emitter->ParticleSystems().Count(), 2u);
    EXPECT_EQ(emitter->ParticleSystems()[1]->Name(), L"Smoke");
    const auto& system = emitter->ParticleSystems().Front();
    EXPECT_EQ(system->Properties()->KeyFrames("scaleOverlife").Count(), 2);
    EXPECT_EQ(system->Color().ColorType(), ColorSettings::Gradient);
    EXPECT_EQ(system->Color().AlphaMix(), ColorSettings::MixLastKeyFrame);
    EXPECT_EQ(system->Color().ColorLoops(), 3u);
    EXPECT_EQ(system->Texture()->FrameStrategy()->Type(), FrameAnimated);
    const auto& mobile = emitter->FreeEmitterSystems().Front();
    EXPECT_EQ(boost::get<qvtl::QvID>(mobile->Shape()->Properties()->StaticValue("layerID")), layer);
    EXPECT_EQ(read->Forces().Front()->Strategy()->Type(), ForceTurbulence);
    EXPECT_EQ(read->Deflectors().Front()->Shape()->Type(), DeflectorShapeLayer);

    // Every part names its holder.
    for (const Node& node : Collect(*read)) {
        // The effect is left out, as Collect records a null parent for it.
        if (node.id != read->ID()) {
            EXPECT_FALSE(node.parent.IsNull());
        }
    }
    // The loop shows only that some parent is set. These lines check that it is the right one at
    // several levels: texture to system, system to emitter, emitter to effect.
    EXPECT_EQ(system->ParentID(), emitter->ID());
    EXPECT_EQ(system->Texture()->ParentID(), system->ID());
    EXPECT_EQ(mobile->ParentID(), emitter->ID());
    EXPECT_EQ(emitter->ParentID(), read->ID());
    EXPECT_EQ(read->Forces().Front()->Shape()->ParentID(), read->Forces().Front()->ID());
}

} // namespace
