/*
 * Checks the editing model of sequences, tracks, clips and transitions: builder functions make
 * filled objects, and the tests serialize, read, copy, edit and query them. Round trips compare
 * the first text with the text written after reading, so the builders set many fields away from
 * plain values. The clip list is compared with simple walks over its items, partly after random
 * edits from fixed seeds. Clips are shared pointers that a test may change directly or put into
 * two lists, and the look-ups still have to answer correctly. Frame ranges include the start and
 * exclude the end.
 */
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/observe/ChangeObserver.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlWriter.h"

#include "support/QtTestEnvironment.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace kesp::ledra;
using zdtest::ParseXml;
using zdtest::SerializedText;

namespace {

// Both identifiers are generated anew in each run, so expectations name the constants and not a
// fixed text. No plug-in manager in these tests has a plug-in under either of them.
const qvtl::QvID kDissolve = qvtl::QvID::Generate();
const qvtl::QvID kBlur = qvtl::QvID::Generate();

// The defaults describe ten seconds of material: 250 frames at 25 per second. Each call makes a
// new asset with an identifier of its own, so two clips built through this function do not share
// their media.
std::shared_ptr<MediaAsset> Media(double rate = 25.0, int frames = 250)
{
    auto media = MediaAsset::Create(L"/clips/beach.mov");
    media->SetName(L"beach");
    media->SetMediaInfo(true, true, 1920, 1080, rate, frames);
    return media;
}

// Takes and returns the concrete clip type, so a caller can go on with setters the base class
// lacks. The end frame is exclusive: 0 and 50 make a clip of 50 frames.
template <typename Clip>
std::shared_ptr<Clip> Placed(std::shared_ptr<Clip> clip, FrameNumber start, FrameNumber end, const wchar_t* name)
{
    clip->SetFrames(start, end);
    clip->SetName(name);
    return clip;
}

// Sets values that other tests count on: instance start 12, speed 2, one opacity key, one effect,
// one mask and the template mark. Changing one of them here means changing the expectations in the
// read and copy tests as well.
std::shared_ptr<AssetVisualObject> VisualClip(FrameNumber start, FrameNumber end, const wchar_t* name = L"clip")
{
    auto clip = Placed(AssetVisualObject::Create(Media()), start, end, name);
    clip->SetInstanceStart(12);
    // The bad blend mode case of SequenceBadXml searches the text for the number this mode is
    // written as, 4, so another mode here would need another pattern there.
    clip->SetBlendMode(Blend_Screen);
    clip->SetMotionBlurEnabled(true);
    clip->SetUseProxyMedia(false);
    clip->SetLabel(LabelNumber_3);
    clip->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    // The copy test fetches this key by its time, 400.
    clip->Properties()->KeyFrames("opacity").Add(KeyFrame::Create(400, PropertyValue(50.0f), KeyFrame::TemporalLinear));
    clip->Dazezov().PushBack(EffectInstance::Create(kBlur, EffectInstance::VisualEffect, 2, L"Blur"));
    // The mask is made with the clip's identifier as its parent, and the read test expects that
    // parent again after reading.
    clip->Masks().PushBack(Mask::Create(clip->ID(), L"Mask 1"));
    clip->SetTemplate(true);
    return clip;
}

// The line break in the text has to survive writing and reading. On the filled track this clip, 5
// to 50, lies over clip a, 0 to 50, and a look-up on a shared frame answers with this one because
// it starts later.
std::shared_ptr<TextVisualObject> TextClip()
{
    auto box = TextBox::Create();
    box->SetText(L"Title\nline two");
    auto clip = Placed(TextVisualObject::Create(box), 5, 50, L"title");
    // Behavior effects live in a list of their own, apart from Dazezov, and carry their own
    // plug-in type.
    clip->BehaviorDazezov().PushBack(EffectInstance::Create(kBlur, EffectInstance::BehaviorEffect, 1, L"Typewriter"));
    return clip;
}

// Covers 0 to 100, the same frames as the picture clip it is linked with in FilledSequence. The
// copy test expects the instance start of 3.
std::shared_ptr<AssetAudioObject> AudioClip()
{
    auto clip = Placed(AssetAudioObject::Create(Media()), 0, 100, L"sound");
    clip->SetInstanceStart(3);
    clip->Properties()->SetStaticValue("audioLevel", PropertyValue(-6.0f));
    return clip;
}

// In time order the track holds a at 0, the title at 5, b at 50 and the grade at 200, so At(0) is
// a while b is looked up on frame 60. Transitions keep the order they were added in: index 0 joins
// a and b, index 1 leads onto a. Tests rely on both orders.
std::shared_ptr<VideoTrack> FilledVideoTrack()
{
    auto track = VideoTrack::Create(L"V");
    auto a = VisualClip(0, 50, L"a");
    auto b = VisualClip(50, 120, L"b");
    track->InsertObject(a);
    track->InsertObject(b);
    track->InsertObject(TextClip());
    track->InsertObject(Placed(GradeVisualObject::Create(1280, 720), 200, 260, L"grade"));
    // The cut is at 50; with relative start -5 and length 10 the transition covers frames 45 to
    // 54.
    track->AddTransition(Transition::Create(kDissolve, Transition::VideoTransition, 10, -5), a, b);
    // A missing side is allowed and is written as the null identifier; the test with the unknown
    // clip searches for exactly that text.
    track->AddTransition(Transition::Create(kDissolve, Transition::VideoTransition, 8, 0), nullptr, a);
    track->Properties()->SetStaticValue("opacity", PropertyValue(0.75f));
    track->SetVisible(false);
    return track;
}

// A new sequence already has one video and one audio track, which take the linked pair; a second
// video track is added above. Master solo, zoom and scroll mode are set so that the copy test can
// see them carried over.
std::shared_ptr<EditorSequence> FilledSequence()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    auto sequence = EditorSequence::Create(L"Edit", settings);
    auto video = sequence->VideoTracks().front();
    auto audio = sequence->AudioTracks().front();
    auto picture = VisualClip(0, 100, L"picture");
    auto sound = AudioClip();
    // Each clip stores the other's identifier, so a link takes two calls.
    picture->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(picture->ID());
    video->InsertObject(picture);
    audio->InsertObject(sound);
    // This transition has a clip before it and none after it, the opposite of the fade-in in
    // FilledVideoTrack, so a missing far side is written and read too.
    audio->AddTransition(Transition::Create(kDissolve, Transition::AudioTransition, 12, -12), sound, nullptr);
    auto upper = VideoTrack::Create(sequence, L"Video 2");
    upper->InsertObject(TextClip());
    sequence->InsertVideoTrack(1, upper);
    sequence->AudioMasterTrack()->SetSolo(true);
    sequence->SetTimelineZoom(0.25);
    sequence->SetTimelineScrollSyncMode(true);
    return sequence;
}

// ---- Serialize -> CreateFromXml -> Serialize, one row per class ----

struct RoundTripCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and consist of
    // letters, digits and underscores.
    const char* name;
    // A function and not a finished text: the object is built when the test runs, not while the
    // suite is registered.
    std::function<QString()> serialize;
    std::function<QString(const XmlNode&)> reserialize;
};

// The element itself decides which clip class is made, so this one function serves the four clip
// rows.
QString ClipText(const XmlNode& node) { return SerializedText(*AbstractSequenceObject::CreateFromXml(node)); }

class SequenceRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// A field that is written but not read comes back at its default and changes the second text. That
// shows only when the builder gave it another value, so a newly written field needs one in the
// builders above.
TEST_P(SequenceRoundTrip, SerializeReadSerializeGivesTheSameText)
{
    const QString first = GetParam().serialize();
    // Kept in a variable because the root node handed to the reader belongs to this document.
    XmlDocument document = ParseXml(first);
    const QString second = GetParam().reserialize(document.RootElementNode());
    EXPECT_EQ(first.toStdString(), second.toStdString());
}

