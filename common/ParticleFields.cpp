#include "common/ParticleFields.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldTable.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"

#include <QtGlobal>

#include <string>

namespace kesp::ui::common {

namespace {

using namespace kesp::pyxa;

template <typename Object>
void AddNameRow(FieldTable<Object>& t, int field, const char* text)
{
    t.template Add<std::wstring>(
        field, text, [](Object& o) { return o.Name(); }, [](Object& o, const std::wstring& v) { o.SetName(v); });
}

// The shape type is the type that the current shape reports; a write makes a new shape of the type.
template <typename Object>
void AddEmitterShapeRow(FieldTable<Object>& t, const char* text)
{
    t.template Add<EmitterShapeType>(
        FieldEmitterShapeType, text, [](Object& o) { return o.Shape()->Type(); },
        [](Object& o, EmitterShapeType v) { o.SetShape(v); });
}

/// The colour rows (FieldColorType to FieldAlphaUseKeyFrames) of an object with `Color()` settings; texts in field
/// order.
template <typename Object>
void AddColorRows(FieldTable<Object>& t, const char* const (&texts)[8])
{
    t.template Add<ColorSettings::Type>(
        FieldColorType, texts[0], [](Object& o) { return o.Color().ColorType(); },
        [](Object& o, ColorSettings::Type v) { o.Color().SetColorType(v); });
    t.template Add<ColorSettings::Type>(
        FieldAlphaType, texts[1], [](Object& o) { return o.Color().AlphaType(); },
        [](Object& o, ColorSettings::Type v) { o.Color().SetAlphaType(v); });
    t.template Add<ColorSettings::Mix>(
        FieldColorMix, texts[2], [](Object& o) { return o.Color().ColorMix(); },
        [](Object& o, ColorSettings::Mix v) { o.Color().SetColorMix(v); });
    t.template Add<ColorSettings::Mix>(
        FieldAlphaMix, texts[3], [](Object& o) { return o.Color().AlphaMix(); },
        [](Object& o, ColorSettings::Mix v) { o.Color().SetAlphaMix(v); });
    t.template Add<unsigned int>(
        FieldColorLoops, texts[4], [](Object& o) { return o.Color().ColorLoops(); },
        [](Object& o, unsigned int v) { o.Color().SetColorLoops(v); });
    t.template Add<unsigned int>(
        FieldAlphaLoops, texts[5], [](Object& o) { return o.Color().AlphaLoops(); },
        [](Object& o, unsigned int v) { o.Color().SetAlphaLoops(v); });
    t.template Add<bool>(
        FieldColorUseKeyFrames, texts[6], [](Object& o) { return o.Color().ColorUseKey(); },
        [](Object& o, bool v) { o.Color().SetColorUseKey(v); });
    t.template Add<bool>(
        FieldAlphaUseKeyFrames, texts[7], [](Object& o) { return o.Color().AlphaUseKey(); },
        [](Object& o, bool v) { o.Color().SetAlphaUseKey(v); });
}

const FieldTable<RootEmitterSystem>& EmitterTable()
{
    static const FieldTable<RootEmitterSystem> table = [] {
        FieldTable<RootEmitterSystem> t;
        AddNameRow(t, FieldEmitterName, QT_TRANSLATE_NOOP("DataUtilities", "Set Emitter System Name"));
        AddEmitterShapeRow(t, QT_TRANSLATE_NOOP("DataUtilities", "Set Emitter System Shape Type"));
        return t;
    }();
    return table;
}

const FieldTable<FreeEmitterSystem>& MobileEmitterTable()
{
    static const FieldTable<FreeEmitterSystem> table = [] {
        FieldTable<FreeEmitterSystem> t;
        AddNameRow(t, FieldEmitterName, QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Name"));
        AddEmitterShapeRow(t, QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Shape Type"));
        static const char* const texts[8] = {
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Color Type"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Alpha Type"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Color Mix"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Alpha Mix"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Color Loops"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Alpha Loops"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Color Use Keyframes"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Alpha Use Keyframes"),
        };
        AddColorRows(t, texts);
        return t;
    }();
    return table;
}

const FieldTable<ParticleSystem>& ParticleSystemTable()
{
    static const FieldTable<ParticleSystem> table = [] {
        FieldTable<ParticleSystem> t;
        AddNameRow(t, FieldParticleSystemName, QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Name"));
        static const char* const texts[8] = {
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Color Type"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Alpha Type"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Color Mix"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Alpha Mix"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Color Loops"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Alpha Loops"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Color Use Keyframes"),
            QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Alpha Use Keyframes"),
        };
        AddColorRows(t, texts);
        return t;
    }();
    return table;
}

const FieldTable<Deflector>& DeflectorTable()
{
    static const FieldTable<Deflector> table = [] {
        FieldTable<Deflector> t;
        AddNameRow(t, FieldDeflectorName, QT_TRANSLATE_NOOP("DataUtilities", "Set Deflector Name"));
        t.AddReadOnly<DeflectorShapeType>(FieldDeflectorShapeType, [](Deflector& d) { return d.Shape()->Type(); });
        return t;
    }();
    return table;
}

const FieldTable<Force>& ForceTable()
{
    static const FieldTable<Force> table = [] {
        FieldTable<Force> t;
        AddNameRow(t, FieldForceName, QT_TRANSLATE_NOOP("DataUtilities", "Set Force Name"));
        t.AddReadOnly<ForceShapeType>(FieldForceShapeType, [](Force& f) { return f.Shape()->Type(); });
        return t;
    }();
    return table;
}

} // namespace

bool ParticleFields::Handles(int type)
{
    return type == TypeEmitter || type == TypeParticleSystem || type == TypeDeflector || type == TypeForce
        || type == TypeMobileEmitter;
}

boost::any ParticleFields::Get(int type, const boost::any& object, int field)
{
    switch (type) {
    case TypeEmitter: return EmitterTable().Get(object, field);
    case TypeParticleSystem: return ParticleSystemTable().Get(object, field);
    case TypeDeflector: return DeflectorTable().Get(object, field);
    case TypeForce: return ForceTable().Get(object, field);
    case TypeMobileEmitter: return MobileEmitterTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* ParticleFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    switch (type) {
    case TypeEmitter: return EmitterTable().Set(object, field, value);
    case TypeParticleSystem: return ParticleSystemTable().Set(object, field, value);
    case TypeDeflector: return DeflectorTable().Set(object, field, value);
    case TypeForce: return ForceTable().Set(object, field, value);
    case TypeMobileEmitter: return MobileEmitterTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
