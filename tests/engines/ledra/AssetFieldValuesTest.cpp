// The values that assets, materials and project settings gained for the field tables: they
// survive writing, reading and copying, files without them read the defaults, and objects
// left at the defaults write exactly what they wrote before.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

const KespColor kRed(1.0f, 0.0f, 0.0f, 1.0f, false);
// Generated once per run and shared by the change and check functions of the CompositeShot case.
// Calling Generate in each of them would give two different IDs to compare.
const qvtl::QvID kParentShot = qvtl::QvID::Generate();

// Returns the text of the asset's own element, without the Root it was written under. The tests
// compare these texts whole, so a difference in any written value shows up, even one that no check
// function looks at.
QString AssetXml(const AbstractAsset& asset)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    return asset.Serialize(document, root).ToXmlString();
}

// Hands the node tree straight to the reader, so no text is parsed on this path. The document is a
// local that stays alive until the asset has been created, because the element belongs to it.
// Tests that need altered text call XmlDocument::Read themselves.
std::shared_ptr<AbstractAsset> ReadBack(const AbstractAsset& asset)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = asset.Serialize(document, root);
    return AbstractAsset::CreateFromXml(element, nullptr, nullptr, nullptr, CreationOption_Detached);
}

// One kind of asset for the parameterized tests. The functions run inside each test, so every test
// starts with a fresh asset. The change and check functions must be kept in step: a value set in
// one and not looked for in the other is covered only by the text comparison.
struct AssetCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and hold
    // nothing but letters, digits and underscores, as GoogleTest requires.
    std::string name;
    std::function<std::shared_ptr<AbstractAsset>()> make;
    std::function<void(AbstractAsset&)> change; // sets every new value away from its default
    std::function<void(const AbstractAsset&)> check; // the changed values are there
    std::vector<QString> newElements; // written only once changed
};

// An unchecked downcast: T has to be the type that the case's make function created. For an asset
// read from XML this also relies on the reader having created the same kind again.
template <typename T>
T& As(AbstractAsset& asset)
{
    return static_cast<T&>(asset);
}

template <typename T>
const T& As(const AbstractAsset& asset)
{
    return static_cast<const T&>(asset);
}