// The last argument names each test after its row, where the default would be a number.
INSTANTIATE_TEST_SUITE_P(
    Classes, SequenceRoundTrip,
    ::testing::Values(
        RoundTripCase{"AssetVisualObject", [] { return SerializedText(*VisualClip(10, 90)); }, ClipText},
        RoundTripCase{"TextVisualObject", [] { return SerializedText(*TextClip()); }, ClipText},
        RoundTripCase{"GradeVisualObject",
                      [] { return SerializedText(*Placed(GradeVisualObject::Create(640, 480), 1, 2, L"g")); },
                      ClipText},
        RoundTripCase{"AssetAudioObject", [] { return SerializedText(*AudioClip()); }, ClipText},
        RoundTripCase{"Transition",
                      [] { return SerializedText(*Transition::Create(kDissolve, Transition::AudioTransition, 7, -3)); },
                      [](const XmlNode& node) { return SerializedText(*Transition::CreateFromXml(node)); }},
        RoundTripCase{"VideoTrack", [] { return SerializedText(*FilledVideoTrack()); },
                      [](const XmlNode& node) { return SerializedText(*AbstractSequenceTrack::CreateFromXml(node)); }},
        RoundTripCase{"AudioTrack",
                      [] {
                          // A track can be filled before it belongs to any sequence, as here and
                          // in FilledVideoTrack.
                          auto track = AudioTrack::Create(L"A");
                          track->InsertObject(AudioClip());
                          track->SetSolo(true);
                          return SerializedText(*track);
                      },
                      [](const XmlNode& node) { return SerializedText(*AbstractSequenceTrack::CreateFromXml(node)); }},
        RoundTripCase{"EditorSequence", [] { return SerializedText(*FilledSequence()); },
                      [](const XmlNode& node) { return SerializedText(*EditorSequence::CreateFromXml(node)); }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// ---- Writing straight as text ----

/// A clip with every kind of field its writing takes: effects with picker keys, property
/// visibility and curves, a mask with points on its path, key frames with control points, and
/// names with markup, control and non-ASCII characters.
std::shared_ptr<AssetVisualObject> BusyClip()
{
    // The name mixes markup, quotes, letters outside ASCII, a tab and the control character 1,
    // which XML 1.0 does not allow as text. The space after the hexadecimal escape is needed:
    // without it the e of end would be read as a further digit.
    auto clip = VisualClip(3, 40, L"busy <&> \"\u00e9\u4e2d\"\t\x01 end");
    auto effect = EffectInstance::Create(kBlur, EffectInstance::VisualEffect, 1, L"Curves \u00fc");
    // These narrow strings are UTF-8, the two escaped bytes being one accented letter. The second
    // list ends in an empty name, which has to be written alike by both ways of writing.
    effect->SetPickerPropertyNames({"layer", "l\xc3\xa9"}, {"mask", ""});
    // One property is hidden and one shown explicitly, so both states pass through the writing.
    effect->SetPropertyVisible("radius", false);
    effect->SetPropertyVisible("amount", true);
    effect->SetEffectInstanceData(Curves2DInstanceData::Create(effect->ID()));
    clip->Dazezov().PushBack(effect);
    // This is the mask VisualClip already put on the clip, so the points go onto its existing
    // path.
    const MaskPtr& mask = clip->Masks().At(0);
    mask->Path()->Points().PushBack(PathPoint::Create(1.5f, -2.25f, mask->Path()->ID()));
    // Coordinates far from 1 in both directions check that the two ways of writing format numbers
    // alike.
    mask->Path()->Points().PushBack(PathPoint::Create(1e-7f, 3e9f, mask->Path()->ID()));
    // The position takes a value of two parts, unlike the single number of the opacity key from
    // VisualClip.
    auto key = KeyFrame::Create(80, PropertyValue(qvtl::matl::QvPoint<2, float>{4.5f, -1.0f}), 3);
    key->SetSpatialIncomingControlPoint({0.1f, 0.2f, 0.3f});
    key->SetTemporalIncomingInfluence(33.3f);
    clip->Properties()->KeyFrames("position").Add(key);
    return clip;
}

// Objects can be written in two ways: Serialize builds a node tree that XmlWriter turns into text,
// and Write sends the content to a sink without a tree. Both must give the same bytes, so a field
// added to one needs adding to the other in the same place.
TEST(SequenceWrite, EachKindWrittenStraightAsTextIsTheTextOfItsTree)
{
    struct Row {
        const char* name;
        std::function<XmlNode(XmlNode&)> serialize;
        std::function<void(XmlSink&)> write;
    };
    // The shared pointer is captured by value, so the clip lives as long as the row's functions.
    // Both functions work on the same object, which keeps the identifiers equal in the two texts.
    const auto clipRow = [](const char* name, std::shared_ptr<AbstractSequenceObject> clip) {
        return Row{name, [clip](XmlNode& root) { return clip->Serialize(root); },
                   [clip](XmlSink& sink) { clip->Write(sink); }};
    };
    const auto transition = Transition::Create(kDissolve, Transition::VideoTransition, 10, -5);
    // A parameter with a static value and a key frame is added by hand, so that the transition has
    // properties to write.
    transition->Properties()->CreateProperty("mix", PropertyValue(0.5f), PropertyManager::Flag_CanAnimate);
    transition->Properties()->KeyFrames("mix").Add(
        KeyFrame::Create(40, PropertyValue(0.25f), KeyFrame::TemporalLinear));
    const Row rows[] = {
        clipRow("busy picture", BusyClip()),
        clipRow("text", TextClip()),
        clipRow("grade", Placed(GradeVisualObject::Create(640, 480), 1, 2, L"")),
        clipRow("sound", AudioClip()),
        Row{"transition", [transition](XmlNode& root) { return transition->Serialize(root); },
            [transition](XmlSink& sink) { transition->Write(sink); }},
    };
    // One array for every text, as the clipboard's copy keeps it.
    QByteArray out;
    // The array is not cleared here between rows. Since the whole array is compared, text left
    // over from the row before would fail the next one.
    for (const Row& row : rows) {
        // A new document for each row keeps the element alone under its root.
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        const XmlNode element = row.serialize(root);
        // Fatal, because the tree's text is taken from this node next.
        ASSERT_FALSE(element.IsNull()) << row.name;
        const QByteArray expected = XmlWriter::Write(element.PugiNode(), false, true);
        XmlTextWriter writer(out, true);
        row.write(writer);
        // The array is compared only after this call has ended the writing.
        writer.Finish();
        EXPECT_EQ(out.toStdString(), expected.toStdString()) << row.name;
    }
}

// ---- Reading ----

TEST(SequenceRead, ReadTrackReattachesTransitionsAndParents)
{
    // The text holds identifiers where the objects hold pointers. After reading, the transitions
    // must point to the very clips of the new track, and the clips back to them, which is why
    // pointers are compared below.
    auto source = FilledVideoTrack();
    XmlDocument document = ParseXml(SerializedText(*source));
    auto track = AbstractSequenceTrack::CreateFromXml(document.RootElementNode());
    ASSERT_EQ(track->Objects().Count(), 4u);
    ASSERT_EQ(track->Transitions().size(), 2u);
    const auto a = track->Objects().At(0);
    // Frame 60 lies in b, 50 to 120, and in no other clip of the track.
    const auto b = track->Objects().FindOnFrame(60);
    EXPECT_EQ(a->Name(), L"a");
    EXPECT_EQ(a->OutgoingTransition(), track->Transitions()[0]);
    EXPECT_EQ(b->IncomingTransition(), track->Transitions()[0]);
    EXPECT_EQ(a->IncomingTransition(), track->Transitions()[1]);
    // The null identifier of the fade-in reads as no clip and is not taken for a damaged
    // reference.
    EXPECT_EQ(track->Transitions()[1]->FromObject(), nullptr);
    EXPECT_EQ(a->ParentTrackID(), track->ID());
    EXPECT_DOUBLE_EQ(a->Speed(), 2.0);
    EXPECT_EQ(a->Properties()->KeyFrames("opacity").Count(), 1);
    ASSERT_EQ(a->Dazezov().Count(), 1u);
    EXPECT_EQ(a->Dazezov()[0]->ParentID(), a->ID());
    EXPECT_EQ(a->Dazezov()[0]->Name(), L"Blur");
    // The static casts here check nothing at run time, so each depends on the look-up giving the
    // expected class: At(0) is a, an asset clip.
    const auto& visual = static_cast<const AssetVisualObject&>(*a);
    ASSERT_EQ(visual.Masks().Count(), 1u);
    EXPECT_EQ(visual.Masks()[0]->ParentID(), a->ID());
    EXPECT_TRUE(visual.IsTemplate());
    // Frame 20 is covered by a and by the title; the look-up returns the one later in time order,
    // the title at 5.
    const auto& text = static_cast<const TextVisualObject&>(*track->Objects().FindOnFrame(20));
    ASSERT_EQ(text.BehaviorDazezov().Count(), 1u);
    EXPECT_EQ(text.BehaviorDazezov()[0]->PluginType(), EffectInstance::BehaviorEffect);
    EXPECT_EQ(text.ContentType(), AbstractSequenceObject::Content_Text);
    EXPECT_EQ(text.Text()->Text(), L"Title\nline two");
}

// A transition naming a clip the track does not hold is left out with a warning; the rest of
// the track reads.
TEST(SequenceRead, ATransitionOfAnUnknownClipIsDropped)
{
    // The text is changed where the fade-in names no clip. Its null identifier becomes one that is
    // neither null nor held by the track, which is the difference between a one-sided transition
    // and a damaged one.
    const auto source = FilledVideoTrack();
    QString text = SerializedText(*source);
    const QString find = QStringLiteral("<FromObjectID>00000000-0000-0000-0000-000000000000</FromObjectID>");
    ASSERT_TRUE(text.contains(find));
    text.replace(find, QStringLiteral("<FromObjectID>00000000-0000-4000-8000-00000000000a</FromObjectID>"));
    XmlDocument document = ParseXml(text);
    // Has to exist before the read, because the warning is given during it.
    const zdtest::ExpectQtMessage warning(QStringLiteral("names a clip the track does not hold"));
    const auto track = AbstractSequenceTrack::CreateFromXml(document.RootElementNode());
    EXPECT_EQ(warning.Count(), 1);
    EXPECT_EQ(track->Objects().Count(), source->Objects().Count());
    // Just the altered transition goes; the one between a and b stays.
    EXPECT_EQ(track->Transitions().size(), source->Transitions().size() - 1);
}

namespace {

/// A wipe-like transition plug-in: an edge direction 0 .. 3 and a softness.
class EdgeTransitionPlugin : public AbstractPlugin {
public:
    // The type is passed in so that the same parameters can stand behind a visual transition, an
    // audio transition or a plain effect.
    EdgeTransitionPlugin(const qvtl::QvID& id, PluginType type)
        : m_id(id)
        , m_type(type)
    {
    }
    qvtl::QvID ID() const override { return m_id; }
    std::wstring Name() const override { return L"Edge"; }
    PluginType Type() const override { return m_type; }
    unsigned Version() const override { return 1; }
    // The default of 2 for the direction is what the tests below look for when a transition has
    // taken its parameters from here.
    void DefineProperties(PropertyManager& properties) const override
    {
        properties.CreateProperty("direction", PropertyValue(2), PropertyManager::Flag_AffectsOutput);
        properties.SetRange("direction", PropertyValue(0), PropertyValue(3));
        properties.CreateProperty("softness", PropertyValue(4.0f), PropertyManager::Flag_AffectsOutput);
    }

private:
    qvtl::QvID m_id;
    PluginType m_type;
};

} // namespace

// A transition read with its plug-in at hand takes the plug-in's parameters it lacks, and keeps
// the values it holds; without its plug-in it reads as written.
TEST(SequenceRead, ATransitionTakesTheParametersOfItsInstalledPlugin)
{
    // One identifier serves two plug-ins that differ in type and sit in separate managers, so a
    // match by identifier alone can be told from a match by identifier and type.
    const qvtl::QvID edgeId("7a3e0c52-91d4-4f6b-8e20-3c5d7f9a1b64");
    const auto edge = std::make_shared<EdgeTransitionPlugin>(edgeId, AbstractPlugin::VisualTransition);
    const auto audioEdge = std::make_shared<EdgeTransitionPlugin>(edgeId, AbstractPlugin::AudioTransition);
    const auto installed = std::make_shared<testkit::TestPluginManager>();
    installed->AddPlugin(edge);
    const auto elsewhere = std::make_shared<testkit::TestPluginManager>();
    elsewhere->AddPlugin(audioEdge);

    // As written by a build whose transitions carried no parameters, with one value set.
    auto written = Transition::Create(edgeId, Transition::VideoTransition, 12, -6);
    // Softness is 9 where the plug-in's default is 4, and it has no flags, so a kept value can be
    // told from a default and added flags can be seen. Direction is missing, so it can come only
    // from the plug-in.
    written->Properties()->CreateProperty("softness", PropertyValue(9.0f), 0);
    XmlDocument document = ParseXml(SerializedText(*written));
    const XmlNode element = document.RootElementNode();

    struct Case {
        const char* name;
        std::shared_ptr<AbstractPluginManager> plugins;
        std::shared_ptr<AbstractPlugin> plugin;
        // Whether the transition must end up with the plug-in's parameters.
        bool takes;
    };
    // A plug-in given directly is used when its identifier fits; in the third row it does not, and
    // the manager is asked instead. In the last row the identifier fits, but the plug-in is for
    // audio and the transition for video, so nothing is taken.
    const Case cases[] = {
        {"the plug-in given", nullptr, edge, true},
        {"found by the manager", installed, nullptr, true},
        {"another plug-in given, the own one found", installed,
         std::make_shared<EdgeTransitionPlugin>(qvtl::QvID::Generate(), AbstractPlugin::VisualTransition), true},
        {"not installed", std::make_shared<testkit::TestPluginManager>(), nullptr, false},
        {"a plug-in of the other medium", elsewhere, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = Transition::CreateFromXml(c.plugins, c.plugin, element);
        // Identifier, length and place come from the text in each case, with or without the
        // plug-in.
        EXPECT_EQ(read->ID(), written->ID());
        EXPECT_EQ(read->Length(), 12);
        EXPECT_EQ(read->RelativeStartFrame(), -6);
        const auto& properties = *read->Properties();
        EXPECT_EQ(properties.HasProperty("direction"), c.takes);
        if (c.takes) {
            // The text has no direction, so 2 is the default from DefineProperties.
            EXPECT_EQ(boost::get<int>(properties.StaticValue("direction")), 2);
            ASSERT_TRUE(properties.HasRange("direction"));
            EXPECT_EQ(boost::get<int>(properties.Range("direction").maximum), 3);
        }
        // The value the transition holds stays; whether it renders is the plug-in's word.
        EXPECT_FLOAT_EQ(boost::get<float>(properties.StaticValue("softness")), 9.0f);
        // The flags do come from the plug-in: 0 as written, with the output flag added once the
        // plug-in is found. Masking with that flag leaves other bits out of the comparison.
        EXPECT_EQ(properties.Flags("softness") & PropertyManager::Flag_AffectsOutput,
                  c.takes ? PropertyManager::Flag_AffectsOutput : 0);
    }

    // A project's track reads its transitions the same way.
    const auto a = VisualClip(0, 40);
    // Here the manager passes through the track reader to the transitions. This transition was
    // made from an identifier alone, so both parameters have to come from the plug-in.
    auto track = VideoTrack::Create(L"V1");
    track->InsertObject(a);
    track->AddTransition(Transition::Create(edgeId, Transition::VideoTransition, 10, 0), a, nullptr);
    XmlDocument trackDocument = ParseXml(SerializedText(*track));
    const auto readTrack = AbstractSequenceTrack::CreateFromXml(trackDocument.RootElementNode(), installed);
    ASSERT_EQ(readTrack->Transitions().size(), 1u);
    EXPECT_TRUE(readTrack->Transitions()[0]->Properties()->HasProperty("direction"));
    EXPECT_TRUE(readTrack->Transitions()[0]->Properties()->HasProperty("softness"));
}

// A transition made for an installed plug-in has the plug-in's type and parameters.
TEST(SequenceCreate, ATransitionOfAPluginHasItsTypeAndParameters)
{
    // Made from the plug-in object and not from its identifier, the transition takes its type from
    // there: an audio plug-in gives an audio transition.
    const auto edge = std::make_shared<EdgeTransitionPlugin>(qvtl::QvID::Generate(), AbstractPlugin::AudioTransition);
    const auto made = Transition::Create(edge, 8, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->PluginID(), edge->ID());
    EXPECT_EQ(made->PluginType(), Transition::AudioTransition);
    EXPECT_EQ(made->Length(), 8);
    EXPECT_EQ(boost::get<int>(made->Properties()->StaticValue("direction")), 2);
    // A missing plug-in gives no transition, whereas one of the wrong type, below, throws. Callers
    // have to handle the two differently.
    EXPECT_EQ(Transition::Create(std::shared_ptr<AbstractPlugin>(), 8, 0), nullptr);
    const auto effect = std::make_shared<EdgeTransitionPlugin>(qvtl::QvID::Generate(), AbstractPlugin::VisualEffect);
    EXPECT_THROW(Transition::Create(effect, 8, 0), std::invalid_argument);
}

// One way of damaging the text of FilledVideoTrack, with the error code the reader must report for
// it.
struct BadClipCase {
    const char* name;
    // Must occur in the text, and every occurrence is replaced. A pattern such as
    // GradeVisualObject> fits the opening and the closing tag, so the text stays well formed and
    // the failure comes from the track reader, not from ParseXml.
    const char* find;
    const char* replace;
    int code;
};

class SequenceBadXml : public ::testing::TestWithParam<BadClipCase> { };

TEST_P(SequenceBadXml, TrackReadFailsWithTheReadCode)
{
    QString text = SerializedText(*FilledVideoTrack());
    const QString find = QString::fromUtf8(GetParam().find);
    // A pattern that no longer occurs would otherwise leave the text undamaged.
    ASSERT_TRUE(text.contains(find)) << GetParam().find;
    text.replace(find, QString::fromUtf8(GetParam().replace));
    XmlDocument document = ParseXml(text);
    try {
        AbstractSequenceTrack::CreateFromXml(document.RootElementNode());
        // FAIL records the failure and returns. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "no exception";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), GetParam().code) << error.what();
    }
}

// In the first case the pattern fits a and the title, which both end at 50; the new end of -1 lies
// before their starts at 0 and 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceBadXml,
    ::testing::Values(BadClipCase{"EndBeforeStart", "<EndFrame>50</EndFrame>", "<EndFrame>-1</EndFrame>",
                                  XmlParseException::InvalidValue},
                      BadClipCase{"UnknownClipKind", "GradeVisualObject>", "SoundObject>",
                                  XmlParseException::UnexpectedElement},
                      BadClipCase{"BadBlendMode", "<BlendMode>4</BlendMode>", "<BlendMode>99</BlendMode>",
                                  XmlParseException::InvalidValue},
                      BadClipCase{"BadTransitionType", "<PluginType>2</PluginType>", "<PluginType>0</PluginType>",
                                  XmlParseException::InvalidValue},
                      BadClipCase{"MissingAsset", "AssetID>", "AssetIdentifier>", XmlParseException::MissingElement}),
    [](const ::testing::TestParamInfo<BadClipCase>& info) { return std::string(info.param.name); });

// Create gives a clip default properties, while reading gives it just the written ones. The test
// makes sure that a read, whether it succeeds or throws, does not change what Create gives
// afterwards.
TEST(SequenceRead, ClipsMadeAfterReadsStillGetTheirDefaultProperties)
{
    using Maker = std::function<std::shared_ptr<AbstractSequenceObject>()>;
    // Functions, because a new clip is needed for each comparison.
    const std::vector<Maker> makers = {
        [] { return AssetVisualObject::Create(Media()); },
        [] { return TextVisualObject::Create(TextBox::Create()); },
        [] { return GradeVisualObject::Create(640, 480); },
        [] { return AssetAudioObject::Create(Media()); },
    };
    // Recorded before the first read of this test, to compare with after each one.
    std::vector<std::vector<std::string>> defaults;
    for (const Maker& make : makers)
        defaults.push_back(make()->Properties()->PropertyNames());
    // The counts are fixed because defaults that were already lost would compare equal to
    // themselves.
    ASSERT_EQ(defaults[0].size(), 7u); // speed and the six placement and opacity properties
    ASSERT_EQ(defaults[3].size(), 2u); // speed and the level

    // Reads that succeed, fail after the clip was made, and fail before any clip is made.
    const std::shared_ptr<AbstractSequenceObject> sources[] = {VisualClip(10, 90), TextClip(), AudioClip()};
    // Pairs a text with the property names expected from it; an empty list marks a text whose
    // reading has to fail.
    std::vector<std::pair<QString, std::vector<std::string>>> reads;
    for (const auto& source : sources)
        reads.emplace_back(SerializedText(*source), source->Properties()->PropertyNames());
    // A copy, because emplace_back below may move the vector's elements, which would leave a
    // reference dangling.
    const QString visual = reads[0].first;
    // The replacement works in place, hence the temporary copy of the constant text. The new end
    // of -1 lies before the start at 10.
    reads.emplace_back(QString(visual).replace("<EndFrame>90</EndFrame>", "<EndFrame>-1</EndFrame>"),
                       std::vector<std::string>());
    reads.emplace_back(QString(visual).replace("AssetVisualObject>", "SoundObject>"), std::vector<std::string>());
    for (const auto& [text, names] : reads) {
        XmlDocument document = ParseXml(text);
        // Both outcomes are checked: if a damaged text were read, its names would differ from the
        // empty list, and if a good one threw, the list would not be empty.
        try {
            const auto clip = AbstractSequenceObject::CreateFromXml(document.RootElementNode());
            // A read clip has the properties it was written with, in their order, no more.
            EXPECT_EQ(clip->Properties()->PropertyNames(), names);
        } catch (const XmlParseException&) {
            EXPECT_TRUE(names.empty()) << text.left(60).toStdString();
        }
        // After each read all four kinds are made again, not just the kind that was read.
        for (std::size_t i = 0; i < makers.size(); ++i)
            EXPECT_EQ(makers[i]()->Properties()->PropertyNames(), defaults[i])
                << i << " after " << text.left(60).toStdString();
    }
}

// ---- Copies ----

TEST(SequenceCopy, ClipCopyIsIndependentWithoutTransitions)
{
    auto track = FilledVideoTrack();
    const auto source = track->Objects().At(0);
    // The source must have a transition, or its absence in the copy would prove nothing.
    ASSERT_TRUE(source->OutgoingTransition());
    const auto copy = source->Copy(CopyOption_None);
    EXPECT_NE(copy->ID(), source->ID());
    EXPECT_FALSE(copy->IncomingTransition());
    EXPECT_FALSE(copy->OutgoingTransition());
    EXPECT_TRUE(copy->ParentTrackID().IsNull());
    EXPECT_EQ(copy->StartFrame(), source->StartFrame());
    // Pointers are compared here and for the effect: the copy needs objects of its own, not shared
    // ones.
    EXPECT_NE(copy->Properties(), source->Properties());
    ASSERT_EQ(copy->Dazezov().Count(), 1u);
    EXPECT_NE(copy->Dazezov()[0], source->Dazezov()[0]);
    EXPECT_NE(copy->Dazezov()[0]->ID(), source->Dazezov()[0]->ID());
    // Since the copy has a new identifier, the parent stored in its effects and masks has to
    // change with it.
    EXPECT_EQ(copy->Dazezov()[0]->ParentID(), copy->ID());
    const auto& copiedMasks = static_cast<const VisualObject&>(*copy).Masks();
    ASSERT_EQ(copiedMasks.Count(), 1u);
    EXPECT_NE(copiedMasks[0]->ID(), static_cast<const VisualObject&>(*source).Masks()[0]->ID());
    EXPECT_EQ(copiedMasks[0]->ParentID(), copy->ID());
    EXPECT_TRUE(static_cast<const AssetVisualObject&>(*copy).IsTemplate());
    EXPECT_NE(copy->Properties()->KeyFrames("opacity").At(400)->ID(),
              source->Properties()->KeyFrames("opacity").At(400)->ID());
    // A change to the copy's speed must not reach the source, which still has the 2 from
    // VisualClip.
    copy->Properties()->SetStaticValue("speed", PropertyValue(4.0));
    EXPECT_DOUBLE_EQ(source->Speed(), 2.0);
    // The same asset, unless a replacement is given.
    const auto& visual = static_cast<const AssetVisualObject&>(*source);
    EXPECT_EQ(static_cast<const AssetVisualObject&>(*copy).AssetID(), visual.AssetID());
    const auto other = Media();
    // Another asset replaces the old one while the way it is used stays: the instance start is
    // still 12.
    const auto replaced = source->Copy(CopyOption_None, other);
    EXPECT_EQ(static_cast<const AssetVisualObject&>(*replaced).AssetID(), other->ID());
    EXPECT_EQ(replaced->AssetInstance()->InstanceStart(), 12);
    const auto image = ImageAsset::Create(L"/stills/b.png");
    const auto asImage = std::static_pointer_cast<AssetVisualObject>(source->Copy(CopyOption_None, image));
    // The asset type follows the replacement in the copy; the source stays with media.
    EXPECT_EQ(asImage->AssetType(), AssetType_Image);
    EXPECT_EQ(visual.AssetType(), AssetType_Media);
    // With this option the copy shares its identifier with the source, so a search by identifier
    // can meet two clips under one; the list tests below cover that.
    const auto kept = source->Copy(CopyOption_KeepIdentifiers);
    EXPECT_EQ(kept->ID(), source->ID());
}

TEST(SequenceCopy, AudioClipCopyKeepsItsUseOfTheAsset)
{
    const auto source = AudioClip();
    // AudioClip does not set the template mark, so it is set here to have something to carry over.
    source->SetTemplate(true);
    const auto copy = std::static_pointer_cast<AssetAudioObject>(source->Copy(CopyOption_None));
    EXPECT_EQ(copy->AssetID(), source->AssetID());
    EXPECT_EQ(copy->AssetType(), source->AssetType());
    EXPECT_EQ(copy->InstanceStart(), 3);
    EXPECT_TRUE(copy->IsTemplate());
    // Equal values but a separate instance object, so moving the start in one clip leaves the
    // other alone.
    EXPECT_NE(copy->AssetInstance(), source->AssetInstance());
}

TEST(SequenceCopy, TransitionCopyIsDetachedWithFreshIdentifiers)
{
    auto track = FilledVideoTrack();
    // A reference into the track's list, valid as long as the transitions of the track are not
    // changed.
    const auto& source = track->Transitions()[0];
    source->Properties()->CreateProperty("softness", PropertyValue(0.5f));
    const auto copy = source->Copy(CopyOption_None);
    EXPECT_NE(copy->ID(), source->ID());
    EXPECT_EQ(copy->PluginID(), source->PluginID());
    EXPECT_EQ(copy->Length(), 10);
    EXPECT_EQ(copy->RelativeStartFrame(), -5);
    EXPECT_FALSE(copy->FromObject());
    EXPECT_FALSE(copy->ToObject());
    // Pointers and identifier are both cleared: a single copied transition belongs to no clips
    // until it is added to a track.
    EXPECT_TRUE(copy->FromObjectID().IsNull());
    ASSERT_TRUE(copy->Properties()->HasProperty("softness"));
    EXPECT_NE(copy->Properties(), source->Properties());
    EXPECT_EQ(source->Copy(CopyOption_KeepIdentifiers)->ID(), source->ID());
}

TEST(SequenceCopy, TextClipCopyHasItsOwnTextBox)
{
    const auto source = TextClip();
    const auto copy = std::static_pointer_cast<TextVisualObject>(source->Copy(CopyOption_None));
    // Editing the text of one clip must not change the other, so the boxes and their identifiers
    // differ while the words are the same.
    EXPECT_NE(copy->Text(), source->Text());
    EXPECT_NE(copy->Text()->ID(), source->Text()->ID());
    EXPECT_EQ(copy->Text()->Text(), source->Text()->Text());
}

TEST(SequenceCopy, TrackCopyRelinksTransitionsToTheCopiedClips)
{
    // The copy must be whole in itself: its transitions have to name the copied clips, although
    // these have new identifiers.
    auto source = FilledVideoTrack();
    auto copy = std::static_pointer_cast<VideoTrack>(source->Copy(CopyOption_None));
    EXPECT_NE(copy->ID(), source->ID());
    ASSERT_EQ(copy->Objects().Count(), source->Objects().Count());
    // Both lists are in time order, so equal indices mean a clip and its copy.
    for (std::size_t i = 0; i < copy->Objects().Count(); ++i) {
        EXPECT_NE(copy->Objects().At(i)->ID(), source->Objects().At(i)->ID());
        EXPECT_EQ(copy->Objects().At(i)->ParentTrackID(), copy->ID());
    }
    ASSERT_EQ(copy->Transitions().size(), 2u);
    const auto& transition = copy->Transitions()[0];
    EXPECT_NE(transition->ID(), source->Transitions()[0]->ID());
    EXPECT_EQ(transition->FromObject(), copy->Objects().At(0));
    EXPECT_EQ(transition->ToObject()->Name(), L"b");
    // The joint has to hold in both directions: the clip knows the transition as well.
    EXPECT_EQ(transition->ToObject()->IncomingTransition(), transition);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_NE(copy->Properties(), source->Properties());
}

TEST(SequenceCopy, SequenceCopyGivesFreshIdentifiersAndKeepsLinksBetweenCopies)
{
    auto source = FilledSequence();
    auto copy = source->Copy(CopyOption_None);
    EXPECT_NE(copy->ID(), source->ID());
    const auto picture = copy->VideoTracks().front()->Objects().At(0);
    const auto sound = copy->AudioTracks().front()->Objects().At(0);
    EXPECT_NE(picture->ID(), source->VideoTracks().front()->Objects().At(0)->ID());
    // Both clips of the linked pair get new identifiers, so the stored links have to be translated
    // too, or the copies would point at the clips of the source.
    EXPECT_TRUE(AbstractSequenceObject::AreLinked(*picture, *sound));
    EXPECT_EQ(picture->ParentSequenceID(), copy->ID());
    // The new sequence identifier has to reach down to the effects and not stop at the clips.
    EXPECT_EQ(picture->Dazezov()[0]->ParentTimelineID(), copy->ID());
    EXPECT_EQ(copy->FindSequenceObjectByID(sound->ID()), sound);
    EXPECT_EQ(copy->FindObjectByID(picture->ID()), picture);
    EXPECT_EQ(copy->FindAudioObjectByID(sound->ID()), sound);
    // A look-up by kind must refuse a clip of the other kind, although the identifier exists in
    // the sequence.
    EXPECT_FALSE(copy->FindVisualObjectByID(sound->ID()));
    EXPECT_EQ(copy->FindVisualObjectByID(picture->ID()), picture);
    EXPECT_DOUBLE_EQ(copy->TimelineZoom(), 0.25);
    EXPECT_TRUE(copy->TimelineScrollSyncMode());
    // The source must not learn of the copy's clips.
    EXPECT_FALSE(source->FindSequenceObjectByID(sound->ID()));
    EXPECT_TRUE(copy->AudioMasterTrack()->IsSolo());
    // With identifiers kept there is nothing to translate, so the link is the same in both.
    const auto kept = source->Copy(CopyOption_KeepIdentifiers);
    EXPECT_EQ(kept->AudioTracks().front()->Objects().At(0)->LinkedObjectID(),
              source->AudioTracks().front()->Objects().At(0)->LinkedObjectID());
}

TEST(SequenceRead, ViewStateIsWrittenOnlyWhenChanged)
{
    AudioVideoSettings settings;
    auto sequence = EditorSequence::Create(L"S", settings);
    // An unchanged zoom is left out of the text, and so is an empty clip list, so a reader has to
    // do without either element.
    EXPECT_FALSE(SerializedText(*sequence).contains(QStringLiteral("TimelineZoom")));
    EXPECT_FALSE(SerializedText(*sequence).contains(QStringLiteral("<Objects>")));
    sequence->SetTimelineZoom(0.75);
    XmlDocument document = ParseXml(SerializedText(*sequence));
    EXPECT_DOUBLE_EQ(EditorSequence::CreateFromXml(document.RootElementNode())->TimelineZoom(), 0.75);
}

// ---- Track order and membership ----

TEST(SequenceTracks, VideoTracksCountFromTheBottomAudioTracksFromTheTop)
{
    AudioVideoSettings settings;
    auto sequence = EditorSequence::Create(L"S", settings);
    const auto v1 = sequence->VideoTracks().front();
    const auto a1 = sequence->AudioTracks().front();
    auto v0 = VideoTrack::Create(sequence, L"below");
    auto v2 = VideoTrack::Create(sequence, L"above");
    // Index 0 puts a track beneath the first one, and 99, past the end, puts it on top. The order
    // becomes v0, v1, v2.
    sequence->InsertVideoTrack(0, v0);
    sequence->InsertVideoTrack(99, v2);
    // Made without a sequence; inserting it sets the parent checked below.
    auto a2 = AudioTrack::Create(L"lower");
    sequence->InsertAudioTrack(1, a2);
    EXPECT_EQ(sequence->TrackIndex(v0->ID()), 0);
    EXPECT_EQ(sequence->TrackIndex(v1->ID()), 1);
    EXPECT_EQ(sequence->TrackIndex(v2->ID()), 2);
    // Audio tracks are counted separately, so a1 and v0 both have index 0.
    EXPECT_EQ(sequence->TrackIndex(a1->ID()), 0);
    EXPECT_EQ(sequence->TrackIndex(a2->ID()), 1);
    // The master track has no place among the numbered tracks and gives -1.
    EXPECT_EQ(sequence->TrackIndex(sequence->AudioMasterTrack()->ID()), -1);
    EXPECT_EQ(a2->ParentSequenceID(), sequence->ID());
    EXPECT_EQ(sequence->FindSequenceTrackByID(v2->ID()), v2);
    EXPECT_TRUE(sequence->RemoveTrack(v0->ID()));
    // The tracks above the removed one move down: v1 goes from 1 to 0.
    EXPECT_EQ(sequence->TrackIndex(v1->ID()), 0);
}

TEST(SequenceTracks, InsertingAndRemovingAClipSetsAndClearsItsParents)
{
    AudioVideoSettings settings;
    auto sequence = EditorSequence::Create(L"S", settings);
    // A sequence with tracks but no clips counts as empty.
    EXPECT_TRUE(sequence->IsEmpty());
    const auto track = sequence->VideoTracks().front();
    auto clip = VisualClip(0, 10);
    track->InsertObject(clip);
    EXPECT_FALSE(sequence->IsEmpty());
    EXPECT_EQ(clip->ParentTrackID(), track->ID());
    EXPECT_EQ(clip->ParentSequenceID(), sequence->ID());
    // Inserting sets parents on more than the clip: its asset instance is told the timeline as
    // well.
    EXPECT_EQ(clip->AssetInstance()->ParentTimelineID(), sequence->ID());
    EXPECT_TRUE(track->RemoveObject(clip));
    EXPECT_TRUE(clip->ParentTrackID().IsNull());
    EXPECT_TRUE(clip->ParentSequenceID().IsNull());
    // Removing a clip that is no longer there is no error and answers false.
    EXPECT_FALSE(track->RemoveObject(clip));
    EXPECT_TRUE(sequence->IsEmpty());
}

TEST(SequenceTracks, RemovingATransitionDetachesItFromItsClips)
{
    auto track = FilledVideoTrack();
    // Held by a pointer of its own, with both clips fetched before the removal, so that all three
    // can be examined once the track has let go.
    const auto transition = track->Transitions()[0];
    const auto from = transition->FromObject();
    const auto to = transition->ToObject();
    EXPECT_TRUE(track->RemoveTransition(transition));
    EXPECT_FALSE(from->OutgoingTransition());
    EXPECT_FALSE(to->IncomingTransition());
    EXPECT_FALSE(track->RemoveTransition(transition));
    EXPECT_EQ(track->Transitions().size(), 1u);
}

// ---- Clip lookup by frame ----

class ClipLookup : public ::testing::Test {
protected:
    // The clips go in as c, a, d, b, so the time order the tests see is the list's work.
    void SetUp() override
    {
        // |a 0-10|   gap   |b 20-30|c 30-45|      |d 60-61|
        for (const auto& [start, end, name] : {std::make_tuple(30, 45, L"c"), std::make_tuple(0, 10, L"a"),
                                               std::make_tuple(60, 61, L"d"), std::make_tuple(20, 30, L"b")})
            list.Insert(Placed(GradeVisualObject::Create(1, 1), start, end, name));
    }
    // A dash stands for no clip, which lets the tables below state missing results.
    static std::wstring NameOf(const SequenceObjectPtr& clip) { return clip ? clip->Name() : L"-"; }
    SequenceObjectList list;
};

TEST_F(ClipLookup, KeepsTimeOrder)
{
    std::wstring order;
    for (const auto& clip : list)
        order += clip->Name();
    EXPECT_EQ(order, L"abcd");
    EXPECT_EQ(NameOf(list.FirstByTime()), L"a");
    EXPECT_EQ(NameOf(list.LastByTime()), L"d");
}

TEST_F(ClipLookup, FindOnFrame)
{
    // The rows test both sides of each edge. Frame 9 is the last of a, and 10 belongs to nothing;
    // at 30 b has ended and c has begun, so the answer changes from b to c without a gap.
    const std::pair<FrameNumber, const wchar_t*> rows[] = {{-1, L"-"}, {0, L"a"},  {9, L"a"},  {10, L"-"},
                                                           {19, L"-"}, {20, L"b"}, {29, L"b"}, {30, L"c"},
                                                           {44, L"c"}, {45, L"-"}, {60, L"d"}, {61, L"-"}};
    for (const auto& [frame, name] : rows)
        EXPECT_EQ(NameOf(list.FindOnFrame(frame)), name) << "frame " << frame;
}

TEST_F(ClipLookup, FindInRangeMeetsFirstToLastExclusive)
{
    // A clip counts when it starts before the end of the range and ends after its beginning. From
    // 10 to 20 there is nothing, as a ends at 10 and b starts at 20; one frame more on each side,
    // 9 to 21, finds both.
    const std::tuple<FrameNumber, FrameNumber, const wchar_t*> rows[] = {
        {0, 100, L"abcd"}, {10, 20, L""}, {9, 21, L"ab"}, {30, 31, L"c"},
        {29, 30, L"b"},    {45, 60, L""}, {44, 61, L"cd"}};
    for (const auto& [first, last, names] : rows) {
        std::wstring found;
        for (const auto& clip : list.FindInRange(first, last))
            found += clip->Name();
        EXPECT_EQ(found, names) << first << ".." << last;
    }
}

TEST_F(ClipLookup, AdjacentAndNeighbourQueries)
{
    // A clip lying across the frame is neither before nor after: on 25, inside b, the answers are
    // a and c. On 30 b ends and c starts, so these two are the neighbours. Beyond either end of
    // the clips one side has no answer.
    const std::tuple<FrameNumber, const wchar_t*, const wchar_t*> adjacent[] = {
        {15, L"a", L"b"}, {10, L"a", L"b"}, {30, L"b", L"c"}, {50, L"c", L"d"},
        {70, L"d", L"-"}, {-5, L"-", L"a"}, {25, L"a", L"c"}};
    for (const auto& [frame, before, after] : adjacent) {
        SequenceObjectPtr b, a;
        list.FindAdjacentObjects(frame, b, a);
        EXPECT_EQ(NameOf(b), before) << "frame " << frame;
        EXPECT_EQ(NameOf(a), after) << "frame " << frame;
    }
    SequenceObjectPtr before, after;
    // Index 2 is c. Leaving it out, as when looking for the neighbours of that clip itself, gives
    // d as the next one.
    list.FindAdjacentObjects(30, before, after, list.At(2));
    EXPECT_EQ(NameOf(before), L"b");
    EXPECT_EQ(NameOf(after), L"d");

    auto names = [](const std::vector<SequenceObjectPtr>& clips) {
        std::wstring joined;
        for (const auto& clip : clips)
            joined += clip->Name();
        return joined;
    };
    // The flag puts a clip lying across the frame into both results, or leaves it out of both. On
    // 25 that clip is b: without the flag the results are cd and a, with it bcd and ab.
    const std::tuple<FrameNumber, bool, const wchar_t*, const wchar_t*> neighbours[] = {
        // frame, covering, after, before
        {25, false, L"cd", L"a"}, {25, true, L"bcd", L"ab"}, {62, true, L"", L"abcd"},
        {0, false, L"abcd", L""}, {30, false, L"cd", L"ab"}, {35, true, L"cd", L"abc"},
    };
    for (const auto& [frame, covering, after, before] : neighbours) {
        EXPECT_EQ(names(list.FindAfterFrame(frame, covering)), after) << frame << " " << covering;
        EXPECT_EQ(names(list.FindBeforeFrame(frame, covering)), before) << frame << " " << covering;
    }
}

TEST_F(ClipLookup, MoveKeepsLengthAndOrderAndNotifiesOnRequest)
{
    int notifications = 0;
    // Besides counting the calls, the observer checks that a move is announced as a change of
    // structure.
    list.Observer()->AddObserver([&](const NotificationData& data) {
        ++notifications;
        EXPECT_TRUE(data.structureChanged);
    });
    const auto a = list.At(0);
    // The length stays 10, so a lands on 50 to 60, after c at 30 and before d at 60.
    EXPECT_TRUE(list.Move(a, 50, false));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(a->StartFrame(), 50);
    EXPECT_EQ(a->EndFrame(), 60);
    std::wstring order;
    for (const auto& clip : list)
        order += clip->Name();
    EXPECT_EQ(order, L"bcad");
    // The last argument decides whether observers are told: false above left the count at 0, true
    // brings it to 1.
    EXPECT_TRUE(list.Move(a, 0, true));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(NameOf(list.FirstByTime()), L"a");
    // A clip the list does not hold cannot be moved.
    EXPECT_FALSE(list.Move(GradeVisualObject::Create(1, 1), 5, true));
}

// ---- Planned edits applied to a copy and taken back ----

TEST(SequenceEdits, ResizeAndRemoveAppliedAndRevertedLeaveTheTrackAsItWas)
{
    auto track = FilledVideoTrack();
    // The whole text is the yardstick, so a trace the edits leave in clips, order or transitions
    // shows at the end.
    const QString before = SerializedText(*track);
    const auto a = track->Objects().At(0); // 0-50
    const auto b = track->Objects().FindOnFrame(60); // 50-120
    // Apply: resize a to 10-40 (start and end changed), remove b.
    const FrameNumber aStart = a->StartFrame(), aEnd = a->EndFrame();
    const FrameNumber bStart = b->StartFrame(), bEnd = b->EndFrame();
    // Move keeps the length and gives 10 to 60, so the end is set afterwards to reach 40. The
    // title at 5 now stands ahead of a in the list.
    ASSERT_TRUE(track->Objects().Move(a, 10, false));
    a->SetEndFrame(40);
    ASSERT_TRUE(track->RemoveObject(b));
    EXPECT_EQ(a->Length(), 30);
    // Frame 60 is free because b is out and a ends at 40.
    EXPECT_FALSE(track->Objects().FindOnFrame(60));
    // Revert in reverse order: b back between its frames, then a back to its frames.
    b->SetFrames(bStart, bEnd);
    track->InsertObject(b);
    // Back at 0, a stands before the title again, and the new end turns 0 to 30 into 0 to 50. The
    // order of the clips matters as much as their frames, since the text shows both.
    ASSERT_TRUE(track->Objects().Move(a, aStart, false));
    a->SetEndFrame(aEnd);
    EXPECT_EQ(SerializedText(*track).toStdString(), before.toStdString());
}

TEST(SequenceEdits, SpeedAndInstanceStartWriteBack)
{
    auto clip = VisualClip(0, 10);
    // VisualClip starts with speed 2, so 1 is set first to make the later change visible.
    clip->Properties()->SetStaticValue("speed", PropertyValue(1.0));
    const double previous = clip->Speed();
    clip->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    EXPECT_DOUBLE_EQ(clip->Speed(), 2.0);
    clip->Properties()->SetStaticValue("speed", PropertyValue(previous));
    EXPECT_DOUBLE_EQ(clip->Speed(), 1.0);
    // A start set on the instance is seen through the clip, so the two do not drift apart.
    clip->AssetInstance()->SetInstanceStart(30);
    EXPECT_EQ(clip->InstanceStart(), 30);
    // A text clip has no asset instance, so code handling clips of mixed kinds has to test for
    // null.
    EXPECT_FALSE(TextClip()->AssetInstance());
}

// ---- Transitions, kinds and asset instances ----

TEST(SequenceTransition, PlaceFollowsTheCut)
{
    auto track = FilledVideoTrack();
    const auto between = track->Transitions()[0]; // a 0-50 -> b 50-120, relative -5, length 10
    // The start is the cut plus the relative start, 50 - 5 = 45, and the end is the start plus the
    // length, 45 + 10 = 55.
    EXPECT_EQ(between->CutFrame(), 50);
    EXPECT_EQ(between->StartFrame(), 45);
    EXPECT_EQ(between->EndFrame(), 55);
    // With just a clip after it, the cut is that clip's start. This reference into the list is
    // last used before the AddTransition below, which may move the list's storage.
    const auto& fadeIn = track->Transitions()[1]; // onto a, from nothing
    EXPECT_EQ(fadeIn->CutFrame(), 0);
    EXPECT_EQ(fadeIn->EndFrame(), 8);
    // A fade-out covers the last frames of its clip, b 50-120.
    auto fadeOut = Transition::Create(kDissolve, Transition::VideoTransition, 12, 0);
    track->AddTransition(fadeOut, between->ToObject(), nullptr);
    // With just a clip before it, the transition ends together with that clip: 120 - 12 = 108,
    // although the relative start is 0.
    EXPECT_EQ(fadeOut->StartFrame(), 108);
    EXPECT_EQ(fadeOut->EndFrame(), 120);
    // The place follows the clips as they are now: with a ending at 40 the start becomes 40 - 5 =
    // 35.
    between->FromObject()->SetEndFrame(40);
    EXPECT_EQ(between->StartFrame(), 35);
    EXPECT_THROW(Transition::Create(kDissolve, 1, 5, 0), std::invalid_argument);
    auto transition = Transition::Create(kDissolve, Transition::VideoTransition, 5, 0);
    // A negative length becomes 0 without an error, unlike the unknown type above, which throws.
    transition->SetLength(-3);
    EXPECT_EQ(transition->Length(), 0);
}

TEST(SequenceClip, KindsAndPluginSupport)
{
    struct Row {
        SequenceObjectPtr clip;
        int type;
        int content;
        bool visual;
        bool audio;
        bool behavior;
    };
    // The type is 0 for visual and 1 for audio clips; the content is 0 for clips of an asset, 1
    // for text and 2 for grades. The audio clip therefore shares content 0 with the picture, and
    // the type tells them apart.
    const Row rows[] = {{VisualClip(0, 1), 0, 0, true, false, false},
                        {TextClip(), 0, 1, true, false, true},
                        {GradeVisualObject::Create(1, 1), 0, 2, true, false, false},
                        {AudioClip(), 1, 0, false, true, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.clip->Type(), row.type);
        EXPECT_EQ(row.clip->ObjectKind(), row.type);
        EXPECT_EQ(row.clip->ContentType(), row.content);
        EXPECT_EQ(row.clip->SourceKind(), row.content);
        // Plug-ins are accepted by medium: 0 asks for visual ones and 1 for audio ones, and each
        // of these clips takes just one of the two.
        EXPECT_EQ(row.clip->SupportsPlugin(0), row.visual);
        EXPECT_EQ(row.clip->SupportsPlugin(1), row.audio);
        EXPECT_EQ(row.clip->SupportsBehaviorDazezov(), row.behavior);
        // Among these kinds, asset content alone comes with an instance.
        EXPECT_EQ(row.clip->AssetInstance() != nullptr, row.content == 0);
        EXPECT_TRUE(row.clip->Properties()->HasProperty("speed"));
    }
}

TEST(SequenceClip, EndBeforeStartMakesAnEmptyClip)
{
    auto clip = GradeVisualObject::Create(1, 1);
    clip->SetFrames(10, 20);
    // The end goes no lower than the start, 10, so the length becomes 0 and not -5.
    clip->SetEndFrame(5);
    EXPECT_EQ(clip->EndFrame(), 10);
    EXPECT_EQ(clip->Length(), 0);
}

TEST(SequenceClip, SourceLengthInSequenceFramesAtTheClipsSpeed)
{
    AssetList assets;
    // 500 frames at 50 per second last ten seconds, which are 250 frames of a sequence at 25.
    // Playing twice as fast halves that to 125.
    auto media = Media(50.0, 500); // ten seconds
    // The clip is measured through this list, so the asset has to be in it first.
    assets.All().PushBack(media);
    auto clip = AssetVisualObject::Create(media);
    EXPECT_EQ(clip->SourceLength(assets, 25.0, 0), 250);
    clip->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    EXPECT_EQ(clip->SourceLength(assets, 25.0, 0), 125);
    auto still = AssetVisualObject::Create(ImageAsset::Create(L"/stills/a.png"));
    // Stills and text have no end of their own, and the largest int says so. Adding to such a
    // length would overflow.
    EXPECT_EQ(still->SourceLength(assets, 25.0, 0), INT_MAX);
    EXPECT_EQ(TextClip()->SourceLength(assets, 25.0, 0), INT_MAX);
    AudioVideoSettings settings;
    settings.SetFrameRate(30.0);
    settings.SetFrameCount(90);
    // 90 frames at 30 per second are three seconds, or 180 frames at 60.
    auto shot = CompositionAsset::Create(L"shot", settings);
    assets.All().PushBack(shot);
    EXPECT_EQ(AssetAudioObject::Create(shot)->SourceLength(assets, 60.0, 0), 180);
}

TEST(SequenceClip, AssetInstanceRegistersOnceWithItsAsset)
{
    AssetList assets;
    auto media = Media();
    assets.All().PushBack(media);
    auto clip = Placed(AssetVisualObject::Create(media), 100, 140, L"c");
    clip->SetInstanceStart(10);
    // Unlike a clip's end frame, this end is inclusive: start 10 plus length 40 minus 1 is 49.
    EXPECT_EQ(clip->InstanceEnd(), 49);
    // The speed does not change the measure (in sequence frames, like the instance start).
    clip->Properties()->SetStaticValue("speed", PropertyValue(0.5));
    EXPECT_EQ(clip->InstanceEnd(), 49);
    const auto instance = clip->AssetInstance();
    EXPECT_TRUE(instance->Register(assets, instance));
    // A second registration succeeds but adds nothing, as the count of 1 shows.
    EXPECT_TRUE(instance->Register(assets, instance));
    EXPECT_EQ(media->Instances().Count(), 1u);
    EXPECT_EQ(clip->Asset(assets), media);
    EXPECT_TRUE(instance->Unregister(assets));
    EXPECT_EQ(media->Instances().Count(), 0u);
    // Unlike a repeated registration, a repeated removal is reported with false.
    EXPECT_FALSE(instance->Unregister(assets));
    AssetList empty;
    // With a list that lacks the asset, finding gives nothing and registering gives false, both
    // without an exception.
    EXPECT_FALSE(clip->FindAsset(empty));
    EXPECT_FALSE(instance->Register(empty, instance));
}

TEST(SequenceClip, PlacementFollowsTheTransformProperties)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    auto clip = GradeVisualObject::Create(100, 100);
    // With the default placement the matrix equals a newly made one.
    EXPECT_EQ(clip->TransformationAtTime(0), Matrix4());
    clip->Properties()->SetStaticValue("position", PropertyValue(Point2{10.0f, -4.0f}));
    // Scale is given in percent: 200 doubles x and 50 halves y.
    clip->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(200.0, 50.0, 100.0)));
    // No parent is passed, so the world placement is the clip's own.
    const Matrix4 m = clip->WorldTransformationAtTime(nullptr, 0, true, qvtl::QvID::Null());
    EXPECT_EQ(m, clip->TransformationAtTime(0));
    // A point one unit right and up of the anchor lands at position + (2, 0.5).
    const auto moved = m.TransformPoint(qvtl::matl::QvPoint<3, float>{1.0f, 1.0f, 0.0f});
    // x is 10 + 2 * 1 = 12 and y is -4 + 0.5 * 1 = -3.5, so scaling comes before the shift.
    EXPECT_FLOAT_EQ(moved.x, 12.0f);
    EXPECT_FLOAT_EQ(moved.y, -3.5f);
}

