// Kind codes: display names, library type values, identifiers and property managers.

#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/TimelineItem.h"
#include "common/rows/TreeItem.h"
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
#include "render/TimelineProxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;
using qvtl::QvID;

namespace {

// Runs the call and returns the text of the std::exception it throws, so one EXPECT_EQ checks both
// that it throws and with which message. Exceptions not derived from std::exception pass through
// to the test framework.
template <typename Call>
std::string ErrorText(Call&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    // A call that succeeds yields this marker, which differs from the expected messages, so a
    // missing exception shows up as a failed comparison.
    return "(no error)";
}

TEST(DataUtilitiesKinds, DisplayNamesOfEveryNamedKind)
{
    // Maps a kind code to the exact English text expected. If a kind were entered twice, std::map
    // would keep the first entry without notice, so look for an existing one before adding.
    const std::map<int, const char*> names = {
        {TypeSequence, "Sequence"},
        {TypeVideoTrack, "Video Track"},
        {TypeAudioTrack, "Audio Track"},
        {TypeVisualClip, "Visual Clip"},
        {TypeAudioClip, "Audio Clip"},
        {TypeTransition, "Transition"},
        {TypeTextBox, "Text Box"},
        {TypeBinFolder, "Bin Folder"},
        {TypeAssetLayer, "Asset Layer"},
        {TypeEffect3DLayer, "3D Effect Layer"},
        {TypeCameraLayer, "Camera Layer"},
        {TypeLightLayer, "Light Layer"},
        {TypeGradeLayer, "Grade Layer"},
        {TypePointLayer, "Point Layer"},
        {TypeTextLayer, "Text Layer"},
        {TypeModel3DLayer, "3D Model Layer"},
        {TypeMask, "Mask"},
        {TypePathPoint, "Path Point"},
        {TypeEffect3D, "3D Effect"},
        {TypeMotionPath, "Motion Path"},
        {TypeEmitter, "Emitter"},
        {TypeEmitterShape, "Emitter Shape"},
        {TypeEmitterTrajectory, "Emitter Trajectory"},
        {TypeParticleSystem, "Particle System"},
        {TypeDeflector, "Deflector"},
        {TypeForce, "Force"},
        {TypeParticleTexture, "Particle Texture"},
        {TypeTextureFrame, "Texture Frame"},
        {TypeMobileEmitter, "Mobile Emitter"},
        {TypeDeflectorShape, "Deflector Shape"},
        {TypeForceShape, "Force Shape"},
        {TypeForceType, "Force Type"},
        {TypeVisualEffect, "Visual Effect"},
        {TypeAudioEffect, "Audio Effect"},
        {TypeGeometryEffect, "Geometry Effect"},
        {TypeBehaviorEffect, "Behavior Effect"},
        {TypeKeyFrame, "KeyFrame"},
        {TypeTracker, "Tracker"},
        {TypeTrackingPoint, "Tracking Point"},
        {TypeModel3DInstance, "3D Model Instance"},
        {TypeModel3DTransformNode, "3D Model Transform Node"},
        {TypeModel3DAnimationInstance, "3D Model Animation Instance"},
        {TypeModel3DMaterialOverride, "3D Model Material Override"},
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(DataUtilities::TypeName(kind), QString::fromLatin1(name)) << kind;
}

TEST(DataUtilitiesKinds, KindsWithoutDisplayNameAreRefused)
{
    // A kind without a name throws and gets no empty or fallback text. The element type of the
    // list is spelled out so that the constants and the bare literals 0 and -1 share one type.
    for (int kind : std::initializer_list<int>{TypeNone,
                                               TypeProject,
                                               TypeSequenceObject,
                                               TypeMediaAsset,
                                               TypeImageAsset,
                                               TypeSolidAsset,
                                               TypeCompositionAsset,
                                               TypeModel3DAsset,
                                               TypeModel3DGroup,
                                               TypeModel3DMaterial,
                                               TypeModel3DAnimationAsset,
                                               TypeAnyLayer,
                                               TypeAnyEffect,
                                               TypeScopeEffect,
                                               TypeMediaPanelProject,
                                               TypeTimelineProxy,
                                               TypeInterfaceProject,
                                               TypeTreeItem,
                                               TypeTimelineItem,
                                               TypeFieldRow,
                                               TypeClipWindowGroup,
                                               TypePanelState,
                                               0,
                                               -1})
        EXPECT_EQ(ErrorText([&] { DataUtilities::TypeName(kind); }), "Unknown object type") << kind;
}

TEST(DataUtilitiesKinds, LibraryTypeValuesMapToKinds)
{
    // The position in the table is the library's own asset type value, so the order matters: value
    // 3 has to give TypeCompositionAsset.
    const int assets[] = {TypeMediaAsset,       TypeImageAsset,   TypeSolidAsset,
                          TypeCompositionAsset, TypeModel3DAsset, TypeModel3DAnimationAsset};
    for (int type = 0; type <= 5; ++type)
        EXPECT_EQ(DataUtilities::AssetDataType(type), assets[type]);
    // Layer kinds are expected to be consecutive and in the library's order: layer type 0 gives
    // TypeAssetLayer and type 7 gives TypeAssetLayer + 7. A new kind inserted among them would
    // upset this mapping and also slip into the loop over layer kinds in KindRows.
    for (int type = 0; type <= 7; ++type)
        EXPECT_EQ(DataUtilities::LayerDataType(type), TypeAssetLayer + type);
    EXPECT_EQ(DataUtilities::ClipDataType(0), TypeVisualClip);
    EXPECT_EQ(DataUtilities::ClipDataType(1), TypeAudioClip);
    // Plugin types 2 and 3 both give TypeTransition, so the mapping cannot be turned round to
    // recover the library value.
    const int plugins[] = {TypeVisualEffect, TypeAudioEffect,    TypeTransition,
                           TypeTransition,   TypeGeometryEffect, TypeBehaviorEffect};
    for (int type = 0; type <= 5; ++type)
        EXPECT_EQ(DataUtilities::PluginDataType(type), plugins[type]);

    // Each pair holds the values next to the two ends of the valid range, here 0 to 5.
    for (int type : {-1, 6})
        EXPECT_EQ(ErrorText([&] { DataUtilities::AssetDataType(type); }), "Unknown asset type");
    for (int type : {-1, 8})
        EXPECT_EQ(ErrorText([&] { DataUtilities::LayerDataType(type); }), "Unknown layer type");
    // The clip mapping reports the same text as TypeName, not one of its own as the other three
    // do.
    for (int type : {-1, 2})
        EXPECT_EQ(ErrorText([&] { DataUtilities::ClipDataType(type); }), "Unknown object type");
    for (int type : {-1, 6})
        EXPECT_EQ(ErrorText([&] { DataUtilities::PluginDataType(type); }), "Unknown plugin type");
}

// A timeline model whose root object has a fixed identifier.
class RootModel : public CommonModel {
public:
    // A null document is enough here, as the tests need nothing from this model but an identifier
    // they know in advance.
    explicit RootModel(const QvID& id)
        : CommonModel(3, nullptr)
        , m_id(id)
    {
    }
    QvID ID() const override { return m_id; }

private:
    QvID m_id;
};

// One expected answer of the utilities: for this kind and object, ObjectID has to return id and
// PropertyManager has to return properties.
struct KindRow {
    int kind;
    // Holds a shared_ptr of exactly one type. boost::any_cast does not convert from derived to
    // base, so the static type of the pointer put in here decides whether the utilities accept it.
    boost::any object;
    QvID id;
    std::shared_ptr<PropertyManager> properties; // null: the kind has none
};

// Builds a new set of objects and identifiers at each call. Where a variable below is declared
// with an abstract class instead of auto, the boost::any gets the pointer type that the kind is
// declared with; auto could leave the concrete class in it, which the utilities refuse with
// boost::bad_any_cast. The anys share ownership, so the objects survive the return.
std::vector<KindRow> KindRows()
{
    std::vector<KindRow> rows;
    auto add = [&rows](int kind, boost::any object, const QvID& id, std::shared_ptr<PropertyManager> properties) {
        rows.push_back({kind, std::move(object), id, std::move(properties)});
    };

    auto project = Project::Create(AudioVideoSettings());
    for (int kind : {TypeProject, TypeMediaPanelProject, TypeInterfaceProject})
        add(kind, project, project->ID(), nullptr);
    add(TypeSequence, project->Sequence(), project->Sequence()->ID(), nullptr);
    std::shared_ptr<AbstractSequenceTrack> video = project->Sequence()->VideoTracks().front();
    std::shared_ptr<AbstractSequenceTrack> audio = project->Sequence()->AudioTracks().front();
    add(TypeVideoTrack, video, video->ID(), video->Properties());
    add(TypeAudioTrack, audio, audio->ID(), audio->Properties());

    auto solid = SolidAsset::Create(L"Plane", KespColor(), 64, 64, 1.0);
    std::shared_ptr<AbstractAsset> solidAsset = solid;
    // An audio object stands in for the visual clip as well: the kind selects the pointer type to
    // unpack, AbstractSequenceObject, and the concrete class behind it does not matter.
    std::shared_ptr<AbstractSequenceObject> clip = AssetAudioObject::Create(solidAsset);
    for (int kind : {TypeVisualClip, TypeAudioClip, TypeSequenceObject})
        add(kind, clip, clip->ID(), clip->Properties());
    auto transition = Transition::Create(QvID(), 2, 10, 0);
    add(TypeTransition, transition, transition->ID(), transition->Properties());
    auto textBox = TextBox::Create();
    add(TypeTextBox, textBox, textBox->ID(), nullptr);
    auto folder = BinFolder::Create(L"Folder");
    add(TypeBinFolder, folder, folder->ID(), nullptr);
    // Likewise a solid answers for five asset kinds, including media and 3D models, as they share
    // the AbstractAsset pointer.
    for (int kind : {TypeMediaAsset, TypeImageAsset, TypeSolidAsset, TypeCompositionAsset, TypeModel3DAsset})
        add(kind, solidAsset, solid->ID(), nullptr);
    std::shared_ptr<AbstractAsset> animation = Model3DAnimationAsset::Create(L"/walk.fbx");
    add(TypeModel3DAnimationAsset, animation, animation->ID(), nullptr);
    auto group = Model3DGroup::Create(L"Root");
    add(TypeModel3DGroup, group, group->ID(), nullptr);
    auto material = Model3DMaterial::Create(L"Steel");
    add(TypeModel3DMaterial, material, material->ID(), nullptr);

    std::shared_ptr<AbstractLayer> layer = CameraLayer::Create(L"Camera", 0, 10);
    // Covers the eight layer kinds as a run of consecutive codes, using one camera layer for them.
    for (int kind = TypeAssetLayer; kind <= TypeModel3DLayer; ++kind)
        add(kind, layer, layer->ID(), layer->Properties());
    auto mask = Mask::Create(QvID(), L"Mask");
    add(TypeMask, mask, mask->ID(), mask->Properties());
    auto point = PathPoint::Create(QvID(), {});
    add(TypePathPoint, point, point->ID(), point->Properties());
    auto effect3D = Abstract3DEffect::Create(QvID(), L"Effect");
    add(TypeEffect3D, effect3D, effect3D->ID(), effect3D->Properties());
    auto path = MotionPath::Create(MotionPath::Curve, QvID());
    add(TypeMotionPath, path, path->ID(), nullptr);

    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    add(TypeEmitter, emitter, emitter->ID(), emitter->Properties());
    // Passed straight from the accessor, so the any holds the type Shape() returns, which must
    // match the one the utilities ask for. The expected identifier and manager are the part's, not
    // the emitter's.
    add(TypeEmitterShape, emitter->Shape(), emitter->Shape()->ID(), emitter->Shape()->Properties());
    add(TypeEmitterTrajectory, emitter->DirectionStrategy(), emitter->DirectionStrategy()->ID(),
        emitter->DirectionStrategy()->Properties());
    auto system = pyxa::ParticleSystem::Create(L"System");
    add(TypeParticleSystem, system, system->ID(), system->Properties());
    auto deflector = pyxa::Deflector::Create(L"Deflector");
    add(TypeDeflector, deflector, deflector->ID(), deflector->Properties());
    add(TypeDeflectorShape, deflector->Shape(), deflector->Shape()->ID(), deflector->Shape()->Properties());
    auto force = pyxa::Force::Create(L"Force");
    add(TypeForce, force, force->ID(), force->Properties());
    add(TypeForceShape, force->Shape(), force->Shape()->ID(), force->Shape()->Properties());
    add(TypeForceType, force->Strategy(), force->Strategy()->ID(), force->Strategy()->Properties());
    auto texture = pyxa::ParticleTexture::Create();
    add(TypeParticleTexture, texture, texture->ID(), texture->Properties());
    add(TypeTextureFrame, texture->FrameStrategy(), texture->FrameStrategy()->ID(),
        texture->FrameStrategy()->Properties());
    auto mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
    add(TypeMobileEmitter, mobile, mobile->ID(), mobile->Properties());

    auto effect = EffectInstance::Create(QvID(), 0, 1, L"Blur");
    // TypeAnyEffect and TypeScopeEffect have no display name, yet their objects are looked up like
    // those of the other effect kinds.
    for (int kind :
         {TypeVisualEffect, TypeAudioEffect, TypeAnyEffect, TypeScopeEffect, TypeGeometryEffect, TypeBehaviorEffect})
        add(kind, effect, effect->ID(), effect->Properties());

    // The proxy has to answer with the identifier of its model's root, so this value is chosen
    // first and handed to RootModel.
    const QvID rootId;
    auto proxy = std::make_shared<kesp::ui::viewer::TimelineProxy>(std::make_shared<RootModel>(rootId));
    add(TypeTimelineProxy, proxy, rootId, nullptr);
    auto keyFrame = KeyFrame::Create(0, PropertyValue(1), KeyFrame::TemporalLinear);
    add(TypeKeyFrame, keyFrame, keyFrame->ID(), nullptr);
    auto tracker = Tracker::Create(QvID(), L"Tracker", 10.0f, 20.0f);
    add(TypeTracker, tracker, tracker->ID(), nullptr);
    // The tracker brings its primary point with it. The point is expected to give its own manager,
    // the tracker none.
    auto trackingPoint = tracker->PrimaryTrackingPoint();
    add(TypeTrackingPoint, trackingPoint, trackingPoint->ID(), trackingPoint->Properties());
    auto row = TreeItem::CreateRoot();
    add(TypeTreeItem, row, row->ID(), nullptr);
    auto item = std::make_shared<TimelineItem>(1002, TypeMediaAsset, QvID(), QVariant(), 10, 0, 0, 101);
    add(TypeTimelineItem, item, item->ID(), nullptr);

    auto instance = Model3DAssetInstance::Create(QvID(), L"Instance", QvID(), L"Root");
    // An instance answers with the manager of its transform node. This row and the next each
    // expect their own object's identifier but the same manager.
    add(TypeModel3DInstance, instance, instance->ID(), instance->TransformNode()->Properties());
    add(TypeModel3DTransformNode, instance->TransformNode(), instance->TransformNode()->ID(),
        instance->TransformNode()->Properties());
    auto animationInstance = Model3DAnimationAssetInstance::Create(QvID(), L"Walk");
    add(TypeModel3DAnimationInstance, animationInstance, animationInstance->ID(), animationInstance->Properties());
    auto materialOverride = Model3DMaterialOverride::Create(QvID(), QvID(), L"Override");
    add(TypeModel3DMaterialOverride, materialOverride, materialOverride->ID(), materialOverride->Properties());
    return rows;
}

TEST(DataUtilitiesKinds, IdentifierAndPropertyManagerOfEveryKind)
{
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.kind);
        // A null identifier is what ObjectID gives for kinds it does not handle, so a null
        // expected value would let such a kind pass. The assertion ends the test at the first bad
        // row.
        ASSERT_FALSE(row.id.IsNull());
        EXPECT_EQ(DataUtilities::ObjectID(row.kind, row.object), row.id);
        // Compares shared_ptr addresses: the object's own manager must come back, not an equal
        // copy, and null where the kind has none.
        EXPECT_EQ(DataUtilities::PropertyManager(row.kind, row.object), row.properties);
    }
}

