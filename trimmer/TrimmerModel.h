#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::trimmer {

/// The trimmer model of the document. So far it only exists, so that the panels that share
/// it can be handed one model; its content comes with the trimmer views.
class TrimmerModel : public common::CommonModel {
    Q_OBJECT

public:
    static std::shared_ptr<TrimmerModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~TrimmerModel() override;

private:
    explicit TrimmerModel(const std::shared_ptr<common::KespDocument>& document);
};

} // namespace kesp::ui::trimmer