TEST(SequenceClip, RelativeTimeFromTheClipStart)
{
    auto clip = Placed(GradeVisualObject::Create(1, 1), 100, 200, L"g");
    // Relative time is in milliseconds from the clip's start: 25 frames at 25 per second give
    // 1000. The frame before the start gives -40, one frame's duration, and is not cut off at 0.
    EXPECT_EQ(clip->GlobalFrameToRelativeTime(100, 25.0), 0);
    EXPECT_EQ(clip->PlayheadRelativeTime(125, 25.0), 1000);
    EXPECT_EQ(clip->GlobalFrameToRelativeTime(99, 25.0), -40);
}

} // namespace

namespace {

/// What the frame look-ups must give, found by walking every clip.
struct ListReference {
    // Held by reference, so the vector has to outlive this object. The walks rely on it being in
    // the list's own order.
    const std::vector<SequenceObjectPtr>& clips;

    // Where clips overlap the last match wins, the one latest in time order. An empty clip never
    // matches, as no frame is both at or after its start and before its end.
    SequenceObjectPtr OnFrame(FrameNumber frame) const
    {
        SequenceObjectPtr found;
        for (const auto& clip : clips) {
            if (clip->StartFrame() <= frame && frame < clip->EndFrame())
                found = clip;
        }
        return found;
    }
    // Clips starting at or after the frame count even when they are empty. With the flag, those
    // that started earlier and end after the frame join them, and the list's order is kept.
    std::vector<SequenceObjectPtr> AfterFrame(FrameNumber frame, bool includeCovering) const
    {
        std::vector<SequenceObjectPtr> found;
        for (const auto& clip : clips) {
            if (clip->StartFrame() >= frame || (includeCovering && clip->EndFrame() > frame))
                found.push_back(clip);
        }
        return found;
    }
    // The length has to be tested separately: an empty clip at 5 would pass the first two
    // conditions for the range 0 to 10.
    std::vector<SequenceObjectPtr> InRange(FrameNumber first, FrameNumber last) const
    {
        std::vector<SequenceObjectPtr> found;
        for (const auto& clip : clips) {
            if (clip->StartFrame() < last && clip->EndFrame() > first && clip->Length() > 0)
                found.push_back(clip);
        }
        return found;
    }
};

} // namespace

