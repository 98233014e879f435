#include "composition/dragdrop/TreeDropDelegate.h"

#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TreeItem.h"

#include <boost/any.hpp>

namespace kesp::ui::composition {

namespace {

/// The row at a global point of the tree; null over the empty area (the root).
std::shared_ptr<common::TreeItem> RowAt(common::TimelinePropertyTree* tree, const QPoint& globalPos)
{
    const QModelIndex index = tree->indexAt(tree->viewport()->mapFromGlobal(globalPos));
    auto row = index.isValid() ? tree->ItemFromIndex(index) : nullptr;
    if (row && row->Kind() == common::TypeNone)
        row.reset();
    return row;
}

} // namespace

TreeDropDelegate::TreeDropDelegate(common::TimelinePropertyTree* tree)
    : m_tree(tree)
{
}

TreeDropDelegate::~TreeDropDelegate() = default;

std::shared_ptr<CompositionModel> TreeDropDelegate::Model() const
{
    return m_tree ? std::dynamic_pointer_cast<CompositionModel>(m_tree->Model()) : nullptr;
}

std::shared_ptr<ledra::AbstractLayer> TreeDropDelegate::ItemAt(const QPoint& globalPos) const
{
    const auto model = Model();
    const auto row = model ? RowAt(m_tree, globalPos) : nullptr;
    if (!row)
        return nullptr;
    try {
        return model->GetLayer(row->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

std::shared_ptr<ledra::Model3DAssetInstance> TreeDropDelegate::ModelInstanceAt(const QPoint& globalPos) const
{
    const auto model = Model();
    const auto row = model ? RowAt(m_tree, globalPos) : nullptr;
    const auto instance = row ? common::TreeItem::FindAncestorByDataType(row, common::TypeModel3DInstance) : nullptr;
    if (!instance)
        return nullptr;
    try {
        return model->GetModel3DAssetInstance(instance->ID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

} // namespace kesp::ui::composition
