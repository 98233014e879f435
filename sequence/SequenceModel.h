#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::sequence {

/// The editing-sequence model of the document. So far it only exists, so that the panels that share
/// it can be handed one model; its content comes with the editing-sequence views.
class SequenceModel : public common::CommonModel {
    Q_OBJECT

public:
    static std::shared_ptr<SequenceModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~SequenceModel() override;

private:
    explicit SequenceModel(const std::shared_ptr<common::KespDocument>& document);
};

} // namespace kesp::ui::sequence
