#include "sequence/SequenceTools.h"

#include "commands/SetFieldCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <cmath>

namespace kesp::ui::sequence {

namespace {

int Conformed(int frames, double fromRate, double toRate)
{
    return static_cast<int>(std::llround(static_cast<double>(frames) / fromRate * toRate));
}

} // namespace

void SequenceTools::ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                                       const std::shared_ptr<ledra::EditorSequence>& sequence, double rate)
{
    if (!sequence || !(rate > 0.0) || !std::isfinite(rate))
        return;
    const double oldRate = sequence->Settings().FrameRate();
    const boost::any object = sequence;
    auto push = [&](int field, const boost::any& value) {
        common::CommonModel::Push(
            model, new common::SetFieldCmd(model, common::TypeSequence, object, field, value, boost::any(), nullptr));
    };
    auto conform = [&](int field, int frames) {
        const int conformed = Conformed(frames, oldRate, rate);
        if (conformed != frames)
            push(field, conformed);
    };
    conform(common::FieldSequenceLength, static_cast<int>(sequence->Settings().FrameCount()));
    conform(common::FieldSequenceInPoint, sequence->InPoint());
    conform(common::FieldSequenceOutPoint, sequence->OutPoint());
    conform(common::FieldSequenceCTI, sequence->CurrentFrame());
    push(common::FieldSequenceFrameRate, rate);
}

} // namespace kesp::ui::sequence