TEST(SequenceObjectListTest, FrameLookUpsAgreeWithAWalkOverEveryClip)
{
    // Clips that overlap, nest, touch, are empty or long, with trims the list never hears about.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The seed fixes the sequence of numbers, so the seed in a failure message is enough to
        // repeat the run.
        std::mt19937 random(seed);
        // The remainder is used and not a standard distribution, whose results may differ between
        // libraries. n must be above 0.
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        SequenceObjectList list;
        std::vector<SequenceObjectPtr> clips;
        const int count = 1 + below(60);
        for (int i = 0; i < count; ++i) {
            const FrameNumber start = below(400);
            // About one clip in six is empty; of the others about one in eight is 300 long and the
            // rest are shorter than 30. A long clip reaches over many later starts, so looking at
            // the nearest start alone would miss it.
            const FrameNumber length = below(6) == 0 ? 0 : (below(8) == 0 ? 300 : below(30));
            auto clip = AssetVisualObject::Create(Media());
            clip->SetFrames(start, start + length);
            clips.push_back(clip);
            list.Insert(clip);
        }
        for (int round = 0; round < 3; ++round) {
            // Made anew in each round, after the edits of the round before.
            const ListReference reference{list.Items()};
            // Starts below 400 and lengths up to 300 put the first ends below 700, so the frames
            // run from before the clips to beyond these ends.
            for (FrameNumber frame = -2; frame < 720; frame += 1 + below(3)) {
                ASSERT_EQ(list.FindOnFrame(frame), reference.OnFrame(frame)) << "seed " << seed << " frame " << frame;
                ASSERT_EQ(list.FindAfterFrame(frame, true), reference.AfterFrame(frame, true)) << seed;
                ASSERT_EQ(list.FindAfterFrame(frame, false), reference.AfterFrame(frame, false)) << seed;
                const FrameNumber last = frame + below(50);
                ASSERT_EQ(list.FindInRange(frame, last), reference.InRange(frame, last)) << seed;
            }
            // Change the list and the clips behind its back, then look again.
            clips[static_cast<std::size_t>(below(count))]->SetEndFrame(below(700));
            // The result is not asserted, because the clip picked may have been removed in round
            // 1. The trim above may set an end before the start, which makes the clip empty.
            list.Move(clips[static_cast<std::size_t>(below(count))], below(400), false);
            if (round == 1)
                list.Remove(clips[static_cast<std::size_t>(below(count))]);
        }
    }
}