// To cover another kind, add an entry here; both parameterized tests then run for it. Building the
// list only stores the functions, so no asset exists until a test calls make.
std::vector<AssetCase> Cases()
{
    return {
        {"Media",
         [] { return MediaAsset::Create(L"/m/clip.mov"); },
         [](AbstractAsset& a) {
             auto& media = As<MediaAsset>(a);
             media.Override().SetFrameRate({true, 23.976});
             media.Override().SetPixelAspectRatio({true, PAR_DVPALWide});
             media.Override().SetAlpha({true, AlphaMode_Premultiplied});
             // The flag is false while the value is set, unlike the other overrides. The pair has
             // to come back as it is, so a value must not be dropped because its override is
             // switched off.
             media.Override().SetColorLevels({false, YUVColorLevels_Studio});
             media.Override().SetColorSpace({true, ColorSpaceStd_Rec601});
             media.SetHardwareAccelerationPermitted(false);
             // This is 2^32 + 3, or 4294967299. An index squeezed through 32 bits anywhere on the
             // way would come back as 3.
             media.SetAudioStreamIndex(0x1'0000'0003ull);
         },
         [](const AbstractAsset& a) {
             const auto& media = As<MediaAsset>(a);
             EXPECT_EQ(media.Override().FrameRate(), std::make_pair(true, 23.976));
             EXPECT_EQ(media.Override().PixelAspectRatio(), std::make_pair(true, PAR_DVPALWide));
             EXPECT_EQ(media.Override().Alpha(), std::make_pair(true, AlphaMode_Premultiplied));
             EXPECT_EQ(media.Override().ColorLevels(), std::make_pair(false, YUVColorLevels_Studio));
             EXPECT_EQ(media.Override().ColorSpace(), std::make_pair(true, ColorSpaceStd_Rec601));
             EXPECT_FALSE(media.HardwareAccelerationPermitted());
             EXPECT_EQ(media.AudioStreamIndex(), 0x1'0000'0003ull) << "all 64 bits are kept";
         },
         {"Override", "HardwareAccelerationPermitted", "AudioStreamIndex"}},
        {"MergedMedia",
         [] {
             // The merged file is linked in make and not in change, because an offset counts only
             // with merged audio. The default state of this case is therefore a merged asset with
             // offset 0, and only the offset element is expected to be new.
             auto media = MediaAsset::Create(L"/m/clip.mov");
             media->RelinkMergedAudio(L"/m/sound.wav");
             return media;
         },
         [](AbstractAsset& a) { As<MediaAsset>(a).SetMergedAudioOffset(-0.25); },
         [](const AbstractAsset& a) {
             EXPECT_EQ(As<MediaAsset>(a).MergedAudioFilename(), std::wstring(L"/m/sound.wav"));
             EXPECT_DOUBLE_EQ(As<MediaAsset>(a).MergedAudioOffset(), -0.25);
         },
         {"MergedAudioOffset"}},
        {"Image",
         [] { return ImageAsset::Create(L"/m/still.png"); },
         [](AbstractAsset& a) {
             // The order matters: the first call sets the NTSC ratio and the second changes only
             // the code. The check then expects PAR_Custom together with the NTSC number, which
             // shows that the code and the ratio are both stored.
             As<ImageAsset>(a).SetPixelAspectRatio(PAR_DVNTSC);
             As<ImageAsset>(a).SetPixelAspectRatio(PAR_Custom); // custom keeps the NTSC ratio
             As<ImageAsset>(a).SetOverriddenAlpha({true, AlphaMode_Premultiplied});
         },
         [](const AbstractAsset& a) {
             const auto& image = As<ImageAsset>(a);
             EXPECT_EQ(image.PixelAspectRatio(), PAR_Custom);
             EXPECT_EQ(image.PixelAspectRatioValue(), AudioVideoSettings::PARValue(PAR_DVNTSC));
             EXPECT_EQ(image.OverriddenAlpha(), std::make_pair(true, AlphaMode_Premultiplied));
         },
         {"PixelAspectRatioCode", "AlphaOverridden", "Alpha"}},
        {"Plane",
         [] { return SolidAsset::Create(L"Plane", kRed, 720, 576, 1.0); },
         [](AbstractAsset& a) { As<SolidAsset>(a).SetPixelAspectRatio(PAR_Custom); },
         [](const AbstractAsset& a) {
             // The plane is made with ratio 1.0 and becoming custom does not alter it. The number
             // alone could not tell this plane from a square one, so the code has to be written as
             // well.
             EXPECT_EQ(As<SolidAsset>(a).PixelAspectRatio(), PAR_Custom);
             EXPECT_EQ(a.PixelAspectRatioValue(), 1.0);
         },
         {"PixelAspectRatioCode"}},
        {"CompositeShot",
         [] { return CompositionAsset::Create(L"Shot", AudioVideoSettings()); },
         [](AbstractAsset& a) {
             auto& shot = As<CompositionAsset>(a);
             shot.SetInPoint(10);
             shot.SetOutPoint(90);
             shot.SetCurrentFrame(33);
             shot.SetPrimary(true);
             shot.SetTemplate(true);
             shot.SetTemplateParentCompositionID(kParentShot);
             // The settings are reached by reference and changed in place; there is no call that
             // hands them back to the shot.
             CompositionRenderSettings& r = shot.RenderSettings();
             r.SetFogEnabled(true);
             r.SetFogNearDistance(0.1f);
             r.SetFogFarDistance(1234.5f);
             r.SetFogDensity(0.3f);
             r.SetFogFalloff(CompositionRenderSettings::ExponentialSquared);
             r.SetFogColor(kRed);
             r.SetMotionBlurEnabled(true);
             r.SetShutterAngle(270.0f);
             r.SetShutterPhase(-135.0f);
             r.SetMaxNumOfSamples(64);
             r.SetUseAdaptiveSamples(false);
         },
         [](const AbstractAsset& a) {
             const auto& shot = As<CompositionAsset>(a);
             EXPECT_EQ(shot.InPoint(), 10);
             EXPECT_EQ(shot.OutPoint(), 90);
             EXPECT_EQ(shot.CurrentFrame(), 33);
             EXPECT_TRUE(shot.IsPrimary());
             EXPECT_TRUE(shot.IsTemplate());
             EXPECT_EQ(shot.TemplateParentCompositionID(), kParentShot);
             const CompositionRenderSettings& r = shot.RenderSettings();
             EXPECT_TRUE(r.FogEnabled());
             // The comparison is exact on purpose. 0.1 and 0.3 have no exact binary form, so text
             // with too few digits would read back as a neighbouring float and fail, while 1234.5
             // is exact and would pass even then.
             EXPECT_EQ(r.FogNearDistance(), 0.1f) << "a float is written so that it reads back exactly";
             EXPECT_EQ(r.FogFarDistance(), 1234.5f);
             EXPECT_EQ(r.FogDensity(), 0.3f);
             EXPECT_EQ(r.FogFalloff(), CompositionRenderSettings::ExponentialSquared);
             EXPECT_EQ(r.FogColor(), kRed);
             EXPECT_TRUE(r.MotionBlurEnabled());
             EXPECT_EQ(r.ShutterAngle(), 270.0f);
             EXPECT_EQ(r.ShutterPhase(), -135.0f);
             EXPECT_EQ(r.MaxNumOfSamples(), 64);
             EXPECT_FALSE(r.UseAdaptiveSamples());
         },
         {"InPoint", "OutPoint", "CurrentFrame", "RenderSettings", "IsPrimary", "IsTemplate",
          "TemplateParentCompositionID"}},
        {"Model",
         [] { return Model3DAsset::Create(L"/m/robot.obj"); },
         [](AbstractAsset& a) {
             // The options are edited through a reference into the asset. All of them are covered
             // by the single ImportOptions element in the list of new elements.
             Model3DImportOptions& o = As<Model3DAsset>(a).SessionOptions();
             o.SetFlipZYAxis(true);
             o.SetCenterAnchorPoint(false);
             o.SetAutoNormalize(false);
             o.SetModelScale(0.01f);
             o.SetModelUnits(LinearType_Inch);
             o.SetNormalGenerationMode(Model3DImportOptions::FromFileAutoSmoothing);
             o.SetAutoSmoothingAngle(33.3f);
             o.SetFlipNormals(true);
             o.SetFlipUVCoordinates(true);
             o.SetUnifyNormals(true);
         },
         [](const AbstractAsset& a) {
             const Model3DImportOptions& o = As<Model3DAsset>(a).SessionOptions();
             EXPECT_TRUE(o.FlipZYAxis());
             EXPECT_FALSE(o.CenterAnchorPoint());
             EXPECT_FALSE(o.AutoNormalize());
             EXPECT_EQ(o.ModelScale(), 0.01f);
             EXPECT_EQ(o.ModelUnits(), LinearType_Inch);
             EXPECT_EQ(o.NormalGenerationMode(), Model3DImportOptions::FromFileAutoSmoothing);
             EXPECT_EQ(o.AutoSmoothingAngle(), 33.3f);
             EXPECT_TRUE(o.FlipNormals());
             EXPECT_TRUE(o.FlipUVCoordinates());
             EXPECT_TRUE(o.UnifyNormals());
         },
         {"ImportOptions"}},
        {"Animation",
         [] { return Model3DAnimationAsset::Create(L"/m/walk.fbx"); },
         [](AbstractAsset& a) { As<Model3DAnimationAsset>(a).SetOverriddenFrameRate(24.0); },
         [](const AbstractAsset& a) {
             const auto& animation = As<Model3DAnimationAsset>(a);
             // The override sits beside the file's own rate and does not replace it: FrameRate
             // gives 24 while FileFrameRate still gives 30.
             EXPECT_TRUE(animation.IsFrameRateOverridden());
             EXPECT_EQ(animation.FrameRate(), 24.0);
             EXPECT_EQ(animation.FileFrameRate(), 30.0);
         },
         {"FrameRateOverridden", "OverriddenFrameRate"}},
    };
}

