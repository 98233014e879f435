// Every row of the field tables: read the current value in the row's type, write a new value,
// read it back, check the command text, and check that a value of another type is refused
// without changing the object.

#include "common/FieldTableRows.h"

namespace {

// Prints only the two numbers that identify a row, because its value sits in a boost::any, which
// has no stream output of its own.
void PrintTo(const FieldRow& row, std::ostream* out) { *out << "kind " << row.kind << ", field " << row.field; }

// The fixture holds no state. Each row runs as a test of its own on an object fresh from
// row.make(), so a write in one row can't change what another row reads.
class FieldTableTest : public ::testing::TestWithParam<FieldRow> { };

/// A value of another type than the row's.
boost::any WrongType(const boost::any& value)
{
    // boost::any compares exact types and converts nothing, so a change of signedness is already
    // another type. An int row gets the unsigned 7u, and a row of any other type, unsigned
    // included, gets the int 7, so the result never has the row's own type.
    if (value.type() == typeid(int))
        return 7u;
    return 7;
}

// The order of the steps matters: the current value is read first, then the refused write is tried
// while that value still stands, and only then does the real write change the object.
TEST_P(FieldTableTest, ReadsWritesAndNamesTheChange)
{
    const FieldRow& row = GetParam();

    boost::any object = row.make();
    const boost::any before = DataUtilities::GetField(row.kind, object, row.field);
    // Ends the row at once on a mismatch, since the comparisons below would otherwise be given two
    // holders of different types.
    ASSERT_EQ(before.type(), row.value.type()) << "the read gives the row's value type";

    // A null text marks a read-only row. In such a row the value is what the field already holds,
    // not a new value to write.
    if (!row.text) {
        // Read-only: the current value reads, a write is refused.
        EXPECT_TRUE(row.equal(before, row.value));
        // Caught by hand rather than with EXPECT_THROW because the message is checked as well. An
        // exception of another class, such as boost::bad_any_cast, isn't caught here and fails the
        // test by leaving its body.
        try {
            DataUtilities::SetField(row.kind, object, row.field, row.value);
            ADD_FAILURE() << "a read-only field was written";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Unknown object type");
        }
        // The steps below need a row value that differs from the current one, which a read-only
        // row doesn't have.
        return;
    }

    // With equal values a SetField that stored nothing would still pass the read-back below.
    ASSERT_FALSE(row.equal(before, row.value)) << "the test value must differ from the current one";

    // A value of another type is refused and changes nothing.
    EXPECT_THROW(DataUtilities::SetField(row.kind, object, row.field, WrongType(row.value)), boost::bad_any_cast);
    // Compared with the value read at the start: the type check has to come before the store, or a
    // refused write would leave a trace.
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), before));

    const QString text = DataUtilities::SetField(row.kind, object, row.field, row.value);
    EXPECT_EQ(text, QString::fromLatin1(row.text));
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));

    // The same write again gives the same text and the same state.
    EXPECT_EQ(DataUtilities::SetField(row.kind, object, row.field, row.value), text);
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));
}

// GoogleTest wants parameter names that are unique and made of letters, digits or underscores.
// Kind 12 with field 34 becomes Kind12Field34, so two rows with the same kind and field would
// clash when the tests are registered.
std::string RowName(const ::testing::TestParamInfo<FieldRow>& info)
{
    return "Kind" + std::to_string(info.param.kind) + "Field" + std::to_string(info.param.field);
}

// ValuesIn copies the rows while the tests are being registered, before a test body runs. A row
// added to Rows() becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(AllRows, FieldTableTest, ::testing::ValuesIn(Rows()), RowName);

} // namespace

namespace {

// Returns the message of a std::invalid_argument, or a fixed text when the call succeeds. Other
// exceptions pass through, so a boost::bad_any_cast about the object or the value can't be
// mistaken for a refused kind or field.
template <typename Call>
std::string ErrorText(Call&& call)
{
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "(no error)";
}

// Pairs a real object of the right kind with a field that belongs elsewhere. Reading and writing
// refuse with different texts, and both are checked exactly.
TEST(FieldAccess, FieldsOutsideTheKindAreRefused)
{
    struct Case {
        int kind;
        std::function<boost::any()> make;
        int field;
    };
    const Case cases[] = {
        {TypeImageAsset, MakeImage, FieldAssetWidth}, // width belongs to planes and composite shots
        {TypeAssetLayer, MakeCameraLayer,
         FieldCameraLayerNearClipDistance}, // a camera field under the asset-layer kind
        {TypeGradeLayer, MakeGradeLayer, FieldLayerUseProxyMedia}, // grade layers have the common fields only
        {TypeEmitter, MakeEmitter, FieldParticleSystemName}, // a root emitter's name is FieldEmitterName
        {TypeParticleSystem, MakeParticleSystem, FieldEmitterName}, // and a particle system's FieldParticleSystemName
        {TypeAudioClip, MakeAudioClip, FieldClipUseProxyMedia}, // proxy use is a field of visual clips
        {TypeAudioClip, MakeAudioClip, FieldClipBlendMode}, // an audio clip has no blend mode
        {TypeProject, MakeProject, FieldSequenceName}, // the sequence's name is not the project's
    };
    for (const Case& c : cases) {
        // Adds the pair, as kind/field, to a failure message, since the loop runs all cases
        // through the same two checks.
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.field));
        const boost::any object = c.make();
        EXPECT_EQ(ErrorText([&] { DataUtilities::GetField(c.kind, object, c.field); }), "Unknown object type or field");
        // The same bool is offered to every field, although the near clip distance, for one, is a
        // float. Getting invalid_argument and not bad_any_cast shows that the pair is refused
        // before the value's type is looked at.
        EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(c.kind, object, c.field, boost::any(true)); }),
                  "Unknown object type");
    }
}

