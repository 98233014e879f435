// The property tree's delegate in a shown tree: which editor each descriptor gets and how it
// commits, the parked editors of rows a search hides, keys and focus, large editors, and the
// values shown and written through a recording getter and setter.

#include "inspector/PropertyTreeItemDelegate.h"
#include "common/IndexedIDKey.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/AngleEditorWidget.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/Point3DEditorWidget.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/StringEditorWidget.h"
#include "inspector/editors/BitRateEditorWidget.h"
#include "inspector/editors/ChannelEditorWidget.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "inspector/editors/DirectoryPathEditorWidget.h"
#include "inspector/editors/FilePathEditorWidget.h"
#include "inspector/editors/LayerComboBox.h"
#include "inspector/editors/MaskComboBox.h"
#include "inspector/editors/OpenGLEditorWidget.h"
#include "inspector/editors/Orientation3DEditorWidget.h"
#include "inspector/editors/PresetEditorWidget.h"
#include "inspector/editors/Scale3DEditorWidget.h"
#include "inspector/editors/SequenceObjectComboBox.h"
#include "inspector/editors/TextureComboBox.h"
#include "inspector/editors/Vector3DEditorWidget.h"
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"
#include "inspector/editors/colour/HistogramLevelsWidget.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"
#include "support/GTestQtTry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

/// What the setter got: the row, the value and the key, per call.
struct SetterCall {
    // The shared pointer keeps the row alive for as long as the call is recorded, so a test may
    // compare it with its own row later.
    std::shared_ptr<TreeItem> item;
    boost::any value;
    // The key as the setter receives it. The delegate has already replaced an empty key by then: a
    // Dimensions row whose last key is empty is recorded under "size", its row key.
    std::string key;
};

/// A shown property tree over one object row with value rows, its delegate wired to a recording
/// getter (answering from `values` by key) and setter.
class DelegateFixture : public ::testing::Test {
protected:
    // Builds the model side and the widgets, but leaves the delegate null. A test adds its rows
    // with AddRow first and then calls Show, which wires everything together.
    void SetUp() override
    {
        root = TreeItem::CreateRoot();
        object = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Object"), 1500, 0x3);
        root->AppendChild(object);
        layout = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        tree = new PropertyTree(&window);
        layout->addWidget(search);
        layout->addWidget(tree);
    }

    // Appends the row under the one object, so object->Children() lists rows in the order they
    // were added; the data round trip relies on that to match rows with its cases by position.
    std::shared_ptr<TreeItem> AddRow(const QString& label, const std::string& key, const boost::any& descriptor,
                                     int flags = 0x3)
    {
        auto row = TreeItem::CreatePropertyItem(object->ID(), label, key, descriptor, flags);
        object->AppendChild(row);
        return row;
    }

    // Attaches the model, installs the delegate and shows the window, expanding the tree last so
    // that every row is laid out with the delegate in place. The options are set before the model
    // arrives. A test that needs a small cache passes its own parked limit.
    void Show(int options = 0, int parked = PropertyTreeItemDelegate::DefaultParkedEditors)
    {
        model.SetRootItem(root);
        tree->SetOptions(options);
        tree->SetSourceModel(&model);
        delegate = new PropertyTreeItemDelegate(
            tree, tree,
            [this](const std::shared_ptr<TreeItem>& item, const std::string& key) {
                // Counted before the lookup, so a read counts even when no value is stored under
                // the key.
                ++reads;
                // An empty key stands for the row's own property key; a named one serves rows that
                // read several properties, as Dimensions does with "width" and "height".
                const auto found = values.find(key.empty() ? item->PropertyKey() : key);
                // A key without an entry yields an empty any, so a test that does not care about
                // values can leave the map alone.
                return found == values.end() ? boost::any() : found->second;
            },
            [this](const std::shared_ptr<TreeItem>& item, const boost::any& value, const std::string& key) {
                // The call is recorded before the hook runs. The hook is optional, and the check
                // is needed because calling an empty std::function throws std::bad_function_call.
                calls.push_back({item, value, key});
                if (onSet)
                    onSet(item, value, key);
            },
            parked);
        tree->setItemDelegate(delegate);
        // The filter gets the line edit itself, not a copy of its text, so tests steer the search
        // by changing the text of this widget.
        tree->FilterProxyModel()->SetSearchText(search);
        window.resize(500, 700);
        window.show();
        // Visibility and focus checks need a window that is really on screen. A fatal assertion
        // returns from this function only, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        tree->expandAll();
    }

    // Maps a row to its index in the filtered model, which is the one the view uses. A row hidden
    // by the search has no place there: the mapped index is invalid, and sibling() of an invalid
    // index is invalid too, so callers can test isValid() to see whether the row is hidden.
    QModelIndex At(const std::shared_ptr<TreeItem>& item, int column = 0) const
    {
        const QModelIndex index = tree->FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
        return index.sibling(index.row(), column);
    }

    // Asks the delegate directly instead of going through the view. The view therefore does not
    // know this editor: indexWidget() will not return it, and the caller has to delete it or hand
    // it to destroyEditor. Column 0 is the title, column 1 the value.
    QWidget* Create(const std::shared_ptr<TreeItem>& item, int column = 1)
    {
        return delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), At(item, column));
    }

    void Search(const QString& text)
    {
        // Typing alone is not relied on to refilter: ApplyFilter runs the filter at once, and the
        // event loop pass then delivers whatever the change has queued, so that tests can check
        // the result straight away.
        search->setText(text);
        tree->FilterProxyModel()->ApplyFilter();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order. The model and the rows are declared before the
    // window, so the tree, which the window owns as its parent, is gone before the model it points
    // to.
    PropertyTreeItemModel model;
    std::shared_ptr<TreeItem> root, object;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* search = nullptr;
    PropertyTree* tree = nullptr;
    PropertyTreeItemDelegate* delegate = nullptr;
    // What the getter answers, by property key. Tests change entries between two setEditorData
    // calls to play a model whose value has moved.
    std::map<std::string, boost::any> values;
    std::vector<SetterCall> calls;
    // Optional hook run inside each setter call, after recording. The slider test uses it to
    // refresh editors while a commit is still under way.
    std::function<void(const std::shared_ptr<TreeItem>&, const boost::any&, const std::string&)> onSet;
    int reads = 0;
};

