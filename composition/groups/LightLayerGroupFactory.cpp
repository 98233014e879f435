/*
 * Builds the "Light" group of a light layer from a fixed table of rows.
 * PropertyGroupFactory::LightLayerLightGroup forwards to LightGroup, which hands TableGroup a
 * context made for the layer together with the table. Rows that offer choices name a descriptor
 * function, which makes the list and its translated labels afresh on each call. The table itself
 * holds source texts, so the context in the translation marks and the one given to the row context
 * have to agree.
 */
#include "composition/groups/LightLayerGroupFactory.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/layers/LightLayer.h"

#include <QCoreApplication>

namespace kesp::ui::common {

// Looks the text up in this class's translation context. The -1 means that no plural number is
// involved; Qt returns the source text when it finds no translation.
QString LightLayerGroupFactory::tr(const char* text)
{
    return QCoreApplication::translate("LightLayerGroupFactory", text, nullptr, -1);
}

namespace {

// The options carry the data model's codes, which begin at 1.
boost::any LightTypeDescriptor(const RowContext& context, const char*)
{
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Ambient")), 1});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Point")), 2});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Spot")), 3});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Directional")), 4});
    return list;
}

// Codes start at 1 here too: Linear sits at index 1 of the list but carries 2, so a list position
// must not be taken for the value.
boost::any FalloffDescriptor(const RowContext& context, const char*)
{
    kivo::IntegerListEditor list;
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "None")), 1});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Linear")), 2});
    list.entries.push_back({context.Translate(QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Curve")), 3});
    return list;
}

// Every row whatever the light's type: which of them a type shows is not decided here.
const std::vector<RowEntry>& LightRows()
{
    using R = RowEntry;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The first row is identified by the field number FieldLightLayerType, the ten others
    // by a property name with 0 in the number's place.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Type"), R::Field, "", FieldLightLayerType, LightTypeDescriptor,
         2},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Color"), R::Property, "color", 0, ColorDescriptor, 3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Intensity"), R::Property, "intensity", 0, PlainFloatDescriptor,
         3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Cast Shadows"), R::Property, "castShadows", 0, BooleanDescriptor,
         3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Falloff"), R::Property, "falloff", 0, FalloffDescriptor, 3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Reach"), R::Property, "reach", 0, PixelsDescriptor, 3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Cone Angle"), R::Property, "spotlightAngle", 0, AngleDescriptor,
         3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Feather"), R::Property, "spotlightFeather", 0, PercentDescriptor,
         3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Opacity"), R::Property, "shadowOpacity", 0,
         PercentDescriptor, 3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Diffusion"), R::Property, "shadowDiffusion", 0,
         PercentDescriptor, 3},
        {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Color"), R::Property, "shadowColor", 0, ColorDescriptor,
         3},
    };
    return rows;
}

} // namespace

std::shared_ptr<TreeItem> LightLayerGroupFactory::LightGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return TableGroup(LayerRowContext(layer, "LightLayerGroupFactory"),
                      QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Light"), TypePropertyGroup, 4099, "light",
                      LightRows());
}

// The pointer converts to the base class in this call, which takes the full definition of
// LightLayer and so its include.
std::shared_ptr<TreeItem> PropertyGroupFactory::LightLayerLightGroup(const std::shared_ptr<ledra::LightLayer>& layer)
{
    return LightLayerGroupFactory::LightGroup(layer);
}

} // namespace kesp::ui::common
