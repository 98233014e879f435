/*
 * Drives a MediaModel on a live document and project, and checks which messages its observers get,
 * in what order, and what its folder and asset caches hold at that moment. The fixture wires
 * document, project, model and recorder together; the recorder turns inserts, removals and field
 * changes into plain entries that a test can compare. A test usually fills the bin, calls Reset to
 * load it, clears the recorder, sends one message through Notify and reads the entries back.
 * Clearing matters, because Reset itself posts settings and inserts. The last tests replace the
 * document's media handler with a log, so that conform requests can be compared without media
 * files.
 */
#include "media/MediaModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "projectio/MediaHandler.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

/// One message as the observers saw it: kind, object kind, identifier, parent, index or field.
struct Seen {
    int message;
    int kind;
    qvtl::QvID id;
    qvtl::QvID parent;
    // The position for an insert or a removal, the field number for a field change; `message`
    // tells which of the two it is.
    uint64_t indexOrField;
    // Sampled inside the callback, so it shows whether the model changes its cache before or after
    // it tells the observers. Field changes are not looked up and leave it false.
    bool cachedWhenSeen;
};

class Recorder : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    // The type is tested before each cast, and a message of another type leaves no entry, so the
    // counts in the tests cover inserts, removals and field changes only.
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgInsert) {
            const auto& m = static_cast<const InsertMsg&>(message);
            seen.push_back({MsgInsert, m.type, m.id, m.parentId, m.index, IsCached(m.type, m.id)});
        } else if (message.Type() == MsgRemove) {
            const auto& m = static_cast<const RemoveMsg&>(message);
            seen.push_back({MsgRemove, m.type, m.id, m.parentId, m.index, IsCached(m.type, m.id)});
        } else if (message.Type() == MsgFieldChange) {
            const auto& m = static_cast<const FieldChangeMsg&>(message);
            seen.push_back({MsgFieldChange, m.type, m.id, qvtl::QvID::Null(), uint64_t(m.field), false});
        }
    }
    bool IsCached(int kind, const qvtl::QvID& id) const
    {
        // Every kind other than a bin folder is looked up among the assets, so an identifier of
        // some unrelated kind simply gives false.
        return kind == TypeBinFolder ? model->Folders().count(id) != 0 : model->Assets().count(id) != 0;
    }
    // Has to be set before the first insert or removal arrives, since IsCached dereferences it
    // without a check.
    std::shared_ptr<MediaModel> model;
    std::vector<Seen> seen;
};

std::shared_ptr<SolidAsset> Plane(const wchar_t* name)
{
    return SolidAsset::Create(name, KespColor(1, 0, 0, 1, false), 64, 36, 1.0);
}

class MediaModelTest : public ::testing::Test {
protected:
    // The order counts: the document has its project before the model is created on it, and the
    // recorder knows the model before it starts to observe.
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        document->SetProject(project);
        model = MediaModel::Create(document);
        recorder.model = model;
        recorder.SetObservedModel(model);
    }
    void TearDown() override { recorder.Detach(); }

    /// Files an asset in `folder` (null: the root) and lists it in the project.
    std::shared_ptr<AbstractAsset> File(const std::shared_ptr<BinFolder>& folder, const wchar_t* name)
    {
        auto asset = Plane(name);
        (folder ? folder : project->Bin())->AppendAsset(asset);
        // Two separate listings: the folder gives the asset its position, while the project's list
        // is what Reset walks. An asset in the project's list alone is still loaded, as the "lost"
        // case below shows.
        project->Assets().All().PushBack(asset);
        return asset;
    }

    // Leaves out the settings messages that Reset posts too, so that entry 0 is the first folder
    // or asset inserted.
    std::vector<Seen> Inserts() const
    {
        std::vector<Seen> out;
        for (const auto& s : recorder.seen)
            if (s.message == MsgInsert)
                out.push_back(s);
        return out;
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<MediaModel> model;
    Recorder recorder;
};

