/*
 * Builds, for each test, one project in memory together with the small files on disk that its
 * assets name, so that writing and reading can be checked against a known set of assets and
 * layers. SetUp writes the files, creates the assets, and only then the layers, because layers and
 * animation instances refer to assets by identifier. Add puts an asset into the project; AddLayer
 * ties a layer to its composition and appends it. The results stay in protected members, so a test
 * can alter them before exporting or compare an import with them.
 */
#pragma once

#include "ProjectFileFixture.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "support/WriteFile.h"

namespace projectiotest {

/// A project whose composite shot "Shot" uses, through real files in the test's folder: a media
/// file through two layers, two different images both named still.png (A/ and B/), a nested
/// composite shot "Inner" that uses a sound file, a 3D model (a group tree, one texture) with an
/// animation, and a text layer in DejaVu Sans.
class CompositeShotTest : public ProjectFileTest {
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        namespace ledra = kesp::ledra;
        ledra::AudioVideoSettings settings;
        settings.SetWidth(1280);
        settings.SetHeight(720);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = ledra::Project::Create(settings);
        document->SetProject(project);
        document->SetPluginManager(std::make_shared<ledra::testkit::TestPluginManager>());
        document->CreateFontCache();

        // The files hold short texts rather than real media. The two still.png files differ in
        // content, so a test can tell them apart after one has been renamed.
        zdtest::WriteFile(File("A/clip.mp4"), "clip");
        zdtest::WriteFile(File("A/still.png"), "first still");
        zdtest::WriteFile(File("B/still.png"), "second still, other bytes");
        zdtest::WriteFile(File("C/sound.wav"), "sound");
        zdtest::WriteFile(File("M/robot.fbx"), "model");
        zdtest::WriteFile(File("M/metal.png"), "texture");
        zdtest::WriteFile(File("M/walk.fbx"), "animation");
        media = Add(ledra::MediaAsset::Create(Native("A/clip.mp4")));
        // Set by hand, because the four bytes "clip" hold no frame size or rate that could be
        // read.
        media->SetMediaInfo(true, false, 640, 360, 25.0, 100);
        firstStill = Add(ledra::ImageAsset::Create(Native("A/still.png")));
        secondStill = Add(ledra::ImageAsset::Create(Native("B/still.png")));
        sound = Add(ledra::MediaAsset::Create(Native("C/sound.wav")));
        model = Add(ledra::Model3DAsset::Create(Native("M/robot.fbx")));
        auto metal = ledra::Model3DMaterial::Create(L"Metal");
        // The texture is reached only through this material; it is not an asset of the project in
        // its own right.
        metal->SetTextureMapFilename(ledra::Model3DMaterial::Diffuse, Native("M/metal.png"));
        model->AppendMaterial(metal);
        auto arm = ledra::Model3DGroup::Create(L"Arm");
        // With the root this makes three groups: root, Arm and Hand.
        arm->AppendChildGroup(ledra::Model3DGroup::Create(L"Hand"));
        model->RootGroup()->AppendChildGroup(arm);
        animation = Add(ledra::Model3DAnimationAsset::Create(Native("M/walk.fbx")));

        // Inner comes before the shot, whose fifth layer needs its identifier.
        inner = Add(ledra::CompositionAsset::Create(L"Inner", settings));
        AddLayer(inner, ledra::AssetLayer::Create(sound->ID(), L"Sound", 0, 100, false, true));
        shot = Add(ledra::CompositionAsset::Create(L"Shot", settings));
        AddLayer(shot, ledra::AssetLayer::Create(media->ID(), L"Clip", 0, 100, true, false));
        AddLayer(shot, ledra::AssetLayer::Create(firstStill->ID(), L"First still", 0, 100, true, false));
        AddLayer(shot, ledra::AssetLayer::Create(secondStill->ID(), L"Second still", 0, 100, true, false));
        AddLayer(shot, ledra::AssetLayer::Create(media->ID(), L"Clip again", 0, 100, true, false));
        AddLayer(shot, ledra::AssetLayer::Create(inner->ID(), L"Inner", 0, 100, true, true));
        auto modelLayer = ledra::Model3DLayer::Create(L"Robot", 1280, 720, 0, 100);
        // Created once the model has its groups and material, since it is built from the model as
        // it stands.
        auto instance = ledra::Model3DAssetInstance::Create(*model);
        instance->AnimationInstances().PushBack(ledra::Model3DAnimationAssetInstance::Create(animation->ID(), L"Walk"));
        modelLayer->Model3DAssetInstances().PushBack(instance);
        AddLayer(shot, modelLayer);
        // The text layer goes in last; the test of published sliders finds it as the last layer.
        auto text = ledra::TextLayer::Create(L"Title", 400, 100, 0, 100);
        auto format = std::make_shared<ledra::TextTokenFormat>();
        format->SetFamilyName(L"DejaVu Sans");
        format->SetFaceName(L"DejaVu Sans");
        text->Text()->SetText(L"Hello", format);
        AddLayer(shot, text);
    }

    // Gives the form in which the assets hold their filenames, so tests can compare paths as plain
    // strings. On Windows the slash in "A/clip.mp4" becomes a backslash.
    std::wstring Native(const QString& name) const { return QDir::toNativeSeparators(File(name)).toStdWString(); }
    // Returns the pointer with its own type, so creating, registering and storing an asset fit in
    // one statement.
    template <class Asset>
    std::shared_ptr<Asset> Add(std::shared_ptr<Asset> asset)
    {
        project->Assets().All().PushBack(asset);
        return asset;
    }
    static void AddLayer(const std::shared_ptr<kesp::ledra::CompositionAsset>& composition,
                         const kesp::ledra::LayerPtr& layer)
    {
        // The layer is given both the identifier of its composition and a pointer to it as a
        // container.
        layer->SetParentComposition(composition->ID(),
                                    std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        composition->Layers().PushBack(layer);
    }

    // GoogleTest creates a new fixture object for each test, so changes to the document or the
    // shot do not reach the next test.
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    // This and the pointers below are null until SetUp has run.
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::MediaAsset> media;
    std::shared_ptr<kesp::ledra::ImageAsset> firstStill;
    std::shared_ptr<kesp::ledra::ImageAsset> secondStill;
    std::shared_ptr<kesp::ledra::MediaAsset> sound;
    std::shared_ptr<kesp::ledra::Model3DAsset> model;
    std::shared_ptr<kesp::ledra::Model3DAnimationAsset> animation;
    std::shared_ptr<kesp::ledra::CompositionAsset> inner;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
};

} // namespace projectiotest