class AssetFieldValues : public ::testing::TestWithParam<AssetCase> { };

// Guards compatibility in both directions: an untouched asset must not gain elements, and reading
// such XML must give an asset that writes the same text again.
TEST_P(AssetFieldValues, DefaultsWriteNothingNew)
{
    const AssetCase& c = GetParam();
    const auto asset = c.make();
    const QString xml = AssetXml(*asset);
    // Both brackets are part of the search, so a name that begins another name is not mistaken for
    // it: "<Alpha>" does not match "<AlphaOverridden>".
    for (const QString& name : c.newElements)
        EXPECT_FALSE(xml.contains(QLatin1Char('<') + name + QLatin1Char('>'))) << name.toStdString();
    // What a file without the new elements gives is the defaults, written back the same.
    EXPECT_EQ(AssetXml(*ReadBack(*asset)), xml);
}

TEST_P(AssetFieldValues, ChangedValuesSurviveWritingReadingAndCopying)
{
    const AssetCase& c = GetParam();
    const auto asset = c.make();
    c.change(*asset);
    const QString xml = AssetXml(*asset);
    // The closing bracket is left out of this search, so an element that carries attributes is
    // found too.
    for (const QString& name : c.newElements)
        EXPECT_TRUE(xml.contains(QLatin1Char('<') + name)) << name.toStdString();

    // The check function proves that the values arrived, and the text comparison then covers
    // everything else that is written. Either alone would miss something: a value lost in writing
    // leaves both texts equal.
    const auto read = ReadBack(*asset);
    c.check(*read);
    EXPECT_EQ(AssetXml(*read), xml) << "reading and writing again changes nothing";

    // Keeping the identifiers lets the copy's text be compared whole with the source's. The
    // independence tests further down copy with CopyOption_None and compare single values instead.
    const auto copy = asset->Copy(nullptr, CopyOption_KeepIdentifiers);
    c.check(*copy);
    EXPECT_EQ(AssetXml(*copy), xml);
}

