#pragma once

#include "common/ColorLabel.h"

#include <QString>

#include <memory>

namespace kesp::ui::common {

/// The label that objects of one kind show when they have none of their own.
class DefaultTypeLabel {
public:
    explicit DefaultTypeLabel(const QString& name, ColorLabelWeakPtr label = {})
        : m_name(name)
        , m_label(std::move(label))
    {
    }

    /// The translated name of the object kind.
    const QString& Name() const { return m_name; }
    /// The default label; null for none (or when the label was replaced since).
    ColorLabelPtr Label() const { return m_label.lock(); }
    void SetLabel(const ColorLabelWeakPtr& label) { m_label = label; }

private:
    QString m_name;
    ColorLabelWeakPtr m_label;
};

using DefaultTypeLabelPtr = std::shared_ptr<DefaultTypeLabel>;

} // namespace kesp::ui::common
