/*
 * Checks how ui documents set widget state. The property register reads typed property elements
 * into widgets, derived registers override properties by name, and ParsedXML builds widget trees
 * and layouts from QWidget elements. Read wraps property elements in a widget element and runs the
 * widget's own ReadXML and then the widget-level register over it. It then hangs the result under
 * root, so the fixture deletes it. Further tests cover size policy stretch, alignment text in both
 * directions, exclusive containers and whole-name pattern search.
 */
#include "GuiFixture.h"
#include "UiText.h"
#include "gui/GUI/Alignment.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutSpacerItem.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/SizePolicy.h"
#include "gui/GUI/WidgetProperties.h"
#include "support/XmlText.h"

#include <xercesc/dom/DOM.hpp>

using GUI::Container;
using GUI::Widget;

namespace
{
// A widget class whose register replaces the widget level's "visible".
class Lamp : public Block
{
public:
    // Counts calls of CountVisible, the handler the Lamp register keeps for visible.
    int visibleReads = 0;
};

// Handles visible without touching the widget and reports success.
bool CountVisible(GUI::ParsedXML*, Lamp* lamp, const xercesc::DOMElement*)
{
    ++lamp->visibleReads;
    return true;
}

// Registered first under visible and then replaced, so the count shows it is never called.
bool Refuse(GUI::ParsedXML*, Lamp*, const xercesc::DOMElement*)
{
    return false;
}

using LampRegister = GUI::XMLRegister<Lamp, GUI::XMLRegister<Widget>>;
} // namespace

// The Lamp register is built once, on first use. Its second registration of visible takes the
// place of the first, and other names reach the widget-level register it chains to.
template <> LampRegister& LampRegister::Instance()
{
    static LampRegister* instance = []
    {
        auto* level = new LampRegister("Lamp");
        level->RegisterProperty("visible", &Refuse, nullptr);
        level->RegisterProperty("visible", &CountVisible, nullptr);
        return level;
    }();
    return *instance;
}

class GuiRegisterTest : public GuiTest
{
protected:
    // The widget element of a document holding one widget element.
    template <class W = Block> W* Read(const std::string& properties)
    {
        // The document is held in a member so the element stays alive while it is read; the next
        // Read replaces it.
        xml = std::make_unique<ZephTest::XmlText>("<widget class=\"Test\" name=\"w\">" + properties + "</widget>");
        auto* widget = new W;
        widget->ReadXML(xml->Root());
        // The widget-level register runs after ReadXML has taken the element's own attributes,
        // such as the name.
        GUI::XMLRegister<Widget>::Instance().ReadProperties(nullptr, widget, xml->Root());
        root->AddChild(0, widget);
        return widget;
    }

    // One boolean property element, with the text placed inside exactly as given.
    static std::string Bool(const std::string& name, const std::string& text)
    {
        return "<property name=\"" + name + "\"><bool>" + text + "</bool></property>";
    }

    std::unique_ptr<ZephTest::XmlText> xml;
};

TEST_F(GuiRegisterTest, OnlyTheExactTextTrueIsTrueAndAnEmptyValueChangesNothing)
{
    struct Case
    {
        std::string text;
        bool visible;
    };
    // Only the exact text true sets visible. false, False and TRUE all clear it, and an empty text
    // leaves the default true.
    for (const Case& c :
         {Case{"true", true}, Case{"false", false}, Case{"False", false}, Case{"", true}, Case{"TRUE", false}})
        EXPECT_EQ(Read(Bool("visible", c.text))->Visible, c.visible) << '"' << c.text << '"';
    EXPECT_TRUE(Read("<property name=\"visible\"><string>false</string></property>")->Visible)
        << "a value of another tag is ignored";
    Widget* named = Read(Bool("focusable", "true") + Bool("pressable", "true") + Bool("collapsed", "true"));
    EXPECT_EQ(named->Name, "w");
    EXPECT_TRUE(named->Focusable);
    EXPECT_TRUE(named->Pressable);
    EXPECT_TRUE(named->Collapsed);
}

