#include "common/ParticleFields.h"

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
        4101, text, [](Object& o) { return o.Shape()->Type(); }, [](Object& o, EmitterShapeType v) { o.SetShape(v); });
}

/// The colour rows 4402-4409 of an object with `Color()` settings; texts in field order.
template <typename Object>
void AddColorRows(FieldTable<Object>& t, const char* const (&texts)[8])
{
    t.template Add<ColorSettings::Type>(
        4402, texts[0], [](Object& o) { return o.Color().ColorType(); },
        [](Object& o, ColorSettings::Type v) { o.Color().SetColorType(v); });
    t.template Add<ColorSettings::Type>(
        4403, texts[1], [](Object& o) { return o.Color().AlphaType(); },
        [](Object& o, ColorSettings::Type v) { o.Color().SetAlphaType(v); });
    t.template Add<ColorSettings::Mix>(
        4404, texts[2], [](Object& o) { return o.Color().ColorMix(); },
        [](Object& o, ColorSettings::Mix v) { o.Color().SetColorMix(v); });
    t.template Add<ColorSettings::Mix>(
        4405, texts[3], [](Object& o) { return o.Color().AlphaMix(); },
        [](Object& o, ColorSettings::Mix v) { o.Color().SetAlphaMix(v); });
    t.template Add<unsigned int>(
        4406, texts[4], [](Object& o) { return o.Color().ColorLoops(); },
        [](Object& o, unsigned int v) { o.Color().SetColorLoops(v); });
    t.template Add<unsigned int>(
        4407, texts[5], [](Object& o) { return o.Color().AlphaLoops(); },
        [](Object& o, unsigned int v) { o.Color().SetAlphaLoops(v); });
    t.template Add<bool>(
        4408, texts[6], [](Object& o) { return o.Color().ColorUseKey(); },
        [](Object& o, bool v) { o.Color().SetColorUseKey(v); });
    t.template Add<bool>(
        4409, texts[7], [](Object& o) { return o.Color().AlphaUseKey(); },
        [](Object& o, bool v) { o.Color().SetAlphaUseKey(v); });
}

const FieldTable<RootEmitterSystem>& EmitterTable()
{
    static const FieldTable<RootEmitterSystem> table = [] {
        FieldTable<RootEmitterSystem> t;
        AddNameRow(t, 4100, QT_TRANSLATE_NOOP("DataUtilities", "Set Emitter System Name"));
        AddEmitterShapeRow(t, QT_TRANSLATE_NOOP("DataUtilities", "Set Emitter System Shape Type"));
        return t;
    }();
    return table;
}

const FieldTable<FreeEmitterSystem>& MobileEmitterTable()
{
    static const FieldTable<FreeEmitterSystem> table = [] {
        FieldTable<FreeEmitterSystem> t;
        AddNameRow(t, 4100, QT_TRANSLATE_NOOP("DataUtilities", "Set Mobile Emitter Name"));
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
        AddNameRow(t, 4400, QT_TRANSLATE_NOOP("DataUtilities", "Set Particle System Name"));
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
        AddNameRow(t, 4200, QT_TRANSLATE_NOOP("DataUtilities", "Set Deflector Name"));
        t.AddReadOnly<DeflectorShapeType>(4201, [](Deflector& d) { return d.Shape()->Type(); });
        return t;
    }();
    return table;
}

const FieldTable<Force>& ForceTable()
{
    static const FieldTable<Force> table = [] {
        FieldTable<Force> t;
        AddNameRow(t, 4300, QT_TRANSLATE_NOOP("DataUtilities", "Set Force Name"));
        t.AddReadOnly<ForceShapeType>(4301, [](Force& f) { return f.Shape()->Type(); });
        return t;
    }();
    return table;
}

} // namespace

bool ParticleFields::Handles(int type)
{
    return type == 1700 || type == 1703 || type == 1705 || type == 1706 || type == 1712;
}

boost::any ParticleFields::Get(int type, const boost::any& object, int field)
{
    switch (type) {
    case 1700: return EmitterTable().Get(object, field);
    case 1703: return ParticleSystemTable().Get(object, field);
    case 1705: return DeflectorTable().Get(object, field);
    case 1706: return ForceTable().Get(object, field);
    case 1712: return MobileEmitterTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* ParticleFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    switch (type) {
    case 1700: return EmitterTable().Set(object, field, value);
    case 1703: return ParticleSystemTable().Set(object, field, value);
    case 1705: return DeflectorTable().Set(object, field, value);
    case 1706: return ForceTable().Set(object, field, value);
    case 1712: return MobileEmitterTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