TEST_F(MediaModelTest, ResetOfAnEmptyProjectPostsTheFiveSettingsAndCachesNothing)
{
    model->Reset();
    ASSERT_EQ(recorder.seen.size(), 5u);
    // In the order they are posted, which begins with 4602 and not with the lowest key.
    const int fields[] = {4602, 4600, 4601, 4603, 4604};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.seen[i].message, MsgFieldChange);
        EXPECT_EQ(recorder.seen[i].kind, 2203);
        EXPECT_EQ(recorder.seen[i].id, project->ID());
        EXPECT_EQ(recorder.seen[i].indexOrField, uint64_t(fields[i]));
    }
    EXPECT_TRUE(model->Folders().empty());
    EXPECT_TRUE(model->Assets().empty());
    EXPECT_TRUE(model->AutoExpand());
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchBroadcast);
}

TEST_F(MediaModelTest, ResetKeepsStoredSettingsAndClearsTheSearchFlag)
{
    const auto owner = project->ID();
    // Stored before Reset, so a default written over any of the four integers would show up in the
    // comparison below.
    project->Metadata().SetIntegerValue(owner, 4600, 1000);
    project->Metadata().SetIntegerValue(owner, 4601, 1001);
    project->Metadata().SetIntegerValue(owner, 4602, 1000);
    project->Metadata().SetIntegerValue(owner, 4603, 1);
    // Set to true first, so that false afterwards can only be the work of Reset and not of a value
    // that was never stored.
    project->Metadata().SetBooleanValue(owner, 4604, true);
    model->Reset();
    struct Row {
        int key;
        int value;
    };
    for (const Row& row : {Row{4600, 1000}, Row{4601, 1001}, Row{4602, 1000}, Row{4603, 1}})
        EXPECT_EQ(project->Metadata().IntegerValue(owner, row.key), row.value) << row.key;
    EXPECT_FALSE(project->Metadata().BooleanValue(owner, 4604));
}

TEST_F(MediaModelTest, ResetFilesEachAssetAtItsIndexWithHiddenAndStrayAssetsCases)
{
    auto outer = BinFolder::Create(L"Outer");
    auto inner = BinFolder::Create(L"Inner");
    outer->AppendFolder(inner);
    project->Bin()->AppendFolder(outer);
    // Never appended to the bin, so Reset does not load it: the folder cache ends with two
    // entries, and assets that name this parent point at nothing the model knows.
    auto gone = BinFolder::Create(L"Gone");

    const auto top0 = File(nullptr, L"top0");
    const auto top1 = File(nullptr, L"top1");
    File(inner, L"inner0");
    const auto inner1 = File(inner, L"inner1");
    // Hidden: index 0 although it sits at position 1 of its folder.
    const auto hidden = File(outer, L"x");
    // This is the asset that gets hidden; the variable named `hidden` above holds "x", which stays
    // visible at position 0 of the same folder.
    auto hiddenAsset = File(outer, L"hidden");
    hiddenAsset->SetHidden(true);
    // A folder that is gone, with the asset still listed at the root: root index.
    const auto stray = Plane(L"stray");
    project->Bin()->AppendAsset(stray);
    // Overwritten after the append, so the asset sits in the root's list while naming another
    // folder. The root then holds top0, top1 and stray, which makes its index 2, yet the insert
    // still carries the identifier of "Gone" as parent.
    stray->SetParentFolderID(gone->ID());
    project->Assets().All().PushBack(stray);
    // A folder that is gone, the asset listed nowhere: index 0.
    const auto lost = Plane(L"lost");
    lost->SetParentFolderID(gone->ID());
    project->Assets().All().PushBack(lost);

    model->Reset();
    const auto inserts = Inserts();
    // Both folders come first, a parent before its child, then the eight assets in the order of
    // the project's list, whatever folder they are in.
    ASSERT_EQ(inserts.size(), 2u + 8u);
    EXPECT_EQ(inserts[0].id, outer->ID());
    EXPECT_EQ(inserts[0].parent, qvtl::QvID::Null());
    EXPECT_EQ(inserts[1].id, inner->ID());
    EXPECT_EQ(inserts[1].parent, outer->ID());
    struct Row {
        qvtl::QvID id;
        qvtl::QvID parent;
        uint64_t index;
    };
    // The handle of inner0 was not kept, so its identifier is taken from inserts[4]: two folders,
    // top0 and top1 come before it. For that row the parent and the index are what is really
    // compared.
    const std::vector<Row> rows = {
        {top0->ID(), qvtl::QvID::Null(), 0}, {top1->ID(), qvtl::QvID::Null(), 1}, {inserts[4].id, inner->ID(), 0},
        {inner1->ID(), inner->ID(), 1},      {hidden->ID(), outer->ID(), 0},      {hiddenAsset->ID(), outer->ID(), 0},
        {stray->ID(), gone->ID(), 2},        {lost->ID(), gone->ID(), 0},
    };
    std::vector<Row> seenRows;
    for (std::size_t i = 2; i < inserts.size(); ++i)
        seenRows.push_back({inserts[i].id, inserts[i].parent, inserts[i].indexOrField});
    ASSERT_EQ(seenRows.size(), rows.size());
    for (std::size_t i = 0; i < seenRows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seenRows[i].id, rows[i].id);
        EXPECT_EQ(seenRows[i].parent, rows[i].parent);
        EXPECT_EQ(seenRows[i].index, rows[i].index);
    }
    for (const auto& s : inserts)
        EXPECT_TRUE(s.cachedWhenSeen);
    EXPECT_EQ(model->Assets().size(), 8u);
    EXPECT_EQ(model->Folders().size(), 2u);
}

