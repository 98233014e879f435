// The layer combo box: its rows and numbering, the descriptor's filters (depth chains included,
// a looping one too), the deferred initialisation, user choices and what the closed combo shows.

#include "inspector/editors/LayerComboBox.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/editors/ElidedComboBoxPainter.h"
#include "tests/inspector/ComboTestSupport.h"

#include <QApplication>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kesp;
using kesp::ui::common::LayerComboBox;
using kesp::ui::common::LayerListEditor;

namespace {

struct Shot {
    std::shared_ptr<ledra::CompositionAsset> composition =
        ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());

    template <typename LayerT>
    std::shared_ptr<LayerT> Add(const std::shared_ptr<LayerT>& layer)
    {
        layer->SetParentComposition(composition->ID(), composition);
        composition->Layers().PushBack(layer);
        return layer;
    }
    std::shared_ptr<ledra::AssetLayer> Asset(const std::wstring& name, const qvtl::QvID& asset = qvtl::QvID::Generate())
    {
        return Add(ledra::AssetLayer::Create(asset, name, 0, 100, true, false));
    }
    std::shared_ptr<ledra::Effect3DLayer> Effect(const std::wstring& name)
    {
        return Add(ledra::Effect3DLayer::Create(name, ledra::Abstract3DEffect::Create(qvtl::QvID::Generate(), name),
                                                100, 100, 0, 100));
    }
    std::shared_ptr<ledra::GradeLayer> Grade(const std::wstring& name)
    {
        return Add(ledra::GradeLayer::Create(name, 100, 100, 0, 100));
    }
};

LayerListEditor AllLayers() { return LayerListEditor({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2}); }

/// A shown combo bound to the shot, past its initialisation.
std::unique_ptr<LayerComboBox> ShownCombo(const Shot& shot, const ledra::LayerPtr& owner,
                                          const LayerListEditor& filter = AllLayers())
{
    auto combo = std::make_unique<LayerComboBox>();
    combo->resize(200, 23);
    combo->SetFilter(filter);
    combo->Populate(shot.composition, owner);
    zdtest::PlaceAwayFromPointer(*combo);
    combo->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    QSignalSpy initialized(combo.get(), &LayerComboBox::WasInitialized);
    EXPECT_TRUE(combo->IsInitialized() || initialized.wait(20000));
    return combo;
}

} // namespace