// Covers three ways to a meaningless offset: text that is no finite number makes reading fail, an
// offset without merged audio reads as 0, and the setter turns NaN into 0.
TEST(MergedAudioOffset, AnOffsetThatIsNoNumberIsRefusedAndOneWithoutMergedAudioReadsAsNone)
{
    auto merged = MediaAsset::Create(L"/m/clip.mov");
    merged->RelinkMergedAudio(L"/m/sound.wav");
    merged->SetMergedAudioOffset(0.5);
    // C's own number parsing accepts these spellings, so a reader that asks only whether the text
    // converts would let them through.
    for (const char* text : {"nan", "inf", "-inf"}) {
        // 0.5 is exact in binary and is written as "0.5", which the literal search in the next
        // statement depends on.
        QString xml = AssetXml(*merged);
        xml.replace(QStringLiteral("<MergedAudioOffset>0.5</MergedAudioOffset>"),
                    QStringLiteral("<MergedAudioOffset>%1</MergedAudioOffset>").arg(QLatin1String(text)));
        // A replace that finds nothing leaves the text as it was and reports no error. This stops
        // the test if the written form ever changes, before the valid 0.5 is read by mistake.
        ASSERT_TRUE(xml.contains(QLatin1String(text))) << text;
        XmlDocument document;
        ASSERT_TRUE(document.Read(xml)) << text;
        // Stays empty when nothing is thrown, so the check after the catch fails in that case too.
        // It also asks that the error names the element at fault.
        QString message;
        try {
            AbstractAsset::CreateFromXml(document.RootElementNode(), nullptr, nullptr, nullptr,
                                         CreationOption_Detached);
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(message.contains(QLatin1String("MergedAudioOffset"))) << text << ": " << message.toStdString();
    }
    // Without merged audio an offset means nothing.
    QString xml = AssetXml(*merged);
    // Only the file name is removed. The offset element with 0.5 is still in the text, and reading
    // must ignore it without failing.
    xml.replace(QStringLiteral("<MergedAudioFilename>/m/sound.wav</MergedAudioFilename>"), QString());
    XmlDocument document;
    ASSERT_TRUE(document.Read(xml));
    const auto read = std::static_pointer_cast<MediaAsset>(
        AbstractAsset::CreateFromXml(document.RootElementNode(), nullptr, nullptr, nullptr, CreationOption_Detached));
    EXPECT_FALSE(read->IsMerged());
    EXPECT_EQ(read->MergedAudioOffset(), 0.0);
    // A value that is no number is not taken either.
    merged->SetMergedAudioOffset(std::nan(""));
    // The asset held 0.5 before the call, so 0 here means that NaN resets the offset, not that the
    // old value was kept.
    EXPECT_EQ(merged->MergedAudioOffset(), 0.0);
}

// The generator turns each case's name into the test name, as in
// Kinds/AssetFieldValues.DefaultsWriteNothingNew/Media, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Kinds, AssetFieldValues, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<AssetCase>& info) { return info.param.name; });

// Each part changes the copy and then looks at the source. Settings, import options and overrides
// are changed through references, so a copy that shared such an object with its source would
// change both.
TEST(AssetFieldValuesCopy, ACopyChangesApartFromItsSource)
{
    const auto source = CompositionAsset::Create(L"Shot", AudioVideoSettings());
    // The cast is unchecked and relies on Copy returning the same kind of asset as its source.
    const auto copy = std::static_pointer_cast<CompositionAsset>(source->Copy(nullptr, CopyOption_None));
    copy->RenderSettings().SetFogEnabled(true);
    copy->SetInPoint(5);
    EXPECT_FALSE(source->RenderSettings().FogEnabled());
    EXPECT_EQ(source->InPoint(), 0);

    const auto model = Model3DAsset::Create(L"/m/robot.obj");
    const auto modelCopy = std::static_pointer_cast<Model3DAsset>(model->Copy(nullptr, CopyOption_None));
    modelCopy->SessionOptions().SetFlipNormals(true);
    EXPECT_FALSE(model->SessionOptions().FlipNormals()) << "each copy has import options of its own";

    const auto media = MediaAsset::Create(L"/m/clip.mov");
    const auto mediaCopy = std::static_pointer_cast<MediaAsset>(media->Copy(nullptr, CopyOption_None));
    mediaCopy->Override().SetAlpha({true, AlphaMode_Premultiplied});
    EXPECT_FALSE(media->Override().Alpha().first);
}

// The setter takes either a code or a ratio, and each sets the other. A code brings its listed
// ratio, and a ratio is looked up among the listed codes, becoming custom when none fits.
TEST(AssetFieldValuesPixelAspect, CodesAndRatiosStayTogether)
{
    const auto image = ImageAsset::Create(L"/m/still.png");
    EXPECT_EQ(image->PixelAspectRatio(), PAR_Square);
    image->SetPixelAspectRatio(PAR_Anamorphic2To1);
    EXPECT_EQ(image->PixelAspectRatioValue(), 2.0);
    // A floating-point argument selects the ratio form of the setter; the calls with a PAR_ name
    // select the code form.
    image->SetPixelAspectRatio(1.7);
    EXPECT_EQ(image->PixelAspectRatio(), PAR_Custom) << "a ratio of no listed code is custom";
    // The ratio is taken from the same table that the lookup uses, so it matches PAR_DVPAL
    // exactly. The code that follows must also replace the PAR_Custom left by the step before.
    image->SetPixelAspectRatio(AudioVideoSettings::PARValue(PAR_DVPAL));
    EXPECT_EQ(image->PixelAspectRatio(), PAR_DVPAL);
    EXPECT_EQ(As<ImageAsset>(*ReadBack(*image)).PixelAspectRatio(), PAR_DVPAL);

    const auto plane = SolidAsset::Create(L"Plane", kRed, 720, 480, AudioVideoSettings::PARValue(PAR_DVNTSC));
    EXPECT_EQ(plane->PixelAspectRatio(), PAR_DVNTSC) << "the code follows the ratio the plane is made with";
}

// An element of the new kind with a value outside its type is refused, not taken as some value.
TEST(AssetFieldValuesBadInput, OutOfRangeCodesAreRefused)
{
    // Each make function moves the value away from its default first. Defaults are not written, so
    // otherwise there would be no element whose text could be replaced.
    struct Bad {
        std::function<std::shared_ptr<AbstractAsset>()> make;
        QString path; // child path below the asset element, '/'-separated
        QString text;
    };
    const Bad cases[] = {
        {[] {
             auto media = MediaAsset::Create(L"/m/clip.mov");
             media->Override().SetColorSpace({true, ColorSpaceStd_Rec709});
             return media;
         },
         QStringLiteral("Override/ColorSpace"), QStringLiteral("3")},
        {[] {
             auto media = MediaAsset::Create(L"/m/clip.mov");
             media->SetAudioStreamIndex(1);
             // The index is an unsigned 64-bit value. A conversion that wraps would turn -1 into
             // the largest possible index instead of refusing it.
             return media;
         },
         QStringLiteral("AudioStreamIndex"), QStringLiteral("-1")},
        {[] {
             auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
             shot->RenderSettings().SetFogFalloff(CompositionRenderSettings::Exponential);
             return shot;
         },
         QStringLiteral("RenderSettings/FogFalloff"), QStringLiteral("7")},
        {[] {
             auto model = Model3DAsset::Create(L"/m/robot.obj");
             model->SessionOptions().SetModelUnits(LinearType_Foot);
             return model;
         },
         QStringLiteral("ImportOptions/ModelUnits"), QStringLiteral("12")},
        {[] {
             auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
             shot->RenderSettings().SetShutterAngle(90.0f);
             return shot;
         },
         QStringLiteral("RenderSettings/ShutterAngle"), QStringLiteral("wide")},
    };
    for (const Bad& bad : cases) {
        // Adds the path to each failure message, since all cases share the same checks.
        SCOPED_TRACE(bad.path.toStdString());
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        const XmlNode element = bad.make()->Serialize(document, root);
        // A node is a handle into the document, not a copy of it. Walking down and setting the
        // text through this one therefore alters the tree that element still points to, and that
        // is the tree read below.
        XmlNode node = element;
        for (const QString& part : bad.path.split(QLatin1Char('/')))
            node = node.ChildNode(part);
        // Fails when a step of the path is missing, for instance because the value was left at its
        // default. It ends the whole test, so the remaining cases do not run.
        ASSERT_FALSE(node.IsNull());
        node.SetText(bad.text);
        EXPECT_THROW(AbstractAsset::CreateFromXml(element, nullptr, nullptr, nullptr, CreationOption_Detached),
                     XmlParseException);
    }
}

// The material counterpart of AssetXml. Materials need only the parent node to write themselves,
// not the document.
QString MaterialXml(const Model3DMaterial& material)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Materials"));
    return material.Serialize(root).ToXmlString();
}

