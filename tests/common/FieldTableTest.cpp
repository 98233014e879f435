// Every row of the field tables: read the current value in the row's type, write a new value,
// read it back, check the command text, and check that a value of another type is refused
// without changing the object.

#include "common/FieldTableRows.h"

namespace {

void PrintTo(const FieldRow& row, std::ostream* out) { *out << "kind " << row.kind << ", field " << row.field; }

class FieldTableTest : public ::testing::TestWithParam<FieldRow> { };

/// A value of another type than the row's.
boost::any WrongType(const boost::any& value)
{
    if (value.type() == typeid(int))
        return 7u;
    return 7;
}

TEST_P(FieldTableTest, ReadsWritesAndNamesTheChange)
{
    const FieldRow& row = GetParam();

    boost::any object = row.make();
    const boost::any before = DataUtilities::GetField(row.kind, object, row.field);
    ASSERT_EQ(before.type(), row.value.type()) << "the read gives the row's value type";

    if (!row.text) {
        // Read-only: the current value reads, a write is refused.
        EXPECT_TRUE(row.equal(before, row.value));
        try {
            DataUtilities::SetField(row.kind, object, row.field, row.value);
            ADD_FAILURE() << "a read-only field was written";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Unknown object type");
        }
        return;
    }

    ASSERT_FALSE(row.equal(before, row.value)) << "the test value must differ from the current one";

    // A value of another type is refused and changes nothing.
    EXPECT_THROW(DataUtilities::SetField(row.kind, object, row.field, WrongType(row.value)), boost::bad_any_cast);
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), before));

    const QString text = DataUtilities::SetField(row.kind, object, row.field, row.value);
    EXPECT_EQ(text, QString::fromLatin1(row.text));
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));

    // The same write again gives the same text and the same state.
    EXPECT_EQ(DataUtilities::SetField(row.kind, object, row.field, row.value), text);
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));
}

std::string RowName(const ::testing::TestParamInfo<FieldRow>& info)
{
    return "Kind" + std::to_string(info.param.kind) + "Field" + std::to_string(info.param.field);
}

INSTANTIATE_TEST_SUITE_P(AllRows, FieldTableTest, ::testing::ValuesIn(Rows()), RowName);

} // namespace

namespace {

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

TEST(FieldAccess, FieldsOutsideTheKindAreRefused)
{
    struct Case {
        int kind;
        std::function<boost::any()> make;
        int field;
    };
    const Case cases[] = {
        {1402, MakeImage, 2506}, // width belongs to planes and composite shots
        {1500, MakeCameraLayer, 3202}, // a camera field under the asset-layer kind
        {1504, MakeGradeLayer, 3050}, // grade layers have the common fields only
        {1700, MakeEmitter, 4400}, // the name of a root emitter is 4100
        {1703, MakeParticleSystem, 4100}, // and 4400 that of a particle system
        {1204, MakeAudioClip, 2270}, // proxy use is a field of visual clips
        {1204, MakeAudioClip, 2256}, // an audio clip has no blend mode
        {1100, MakeProject, 1200}, // the sequence's name is not the project's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.field));
        const boost::any object = c.make();
        EXPECT_EQ(ErrorText([&] { DataUtilities::GetField(c.kind, object, c.field); }), "Unknown object type or field");
        EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(c.kind, object, c.field, boost::any(true)); }),
                  "Unknown object type");
    }
}

TEST(FieldAccess, KindsWithoutFieldsFailBeforeLookingAtTheObject)
{
    for (int kind : {1000, 1206, 1406, 1508, 1603, 1701, 1702, 1710, 1711, 1800, 1801, 1802, 1903, 2401, 2702, 2204}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(ErrorText([&] { DataUtilities::GetField(kind, boost::any(), 2250); }),
                  "Unknown object type or field");
        EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(kind, boost::any(), 2250, boost::any(0)); }),
                  "Unknown object type");
    }
    // The scope-effect kind holds an effect instance like the others, yet has no fields.
    const boost::any effect = MakeEffect(0);
    EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(1903, effect, 3801, boost::any(false)); }),
              "Unknown object type");
    EXPECT_EQ(ErrorText([&] { DataUtilities::SetField(1206, MakeVisualClip(), 2250, boost::any(std::wstring(L"x"))); }),
              "Unknown object type");
}

TEST(FieldAccess, ObjectOfAnotherClassIsATypeError)
{
    const boost::any derived = CameraLayer::Create(L"Camera", 0, 10);
    EXPECT_THROW(DataUtilities::GetField(1502, derived, 3000), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::SetField(1502, derived, 3000, boost::any(std::wstring(L"x"))), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::GetField(1100, boost::any(), 1101), boost::bad_any_cast);
    EXPECT_THROW(DataUtilities::GetField(1401, boost::any(std::shared_ptr<AbstractAsset>()), 2505),
                 boost::bad_any_cast);
}