TEST(SequenceObjectListTest, LookUpByIdentifierAgreesWithAWalkOverEveryClip)
{
    // Copies that keep their identifier share it with their source: the first in time order answers.
    SequenceObjectList list;
    // The expected answer is the first clip in the list's order with this identifier, or none.
    const auto walk = [&](const qvtl::QvID& id) {
        for (const auto& clip : list)
            if (clip->ID() == id)
                return clip;
        return SequenceObjectPtr();
    };
    std::vector<SequenceObjectPtr> clips;
    for (int i = 0; i < 6; ++i) {
        auto clip = AssetVisualObject::Create(Media());
        // Starts run backwards from 60 to 10, so the order of insertion is the reverse of time
        // order.
        clip->SetFrames(10 * (6 - i), 10 * (6 - i) + 5);
        clips.push_back(clip);
    }
    // The twin shares the identifier of the clip at 40 and starts at 0, so it comes first in time
    // order and has to be the answer.
    const auto twin = clips[2]->Copy(CopyOption_KeepIdentifiers);
    twin->SetFrames(0, 3);
    clips.push_back(twin);
    // Clips that have left the list are asked for as well; the walk then finds none, or the other
    // holder of the identifier. The null identifier has to find nothing.
    const auto check = [&](const char* when) {
        for (const auto& clip : clips)
            EXPECT_EQ(list.GetByID(clip->ID()), walk(clip->ID())) << when;
        EXPECT_EQ(list.GetByID(qvtl::QvID::Null()), nullptr) << when;
    };
    for (const auto& clip : clips)
        list.Insert(clip);
    list.Insert(clips[0]); // listed already
    check("inserted");
    EXPECT_EQ(list.GetByID(twin->ID()), twin);
    // From 80 on, the twin stands behind the clip at 40, so the answer for the shared identifier
    // changes although neither clip left.
    list.Move(twin, 80, false);
    check("moved");
    EXPECT_EQ(list.GetByID(twin->ID()), clips[2]);
    // With its partner gone, the twin has to be found again under the identifier.
    list.Remove(clips[2]);
    check("one of the two removed");
    EXPECT_EQ(list.GetByID(twin->ID()), twin);
    // Removal by identifier hands back the clip it took out.
    EXPECT_EQ(list.Remove(clips[4]->ID()), clips[4]);
    check("removed by identifier");
    list.Clear();
    check("cleared");
}

