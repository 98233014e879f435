#pragma once

// The project the sequence benchmarks build on: one solid plane, the sequence's video and audio
// tracks, clips of the plane placed on them, and the document and sequence model over it all.

#include "common/AssetUtilities.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"

#include <cstddef>
#include <memory>

namespace zdbench {

struct SequenceBenchProject {
    /// A 25 fps project of `frames` frames holding the solid asset "Plane", its sequence grown
    /// to `videoTracks` video and `audioTracks` audio tracks (new ones go on top).
    SequenceBenchProject(int frames, std::size_t videoTracks, std::size_t audioTracks)
    {
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(frames);
        project = kesp::ledra::Project::Create(settings);
        plane = kesp::ledra::SolidAsset::Create(L"Plane", kesp::ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        while (sequence->VideoTracks().size() < videoTracks)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), kesp::ledra::VideoTrack::Create(L"Video"));
        while (sequence->AudioTracks().size() < audioTracks)
            sequence->InsertAudioTrack(sequence->AudioTracks().size(), kesp::ledra::AudioTrack::Create(L"Audio"));
    }

    /// A clip of the plane on the frames `first` to `last`, in no track yet.
    template <class Clip>
    std::shared_ptr<Clip> MakeClip(int first, int last) const
    {
        auto clip = Clip::Create(plane);
        clip->SetFrames(first, last);
        return clip;
    }

    /// Puts `clip` in `track`; listed among the plane's instances when `listed`.
    void Place(kesp::ledra::AbstractSequenceTrack& track, const kesp::ledra::SequenceObjectPtr& clip, bool listed) const
    {
        track.InsertObject(clip);
        if (listed)
            kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    }

    /// Makes the document and the sequence model over the project as it now stands.
    void Open()
    {
        document = std::make_shared<kesp::ui::common::KespDocument>();
        document->SetProject(project);
        model = kesp::ui::sequence::SequenceModel::Create(document);
    }

    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::SolidAsset> plane;
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> model;
};

} // namespace zdbench
