/*
 * Maps an edition code to the names, folders, version texts and switches that differ between the
 * two editions. The text lookups share one helper, whose last argument decides what an unknown
 * code gives: null throws, while a text, even an empty one, is returned as it is.
 */
#include "common/settings/EditionConstants.h"

#include <stdexcept>

namespace kesp::ui::common {
namespace {

[[noreturn]] void ThrowInvalidEdition() { throw std::runtime_error("invalid product edition"); }

// The value of the edition's cell; `other` for any other code, or a throw when `other` is null.
QString ByEdition(KespProductEdition edition, const char* zavora, const char* corvel, const char* other)
{
    if (edition == kZavoraEdition)
        return QString::fromLatin1(zavora);
    if (edition == kCorvelEdition)
        return QString::fromLatin1(corvel);
    // Only null throws; "" is an ordinary result, so the two must not be swapped when a lookup is
    // added.
    if (!other)
        ThrowInvalidEdition();
    return QString::fromLatin1(other);
}

} // namespace

QString EditionConstants::ProductName(KespProductEdition edition)
{
    return ByEdition(edition, "Zavora Dazezov", "Corvel", nullptr);
}

QString EditionConstants::ProductIdentifier(KespProductEdition edition)
{
    return ByEdition(edition, "zavora-effects", "corvel", nullptr);
}

QString EditionConstants::RenderClientProgramName(KespProductEdition edition)
{
    return ByEdition(edition, "ZavoraDazezovRenderClient", "CorvelRenderClient", nullptr);
}

QString EditionConstants::IntegrationServerProgramName(KespProductEdition edition)
{
    // Two empty cells, so the sibling edition and an unknown code look alike to the caller.
    return ByEdition(edition, "ZavoraDazezovServer", "", "");
}

int EditionConstants::HostEdition(KespProductEdition edition) { return edition == kZavoraEdition ? 2500 : 2200; }

QString EditionConstants::ProjectRootElement(KespProductEdition edition)
{
    return ByEdition(edition, "ZavoraDazezovProject", "KespProject", "");
}

QString EditionConstants::BuiltInVersionText(KespProductEdition edition)
{
    return ByEdition(edition, "5.0.2.00000", "21.1.2.00000", "");
}

QString EditionConstants::ShortcutSetResourceFolder(KespProductEdition edition)
{
    return ByEdition(edition, "ZavoraDazezov", "Corvel", "");
}

QString EditionConstants::WindowLayoutResourceFolder(KespProductEdition edition)
{
    // Code 7000 gives "Corvel" here, but an empty text from ShortcutSetResourceFolder.
    return ByEdition(edition, "ZavoraDazezov", "Corvel", "Corvel");
}

bool EditionConstants::HasOnboardingProject(KespProductEdition edition) { return edition == kCorvelEdition; }

bool EditionConstants::IsProjectRootElement(const QString& element)
{
    // Both names come from known codes, so the empty name of an unknown code is not compared and
    // an empty element does not match. "kespproject" does.
    return element.compare(ProjectRootElement(kZavoraEdition), Qt::CaseInsensitive) == 0
        || element.compare(ProjectRootElement(kCorvelEdition), Qt::CaseInsensitive) == 0;
}

} // namespace kesp::ui::common
