#pragma once

#include <memory>

namespace kesp::ui::sequence {

class SequenceModel;

/// Keeps the clips' timeline items and performs clip drags for the sequence panel. So far it only
/// knows its model; the panel's drag handling fills it in.
class SequenceObjectManager {
public:
    std::shared_ptr<SequenceModel> Model() const { return m_model.lock(); }
    void SetModel(const std::weak_ptr<SequenceModel>& model) { m_model = model; }

private:
    std::weak_ptr<SequenceModel> m_model;
};

} // namespace kesp::ui::sequence
