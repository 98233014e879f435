// The item model of the Materials tab over real data delegates: its shape, what each role
// answers, writes that notify the row and then its material, and the values it cannot take.

#include "media/model3d/Model3DMaterialItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "media/model3d/Model3DMaterialDataDelegate.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QIcon>
#include <QSignalSpy>
#include <QSize>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
using Item = Model3DMaterialItemModel;

namespace {

// An asset with two materials and one delegate for each, added in the same order. Row n of the
// model is therefore asset->Materials()[n]: row 0 is Skin and row 1 is Metal.
struct Materials {
    Materials()
    {
        asset = ledra::Model3DAsset::Create(L"/models/robot.obj");
        for (const wchar_t* name : {L"Skin", L"Metal"}) {
            auto material = ledra::Model3DMaterial::Create(name);
            asset->AppendMaterial(material);
            auto delegate = std::make_shared<Model3DMaterialDataDelegate>(nullptr, asset, material);
            delegates.push_back(delegate);
            model.AddDataDelegate(delegate);
        }
    }
    /// The index of the row of field `id` under material `material`.
    QModelIndex Field(int material, int id, int column = 1)
    {
        // The fields hang under column 0 of the material row. Column 1 has no children, so it
        // would not do as a parent here.
        const QModelIndex top = model.index(material, 0);
        for (int row = 0; row < model.rowCount(top); ++row) {
            const QModelIndex at = model.index(row, column, top);
            // Looked up by field id, so the tests do not depend on the order of the rows.
            if (model.ItemFromIndex(at)->FieldID() == id)
                return at;
        }
        // An id that no row carries gives an invalid index, which the model then answers like any
        // other invalid index.
        return {};
    }

    std::shared_ptr<ledra::Model3DAsset> asset;
    std::vector<std::shared_ptr<Model3DMaterialDataDelegate>> delegates;
    // Members are destroyed in reverse order, so the model goes before the delegates and the asset
    // that its rows draw on.
    Model3DMaterialItemModel model;
};

} // namespace

