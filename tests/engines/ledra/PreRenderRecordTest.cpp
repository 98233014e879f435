#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

/// The shot written into a project file and read back.
std::shared_ptr<CompositionAsset> RoundTrip(const std::shared_ptr<Project>& project, const qvtl::QvID& id)
{
    XmlDocument written;
    written.AppendXmlDeclaration();
    XmlNode root = written.AppendRootElementNode(QStringLiteral("Root"));
    project->Serialize(written, root);
    XmlDocument read;
    EXPECT_TRUE(read.Read(written.ToByteArray()));
    const XmlNode element = read.RootElementNode().ChildNode(QStringLiteral("Project"));
    const auto loaded = Project::CreateFromXml(element, nullptr, nullptr, CreationOption_OpenProject);
    return std::dynamic_pointer_cast<CompositionAsset>(loaded->Assets().GetByID(id));
}

} // namespace

// Only a ready record marked to be saved goes into the file, with its state and both paths;
// copies of the shot hold none.
TEST(PreRenderRecord, OnlyAReadySavedRecordIsWritten)
{
    AudioVideoSettings settings;
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    struct Case {
        int state;
        bool saved;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{{3, true, true}, {3, false, false}, {2, true, false}, {4, true, false}}) {
        SCOPED_TRACE(c.state * 10 + c.saved);
        auto record = AssetProxy::Create();
        record->SetState(c.state);
        record->SetVideoAssetPath(L"/pre/1/video.pvx");
        record->SetAudioAssetPath(L"/pre/1/audio.mp4");
        record->SetSaveWithProject(c.saved);
        SetPreRender(*shot, record);
        const auto back = RoundTrip(project, shot->ID());
        ASSERT_TRUE(back);
        ASSERT_EQ(PreRenderOf(*back) != nullptr, c.kept);
        if (!c.kept)
            continue;
        EXPECT_EQ(PreRenderOf(*back)->State(), AssetProxy::ProxyState_Ready);
        EXPECT_EQ(PreRenderOf(*back)->VideoAssetPath(), L"/pre/1/video.pvx");
        EXPECT_EQ(PreRenderOf(*back)->AudioAssetPath(), L"/pre/1/audio.mp4");
        EXPECT_TRUE(PreRenderOf(*back)->SaveWithProject());
        EXPECT_EQ(PreRenderOf(*back)->VideoAsset(), nullptr) << "media are attached by the editor";
    }
    const auto copy = std::static_pointer_cast<CompositionAsset>(shot->Copy(nullptr, 0));
    EXPECT_EQ(PreRenderOf(*copy), nullptr);
}

// A change of what a shot shows, or of a shot nested in it, runs the record's callback.
TEST(PreRenderRecord, AChangedShotRunsTheCallback)
{
    AudioVideoSettings settings;
    settings.SetFrameCount(10);
    auto project = Project::Create(settings);
    auto inner = CompositionAsset::Create(L"Inner", settings);
    auto outer = CompositionAsset::Create(L"Outer", settings);
    project->Assets().All().PushBack(inner);
    project->Assets().All().PushBack(outer);
    auto layer = AssetLayer::Create(inner->ID(), L"Inner", 0, 10, true, false);
    layer->SetParentCompositionID(outer->ID());
    outer->Layers().Insert(0, layer);
    int innerRuns = 0;
    int outerRuns = 0;
    SetPreRender(*inner, AssetProxy::Create());
    PreRenderOf(*inner)->SetSourceChangedCallback([&] {
        ++innerRuns;
        SetPreRender(*inner, nullptr); // as the editor's owner does
    });
    SetPreRender(*outer, AssetProxy::Create());
    PreRenderOf(*outer)->SetSourceChangedCallback([&] { ++outerRuns; });

    project->DirtyCompositionFrames(outer->ID(), FrameBlockList{FrameBlock(0, 5)});
    EXPECT_EQ(innerRuns, 0);
    EXPECT_EQ(outerRuns, 1);
    project->DirtyCompositionFrames(inner->ID(), FrameBlockList{FrameBlock(2, 3)});
    EXPECT_EQ(innerRuns, 1);
    EXPECT_EQ(outerRuns, 2) << "it shows the inner shot";
    EXPECT_EQ(PreRenderOf(*inner), nullptr);
}

namespace {

/// A ready record showing a video at `path` (a bare media asset: no file is read).
std::shared_ptr<AssetProxy> ReadyRecord(const std::wstring& path)
{
    auto record = AssetProxy::Create();
    record->SetVideoAsset(MediaAsset::Create(path), nullptr);
    record->SetState(AssetProxy::ProxyState_Ready);
    return record;
}

} // namespace