/// Records every EditorWasCreated of a delegate.
struct CreatedRecorder {
    // Sees only editors announced after its construction, so where a test creates it decides what
    // is counted. The delegate exists only after Show, so it cannot be made earlier.
    explicit CreatedRecorder(PropertyTreeItemDelegate* delegate)
    {
        // The context member ties the connection to the recorder's life: when the recorder goes,
        // the lambda holding its address is disconnected. The QObject member also makes the struct
        // impossible to copy, so that address stays right.
        QObject::connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated, &context,
                         [this](std::shared_ptr<TreeItem> item, QWidget* editor) { seen.emplace_back(item, editor); });
    }
    int count() const { return int(seen.size()); }
    QObject context;
    std::vector<std::pair<std::shared_ptr<TreeItem>, QWidget*>> seen;
};

// ---- Creation: one case per descriptor kind ----

enum class Commit { None, Direct, SenderBlocked };

// One row of the creation table. Null style, a negative focus and an empty change function each
// switch off the matching check, so a case states only what matters for its kind.
struct CreationCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    // A function rather than a ready value, so the descriptor is built when its test runs and not
    // when the table is.
    std::function<boost::any()> descriptor;
    // Full class name with namespaces, as the meta object reports it.
    const char* className;
    bool fixed23;
    const char* style;
    int focus; // -1: not checked
    // None: no change is tried. Direct: commitData arrives while the editor's signals are live.
    // SenderBlocked: commitData arrives while the editor's own signals are blocked, and they must
    // be live again afterwards.
    Commit commit;
    // Plays the user's edit, by a click or by emitting the editor's change signal, so the wiring
    // is tested without depending on how the editor handles mouse and keys.
    std::function<void(QWidget*)> change;
};

// An unchecked cast, kept short for the table. W has to match the className of the same case,
// since nothing is verified here at run time.
template <class W>
W* As(QWidget* widget)
{
    return static_cast<W*>(widget);
}

