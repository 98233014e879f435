// Kind codes: display names, library type values, identifiers and property managers.

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "inspector/TreeItem.h"
#include "viewer/TimelineProxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;
using qvtl::QvID;

namespace {

template <typename Call>
std::string ErrorText(Call&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(DataUtilitiesKinds, DisplayNamesOfEveryNamedKind)
{
    const std::map<int, const char*> names = {
        {1200, "Sequence"},
        {1201, "Video Track"},
        {1202, "Audio Track"},
        {1203, "Visual Clip"},
        {1204, "Audio Clip"},
        {1205, "Transition"},
        {1208, "Text Box"},
        {1400, "Bin Folder"},
        {1500, "Asset Layer"},
        {1501, "3D Effect Layer"},
        {1502, "Camera Layer"},
        {1503, "Light Layer"},
        {1504, "Grade Layer"},
        {1505, "Point Layer"},
        {1506, "Text Layer"},
        {1507, "3D Model Layer"},
        {1600, "Mask"},
        {1602, "Path Point"},
        {1603, "3D Effect"},
        {1604, "Motion Path"},
        {1700, "Emitter"},
        {1701, "Emitter Shape"},
        {1702, "Emitter Trajectory"},
        {1703, "Particle System"},
        {1705, "Deflector"},
        {1706, "Force"},
        {1710, "Particle Texture"},
        {1711, "Texture Frame"},
        {1712, "Mobile Emitter"},
        {1800, "Deflector Shape"},
        {1801, "Force Shape"},
        {1802, "Force Type"},
        {1900, "Visual Effect"},
        {1901, "Audio Effect"},
        {1904, "Geometry Effect"},
        {1905, "Behavior Effect"},
        {2300, "KeyFrame"},
        {2400, "Tracker"},
        {2401, "Tracking Point"},
        {2700, "3D Model Instance"},
        {2702, "3D Model Transform Node"},
        {3100, "3D Model Animation Instance"},
        {3150, "3D Model Material Override"},
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(DataUtilities::TypeName(kind), QString::fromLatin1(name)) << kind;
}

TEST(DataUtilitiesKinds, KindsWithoutDisplayNameAreRefused)
{
    for (int kind : {1000, 1100, 1206, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1508,
                     1902, 1903, 2203, 2204, 2205, 2500, 2501, 2110, 1713, 1150, 0,    -1})
        EXPECT_EQ(ErrorText([&] { DataUtilities::TypeName(kind); }), "Unknown object type") << kind;
}

TEST(DataUtilitiesKinds, LibraryTypeValuesMapToKinds)
{
    const int assets[] = {1401, 1402, 1403, 1404, 1405, 1408};
    for (int type = 0; type <= 5; ++type)
        EXPECT_EQ(DataUtilities::AssetDataType(type), assets[type]);
    for (int type = 0; type <= 7; ++type)
        EXPECT_EQ(DataUtilities::LayerDataType(type), 1500 + type);
    EXPECT_EQ(DataUtilities::ClipDataType(0), 1203);
    EXPECT_EQ(DataUtilities::ClipDataType(1), 1204);
    const int plugins[] = {1900, 1901, 1205, 1205, 1904, 1905};
    for (int type = 0; type <= 5; ++type)
        EXPECT_EQ(DataUtilities::PluginDataType(type), plugins[type]);

    for (int type : {-1, 6})
        EXPECT_EQ(ErrorText([&] { DataUtilities::AssetDataType(type); }), "Unknown asset type");
    for (int type : {-1, 8})
        EXPECT_EQ(ErrorText([&] { DataUtilities::LayerDataType(type); }), "Unknown layer type");
    for (int type : {-1, 2})
        EXPECT_EQ(ErrorText([&] { DataUtilities::ClipDataType(type); }), "Unknown object type");
    for (int type : {-1, 6})
        EXPECT_EQ(ErrorText([&] { DataUtilities::PluginDataType(type); }), "Unknown plugin type");
}

// A timeline model whose root object has a fixed identifier.
class RootModel : public CommonModel {
public:
    explicit RootModel(const QvID& id)
        : CommonModel(3, nullptr)
        , m_id(id)
    {
    }
    QvID ID() const override { return m_id; }

private:
    QvID m_id;
};

struct KindRow {
    int kind;
    boost::any object;
    QvID id;
    std::shared_ptr<PropertyManager> properties; // null: the kind has none
};

std::vector<KindRow> KindRows()
{
    std::vector<KindRow> rows;
    auto add = [&rows](int kind, boost::any object, const QvID& id, std::shared_ptr<PropertyManager> properties) {
        rows.push_back({kind, std::move(object), id, std::move(properties)});
    };

    auto project = Project::Create(AudioVideoSettings());
    for (int kind : {1100, 2203, 2205})
        add(kind, project, project->ID(), nullptr);
    add(1200, project->Sequence(), project->Sequence()->ID(), nullptr);
    std::shared_ptr<AbstractSequenceTrack> video = project->Sequence()->VideoTracks().front();
    std::shared_ptr<AbstractSequenceTrack> audio = project->Sequence()->AudioTracks().front();
    add(1201, video, video->ID(), video->Properties());
    add(1202, audio, audio->ID(), audio->Properties());

    auto solid = SolidAsset::Create(L"Plane", KespColor(), 64, 64, 1.0);
    std::shared_ptr<AbstractAsset> solidAsset = solid;
    std::shared_ptr<AbstractSequenceObject> clip = AssetAudioObject::Create(solidAsset);
    for (int kind : {1203, 1204, 1206})
        add(kind, clip, clip->ID(), clip->Properties());
    auto transition = Transition::Create(QvID(), 2, 10, 0);
    add(1205, transition, transition->ID(), transition->Properties());
    auto textBox = TextBox::Create();
    add(1208, textBox, textBox->ID(), nullptr);
    auto folder = BinFolder::Create(L"Folder");
    add(1400, folder, folder->ID(), nullptr);
    for (int kind : {1401, 1402, 1403, 1404, 1405})
        add(kind, solidAsset, solid->ID(), nullptr);
    std::shared_ptr<AbstractAsset> animation = Model3DAnimationAsset::Create(L"/walk.fbx");
    add(1408, animation, animation->ID(), nullptr);
    auto group = Model3DGroup::Create(L"Root");
    add(1406, group, group->ID(), nullptr);
    auto material = Model3DMaterial::Create(L"Steel");
    add(1407, material, material->ID(), nullptr);

    std::shared_ptr<AbstractLayer> layer = CameraLayer::Create(L"Camera", 0, 10);
    for (int kind = 1500; kind <= 1507; ++kind)
        add(kind, layer, layer->ID(), layer->Properties());
    auto mask = Mask::Create(QvID(), L"Mask");
    add(1600, mask, mask->ID(), mask->Properties());
    auto point = PathPoint::Create(QvID(), {});
    add(1602, point, point->ID(), point->Properties());
    auto effect3D = Abstract3DEffect::Create(QvID(), L"Effect");
    add(1603, effect3D, effect3D->ID(), effect3D->Properties());
    auto path = MotionPath::Create(MotionPath::Curve, QvID());
    add(1604, path, path->ID(), nullptr);

    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    add(1700, emitter, emitter->ID(), emitter->Properties());
    add(1701, emitter->Shape(), emitter->Shape()->ID(), emitter->Shape()->Properties());
    add(1702, emitter->DirectionStrategy(), emitter->DirectionStrategy()->ID(),
        emitter->DirectionStrategy()->Properties());
    auto system = pyxa::ParticleSystem::Create(L"System");
    add(1703, system, system->ID(), system->Properties());
    auto deflector = pyxa::Deflector::Create(L"Deflector");
    add(1705, deflector, deflector->ID(), deflector->Properties());
    add(1800, deflector->Shape(), deflector->Shape()->ID(), deflector->Shape()->Properties());
    auto force = pyxa::Force::Create(L"Force");
    add(1706, force, force->ID(), force->Properties());
    add(1801, force->Shape(), force->Shape()->ID(), force->Shape()->Properties());
    add(1802, force->Strategy(), force->Strategy()->ID(), force->Strategy()->Properties());
    auto texture = pyxa::ParticleTexture::Create();
    add(1710, texture, texture->ID(), texture->Properties());
    add(1711, texture->FrameStrategy(), texture->FrameStrategy()->ID(), texture->FrameStrategy()->Properties());
    auto mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
    add(1712, mobile, mobile->ID(), mobile->Properties());

    auto effect = EffectInstance::Create(QvID(), 0, 1, L"Blur");
    for (int kind : {1900, 1901, 1902, 1903, 1904, 1905})
        add(kind, effect, effect->ID(), effect->Properties());

    const QvID rootId;
    auto proxy = std::make_shared<kesp::ui::viewer::TimelineProxy>(std::make_shared<RootModel>(rootId));
    add(2204, proxy, rootId, nullptr);
    auto keyFrame = KeyFrame::Create(0, PropertyValue(1), KeyFrame::TemporalLinear);
    add(2300, keyFrame, keyFrame->ID(), nullptr);
    auto tracker = Tracker::Create(QvID(), L"Tracker", 10.0f, 20.0f);
    add(2400, tracker, tracker->ID(), nullptr);
    auto trackingPoint = tracker->PrimaryTrackingPoint();
    add(2401, trackingPoint, trackingPoint->ID(), trackingPoint->Properties());
    auto row = TreeItem::CreateRoot();
    add(2500, row, row->ID(), nullptr);
    auto item = std::make_shared<TimelineItem>(1002, 1401, QvID(), QVariant(), 10, 0, 0, 101);
    add(2501, item, item->ID(), nullptr);

    auto instance = Model3DAssetInstance::Create(QvID(), L"Instance", QvID(), L"Root");
    add(2700, instance, instance->ID(), instance->TransformNode()->Properties());
    add(2702, instance->TransformNode(), instance->TransformNode()->ID(), instance->TransformNode()->Properties());
    auto animationInstance = Model3DAnimationAssetInstance::Create(QvID(), L"Walk");
    add(3100, animationInstance, animationInstance->ID(), animationInstance->Properties());
    auto materialOverride = Model3DMaterialOverride::Create(QvID(), QvID(), L"Override");
    add(3150, materialOverride, materialOverride->ID(), materialOverride->Properties());
    return rows;
}

TEST(DataUtilitiesKinds, IdentifierAndPropertyManagerOfEveryKind)
{
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.kind);
        ASSERT_FALSE(row.id.IsNull());
        EXPECT_EQ(DataUtilities::ObjectID(row.kind, row.object), row.id);
        EXPECT_EQ(DataUtilities::PropertyManager(row.kind, row.object), row.properties);
    }
}

TEST(DataUtilitiesKinds, AnyOtherHolderTypeIsATypeError)
{
    // The most derived class is not the declared one.
    const boost::any derived = CameraLayer::Create(L"Camera", 0, 10);
    EXPECT_THROW(DataUtilities::ObjectID(1500, derived), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::PropertyManager(1502, derived), boost::bad_any_cast);
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.kind);
        EXPECT_THROW(DataUtilities::ObjectID(row.kind, boost::any()), boost::bad_any_cast);
        EXPECT_THROW(DataUtilities::ObjectID(row.kind, boost::any(42)), boost::bad_any_cast);
    }
    // A null pointer of the declared class stands for no object.
    EXPECT_TRUE(DataUtilities::ObjectID(1500, boost::any(std::shared_ptr<AbstractLayer>())).IsNull());
    EXPECT_EQ(DataUtilities::PropertyManager(1500, boost::any(std::shared_ptr<AbstractLayer>())), nullptr);
}