TEST_F(GuiRegisterTest, SizePoliciesGiveStretchFromTheirTypesAndFactors)
{
    struct Case
    {
        std::string children;
        int horizontal;
        int vertical;
    };
    const auto policy = [](const std::string& children)
    { return "<property name=\"sizePolicy\"><sizepolicy>" + children + "</sizepolicy></property>"; };
    // The widget starts at 9 and 9 so untouched values show. Size type 7 gives stretch 1 and 5
    // gives 0. A horstretch of 3 wins over size type 13, and 300 becomes 255. Vertical size type 3
    // gives 1, and an empty policy changes nothing.
    for (const Case& c : {Case{"<hsizetype>7</hsizetype>", 1, 9}, Case{"<hsizetype>5</hsizetype>", 0, 9},
                          Case{"<hsizetype>13</hsizetype><horstretch>3</horstretch>", 3, 9},
                          Case{"<horstretch>300</horstretch><vsizetype>3</vsizetype>", 255, 1}, Case{"", 9, 9}})
    {
        Block* widget = new Block;
        widget->HorizontalStretch = widget->VerticalStretch = 9;
        root->AddChild(0, widget);
        ZephTest::XmlText text("<widget>" + policy(c.children) + "</widget>");
        GUI::XMLRegister<Widget>::Instance().ReadProperties(nullptr, widget, text.Root());
        EXPECT_EQ(widget->HorizontalStretch, c.horizontal) << c.children;
        EXPECT_EQ(widget->VerticalStretch, c.vertical) << c.children;
    }
}

TEST_F(GuiRegisterTest, SizePolicyWritesStretchesThatReadBack)
{
    ZephTest::XmlText text("<sizepolicy/>");
    auto* element = const_cast<xercesc::DOMElement*>(text.Root());
    // Writing stretches 4 and 0 and reading them back yields the same pair; an empty element
    // yields -1 for both.
    GUI::WriteSizePolicy(4, 0, element);
    int32_t horizontal, vertical;
    GUI::ReadSizePolicy(element, horizontal, vertical);
    EXPECT_EQ(horizontal, 4);
    EXPECT_EQ(vertical, 0);
    ZephTest::XmlText empty("<sizepolicy/>");
    GUI::ReadSizePolicy(empty.Root(), horizontal, vertical);
    EXPECT_EQ(horizontal, -1);
    EXPECT_EQ(vertical, -1);
}

TEST_F(GuiRegisterTest, GeometryPositionAndSizesReadTheirOwnTagsOnly)
{
    // The geometry sets x to 10 and a minimum width of 30, and the later position element moves y
    // to 5. sizeMax sets only the maximum height, and one colour string sets both colours.
    Widget* widget = Read(R"(
        <property name="geometry"><rect><x>10</x><y>-20</y><width>30</width></rect></property>
        <property name="sizeMax"><size><height>90</height></size></property>
        <property name="position"><relative><y>5</y></relative></property>
        <property name="sizeHint"><rect><width>1</width></rect></property>
        <property name="color"><string>FF102030</string></property>
        <property name="unknown"><bool>true</bool></property>)");
    EXPECT_EQ(widget->Rect.x, 10);
    EXPECT_EQ(widget->Rect.y, 5);
    EXPECT_EQ(widget->MinWidth, 30u);
    EXPECT_EQ(widget->MinHeight, 0u) << "a missing child counts as 0";
    EXPECT_EQ(widget->MaxWidth, 66666u);
    EXPECT_EQ(widget->MaxHeight, 90u);
    EXPECT_EQ(widget->Rect.width, 0) << "the size comes with the next layout pass";
    EXPECT_EQ(widget->EnabledColor, 0xFF102030u);
    EXPECT_EQ(widget->Color, 0xFF102030u);
}