TEST(TrackTransitionsTest, LookUpByIdentifierAgreesWithAWalkOverTheList)
{
    // A copy that keeps its identifier shares it with its source: the first in the list answers.
    auto track = VideoTrack::Create(L"V");
    std::vector<SequenceObjectPtr> clips;
    for (int i = 0; i < 5; ++i) {
        // Five clips end to end, from 0 to 20 up to 80 to 100, give four cuts, one for each
        // transition.
        clips.push_back(VisualClip(20 * i, 20 * i + 20, L"c"));
        track->InsertObject(clips.back());
    }
    std::vector<std::shared_ptr<Transition>> transitions;
    for (int i = 0; i < 4; ++i)
        transitions.push_back(Transition::Create(kDissolve, Transition::VideoTransition, 4, -2));
    // Shares its identifier with the second transition but is a separate object.
    const auto twin = transitions[1]->Copy(CopyOption_KeepIdentifiers);
    transitions.push_back(twin);
    // For transitions the order that counts is their place in the list, not time.
    const auto walk = [&](const qvtl::QvID& id) {
        for (const auto& each : track->Transitions())
            if (each->ID() == id)
                return each;
        return std::shared_ptr<Transition>();
    };
    const auto check = [&](const char* when) {
        for (const auto& transition : transitions)
            EXPECT_EQ(track->FindTransitionByID(transition->ID()), walk(transition->ID())) << when;
        EXPECT_EQ(track->FindTransitionByID(qvtl::QvID::Null()), nullptr) << when;
    };
    for (int i = 0; i < 4; ++i)
        track->AddTransition(transitions[std::size_t(i)], clips[std::size_t(i)], clips[std::size_t(i) + 1]);
    track->AddTransition(transitions[0], clips[0], clips[1]); // listed already
    // The repeated call has added no second entry.
    EXPECT_EQ(track->Transitions().size(), 4u);
    check("added");
    // The last argument is the position in the list: at 0 the twin comes before its source and
    // answers for the identifier.
    track->AddTransition(twin, nullptr, clips[0], 0);
    check("the twin put first");
    EXPECT_EQ(track->FindTransitionByID(twin->ID()), twin);
    EXPECT_TRUE(track->RemoveTransition(twin));
    EXPECT_FALSE(track->RemoveTransition(twin));
    check("the twin removed");
    EXPECT_EQ(track->FindTransitionByID(twin->ID()), transitions[1]);
    // Taken from the middle, so the one behind it moves up and the look-up has to follow. It
    // joined clips 2 and 3, and the outgoing side of clip 2 is checked below.
    EXPECT_TRUE(track->RemoveTransition(transitions[2]));
    check("one from the middle removed");
    EXPECT_EQ(track->Transitions().size(), 3u);
    EXPECT_EQ(clips[2]->OutgoingTransition(), nullptr);
    // The copied track holds transitions under the same identifiers and has to find them without
    // any AddTransition call from this test.
    const auto copy = std::static_pointer_cast<VideoTrack>(track->Copy(CopyOption_KeepIdentifiers));
    for (const auto& each : track->Transitions())
        EXPECT_EQ(copy->FindTransitionByID(each->ID())->ID(), each->ID()) << "the copy's own";
}