TEST_F(MediaModelTest, FolderInsertCascadesTopDownAndRemovalBottomUpLastChildFirst)
{
    model->Reset();
    // a { b { d }, c }
    auto a = BinFolder::Create(L"a");
    auto b = BinFolder::Create(L"b");
    auto c = BinFolder::Create(L"c");
    auto d = BinFolder::Create(L"d");
    b->AppendFolder(d);
    a->AppendFolder(b);
    a->AppendFolder(c);
    d->SetParentFolderID(qvtl::QvID::Generate()); // stale, rewritten by the cascade
    project->Bin()->AppendFolder(a);
    recorder.seen.clear();
    // Only the top folder is announced; the inserts for b, c and d have to come from the model as
    // it walks down the tree.
    InsertMsg insert(TypeBinFolder, a, qvtl::QvID::Null(), 0);
    model->Notify(insert);
    std::vector<qvtl::QvID> order;
    for (const auto& s : recorder.seen)
        order.push_back(s.id);
    // Depth first: b's child d comes before b's sibling c.
    EXPECT_EQ(order, (std::vector<qvtl::QvID>{a->ID(), b->ID(), d->ID(), c->ID()}));
    EXPECT_EQ(d->ParentFolderID(), b->ID());

    recorder.seen.clear();
    RemoveMsg remove(TypeBinFolder, a, qvtl::QvID::Null(), 0, 0);
    model->Notify(remove);
    order.clear();
    for (const auto& s : recorder.seen) {
        order.push_back(s.id);
        EXPECT_TRUE(s.cachedWhenSeen) << "a folder leaves the cache after its observers saw it";
    }
    // The exact reverse of the insert order. Each folder goes after everything below it, so no
    // observer is left with a child whose parent is already gone.
    EXPECT_EQ(order, (std::vector<qvtl::QvID>{c->ID(), d->ID(), b->ID(), a->ID()}));
    EXPECT_TRUE(model->Folders().empty());
}

TEST_F(MediaModelTest, CacheErrorsComeBeforeOrAfterTheObservers)
{
    model->Reset();
    auto folder = BinFolder::Create(L"f");
    InsertMsg insert(TypeBinFolder, folder, qvtl::QvID::Null(), 0);
    model->Notify(insert);
    recorder.seen.clear();
    InsertMsg again(TypeBinFolder, folder, qvtl::QvID::Null(), 0);
    // Caught by hand because the text is checked as well as the type; without an exception FAIL
    // ends the test at once.
    try {
        model->Notify(again);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "BinFolder is already cached");
    }
    // A duplicate insert is refused before any observer hears of it.
    EXPECT_TRUE(recorder.seen.empty());

    std::shared_ptr<AbstractAsset> asset = Plane(L"p");
    RemoveMsg remove(TypeSolidAsset, asset, qvtl::QvID::Null(), 0, 0);
    try {
        model->Notify(remove);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Asset is not cached");
    }
    // The removal works the other way round: the observers are told first and the cache complains
    // afterwards, so one entry is there despite the exception.
    EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST_F(MediaModelTest, ObjectAnswersByKind)
{
    auto folder = BinFolder::Create(L"f");
    project->Bin()->AppendFolder(folder);
    const auto asset = File(folder, L"p");
    model->Reset();
    EXPECT_EQ(model->ObjectAs<BinFolder>(folder->ID(), TypeBinFolder), folder);
    EXPECT_EQ(model->ObjectAs<AbstractAsset>(asset->ID(), TypeSolidAsset), asset);
    // A known kind with an unknown identifier gives std::out_of_range, which is no
    // std::runtime_error, so callers can tell it from the unknown kind below.
    EXPECT_THROW(model->Object(qvtl::QvID::Generate(), TypeSolidAsset), std::out_of_range);
    // The identifier is that of a cached asset, so it is the kind alone that makes the lookup
    // fail.
    for (int kind : {1406, 1407, 1000}) {
        try {
            model->Object(asset->ID(), kind);
            FAIL() << kind;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unknown object type");
        }
    }
}