// The table is a function-local static: it is built on first use and then shared by the parameter
// generator and the size check.
const std::vector<CreationCase>& CreationCases()
{
    using namespace kesp::ui::kivo;
    static const std::vector<CreationCase> cases = {
        {"Boolean", [] { return boost::any(BooleanEditor{}); }, "QCheckBox", true, nullptr, -1, Commit::SenderBlocked,
         [](QWidget* w) { As<QCheckBox>(w)->click(); }},
        {"Button", [] { return boost::any(ButtonEditor{QStringLiteral("Press")}); }, "QToolButton", true,
         "property-push-button", Qt::NoFocus, Commit::SenderBlocked, [](QWidget* w) { As<QToolButton>(w)->click(); }},
        {"Label", [] { return boost::any(LabelEditor{}); }, "QLabel", true, "property-label", -1, Commit::None, {}},
        {"PlaceHolder",
         [] { return boost::any(PlaceHolderEditor{QStringLiteral("Later")}); },
         "QLabel",
         true,
         "property-label",
         -1,
         Commit::None,
         {}},
        {"Line", [] { return boost::any(LineEditor{}); }, "QLineEdit", true, "property-edit", Qt::ClickFocus,
         Commit::Direct, [](QWidget* w) { emit As<QLineEdit>(w)->textEdited(QStringLiteral("x")); }},
        {"FilePath", [] { return boost::any(FilePathEditor{}); }, "kesp::ui::common::FilePathEditorWidget", true,
         nullptr, -1, Commit::SenderBlocked, [](QWidget* w) { emit As<FilePathEditorWidget>(w)->PathEdited(); }},
        {"DirectoryPath", [] { return boost::any(DirectoryPathEditor{}); },
         "kesp::ui::common::DirectoryPathEditorWidget", true, nullptr, -1, Commit::SenderBlocked,
         [](QWidget* w) { emit As<DirectoryPathEditorWidget>(w)->PathEdited(); }},
        {"MultiLine", [] { return boost::any(MultiLineEditor{}); }, "kesp::ui::common::StringEditorWidget", true,
         nullptr, -1, Commit::SenderBlocked, [](QWidget* w) { emit As<StringEditorWidget>(w)->StringEdited(); }},
        {"Scale3DLinked", [] { return boost::any(Scale3DLinkedEditor("linked", true)); },
         "kesp::ui::common::Scale3DEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<Scale3DEditorWidget>(w)->Scale3DChanged(Scale3DLinked{}); }},
        {"Point2D",
         [] {
             return boost::any(Point2DEditor{{-10.f, -10.f}, {10.f, 10.f}});
         },
         "kesp::ui::kivo::Point3DEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<Point3DEditorWidget>(w)->PointChanged(QVector3D()); }},
        {"Point3D",
         [] {
             // The trailing 1 shows the Z box; SpecialValues uses 0 there to have it hidden.
             return boost::any(Point3DEditor{{-1.f, -1.f, -1.f}, {1.f, 1.f, 1.f}, 1});
         },
         "kesp::ui::kivo::Point3DEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<Point3DEditorWidget>(w)->PointChanged(QVector3D()); }},
        {"Orientation", [] { return boost::any(OrientationEditor{}); }, "kesp::ui::common::Orientation3DEditorWidget",
         true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<Orientation3DEditorWidget>(w)->OrientationChanged(ledra::Orientation3D()); }},
        {"Matrix4x4", [] { return boost::any(Matrix4x4Editor{}); }, "QWidget", false, nullptr, -1, Commit::None, {}},
        {"Color",
         [] {
             return boost::any(ColorEditor{true, false, false});
         },
         "kesp::ui::kivo::ColorEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<ColorEditorWidget>(w)->ColorChanged(Qt::red); }},
        {"ColorChannel", [] { return boost::any(ColorChannelEditor{}); }, "kesp::ui::common::ChannelEditorWidget", true,
         nullptr, -1, Commit::Direct, [](QWidget* w) { emit As<ChannelEditorWidget>(w)->ChannelValueChanged(0.5f); }},
        {"Vector3D",
         [] {
             return boost::any(Vector3DEditor{{-2.f, -3.f, -4.f}, {2.f, 3.f, 4.f}});
         },
         "kesp::ui::common::Vector3DEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<Vector3DEditorWidget>(w)->VectorChanged({}); }},
        {"MotionPath", [] { return boost::any(MotionPathEditor{}); }, "QWidget", false, nullptr, -1, Commit::None, {}},
        {"Integer",
         [] {
             return boost::any(IntegerEditor{0, 100, 0, 100, QString(), QStringLiteral("px"), true});
         },
         "kesp::ui::kivo::IntegerEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<IntegerEditorWidget>(w)->ValueChanged(3); }},
        {"UnsignedInteger",
         [] {
             return boost::any(UnsignedIntegerEditor{0, 10, 0, 10, {}, {}, false});
         },
         "kesp::ui::kivo::IntegerEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<IntegerEditorWidget>(w)->ValueChanged(3); }},
        {"Float", [] { return boost::any(FloatEditor(0.f, 1.f, 2, {}, {})); }, "kesp::ui::kivo::DoubleEditorWidget",
         true, nullptr, -1, Commit::Direct, [](QWidget* w) { emit As<DoubleEditorWidget>(w)->ValueChanged(0.5); }},
        {"Double",
         [] {
             return boost::any(DoubleEditor{0., 10., 0., 10., 3, {}, {}, true});
         },
         "kesp::ui::kivo::DoubleEditorWidget", true, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<DoubleEditorWidget>(w)->ValueChanged(0.5); }},
        {"IntegerList",
         [] {
             // Pairs of text and value. The change below emits 2, the value of "B", whose position
             // in the list is 1.
             return boost::any(IntegerListEditor{{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}}});
         },
         "kesp::ui::kivo::IntegerComboBox", true, "property-combo", Qt::StrongFocus, Commit::Direct,
         [](QWidget* w) { emit As<IntegerComboBox>(w)->ValueChanged(2); }},
        {"TextureList", [] { return boost::any(TextureListEditor{1}); }, "kesp::ui::common::TextureComboBox", true,
         "property-combo", Qt::StrongFocus, Commit::Direct,
         [](QWidget* w) { emit As<TextureComboBox>(w)->ValueChanged(1); }},
        {"LayerList", [] { return boost::any(LayerListEditor{}); }, "kesp::ui::common::LayerComboBox", true,
         "property-combo", Qt::StrongFocus, Commit::Direct,
         [](QWidget* w) { emit As<LayerComboBox>(w)->LayerChanged(nullptr); }},
        {"SequenceObjectList", [] { return boost::any(SequenceObjectListEditor{}); },
         "kesp::ui::common::SequenceObjectComboBox", true, "property-combo", Qt::StrongFocus, Commit::Direct,
         [](QWidget* w) { emit As<SequenceObjectComboBox>(w)->SequenceObjectChanged(qvtl::QvID::Null()); }},
        {"MaskList", [] { return boost::any(MaskListEditor{}); }, "kesp::ui::common::MaskComboBox", true,
         "property-combo", Qt::StrongFocus, Commit::Direct,
         [](QWidget* w) { emit As<MaskComboBox>(w)->MaskChanged(qvtl::QvID::Null()); }},
        {"Angle",
         [] {
             return boost::any(AngleEditor{-720.f, 720.f, true});
         },
         "kesp::ui::kivo::AngleEditorWidget", false, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<AngleEditorWidget>(w)->AngleChanged(10.0); }},
        {"Curves",
         [] { return boost::any(CurvesEditor{}); },
         "kesp::ui::common::TonalRangeCurveWidget",
         false,
         nullptr,
         -1,
         Commit::None,
         {}},
        {"ColorCorrectionWheels",
         [] { return boost::any(ColorCorrectionWheelsEditor{}); },
         "kesp::ui::common::ColorWheelsEditorWidget",
         false,
         nullptr,
         -1,
         Commit::None,
         {}},
        {"Histogram",
         [] { return boost::any(HistogramEditor{}); },
         "kesp::ui::common::HistogramLevelsWidget",
         false,
         nullptr,
         -1,
         Commit::None,
         {}},
        {"CustomControl",
         [] {
             CustomControlEditor custom;
             custom.minimumSize = QSize(100, 60);
             custom.preferredSize = QSize(200, 150);
             return boost::any(custom);
         },
         "kesp::ui::common::OpenGLEditorWidget",
         false,
         nullptr,
         Qt::ClickFocus,
         Commit::None,
         {}},
        {"Preset", [] { return boost::any(PresetEditor{}); }, "kesp::ui::common::PresetEditorWidget", false, nullptr,
         -1, Commit::Direct, [](QWidget* w) { emit As<PresetEditorWidget>(w)->PresetChanged(1); }},
        {"Framerate", [] { return boost::any(FramerateEditor{}); }, "QComboBox", true, "property-combo", Qt::ClickFocus,
         Commit::Direct, [](QWidget* w) { emit As<QComboBox>(w)->editTextChanged(QStringLiteral("24")); }},
        {"BitRate",
         [] {
             return boost::any(BitRateEditor{1000, 1000000});
         },
         "kesp::ui::common::BitRateEditorWidget", false, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<BitRateEditorWidget>(w)->BitRangeChanged(5000); }},
        {"Dimensions",
         [] {
             // Minimum and maximum width, minimum and maximum height, then the keys for width,
             // height and the link state. SpecialValues checks this order and leaves the last key
             // empty.
             return boost::any(DimensionsEditor{16, 8192, 8, 4320, "w", "h", "l"});
         },
         "kesp::ui::common::DimensionsEditorWidget", false, nullptr, -1, Commit::Direct,
         [](QWidget* w) { emit As<DimensionsEditorWidget>(w)->DimensionsChanged(QSize(10, 10)); }},
    };
    return cases;
}

// DelegateFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class EditorCreation : public DelegateFixture, public ::testing::WithParamInterface<CreationCase> { };

// Creates one editor outside the view, compares its fixed traits with the table, then plays an
// edit and watches commitData. No setter call is expected here, because the view, which would
// answer commitData with setModelData, does not hold this editor.
TEST_P(EditorCreation, BuildsTheEditorOfItsKindAndCommitsItsChanges)
{
    const CreationCase& each = GetParam();
    const auto row = AddRow(QStringLiteral("Row"), "row", each.descriptor());
    Show();
    CreatedRecorder created(delegate);
    QWidget* editor = Create(row);
    ASSERT_TRUE(editor);
    // Compares the exact dynamic class. A qobject_cast would also accept a subclass.
    EXPECT_STREQ(editor->metaObject()->className(), each.className);
    EXPECT_EQ(editor->parentWidget(), tree->viewport());
    // Fatal, because the next two lines read the first entry.
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.seen[0].first, row);
    EXPECT_EQ(created.seen[0].second, editor);
    // Equal minimum and maximum pin the height, so a layout or the view can neither stretch nor
    // squeeze the editor.
    if (each.fixed23) {
        EXPECT_EQ(editor->minimumHeight(), 23);
        EXPECT_EQ(editor->maximumHeight(), 23);
    }
    if (each.style) {
        EXPECT_EQ(editor->property("special-style").toString(), QString::fromLatin1(each.style));
    }
    // The test is >= 0 and not > 0 because Qt::NoFocus is 0, which is just what the Button case
    // expects.
    if (each.focus >= 0) {
        EXPECT_EQ(editor->focusPolicy(), Qt::FocusPolicy(each.focus));
    }

    std::vector<bool> blockedWhileCommitting;
    // The signal is delivered directly, so the blocked state is read in the middle of the commit.
    // The editor as context ends the connection when the editor is deleted, before the captured
    // vector goes away.
    QObject::connect(delegate, &QAbstractItemDelegate::commitData, editor,
                     [&](QWidget* committed) { blockedWhileCommitting.push_back(committed->signalsBlocked()); });
    if (each.change) {
        each.change(editor);
        // Exactly one commit per edit: 0 would mean a missing connection, 2 a doubled one. It is
        // fatal because the first entry is read next.
        ASSERT_EQ(blockedWhileCommitting.size(), 1u);
        EXPECT_EQ(blockedWhileCommitting[0], each.commit == Commit::SenderBlocked);
        EXPECT_FALSE(editor->signalsBlocked()) << "blocking is restored";
    }
    // Plain deletion instead of destroyEditor keeps the parking cache out of this test.
    delete editor;
}

// The generator gives the tests readable names such as
// Kinds/EditorCreation.BuildsTheEditorOfItsKindAndCommitsItsChanges/Boolean instead of running
// numbers.
INSTANTIATE_TEST_SUITE_P(Kinds, EditorCreation, ::testing::ValuesIn(CreationCases()),
                         [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

// The number is kept by hand: adding a case to the table means raising it here. FresnelEditor has
// no case because it gets no editor, which the test of rows without an editor covers.
TEST(EditorKinds, EveryKindOfTheTableIsCovered) { EXPECT_EQ(CreationCases().size(), 35u); }

// In compact mode small editors lose their extras, while the histogram, wheels and custom control
// rows get no editor and stay at normal height.
TEST_F(DelegateFixture, AffixesSlidersAnglesAndCompactRows)
{
    const auto integer =
        AddRow(QStringLiteral("Int"), "i", IntegerEditor{0, 10, 0, 10, QString(), QStringLiteral(" px "), true});
    const auto angle = AddRow(QStringLiteral("Angle"), "a", AngleEditor{});
    const auto histogram = AddRow(QStringLiteral("Levels"), "h", HistogramEditor{});
    const auto wheels = AddRow(QStringLiteral("Wheels"), "w", ColorCorrectionWheelsEditor{});
    kivo::CustomControlEditor custom;
    custom.minimumSize = QSize(50, 40);
    custom.preferredSize = QSize(50, 80);
    const auto control = AddRow(QStringLiteral("Control"), "c", custom);
    Show(PropertyTree::OptionCompactEditors);
    // With uniform heights QTreeView takes one height for all rows, so tests about the height of
    // single rows switch it off.
    tree->setUniformRowHeights(false);

    std::unique_ptr<QWidget> intEditor(Create(integer));
    auto* spin = static_cast<kivo::IntegerEditorWidget*>(intEditor.get());
    // An empty prefix comes out as one space, and the suffix " px " loses its trailing space but
    // keeps the leading one, giving " px".
    EXPECT_EQ(spin->SpinBox()->prefix(), QStringLiteral(" "));
    EXPECT_EQ(spin->SpinBox()->suffix(), QStringLiteral(" px"));
    // The descriptor's last flag is true, as in the drag test where the slider is visible; compact
    // mode overrides it.
    EXPECT_TRUE(spin->Slider()->isHidden());
    std::unique_ptr<QWidget> angleEditor(Create(angle));
    EXPECT_FALSE(static_cast<kivo::AngleEditorWidget*>(angleEditor.get())->IsExtended());

    // Made after the integer and angle editors, so the expected count of 0 speaks only for the
    // three rows below.
    CreatedRecorder created(delegate);
    for (const auto& row : {histogram, wheels, control}) {
        EXPECT_EQ(Create(row), nullptr);
        // The expected height comes from a plain QStyledItemDelegate for the same index, so the
        // check does not depend on the font or style of the machine.
        EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), At(row, 1)).height(),
                  QStyledItemDelegate().sizeHint(QStyleOptionViewItem(), At(row, 1)).height())
            << "a compact row keeps the ordinary height";
    }
    EXPECT_EQ(created.count(), 0);
}

