/*
 * Selects everything selectable in the current context: the text when a text layer is being
 * edited, otherwise the layers of the open composition. Eligible layer identifiers are grouped by
 * data type and sent through the model as one selection message. The model pointer must not be
 * null, as it is used unchecked.
 */
#include "composition/tools/CompositionTools.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "text/TextTools.h"

namespace kesp::ui::composition::CompositionTools {

void SelectAll(const std::shared_ptr<CompositionModel>& model)
{
    using namespace common;
    const auto shot = model->Composition();
    if (!shot || shot->Layers().Count() == 0)
        return;
    if (const std::shared_ptr<ledra::TextLayer> edited = EditedTextLayer(model)) {
        TextTools::SelectAll(model, edited->Text());
        return;
    }
    QHash<int, QList<qvtl::QvID>> selection;
    for (std::size_t i = 0; i < shot->Layers().Count(); ++i) {
        const auto& layer = shot->Layers().At(i);
        if (!layer || layer->IsLocked())
            continue;
        // A layer counts when it has a row whose state includes the accepted flag; layers without
        // such a row are left out.
        const std::shared_ptr<TreeItem> row = model->ItemForObject(layer->ID());
        if (row && (row->State() & TreeItem::StateAcceptedInTree))
            selection[DataUtilities::LayerDataType(static_cast<int>(layer->Type()))].append(layer->ID());
    }
    // With nothing eligible no message goes out, so this function leaves the current selection as
    // it was.
    if (selection.isEmpty())
        return;
    SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

} // namespace kesp::ui::composition::CompositionTools
