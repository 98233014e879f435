/*
 * Fills projects with sample content of fixed values, so that tests have known numbers to compare
 * against. MakeAsset builds one asset of a given kind; Create calls it once per kind and then sets
 * folder, track and metadata values, while CreateLarge calls it in a loop and spreads the results
 * over ten folders. In both, an asset enters the project's asset list first and is then filed in a
 * folder or, if hidden, given only a folder ID.
 */
#include "engines/ledra/testing/SampleProject.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"

#include <string>

namespace kesp::ledra::testkit {

namespace {

AudioVideoSettings SampleSettings()
{
    AudioVideoSettings settings;
    settings.SetWidth(1920);
    settings.SetHeight(1080);
    // This is the exact fraction behind 29.97 frames per second; at this rate the 900 frames below
    // last 30.03 seconds.
    settings.SetFrameRate(30000.0 / 1001.0);
    settings.SetFrameCount(900);
    settings.SetAudioSampleRate(AudioSamplingRate_44100);
    return settings;
}

// The kind is taken modulo 6, so a running counter can be passed: 13 picks the same kind as 1. The
// index goes into the asset's name or path to tell assets of one kind apart.
std::shared_ptr<AbstractAsset> MakeAsset(int kind, int index)
{
    const std::wstring n = std::to_wstring(index);
    switch (kind % 6) {
    case AssetType_Media: {
        auto media = MediaAsset::Create(L"/media/clip " + n + L".mp4");
        media->SetMediaInfo(true, true, 3840, 2160, 25.0, 1250 + index);
        media->SetTrimmerInPoint(10);
        media->SetTrimmerOutPoint(200);
        media->RelinkMergedAudio(L"/media/clip " + n + L".wav");
        return media;
    }
    case AssetType_Image: {
        auto image = ImageAsset::Create(L"/images/still " + n + L".png");
        image->SetSize(640, 480);
        image->SetPixelAspectRatio(0.9);
        return image;
    }
    case AssetType_Solid:
        return SolidAsset::Create(L"Solid " + n, KespColor(0.25f, 0.5f, 0.125f, 1.0f, false), 1280, 720, 1.0);
    case AssetType_Composition: {
        // Starts from the project's sample settings and changes only the size, so the frame rate
        // and length stay equal to the project's.
        AudioVideoSettings settings = SampleSettings();
        settings.SetWidth(1280);
        settings.SetHeight(720);
        auto composition = CompositionAsset::Create(L"Shot " + n, settings);
        composition->SetThumbnailPath(L"/thumbs/shot " + n + L".png");
        composition->SetTimelineZoom(2.5);
        composition->SetSplitterPosition(300);
        composition->SetTimelineSnapMode(SnapMode_Off);
        return composition;
    }
    case AssetType_Model3D: {
        auto model = Model3DAsset::Create(L"/models/robot " + n + L".fbx");
        auto metal = Model3DMaterial::Create(L"Metal");
        metal->SetIlluminationModel(2);
        metal->SetTextureMapFilename(Model3DMaterial::Diffuse, L"/models/tex/metal_d.png");
        metal->SetTextureMapFilename(Model3DMaterial::SG_Glossiness, L"/models/tex/metal_g.png");
        model->AppendMaterial(metal);
        model->AppendMaterial(Model3DMaterial::Create(L"Glass"));
        // Arm holds Hand, and Head stands beside Arm, so the tree has both nesting and siblings.
        auto arm = Model3DGroup::Create(L"Arm");
        arm->AppendChildGroup(Model3DGroup::Create(L"Hand"));
        model->RootGroup()->AppendChildGroup(arm);
        model->RootGroup()->AppendChildGroup(Model3DGroup::Create(L"Head"));
        return model;
    }
    default: {
        auto animation = Model3DAnimationAsset::Create(L"/models/walk " + n + L".fbx");
        animation->SetTiming(24.0, 48);
        return animation;
    }
    }
}

} // namespace

std::shared_ptr<Project> SampleProject::Create()
{
    std::shared_ptr<Project> project = Project::Create(SampleSettings());
    project->SetName(L"Sample project");
    project->Settings().SetColorBitDepth(BPC_16BitFloat);
    project->Settings().SetUseLinearColor(true);
    project->Settings().SetAntialiasingMode(2);
    // Stores three value types under two owners: an integer and an ID on the project, and a
    // boolean on the sequence.
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1200);
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    project->Metadata().SetBooleanValue(project->Sequence()->ID(), 7, true);

    auto stills = BinFolder::Create(L"Stills");
    stills->SetExpanded(true);
    auto nested = BinFolder::Create(L"Nested");
    project->Bin()->AppendFolder(stills);
    stills->AppendFolder(nested);
    for (int kind = 0; kind < 6; ++kind) {
        std::shared_ptr<AbstractAsset> asset = MakeAsset(kind, kind);
        project->Assets().All().PushBack(asset);
        if (kind == AssetType_Image || kind == AssetType_Model3D)
            stills->AppendAsset(asset);
        else if (kind == AssetType_Model3DAnimation)
            nested->AppendAsset(asset);
        else if (kind == AssetType_Composition) {
            // The composition is appended to no folder; only its parent ID points to the hidden
            // one.
            asset->SetHidden(true);
            asset->SetParentFolderID(BinFolder::HiddenFolderID());
        } else
            project->Bin()->AppendAsset(asset);
    }
    project->Sequence()->SetCurrentFrame(42);
    project->Sequence()->SetInPoint(10);
    project->Sequence()->SetOutPoint(500);
    // front() needs a list that is not empty, so these lines rely on Project::Create giving the
    // sequence at least one audio and one video track.
    project->Sequence()->AudioTracks().front()->SetMuted(true);
    project->Sequence()->AudioTracks().front()->SetGraphMode(AudioTrack::TrackGraph);
    project->Sequence()->VideoTracks().front()->SetLocked(true);
    return project;
}

std::shared_ptr<Project> SampleProject::CreateLarge(int count)
{
    std::shared_ptr<Project> project = Project::Create(SampleSettings());
    project->SetName(L"Large project");
    std::vector<std::shared_ptr<BinFolder>> folders;
    for (int i = 0; i < 10; ++i) {
        folders.push_back(BinFolder::Create(L"Folder " + std::to_wstring(i)));
        project->Bin()->AppendFolder(folders.back());
    }
    for (int i = 0; i < count; ++i) {
        // Kind and folder both follow from i: asset 13 has kind 1 and goes to Folder 3. As 6 and
        // 10 share the factor 2, a folder sees only three of the six kinds; Folder 3 gets kinds 3,
        // 1 and 5 in turn. A count of zero leaves ten empty folders.
        std::shared_ptr<AbstractAsset> asset = MakeAsset(i, i);
        project->Assets().All().PushBack(asset);
        folders[static_cast<std::size_t>(i % 10)]->AppendAsset(asset);
    }
    return project;
}

} // namespace kesp::ledra::testkit