/// An observer that throws while the bin is loaded.
class Thrower : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    // Lets the settings messages through and throws at the first insert, which is in the middle of
    // loading.
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgInsert)
            throw std::runtime_error("boom");
    }
};

TEST_F(MediaModelTest, ResetRestoresDispatchModeAndAutoExpandWhenAMessageThrows)
{
    // Without an asset in the bin Reset would send no insert, and the thrower would never throw.
    File(nullptr, L"p");
    Thrower thrower;
    thrower.SetObservedModel(model);
    EXPECT_THROW(model->Reset(), std::runtime_error);
    thrower.Detach();
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchBroadcast);
    EXPECT_TRUE(model->AutoExpand());
}

TEST_F(MediaModelTest, RemovalsOtherModelsBroadcastArePassedOnOnlyForCachedBinObjects)
{
    const auto asset = File(nullptr, L"p");
    model->Reset();
    recorder.seen.clear();
    // Another model's removals reach the bin through OnBroadcastMessage; a removal message built
    // from an identifier alone carries no object.
    auto other = std::make_shared<CommonModel>(CommonModel::ModelCompositeShot, document);
    // In this mode what the other model is notified of also reaches the bin's model.
    other->SetDispatchMode(CommonModel::DispatchBroadcast);
    RemoveMsg unknown(TypeCompositionAsset, qvtl::QvID::Generate(), boost::any());
    RemoveMsg layer(1500, qvtl::QvID::Generate(), boost::any());
    RemoveMsg known(TypeSolidAsset, asset->ID(), boost::any());
    // The first has an asset's kind but an identifier that is not cached, the second is of a kind
    // the bin does not hold, the third is cached. Sent straight to the bin's model, a removal of
    // an uncached asset throws; arriving by broadcast it is dropped quietly.
    for (RemoveMsg* message : {&unknown, &layer, &known})
        EXPECT_NO_THROW(other->Notify(*message));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].id, asset->ID());
    EXPECT_TRUE(model->Assets().empty());
}

/// Notes the assets the model asks to conform, in order.
class ConformLog : public kesp::ui::common::MediaHandler {
public:
    // Only notes the request, so the paths under /nowhere never have to exist.
    void ConformAudio(const std::shared_ptr<MediaAsset>& asset) override { conformed.push_back(asset->ID()); }
    std::vector<qvtl::QvID> conformed;
};

TEST_F(MediaModelTest, ASequenceSampleRateChangeConformsMediaInListOrderAndTellsEachShot)
{
    const auto first = MediaAsset::Create(L"/nowhere/a.wav");
    const auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
    const auto second = MediaAsset::Create(L"/nowhere/b.wav");
    for (const std::shared_ptr<AbstractAsset>& asset :
         {std::static_pointer_cast<AbstractAsset>(first), std::static_pointer_cast<AbstractAsset>(shot),
          std::static_pointer_cast<AbstractAsset>(second)}) {
        project->Bin()->AppendAsset(asset);
        project->Assets().All().PushBack(asset);
    }
    auto log = std::make_shared<ConformLog>();
    document->SetMediaHandler(log);
    model->Reset();
    // Drops whatever was logged while loading, so that only requests caused by the rate change are
    // compared.
    log->conformed.clear();
    recorder.seen.clear();
    FieldChangeMsg rate;
    rate.type = TypeSequence;
    rate.field = FieldSequenceAudioSampleRate;
    model->Notify(rate);
    EXPECT_EQ(log->conformed, (std::vector<qvtl::QvID>{first->ID(), second->ID()}));
    // The shot's own field change comes first and the sequence's message after it; the two media
    // files give conform requests but no message.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].kind, TypeCompositionAsset);
    EXPECT_EQ(recorder.seen[0].id, shot->ID());
    EXPECT_EQ(recorder.seen[0].indexOrField, uint64_t(FieldCompositeShotAudioSampleRate));
    EXPECT_EQ(recorder.seen[1].kind, TypeSequence);
    document->SetMediaHandler(nullptr);
}

