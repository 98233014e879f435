#pragma once

#include <memory>

namespace kesp::ui::sequence {

class SequenceModel;

/// Previews a drag over the sequence timeline. So far it only knows its model.
class SequenceDropPreview {
public:
    std::shared_ptr<SequenceModel> Model() const { return m_model.lock(); }
    void SetModel(const std::weak_ptr<SequenceModel>& model) { m_model = model; }

private:
    std::weak_ptr<SequenceModel> m_model;
};

} // namespace kesp::ui::sequence