// Overload for materials, chosen by the argument's type. As with assets, the node tree is read
// directly and no text is parsed.
std::shared_ptr<Model3DMaterial> ReadBack(const Model3DMaterial& material)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Materials"));
    return Model3DMaterial::CreateFromXml(material.Serialize(root));
}

TEST(MaterialFieldValues, DefaultsWriteOnlyWhatWasWrittenBefore)
{
    const auto material = Model3DMaterial::Create(L"Steel");
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Materials"));
    const XmlNode element = material->Serialize(root);
    // The count catches any extra element, also one that nobody thought to list by name.
    EXPECT_EQ(element.ChildNodeCount(), 3) << "ID, Name and IlluminationModel";
    EXPECT_EQ(MaterialXml(*ReadBack(*material)), MaterialXml(*material));
}

// The numbers within a group differ from one another, so a value stored in its neighbour's field
// is noticed. The clear coat factor is 3 and its roughness 4, for example; had both been 3,
// swapping them would pass.
TEST(MaterialFieldValues, ChangedValuesSurviveWritingReadingAndCopying)
{
    const auto material = Model3DMaterial::Create(L"Steel");
    material->SetDiffuseColor(kRed);
    material->SetSpecularColor(KespColor(0.5f, 0.5f, 0.5f, 1.0f, false));
    material->SetAmbientColor(KespColor(0.1f, 0.2f, 0.3f, 1.0f, false));
    material->SetEmissiveColor(KespColor(0.0f, 1.0f, 0.0f, 0.5f, false));
    material->SetShininess(12.5f);
    material->SetDiffuseReflectivity(80.0f);
    material->SetSpecularReflectivity(20.0f);
    material->SetOpacity(33.3f);
    material->SetMaxBumpDepth(7.0f);
    material->SetRefractionIndex(1.33f);
    material->SetRefractionAmount(45.0f);
    material->SetIlluminationModel(IlluminationType_SpecularGlossiness);
    material->SetCookTorranceSpecularReflectance(11.0f);
    material->SetCookTorranceRoughness(22.0f);
    material->SetCookTorranceFresnel({0.9f, 0.8f, 0.7f});
    material->SetReflectionMode(ReflectionType_Planar);
    material->SetOverrideMaterial(true);
    material->SetOcclusionStrength(66.0f);
    material->SetMRMetallicFactor(1.0f);
    material->SetMRRoughnessFactor(2.0f);
    material->SetMRClearCoatFactor(3.0f);
    material->SetMRClearCoatRoughnessFactor(4.0f);
    material->SetAlphaCutOff(12.0f);
    material->SetAlphaMode(Model3DMaterial::Mask);
    material->SetSGGlossinessFactor(5.0f);

    // Shared by the material read back and the copied one, so both are held to the same values. A
    // failed expectation does not stop the rest from being checked.
    const auto check = [](const Model3DMaterial& m) {
        EXPECT_EQ(m.DiffuseColor(), kRed);
        EXPECT_EQ(m.SpecularColor(), KespColor(0.5f, 0.5f, 0.5f, 1.0f, false));
        EXPECT_EQ(m.AmbientColor(), KespColor(0.1f, 0.2f, 0.3f, 1.0f, false));
        EXPECT_EQ(m.EmissiveColor(), KespColor(0.0f, 1.0f, 0.0f, 0.5f, false));
        EXPECT_EQ(m.Shininess(), 12.5f);
        EXPECT_EQ(m.DiffuseReflectivity(), 80.0f);
        EXPECT_EQ(m.SpecularReflectivity(), 20.0f);
        EXPECT_EQ(m.Opacity(), 33.3f);
        EXPECT_EQ(m.MaxBumpDepth(), 7.0f);
        EXPECT_EQ(m.RefractionIndex(), 1.33f);
        EXPECT_EQ(m.RefractionAmount(), 45.0f);
        EXPECT_EQ(m.IlluminationModel(), IlluminationType_SpecularGlossiness);
        EXPECT_EQ(m.GetCookTorranceSettings().specularReflectance, 11.0f);
        EXPECT_EQ(m.GetCookTorranceSettings().roughness, 22.0f);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the list at its commas into extra macro arguments.
        EXPECT_EQ(m.GetCookTorranceSettings().fresnel, (qvtl::matl::QvPoint3_32f{0.9f, 0.8f, 0.7f}));
        EXPECT_EQ(m.ReflectionMode(), ReflectionType_Planar);
        EXPECT_TRUE(m.OverrideMaterial());
        EXPECT_EQ(m.OcclusionStrength(), 66.0f);
        EXPECT_EQ(m.GetMetallicRoughnessSettings().metallicFactor, 1.0f);
        EXPECT_EQ(m.GetMetallicRoughnessSettings().roughnessFactor, 2.0f);
        EXPECT_EQ(m.GetMetallicRoughnessSettings().clearCoatFactor, 3.0f);
        EXPECT_EQ(m.GetMetallicRoughnessSettings().clearCoatRoughnessFactor, 4.0f);
        EXPECT_EQ(m.GetAlphaCutOff(), 12.0f);
        EXPECT_EQ(m.GetAlphaMode(), Model3DMaterial::Mask);
        EXPECT_EQ(m.GetSpecularGlossinessSettings().glossinessFactor, 5.0f);
    };
    const auto read = ReadBack(*material);
    check(*read);
    EXPECT_EQ(MaterialXml(*read), MaterialXml(*material));
    // Takes no option, unlike copying an asset. The text comparison includes the ID element, so
    // the copy has to carry the same ID as its source.
    const auto copy = Model3DMaterial::Copy(*material);
    check(*copy);
    EXPECT_EQ(MaterialXml(*copy), MaterialXml(*material));
}

