#include "common/ObjectWalk.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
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

namespace kesp::ui::common {

namespace {

template <typename T>
std::shared_ptr<T> Held(const boost::any& object)
{
    std::shared_ptr<T> held = boost::any_cast<std::shared_ptr<T>>(object);
    if (!held)
        throw boost::bad_any_cast();
    return held;
}

/// Walks one child under its declared class; a missing (null) child is passed over.
template <typename T>
void Child(int type, const std::shared_ptr<T>& child, const DataUtilities::ChildVisitor& visitor)
{
    if (!child)
        return;
    boost::any held = child;
    ObjectWalk::Walk(type, held, visitor);
}

template <typename List>
void Children(int type, const List& list, const DataUtilities::ChildVisitor& visitor)
{
    for (const auto& child : list)
        Child(type, child, visitor);
}

template <typename Emitter>
void EmitterParts(const Emitter& emitter, const DataUtilities::ChildVisitor& visitor)
{
    Child(TypeEmitterShape, emitter.Shape(), visitor);
    Child(TypeEmitterTrajectory, emitter.DirectionStrategy(), visitor);
}

} // namespace

bool ObjectWalk::IsReported(int type)
{
    if ((type >= 1202 && type <= 1206) || (type >= 1500 && type <= 1508) || (type >= 1602 && type <= 1604)
        || (type >= 1700 && type <= 1703) || (type >= 1710 && type <= 1713) || (type >= 1800 && type <= 1802)
        || (type >= 1900 && type <= 1902))
        return true;
    switch (type) {
    case 1408: case 1600: case 1705: case 1706: case 1904: case 1905:
    case 2401: case 2700: case 2702: case 3100:
        return true;
    default:
        return false;
    }
}

void ObjectWalk::Walk(int type, boost::any& object, const DataUtilities::ChildVisitor& visitor)
{
    if (IsReported(type)) {
        // The manager look-up checks the holder type before the visitor sees the object; kinds
        // without a manager are checked through their identifier.
        std::shared_ptr<kesp::ledra::PropertyManager> properties = DataUtilities::PropertyManager(type, object);
        if (!properties)
            DataUtilities::ObjectID(type, object);
        visitor(static_cast<DataType>(type), object, properties);
    }
    WalkChildren(type, object, visitor);
}

void ObjectWalk::WalkChildren(int type, const boost::any& object, const DataUtilities::ChildVisitor& visitor)
{
    switch (type) {
    case TypeEmitter: {
        const auto emitter = Held<pyxa::RootEmitterSystem>(object);
        EmitterParts(*emitter, visitor);
        Children(TypeParticleSystem, emitter->ParticleSystems(), visitor);
        Children(TypeMobileEmitter, emitter->FreeEmitterSystems(), visitor);
        break;
    }
    case TypeParticleSystem:
        Child(TypeParticleTexture, Held<pyxa::ParticleSystem>(object)->Texture(), visitor);
        break;
    case TypeDeflector:
        Child(TypeDeflectorShape, Held<pyxa::Deflector>(object)->Shape(), visitor);
        break;
    case TypeForce: {
        const auto force = Held<pyxa::Force>(object);
        Child(TypeForceShape, force->Shape(), visitor);
        Child(TypeForceType, force->Strategy(), visitor);
        break;
    }
    case TypeParticleTexture:
        Child(TypeTextureFrame, Held<pyxa::ParticleTexture>(object)->FrameStrategy(), visitor);
        break;
    case TypeMobileEmitter: {
        const auto emitter = Held<pyxa::FreeEmitterSystem>(object);
        EmitterParts(*emitter, visitor);
        Child(TypeParticleTexture, emitter->Texture(), visitor);
        Children(TypeParticleSystem, emitter->ParticleSystems(), visitor);
        break;
    }
    default:
        break;
    }
}

} // namespace kesp::ui::common
