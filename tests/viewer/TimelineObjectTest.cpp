/*
 * Checks TimelineObject, a handle that wraps one of several engine object kinds and answers for
 * its type code, identifier, properties and property names. A table pairs object kinds with a
 * factory and the expected answers, and one test walks it with the clip-window flag off and on.
 * The other tests cover a model instance, the shared ownership the handle holds and the exception
 * for an empty pointer.
 */
#include "viewer/TimelineObject.h"

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kesp::ui::viewer::TimelineObject;
namespace ledra = kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

// The object is made through a function, so nothing is created while the static table is
// initialised; the test gets a fresh object when it reaches the row.
struct KindRow {
    const char* name;
    std::function<TimelineObject::Object()> make;
    int dataType;
    bool clipWindowNames; ///< answers with the clip-window names once the flag is set
};

// Only the 3D effect layer and the 3D model layer expect clip names. A camera layer (1502) keeps
// "position" even with the flag set.
const KindRow kKinds[] = {
    {"asset layer", [] { return ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"a", 0, 100, true, false); }, 1500,
     false},
    {"3D effect layer",
     [] {
         return ledra::Effect3DLayer::Create(L"e", ledra::Abstract3DEffect::Create(qvtl::QvID::Generate(), L"fx"), 64,
                                             64, 0, 100);
     },
     1501, true},
    {"camera layer", [] { return ledra::CameraLayer::Create(L"c", 0, 100); }, 1502, false},
    {"grade layer", [] { return ledra::GradeLayer::Create(L"g", 64, 64, 0, 100); }, 1504, false},
    {"point layer", [] { return ledra::PointLayer::Create(L"p", 0, 100); }, 1505, false},
    {"3D model layer", [] { return ledra::Model3DLayer::Create(L"m", 64, 64, 0, 100); }, 1507, true},
    {"model node", [] { return ledra::Model3DTransformNode::Create(qvtl::QvID::Generate(), L"group"); }, 2702, false},
    {"model instance",
     [] { return ledra::Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"i", qvtl::QvID::Generate(), L"root"); },
     2700, false},
    {"sequence clip",
     [] { return std::static_pointer_cast<ledra::AbstractSequenceObject>(ledra::AssetVisualObject::CreateEmpty()); },
     1203, false},
    {"emitter shape", [] { return pyxa::EmitterShape::Create(0); }, 1701, false},
    {"deflector shape", [] { return pyxa::DeflectorShape::Create(0); }, 1800, false},
    {"force shape", [] { return pyxa::ForceShape::Create(0); }, 1801, false},
};

// Comparing two const char pointers would compare addresses, so the names become strings first. A
// null name turns into "(null)", because building a std::string from null is undefined.
std::string Str(const char* text) { return text ? text : "(null)"; }

} // namespace

TEST(TimelineObject, NamesForEveryKindWithAndWithoutTheClipWindowFlag)
{
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.name);
        TimelineObject handle(row.make());
        EXPECT_EQ(handle.DataType(), row.dataType);
        EXPECT_FALSE(handle.ClipWindow());
        // Both values go through the same handle, so a name has to follow the current flag and
        // cannot be fixed at construction.
        for (const bool flag : {false, true}) {
            handle.SetClipWindow(flag);
            const bool clip = flag && row.clipWindowNames;
            EXPECT_EQ(Str(handle.PositionPropertyName()), clip ? "clipPosition" : "position");
            EXPECT_EQ(Str(handle.RotationZPropertyName()), clip ? "clipRotationZ" : "rotationZ");
            EXPECT_EQ(Str(handle.OrientationPropertyName()), clip ? "clipOrientation" : "orientation");
            EXPECT_EQ(Str(handle.ScalePropertyName()), clip ? "clipScale" : "scale");
        }
        EXPECT_FALSE(handle.ID().IsNull());
        EXPECT_TRUE(handle.Properties());
        EXPECT_FALSE(handle.ObjectAsAny().empty());
    }
}

TEST(TimelineObject, InstanceReportsItsKindAndTheNodeProperties)
{
    auto instance = ledra::Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"i", qvtl::QvID::Generate(), L"root");
    TimelineObject handle(instance);
    EXPECT_EQ(handle.DataType(), 2700);
    EXPECT_EQ(handle.ID(), instance->ID());
    // The identifier is the instance's own, but the properties belong to its transform node.
    EXPECT_EQ(handle.Properties(), instance->TransformNode()->Properties());
    // The cast throws unless the stored type matches exactly, so this also pins the type to a
    // shared pointer to the instance class, not to a base.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(handle.ObjectAsAny()), instance);
}

TEST(TimelineObject, KeepsItsObjectAliveButNotThePropertiesItReleased)
{
    std::weak_ptr<ledra::CameraLayer> watch;
    std::unique_ptr<TimelineObject> handle;
    {
        auto layer = ledra::CameraLayer::Create(L"c", 0, 100);
        watch = layer;
        // The handle sits in a unique_ptr so that its life can end at a chosen point. After this
        // scope the test holds just a weak pointer, and the handle alone keeps the layer alive.
        handle = std::make_unique<TimelineObject>(layer);
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(handle->Properties());
    handle.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(TimelineObject, RefusesAnEmptyObject)
{
    // The argument has a definite pointer type but holds null, so the refusal must come from
    // testing the pointer and not the type.
    EXPECT_THROW(TimelineObject(std::shared_ptr<ledra::AbstractLayer>()), std::invalid_argument);
}
