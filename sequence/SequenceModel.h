#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::sequence {

/// The editing-sequence model of the document. So far it presents the project's sequence and finds
/// its clips by identifier, so that the panels that share it can be handed one model; the rest of
/// its content comes with the editing-sequence views.
class SequenceModel : public common::CommonModel {
    Q_OBJECT

public:
    static std::shared_ptr<SequenceModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~SequenceModel() override;

    /// The identifier of the project's editing sequence; null without a project.
    qvtl::QvID ID() const override;
    /// The clip of the project's sequence with that identifier (kinds 1000, 1203, 1204 and 1206)
    /// as a shared pointer to AbstractSequenceObject; an empty any when there is none.
    boost::any Object(const qvtl::QvID& id, int dataType) const override;

private:
    explicit SequenceModel(const std::shared_ptr<common::KespDocument>& document);
};

} // namespace kesp::ui::sequence