TEST_F(DelegateFixture, RowsWithoutAnEditorAndTitleWidgets)
{
    const auto empty = AddRow(QStringLiteral("Empty"), "e", boost::any());
    const auto fresnel = AddRow(QStringLiteral("Fresnel"), "f", FresnelEditor{});
    // Bit 0x4 here and bit 0x800 on the next row are each enough to give column 0 a title widget.
    // The plain row has neither and gets none.
    const auto animated = AddRow(QStringLiteral("Animated"), "a", kivo::BooleanEditor{}, 0x3 | 0x4);
    const auto publishable = AddRow(QStringLiteral("Published"), "p", kivo::BooleanEditor{}, 0x3 | 0x800);
    const auto plain = AddRow(QStringLiteral("Plain"), "n", kivo::BooleanEditor{});
    Show();
    CreatedRecorder created(delegate);
    // No editor comes from an empty descriptor, from a Fresnel one, or from the title and third
    // columns of a plain row. The delegate must also stay silent about them, hence the count of 0.
    EXPECT_EQ(Create(empty), nullptr);
    EXPECT_EQ(Create(fresnel), nullptr);
    EXPECT_EQ(Create(plain, 0), nullptr);
    EXPECT_EQ(Create(plain, 2), nullptr);
    EXPECT_EQ(created.count(), 0);

    std::unique_ptr<QWidget> title(Create(animated, 0));
    auto* animatedTitle = qobject_cast<PropertyTreeTitleWidget*>(title.get());
    ASSERT_TRUE(animatedTitle);
    ASSERT_TRUE(animatedTitle->KeyFrameButton());
    // isVisibleTo asks whether the button would show once its parent does. isVisible would be
    // false here, because the title widget itself has not been shown.
    EXPECT_TRUE(animatedTitle->KeyFrameButton()->isVisibleTo(animatedTitle));
    std::unique_ptr<QWidget> second(Create(publishable, 0));
    EXPECT_TRUE(qobject_cast<PropertyTreeTitleWidget*>(second.get()));
    // Title widgets are announced through the same signal as value editors, so listeners have to
    // tell them apart by type.
    EXPECT_EQ(created.count(), 2);
}

// ---- Lifecycle ----