TEST_F(GuiRegisterTest, ADerivedRegisterHidesTheBasePropertyOfItsName)
{
    // Read through the Lamp register, visible goes to Lamp's own handler and enabled falls to the
    // widget level.
    ZephTest::XmlText text(R"(<widget name="lamp">)" + Bool("visible", "false") + Bool("enabled", "false") +
                           "</widget>");
    Lamp* lamp = new Lamp;
    root->AddChild(0, lamp);
    LampRegister::Instance().ReadProperties(nullptr, lamp, text.Root());
    EXPECT_EQ(lamp->visibleReads, 1) << "the second registration replaced the first";
    EXPECT_TRUE(lamp->Visible) << "the widget level's visible is hidden";
    EXPECT_FALSE(lamp->Enabled) << "other names fall through to the widget level";
    // An unknown name counts as success, while an empty name or a null element fails.
    EXPECT_TRUE(LampRegister::Instance().SetProperty("nobody knows it", nullptr, lamp, text.Root()));
    EXPECT_FALSE(LampRegister::Instance().SetProperty("", nullptr, lamp, text.Root()));
    EXPECT_FALSE(LampRegister::Instance().SetProperty("visible", nullptr, lamp, nullptr));
}

TEST_F(GuiRegisterTest, AQWidgetElementBuildsItsChildrenAndLayout)
{
    // Of the two Menu elements, the first is built. Free and Inner stay outside the layout, while
    // QMainWindow and the Unknown class make nothing. The layout margin is 4, and the spacing text
    // "x" reads as 0. A spacer with horizontal orientation stretches horizontally and takes its
    // size hint as its preferred size.
    GUI::ParsedXML* document = ZephTest::ParseUi(R"(<ui version="5.0">
        <widget class="QWidget" name="Menu">
          <property name="geometry"><rect><x>10</x><y>20</y><width>300</width><height>200</height></rect></property>
          <property name="hardwareViewport"><bool>true</bool></property>
          <widget class="QWidget" name="Free"><widget class="QWidget" name="Inner"/></widget>
          <widget class="QMainWindow" name="Window"/>
          <layout class="QVBoxLayout" name="Column">
            <property name="margin"><number>4</number></property>
            <property name="spacing"><number>x</number></property>
            <item><widget class="QWidget" name="Top"/></item>
            <item><spacer name="gap">
              <property name="orientation"><enum>Qt::Horizontal</enum></property>
              <property name="sizeHint"><size><width>5</width><height>7</height></size></property>
            </spacer></item>
            <item><widget class="Unknown" name="Nothing"/></item>
          </layout>
        </widget>
        <widget class="QWidget" name="Menu"><property name="enabled"><bool>false</bool></property></widget>
        </ui>)");
    ASSERT_NE(document, nullptr);
    Widget* created = document->CreateWidget(root, "Menu");
    auto* menu = dynamic_cast<Container*>(created);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Enabled) << "the first element of a name is used";
    EXPECT_EQ(menu->Document, document);
    EXPECT_EQ(menu->Parent, root);
    EXPECT_EQ(menu->Rect.x, 10);
    EXPECT_EQ(menu->MinHeight, 200u);
    EXPECT_TRUE(menu->HardwareViewport);
    ASSERT_EQ(menu->Children.size(), 2u) << "no factory serves QMainWindow";
    EXPECT_EQ(menu->Children[0]->Name, "Free");
    EXPECT_EQ(menu->Children[0]->LayoutItem, nullptr);
    EXPECT_EQ(menu->Children[1]->Name, "Top");
    ASSERT_NE(menu->Children[1]->LayoutItem, nullptr);
    auto* column = dynamic_cast<GUI::LayoutVBox*>(menu->Layout);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Container, menu);
    EXPECT_EQ(column->Parent, column) << "the top layout is its own parent";
    EXPECT_EQ(column->Margin, 4);
    EXPECT_EQ(column->Spacing, 0) << "a text that is no number reads as 0";
    ASSERT_EQ(column->Count(), 2u);
    EXPECT_EQ(menu->Children[1]->LayoutItem, column->ItemAt(0));
    auto* gap = dynamic_cast<GUI::LayoutSpacerItem*>(column->ItemAt(1));
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->GetHorizontalStretch(), 1u);
    EXPECT_EQ(gap->GetVerticalStretch(), 0u);
    EXPECT_EQ(gap->PreferredWidth, 5);
    EXPECT_EQ(gap->PreferredHeight, 7);
    // A name with no usable element, or with no element at all, gives null.
    EXPECT_EQ(document->CreateWidget(nullptr, "Window"), nullptr);
    EXPECT_EQ(document->CreateWidget(nullptr, "Absent"), nullptr);
}

