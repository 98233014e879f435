/*
 * Checks the two text-to-text edits of a saved layout, removing or marking panels and pruning what
 * is left empty, and the panel type check. Each edited text is parsed again and reduced to a
 * one-line outline, so the assertions depend on structure and flags and not on indentation or
 * attribute order. The edits are tested alone and chained, since pruning has work to do only after
 * panels were removed.
 */
#include "shell/docking/ScreenLayoutXml.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <string>

using kesp::ui::ScreenLayoutXml;

namespace {

// A layout with panels at every depth, a floating window and an unknown panel type (2058).
const char* const kLayout = R"(<Screen Type="Dazezov" Version="2">
 <ScreenLayout Orientation="2" Spacing="0" MarginsLeft="5" MarginsTop="5" MarginsRight="5" MarginsBottom="5">
  <ContainerGroup Stretch="1">
   <ContainerLayout Orientation="1" Spacing="0" MarginsLeft="0" MarginsTop="0" MarginsRight="0" MarginsBottom="0">
    <Container IsUndocked="0" HasFocus="0" Stretch="1">
     <Panel Type="1" Name="Media" IsActive="1" IsCurrentPanel="1" IsUndocked="0"/>
     <Panel Type="64" Name="Shot" IsActive="0" IsCurrentPanel="0" IsUndocked="0" CompositionId="x"/>
    </Container>
    <ContainerGroup Stretch="1">
     <ContainerLayout Orientation="2" Spacing="0" MarginsLeft="0" MarginsTop="0" MarginsRight="0" MarginsBottom="0">
      <Container IsUndocked="0" HasFocus="0" Stretch="1">
       <Panel Type="64" Name="Deep" IsActive="0" IsCurrentPanel="1" IsUndocked="0" CompositionId="y"/>
      </Container>
     </ContainerLayout>
    </ContainerGroup>
   </ContainerLayout>
  </ContainerGroup>
  <Container IsUndocked="0" HasFocus="0" Stretch="1">
   <Panel Type="2056" Name="Start" IsActive="0" IsCurrentPanel="0" IsUndocked="0"/>
   <Panel Type="2058" Name="Gone" IsActive="0" IsCurrentPanel="1" IsUndocked="0"/>
   <Panel Name="No type" IsActive="0" IsCurrentPanel="0" IsUndocked="0"/>
  </Container>
 </ScreenLayout>
 <FloatingWindow Geometry="" IsUndocked="1" HasFocus="0">
  <Panel Type="64" Name="Floating" IsActive="0" IsCurrentPanel="1" IsUndocked="1" CompositionId="z"/>
 </FloatingWindow>
</Screen>)";

// Visits parents before children and descends into every element. Those without a letter, such as
// ScreenLayout, add nothing themselves but their children still appear. An absent attribute reads
// as empty, so a panel with only a type prints as ":/ ".
void Walk(const QDomElement& element, std::string& out)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == "Panel")
            out += e.attribute("Name").toStdString() + ":" + e.attribute("IsActive").toStdString() + "/"
                + e.attribute("IsCurrentPanel").toStdString() + " ";
        else if (e.tagName() == "ContainerGroup")
            out += "G ";
        else if (e.tagName() == "Container")
            out += "C ";
        else if (e.tagName() == "FloatingWindow")
            out += "F ";
        Walk(e, out);
    }
}

// "name:IsActive/IsCurrentPanel" of every panel in document order; G, C and F for the groups,
// containers and floating windows.
std::string Outline(const QString& text)
{
    QDomDocument document;
    // A separate word keeps unparsable output apart from a readable document with nothing to list,
    // which gives an empty string.
    if (!document.setContent(text))
        return "unreadable";
    std::string out;
    Walk(document.documentElement(), out);
    return out;
}

} // namespace

TEST(ScreenLayoutXmlEdits, Table)
{
    const QString text = kLayout;
    struct Row {
        const char* name;
        QString result;
        std::string outline;
    };
    // In mode 0 the panel without a Type goes along with 64 and 2058. In mode 1 with 2056, Media
    // loses its active flag (1/1 to 0/1) yet stays current, because only the list holding Start
    // gets a new current panel; Start goes from 0/0 to 1/1. The active flag is thus unique across
    // the layout, the current flag only within one container. Each outline entry ends with a
    // blank, so the expected strings do too.
    const Row rows[] = {
        {"mode 0 removes the type everywhere and unknown types", ScreenLayoutXml::StripPanels(text, 64, 0),
         "G C Media:1/1 G C C Start:0/0 F "},
        {"then the empty containers, groups and windows go",
         ScreenLayoutXml::PruneEmptyContainers(ScreenLayoutXml::StripPanels(text, 64, 0)),
         "G C Media:1/1 C Start:0/0 "},
        {"mode 1 marks the type active and current in its list only", ScreenLayoutXml::StripPanels(text, 2056, 1),
         "G C Media:0/1 Shot:0/0 G C Deep:0/1 C Start:1/1 F Floating:0/1 "},
        {"other modes only drop unknown types", ScreenLayoutXml::StripPanels(text, 1, 7),
         "G C Media:1/1 Shot:0/0 G C Deep:0/1 C Start:0/0 F Floating:0/1 "},
        {"the saving chain",
         ScreenLayoutXml::StripPanels(ScreenLayoutXml::PruneEmptyContainers(ScreenLayoutXml::StripPanels(text, 64, 0)),
                                      2056, 1),
         "G C Media:0/1 C Start:1/1 "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Outline(row.result), row.outline) << row.name;
}

TEST(ScreenLayoutXmlEdits, GroupsOfOneChildStayAndBrokenTextGivesNothing)
{
    const QString single = R"(<Screen><ScreenLayout><ContainerGroup><ContainerLayout>
        <Container><Panel Type="1"/></Container></ContainerLayout></ContainerGroup>
        <ContainerGroup/></ScreenLayout></Screen>)";
    // A group without a layout element has nothing left and goes; a single-child group stays.
    EXPECT_EQ(Outline(ScreenLayoutXml::PruneEmptyContainers(single)), "G C :/ ");
    // The edits do not throw on unreadable input but return a text that is blank once trimmed.
    EXPECT_TRUE(ScreenLayoutXml::StripPanels("<Screen><ScreenLayout>", 64, 0).trimmed().isEmpty());
    EXPECT_TRUE(ScreenLayoutXml::PruneEmptyContainers("not xml").trimmed().isEmpty());
}

TEST(ScreenLayoutXmlEdits, ValidPanelTypes)
{
    // The function returns the code itself, not a bool, and 0 for a refused code.
    for (int code :
         {1, 2, 4, 16, 32, 64, 128, 256, 512, 1024, 2048, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057, 2059})
        EXPECT_EQ(ScreenLayoutXml::IsValidPanelType(code), code);
    // The valid codes have gaps: 8 is refused between 4 and 16, and 2049 and 2058 inside the run
    // from 2048 to 2059. Neither a range check nor a power-of-two check would do.
    for (int code : {0, 8, 2049, 2058, -1, 4096})
        EXPECT_EQ(ScreenLayoutXml::IsValidPanelType(code), 0);
}