namespace {

// Moves keep the list in start order, a moved clip going after the clips that start where it
// now starts, also when it keeps its place and only its frames change.
TEST(ClipMoves, MatchTakingOutAndPuttingBack)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        SequenceObjectList list;
        std::vector<SequenceObjectPtr> reference;
        // 40 clips share 20 possible starts, 0 to 95 in steps of 5, so equal starts are certain to
        // occur.
        for (int i = 0; i < 40; ++i) {
            auto clip = GradeVisualObject::Create(1, 1);
            const FrameNumber start = below(20) * 5; // many equal starts
            clip->SetFrames(start, start + 1 + below(10));
            list.Insert(clip);
            // upper_bound gives the place after the clips with an equal start, which is the rule
            // the list has to follow.
            const auto at = std::upper_bound(
                reference.begin(), reference.end(), start,
                [](FrameNumber frame, const SequenceObjectPtr& each) { return frame < each->StartFrame(); });
            reference.insert(at, clip);
        }
        // About one move in three goes anywhere from 0 to 99; the others shift the clip by -2 to 2
        // frames, so some leave its start unchanged.
        for (int move = 0; move < 200; ++move) {
            const auto clip = reference[static_cast<std::size_t>(below(40))];
            // Often a small step, which mostly keeps the clip's place.
            const FrameNumber start = below(3) == 0 ? below(100) : clip->StartFrame() + below(5) - 2;
            const FrameNumber length = clip->EndFrame() - clip->StartFrame();
            // Taken out before the move: the move changes the clip's start, and with the clip
            // still inside, the reference would no longer be sorted for upper_bound.
            reference.erase(std::find(reference.begin(), reference.end(), clip));
            ASSERT_TRUE(list.Move(clip, start, false));
            const auto at = std::upper_bound(
                reference.begin(), reference.end(), start,
                [](FrameNumber frame, const SequenceObjectPtr& each) { return frame < each->StartFrame(); });
            reference.insert(at, clip);
            ASSERT_EQ(clip->EndFrame() - clip->StartFrame(), length);
            // The full order is compared, so a clip put before others with the same start fails
            // here.
            ASSERT_EQ(list.Items(), reference) << "seed " << seed << " move " << move;
        }
    }
}

} // namespace

namespace {

// The list's promises after every edit, checked against a walk over the clips it holds: start
// order (equal starts in the order they came), each clip once, every look-up by frame, the clip
// that ends last, and membership.
void ExpectListHolds(const SequenceObjectList& list, const std::vector<SequenceObjectPtr>& gone, const char* when)
{
    // The assertions are fatal but leave only this function, so the calling test goes on to its
    // next step.
    const auto& items = list.Items();
    for (std::size_t i = 1; i < items.size(); ++i)
        ASSERT_LE(items[i - 1]->StartFrame(), items[i]->StartFrame()) << when << ": out of order at " << i;
    for (const auto& clip : items) {
        ASSERT_EQ(std::count(items.begin(), items.end(), clip), 1) << when;
        ASSERT_TRUE(list.Contains(clip)) << when;
    }
    for (const auto& clip : gone)
        ASSERT_FALSE(list.Contains(clip)) << when << ": a removed clip is still held";
    const ListReference reference{items};
    FrameNumber latest = 0;
    for (const auto& clip : items)
        latest = std::max(latest, clip->EndFrame());
    // Goes frame by frame from just before 0 to just past the last end, so that both edges of the
    // clips in between are met.
    for (FrameNumber frame = -1; frame <= latest + 1; ++frame) {
        ASSERT_EQ(list.FindOnFrame(frame), reference.OnFrame(frame)) << when << ": frame " << frame;
        ASSERT_EQ(list.FindAfterFrame(frame, true), reference.AfterFrame(frame, true)) << when << ": frame " << frame;
        ASSERT_EQ(list.FindInRange(frame, frame + 7), reference.InRange(frame, frame + 7)) << when;
    }
    // Among equal ends the clip later in time order is the last one, hence the comparison with >=
    // below.
    SequenceObjectPtr last;
    for (const auto& clip : items)
        if (!last || clip->EndFrame() >= last->EndFrame())
            last = clip;
    ASSERT_EQ(list.LastByTime(), last) << when;
}

} // namespace

// Every kind of edit, each followed by a look-up (so that the tree of latest ends is in use when
// the next edit comes): trims that keep a clip's place update it where it is, edits that change
// the order or the count have it built again, and a clip held by two lists keeps both right.
// Clips put in and taken out one after another, each edit followed by look-ups, as an overwrite
// of many clips does: the list's tree of ends follows each edit and every answer is the walk's.
TEST(SequenceObjectListTest, LookUpsBetweenInsertsAndRemovalsAgreeWithAWalkOverEveryClip)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        SequenceObjectList list;
        std::vector<SequenceObjectPtr> listed;
        for (int edit = 0; edit < 150; ++edit) {
            // Mostly inserts at first, so that the list grows past several tree sizes, then as
            // many removals.
            const bool insert = listed.empty() || below(100) < (edit < 90 ? 75 : 30);
            // The emptiness test above comes first, so a removal always has a clip to pick. Up to
            // edit 89 about 75 edits in 100 are inserts, later about 30.
            if (insert) {
                const FrameNumber start = below(300);
                // About one clip in five is empty, and of the others about one in ten is 200 long,
                // reaching over many that start later.
                const FrameNumber length = below(5) == 0 ? 0 : (below(10) == 0 ? 200 : below(25));
                auto clip = AssetVisualObject::Create(Media());
                clip->SetFrames(start, start + length);
                list.Insert(clip);
                listed.push_back(clip);
            } else {
                // listed is in order of insertion, not of time, so the removals fall anywhere in
                // the list.
                const auto at = listed.begin() + below(static_cast<int>(listed.size()));
                ASSERT_TRUE(list.Remove(*at)) << "seed " << seed << " edit " << edit;
                listed.erase(at);
            }
            ASSERT_EQ(list.Count(), listed.size());
            const ListReference reference{list.Items()};
            for (int look = 0; look < 4; ++look) {
                // Frames run from -2 to 517, while no clip ends after 499, as starts go up to 299
                // and lengths to 200. Look-ups that find nothing therefore occur on both sides.
                const FrameNumber frame = below(520) - 2;
                const FrameNumber last = frame + below(60);
                ASSERT_EQ(list.FindOnFrame(frame), reference.OnFrame(frame)) << "seed " << seed << " edit " << edit;
                ASSERT_EQ(list.FindInRange(frame, last), reference.InRange(frame, last))
                    << "seed " << seed << " edit " << edit;
                ASSERT_EQ(list.FindAfterFrame(frame, true), reference.AfterFrame(frame, true)) << seed;
            }
            if (!listed.empty() && below(4) == 0) {
                // A trim the list hears of, after the edits.
                const auto& clip = listed[static_cast<std::size_t>(below(static_cast<int>(listed.size())))];
                // No look-up follows until the next edit is done, so the list has to cope with a
                // trim and an insert or removal together.
                clip->SetEndFrame(clip->StartFrame() + below(40));
            }
        }
    }
}

TEST(SequenceObjectListTest, EditsKeepTheOrderAndEveryLookUpRight)
{
    enum Kind { Insert, Remove, Move, Trim, Place, Clear };
    struct Edit {
        const char* name;
        Kind kind;
        // Index into clips; Clear does not use it.
        int clip;
        // Read for Insert, Place and Move; rows of the other kinds have 0 here.
        FrameNumber start;
        // Read for Insert, Trim and Place; a move keeps the length and needs no end.
        FrameNumber end;
    };
    // Clips 0..5: |0 0-10|1 10-20|2 20-30|3 30-40|4 40-50|5 50-60|, then inserted as the edits say.
    const Edit edits[] = {
        {"the last clip trimmed longer", Trim, 5, 0, 90},
        {"a middle clip trimmed shorter", Trim, 2, 0, 22},
        {"a clip trimmed to cover the next ones", Trim, 1, 0, 45},
        {"a clip trimmed to nothing", Trim, 3, 0, 30},
        {"a move that keeps the clip's place", Move, 4, 41, 0},
        {"a move past its neighbours", Move, 0, 70, 0},
        {"a move to the front", Move, 5, -5, 0},
        {"a move onto another clip's start", Move, 2, 10, 0},
        {"a clip inserted between others", Insert, 6, 33, 38},
        {"a clip inserted where one starts", Insert, 7, 10, 12},
        {"a start changed in place", Place, 6, 32, 39},
        {"the first clip removed", Remove, 5, 0, 0},
        {"a middle clip removed", Remove, 7, 0, 0},
        {"a removed clip trimmed", Trim, 7, 0, 200},
        {"a clip inserted after the removals", Insert, 8, 100, 120},
        {"the longest clip trimmed back", Trim, 8, 0, 101},
        {"everything cleared", Clear, 0, 0, 0},
        {"a clip inserted into the empty list", Insert, 9, 3, 4},
    };
    std::vector<SequenceObjectPtr> clips;
    // Clips 6 to 9 are made here too but stay out of the list until an Insert row gives them their
    // frames.
    for (int i = 0; i < 10; ++i)
        clips.push_back(Placed(GradeVisualObject::Create(1, 1), 10 * i, 10 * i + 10, L"c"));
    SequenceObjectList list;
    // Held by pointer so that it can be destroyed in the middle of the edits while its clips go
    // on.
    auto other = std::make_unique<SequenceObjectList>();
    for (int i = 0; i < 6; ++i) {
        list.Insert(clips[std::size_t(i)]);
        other->Insert(clips[std::size_t(i)]);
    }
    std::vector<SequenceObjectPtr> gone;
    ExpectListHolds(list, gone, "made");
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const auto& clip = clips[std::size_t(edit.clip)];
        switch (edit.kind) {
        case Insert:
            // Frames first, then insertion, since the list places a clip by its start.
            clip->SetFrames(edit.start, edit.end);
            list.Insert(clip);
            // A clip that is put back must no longer be expected to be absent.
            gone.erase(std::remove(gone.begin(), gone.end(), clip), gone.end());
            break;
        case Remove:
            ASSERT_TRUE(list.Remove(clip));
            // The second call has to find nothing, which also shows that the clip was listed once.
            ASSERT_FALSE(list.Remove(clip));
            gone.push_back(clip);
            break;
        case Move: ASSERT_TRUE(list.Move(clip, edit.start, false)); break;
        case Trim: clip->SetEndFrame(edit.end); break;
        case Place: clip->SetFrames(edit.start, edit.end); break; // behind the list's back, keeping the order
        case Clear:
            // Noted before Clear empties the list the clips are read from.
            gone.insert(gone.end(), list.Items().begin(), list.Items().end());
            list.Clear();
            break;
        }
        ExpectListHolds(list, gone, edit.name);
        // Clip 4 appears in one row, the first Move, so the second list is there for the four
        // trims before it and goes right after that move.
        if (edit.clip == 4)
            other.reset(); // the second list goes; its clips live on and keep changing
        if (other) {
            std::vector<SequenceObjectPtr> items = other->Items();
            // Comparing a sorted copy with the items shows whether starts have changed order
            // without the second list being told; the full check is made only when they have not.
            std::stable_sort(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return a->StartFrame() < b->StartFrame(); });
            // The second list hears only trims; its order holds while starts keep their order.
            if (items == other->Items())
                ExpectListHolds(*other, {}, "the second list");
        }
    }
    // Clear took out everything, and the last row put clip 9 alone into the list.
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.LastByTime(), clips[9]);
}

