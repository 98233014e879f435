/*
 * Handlers of XmlException also catch this too-new file error.
 */
#include "engines/ledra/xml/InvalidProjectVersionException.h"

namespace kesp::ledra {

InvalidProjectVersionException::InvalidProjectVersionException()
    : XmlException(NewerFileVersion, std::wstring())
{
    // Set separately, as the base receives empty text.
    SetWhat("The file was written by a newer version.");
}

} // namespace kesp::ledra
