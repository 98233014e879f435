// Items of the sequence timeline view.

#include "common/TimelineItem.h"
#include "common/DataUtilities.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"

#include <QMetaType>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Makes a new asset on each call; the audio and the visual clip are both built on the same kind of
// plane.
std::shared_ptr<AbstractAsset> Plane() { return SolidAsset::Create(L"Plane", KespColor(), 64, 64, 1.0); }

TEST(TimelineItem, ItemOfAnAudioClip)
{
    std::shared_ptr<AbstractSequenceObject> clip = AssetAudioObject::Create(Plane());
    // The second number is the end frame, not a length, and is itself excluded: 70 - 20 gives the
    // length of 50 expected below.
    clip->SetFrames(20, 70);
    const auto item = TimelineItem::CreateForClip(clip, 3);

    EXPECT_EQ(item->Kind(), TimelineItem::ClipItem);
    EXPECT_EQ(item->ObjectKind(), 1204);
    EXPECT_EQ(item->Lane(), TimelineItem::AudioLane);
    EXPECT_EQ(item->ID(), clip->ID());
    EXPECT_EQ(item->TrackIndex(), 3);
    // For a plain clip the second track, start and length repeat the first ones.
    EXPECT_EQ(item->SecondTrackIndex(), 3);
    EXPECT_EQ(item->StartFrame(), 20);
    EXPECT_EQ(item->SecondStartFrame(), 20);
    EXPECT_EQ(item->Length(), 50);
    EXPECT_EQ(item->SecondLength(), 50);
    // 3 is bits 1 and 2 together; bit 1 is the one DraggedAssetItem clears to hide its item.
    EXPECT_EQ(item->Flags(), 3);
    EXPECT_TRUE(item->IsVisible());
    EXPECT_EQ(item->shared_from_this(), item);

    // The item is looked up by the id of its clip, not by an id of its own.
    EXPECT_EQ(DataUtilities::ObjectID(2501, boost::any(item)), clip->ID());
}

TEST(TimelineItem, ItemOfAVisualClipHoldsTheClip)
{
    std::shared_ptr<AbstractSequenceObject> clip = AssetVisualObject::Create(Plane());
    const auto item = TimelineItem::CreateForClip(clip, 0);
    EXPECT_EQ(item->ObjectKind(), 1203);
    EXPECT_EQ(item->Lane(), TimelineItem::VideoLane);

    const QVariant& object = item->Object();
    EXPECT_STREQ(object.typeName(), "kesp::ledra::SequenceObjectPtr");
    EXPECT_EQ(object.value<SequenceObjectPtr>(), clip);
    // The item shares the clip: it lives as long as the item.
    std::weak_ptr<AbstractSequenceObject> watch = clip;
    clip.reset();
    // The test's own pointer is gone, so an item that held a bare pointer would let the clip
    // expire here.
    EXPECT_FALSE(watch.expired());
}

TEST(TimelineItem, NoClipMakesNoItem) { EXPECT_THROW(TimelineItem::CreateForClip(nullptr, 0), std::invalid_argument); }

TEST(TimelineItem, DraggedAssetItem)
{
    // Must come before the lookups, because QMetaType::type finds a type by name only once it is
    // registered.
    RegisterLedraMetaTypes();
    EXPECT_NE(QMetaType::type("kesp::ledra::AssetPtr"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("kesp::ledra::TransitionPtr"), QMetaType::UnknownType);

    const AssetPtr asset = Plane();
    const qvtl::QvID id;
    // Built on the stack with no shared_ptr owner, so shared_from_this must not be called on this
    // item.
    TimelineItem item(TimelineItem::DraggedAssetItem, 1403, id, QVariant::fromValue(asset), 90, 12, 2,
                      TimelineItem::VideoLane);
    // Pins the number behind DraggedAssetItem, so renumbering the enum fails here.
    EXPECT_EQ(item.Kind(), 1002);
    EXPECT_EQ(item.ObjectKind(), 1403);
    EXPECT_EQ(item.ID(), id);
    EXPECT_STREQ(item.Object().typeName(), "kesp::ledra::AssetPtr");
    item.SetFlags(item.Flags() & ~1);
    EXPECT_FALSE(item.IsVisible());
}

} // namespace