TEST(FieldAccess, KindsWithoutFieldsFailBeforeLookingAtTheObject)
{
    for (int kind : {TypeNone, TypeSequenceObject, TypeModel3DGroup, TypeAnyLayer, TypeEffect3D, TypeEmitterShape,
                     TypeEmitterTrajectory, TypeParticleTexture, TypeTextureFrame, TypeDeflectorShape, TypeForceShape,
                     TypeForceType, TypeScopeEffect, TypeTrackingPoint, TypeModel3DTransformNode, TypeTimelineProxy}) {
        SCOPED_TRACE(kind);
        // The holder is empty on purpose. Casting it to an object class would throw
        // boost::bad_any_cast, which ErrorText lets through, so receiving this text proves that
        // the kind is checked before the object.
        EXPECT_EQ(ErrorText([&] { DataUtilities::GetField(kind, boost::any(), FieldClipName); }),
                  "Unknown object type or field");
        EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(kind, boost::any(), FieldClipName, boost::any(0)); }),
                  "Unknown object type");
    }
    // The scope-effect kind holds an effect instance like the others, yet has no fields.
    const boost::any effect = MakeEffect(0);
    EXPECT_EQ(
        ErrorText([&] { DataUtilities::SetField(TypeScopeEffect, effect, FieldEffectEnabled, boost::any(false)); }),
        "Unknown object type");
    // Here the holder has a real clip and the value is a text, so the refusal comes from the kind
    // alone and not from an empty holder.
    EXPECT_EQ(ErrorText([&] {
                  DataUtilities::SetField(TypeSequenceObject, MakeVisualClip(), FieldClipName,
                                          boost::any(std::wstring(L"x")));
              }),
              "Unknown object type");
}

TEST(FieldAccess, ObjectOfAnotherClassIsATypeError)
{
    // Held as Create returns it, not as a pointer to the class the field code asks for. boost::any
    // matches the exact held type and knows no conversion from derived to base, so callers must
    // convert the pointer before they wrap it, as the text clip in ClipsWithoutAssetInstance does.
    const boost::any derived = CameraLayer::Create(L"Camera", 0, 10);
    EXPECT_THROW(DataUtilities::GetField(TypeCameraLayer, derived, FieldLayerName), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::SetField(TypeCameraLayer, derived, FieldLayerName, boost::any(std::wstring(L"x"))),
                 boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::GetField(TypeProject, boost::any(), FieldColorBitDepth), boost::bad_any_cast);
    // A null pointer in the holder ends in the same exception as an empty holder, rather than in a
    // dereference of null.
    EXPECT_THROW(DataUtilities::GetField(TypeMediaAsset, boost::any(std::shared_ptr<AbstractAsset>()), FieldAssetName),
                 boost::bad_any_cast);
}

TEST(FieldAccess, WrongValueTypesLeaveTheObjectAlone)
{
    const boost::any keyFrame = MakeKeyFrame();
    // A Vector3 isn't cut down to the two components this field holds.
    EXPECT_THROW(DataUtilities::SetField(TypeKeyFrame, keyFrame, FieldKeyframeIncomingControlPoint,
                                         boost::any(Vector3{1, 2, 3})),
                 boost::bad_any_cast);
    // The outer parentheses around Vector2{0, 0} are needed: the preprocessor doesn't group by
    // braces and would take the comma for a separator of macro arguments.
    EXPECT_EQ(
        boost::any_cast<Vector2>(DataUtilities::GetField(TypeKeyFrame, keyFrame, FieldKeyframeIncomingControlPoint)),
        (Vector2{0, 0}));

    const boost::any camera = MakeCameraLayer();
    // Read before the refused write, so the check doesn't depend on what the default distance is.
    const float nearClip =
        boost::any_cast<float>(DataUtilities::GetField(TypeCameraLayer, camera, FieldCameraLayerNearClipDistance));
    // The literal 3.0 is a double, and the field takes a float; a caller has to write 3.0f.
    EXPECT_THROW(DataUtilities::SetField(TypeCameraLayer, camera, FieldCameraLayerNearClipDistance, boost::any(3.0)),
                 boost::bad_any_cast);
    EXPECT_EQ(
        boost::any_cast<float>(DataUtilities::GetField(TypeCameraLayer, camera, FieldCameraLayerNearClipDistance)),
        nearClip);

    // The key-frame value takes the variant whole, not one of its alternatives.
    EXPECT_THROW(DataUtilities::SetField(TypeKeyFrame, keyFrame, FieldKeyframeValue, boost::any(2.0f)),
                 boost::bad_any_cast);
}