TEST_F(DelegateFixture, AColourEditorHiddenByASearchComesBackWithLiveSignals)
{
    // The row the search will hide. The Width row beside it matches the search, so its editor
    // stays open and only one editor gets parked.
    const auto colour = AddRow(QStringLiteral("Colour"), "colour", kivo::ColorEditor{});
    AddRow(QStringLiteral("Width"), "width", IntegerEditor{0, 10, 0, 10, {}, {}, false});
    values["colour"] = ledra::KespColor(1.f, 0.f, 0.f, 1.f, false);
    values["width"] = 4;
    Show(PropertyTree::OptionPersistentEditors);
    tree->OpenAllRowEditors();
    QWidget* before = tree->indexWidget(At(colour, 1));
    ASSERT_TRUE(before);

    // Created after the first opening, so it can hold only what is announced during and after the
    // search.
    CreatedRecorder created(delegate);
    Search(QStringLiteral("Width"));
    // The row has left the filtered model, yet its editor lives on in the cache, where the count
    // of 1 finds it.
    EXPECT_FALSE(At(colour, 1).isValid());
    EXPECT_EQ(delegate->ParkedEditorCount(), 1);
    Search(QString());
    tree->OpenAllRowEditors();
    QWidget* after = tree->indexWidget(At(colour, 1));
    // The same pointer proves that the editor was reused. Being visible and a child of the
    // viewport again proves that it was put back in full, not merely looked up.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(after->isVisible());
    EXPECT_EQ(after->parentWidget(), tree->viewport());
    bool announced = false;
    for (const auto& each : created.seen)
        announced |= each.second == before;
    // A reused editor is announced again like a new one, so whoever sets up editors on
    // EditorWasCreated must cope with getting the same widget twice.
    EXPECT_TRUE(announced);

    // The editor's change still reaches the setter.
    calls.clear();
    emit static_cast<kivo::ColorEditorWidget*>(after)->ColorChanged(Qt::blue);
    // One call rules out both failures of a reused editor: 0 if its connections were lost while
    // parked, 2 if they were made a second time.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].item, colour);
}

TEST_F(DelegateFixture, TheCacheEvictsTheFirstParkedEditorAndEmptiesForANewSourceModel)
{
    std::vector<std::shared_ptr<TreeItem>> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(AddRow(QStringLiteral("Row %1").arg(i), "r" + std::to_string(i), kivo::LabelEditor{}));
    // A limit of 3 for four rows, so the fourth parked editor forces one out.
    Show(0, 3);
    // Text in the search box is what makes destroyEditor park instead of delete. The filter is not
    // applied, so all rows stay visible and their indexes valid.
    search->setText(QStringLiteral("typed"));
    // QPointer turns null when its widget is deleted, which makes an eviction visible without
    // touching freed memory.
    std::vector<QPointer<QWidget>> editors;
    for (const auto& row : rows) {
        editors.emplace_back(Create(row));
        delegate->destroyEditor(editors.back(), At(row, 1));
    }
    // Rows 0, 1 and 2 fill the cache; parking row 3 pushes out row 0, the oldest, and leaves 1, 2
    // and 3.
    EXPECT_EQ(delegate->ParkedEditorCount(), 3);
    EXPECT_TRUE(editors[0].isNull()) << "the first parked editor is deleted";
    EXPECT_FALSE(editors[1].isNull());
    // The cache has nothing left for row 0, so the delegate must build a new editor for it.
    std::unique_ptr<QWidget> fresh(Create(rows[0]));
    EXPECT_NE(fresh.get(), nullptr);

    PropertyTreeItemModel other;
    other.SetRootItem(TreeItem::CreateRoot());
    // Parked editors belong to rows of the old model, so a change of model must drop them. They
    // are gone at once, with no event loop pass in between.
    tree->SetSourceModel(&other);
    EXPECT_EQ(delegate->ParkedEditorCount(), 0);
    EXPECT_TRUE(editors[1].isNull());
    EXPECT_TRUE(editors[3].isNull());
    // The local model is destroyed before the fixture's tree, so it is detached first.
    tree->SetSourceModel(nullptr);
}

TEST_F(DelegateFixture, TheTimelineCacheHoldsAHundredEditors)
{
    std::vector<std::shared_ptr<TreeItem>> rows;
    // One row more than the default limit of 100, so exactly the first parked editor is evicted
    // and the second survives.
    for (int i = 0; i < 101; ++i)
        rows.push_back(AddRow(QStringLiteral("Row %1").arg(i), "r" + std::to_string(i), kivo::LabelEditor{}));
    Show();
    EXPECT_EQ(delegate->MaximumParkedEditors(), 100);
    search->setText(QStringLiteral("typed"));
    std::vector<QPointer<QWidget>> editors;
    for (const auto& row : rows) {
        editors.emplace_back(Create(row));
        delegate->destroyEditor(editors.back(), At(row, 1));
    }
    EXPECT_EQ(delegate->ParkedEditorCount(), 100);
    EXPECT_TRUE(editors.front().isNull());
    EXPECT_FALSE(editors[1].isNull());
}

// The counterpart to parking: with an empty search box an editor that leaves the view is deleted,
// even though its row still exists.
TEST_F(DelegateFixture, ACollapseWithoutSearchDeletesEditorsAndAnExpandMakesNewOnes)
{
    const auto row = AddRow(QStringLiteral("Check"), "check", kivo::BooleanEditor{});
    values["check"] = true;
    Show(PropertyTree::OptionPersistentEditors);
    tree->OpenAllRowEditors();
    QPointer<QWidget> first = tree->indexWidget(At(row, 1));
    ASSERT_TRUE(first);
    tree->collapse(At(object));
    // Deletion may be deferred with deleteLater, and processEvents() does not promise to carry
    // that out. Sending the DeferredDelete events for all objects does.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(delegate->ParkedEditorCount(), 0);
    tree->expand(At(object));
    // No call to OpenAllRowEditors here: with persistent editors, expanding the parent is enough
    // to open them again.
    QWidget* second = tree->indexWidget(At(row, 1));
    ASSERT_TRUE(second);
    // The new check box got its state from the getter, so opening an editor also fills it.
    EXPECT_TRUE(static_cast<QCheckBox*>(second)->isChecked());
}

