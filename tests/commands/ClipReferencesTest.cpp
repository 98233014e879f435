// A clip's effects are re-hung on their sequence once the edit that moved the clip is over:
// each effect once, however many clips the edit moved, and never an effect or sequence that is
// gone by then.

#include "commands/ClipReferences.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kesp::ledra;
using kesp::ui::common::ClipReferences;

namespace {

const qvtl::QvID kBlur = qvtl::QvID::Generate();

struct Edit {
    std::shared_ptr<EditorSequence> sequence;
    std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
    std::vector<std::shared_ptr<EffectInstance>> effects;
};

/// `clipCount` clips on one track, each with two effects hung on no sequence yet.
Edit MakeEdit(int clipCount)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    Edit edit;
    edit.sequence = EditorSequence::Create(L"Edit", settings);
    auto media = MediaAsset::Create(L"/clips/beach.mov");
    media->SetMediaInfo(true, true, 320, 240, 25.0, 250);
    for (int i = 0; i < clipCount; ++i) {
        auto clip = AssetVisualObject::Create(media);
        clip->SetFrames(i * 10, i * 10 + 10);
        for (const wchar_t* name : {L"Blur", L"Glow"}) {
            auto effect = EffectInstance::Create(kBlur, EffectInstance::VisualEffect, 2, name);
            clip->Dazezov().PushBack(effect);
            edit.effects.push_back(effect);
        }
        edit.sequence->VideoTracks().front()->InsertObject(clip);
        // As an effect stands after a move, before it is hung on its sequence again.
        for (const auto& effect : clip->Dazezov())
            effect->SetParentTimelineID(qvtl::QvID::Null());
        edit.clips.push_back(clip);
    }
    return edit;
}

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(ClipReferencesReparenting, EveryEffectOfEveryRefreshedClipIsHungOnItsSequenceOnceTheEditIsOver)
{
    Edit edit = MakeEdit(50);
    // One clip at a time, as the clip commands do, then the rest in one call.
    for (int i = 0; i < 20; ++i)
        ClipReferences::RefreshLayerPickerReferences(edit.sequence, edit.clips[i], 1);
    ClipReferences::RefreshLayerPickerReferences(
        edit.sequence, std::vector<std::shared_ptr<AbstractSequenceObject>>(edit.clips.begin() + 20, edit.clips.end()),
        2);
    // Nothing changes inside the edit itself.
    for (const auto& effect : edit.effects)
        EXPECT_TRUE(effect->ParentTimelineID().IsNull());

    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(edit.effects.begin(), edit.effects.end(),
                           [&](const auto& effect) { return effect->ParentTimelineID() == edit.sequence->ID(); });
    }));
}

TEST(ClipReferencesReparenting, AnEffectOrSequenceGoneBeforeTheEditEndsIsPassedOver)
{
    Edit kept = MakeEdit(2);
    Edit dropped = MakeEdit(2);
    ClipReferences::RefreshLayerPickerReferences(dropped.sequence, dropped.clips, 1);
    ClipReferences::RefreshLayerPickerReferences(kept.sequence, kept.clips, 1);
    // The first clip's first effect goes with its clip; the other sequence goes entirely.
    const std::weak_ptr<EffectInstance> gone = kept.effects.front();
    kept.clips.front()->Dazezov().Clear();
    kept.effects.erase(kept.effects.begin(), kept.effects.begin() + 2);
    const std::weak_ptr<EditorSequence> goneSequence = dropped.sequence;
    const auto orphans = dropped.effects;
    dropped = Edit{};

    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(kept.effects.begin(), kept.effects.end(),
                           [&](const auto& effect) { return effect->ParentTimelineID() == kept.sequence->ID(); });
    }));
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(goneSequence.expired());
    for (const auto& effect : orphans)
        EXPECT_TRUE(effect->ParentTimelineID().IsNull());
}

} // namespace
