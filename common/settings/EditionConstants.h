#pragma once

#include <QString>

#include <cstdint>

namespace kesp::ui::common {

/// The product edition code: which edition of the product family shared code serves.
using KespProductEdition = std::int32_t;

/// This product; the editor always runs with this code.
constexpr KespProductEdition kZavoraEdition = 5000;
/// The sibling edition.
constexpr KespProductEdition kCorvelEdition = 6000;

/// The identity values that follow from the product edition code. Lookups documented as
/// throwing raise std::runtime_error "invalid product edition" for a code other than 5000 and 6000.
class EditionConstants {
public:
    /// "Zavora Dazezov" or "Corvel"; throws.
    static QString ProductName(KespProductEdition edition);
    /// "zavora-effects" or "corvel", used in the version text and web addresses; throws.
    static QString ProductIdentifier(KespProductEdition edition);
    /// The render client's program name (no suffix); throws.
    static QString RenderClientProgramName(KespProductEdition edition);
    /// "ZavoraDazezovServer" for edition 5000; empty for every other code (no integration server).
    static QString IntegrationServerProgramName(KespProductEdition edition);
    /// The host edition handed to the effect runtime: 2500 for 5000, 2200 for any other code.
    static int HostEdition(KespProductEdition edition);
    /// The root element written to project files; empty for an unknown code.
    static QString ProjectRootElement(KespProductEdition edition);
    /// The version text used when the program's version record cannot be read; empty for an unknown code.
    static QString BuiltInVersionText(KespProductEdition edition);
    /// Resource folder of the built-in shortcut sets; empty for an unknown code.
    static QString ShortcutSetResourceFolder(KespProductEdition edition);
    /// Resource folder of the built-in window layouts; "Corvel" for an unknown code.
    static QString WindowLayoutResourceFolder(KespProductEdition edition);
    /// True for the edition that opens the onboarding project when it is pending (6000 only).
    static bool HasOnboardingProject(KespProductEdition edition);

    /// True when `element` is the project root element of either edition, ignoring letter case.
    static bool IsProjectRootElement(const QString& element);
};

} // namespace kesp::ui::common