TEST(Model3DMaterialItemModel, HasOneRowPerMaterialWithItsFieldsInTwoColumns)
{
    Materials m;
    EXPECT_EQ(m.model.rowCount(), 2);
    EXPECT_EQ(m.model.columnCount(), 2);
    const QModelIndex skin = m.model.index(0, 0);
    // Rows that are hidden count too: the Fresnel row exists under a Phong material and only its
    // VisibleRole says false. Leaving rows out is not this model's work.
    EXPECT_EQ(m.model.rowCount(skin), 37);
    EXPECT_EQ(m.model.columnCount(skin), 2);
    const QModelIndex value = m.model.index(0, 1);
    EXPECT_EQ(m.model.rowCount(value), 0);
    EXPECT_EQ(m.model.columnCount(value), 0);
    // Two materials and two columns make 2 the first row and the first column out of range.
    EXPECT_FALSE(m.model.index(0, 2).isValid());
    EXPECT_FALSE(m.model.index(2, 0).isValid());
    EXPECT_FALSE(m.model.index(0, 0, value).isValid()) << "only column 0 has children";
    const QModelIndex diffuse = m.Field(0, 9503);
    // The field's index is in column 1, but its parent is the material's column 0 index. A parent
    // in another column would not compare equal to the index the children were reached from.
    EXPECT_EQ(m.model.parent(diffuse), skin);
    EXPECT_FALSE(m.model.parent(skin).isValid());
    EXPECT_EQ(m.model.headerData(0, Qt::Horizontal).toString(), "Title");
    // The section alone picks the title; asking for the vertical header gives the column's title
    // as well.
    EXPECT_EQ(m.model.headerData(1, Qt::Vertical).toString(), "Data");
    EXPECT_FALSE(m.model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_EQ(m.model.flags(diffuse), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(m.model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(Model3DMaterialItemModel, RolesAnswerFromTheRowAndItsDelegate)
{
    Materials m;
    const QModelIndex skin = m.model.index(0, 0);
    const QModelIndex label = m.Field(0, 9503, 0);
    const QModelIndex value = m.Field(0, 9503, 1);
    EXPECT_EQ(m.model.data(label, Qt::DisplayRole).toString(), "Diffuse Color");
    EXPECT_FALSE(m.model.data(skin, Qt::DisplayRole).isValid()) << "the material row's editor shows its name";
    EXPECT_EQ(m.model.data(skin, Qt::EditRole).toString(), "Skin");
    EXPECT_EQ(m.model.data(label, Qt::EditRole).toString(), "Diffuse Color");
    const QVariant colour = m.model.data(value, Qt::EditRole);
    // The variant holds the project's own colour type, registered under its full name, and not a
    // QColor.
    EXPECT_STREQ(colour.typeName(), "kesp::ledra::KespColor");
    EXPECT_EQ(colour.value<ledra::KespColor>(), ledra::KespColor(0.8f, 0.8f, 0.8f, 1.0f, false));
    // Float, not Double. The type matters for writing back, since a float field refuses a value of
    // another type.
    EXPECT_EQ(m.model.data(m.Field(0, 9510), Qt::EditRole).userType(), int(QMetaType::Float));
    EXPECT_EQ(m.model.data(skin, Item::NameRole).toString(), "Skin");
    EXPECT_EQ(m.model.data(skin, Item::MaterialIdRole).value<qvtl::QvID>(), m.asset->Materials()[0]->ID());
    EXPECT_EQ(m.model.data(value, Item::ItemRole).value<TreeItemPtr>(), m.model.ItemFromIndex(value));
    using Path = QList<QPair<int, int>>;
    // The path runs from the top level down as row and column pairs: first the material at 0, 0,
    // then the cell in its own row at column 1.
    EXPECT_EQ(m.model.data(value, Item::PathRole).value<Path>(), (Path{{0, 0}, {value.row(), 1}}));
    EXPECT_TRUE(m.model.data(value, Item::VisibleRole).toBool());
    EXPECT_FALSE(m.model.data(m.Field(0, 9517), Item::VisibleRole).toBool()) << "Fresnel is hidden under Phong";
    EXPECT_FALSE(m.model.data(skin, Item::ModifiedRole).toBool());
    // A role without an answer gives an invalid variant and not a default value. ValueRole is
    // among them when read, as is UserRole + 40 below.
    EXPECT_FALSE(m.model.data(value, Item::ValueRole).isValid());
    EXPECT_FALSE(m.model.data(value, Qt::UserRole + 40).isValid());
    // No map is missing here, so the row has neither icon nor tip. The next test covers the
    // opposite case.
    EXPECT_FALSE(m.model.data(skin, Qt::DecorationRole).isValid());
    EXPECT_FALSE(m.model.data(skin, Qt::ToolTipRole).isValid());
}

TEST(Model3DMaterialItemModel, AMissingMapPutsTheWarningOnTheMaterialRow)
{
    Materials m;
    zdtest::TempFolder folder;
    // The write succeeds although the folder holds no such file. A missing map is reported as a
    // warning and is not a reason to refuse the path.
    ASSERT_TRUE(m.model.setData(m.Field(1, 9501), folder.Path("gone/d.png"), Item::ApplyRole));
    const QModelIndex metal = m.model.index(1, 0);
    EXPECT_FALSE(m.model.data(metal, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(m.model.data(metal, Qt::ToolTipRole).toString(), "Warning:\n\nDiffuse map cannot be found");
    // The warning stays with the material that has the missing map; the other row shows none.
    EXPECT_FALSE(m.model.data(m.model.index(0, 0), Qt::DecorationRole).isValid());
}

TEST(Model3DMaterialItemModel, AWriteNotifiesTheRowAndThenItsMaterial)
{
    Materials m;
    QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
    const QModelIndex opacity = m.Field(0, 9510);
    ASSERT_TRUE(m.model.setData(opacity, QVariant::fromValue(40.0f), Item::ApplyRole));
    EXPECT_FLOAT_EQ(m.asset->Materials()[0]->Opacity(), 40.0f);
    // One signal is for the cell and one for its parent. The material row needs its own because
    // its answers, such as ModifiedRole, depend on the values of its fields.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), opacity);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex(), m.model.index(0, 0));
    // Opacity starts at 100, so 40 makes the material differ from its defaults.
    EXPECT_TRUE(m.model.data(m.model.index(0, 0), Item::ModifiedRole).toBool());
    EXPECT_FALSE(m.model.data(opacity, Item::ModifiedRole).toBool()) << "only a material row is modified";

    // EditRole is the same write; a rename goes through column 0 of the material row.
    ASSERT_TRUE(m.model.setData(m.model.index(1, 0), QString("Chrome"), Qt::EditRole));
    EXPECT_EQ(m.asset->Materials()[1]->Name(), L"Chrome");
    // The default is still the name the material was created with, so a rename can be told from
    // the original name.
    EXPECT_EQ(m.model.data(m.model.index(1, 0), Item::DefaultValueRole).toString(), "Metal");

    // Selection flags only on column 0; the override flag anywhere.
    EXPECT_TRUE(m.model.setData(m.model.index(0, 0), true, Item::SelectedRole));
    EXPECT_TRUE(m.model.data(m.model.index(0, 0), Item::SelectedRole).toBool());
    EXPECT_FALSE(m.model.setData(m.model.index(0, 1), true, Item::SelectedRole));
    EXPECT_TRUE(m.model.setData(m.model.index(0, 0), true, Item::OverrideRole));
    EXPECT_TRUE(m.asset->Materials()[0]->OverrideMaterial());
    // The value is a float, which an opacity field takes, so the refusal can only come from the
    // role.
    EXPECT_FALSE(m.model.setData(opacity, 1.0f, Item::NameRole)) << "not a writable role";
}

TEST(Model3DMaterialItemModel, ValuesItCannotTakeAreRefusedAndNothingIsWritten)
{
    Materials m;
    QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
    const QModelIndex opacity = m.Field(0, 9510);
    struct Case {
        const char* what;
        QVariant value;
    };
    // The int and the text both spell a number that would fit. They are refused because values are
    // not converted: the variant must already hold a float.
    const Case cases[] = {
        {"a type the model does not know", QVariant(QDate(2020, 1, 1))},
        {"an int for a float field", QVariant(50)},
        {"a text for a float field", QVariant(QString("50"))},
        {"no value", QVariant()},
    };
    // Declared ahead of the loop, so that it is in place when the refused writes log their
    // message.
    const zdtest::ExpectQtMessage warned("cannot write the value of");
    for (const Case& c : cases) {
        EXPECT_FALSE(m.model.setData(opacity, c.value, Item::ApplyRole)) << c.what;
        // 100 is the untouched starting value, checked after each case so that a partial write is
        // pinned to the value that caused it.
        EXPECT_FLOAT_EQ(m.asset->Materials()[0]->Opacity(), 100.0f) << c.what;
    }
    EXPECT_EQ(changed.count(), 0);
    // Called directly, the conversion throws for a type it has no place for. setData instead
    // answers false, as it did for the QDate above.
    EXPECT_THROW(Item::ValueFromVariant(QVariant(QSize(1, 2))), std::out_of_range);
    EXPECT_EQ(Item::ValueFromVariant(QVariant::fromValue(2.5f)), Item::Value(2.5f));
    EXPECT_EQ(Item::ValueFromVariant(QVariant(true)), Item::Value(true));
    EXPECT_EQ(Item::ValueFromVariant(QVariant::fromValue(qvtl::matl::QvPoint3_32f{1, 2, 3})),
              Item::Value(qvtl::matl::QvPoint3_32f{1, 2, 3}));
    // The type name must survive the way back into a variant, because code that reads the variant
    // finds the value by that type.
    EXPECT_STREQ(Item::ValueToVariant(qvtl::matl::QvPoint3_32f{1, 2, 3}).typeName(), "qvtl::matl::QvPoint3_32f");
    EXPECT_STREQ(Item::ValueToVariant(qvtl::QvID::Generate()).typeName(), "qvtl::QvID");
}

TEST(Model3DMaterialItemModel, AnIndexOfARowThatIsGoneAnswersNothing)
{
    Materials m;
    const QModelIndex opacity = m.Field(0, 9510);
    const auto top = m.model.ItemFromIndex(m.model.index(0, 0));
    // The rows are removed through the item while the index taken earlier is still held. That
    // index keeps its old row and column, so the model has to find out that nothing stands behind
    // it any more.
    top->RemoveAllChildren();
    EXPECT_FALSE(m.model.data(opacity, Qt::EditRole).isValid());
    EXPECT_FALSE(m.model.setData(opacity, QVariant::fromValue(1.0f), Item::ApplyRole));
    // Even the parent is unknown now, although the material row itself still exists.
    EXPECT_FALSE(m.model.parent(opacity).isValid());
    EXPECT_EQ(m.model.rowCount(opacity), 0);
}