namespace {

/// The nearest clip ending at or before the frame (the later in time order among equal ends) and
/// the first in time order starting at or after it that does not end at or before it, found by
/// walking every clip.
void AdjacentByWalk(const std::vector<SequenceObjectPtr>& clips, FrameNumber frame, const SequenceObjectPtr& excluded,
                    SequenceObjectPtr& before, SequenceObjectPtr& after)
{
    // Cleared first, so a side without a clip comes back as null and nothing is left from an
    // earlier call.
    before.reset();
    after.reset();
    for (const auto& clip : clips) {
        if (clip == excluded)
            continue;
        if (clip->EndFrame() <= frame && (!before || clip->EndFrame() >= before->EndFrame()))
            before = clip;
        // An empty clip exactly at the frame, say 50 to 50 for frame 50, already counts as before;
        // the test of the end keeps it from being the one after as well.
        if (!after && clip->StartFrame() >= frame && clip->EndFrame() > frame)
            after = clip;
    }
}

std::vector<SequenceObjectPtr> BeforeFrameByWalk(const std::vector<SequenceObjectPtr>& clips, FrameNumber frame,
                                                 bool includeCovering)
{
    // Works in passes: find the smallest end above the last one used, then take the clips with
    // that end in the order given. With ends 10, 5 and 10 the first pass gives the second clip,
    // the next pass the first and the third.
    std::vector<SequenceObjectPtr> found;
    for (FrameNumber end = std::numeric_limits<FrameNumber>::min();;) {
        // Clips by end, each end's clips in time order, without sorting.
        FrameNumber next = std::numeric_limits<FrameNumber>::max();
        for (const auto& clip : clips) {
            // The clip has ended by the frame or, with the flag, lies across it. The second inner
            // loop has to use the same test, or a pass could find an end and then no clip for it.
            const bool counts = clip->EndFrame() <= frame
                || (includeCovering && clip->StartFrame() < frame && frame < clip->EndFrame());
            if (counts && clip->EndFrame() > end)
                next = std::min(next, clip->EndFrame());
        }
        // The value was not lowered, so no clip is left to take.
        if (next == std::numeric_limits<FrameNumber>::max())
            return found;
        for (const auto& clip : clips) {
            const bool counts = clip->EndFrame() <= frame
                || (includeCovering && clip->StartFrame() < frame && frame < clip->EndFrame());
            if (counts && clip->EndFrame() == next)
                found.push_back(clip);
        }
        // The bound rises with each pass, so the loop comes to an end and no clip is taken twice.
        end = next;
    }
}

} // namespace

// Runs of edits with no look-up between them (an overwrite taking a clip out and putting another
// where it was, plain inserts and removals, trims and moves heard by the list, a clip put back
// where another was taken out earlier): after each run every look-up agrees with a walk over the
// clips, and each look-up leaves the list right for the next run.
TEST(SequenceObjectListTest, LookUpsAfterRunsOfEditsAgreeWithAWalkOverEveryClip)
{
    // Kinds comes last and so equals the number of real kinds; a new kind has to go before it to
    // be drawn.
    enum Kind { Overwrite, OverwriteLonger, Insert, Remove, Trim, Move, RemoveThenInsertElsewhere, Kinds };
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // The declared result is the base pointer, which is what the list and the vectors hold.
        const auto made = [&](FrameNumber start, FrameNumber end) -> SequenceObjectPtr {
            auto clip = AssetVisualObject::Create(Media());
            clip->SetFrames(start, end);
            return clip;
        };
        SequenceObjectList list;
        std::vector<SequenceObjectPtr> listed;
        // Clips side by side with a few overlapping, so that several share starts.
        for (int i = 0; i < 40 + below(40); ++i) {
            // The bound in the loop head is drawn again at each step, so there are between 40 and
            // 79 clips. About one in six starts 5 frames early, the fourth for example at 25 and
            // not at 30.
            const FrameNumber start = 10 * i + (below(6) == 0 ? -5 : 0);
            // Lengths are 1 to 10 frames, or 1 to 40 for about one clip in five, which can then
            // reach over several later starts.
            listed.push_back(made(start, start + 1 + below(below(5) == 0 ? 40 : 10)));
            list.Insert(listed.back());
        }
        // Returns the pointer by value, so the clip stays alive after it has left the list and
        // listed. listed must not be empty.
        const auto any = [&]() { return listed[static_cast<std::size_t>(below(static_cast<int>(listed.size())))]; };
        for (int run = 0; run < 25; ++run) {
            std::string done;
            // One to eight edits follow each other without a look-up; the run ends early if
            // removals leave nothing to pick from.
            for (int edit = 1 + below(8); edit > 0 && !listed.empty(); --edit) {
                const auto kind = static_cast<Kind>(below(Kinds));
                done += std::to_string(kind) + " ";
                const SequenceObjectPtr clip = any();
                switch (kind) {
                case Overwrite:
                case OverwriteLonger: {
                    ASSERT_TRUE(list.Remove(clip));
                    // The clip is out of the list, but the local pointer still holds it, so its
                    // frames can be read. The longer kind adds 60 frames and so reaches over clips
                    // behind it.
                    const FrameNumber end = kind == Overwrite ? clip->EndFrame() : clip->EndFrame() + 60;
                    auto copy = made(clip->StartFrame(), end);
                    list.Insert(copy);
                    // listed need not be in time order, so the new clip simply takes the old one's
                    // slot.
                    std::replace(listed.begin(), listed.end(), clip, copy);
                    break;
                }
                case Insert: {
                    const FrameNumber start = below(500) - 5;
                    // The length may be 0, so empty clips come in here, as they do through Trim.
                    listed.push_back(made(start, start + below(30)));
                    list.Insert(listed.back());
                    break;
                }
                case Remove:
                    ASSERT_TRUE(list.Remove(clip));
                    listed.erase(std::find(listed.begin(), listed.end(), clip));
                    break;
                case Trim: clip->SetEndFrame(clip->StartFrame() + below(50)); break;
                case Move: ASSERT_TRUE(list.Move(clip, below(500) - 5, false)); break;
                case RemoveThenInsertElsewhere: {
                    ASSERT_TRUE(list.Remove(clip));
                    // The first clips start about 10 frames apart, so 15 frames either way mostly
                    // carries the new clip past a neighbour instead of into the gap just made.
                    const FrameNumber start = clip->StartFrame() + (below(2) == 0 ? -15 : 15);
                    auto copy = made(start, start + clip->Length());
                    list.Insert(copy);
                    std::replace(listed.begin(), listed.end(), clip, copy);
                    break;
                }
                // Never drawn; named so that the switch covers each enumerator.
                case Kinds: break;
                }
            }
            ASSERT_EQ(list.Count(), listed.size()) << "seed " << seed << " run " << run;
            std::vector<SequenceObjectPtr> byStart = listed;
            std::stable_sort(byStart.begin(), byStart.end(),
                             [](const auto& a, const auto& b) { return a->StartFrame() < b->StartFrame(); });
            std::vector<SequenceObjectPtr> sorted = list.Items();
            // Sorted by address, both vectors compare as sets: this checks which clips are listed,
            // while the loop below checks their order.
            std::sort(sorted.begin(), sorted.end());
            std::sort(byStart.begin(), byStart.end());
            ASSERT_EQ(sorted, byStart) << "seed " << seed << " run " << run;
            const auto& items = list.Items();
            for (std::size_t i = 1; i < items.size(); ++i)
                ASSERT_LE(items[i - 1]->StartFrame(), items[i]->StartFrame()) << "seed " << seed << " run " << run;
            const ListReference reference{items};
            // The first look-up of a run is each kind in turn: each must see the edits before it.
            const int first = run % 5;
            // Twelve look-ups go through the five kinds at least twice. A kind comes back after
            // five steps, an odd number, so look % 2 has the other value then and both settings of
            // the covering flag are tried.
            for (int look = 0; look < 12; ++look) {
                const FrameNumber frame = below(560) - 10;
                const FrameNumber last = frame + below(40);
                const std::string where =
                    "seed " + std::to_string(seed) + " run " + std::to_string(run) + " edits " + done;
                // Run 7, for example, starts with case 2, as 7 % 5 is 2.
                switch ((first + look) % 5) {
                case 0: ASSERT_EQ(list.FindOnFrame(frame), reference.OnFrame(frame)) << where; break;
                case 1: ASSERT_EQ(list.FindInRange(frame, last), reference.InRange(frame, last)) << where; break;
                case 2: {
                    SequenceObjectPtr before, after, wantBefore, wantAfter;
                    // About one time in three a listed clip is left out, and the neighbours must
                    // be found past it.
                    const SequenceObjectPtr excluded = below(3) == 0 && !listed.empty() ? any() : nullptr;
                    list.FindAdjacentObjects(frame, before, after, excluded);
                    AdjacentByWalk(items, frame, excluded, wantBefore, wantAfter);
                    ASSERT_EQ(before, wantBefore) << where;
                    ASSERT_EQ(after, wantAfter) << where;
                    break;
                }
                case 3:
                    ASSERT_EQ(list.FindAfterFrame(frame, look % 2 == 0), reference.AfterFrame(frame, look % 2 == 0))
                        << where;
                    break;
                case 4:
                    ASSERT_EQ(list.FindBeforeFrame(frame, look % 2 == 0),
                              BeforeFrameByWalk(items, frame, look % 2 == 0))
                        << where;
                    break;
                }
            }
            SequenceObjectPtr last;
            for (const auto& clip : items)
                if (!last || clip->EndFrame() >= last->EndFrame())
                    last = clip;
            ASSERT_EQ(list.LastByTime(), last) << "seed " << seed << " run " << run;
        }
    }
}

// A clip held by two lists leaves either of them in any order: the one that still holds it keeps
// hearing its trims, the one it left or that is gone hears nothing, and a copy of a clip with the
// same identifier is not taken for the listed clip.
TEST(SequenceObjectListTest, AClipHeldByTwoListsStaysRightInEachWhenItLeavesEither)
{
    // Which list the shared clip leaves first, and whether the other list is then destroyed.
    const struct {
        const char* name;
        // True takes the shared clip out of first, false out of second.
        bool leavesFirstListed;
        bool otherDestroyed;
    } cases[] = {
        {"leaves the list that took it first", true, false},
        {"leaves the list that took it second", false, false},
        {"leaves the first, the second destroyed", true, true},
        {"leaves the second, the first destroyed", false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<SequenceObjectPtr> clips;
        for (int i = 0; i < 4; ++i)
            clips.push_back(Placed(GradeVisualObject::Create(1, 1), 10 * i, 10 * i + 10, L"c"));
        // Held by pointers so that one list can be destroyed while the other lives on.
        auto first = std::make_unique<SequenceObjectList>();
        auto second = std::make_unique<SequenceObjectList>();
        for (const auto& clip : clips) {
            first->Insert(clip);
            second->Insert(clip);
        }
        ExpectListHolds(*first, {}, "made");
        ExpectListHolds(*second, {}, "made");
        const auto& shared = clips[1];
        // These refer to the pointers themselves, so resetting left below destroys the list in
        // first or second.
        auto& left = each.leavesFirstListed ? first : second;
        auto& kept = each.leavesFirstListed ? second : first;
        ASSERT_TRUE(left->Remove(shared));
        ExpectListHolds(*left, {shared}, "after the removal");
        ASSERT_TRUE(kept->Contains(shared));
        // Trimmed to cover the next clip: only the list still holding it sees the longer clip.
        shared->SetEndFrame(25);
        ExpectListHolds(*kept, {}, "the trim, in the list that holds the clip");
        ExpectListHolds(*left, {shared}, "the trim, in the list the clip left");
        // The shared clip, now 10 to 25, lies across 22 and starts before clip 2 at 20, so it
        // comes first in the list that holds it. The list it left answers with clip 2.
        EXPECT_EQ(kept->FindAfterFrame(22, true).front(), shared);
        EXPECT_EQ(left->FindAfterFrame(22, true).front(), clips[2]);
        if (each.otherDestroyed) {
            // left is empty from here on and must not be used again. The trims that follow change
            // a clip that had left the destroyed list and one it still held at its end; the kept
            // list has to see both.
            left.reset();
            shared->SetEndFrame(28);
            clips[3]->SetEndFrame(45);
            ExpectListHolds(*kept, {}, "trims after the other list went");
            EXPECT_EQ(kept->LastByTime(), clips[3]);
        }
        // A copy keeping the identifier is a different clip.
        const auto twin = shared->Copy(CopyOption_KeepIdentifiers);
        ASSERT_EQ(twin->ID(), shared->ID());
        // Membership goes by the object, not by its identifier, so the twin is not taken for the
        // listed clip.
        EXPECT_FALSE(kept->Contains(twin));
        EXPECT_EQ(kept->GetByID(shared->ID()), shared);
        ASSERT_TRUE(kept->Remove(shared));
        ExpectListHolds(*kept, {shared, twin}, "the clip left both lists");
        // With no list holding the clip, a trim still has to work and must leave the former list
        // unchanged.
        shared->SetEndFrame(60);
        ExpectListHolds(*kept, {shared, twin}, "a trim of a clip no list holds");
    }
}
