#pragma once

#include "engines/ledra/xml/XmlException.h"

namespace kesp::ledra {

/// A file written by a newer version than this program reads (kind 1, empty text).
class InvalidProjectVersionException : public XmlException {
public:
    InvalidProjectVersionException();
};

} // namespace kesp::ledra
