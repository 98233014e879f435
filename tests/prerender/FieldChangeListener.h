/*
 * Adapts a model's broadcast handler to a callback given at construction, so a test can watch
 * field changes without a model class of its own.
 */
#pragma once

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/application/KespDocument.h"

#include <functional>
#include <memory>
#include <utility>

namespace zdtest {

/// A model that hands every field change announced to all models to the test.
class FieldChangeListener : public kesp::ui::common::CommonModel {
public:
    FieldChangeListener(const std::shared_ptr<kesp::ui::common::KespDocument>& document,
                        std::function<void(const kesp::ui::common::FieldChangeMsg&)> take)
        : CommonModel(CommonModel::ModelMediaBin, document)
        , m_take(std::move(take))
    {
    }

protected:
    void OnBroadcastMessage(const kesp::ui::common::Message& message) override
    {
        // The pointer cast gives null for another message type, so other broadcasts are skipped.
        // The callback must not be empty, as calling an empty std::function throws.
        if (const auto* change = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message))
            m_take(*change);
    }

private:
    std::function<void(const kesp::ui::common::FieldChangeMsg&)> m_take;
};

} // namespace zdtest