TEST_F(DelegateFixture, ReturnMovesFocusOutOfLineEditsAndTabOrFocusLossNeitherCommitsNorCloses)
{
    const auto line = AddRow(QStringLiteral("Name"), "name", kivo::LineEditor{});
    const auto number = AddRow(QStringLiteral("Number"), "number", IntegerEditor{0, 10, 0, 10, {}, {}, false});
    // Text properties travel as std::wstring; the line edit's QString stays inside the delegate.
    values["name"] = std::wstring(L"abc");
    values["number"] = 2;
    Show(PropertyTree::OptionPersistentEditors);
    tree->OpenAllRowEditors();
    auto* edit = qobject_cast<QLineEdit*>(tree->indexWidget(At(line, 1)));
    ASSERT_TRUE(edit);
    int closed = 0;
    // Counts close requests over the whole test, so the final check covers Return as well as Tab
    // and focus loss.
    QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, tree, [&closed] { ++closed; });
    // A widget has focus only in the active window, so the window is activated first and each
    // focus change is waited for.
    QApplication::setActiveWindow(&window);

    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    // Focus passes to the editor's parent, the viewport, instead of vanishing.
    EXPECT_TRUE(edit->parentWidget()->hasFocus());
    EXPECT_EQ(tree->indexWidget(At(line, 1)), edit) << "the editor stays open";

    auto* integer = qobject_cast<kivo::IntegerEditorWidget*>(tree->indexWidget(At(number, 1)));
    ASSERT_TRUE(integer);
    // A spin box contains a QLineEdit of its own. Return is sent to that inner widget, because a
    // rule that looked only for QLineEdit would catch it by mistake and take the focus away.
    QLineEdit* spinLine = integer->SpinBox()->findChild<QLineEdit*>();
    ASSERT_TRUE(spinLine);
    integer->SpinBox()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return integer->SpinBox()->hasFocus(); }));
    QTest::keyClick(spinLine, Qt::Key_Return);
    EXPECT_TRUE(integer->SpinBox()->hasFocus()) << "Return in a spin box is the spin box's";

    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    calls.clear();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Moves focus out of the tree altogether. QStyledItemDelegate by default commits and closes an
    // editor on Tab and on focus loss; persistent editors must do neither.
    search->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(calls.empty()) << "neither Tab nor losing focus commits";
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(tree->indexWidget(At(line, 1)), edit);
}

// Opens three editors at normal size, then switches to large and compares editor and row heights.
TEST_F(DelegateFixture, LargeEditorsResizeCurvesAndCustomControls)
{
    const auto curves = AddRow(QStringLiteral("Curves"), "curves", kivo::CurvesEditor{});
    kivo::CustomControlEditor custom;
    custom.minimumSize = QSize(120, 60);
    custom.preferredSize = QSize(200, 180);
    const auto control = AddRow(QStringLiteral("Control"), "control", custom);
    // Copies the first control but asks for a height of 900, far above the limit, to exercise the
    // cap of 400.
    kivo::CustomControlEditor tall = custom;
    tall.preferredSize = QSize(200, 900);
    const auto tallControl = AddRow(QStringLiteral("Tall"), "tall", tall);
    Show(PropertyTree::OptionPersistentEditors);
    tree->setUniformRowHeights(false);
    tree->OpenAllRowEditors();
    auto* curve = qobject_cast<TonalRangeCurveWidget*>(tree->indexWidget(At(curves, 1)));
    auto* gl = qobject_cast<OpenGLEditorWidget*>(tree->indexWidget(At(control, 1)));
    auto* tallGl = qobject_cast<OpenGLEditorWidget*>(tree->indexWidget(At(tallControl, 1)));
    ASSERT_TRUE(curve && gl && tallGl);
    const auto rowHeight = [&](const std::shared_ptr<TreeItem>& row) {
        return delegate->sizeHint(QStyleOptionViewItem(), At(row, 1)).height();
    };
    // A row is one pixel taller than its editor: 256 + 1 for the curve, and 60 + 1 for the
    // control, which takes its minimum height while editors are small.
    EXPECT_EQ(rowHeight(curves), 257);
    EXPECT_EQ(curve->height(), 256);
    EXPECT_EQ(rowHeight(control), 61);

    // Created after the editors are open, so it counts only the changes caused by the switch.
    QSignalSpy sizeChanged(delegate, &QAbstractItemDelegate::sizeHintChanged);
    // Two steps: the mode is set first, then the signal makes the open editors take it up.
    delegate->SetLargeEditors(true);
    emit delegate->ResizeEditors();
    EXPECT_TRUE(curve->IsLarge());
    // The curve doubles from 256 to 512 and its row follows with 513. The control takes its
    // preferred height of 180, its row 181.
    EXPECT_EQ(curve->height(), 512);
    EXPECT_EQ(rowHeight(curves), 513);
    EXPECT_EQ(gl->height(), 180);
    EXPECT_EQ(rowHeight(control), 181);
    // The preferred 900 is cut to 400. The row is capped as well, so it is 400 and not 401.
    EXPECT_EQ(tallGl->height(), 400);
    EXPECT_EQ(rowHeight(tallControl), 400);
    // One notice for each of the three large editors. It carries the index of column 0, although
    // the editor sits in column 1.
    EXPECT_EQ(sizeChanged.count(), 3);
    EXPECT_EQ(sizeChanged.at(0).at(0).value<QModelIndex>(), At(curves, 0));
}

// ---- Data in and out ----

struct DataCase {
    // Serves as the row's label and as its property key, so the key the setter gets can be
    // compared with it.
    const char* name;
    boost::any descriptor;
    boost::any value;
    /// Compares what the setter got with the value shown.
    std::function<bool(const boost::any& shown, const boost::any& written)> same;
};

// The pointer form of any_cast gives null when the held type differs, so a value written in the
// wrong type fails the comparison instead of throwing. An unsigned 7 that came back as the int 7
// would fail.
template <class T>
std::function<bool(const boost::any&, const boost::any&)> Equal()
{
    return [](const boost::any& shown, const boost::any& written) {
        const T* a = boost::any_cast<T>(&shown);
        const T* b = boost::any_cast<T>(&written);
        return a && b && *a == *b;
    };
}