TEST(DataUtilitiesKinds, AnyOtherHolderTypeIsATypeError)
{
    // The most derived class is not the declared one.
    const boost::any derived = CameraLayer::Create(L"Camera", 0, 10);
    // Here the any holds a shared_ptr of CameraLayer, not of AbstractLayer, and is refused
    // although the pointer itself would convert.
    EXPECT_THROW(DataUtilities::ObjectID(TypeAssetLayer, derived), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::PropertyManager(TypeCameraLayer, derived), boost::bad_any_cast);
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.kind);
        // Only the kind of the row is used; its object is left aside. An empty any is a type error
        // too, not a way to say that there is no object.
        EXPECT_THROW(DataUtilities::ObjectID(row.kind, boost::any()), boost::bad_any_cast);
        EXPECT_THROW(DataUtilities::ObjectID(row.kind, boost::any(42)), boost::bad_any_cast);
    }
    // A null pointer of the declared class stands for no object.
    EXPECT_TRUE(DataUtilities::ObjectID(TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>())).IsNull());
    EXPECT_EQ(DataUtilities::PropertyManager(TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>())), nullptr);
}

TEST(DataUtilitiesKinds, UnhandledKindsDoNotLookAtTheObject)
{
    for (int kind : std::initializer_list<int>{TypeNone, TypePanelState, TypeFieldRow, TypeWindowSystemState,
                                               TypeEditingViewerState, 0}) {
        // For these kinds neither an empty any nor an int throws, which shows that no cast is
        // tried.
        EXPECT_TRUE(DataUtilities::ObjectID(kind, boost::any()).IsNull());
        EXPECT_TRUE(DataUtilities::ObjectID(kind, boost::any(42)).IsNull());
    }
    // Having an identifier does not mean having properties: with the same 42, ObjectID throws for
    // TypeSequence in the test above, while PropertyManager returns null without looking.
    for (int kind : {TypeNone, TypeProject, TypeSequence, TypeTextBox, TypeBinFolder, TypeMediaAsset,
                     TypeModel3DAnimationAsset, TypeAnyLayer, TypeMotionPath, TypeKeyFrame})
        EXPECT_EQ(DataUtilities::PropertyManager(kind, boost::any(42)), nullptr) << kind;
}

