#pragma once

#include <cstdint>
#include <string>

namespace kesp::ui::kivo {

/// The editor descriptor of a 3D scale row whose three components can be linked: the key of the
/// bool property that holds the link, and one option byte of the editor.
class Scale3DLinkedEditor {
public:
    Scale3DLinkedEditor() = default;
    Scale3DLinkedEditor(std::string linkKey, std::uint8_t option);

    /// The property (of the same object) that says whether the components move together.
    const std::string& LinkKey() const { return m_linkKey; }
    std::uint8_t Option() const { return m_option; }

    bool operator==(const Scale3DLinkedEditor& other) const;
    bool operator!=(const Scale3DLinkedEditor& other) const { return !(*this == other); }

private:
    std::string m_linkKey;
    std::uint8_t m_option = 0;
};

} // namespace kesp::ui::kivo