TEST_F(GuiRegisterTest, AnExclusiveContainerShowsOnlyItsFirstVisibleChild)
{
    GUI::ParsedXML* document = ZephTest::ParseUi(R"(<ui version="5.0">
        <widget class="QWidget" name="Pages">
          <property name="exclusiveContent"><bool>true</bool></property>
          <widget class="QWidget" name="One"/><widget class="QWidget" name="Two"/><widget class="QWidget" name="Three"/>
        </widget></ui>)");
    // On creation only the first child stays visible, and showing the third hides the others.
    auto* pages = static_cast<Container*>(document->CreateWidget(root, "Pages"));
    ASSERT_EQ(pages->Children.size(), 3u);
    EXPECT_TRUE(pages->Children[0]->Visible);
    EXPECT_FALSE(pages->Children[1]->Visible);
    EXPECT_FALSE(pages->Children[2]->Visible);
    pages->Children[2]->SetVisibility(true);
    EXPECT_FALSE(pages->Children[0]->Visible);
}

TEST_F(GuiRegisterTest, NamePatternsMatchWholeNamesInPreOrder)
{
    Container* panel = Add<Container>(root, "panel");
    Add(panel, "Button");
    Add(root, "ButtonOk");
    std::vector<std::string> names;
    // ".*" lists every widget, root first, each container before its children and children in list
    // order.
    for (Widget* widget : GUI::FindWidgetsByName(root, ".*"))
        names.push_back(widget->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "panel", "Button", "ButtonOk"}));
    // Matching is on whole names, so ButtonOk is no match for "Button".
    EXPECT_EQ(GUI::FindWidgetsByName(root, "Button").size(), 1u);
    EXPECT_EQ(GUI::FindWidgetByName(root, "Button.+")->Name, "ButtonOk");
}

TEST_F(GuiRegisterTest, AlignmentTextsReadAndWriteBack)
{
    struct Case
    {
        std::string text;
        unsigned horizontal;
        unsigned vertical;
        std::string written;
    };
    // Parts are split only on a bare "|", so spaces around it spoil both names. AlignCenter reads
    // as both centres and writes back as two parts, and empty parts are skipped. A later vertical
    // part replaces an earlier one, and an empty text resets both to 0, which writes as an empty
    // text.
    for (const Case& c : {Case{"Qt::AlignRight|Qt::AlignVCenter", 3, 2, "Qt::AlignRight|Qt::AlignVCenter"},
                          Case{"Qt::AlignCenter", 2, 2, "Qt::AlignHCenter|Qt::AlignVCenter"},
                          Case{"Qt::AlignRight | Qt::AlignVCenter", 0, 0, ""},
                          Case{"||Qt::AlignTop|Qt::AlignLeft|Qt::AlignBottom", 1, 3, "Qt::AlignLeft|Qt::AlignBottom"},
                          Case{"", 0, 0, ""}})
    {
        unsigned horizontal = 9, vertical = 9;
        GUI::ParseAlignment(c.text, horizontal, vertical);
        EXPECT_EQ(horizontal, c.horizontal) << c.text;
        EXPECT_EQ(vertical, c.vertical) << c.text;
        EXPECT_EQ(GUI::AlignmentToText(horizontal, vertical), c.written) << c.text;
    }
    // drag() is taken as a signal that carries coordinates, while clicked() is not.
    EXPECT_TRUE(GUI::IsXYSignalName("drag()"));
    EXPECT_FALSE(GUI::IsXYSignalName("clicked()"));
}
