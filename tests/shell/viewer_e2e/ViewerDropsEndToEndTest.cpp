// Real drags through the window system onto the viewer of a composite shot: media become a layer
// at the playhead, an effect from the effects browser goes onto the layer under the cursor, and
// foreign or damaged drags change nothing.

#include "viewer/ViewerDropFixture.h"

#include "support/DragDriver.h"

using namespace kesp::ui::viewer;
using kesp::ui::common::DropManager;
using kesp::ui::common::MimeFormat::EffectsResource;
using zdtest::BinDrag;
using zdtest::Id;
using zdtest::PluginList;
using zdtest::ViewerDrops;

TEST_F(ViewerDrops, ARealMediaDragBecomesALayerAtThePlayheadInOneStep)
{
    auto media = zdtest::OnlineMedia(L"/media/clip.mov", 40, 25.0);
    project->Assets().All().PushBack(media);
    model->SetPlayheadFrame(30, false);
    const std::size_t before = shot->Layers().size();

    EXPECT_NE(zdtest::RealDrag(view, view->rect().center(), BinDrag({media})), Qt::IgnoreAction);
    ASSERT_EQ(shot->Layers().size(), before + 1);
    std::shared_ptr<kesp::ledra::AbstractLayer> added;
    for (const auto& each : shot->Layers())
        if (each != layer)
            added = each;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Type(), kesp::ledra::LayerType_Asset);
    EXPECT_EQ(added->StartFrame(), 30);
    EXPECT_FALSE(model->IsViewerEdit());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), before);
}

TEST_F(ViewerDrops, ARealEffectDragPutsTheEffectOntoTheLayerUnderTheCursor)
{
    const auto builtIns = kesp::zelk::BuiltInEffects::Create();
    plugins->LoadPlugins({builtIns.begin(), builtIns.end()});
    plugins->WaitForLoading();
    auto* mime = new QMimeData;
    mime->setData(EffectsResource("visualeffect"),
                  PluginList(QStringList(Id(kesp::zelk::BuiltInEffects::GaussianBlurID))));
    EXPECT_NE(zdtest::RealDrag(view, view->rect().center(), mime), Qt::IgnoreAction);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    EXPECT_EQ(layer->Dazezov().At(0)->Name(), L"Gaussian Blur");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Effect(s)"));
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().size(), 0u);

    // Dropped beside the plane there is no layer to take it.
    auto* beside = new QMimeData;
    beside->setData(EffectsResource("visualeffect"),
                    PluginList(QStringList(Id(kesp::zelk::BuiltInEffects::GaussianBlurID))));
    EXPECT_EQ(zdtest::RealDrag(view, QPoint(8, 8), beside), Qt::IgnoreAction);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
}

TEST_F(ViewerDrops, AForeignOrDamagedDragChangesNothing)
{
    const std::size_t before = shot->Layers().size();
    auto* foreign = new QMimeData;
    foreign->setData(QStringLiteral("application/x-other"), "1");
    EXPECT_EQ(zdtest::RealDrag(view, view->rect().center(), foreign), Qt::IgnoreAction);
    auto* damaged = new QMimeData;
    damaged->setData(DropManager::Format(QStringLiteral("media-tree")), "<MediaData><Media");
    zdtest::RealDrag(view, view->rect().center(), damaged);
    auto* effects = new QMimeData;
    effects->setData(EffectsResource("visualeffect"), QByteArray("\x00\x00\x00\x09", 4));
    zdtest::RealDrag(view, view->rect().center(), effects);
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(layer->Dazezov().size(), 0u);
    EXPECT_EQ(Stack().count(), 0);
}