TEST(FieldAccess, WrongValueTypesLeaveTheObjectAlone)
{
    const boost::any keyFrame = MakeKeyFrame();
    EXPECT_THROW(DataUtilities::SetField(2300, keyFrame, 4002, boost::any(Vector3{1, 2, 3})), boost::bad_any_cast);
    EXPECT_EQ(boost::any_cast<Vector2>(DataUtilities::GetField(2300, keyFrame, 4002)), (Vector2{0, 0}));

    const boost::any camera = MakeCameraLayer();
    const float nearClip = boost::any_cast<float>(DataUtilities::GetField(1502, camera, 3202));
    EXPECT_THROW(DataUtilities::SetField(1502, camera, 3202, boost::any(3.0)), boost::bad_any_cast);
    EXPECT_EQ(boost::any_cast<float>(DataUtilities::GetField(1502, camera, 3202)), nearClip);

    // The key-frame value takes the variant whole, not one of its alternatives.
    EXPECT_THROW(DataUtilities::SetField(2300, keyFrame, 4001, boost::any(2.0f)), boost::bad_any_cast);
}

TEST(FieldAccess, KeyFrameValueKeepsTheAlternativeGiven)
{
    const boost::any keyFrame = MakeKeyFrame();
    DataUtilities::SetField(2300, keyFrame, 4001, boost::any(PropertyValue(3)));
    const auto value = boost::any_cast<PropertyValue>(DataUtilities::GetField(2300, keyFrame, 4001));
    EXPECT_EQ(value.which(), kesp::ledra::PropertyValueType_Int);
}

TEST(FieldAccess, VideoStreamIsAPlaceholder)
{
    const boost::any media = MakeMedia();
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(1401, media, 2811)), 0);
    EXPECT_EQ(DataUtilities::SetField(1401, media, 2811, boost::any(3)), QStringLiteral("Set Media Video Stream"));
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(1401, media, 2811)), 0);
    EXPECT_THROW(DataUtilities::SetField(1401, media, 2811, boost::any(3u)), boost::bad_any_cast);
}

TEST(FieldAccess, AssetNameUnderEveryAssetKind)
{
    const boost::any image = MakeImage();
    const boost::any shot = MakeComposition();
    EXPECT_EQ(boost::any_cast<std::wstring>(DataUtilities::GetField(1402, image, 2505)),
              boost::any_cast<std::shared_ptr<AbstractAsset>>(image)->Name());
    EXPECT_EQ(boost::any_cast<std::wstring>(DataUtilities::GetField(1404, shot, 2505)), L"Shot");
}

TEST(FieldAccess, ClipsWithoutAssetInstance)
{
    // A text clip is visual but not based on an asset: it reads 0 for the instance start and no
    // proxy use, and a write stores nothing but still names the change.
    auto text = TextVisualObject::Create();
    text->SetFrames(5, 25);
    const boost::any clip = std::shared_ptr<AbstractSequenceObject>(text);
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(1203, clip, 2253)), 0);
    EXPECT_EQ(DataUtilities::SetField(1203, clip, 2253, boost::any(9)), QStringLiteral("Set Clip Instance Start"));
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(1203, clip, 2253)), 0);
    EXPECT_FALSE(boost::any_cast<bool>(DataUtilities::GetField(1203, clip, 2270)));
    EXPECT_EQ(DataUtilities::SetField(1203, clip, 2270, boost::any(true)), QStringLiteral("Set Clip Use Proxy Media"));
    EXPECT_FALSE(boost::any_cast<bool>(DataUtilities::GetField(1203, clip, 2270)));
    EXPECT_EQ(boost::any_cast<int>(DataUtilities::GetField(1203, clip, 2251)), 5);
}

TEST(FieldAccess, UnlinkedStateTravelsUnchanged)
{
    auto box = TextBox::Create();
    const boost::any held = box;
    for (bool unlinked : {true, false, true}) {
        DataUtilities::SetField(1208, held, 3410, boost::any(unlinked));
        EXPECT_EQ(box->BackgroundExpandUnlinked(), unlinked);
        EXPECT_EQ(boost::any_cast<bool>(DataUtilities::GetField(1208, held, 3410)), unlinked);
    }
}

TEST(FieldAccess, EmitterShapeTypeReplacesTheShape)
{
    auto emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
    const auto oldShape = emitter->Shape();
    DataUtilities::SetField(1700, boost::any(emitter), 4101, boost::any(pyxa::EmitterShapeType(3)));
    EXPECT_NE(emitter->Shape(), oldShape);
    EXPECT_EQ(emitter->Shape()->Type(), pyxa::EmitterShapeType(3));
}

} // namespace
