#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

#include <functional>
#include <memory>

namespace kesp::ui::common {

class TimelineModel;
class TimelinePropertyTree;

/// The item delegates of the timeline property tree, one maker per model kind
/// (CommonModel::ModelKind). The folder that owns a kind registers its delegate, so the tree
/// names no concrete kind.
namespace TimelineDelegates {

/// Makes the delegate for `model` in `tree`, whose values it reads with `getter` and writes with
/// `setter`; null when it has none for the model.
using Maker = std::function<PropertyTreeItemDelegate*(
    const std::shared_ptr<TimelineModel>& model, TimelinePropertyTree* tree,
    PropertyTreeItemDelegate::ValueGetterFn getter, PropertyTreeItemDelegate::ValueSetterFn setter)>;

/// Sets the maker of the delegates for models of `modelKind`, in place of the one set before.
void Register(int modelKind, Maker maker);

/// The delegate of `model`'s kind, made by its maker; null when no maker is registered.
PropertyTreeItemDelegate* Make(const std::shared_ptr<TimelineModel>& model, TimelinePropertyTree* tree,
                               PropertyTreeItemDelegate::ValueGetterFn getter,
                               PropertyTreeItemDelegate::ValueSetterFn setter);

} // namespace TimelineDelegates

} // namespace kesp::ui::common