TEST(LayerComboBox, ListsEveryLayerButTheOwnerNumberedByPositionAfterABoldNone)
{
    Shot shot;
    shot.Asset(L"Back");
    auto owner = shot.Asset(L"Owner");
    shot.Add(ledra::CameraLayer::Create(L"Camera", 0, 100));
    shot.Add(ledra::PointLayer::Create(L"Point", 0, 100));
    auto combo = ShownCombo(shot, owner);
    EXPECT_EQ(zdtest::RowTexts(*combo), (QStringList{"None", "1. Back", "3. Camera", "4. Point"}));
    EXPECT_TRUE(combo->itemData(0, Qt::FontRole).value<QFont>().bold());
    for (int row = 1; row < combo->count(); ++row)
        EXPECT_FALSE(combo->itemData(row, Qt::FontRole).isValid());
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST(LayerComboBox, FiltersOfTheDescriptor)
{
    struct Case {
        const char* name;
        std::function<void(Shot&, ledra::LayerPtr& owner, LayerListEditor& filter)> build;
        QStringList rows;
    };
    const std::vector<Case> cases{
        {"only after a grade owner",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             shot.Asset(L"A");
             shot.Asset(L"B");
             owner = shot.Grade(L"Grade");
             shot.Asset(L"C");
             shot.Asset(L"D");
             filter.onlyAfterGradeLayer = true;
         },
         {"None", "4. C", "5. D"}},
        {"only after a grade layer ignores other owners",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             shot.Asset(L"A");
             owner = shot.Asset(L"Owner");
             shot.Asset(L"C");
             filter.onlyAfterGradeLayer = true;
         },
         {"None", "1. A", "3. C"}},
        {"layer types and dimensions",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             shot.Asset(L"Flat");
             shot.Asset(L"Plane")->SetDimensions(ledra::LayerDimensions_3DPlane);
             shot.Add(ledra::CameraLayer::Create(L"Camera", 0, 100))->SetDimensions(ledra::LayerDimensions_2D);
             shot.Add(ledra::PointLayer::Create(L"Point", 0, 100))->SetDimensions(ledra::LayerDimensions_3DPlane);
             owner = shot.Grade(L"Owner");
             filter = LayerListEditor({0, 2}, {1, 2});
         },
         {"None", "2. Plane"}},
        {"depth users directly and through a chain",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             owner = shot.Asset(L"Owner");
             auto direct = shot.Effect(L"Direct");
             direct->SetDepthLayer(owner->ID());
             auto chained = shot.Effect(L"Chained");
             chained->SetDepthLayer(direct->ID());
             auto model = shot.Add(ledra::Model3DLayer::Create(L"Model", 10, 10, 0, 100));
             model->SetDepthLayer(chained->ID());
             auto other = shot.Effect(L"Other");
             other->SetDepthLayer(qvtl::QvID::Generate());
             filter.excludeCompositeShotsAndDepthUsers = true;
         },
         {"None", "5. Other"}},
        {"a looping depth chain ends at a layer already passed",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             owner = shot.Asset(L"Owner");
             auto first = shot.Effect(L"First");
             auto second = shot.Effect(L"Second");
             first->SetDepthLayer(second->ID());
             second->SetDepthLayer(first->ID());
             auto self = shot.Effect(L"Self");
             self->SetDepthLayer(self->ID());
             filter.excludeCompositeShotsAndDepthUsers = true;
         },
         {"None", "2. First", "3. Second", "4. Self"}},
        {"parented 2D layers",
         [](Shot& shot, ledra::LayerPtr& owner, LayerListEditor& filter) {
             owner = shot.Asset(L"Owner");
             auto parent = shot.Asset(L"Parent");
             shot.Asset(L"Child")->SetParentLayerID(parent->ID());
             auto child3D = shot.Asset(L"Child 3D");
             child3D->SetDimensions(ledra::LayerDimensions_3DPlane);
             child3D->SetParentLayerID(parent->ID());
             filter.exclude2DChildren = true;
         },
         {"None", "2. Parent", "4. Child 3D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shot shot;
        ledra::LayerPtr owner;
        LayerListEditor filter = AllLayers();
        c.build(shot, owner, filter);
        auto combo = ShownCombo(shot, owner, filter);
        EXPECT_EQ(zdtest::RowTexts(*combo), c.rows);
    }
}

TEST(LayerComboBox, AssetLayersOfCompositeShotsAreHiddenWhenTheProjectTellsThem)
{
    auto project = ledra::Project::Create(ledra::AudioVideoSettings());
    Shot shot;
    auto nested = ledra::CompositionAsset::Create(L"Nested", ledra::AudioVideoSettings());
    project->Assets().All().PushBack(nested);
    auto owner = shot.Asset(L"Owner");
    shot.Asset(L"Nested shot", nested->ID());
    shot.Asset(L"Footage");
    LayerListEditor filter = AllLayers();
    filter.excludeCompositeShotsAndDepthUsers = true;
    auto combo = ShownCombo(shot, owner, filter);
    EXPECT_EQ(zdtest::RowTexts(*combo), (QStringList{"None", "2. Nested shot", "3. Footage"}));
    combo->SetProject(project);
    EXPECT_EQ(zdtest::RowTexts(*combo), (QStringList{"None", "3. Footage"}));
}

TEST(LayerComboBox, AnIdentifierChosenBeforeInitialisationIsChosenThenWithoutLayerChanged)
{
    Shot shot;
    shot.Asset(L"A");
    auto b = shot.Asset(L"B");
    LayerComboBox combo;
    QSignalSpy changed(&combo, &LayerComboBox::LayerChanged);
    QSignalSpy initialized(&combo, &LayerComboBox::WasInitialized);
    combo.SetFilter(AllLayers());
    combo.Populate(shot.composition, nullptr);
    combo.SelectLayerID(b->ID());
    EXPECT_FALSE(combo.IsInitialized());
    EXPECT_EQ(combo.ShownText(), "Loading...");
    ASSERT_TRUE(initialized.wait(20000));
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_EQ(combo.currentText(), "2. B");
    EXPECT_EQ(combo.Layer(), b);
    EXPECT_EQ(combo.property("layer").value<ledra::LayerPtr>(), b);
    EXPECT_EQ(changed.count(), 0);
    combo.SelectLayerID(qvtl::QvID::Null());
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.Layer(), nullptr);
    EXPECT_EQ(changed.count(), 0);
}

