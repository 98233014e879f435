#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::common::PluginHost {
class PluginServices;
class PropertyIndex;
} // namespace kesp::ui::common::PluginHost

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

    /// The rows of the sequence's property tree, for its tree builders and the plug-in host.
    common::PluginHost::PropertyIndex& Rows();
    const common::PluginHost::PropertyIndex& Rows() const;
    /// What the effects this model serves reach the editor through. The record names no model
    /// yet: the sequence model is not a timeline model, so its plug-in operations report "Plugin
    /// services are not available.".
    const std::shared_ptr<common::PluginHost::PluginServices>& PluginServices() const;
    /// Points every scope effect of the project at this model's services when the project's
    /// current timeline (metadata keys 11000 and 11001) is this sequence; returns how many.
    int LinkScopeEffects();

private:
    explicit SequenceModel(const std::shared_ptr<common::KespDocument>& document);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::sequence
