#pragma once

#include "common/CommonModelCmd.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractPluginUITreeNode;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// Publishes the property behind one property-tree row in its composite shot's template, with
/// the control that shows it, and the rows linked to it (children, published first). Redo hands
/// the template a fresh clone of the control; a redo that finds nothing to do (the composite
/// shot gone, the property published already) leaves the command inert for good.
class PublishPropertyCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(PublishPropertyCmd)

public:
    using NodePtr = std::shared_ptr<ledra::AbstractPluginUITreeNode>;
    using ShotPtr = std::shared_ptr<ledra::CompositionAsset>;
    using RowPtr = std::shared_ptr<TreeItem>;

    /// A row whose editor gives no control (or that stands for no property) throws
    /// std::invalid_argument "The row cannot be published." before anything is built.
    PublishPropertyCmd(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const RowPtr& row,
                       QUndoCommand* parent);
    ~PublishPropertyCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// The template property a row stands for; an empty one when it stands for none.
    static ledra::CompositionTemplateProperty TemplatePropertyForItem(const std::shared_ptr<CommonModel>& model,
                                                                      const RowPtr& row);
    /// Whether the row's property is published in the composite shot's template (false without
    /// a composite shot). A text-layer row whose object is no layer throws boost::bad_any_cast.
    static bool IsItemPublished(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot,
                                const RowPtr& row);
    /// The control for a row, by the kind of the row's editor; empty when that kind has none.
    static NodePtr CreatePluginUINode(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot,
                                      const RowPtr& row);
    /// The row that shows a template property; empty when the model has none.
    static RowPtr ItemForTemplateProperty(const std::shared_ptr<CommonModel>& model,
                                          const ledra::CompositionTemplateProperty& property);
    /// The object the row belongs to (the owner row's object; a row without owner: its own).
    static boost::any RowObject(const std::shared_ptr<CommonModel>& model, const RowPtr& row);

    /// Posts the composite shot's field 2623 (kind 1404) and the row's field 5606 (kind 2500).
    static void PostTemplateChanged(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot);
    static void PostRowChanged(const std::shared_ptr<CommonModel>& model, const RowPtr& row);

private:
    struct Plan {
        ledra::CompositionTemplateProperty property;
        NodePtr node;
        std::vector<Plan> linked;
    };
    static Plan MakePlan(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const RowPtr& row,
                         std::set<TreeItem*>& seen);
    static Plan MakePlan(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const RowPtr& row);
    PublishPropertyCmd(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const Plan& plan,
                       QUndoCommand* parent);

    NodePtr m_node;
    ledra::CompositionTemplateProperty m_property;
    std::weak_ptr<ledra::CompositionAsset> m_compositeShot;
    bool m_active = true;
};

} // namespace kesp::ui::common
