/*
 * Puts a shown viewer panel on a composition and gives tests what they need to query its drop
 * validator directly or to send it real drags. SetUp builds the shot through the base fixture,
 * creates the view record, hands it to the panel, shows the panel and then sets the model. After
 * that, record leads to the drop handler, while view and proxy serve for positions, picking and
 * control lookups. Data describes a drag by its formats alone, whereas PluginList and BinDrag
 * produce the serialized payloads. FieldLog stands apart and listens to whichever model it is
 * given.
 */
#pragma once

// A composite shot's viewer ready for drops: the view fixture's panel with the view's record kept
// (its drop handler and validator), drop messages collected instead of shown, helpers for drop
// data and MIME payloads.

#include "viewer/ViewFixture.h"

#include "support/DragDriver.h"
#include "support/FixedMediaBackend.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/zelk/BuiltInEffects.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/drop/ViewDropHandler.h"
#include "viewer/drop/ViewerDropValidator.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUndoStack>

namespace zdtest {

using kesp::ui::common::DropManager;
using kesp::ui::common::MimeFormat::EffectsResource;
using namespace kesp::ui::viewer;

inline QString Id(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// The effects browser's payload: a count, then the plug-in identifiers.
inline QByteArray PluginList(const QStringList& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at four bytes whatever type size() returns. QDataStream writes
    // big-endian by default, so two identifiers start with the bytes 00 00 00 02, and each string
    // follows with its own length prefix.
    out << static_cast<qint32>(ids.size());
    for (const QString& id : ids)
        out << id;
    return bytes;
}

/// A media-bin drag of the assets.
inline QMimeData* BinDrag(const std::vector<std::shared_ptr<kesp::ledra::AbstractAsset>>& assets)
{
    QByteArray xml("<MediaData><MediaAssets>");
    for (const auto& asset : assets)
        xml += "<MediaAsset><Asset ID=\"" + Id(asset->ID()).toUtf8() + "\"/></MediaAsset>";
    xml += "</MediaAssets></MediaData>";
    // The object has no parent, so the receiver must delete it or give it to a QDrag, which takes
    // ownership.
    auto* mime = new QMimeData;
    mime->setData(DropManager::Format(QStringLiteral("media-tree")), xml);
    return mime;
}

// Records the numbers of field changes in the order they arrive. Messages of other types fail the
// cast and leave no trace.
class FieldLog : public kesp::ui::common::CommonModel::Observer {
public:
    explicit FieldLog(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    // Detaching in this destructor ends the observation while the fields vector still exists,
    // since members are destroyed only after the body has run.
    ~FieldLog() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (const auto* field = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message))
            fields.push_back(field->field);
    }
    int Count(int field) const { return static_cast<int>(std::count(fields.begin(), fields.end(), field)); }
    std::vector<int> fields;
};

class ViewerDrops : public zdtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        panel = new ViewerPanelWidget(nullptr, nullptr);
        record = View::CreateCompositionView(model, 0, kesp::ledra::PanelRenderState::ViewType_NoCamera, 0, panel);
        panel->SetViews({record});
        panel->resize(970, 550);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        panel->SetModel(model);
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<CompositionProxy>(view->Proxy());
        ASSERT_TRUE(proxy);
        // QTRY_VERIFY keeps processing events until the resize has reached the proxy. The expected
        // 970 is the width passed to resize above, and positions computed earlier could refer to
        // the old size.
        QTRY_VERIFY(!view->IsResizePending() && proxy->WidgetWidth() == 970);
        Render();
        // Steps recorded while the shot was built are dropped, so tests can compare the stack's
        // count with absolute numbers.
        document->CommandProcessor().UndoStack()->clear();
        // The lambda captures this fixture, so TearDown has to replace the function before the
        // fixture is destroyed.
        DropManager::SetMessageFunction([this](QWidget*, const QString& text) { messages.push_back(text); });
    }
    void TearDown() override
    {
        DropManager::SetMessageFunction({});
        ViewFixture::TearDown();
    }

    ViewerDropValidator& Validator() { return record->DropHandler()->Validator(); }
    QPoint Centre() const { return view->mapToGlobal(view->rect().center()); }
    // Tests use this point, eight pixels in from the top left corner, as a place where no layer is
    // picked.
    QPoint Empty() const { return view->mapToGlobal(QPoint(8, 8)); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    DropManager::DropData Data(const QStringList& kinds, const QPoint& at)
    {
        DropManager::DropData data;
        for (const QString& kind : kinds)
            data.formats.push_back(DropManager::Format(kind));
        data.globalPos = at;
        return data;
    }

    /// The controls of the view's tool mode showing the object.
    std::vector<std::shared_ptr<Control>> ControlsOf(const qvtl::QvID& id)
    {
        std::vector<std::shared_ptr<Control>> found;
        if (const auto manager = ViewerDropValidator::ViewControlManager(proxy))
            for (const auto& control : manager->SortedControls(0))
                if (control->ObjectId() == id)
                    found.push_back(control);
        return found;
    }
    bool AnyHovered()
    {
        // A missing manager gives false, the same answer as controls that are not hovered.
        const auto manager = ViewerDropValidator::ViewControlManager(proxy);
        if (!manager)
            return false;
        for (const auto& control : manager->SortedControls(0))
            if (control->IsHovered())
                return true;
        return false;
    }

    std::shared_ptr<View> record;
    QStringList messages;
};

} // namespace zdtest