TEST(DataUtilitiesKinds, UnhandledKindsDoNotLookAtTheObject)
{
    for (int kind : {1000, 1150, 2110, 2200, 2600, 0}) {
        EXPECT_TRUE(DataUtilities::ObjectID(kind, boost::any()).IsNull());
        EXPECT_TRUE(DataUtilities::ObjectID(kind, boost::any(42)).IsNull());
    }
    for (int kind : {1000, 1100, 1200, 1208, 1400, 1401, 1408, 1508, 1604, 2300})
        EXPECT_EQ(DataUtilities::PropertyManager(kind, boost::any(42)), nullptr) << kind;
}

TEST(DataUtilitiesKinds, SameLayerUnderAnyLayerKindHasOneIdentifier)
{
    std::shared_ptr<AbstractLayer> layer = AssetLayer::Create(QvID(), L"Layer", 0, 10, true, false);
    const boost::any held = layer;
    EXPECT_EQ(DataUtilities::ObjectID(1500, held), DataUtilities::ObjectID(1503, held));
}

TEST(DataUtilitiesKinds, ProxyWithoutModelHasTheNullIdentifier)
{
    auto proxy = std::make_shared<kesp::ui::viewer::TimelineProxy>(nullptr);
    EXPECT_TRUE(DataUtilities::ObjectID(2204, proxy).IsNull());
}

} // namespace

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Marks every text it is asked for in the utilities' context.
class ContextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "DataUtilities") == 0)
            return QStringLiteral("<%1>").arg(QString::fromLatin1(sourceText));
        return QString();
    }
    bool isEmpty() const override { return false; }
};

TEST(DataUtilitiesKinds, TextsAreTranslatedInTheUtilitiesContext)
{
    ContextTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(DataUtilities::TypeName(1502), QStringLiteral("<Camera Layer>"));
    const boost::any folder = BinFolder::Create(L"Folder");
    EXPECT_EQ(DataUtilities::SetField(1400, folder, 2401, boost::any(std::wstring(L"New"))),
              QStringLiteral("<Set Folder Name>"));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(DataUtilities::TypeName(1502), QStringLiteral("Camera Layer"));
}

} // namespace