// The media a proxy or a pre-render plays in place of its asset are conformed to the new rate
// too, each after its asset: the proxy's picture media (whose sound stands in for the source's
// while the proxy plays) and a pre-render's sound; media without the stream are left alone.
TEST_F(MediaModelTest, ASequenceSampleRateChangeConformsTheMediaOfProxiesAndPreRendersAfterTheirAssets)
{
    // Sets the stream flags and the picture size by hand, so no file is opened; media without
    // video get the size 0 x 0.
    auto Media = [](const wchar_t* path, bool video, bool audio) {
        auto media = MediaAsset::Create(path);
        media->SetMediaInfo(video, audio, video ? 64 : 0, video ? 32 : 0, 25.0, 50);
        return media;
    };
    const auto source = Media(L"/nowhere/film.mov", true, true);
    const auto proxyVideo = Media(L"/nowhere/proxy/video.mp4", true, true);
    auto proxy = AssetProxy::Create();
    proxy->SetState(AssetProxy::ProxyState_Ready);
    proxy->SetVideoAsset(proxyVideo, source);
    source->SetProxy(proxy);

    const auto silent = Media(L"/nowhere/silent.mov", true, false);
    const auto silentProxy = Media(L"/nowhere/proxy/silent.mp4", false, false);
    auto pictureless = AssetProxy::Create();
    pictureless->SetVideoAsset(silentProxy, silent);
    silent->SetProxy(pictureless);

    const auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
    const auto preVideo = Media(L"/nowhere/pre/video.pvx", true, false);
    const auto preAudio = Media(L"/nowhere/pre/audio.mp4", false, true);
    auto preRender = AssetProxy::Create();
    preRender->SetState(AssetProxy::ProxyState_Ready);
    preRender->SetVideoAsset(preVideo, nullptr);
    preRender->SetAudioAsset(preAudio);
    SetPreRender(*shot, preRender);
    // Takes the pre-render off the shot on every way out of the test. Declared after `shot`, the
    // guard runs while the shot is still alive.
    const auto cleanup = qScopeGuard([&] { SetPreRender(*shot, nullptr); });

    for (const std::shared_ptr<AbstractAsset>& asset :
         {std::static_pointer_cast<AbstractAsset>(source), std::static_pointer_cast<AbstractAsset>(silent),
          std::static_pointer_cast<AbstractAsset>(shot)}) {
        // Only the three owners are listed in the project. The proxy and pre-render media can be
        // reached through them alone, so finding those in the log proves that the model follows
        // the links.
        project->Bin()->AppendAsset(asset);
        project->Assets().All().PushBack(asset);
    }
    auto log = std::make_shared<ConformLog>();
    document->SetMediaHandler(log);
    model->Reset();
    log->conformed.clear();
    FieldChangeMsg rate;
    rate.type = TypeSequence;
    rate.field = FieldSequenceAudioSampleRate;
    // Walks the list in order: source, then its proxyVideo; silent, then nothing, as silentProxy
    // has neither stream; the shot is not conformed itself but gives preVideo and preAudio. That
    // makes five requests.
    model->Notify(rate);
    // The pre-render's picture media hold a picture and are conformed as well (the handler
    // passes over media without sound); the proxy without a picture gives nothing.
    EXPECT_EQ(log->conformed,
              (std::vector<qvtl::QvID>{source->ID(), proxyVideo->ID(), silent->ID(), preVideo->ID(), preAudio->ID()}));
    document->SetMediaHandler(nullptr);
}

} // namespace
