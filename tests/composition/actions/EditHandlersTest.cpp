// The edit set's own handlers: text-box conversion, publishing and the import of a 3D model's
// maps, each run from its action on the panel's shot.

#include "ActionsShotFixture.h"
#include "support/GLTestContext.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"

#include <QAction>
#include <QUndoStack>
#include <QWidget>

using namespace kesp::ui;
using namespace kesp::ui::common;
using kesp::ledra::TextBox;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

// These tests trigger the edit set's actions on a fixture shot and read the result from the undo
// stack, the rows and the layer objects. Preparation mostly goes straight through setters, and
// tests that count steps clear the stack just before selecting and triggering, so a count covers
// only what the actions pushed. A test that expects success also checks that `warnings` stayed
// empty.
class EditHandlersTest : public zdtest::ActionsShotFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        // The call names ToolsShotFixture, so a SetUp in the class between is not run, and this
        // body has to make the actions itself. The document is used only after this call.
        zdtest::ToolsShotFixture::SetUp();
        document->InitializeGraphics();
        MakeActions();
    }

    /// A property row of `layer` that the shot's template can publish.
    std::shared_ptr<TreeItem> PublishableRow(const std::string& key)
    {
        // The result is null when the model has no row for the key, so callers assert it before
        // use. The flag is OR-ed in to keep the row's other flags.
        auto row = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), key));
        if (row) {
            row->SetEditor(FloatEditor{0, 100, 0, 10, 1, QString(), QString(), false}, nullptr);
            row->SetItemFlags(row->ItemFlags() | TreeItem::ItemPublishable);
        }
        return row;
    }
    static bool Published(const std::shared_ptr<TreeItem>& row) { return row->State() & TreeItem::StatePublished; }
};

