/*
 * Runs a table of selections through the check for a single selected object, which must count both
 * the kinds and the identifiers listed under them.
 */
#include "composition/actions/CompositionActions.h"

#include <gtest/gtest.h>

namespace {

using kesp::ui::composition::IsSingleObjectSelection;
using Selection = QHash<int, QList<qvtl::QvID>>;

// One object is one kind listing one identifier; kinds count even when their list is empty.
TEST(SingleObjectSelectionTest, OneKindListingOneIdentifier)
{
    // Left at their default values, because the expected answers depend on how many identifiers
    // are listed and not on which ones they are.
    const qvtl::QvID layer;
    const qvtl::QvID other;
    const qvtl::QvID mask;
    const struct {
        const char* name;
        Selection selection;
        bool single;
    } rows[] = {
        {"nothing", {}, false},
        {"one layer", {{1500, {layer}}}, true},
        {"one mask", {{1602, {mask}}}, true},
        {"two layers", {{1500, {layer, other}}}, false},
        {"a layer and a mask", {{1500, {layer}}, {1602, {mask}}}, false},
        {"a layer beside an empty kind", {{1500, {layer}}, {1602, {}}}, false},
        {"one kind listing none", {{1500, {}}}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsSingleObjectSelection(row.selection), row.single) << row.name;
}

} // namespace
