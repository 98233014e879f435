#pragma once

#include <string>

namespace kesp::ui::kivo {

/// The editor descriptor of a 3D scale row whose three components can be linked: the key of the
/// bool property (of the same object) that says whether the components move together, and
/// whether the Z component is shown.
struct Scale3DLinkedEditor {
    Scale3DLinkedEditor() = default;
    Scale3DLinkedEditor(std::string linkKey, bool is3D);

    const std::string& LinkKey() const { return key; }

    bool operator==(const Scale3DLinkedEditor& other) const;
    bool operator!=(const Scale3DLinkedEditor& other) const { return !(*this == other); }

    std::string key;
    bool is3D = false;
};

} // namespace kesp::ui::kivo