TEST_F(EditHandlersTest, TheNewActionsTextsCommandsAndPlaces)
{
    struct Case {
        QAction* action;
        const char* text;
        bool onPanel;
    };
    const std::vector<Case> cases = {
        {Edit().convertToPointText, "Convert to Point Text", false},
        {Edit().convertToParagraphText, "Convert to Paragraph Text", false},
        {Edit().publish, "Publish", true},
        {Edit().unpublish, "Unpublish", true},
        {Edit().importMaps, "Import Maps", true},
    };
    // Reset is checked apart from the table because the loop below also demands an empty shortcut,
    // which is not claimed for Reset.
    ASSERT_TRUE(Edit().reset);
    EXPECT_EQ(Edit().reset->text(), QStringLiteral("Reset"));
    EXPECT_TRUE(panel.actions().contains(Edit().reset));
    for (const Case& c : cases) {
        // Fatal on purpose: the lines after it dereference the action.
        ASSERT_TRUE(c.action) << c.text;
        EXPECT_EQ(c.action->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(panel.actions().contains(c.action), c.onPanel) << c.text;
        EXPECT_TRUE(c.action->shortcut().isEmpty()) << c.text << ": no key in the built-in set";
        if (c.onPanel) {
            EXPECT_EQ(c.action->shortcutContext(), Qt::WidgetWithChildrenShortcut) << c.text;
        }
    }
}

TEST_F(EditHandlersTest, ConvertingTwoTextLayersLeavesTwoStepsAndZeroBoundsTakeTheMeasuredBox)
{
    // `text` has bounds of its own; the second text layer's box has none.
    const auto& kept = text->Text();
    // Only the upper y edge is 0 here. A box counts as having no bounds only when all four edges
    // are zero, so this one must come through the conversion unchanged.
    kept->SetText(L"Kept");
    kept->SetMinX(-20);
    kept->SetMinY(-10);
    kept->SetMaxX(30);
    kept->SetMaxY(0);
    auto measuredLayer = std::static_pointer_cast<kesp::ledra::TextLayer>(
        AddLayer(kesp::ledra::TextLayer::Create(L"Measured", 200, 50, 0, 100)));
    const auto& measured = measuredLayer->Text();
    measured->SetText(L"Two\nlines");
    // Two of the four zeros are negative. -0.0f compares equal to 0, so the box still counts as
    // empty; a check on the bit pattern or the sign would miss it.
    measured->SetMinX(-0.0f);
    measured->SetMinY(0);
    measured->SetMaxX(0);
    measured->SetMaxY(-0.0f);
    QPointF min;
    QPointF max;
    // The expected box is measured before the conversion, from the same text. The strict y order
    // asserted next makes sure that swapped edges would fail the comparisons further down.
    ASSERT_TRUE(document->TextData()->GetTextBoundingBox(measured.get(), min, max));
    ASSERT_LT(min.y(), max.y());
    Stack().clear();

    Select({{TypeAssetLayer + 6, {text->ID(), measuredLayer->ID()}}});
    Edit().convertToParagraphText->trigger();
    // Each converted layer pushes its own step, so two selected layers give two steps, not one
    // combined step.
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Convert Text Box Mode"));
    EXPECT_EQ(Stack().text(1), QStringLiteral("Convert Text Box Mode"));
    EXPECT_EQ(kept->Mode(), TextBox::TextMode_Paragraph);
    EXPECT_EQ(measured->Mode(), TextBox::TextMode_Paragraph);
    EXPECT_EQ(kept->MinX(), -20.f);
    EXPECT_EQ(kept->MinY(), -10.f);
    EXPECT_EQ(kept->MaxX(), 30.f);
    EXPECT_EQ(kept->MaxY(), 0.f);
    EXPECT_FLOAT_EQ(measured->MinX(), float(min.x()));
    EXPECT_FLOAT_EQ(measured->MaxX(), float(max.x()));
    EXPECT_FLOAT_EQ(measured->MinY(), float(min.y())) << "the lower edge is the smaller y";
    EXPECT_FLOAT_EQ(measured->MaxY(), float(max.y()));
    EXPECT_GT(measured->MaxX() - measured->MinX(), 1.f);

    // A box in the mode asked for is still converted, one step more; undo restores the zeros.
    Edit().convertToParagraphText->trigger();
    EXPECT_EQ(Stack().count(), 4);
    // Of the four steps, the first two undos take back the repeated conversions, which leaves both
    // boxes in paragraph mode. The third takes back the first conversion of `measured`, so only
    // that of `kept` remains. The point conversion below therefore starts from one box in each
    // mode.
    Stack().undo();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(measured->Mode(), TextBox::TextMode_Point);
    Edit().convertToPointText->trigger();
    EXPECT_EQ(kept->Mode(), TextBox::TextMode_Point);
    EXPECT_EQ(measured->Mode(), TextBox::TextMode_Point);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EditHandlersTest, PublishSkipsPublishedRowsAndUnpublishTakesThemBackInOneStep)
{
    const auto opacity = PublishableRow("opacity");
    const auto rotation = PublishableRow("rotationZ");
    ASSERT_TRUE(opacity && rotation);
    // This row may be absent, so each use is guarded. When present, it loses its publishable flag
    // and joins the selection as a row that publishing has to pass over.
    auto plain = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "positionX"));
    if (plain)
        plain->SetItemFlags(plain->ItemFlags() & ~TreeItem::ItemPublishable);
    Stack().clear();

    // Nothing selected: no step either way.
    Edit().publish->trigger();
    Edit().unpublish->trigger();
    EXPECT_EQ(Stack().count(), 0);

    Select({{TypePropertyRow, {opacity->ID()}}});
    Edit().publish->trigger();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Publish Properties"));
    EXPECT_TRUE(Published(opacity));

    // Both selected: only the one not yet published.
    QList<qvtl::QvID> rows{opacity->ID(), rotation->ID()};
    if (plain)
        rows.append(plain->ID());
    Select({{TypePropertyRow, rows}});
    Edit().publish->trigger();
    // `opacity` is already published, so the second step comes from `rotation` alone.
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_TRUE(Published(rotation));
    // Everything publishable published: no step.
    Edit().publish->trigger();
    EXPECT_EQ(Stack().count(), 2);

    Edit().unpublish->trigger();
    ASSERT_EQ(Stack().count(), 3);
    // Unpublishing two rows is a single step, and it carries the same text as publishing.
    EXPECT_EQ(Stack().text(2), QStringLiteral("Publish Properties"));
    EXPECT_FALSE(Published(opacity));
    EXPECT_FALSE(Published(rotation));
    EXPECT_FALSE(shot->Template().HasPublishedProperties());
    // With nothing left published, a second unpublish pushes no step.
    Edit().unpublish->trigger();
    EXPECT_EQ(Stack().count(), 3);

    Stack().undo();
    EXPECT_TRUE(Published(opacity));
    EXPECT_TRUE(Published(rotation));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EditHandlersTest, ResetPutsTheSelectedRowsPropertyBackInOneStep)
{
    const auto opacity = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    ASSERT_TRUE(opacity);
    // Read before the change and held by value, so it still has the starting opacity when Reset is
    // compared with it.
    const kesp::ledra::PropertyValue initial = layer->Properties()->StaticValue("opacity");
    layer->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(12.0f));
    Stack().clear();
    Select({{TypePropertyRow, {opacity->ID()}}});
    Edit().reset->trigger();
    EXPECT_TRUE(layer->Properties()->StaticValue("opacity") == initial);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EditHandlersTest, PublishingRowsTakeTheSelectedTextLayersRowsOnce)
{
    const auto opacity = PublishableRow("opacity");
    ASSERT_TRUE(opacity);
    const auto textRow = model->ItemForObject(text->ID());
    ASSERT_TRUE(textRow);
    // Three identifiers go in, the opacity row twice and a text layer once. Two rows come out, the
    // layer being represented by its own row in the model.
    Select({{TypePropertyRow, {opacity->ID(), opacity->ID()}}, {TypeAssetLayer + 6, {text->ID()}}});
    const auto rows = composition::EditActionSet::PublishingRows(*model);
    EXPECT_EQ(rows, (std::set<std::shared_ptr<TreeItem>>{opacity, textRow}));
}

