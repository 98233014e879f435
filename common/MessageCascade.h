#pragma once

// The messages a model posts when a subtree of objects comes or goes, in the order its observers
// build and tear down their rows.

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/effects/EffectInstance.h"

#include <boost/any.hpp>

#include <memory>
#include <vector>

namespace kesp::ui::common {

/// Posts the messages of a cascade on one model.
class MessageCascade {
public:
    explicit MessageCascade(CommonModel& model)
        : m_model(model)
        , m_self(std::static_pointer_cast<CommonModel>(model.shared_from_this()))
    {
    }

    template <typename T>
    void Insert(int kind, const std::shared_ptr<T>& child, const qvtl::QvID& parent, std::size_t index)
    {
        if (!child)
            return;
        InsertMsg message(kind, child, parent, index);
        m_model.Notify(message);
    }

    /// Each item with indices 0, 1, 2 ...
    template <typename T>
    void InsertAll(int kind, const std::vector<std::shared_ptr<T>>& items, const qvtl::QvID& parent)
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            Insert(kind, items[i], parent, i);
    }

    template <typename T>
    void Remove(int kind, const std::shared_ptr<T>& child, const qvtl::QvID& parent, std::size_t index)
    {
        if (!child)
            return;
        RemoveMsg message(kind, child, parent, index, 0);
        m_model.Notify(message);
    }

    /// Each item from the last to the first, with indices counting down to 0.
    template <typename T>
    void RemoveAll(int kind, const std::vector<std::shared_ptr<T>>& items, const qvtl::QvID& parent)
    {
        for (std::size_t i = items.size(); i-- > 0;)
            Remove(kind, items[i], parent, i);
    }

    void KeyFramesInserted(int kind, const boost::any& object)
    {
        DataUtilities::NotifyKeyFramesInserted(m_self, kind, object);
    }
    void KeyFramesRemoved(int kind, const boost::any& object)
    {
        DataUtilities::NotifyKeyFramesRemoved(m_self, kind, object);
    }

    /// The effects of a list, each with the kind of its plug-in type or with `kind` when given.
    void InsertEffects(const std::vector<ledra::EffectInstancePtr>& effects, const qvtl::QvID& parent, int kind = 0)
    {
        for (std::size_t i = 0; i < effects.size(); ++i)
            Insert(kind ? kind : DataUtilities::PluginDataType(effects[i]->PluginType()), effects[i], parent, i);
    }
    void RemoveEffects(const std::vector<ledra::EffectInstancePtr>& effects, const qvtl::QvID& parent, int kind = 0)
    {
        for (std::size_t i = effects.size(); i-- > 0;)
            Remove(kind ? kind : DataUtilities::PluginDataType(effects[i]->PluginType()), effects[i], parent, i);
    }

private:
    CommonModel& m_model;
    std::shared_ptr<CommonModel> m_self;
};

} // namespace kesp::ui::common
