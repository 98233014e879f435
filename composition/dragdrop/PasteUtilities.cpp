#include "composition/dragdrop/PasteUtilities.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "dazezov/PropertyIndex.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/TreeItem.h"

namespace kesp::ui::composition::PasteUtilities {

namespace {

template <class... Editors>
bool HoldsOneOf(const boost::any& editor)
{
    return ((editor.type() == typeid(Editors)) || ...);
}

} // namespace

bool IsClipboardProperty(const boost::any& editor)
{
    using namespace kivo;
    using namespace common;
    return HoldsOneOf<BooleanEditor, LineEditor, MultiLineEditor, FilePathEditor, DirectoryPathEditor,
                      OrientationEditor, IntegerListEditor, LayerListEditor, FloatEditor, IntegerEditor,
                      UnsignedIntegerEditor, AngleEditor, Point2DEditor, Point3DEditor, Vector3DEditor,
                      Scale3DLinkedEditor, ColorEditor, MotionPathEditor, Matrix4x4Editor>(editor);
}

QList<std::shared_ptr<ledra::MotionPath>> BuildMotionPathClipboard(
    const std::shared_ptr<common::TimelineModel>& /*model*/, const QList<std::shared_ptr<ledra::MotionPath>>& paths,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& /*keyFrames*/)
{
    QList<std::shared_ptr<ledra::MotionPath>> copies;
    for (const std::shared_ptr<ledra::MotionPath>& path : paths)
        copies.append(ledra::MotionPath::Copy(*path, 0));
    return copies;
}

std::shared_ptr<ledra::PropertyManager> BuildPropertyClipboard(
    const std::shared_ptr<common::TimelineModel>& model, const std::set<std::shared_ptr<common::TreeItem>>& rows,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    const std::shared_ptr<ledra::PropertyManager> copy = ledra::PropertyManager::Create();
    for (const std::shared_ptr<common::TreeItem>& row : rows) {
        const std::string& key = row->PropertyKey();
        if (key.empty() || copy->HasProperty(key))
            continue;
        const boost::any owner = model->Object(row->OwnerID(), common::TypeNone);
        if (owner.empty())
            continue;
        const int kind =
            model->Rows().FindByID(row->OwnerID()) ? model->Rows().FindByID(row->OwnerID())->Kind() : common::TypeNone;
        const std::shared_ptr<ledra::PropertyManager> properties = common::DataUtilities::PropertyManager(kind, owner);
        if (!properties || !properties->HasProperty(key))
            continue;
        copy->CreateProperty(key, properties->StaticValue(key), properties->Flags(key));
        properties->KeyFrames(key).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
            if (keyFrames.count(keyFrame))
                copy->KeyFrames(key).Add(ledra::KeyFrame::Copy(keyFrame, 0));
        });
    }
    return copy->Count() > 0 ? copy : nullptr;
}

} // namespace kesp::ui::composition::PasteUtilities