TEST_F(EditHandlersTest, ImportMapsRunsOncePerInstanceAndPassesOverAModelNotInTheProject)
{
    using namespace kesp::ledra;
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    robot->SetName(L"Robot");
    const auto painted = Model3DMaterial::Create(L"Painted");
    painted->SetOverrideMaterial(true);
    // The overriding material with a diffuse file name gives the robot a map to import.
    painted->SetTextureMapFilename(Model3DMaterial::Diffuse, L"/media/diffuse.png");
    robot->AppendMaterial(painted);
    project->Assets().All().PushBack(robot);
    // Two instances of the robot beside the fixture's instance, whose model the project lacks.
    for (int i = 0; i < 2; ++i) {
        auto extra = Model3DAssetInstance::Create(*robot);
        extra->SetParentLayerID(modelLayer->ID());
        modelLayer->Model3DAssetInstances().PushBack(extra);
    }
    // The bin may already hold folders, so the check below counts from this number.
    const std::size_t folders = project->Bin()->Folders().size();
    Stack().clear();

    Select({{TypeAssetLayer + 7, {modelLayer->ID()}}});
    EXPECT_NO_THROW(Edit().importMaps->trigger());
    // The layer holds three instances but only the two of the robot give a step. The third is
    // passed over without an exception or a warning.
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Import Maps"));
    EXPECT_EQ(Stack().text(1), QStringLiteral("Import Maps"));
    // Both instances share one model, yet each import adds its own folder, and the last one bears
    // the model's name.
    ASSERT_EQ(project->Bin()->Folders().size(), folders + 2);
    EXPECT_EQ(project->Bin()->Folders().back()->Name(), L"Robot");

    // Nothing selected: nothing imported.
    Select({});
    Edit().importMaps->trigger();
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
