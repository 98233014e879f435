#pragma once

#include "common/CommonModelCmd.h"
#include "common/PropertyReference.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ui::common {

class EditingEventFilter;

/// "Set Keyframe Control Point(s)": one step of a Bezier handle drag in the value graph. The key
/// frame becomes Manual Bezier with the given handles (time in ms and value offsets from the key
/// frame) and the influences that go with them. With locked handles, changing one handle turns
/// the other as the data model's lock rule says. The steps of one drag fold into the first (merge
/// id 10) until the gesture ends; undo brings back the type, both handles and both influences.
class SetKeyFrameTemporalControlPointsCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetKeyFrameTemporalControlPointsCmd)

public:
    static constexpr int MergeId = 10;
    using ControlPoint = ledra::KeyFrame::TemporalControlPoint;

    SetKeyFrameTemporalControlPointsCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                                        const std::string& property, const ledra::KeyFramePtr& keyFrame,
                                        const ControlPoint& incoming, const ControlPoint& outgoing);
    ~SetKeyFrameTemporalControlPointsCmd() override;

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

    const ControlPoint& NewIncoming() const { return m_newIn; }
    const ControlPoint& NewOutgoing() const { return m_newOut; }

private:
    struct State {
        ledra::KeyFrame::KeyFrameTemporalType type;
        ControlPoint in;
        ControlPoint out;
        float inInfluence;
        float outInfluence;
    };
    void Apply(const State& state);

    PropertyReference m_reference;
    std::unique_ptr<EditingEventFilter> m_filter;
    ledra::KeyFramePtr m_keyFrame;
    State m_old;
    ControlPoint m_newIn;
    ControlPoint m_newOut;
    float m_newInInfluence;
    float m_newOutInfluence;
};

} // namespace kesp::ui::common