// Sends each value through the whole path: getter, setEditorData, widget, setModelData, setter.
// The type has to survive along with the value, since the owner casts the any back.
TEST_F(DelegateFixture, EveryValueKindIsShownAndWrittenBackInItsType)
{
    using namespace kesp::ui::kivo;
    const qvtl::QvID someId = qvtl::QvID::Generate();
    Scale3DLinked scale;
    scale.scale = ledra::Scale3D(50., 60., 70.);
    scale.linked = true;
    const std::vector<DataCase> cases = {
        {"bool", BooleanEditor{}, true, Equal<bool>()},
        {"line", LineEditor{}, std::wstring(L"text"), Equal<std::wstring>()},
        {"multi", MultiLineEditor{}, std::wstring(L"two\nlines"), Equal<std::wstring>()},
        {"file", FilePathEditor{}, std::wstring(L"/tmp/a.png"), Equal<std::wstring>()},
        {"folder", DirectoryPathEditor{}, std::wstring(L"/tmp"), Equal<std::wstring>()},
        {"scale", Scale3DLinkedEditor("link", true), scale,
         [](const boost::any& a, const boost::any& b) {
             const auto x = boost::any_cast<Scale3DLinked>(a);
             const auto* y = boost::any_cast<Scale3DLinked>(&b);
             return y && y->linked == x.linked && y->scale == x.scale;
         }},
        {"point2", Point2DEditor{{-100.f, -100.f}, {100.f, 100.f}}, qvtl::matl::QvPoint<2, float>{3.f, 4.f},
         Equal<qvtl::matl::QvPoint<2, float>>()},
        {"point3", Point3DEditor{{-100.f, -100.f, -100.f}, {100.f, 100.f, 100.f}, 1},
         qvtl::matl::QvPoint<3, float>{3.f, 4.f, 5.f}, Equal<qvtl::matl::QvPoint<3, float>>()},
        {"orientation", OrientationEditor{}, ledra::Orientation3D(10.f, 20.f, 30.f),
         [](const boost::any& a, const boost::any& b) {
             const auto* y = boost::any_cast<ledra::Orientation3D>(&b);
             return y && *y == boost::any_cast<ledra::Orientation3D>(a);
         }},
        {"color", ColorEditor{true, false, false}, ledra::KespColor(0.25f, 0.5f, 0.75f, 1.f, false),
         [](const boost::any&, const boost::any& b) {
             // A small tolerance allows for rounding on the way through the widget. Red 0.25 and
             // blue 0.75 differ, so swapped channels would be noticed.
             const auto* c = boost::any_cast<ledra::KespColor>(&b);
             return c && std::abs(c->R(false) - 0.25f) < 1e-3f && std::abs(c->B(false) - 0.75f) < 1e-3f;
         }},
        {"channel", ColorChannelEditor{}, 0.5f, Equal<float>()},
        {"vector", Vector3DEditor{{-10.f, -10.f, -10.f}, {10.f, 10.f, 10.f}},
         qvtl::matl::QvVector<3, float>{1.f, 2.f, 3.f}, Equal<qvtl::matl::QvVector<3, float>>()},
        {"int", IntegerEditor{0, 100, 0, 100, {}, {}, true}, 42, Equal<int>()},
        {"uint", UnsignedIntegerEditor{0, 100, 0, 100, {}, {}, true}, 7u, Equal<unsigned int>()},
        {"float", FloatEditor(0.f, 10.f, 2, {}, {}), 2.5f, Equal<float>()},
        {"double", DoubleEditor{0., 10., 0., 10., 3, {}, {}, true}, 2.25, Equal<double>()},
        {"list", IntegerListEditor{{{QStringLiteral("A"), 5}, {QStringLiteral("B"), 9}}}, 9, Equal<int>()},
        {"mask", MaskListEditor{}, someId,
         [](const boost::any&, const boost::any& b) {
             // The id is random. What is checked is that an empty choice is still written as a
             // QvID, not as an empty any.
             const auto* id = boost::any_cast<qvtl::QvID>(&b);
             return id && id->IsNull(); // the id is not among the masks: none is chosen
         }},
        {"angle", AngleEditor{-360.f, 360.f, false}, 45.f, Equal<float>()},
        {"framerate", FramerateEditor{}, 25.0, Equal<double>()},
        {"bitrate", BitRateEditor{1000, 100000000}, 5000000, Equal<int>()},
    };
    for (const DataCase& each : cases)
        AddRow(QString::fromLatin1(each.name), each.name, each.descriptor);
    for (const DataCase& each : cases)
        values[each.name] = each.value;
    Show();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Rows were added in the order of the cases, so the same position finds the row of a case.
        const auto& row = object->Children()[i];
        std::unique_ptr<QWidget> editor(Create(row));
        ASSERT_TRUE(editor) << cases[i].name;
        delegate->setEditorData(editor.get(), At(row, 1));
        // Cleared after the value is shown, so the one call counted next comes from setModelData.
        calls.clear();
        delegate->setModelData(editor.get(), tree->model(), At(row, 1));
        // One write per row, also for the linked scale: its value and link state go out together
        // under the row's key, with no separate call for "link".
        ASSERT_EQ(calls.size(), 1u) << cases[i].name;
        EXPECT_EQ(calls[0].key, cases[i].name);
        EXPECT_EQ(calls[0].item, row);
        EXPECT_TRUE(cases[i].same(cases[i].value, calls[0].value)) << cases[i].name;
    }
}

