#pragma once

// A project with an editing sequence and a sequence model over it, and a recorder of the
// model's messages as short texts: "I1203:0" (insert, kind, index), "R1205:0" (remove),
// "F1200:1214" (field change, kind, field), "S" (selection).

#include "common/AssetUtilities.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

namespace zdtest {

class SequenceMessages : public kesp::ui::common::CommonModel::Observer {
public:
    using kesp::ui::common::CommonModel::Observer::SetObservedModel;
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        using namespace kesp::ui::common;
        if (const auto* insert = dynamic_cast<const InsertMsg*>(&message))
            texts.push_back("I" + std::to_string(insert->type) + ":" + std::to_string(insert->index));
        else if (const auto* remove = dynamic_cast<const RemoveMsg*>(&message))
            texts.push_back("R" + std::to_string(remove->type) + ":" + std::to_string(remove->index));
        else if (const auto* field = dynamic_cast<const FieldChangeMsg*>(&message)) {
            if (field->type != 2500)
                texts.push_back("F" + std::to_string(field->type) + ":" + std::to_string(field->field));
            if (field->field == 9101)
                viewerData.push_back(field->object);
            if (field->field == 9100 && field->object.type() == typeid(int))
                viewerModes.push_back(boost::any_cast<int>(field->object));
        } else if (const auto* selection = dynamic_cast<const SelectionChangedMsg*>(&message)) {
            texts.push_back("S");
            lastSelection = selection->selection;
        }
    }
    /// The texts that start with `prefix`, in order.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> kept;
        for (const auto& text : texts)
            if (text.rfind(prefix, 0) == 0)
                kept.push_back(text);
        return kept;
    }
    std::vector<std::string> texts;
    /// The values of the editing-viewer data messages, in order.
    std::vector<boost::any> viewerData;
    /// The viewer modes switched to (field 9100: 1000 normal, 1001 editing view), in order.
    std::vector<int> viewerModes;
    QHash<int, QList<qvtl::QvID>> lastSelection;
};

class SequenceModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = kesp::ledra::Project::Create(settings);
        document = std::make_shared<kesp::ui::common::KespDocument>();
        document->SetProject(project);
        model = kesp::ui::sequence::SequenceModel::Create(document);
    }

    void Record() { messages.SetObservedModel(model); }

    using ClipPtr = std::shared_ptr<kesp::ledra::AbstractSequenceObject>;

    const std::shared_ptr<kesp::ledra::VideoTrack>& Video(std::size_t index) const
    {
        return project->Sequence()->VideoTracks().at(index);
    }
    const std::shared_ptr<kesp::ledra::AudioTrack>& Audio(std::size_t index) const
    {
        return project->Sequence()->AudioTracks().at(index);
    }
    /// A clip of the plane from `start` to `end` on the track, its instance filed in the project.
    template <class Object = kesp::ledra::AssetVisualObject, class Track>
    ClipPtr Add(const std::shared_ptr<Track>& track, int start, int end)
    {
        auto clip = Object::Create(plane);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    static void Link(const ClipPtr& visual, const ClipPtr& audio)
    {
        visual->SetLinkedObjectID(audio->ID());
        audio->SetLinkedObjectID(visual->ID());
    }
    void SelectIds(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        kesp::ui::common::SelectionChangedMsg message(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    /// Selects the clips, each under its own kind.
    void Select(const QList<ClipPtr>& clips)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const ClipPtr& clip : clips)
            selection[clip->ObjectKind() == kesp::ledra::AbstractSequenceObject::Audio
                          ? kesp::ui::common::TypeAudioClip
                          : kesp::ui::common::TypeVisualClip]
                .append(clip->ID());
        SelectIds(selection);
    }

    /// A 20 x 10 red plane for the clips; tests that show it add it to the project.
    std::shared_ptr<kesp::ledra::SolidAsset> plane =
        kesp::ledra::SolidAsset::Create(L"Plane", kesp::ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);

    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> model;
    SequenceMessages messages;
};

} // namespace zdtest
