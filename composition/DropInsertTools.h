#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// Puts effects dropped on a layer of a composite shot into the layer as one undo step, and
/// copies of them at the end of the other selected layers when the target is one of them (or
/// there is no target). Each placed instance's identifier is added to `selection` under its
/// DataType. Layers skip the effects they do not accept. GUI thread only.
class DropInsertTools {
public:
    explicit DropInsertTools(std::shared_ptr<CompositionModel> model);

    /// "Insert Effect(s)": the dropped instances themselves go into `target` from `index` on, in
    /// drop order; an index past a list's end is lowered to its size.
    void InsertDazezov(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                       const std::shared_ptr<ledra::AbstractLayer>& target, size_t index,
                       QHash<int, QList<qvtl::QvID>>& selection);
    /// "Append Effect(s)": the same at the end of the target's lists.
    void AppendDazezov(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                       const std::shared_ptr<ledra::AbstractLayer>& target, QHash<int, QList<qvtl::QvID>>& selection);

private:
    void CopyToSelectedLayers(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                              const std::shared_ptr<ledra::AbstractLayer>& target,
                              QHash<int, QList<qvtl::QvID>>& selection);

    std::shared_ptr<CompositionModel> m_model;
};

} // namespace kesp::ui::composition