TEST(FieldAccess, KeyFrameValueKeepsTheAlternativeGiven)
{
    const boost::any keyFrame = MakeKeyFrame();
    DataUtilities::SetField(TypeKeyFrame, keyFrame, FieldKeyframeValue, boost::any(PropertyValue(3)));
    const auto value =
        boost::any_cast<PropertyValue>(DataUtilities::GetField(TypeKeyFrame, keyFrame, FieldKeyframeValue));
    // which() gives the position of the held alternative in the variant, so the PropertyValueType
    // enumerators must keep the same order as the variant's types.
    EXPECT_EQ(value.which(), kesp::ledra::PropertyValueType_Int);
}

TEST(FieldAccess, VideoStreamIsAPlaceholder)
{
    const boost::any media = MakeMedia();
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(TypeMediaAsset, media, FieldMediaVideoStream)), 0);
    EXPECT_EQ(DataUtilities::SetField(TypeMediaAsset, media, FieldMediaVideoStream, boost::any(3)),
              QStringLiteral("Set Media Video Stream"));
    // The write of 3 was accepted and named, yet the field still reads 0.
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(TypeMediaAsset, media, FieldMediaVideoStream)), 0);
    // The value's type is checked even though nothing is stored: the int 3 passes and the unsigned
    // 3u is refused.
    EXPECT_THROW(DataUtilities::SetField(TypeMediaAsset, media, FieldMediaVideoStream, boost::any(3u)),
                 boost::bad_any_cast);
}

TEST(FieldAccess, AssetNameUnderEveryAssetKind)
{
    const boost::any image = MakeImage();
    const boost::any shot = MakeComposition();
    EXPECT_EQ(boost::any_cast<std::wstring>(DataUtilities::GetField(TypeImageAsset, image, FieldAssetName)),
              boost::any_cast<std::shared_ptr<AbstractAsset>>(image)->Name());
    EXPECT_EQ(boost::any_cast<std::wstring>(DataUtilities::GetField(TypeCompositionAsset, shot, FieldAssetName)),
              L"Shot");
}

TEST(FieldAccess, ClipsWithoutAssetInstance)
{
    // A text clip is visual but not based on an asset: it reads 0 for the instance start and no
    // proxy use, and a write stores nothing but still names the change.
    auto text = TextVisualObject::Create();
    text->SetFrames(5, 25);
    // The clip is wrapped as a pointer to its base class, the type the clip fields are looked up
    // through.
    const boost::any clip = std::shared_ptr<AbstractSequenceObject>(text);
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(TypeVisualClip, clip, FieldClipInstanceStart)), 0);
    EXPECT_EQ(DataUtilities::SetField(TypeVisualClip, clip, FieldClipInstanceStart, boost::any(9)),
              QStringLiteral("Set Clip Instance Start"));
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(TypeVisualClip, clip, FieldClipInstanceStart)), 0);
    EXPECT_FALSE(boost::any_cast<bool>(DataUtilities::GetField(TypeVisualClip, clip, FieldClipUseProxyMedia)));
    EXPECT_EQ(DataUtilities::SetField(TypeVisualClip, clip, FieldClipUseProxyMedia, boost::any(true)),
              QStringLiteral("Set Clip Use Proxy Media"));
    EXPECT_FALSE(boost::any_cast<bool>(DataUtilities::GetField(TypeVisualClip, clip, FieldClipUseProxyMedia)));
    // The write of 9 to the instance start must not spill over into the clip's own start, which
    // stays at the 5 given to SetFrames.
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(TypeVisualClip, clip, FieldClipStartFrame)), 5);
}

TEST(FieldAccess, UnlinkedStateTravelsUnchanged)
{
    auto box = TextBox::Create();
    const boost::any held = box;
    // Three values make the state change in both directions, whatever the box starts with.
    for (bool unlinked : {true, false, true}) {
        DataUtilities::SetField(TypeTextBox, held, FieldTextBoxUnlinked, boost::any(unlinked));
        // Asks the box itself: if SetField and GetField both inverted the flag, the round trip
        // alone would still pass.
        EXPECT_EQ(box->BackgroundExpandUnlinked(), unlinked);
        EXPECT_EQ(boost::any_cast<bool>(DataUtilities::GetField(TypeTextBox, held, FieldTextBoxUnlinked)), unlinked);
    }
}

TEST(FieldAccess, EmitterShapeTypeReplacesTheShape)
{
    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    const auto oldShape = emitter->Shape();
    // The value is wrapped as the enum, because a plain int 3 would be another type to boost::any.
    DataUtilities::SetField(TypeEmitter, boost::any(emitter), FieldEmitterShapeType,
                            boost::any(pyxa::EmitterShapeType(3)));
    // The write installs another shape object instead of changing the old one, so a pointer taken
    // from Shape() earlier no longer refers to the emitter's shape.
    EXPECT_NE(emitter->Shape(), oldShape);
    EXPECT_EQ(emitter->Shape()->Type(), pyxa::EmitterShapeType(3));
}

} // namespace
