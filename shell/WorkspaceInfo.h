#pragma once

#include "qvtl/QvID.h"

#include <QMetaType>
#include <QString>

namespace kesp::ui::common {

/// One named arrangement of the effects screen, as a workspace file holds it.
struct WorkspaceInfo {
    /// Names the file of a user workspace; a shipped workspace gets a fresh id at every listing.
    qvtl::QvID id = qvtl::QvID::Null();
    /// One of the shipped workspaces (the file's Type 1).
    bool isDefault = false;
    QString name;
    /// The screen-layout text.
    QString layout;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::WorkspaceInfo)
