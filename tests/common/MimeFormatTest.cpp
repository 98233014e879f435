// The versioned format names of the editor's clipboard and drag payloads.

#include "common/MimeFormat.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kesp::ui::common;

namespace {

class MimeFormatTest : public ::testing::Test {
protected:
    void TearDown() override { QCoreApplication::setApplicationVersion(saved); }

    const QString saved = QCoreApplication::applicationVersion();
};

} // namespace

TEST_F(MimeFormatTest, EveryNameIsItsKindFollowedByTheVersionReadAtTheCall)
{
    const std::vector<std::pair<std::function<QString()>, QString>> formats = {
        {MimeFormat::SequenceObject, "application/kesp-sequence-object-"},
        {MimeFormat::SequenceVisualEffectInstance, "application/kesp-sequence-visual-effect-instance-"},
        {MimeFormat::SequenceBehaviorEffectInstance, "application/kesp-sequence-behavior-effect-instance-"},
        {MimeFormat::SequenceAudioEffectInstance, "application/kesp-sequence-audio-effect-instance-"},
        {MimeFormat::AudioPresetCompOnly, "application/kesp-effects-resource-audiopreset-componly-"},
        {MimeFormat::VisualEffectInstance, "application/kesp-composition-visual-effect-instance-"},
        {MimeFormat::AudioEffectInstance, "application/kesp-composition-audio-effect-instance-"},
        {MimeFormat::GeometryInstance, "application/kesp-composition-geometry-instance-"},
        {MimeFormat::BehaviorInstance, "application/kesp-composition-behavior-instance-"},
        {MimeFormat::Mask, "application/kesp-mask-"},
        {MimeFormat::RootEmitterSystem, "application/kesp-composition-root-emitter-system-"},
        {MimeFormat::ParticleSystem, "application/kesp-composition-particle-system-"},
        {MimeFormat::FreeEmitterSystem, "application/kesp-composition-free-emitter-system-"},
        {MimeFormat::ModelInstance, "application/kesp-composition-model-instance-"},
        {MimeFormat::ModelAnimationInstance, "application/kesp-composition-model-animation-instance-"},
        {MimeFormat::SingleLayer, "application/kesp-composition-single-layer-"},
        {MimeFormat::Tracker, "application/kesp-composition-tracker-"},
        {MimeFormat::EffectPluginId, "application/kesp-effect-plugin-id-"},
        {MimeFormat::MaskMotionPath, "application/kesp-mask-motion-path"},
        {MimeFormat::CurveMotionPath, "application/kesp-curve-motion-path"},
        {MimeFormat::PropertyManager, "application/kesp-property-manager"},
    };
    QCoreApplication::setApplicationVersion(QStringLiteral("zavora-effects"));
    EXPECT_EQ(MimeFormat::Mask(), QStringLiteral("application/kesp-mask-zavora-effects"));
    QStringList seen;
    for (const auto& [format, prefix] : formats) {
        EXPECT_EQ(format(), prefix + "zavora-effects");
        seen << format();
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    EXPECT_EQ(MimeFormat::EffectPluginId(), QStringLiteral("application/kesp-effect-plugin-id-1.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("zavora-effects"));
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 21);

    // A changed version changes every name at once: nothing is cached.
    QCoreApplication::setApplicationVersion(QStringLiteral("6.1.0.7"));
    for (const auto& [format, prefix] : formats)
        EXPECT_EQ(format(), prefix + "6.1.0.7");
}
