/*
 * Builds the "Lens" group of property rows shown for a camera layer. CameraLayerLensGroup takes
 * the typed camera layer and forwards it to LensGroup, which makes a row context from the layer
 * and hands it to TableGroup together with a static table of rows.
 */
#include "composition/groups/CameraLayerGroupFactory.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <QCoreApplication>

namespace kesp::ui::common {

QString CameraLayerGroupFactory::tr(const char* text)
{
    // The -1 is Qt's value for "no count", so no plural form is chosen and a "%n" in the text is
    // left as it is.
    return QCoreApplication::translate("CameraLayerGroupFactory", text, nullptr, -1);
}

namespace {

// Built on the first call and then shared by every camera layer, so an entry may hold keys and
// descriptors but no value of a particular layer.
const std::vector<RowEntry>& LensRows()
{
    using R = RowEntry;
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Aperture"), R::Property, "aperture", 0, PlainFloatDescriptor, 3},
        {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Zoom"), R::Property, "zoom", 0, PlainFloatDescriptor, 3},
        {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Focus Distance"), R::Property, "focusDistance", 0,
         PlainFloatDescriptor, 3},
        {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Blur"), R::Property, "blurDoF", 0, PercentDescriptor, 3},
    };
    return rows;
}

} // namespace

std::shared_ptr<TreeItem> CameraLayerGroupFactory::LensGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // This string has to equal the context in the QT_TRANSLATE_NOOP marks, because Qt looks a text
    // up by context and source together.
    return TableGroup(LayerRowContext(layer, "CameraLayerGroupFactory"),
                      QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Lens"), TypePropertyGroup, 4099, "lens",
                      LensRows());
}

std::shared_ptr<TreeItem> PropertyGroupFactory::CameraLayerLensGroup(const std::shared_ptr<ledra::CameraLayer>& layer)
{
    return CameraLayerGroupFactory::LensGroup(layer);
}

} // namespace kesp::ui::common
