// The rows of the named objects of the composite-shot tree: a committed new name is one undo
// step under the object's own kind; the same name records nothing.

#include "composition/rows/ObjectRowWidgets.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;
namespace pyxa = kesp::pyxa;

namespace {

// Renames a tracker, two kinds of emitter, a particle system, a deflector and a force through
// their tree rows and checks the undo stack. Set-up hangs one object of each kind on the shot,
// resets the model and shows a host window for the rows. The first test runs a table of cases
// through one loop covering the rename, its undo and the refresh of the field. The second covers
// an empty name and rows built for the wrong kind of object.
class ObjectRowWidgetsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            // The tracker is created with the layer's ID, so this has to happen in the callback,
            // where the layer already exists.
            tracker = Tracker::Create(layer->ID(), L"Tracker", 10.f, 20.f);
            layer->Trackers().PushBack(tracker);
        });
        // The cast is unchecked and relies on the GUID naming this same effect class.
        effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        system = pyxa::ParticleSystem::Create(L"System");
        deflector = pyxa::Deflector::Create(L"Deflector");
        force = pyxa::Force::Create(L"Force");
        emitter->ParticleSystems().PushBack(system);
        emitter->FreeEmitterSystems().PushBack(mobile);
        effect->RootEmitterSystems().PushBack(emitter);
        effect->Deflectors().PushBack(deflector);
        effect->Forces().PushBack(force);
        AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 100));
        // Comes after the effect's objects are linked and its layer is added, so that the tests
        // can find a row for each of them by ID.
        model->Reset();
        host.resize(400, 100);
        host.show();
        // Qt gives keyboard focus only to widgets in the active window, and the rows typed into
        // are children of this one.
        QApplication::setActiveWindow(&host);
    }

    /// Renames through the row's field as the user does: editing, typed text, Return.
    static void TypeName(NamedObjectRowWidget& row, const QString& name)
    {
        auto* edit = row.NameEdit();
        edit->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
        edit->selectAll();
        // Typing replaces the selected text, but an empty string sends no keys at all and would
        // leave the old name in place, so Delete clears the selection instead.
        if (name.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<Tracker> tracker;
    std::shared_ptr<pyxa::Particle3DEffect> effect;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::FreeEmitterSystem> mobile;
    std::shared_ptr<pyxa::ParticleSystem> system;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::shared_ptr<pyxa::Force> force;
    QWidget host;
};

} // namespace

TEST_F(ObjectRowWidgetsTest, ANewNameIsOneStepUnderTheObjectsKindAndUndoRestoresIt)
{
    // Both functions run late: make builds the row inside the loop, and name reads the object
    // afresh, so the same call gives the name before the edit, after it and after the undo.
    struct Case {
        const char* what;
        std::function<NamedObjectRowWidget*()> make;
        std::function<std::wstring()> name;
        int field;
        const char* undoText;
    };
    const auto rowOf = [this](const qvtl::QvID& id) { return model->Rows().FindByID(id); };
    const std::vector<Case> cases{
        {"tracker", [&] { return new TrackerWidget(model, rowOf(tracker->ID()), &host); },
         [&] { return tracker->Name(); }, FieldTrackerName, "Set Tracker Name"},
        {"emitter", [&] { return new LayerPropertyTreeEmitterSystemWidget(model, rowOf(emitter->ID()), &host); },
         [&] { return emitter->Name(); }, FieldEmitterName, "Set Emitter System Name"},
        {"mobile emitter", [&] { return new FreeEmitterSystemWidget(model, rowOf(mobile->ID()), &host); },
         [&] { return mobile->Name(); }, FieldEmitterName, "Set Mobile Emitter Name"},
        {"particle system",
         [&] { return new LayerPropertyTreeParticleSystemWidget(model, rowOf(system->ID()), &host); },
         [&] { return system->Name(); }, FieldParticleSystemName, "Set Particle System Name"},
        {"deflector", [&] { return new LayerPropertyTreeDeflectorWidget(model, rowOf(deflector->ID()), &host); },
         [&] { return deflector->Name(); }, FieldDeflectorName, "Set Deflector Name"},
        {"force", [&] { return new LayerPropertyTreeForceWidget(model, rowOf(force->ID()), &host); },
         [&] { return force->Name(); }, FieldForceName, "Set Force Name"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The row is also a child of host, but a deleted widget leaves its parent's child list, so
        // it is freed just once, at the end of each pass.
        std::unique_ptr<NamedObjectRowWidget> row(each.make());
        row->show();
        EXPECT_EQ(row->NameField(), each.field);
        row->UpdateAll();
        const std::wstring before = each.name();
        EXPECT_EQ(row->NameEdit()->text().toStdWString(), before);

        // The steps done so far (an undone step is dropped by the next one).
        const int done = Stack()->index();
        TypeName(*row, QString::fromStdWString(before));
        // TypeName has already sent one Return; this second one reaches a field whose text is
        // committed.
        QTest::keyClick(row->NameEdit(), Qt::Key_Return);
        EXPECT_EQ(Stack()->index(), done) << "the same name, Return twice, records nothing";

        TypeName(*row, QStringLiteral("Renamed"));
        EXPECT_EQ(each.name(), L"Renamed");
        // Steps are numbered from zero: with done at 0, the rename moves the index to 1 and its
        // text is at 0. After the undo the index is 0 again while count() stays 1, so count()
        // could not serve as the base for the next case.
        ASSERT_EQ(Stack()->index(), done + 1);
        EXPECT_EQ(Stack()->text(done), QString::fromLatin1(each.undoText));
        Stack()->undo();
        EXPECT_EQ(each.name(), before);
        // The undo restored the object, but the field still shows the typed name until the row is
        // told that its own field changed. An update for the layer's name must leave it alone.
        row->UpdateField(FieldLayerName);
        EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Renamed")) << "another field changes nothing";
        row->UpdateField(each.field);
        EXPECT_EQ(row->NameEdit()->text().toStdWString(), before);
    }
}

TEST_F(ObjectRowWidgetsTest, AnEmptyNameIsOneStepAndARowOfAnotherObjectIsNotBuilt)
{
    TrackerWidget row(model, model->Rows().FindByID(tracker->ID()), &host);
    row.show();
    row.UpdateAll();
    // Nothing is undone in this test, so count() can be compared directly.
    const int count = Stack()->count();
    TypeName(row, QString());
    EXPECT_EQ(tracker->Name(), L"");
    EXPECT_EQ(Stack()->count(), count + 1);

    // The constructor takes its object out of the row with a boost any_cast, which matches the
    // exact stored type and throws on any other, here on a layer's row.
    EXPECT_THROW(TrackerWidget(model, model->Rows().FindByID(layer->ID()), &host), boost::bad_any_cast);
    // Both emitter kinds are renamed through FieldEmitterName, yet their rows hold different types
    // and cannot stand in for each other.
    EXPECT_THROW(LayerPropertyTreeEmitterSystemWidget(model, model->Rows().FindByID(mobile->ID()), &host),
                 boost::bad_any_cast)
        << "a mobile emitter is no root emitter";
}
