/*
 * Builds a small project in memory and records, as text, what its composition model announces, so
 * that command tests can compare messages and state as plain strings. A test pushes a command
 * through the model onto the document's undo stack; the model dispatches messages, the log turns
 * them into lines, and the test takes those lines and compares the XML before and after undo and
 * redo. The log is attached last in the set-up, so a test that adds nothing to the set-up starts
 * with an empty log.
 */
#pragma once

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zdtest {

/// Every message a model dispatches, as one line each: "<class> <kind> <detail>", where the
/// detail is the property (and field) or the field. The row-state switches that a composite
/// shot's model announces after a change (rows shown, relabelled, given another editor or
/// enabled: kind 2500, fields 5601, 5602, 5605, 5607) are left out unless `rowStates` is set.
class MessageLog : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    // The type number alone decides which class the message is cast to, without a runtime check,
    // so each case must name the class that is sent under that number. An insert of kind 1400 at
    // index 2 becomes "Insert 1400 2".
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        using namespace kesp::ui::common;
        switch (message.Type()) {
        case 1: {
            const auto& m = static_cast<const InsertMsg&>(message);
            lines.push_back("Insert " + std::to_string(m.type) + " " + std::to_string(m.index));
            break;
        }
        case 2: {
            const auto& m = static_cast<const RemoveMsg&>(message);
            lines.push_back("Remove " + std::to_string(m.type) + " " + std::to_string(m.index));
            break;
        }
        case 3: {
            const auto& m = static_cast<const MoveMsg&>(message);
            lines.push_back("Move " + std::to_string(m.type) + " " + std::to_string(m.oldIndex) + " "
                            + std::to_string(m.newIndex));
            break;
        }
        case 4: {
            const auto& m = static_cast<const FieldChangeMsg&>(message);
            // Leaving the switch here skips the line below. Field 5601 of kind 2500 is dropped,
            // but the same field of another kind, or another field of kind 2500, is still logged.
            if (!rowStates && m.type == 2500
                && (m.field == 5601 || m.field == 5602 || m.field == 5605 || m.field == 5607))
                break;
            lines.push_back("Field " + std::to_string(m.type) + " " + std::to_string(m.field));
            break;
        }
        case 5: {
            const auto& m = static_cast<const PropertyChangeMsg&>(message);
            lines.push_back("Property " + std::to_string(m.type) + " " + m.property);
            break;
        }
        case 6:
        case 7:
        case 8: {
            // The three keyframe messages share one class and differ only in the type number,
            // which picks the word the line starts with.
            const auto& m = static_cast<const KeyFrameMsg&>(message);
            const char* name = message.Type() == 6 ? "InsertKey " : message.Type() == 7 ? "RemoveKey " : "MoveKey ";
            lines.push_back(name + std::to_string(m.type) + " " + m.property);
            break;
        }
        case 9: {
            const auto& m = static_cast<const KeyFrameFieldChangeMsg&>(message);
            lines.push_back("KeyField " + std::to_string(m.type) + " " + m.property + " " + std::to_string(m.field));
            break;
        }
        // A type without a case of its own still leaves a line, so a test that compares the whole
        // log notices a message it did not expect.
        default: lines.push_back("Other " + std::to_string(message.Type())); break;
        }
    }

    // Hands over the lines so far and leaves the log empty, so the next call returns only what was
    // dispatched in between. Calling it without using the result clears the log.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    // Looked at as each message arrives, so switching it on does not bring back row states that
    // were left out earlier.
    bool rowStates = false;
};

/// A document with a project at 25 frames per second (250 frames) holding one composite shot
/// with an asset layer (a four-point mask), a light and a camera, its composition model (rows
/// built) and a log of the model's messages.
class CommandFixture : public ::testing::Test {
protected:
    using PropertyValue = kesp::ledra::PropertyValue;
    using Point2 = qvtl::matl::QvPoint<2, float>;
    using Point3 = qvtl::matl::QvPoint<3, float>;
    using Vector2 = qvtl::matl::QvVector<2, float>;

    // Builds from the inside out: the project and the shot, then the layers, then the document,
    // the model and the log. A derived fixture calls this first and adds its own objects
    // afterwards.
    void SetUp() override
    {
        using namespace kesp::ledra;
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        // 250 frames at 25 per second make ten seconds; the project and the shot share these
        // settings.
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
        light = LightLayer::Create(L"Light", LightType_Spot, 0, 250);
        camera = CameraLayer::Create(L"Camera", 0, 250);
        mask = Mask::Create(layer->ID(), L"Mask 1");
        // A square with sides of 100, whose points have the indices 0 to 3. Each point is created
        // with the identifier of the path that holds it.
        for (const Point2& at : {Point2{0, 0}, Point2{100, 0}, Point2{100, 100}, Point2{0, 100}})
            mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
        layer->Masks().PushBack(mask);
        // Each layer is told its composition, both by identifier and by pointer, before it joins
        // the layer list. The casts to the base pointer let one loop handle three different layer
        // classes.
        for (const std::shared_ptr<AbstractLayer>& each : {LayerPtr(layer), LayerPtr(light), LayerPtr(camera)}) {
            each->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(each);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        // Attached after the reset, so whatever the reset dispatches is not in the log when a test
        // starts.
        log.SetModel(model);
    }

    kesp::ui::common::CommandProcessor& Processor() { return document->CommandProcessor(); }
    QUndoStack& Stack() { return *Processor().UndoStack(); }
    void Push(kesp::ui::common::AbstractCommand* command) { kesp::ui::common::CommonModel::Push(model, command); }

    kesp::ledra::PropertyManager& Layer() { return *layer->Properties(); }
    // The pointer is converted to the base layer type first, because boost::any gives a value back
    // only under the exact type it was stored with; a pointer to AssetLayer would not be found as
    // one to AbstractLayer.
    boost::any LayerObject() const { return std::shared_ptr<kesp::ledra::AbstractLayer>(layer); }
    // Finds the row of one property by the key made from its object's identifier and the
    // property's name.
    std::shared_ptr<kesp::ui::common::TreeItem> Row(const qvtl::QvID& objectId, const std::string& key) const
    {
        return model->Rows().FindByKey(kesp::ui::common::TreeItem::MakePropertyKey(objectId, key));
    }
    /// The layer (with its masks and properties) as XML text.
    QString LayerXml() const
    {
        kesp::ledra::XmlDocument xml;
        kesp::ledra::XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
        layer->Serialize(root);
        // The light and the camera are written too, so a command that changes the wrong one of the
        // three layers also shows in the text.
        light->Serialize(root);
        camera->Serialize(root);
        return xml.ToXmlString();
    }

    // Members are destroyed in reverse order, so the log goes before the model it observes and the
    // document goes last.
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::ledra::AssetLayer> layer;
    std::shared_ptr<kesp::ledra::LightLayer> light;
    std::shared_ptr<kesp::ledra::CameraLayer> camera;
    std::shared_ptr<kesp::ledra::Mask> mask;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    MessageLog log;
};

} // namespace zdtest