TEST_F(DelegateFixture, SpecialValues)
{
    const auto rate = AddRow(QStringLiteral("Rate"), "rate", kivo::FramerateEditor{});
    const auto button = AddRow(QStringLiteral("Button"), "button", kivo::ButtonEditor{QStringLiteral("Go")});
    // The link key is empty, so the link state is read and written under the row's own key,
    // "size".
    const auto size = AddRow(QStringLiteral("Size"), "size",
                             kivo::DimensionsEditor{16, 8192, 8, 4320, "width", "height", std::string()});
    const auto point = AddRow(QStringLiteral("Point"), "point", Point3DEditor{{-9.f, -9.f, -9.f}, {9.f, 9.f, 9.f}, 0});
    values["width"] = 1920;
    values["height"] = 1080;
    values["size"] = true;
    values["point"] = qvtl::matl::QvPoint<3, float>{1.f, 2.f, 3.f};
    Show();

    std::unique_ptr<QWidget> rateEditor(Create(rate));
    auto* combo = static_cast<QComboBox*>(rateEditor.get());
    // Rates show at most three decimals without trailing zeros: 23.976023976 gives "23.976",
    // 29.97002997 rounds to 29.970 and shows "29.97", and 30.0 shows "30".
    for (const auto& [shown, text] : {std::pair{23.976023976, "23.976"}, {30.0, "30"}, {29.97002997, "29.97"}}) {
        values["rate"] = shown;
        delegate->setEditorData(combo, At(rate, 1));
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(text));
    }
    // Read after the values above were shown, so it also proves that showing a rate does not add
    // entries to the list.
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered.join(','), QStringLiteral("23.976,24,25,29.97,30,50,59.94,60"));

    std::unique_ptr<QWidget> buttonEditor(Create(button));
    calls.clear();
    const int readsBefore = reads;
    delegate->setEditorData(buttonEditor.get(), At(button, 1));
    EXPECT_EQ(reads, readsBefore) << "a button row has no value to read";
    delegate->setModelData(buttonEditor.get(), tree->model(), At(button, 1));
    ASSERT_EQ(calls.size(), 1u);
    // A press has no value to carry: the setter call itself is the message, and the row and key
    // tell which button it was.
    EXPECT_TRUE(calls[0].value.empty());

    std::unique_ptr<QWidget> sizeEditor(Create(size));
    auto* dimensions = static_cast<DimensionsEditorWidget*>(sizeEditor.get());
    delegate->setEditorData(dimensions, At(size, 1));
    EXPECT_EQ(dimensions->WidthSpinBox()->minimum(), 16);
    EXPECT_EQ(dimensions->WidthSpinBox()->maximum(), 8192);
    EXPECT_EQ(dimensions->HeightSpinBox()->minimum(), 8);
    EXPECT_EQ(dimensions->HeightSpinBox()->maximum(), 4320);
    // The size is put together from two properties read by key, and the link state comes from a
    // third, so one refresh of this row makes several reads.
    EXPECT_EQ(dimensions->Dimensions(), QSize(1920, 1080));
    EXPECT_TRUE(dimensions->IsLinked());
    calls.clear();
    delegate->setModelData(dimensions, tree->model(), At(size, 1));
    // One commit becomes three writes in a fixed order: width, height, link state. A setter that
    // reacts to the width therefore runs before the new height has arrived.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].key, "width");
    EXPECT_EQ(boost::any_cast<int>(calls[0].value), 1920);
    EXPECT_EQ(calls[1].key, "height");
    EXPECT_EQ(boost::any_cast<int>(calls[1].value), 1080);
    EXPECT_EQ(calls[2].key, "size") << "an empty key is the row's own";
    EXPECT_TRUE(boost::any_cast<bool>(calls[2].value));

    std::unique_ptr<QWidget> pointEditor(Create(point));
    auto* points = static_cast<kivo::Point3DEditorWidget*>(pointEditor.get());
    // Shown by hand first, so the check below can pass only if the refresh really hides it.
    points->SpinBoxZ()->show();
    delegate->setEditorData(points, At(point, 1));
    EXPECT_TRUE(points->SpinBoxZ()->isHidden()) << "show Z 0 hides Z again at every refresh";

    // The enabled state follows the row's state bit 0x08 at every refresh.
    point->SetStateFlags(TreeItem::StateEnabled, false);
    // Changing the row's flag does not reach the editor by itself; the next setEditorData applies
    // it, in both directions.
    delegate->setEditorData(points, At(point, 1));
    EXPECT_FALSE(points->isEnabled());
    point->SetStateFlags(TreeItem::StateEnabled, true);
    delegate->setEditorData(points, At(point, 1));
    EXPECT_TRUE(points->isEnabled());
}

TEST_F(DelegateFixture, ASliderDragCommitsEveryStepWithoutTheDraggedEditorJumpingBack)
{
    const auto first = AddRow(QStringLiteral("Amount"), "amount", IntegerEditor{0, 100, 0, 100, {}, {}, true});
    values["amount"] = 10;
    Show(PropertyTree::OptionPersistentEditors);
    tree->OpenAllRowEditors();
    auto* dragged = qobject_cast<kivo::IntegerEditorWidget*>(tree->indexWidget(At(first, 1)));
    ASSERT_TRUE(dragged);
    // A second editor of the same property, as another tree of the same model shows it.
    std::unique_ptr<QWidget> secondWidget(Create(first));
    auto* follower = static_cast<kivo::IntegerEditorWidget*>(secondWidget.get());
    // An editor made outside the view starts without the row's value, so it is filled once by
    // hand.
    delegate->setEditorData(follower, At(first, 1));
    // The owner stores the value only after refreshing both editors with the old one, as a slow
    // model would: the dragged editor must not jump back.
    int stored = 10;
    // Runs inside the dragged editor's commit. On the first step the editor holds 11 while the
    // getter still says 10, so a refresh that obeyed the getter would put it back to 10 and the
    // next key would give 11 again instead of 12.
    onSet = [&](const std::shared_ptr<TreeItem>&, const boost::any& value, const std::string&) {
        delegate->setEditorData(dragged, At(first, 1));
        stored = boost::any_cast<int>(value);
        values["amount"] = stored;
        // The follower is refreshed after the new value is stored, so it must take it: holding
        // back a refresh is for the editor being edited only.
        delegate->setEditorData(follower, At(first, 1));
    };
    QSlider* slider = dragged->Slider();
    ASSERT_TRUE(slider->isVisible());
    calls.clear();
    for (int step = 0; step < 5; ++step) {
        // Arrow keys move the slider by exactly one step each, which keeps the expected values
        // exact.
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(dragged->Value(), stored);
        EXPECT_EQ(follower->Value(), stored);
    }
    ASSERT_EQ(calls.size(), 5u);
    // Starting from 10, the five steps must be written as 11, 12, 13, 14 and 15, with none skipped
    // or repeated.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(boost::any_cast<int>(calls[i].value), 11 + int(i));
}

TEST(IndexedIDKeyTest, IdentifierTextAndIndex)
{
    const qvtl::QvID id = qvtl::QvID::Generate();
    EXPECT_EQ(IndexedIDKey(id, 1), QString::fromStdString(id.ToStdString()) + QStringLiteral("_1"));
    // The id's text is 36 characters long and "_12" adds 3, which makes 39: the index is written
    // without padding.
    EXPECT_EQ(IndexedIDKey(id, 12).length(), 36 + 3);
}

TEST(ColourEditorsTest, WheelsKeepTwelveKeysWithTheirComponentsAndLevelsTwentyFive)
{
    ColorCorrectionWheelsEditor wheels;
    for (int i = 0; i < 12; ++i)
        wheels.keys[std::size_t(i)] = "k" + std::to_string(i + 1);
    ColorWheelsEditorWidget widget;
    widget.SetPropertyNames(wheels);
    ASSERT_EQ(widget.Keys().size(), 12u);
    // Four keys in a row, then one number skipped: key i gets component 5 * (i / 4) + i % 4. So i
    // = 3 gives 3, i = 4 gives 5 and i = 11 gives 13; 4 and 9 are not used.
    const int components[12] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(widget.Keys()[std::size_t(i)].first, "k" + std::to_string(i + 1));
        EXPECT_EQ(widget.Keys()[std::size_t(i)].second, components[i]);
    }
    EXPECT_EQ(widget.RefreshCount(), 0) << "no model attached: nothing to refresh from";

    HistogramEditor levels;
    for (int i = 0; i < 25; ++i)
        levels.keys[std::size_t(i)] = "l" + std::to_string(i);
    HistogramLevelsWidget histogram;
    histogram.SetPropertyNames(levels);
    ASSERT_EQ(histogram.Keys().size(), 25u);
    // The last key shows that all 25 were taken over in order, from "l0" to "l24".
    EXPECT_EQ(histogram.Keys().back(), "l24");
}

} // namespace
