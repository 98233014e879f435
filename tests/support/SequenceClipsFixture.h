#pragma once

// Clips of the editing sequence for the attribute tests: a video and an audio track of the
// project's sequence, each holding clips of one small plane.

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <memory>

namespace zdtest {

class SequenceClips {
public:
    using Point2 = qvtl::matl::QvPoint<2, float>;

    explicit SequenceClips(const std::shared_ptr<kesp::ledra::Project>& project)
        : m_plane(kesp::ledra::SolidAsset::Create(L"Plane", kesp::ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0))
        , m_video(kesp::ledra::VideoTrack::Create(L"V1"))
        , m_audio(kesp::ledra::AudioTrack::Create(L"A1"))
    {
        project->Assets().All().PushBack(m_plane);
        project->Sequence()->InsertVideoTrack(0, m_video);
        project->Sequence()->InsertAudioTrack(0, m_audio);
    }

    /// A visual clip of the plane over `start` to `end`.
    std::shared_ptr<kesp::ledra::AssetVisualObject> AddVisual(int start, int end)
    {
        auto clip = kesp::ledra::AssetVisualObject::Create(m_plane);
        clip->SetFrames(start, end);
        m_video->InsertObject(clip);
        return clip;
    }
    /// An audio clip over `start` to `end`.
    std::shared_ptr<kesp::ledra::AssetAudioObject> AddAudio(int start, int end)
    {
        auto clip = kesp::ledra::AssetAudioObject::Create(m_plane);
        clip->SetFrames(start, end);
        m_audio->InsertObject(clip);
        return clip;
    }
    /// Gives the visual clip a blur, a mask, opacity 50 % and a position moving over two
    /// keyframes (0 and 800 ms); returns the blur.
    static std::shared_ptr<kesp::ledra::EffectInstance> Dress(const std::shared_ptr<kesp::ledra::VisualObject>& clip,
                                                              const kesp::ledra::testkit::TestPluginManager& plugins)
    {
        using namespace kesp::ledra;
        auto blur = EffectInstance::Create(plugins, testkit::TestPluginManager::BlurID);
        blur->SetName(L"Blur");
        blur->SetParentID(clip->ID());
        clip->Dazezov().PushBack(blur);
        clip->Masks().PushBack(Mask::Create(clip->ID(), L"Mask"));
        clip->Properties()->SetStaticValue("opacity", 50.0f);
        clip->Properties()->KeyFrames("position").Add(KeyFrame::Create(0, Point2{0, 0}, 1));
        clip->Properties()->KeyFrames("position").Add(KeyFrame::Create(800, Point2{30, 0}, 1));
        return blur;
    }

private:
    std::shared_ptr<kesp::ledra::SolidAsset> m_plane;
    std::shared_ptr<kesp::ledra::VideoTrack> m_video;
    std::shared_ptr<kesp::ledra::AudioTrack> m_audio;
};

} // namespace zdtest