TEST(LayerComboBox, EveryUserChoiceEmitsOnceAndProgrammaticChoicesNever)
{
    Shot shot;
    auto a = shot.Asset(L"A");
    auto b = shot.Asset(L"B");
    auto combo = ShownCombo(shot, nullptr);
    QSignalSpy changed(combo.get(), &LayerComboBox::LayerChanged);
    zdtest::ChooseRow(*combo, 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<ledra::LayerPtr>(), b);
    zdtest::ChooseRow(*combo, 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<ledra::LayerPtr>(), nullptr);
    combo->SetLayer(a);
    combo->setProperty("layer", QVariant::fromValue<ledra::LayerPtr>(b));
    combo->SelectLayerID(a->ID());
    combo->Refresh();
    combo->Populate(shot.composition, nullptr);
    EXPECT_EQ(combo->currentText(), "1. A");
    EXPECT_EQ(changed.count(), 2);
}

TEST(LayerComboBox, AChosenLayerThatLeftTheShotFallsBackToNone)
{
    Shot shot;
    shot.Asset(L"A");
    auto b = shot.Asset(L"B");
    auto combo = ShownCombo(shot, nullptr);
    combo->SetLayer(b);
    EXPECT_EQ(combo->currentText(), "2. B");
    shot.composition->Layers().Remove(b);
    b->ClearParentComposition();
    combo->Populate(shot.composition, nullptr);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->Layer(), nullptr);
}

TEST(LayerComboBox, AChoiceOfALayerThatLeftTheShotIsIgnoredAndTheRowsRefreshed)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the layer is gone" : "the layer lives on outside the shot");
        Shot shot;
        shot.Asset(L"A");
        auto b = shot.Asset(L"B");
        shot.Asset(L"C");
        auto combo = ShownCombo(shot, nullptr);
        QSignalSpy changed(combo.get(), &LayerComboBox::LayerChanged);
        // The shot loses B before the owners refresh the rows.
        shot.composition->Layers().Remove(b);
        if (destroyed)
            b.reset();
        zdtest::ChooseRow(*combo, 2);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return combo->count() == 3; }, 20000));
        EXPECT_EQ(zdtest::RowTexts(*combo), (QStringList{"None", "1. A", "2. C"}));
        zdtest::ChooseRow(*combo, 2);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<ledra::LayerPtr>(), shot.composition->Layers()[1]);
    }
}

TEST(LayerComboBox, TheClosedComboShowsEmptyInvalidOrTheNameElidedInTheMiddle)
{
    Shot shot;
    auto owner = shot.Asset(L"Owner");
    auto camera = shot.Add(ledra::CameraLayer::Create(L"Camera", 0, 100));
    shot.Asset(L"A very long layer name that starts here and goes on and on and ends there");
    auto combo = ShownCombo(shot, owner, LayerListEditor({0}, {0, 1, 2}));
    combo->SetLayer(camera);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->ShownText(), "<INVALID>");
    EXPECT_EQ(combo->grab().toImage(), zdtest::PlainComboShowing(*combo, "<INVALID>"));
    combo->setCurrentIndex(1);
    const QString elided = ui::common::ElideToEditField(*combo, combo->ShownText());
    EXPECT_EQ(combo->grab().toImage(), zdtest::PlainComboShowing(*combo, elided)) << "the elided text is painted";
    EXPECT_TRUE(elided.startsWith("3. A very")) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith("there")) << elided.toStdString();
    EXPECT_TRUE(elided.contains(QChar(0x2026))) << elided.toStdString();
    shot.composition.reset();
    combo->Refresh();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->ShownText(), "<EMPTY>");
    EXPECT_EQ(combo->grab().toImage(), zdtest::PlainComboShowing(*combo, "<EMPTY>"));
}