// The setter and the reader treat a bad number differently: the setter ignores it and keeps the
// current model, while reading throws.
TEST(MaterialFieldValues, IlluminationModelOutsideTheTypesIsRefused)
{
    const auto material = Model3DMaterial::Create(L"Steel");
    material->SetIlluminationModel(2);
    EXPECT_EQ(material->IlluminationModel(), IlluminationType_MetallicRoughness);
    material->SetIlluminationModel(9);
    EXPECT_EQ(material->IlluminationModel(), IlluminationType_MetallicRoughness) << "an unknown number changes nothing";

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Materials"));
    XmlNode element = material->Serialize(root);
    // Replaces the valid number in the tree that element refers to, so only this one field can be
    // the reason for the exception.
    element.ChildNode(QStringLiteral("IlluminationModel")).SetText(QStringLiteral("4"));
    EXPECT_THROW(Model3DMaterial::CreateFromXml(element), XmlParseException);
}

TEST(ProjectSettingsFieldValues, MapSizesRoundTripAndDefaultWhenAbsent)
{
    ProjectSettings settings;
    // These defaults are fixed here because they are left out of the XML. Changing one would alter
    // what existing files without the element mean.
    EXPECT_EQ(settings.ReflectionMapSize(), 512);
    EXPECT_EQ(settings.ShadowMapSize(), 2048);
    EXPECT_EQ(settings.ModelTextureMaxSize(), 4096);

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Project"));
    const XmlNode plain = settings.Serialize(root);
    EXPECT_EQ(plain.ChildNodeCount(), 4) << "defaults add nothing to what older files hold";
    // Goes through the settings' own equality operator, so the absent sizes must have been filled
    // with the same defaults.
    EXPECT_EQ(ProjectSettings::CreateFromXml(plain), settings);

    settings.SetReflectionMapSize(1024);
    settings.SetShadowMapSize(256);
    settings.SetModelTextureMaxSize(8192);
    // Written under the same root as the plain settings. The returned node is the one read, so the
    // earlier element plays no part.
    const XmlNode changed = settings.Serialize(root);
    const ProjectSettings read = ProjectSettings::CreateFromXml(changed);
    EXPECT_EQ(read, settings);
    EXPECT_EQ(read.ReflectionMapSize(), 1024);
    EXPECT_EQ(read.ShadowMapSize(), 256);
    EXPECT_EQ(read.ModelTextureMaxSize(), 8192);
    EXPECT_EQ(read.Serialize(root).ToXmlString(), changed.ToXmlString());
    // Keeps the equality check above honest: an operator that ignored all three sizes would call
    // these settings equal to the defaults and fail here.
    EXPECT_FALSE(read == ProjectSettings());
}

} // namespace