TEST(DataUtilitiesKinds, SameLayerUnderAnyLayerKindHasOneIdentifier)
{
    std::shared_ptr<AbstractLayer> layer = AssetLayer::Create(QvID(), L"Layer", 0, 10, true, false);
    const boost::any held = layer;
    EXPECT_EQ(DataUtilities::ObjectID(TypeAssetLayer, held), DataUtilities::ObjectID(TypeLightLayer, held));
}

TEST(DataUtilitiesKinds, ProxyWithoutModelHasTheNullIdentifier)
{
    // The model may be null; the lookup must then stop at the proxy instead of asking the missing
    // model for its identifier.
    auto proxy = std::make_shared<kesp::ui::viewer::TimelineProxy>(nullptr);
    EXPECT_TRUE(DataUtilities::ObjectID(TypeTimelineProxy, proxy).IsNull());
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
        // Other contexts get a null QString, on which Qt falls back to the source text, so a text
        // looked up under a wrong context would come back without the angle brackets.
        if (qstrcmp(context, "DataUtilities") == 0)
            return QStringLiteral("<%1>").arg(QString::fromLatin1(sourceText));
        return QString();
    }
    // QCoreApplication::installTranslator returns false for an empty translator, and a QTranslator
    // with no file loaded counts as empty.
    bool isEmpty() const override { return false; }
};

TEST(DataUtilitiesKinds, TextsAreTranslatedInTheUtilitiesContext)
{
    ContextTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(DataUtilities::TypeName(TypeCameraLayer), QStringLiteral("<Camera Layer>"));
    const boost::any folder = BinFolder::Create(L"Folder");
    // SetField returns the translated title of the change it made. The value is wrapped as
    // std::wstring because a bare literal would not be held as a string object.
    EXPECT_EQ(DataUtilities::SetField(TypeBinFolder, folder, FieldFolderName, boost::any(std::wstring(L"New"))),
              QStringLiteral("<Set Folder Name>"));
    // Takes the translator out before it goes out of scope. The plain name afterwards shows that
    // the text is looked up at each call and not kept from the first.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(DataUtilities::TypeName(TypeCameraLayer), QStringLiteral("Camera Layer"));
}

} // namespace