// The renderer's copy of a project (it shares the media readers) shows the ready proxies and
// pre-renders of its source through records of its own; other copies hold none, nor does any
// copy of a record that is not ready.
TEST(PreRenderRecord, TheRenderersCopyShowsReadyRecords)
{
    struct Row {
        unsigned options;
        int state;
        bool shown;
    };
    const Row rows[] = {
        {CopyOption_RenderCopy, AssetProxy::ProxyState_Ready, true},
        {CopyOption_ShareMediaReaders, AssetProxy::ProxyState_Ready, true},
        {CopyOption_KeepIdentifiers | CopyOption_Metadata, AssetProxy::ProxyState_Ready, false},
        {CopyOption_RenderCopy, AssetProxy::ProxyState_InProgress, false},
        {CopyOption_RenderCopy, AssetProxy::ProxyState_Failed, false},
    };
    for (const Row& row : rows) {
        auto project = Project::Create(AudioVideoSettings());
        auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
        auto media = MediaAsset::Create(L"/nowhere/source.mp4");
        project->Assets().All().PushBack(shot);
        project->Assets().All().PushBack(media);
        auto preRender = ReadyRecord(L"/nowhere/pre-render/video.pvx");
        preRender->SetState(row.state);
        SetPreRender(*shot, preRender);
        auto proxy = ReadyRecord(L"/nowhere/proxy/video.mp4");
        proxy->SetState(row.state);
        media->SetProxy(proxy);

        const auto copy = Project::Copy(project, row.options | CopyOption_KeepIdentifiers);
        const auto shotCopy = std::dynamic_pointer_cast<CompositionAsset>(copy->Assets().GetByID(shot->ID()));
        const auto mediaCopy = std::dynamic_pointer_cast<MediaAsset>(copy->Assets().GetByID(media->ID()));
        ASSERT_TRUE(shotCopy && mediaCopy);
        const auto shotRecord = PreRenderOf(*shotCopy);
        const auto& mediaRecord = mediaCopy->Proxy();
        EXPECT_EQ(shotRecord != nullptr, row.shown) << row.options << " " << row.state;
        EXPECT_EQ(mediaRecord != nullptr, row.shown) << row.options << " " << row.state;
        if (!row.shown)
            continue;
        // Records and media of their own, showing the same videos, never saved.
        EXPECT_NE(shotRecord, preRender);
        EXPECT_NE(mediaRecord, proxy);
        EXPECT_NE(shotRecord->VideoAsset(), preRender->VideoAsset());
        EXPECT_EQ(shotRecord->VideoAssetPath(), preRender->VideoAssetPath());
        EXPECT_EQ(mediaRecord->VideoAssetPath(), proxy->VideoAssetPath());
        EXPECT_EQ(shotRecord->State(), AssetProxy::ProxyState_Ready);
        EXPECT_FALSE(shotRecord->SaveWithProject());
        EXPECT_FALSE(mediaRecord->SaveWithProject());
        // The source's records may go while the copy is drawn.
        SetPreRender(*shot, nullptr);
        media->SetProxy(nullptr);
        EXPECT_EQ(PreRenderOf(*shotCopy), shotRecord);
        EXPECT_EQ(mediaCopy->Proxy(), mediaRecord);
    }
}

// The renderer takes its copy anew before each picture, reusing unchanged assets: a media asset
// whose proxy became ready, changed or went since is copied again.
TEST(PreRenderRecord, ARetakenCopyFollowsTheProxy)
{
    auto project = Project::Create(AudioVideoSettings());
    auto media = MediaAsset::Create(L"/nowhere/source.mp4");
    project->Assets().All().PushBack(media);
    const auto copy = Project::Copy(project, CopyOption_RenderCopy);
    const auto shown = [&] {
        copy->TakeCopyOf(*project, CopyOption_RenderCopy);
        const auto mediaCopy = std::dynamic_pointer_cast<MediaAsset>(copy->Assets().GetByID(media->ID()));
        return mediaCopy && mediaCopy->Proxy() ? mediaCopy->Proxy()->VideoAssetPath() : std::wstring();
    };
    EXPECT_EQ(shown(), L"");
    media->SetProxy(ReadyRecord(L"/nowhere/a/video.mp4"));
    EXPECT_EQ(shown(), L"/nowhere/a/video.mp4");
    media->SetProxy(ReadyRecord(L"/nowhere/b/video.mp4"));
    EXPECT_EQ(shown(), L"/nowhere/b/video.mp4");
    media->SetProxy(nullptr);
    EXPECT_EQ(shown(), L"");
}
