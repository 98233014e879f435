/*
 * Provides a timeline model kept in plain public members, and the command that changes its in and
 * out points. The setters for those points write nothing themselves: they push a SetPointCmd,
 * which writes the member and then notifies listeners on both redo and undo. Tests may also fill
 * the members directly, which sends no message. The setters are defined after the command because
 * they construct it.
 */
#pragma once

#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <map>
#include <memory>

namespace zdtest {

/// A timeline with plain in, out and playhead values whose in and out points change through
/// undoable commands, and with layers answered for kind 1000.
class TestTimelineModel : public kesp::ui::common::TimelineModel {
public:
    TestTimelineModel(const std::shared_ptr<kesp::ui::common::KespDocument>& document, int frameCount)
        : TimelineModel(ModelCompositeShot, document)
    {
        settings.SetFrameCount(frameCount);
    }

    qvtl::QvID ID() const override { return id; }
    boost::any Object(const qvtl::QvID& objectId, int dataType) const override
    {
        if (dataType == 1000) {
            const auto it = objects.find(objectId);
            // An unknown id gives an empty value here and does not fall through to the base class.
            return it == objects.end() ? boost::any() : it->second;
        }
        return TimelineModel::Object(objectId, dataType);
    }
    kesp::ledra::AudioVideoSettings Settings() const override { return settings; }
    int PlayheadFrame() const override { return playhead; }
    void SetPlayheadFrame(int frame, bool) override
    {
        playhead = frame;
        // Keeps the busy state as it was during the move, so a test can check it after the
        // operation is over.
        busyWhenMoved = IsBusy();
    }
    int InPoint() const override { return in; }
    void SetInPoint(int frame) override;
    int OutPoint() const override { return out; }
    void SetOutPoint(int frame) override;
    // Both edit point searches return the frame they were given, so a jump to an edit point stays
    // where it is.
    int PreviousEditPoint(int frame) const override { return frame; }
    int NextEditPoint(int frame) const override { return frame; }
    int TimeDisplayFormat() const override { return 1000; }
    void SetTimeDisplayFormat(int) override { }
    int ObjectPlayheadTime(const qvtl::QvID&) const override { return 0; }
    ObjectTimes ObjectTimeRange(const qvtl::QvID& objectId) const override
    {
        const auto it = times.find(objectId);
        return it == times.end() ? ObjectTimes{} : it->second;
    }

    qvtl::QvID id;
    kesp::ledra::AudioVideoSettings settings;
    int playhead = 0;
    int in = 0;
    int out = 0;
    bool busyWhenMoved = false;
    // The comparator type is a function pointer, so Less must be passed in; a default-constructed
    // map would call a null pointer.
    std::map<qvtl::QvID, boost::any, bool (*)(const qvtl::QvID&, const qvtl::QvID&)> objects{&Less};
    std::map<qvtl::QvID, ObjectTimes, bool (*)(const qvtl::QvID&, const qvtl::QvID&)> times{&Less};

private:
    static bool Less(const qvtl::QvID& a, const qvtl::QvID& b) { return a.ToStdString() < b.ToStdString(); }
};

/// Sets the in or out point of a TestTimelineModel; undo restores the old value.
class SetPointCmd : public kesp::ui::common::CommonModelCmd {
public:
    // The old value is read when the command is built, not when it first runs. With out at 0,
    // SetOutPoint(50) stores 50 and 0, so undo goes back to 0.
    SetPointCmd(const std::shared_ptr<TestTimelineModel>& model, bool inPoint, int value)
        : CommonModelCmd(model, nullptr)
        , m_model(model.get())
        , m_inPoint(inPoint)
        , m_new(value)
        , m_old(inPoint ? model->in : model->out)
    {
    }
    void OnRedo() override { Apply(m_new); }
    void OnUndo() override { Apply(m_old); }

private:
    // Writes the member directly, since going through SetInPoint or SetOutPoint would push another
    // command from inside this one.
    void Apply(int value)
    {
        (m_inPoint ? m_model->in : m_model->out) = value;
        kesp::ui::common::FieldChangeMsg message;
        message.type = 1404;
        // Tells listeners which of the two points changed; the message carries no value, so they
        // read it from the model.
        message.field = m_inPoint ? 2607 : 2608;
        model->Notify(message);
    }

    TestTimelineModel* m_model;
    bool m_inPoint;
    int m_new;
    int m_old;
};

// The model must be owned by a shared_ptr, or shared_from_this throws. The frame is not checked
// against the out point or the frame count.
inline void TestTimelineModel::SetInPoint(int frame)
{
    Push(shared_from_this(),
         new SetPointCmd(std::static_pointer_cast<TestTimelineModel>(shared_from_this()), true, frame));
}

inline void TestTimelineModel::SetOutPoint(int frame)
{
    Push(shared_from_this(),
         new SetPointCmd(std::static_pointer_cast<TestTimelineModel>(shared_from_this()), false, frame));
}

} // namespace zdtest
