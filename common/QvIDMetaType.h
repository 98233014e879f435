#pragma once

#include "qvtl/QvID.h"

#include <QMetaType>

// Identifiers travel in QVariants and through queued connections under the name "qvtl::QvID".
Q_DECLARE_METATYPE(qvtl::QvID)
