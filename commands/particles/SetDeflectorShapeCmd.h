/*
 * Declares the undoable swap of a deflector's shape; forward declarations are enough for these
 * declarations, while the .cpp, which calls Shape and SetShape, includes the full types.
 */
#pragma once

#include "commands/particles/ReplacePartCmdT.h"

#include <QCoreApplication>

namespace kesp::pyxa {
class Deflector;
class DeflectorShape;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// Replaces a deflector's shape ("Set Deflector Shape").
class SetDeflectorShapeCmd : public ReplacePartCmdT<pyxa::Deflector, pyxa::DeflectorShape> {
    Q_DECLARE_TR_FUNCTIONS(SetDeflectorShapeCmd)

public:
    SetDeflectorShapeCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<pyxa::Deflector>& owner,
                         const std::shared_ptr<pyxa::DeflectorShape>& part);
};

} // namespace kesp::ui::common
