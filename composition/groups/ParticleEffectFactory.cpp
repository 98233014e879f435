/*
 * Builds the "General" group of a 3D particle effect and the row of its root emitter. Both take a
 * constant table and a context holding the object's identifier and property manager. The effect's
 * table goes through TableGroup, which returns the group, while the emitter's row is created first
 * and then filled by AppendRows.
 */
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QCoreApplication>

#include <vector>

namespace kesp::ui::common {

namespace {

// Has to equal the context spelled out in the QT_TRANSLATE_NOOP marks below; otherwise the lookup
// finds no translation. The marks repeat the literal because Qt's extraction tool reads it from
// the source.
constexpr const char* Context = "Particle3DEffectGroupFactory";

const std::vector<RowEntry>& EffectGeneralRows()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Preview"), R::Property, "preview", 0, BooleanDescriptor, 3},
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Time Shift"), R::Property, "timeShift", 0,
         SecondsDescriptor, 3},
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Time Scale"), R::Property, "timeScale", 0,
         PercentDescriptor, 3},
    };
    return rows;
}

// The root emitter's groups; the last two are filled by the composition model.
const std::vector<RowEntry>& RootEmitterRows()
{
    using R = RowEntry;
    // A group entry puts its type where a property entry has 0, and has no descriptor. "Active"
    // alone fills the two trailing fields, which the other entries leave at their defaults.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "General"), R::Group, "general", TypePropertyGroup, nullptr,
         4099},
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Active"),
         R::Property,
         "active",
         0,
         BooleanDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Particle Systems"), R::Group, "particleSystems",
         TypeParticleSystemsGroup, nullptr, 4099},
        {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Mobile Emitters"), R::Group, "freeEmitters",
         TypeMobileEmittersGroup, nullptr, 4099},
    };
    return rows;
}

} // namespace

std::shared_ptr<TreeItem> PropertyGroupFactory::Particle3DEffectGeneralGroup(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    // The effect is dereferenced without a check, so callers must pass a non-null pointer.
    return TableGroup(RowContext(effect->ID(), effect->Properties().get(), Context),
                      QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "General"), TypePropertyGroup, 4099, "general",
                      EffectGeneralRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::RootEmitterItem(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter)
{
    // This context serves twice: it translates the emitter's fixed name and then supplies the
    // identifier and properties for the table's rows.
    const RowContext context(emitter->ID(), emitter->Properties().get(), Context);
    auto row = TreeItem::CreateObjectItem(
        emitter->ID(), context.Translate(QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Root Emitter")),
        TypeEmitter, 4099);
    AppendRows(row, context, RootEmitterRows());
    return row;
}

} // namespace kesp::ui::common