TEST(LayerComboBox, AComboFilledWhenOpenedNamesItsLayerClosedAndListsTheShotWhenOpened)
{
    Shot shot;
    shot.Asset(L"Back");
    auto owner = shot.Asset(L"Owner");
    auto parent = shot.Asset(L"Parent");
    auto combo = std::make_unique<LayerComboBox>();
    combo->resize(200, 23);
    combo->SetFillWhenOpened(true);
    combo->Populate(shot.composition, owner);
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    QSignalSpy initialized(combo.get(), &LayerComboBox::WasInitialized);
    ASSERT_TRUE(combo->IsInitialized() || initialized.wait(20000));
    QSignalSpy changed(combo.get(), &LayerComboBox::LayerChanged);

    EXPECT_EQ(combo->count(), 1) << "only \"None\" before the list is opened";
    EXPECT_EQ(combo->ShownText(), QStringLiteral("None"));
    combo->SelectLayerID(parent->ID());
    EXPECT_EQ(combo->Layer(), parent);
    EXPECT_EQ(combo->ShownText(), QStringLiteral("3. Parent")) << "the closed combo names the chosen layer";

    combo->showPopup();
    EXPECT_EQ(zdtest::RowTexts(*combo), (QStringList{"None", "1. Back", "3. Parent"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("3. Parent"));
    combo->hidePopup();
    EXPECT_EQ(changed.count(), 0) << "filling chooses nothing";

    // Bound again (the shot's layers changed): the rows wait for the next opening, and "None"
    // can still be chosen from the closed combo's only row.
    combo->Populate(shot.composition, owner);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->ShownText(), QStringLiteral("3. Parent"));
    combo->setCurrentIndex(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<ledra::LayerPtr>(), nullptr);
}

// A waiting combo shows its rows unfiltered ("None" alone) until it is first filled; whichever way
// the user fills it, the rows are the filtered ones and a step lands on the layer the row names.
TEST(LayerComboBox, AWaitingComboFilledByTheUserListsTheFilteredRowsAndStepsToTheNamedLayer)
{
    struct Case {
        const char* name;
        std::function<void(LayerComboBox&)> act;
        QStringList rows;
        QString shown;
        /// The layer `LayerChanged` names, by its name; empty for no signal, "-" for null.
        std::wstring changedTo;
    };
    const auto wheelUp = [](LayerComboBox& combo) {
        const QPointF at(combo.width() / 2.0, combo.height() / 2.0);
        QWheelEvent wheel(at, QPointF(combo.mapToGlobal(at.toPoint())), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&combo, &wheel);
    };
    const std::vector<Case> cases{
        {"opening the list",
         [](LayerComboBox& combo) { combo.showPopup(), combo.hidePopup(); },
         {"None", "2. Mid", "3. Parent"},
         "3. Parent",
         L""},
        {"a key step up",
         [](LayerComboBox& combo) { QTest::keyClick(&combo, Qt::Key_Up); },
         {"None", "2. Mid", "3. Parent"},
         "2. Mid",
         L"Mid"},
        {"a wheel step up", wheelUp, {"None", "2. Mid", "3. Parent"}, "2. Mid", L"Mid"},
        {"\"None\" picked from the closed combo",
         [](LayerComboBox& combo) { combo.setCurrentIndex(0); },
         {"None"},
         "None",
         L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shot shot;
        auto owner = shot.Asset(L"Back");
        shot.Asset(L"Mid");
        auto parent = shot.Asset(L"Parent");
        LayerComboBox combo;
        combo.resize(200, 23);
        combo.SetFillWhenOpened(true);
        combo.Populate(shot.composition, owner);
        combo.SelectLayerID(parent->ID());
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy initialized(&combo, &LayerComboBox::WasInitialized);
        ASSERT_TRUE(combo.IsInitialized() || initialized.wait(20000));
        ASSERT_EQ(zdtest::RowTexts(combo), QStringList{"None"});
        ASSERT_EQ(combo.ShownText(), QStringLiteral("3. Parent"));
        QSignalSpy changed(&combo, &LayerComboBox::LayerChanged);

        c.act(combo);
        EXPECT_EQ(zdtest::RowTexts(combo), c.rows);
        EXPECT_EQ(combo.ShownText(), c.shown);
        if (c.changedTo.empty()) {
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(combo.Layer(), parent);
        } else {
            ASSERT_EQ(changed.count(), 1);
            const auto layer = changed.at(0).at(0).value<ledra::LayerPtr>();
            EXPECT_EQ(layer ? layer->Name() : L"-", c.changedTo);
            EXPECT_EQ(combo.Layer(), layer);
        }
    }
}
