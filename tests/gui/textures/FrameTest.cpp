/*
 * Checks the GUI frame widget: which of its five textures it shows for each enabled, focused and
 * hovered state, how a texture or a colour makes it visible and sizes it, how interface
 * descriptions build frames and background frames for containers, and how scripts set or load its
 * textures. The tests work through the GuiWidgetTest fixture, which adds widgets under its root,
 * builds textures, creates widgets from XML text, publishes widgets to scripts and returns the
 * draw calls recorded. DefinePanel loads a resource file so that "panel" can be found by name.
 */
#include "gui/GUI/Frame.h"

#include "display/Image.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/textures/GuiWidgetFixture.h"
#include "support/XmlText.h"

using GUI::Frame;
using GUI::Texture;

namespace
{
// Adds DefinePanel and keeps the loaded resource container, so "panel" resolves by name for the
// rest of a test.
class FrameTest : public ZephTest::GuiWidgetTest
{
protected:
    // A resource file defining "panel" (a 32 x 16 single block) in an image of its own, included by
    // nothing but kept alive by the test.
    void DefinePanel()
    {
        WritePng("skin/panel.png", 32, 16);
        // The resource list names only the PNG; the tests expect it to give a "panel" texture of
        // the image's 32 x 16.
        resources = LoadResources("skin.xml", "<RCC><qresource><file>skin/panel.png</file></qresource></RCC>");
        ASSERT_NE(resources, nullptr);
    }

    GUI::XMLResourceContainer* resources = nullptr;
};
} // namespace

TEST_F(FrameTest, TheStateChoosesTheTexture)
{
    // Five distinct 8 x 8 textures, so each expectation names exactly one of them.
    Texture* normal = MakeTexture("SingleBlock", 8, 8);
    Texture* disabled = MakeTexture("SingleBlock", 8, 8);
    Texture* hover = MakeTexture("SingleBlock", 8, 8);
    Texture* focus = MakeTexture("SingleBlock", 8, 8);
    Texture* hoverFocus = MakeTexture("SingleBlock", 8, 8);
    // Each case gives the optional textures that are set, the states, and the texture that must
    // win. Taken together: a disabled frame shows its disabled texture when set and otherwise
    // follows the enabled rules; focus with hover shows the hover-focus texture when set, else
    // focus, else hover; hover alone shows hover.
    const struct
    {
        const char* label;
        bool disabledSet, hoverSet, focusSet, hoverFocusSet;
        bool enabled, focused, hovered;
        Texture* expected;
    } cases[] = {
        {"nothing set but hover: focused and hovered", false, true, false, false, true, true, true, hover},
        {"focus and hover: focus wins", false, true, true, false, true, true, true, focus},
        {"all of them", true, true, true, true, true, true, true, hoverFocus},
        {"focused, not hovered", true, true, true, true, true, true, false, focus},
        {"hovered only", true, true, true, true, true, false, true, hover},
        {"disabled", true, true, true, true, false, true, true, disabled},
        {"disabled without its texture", false, true, false, false, false, false, true, hover},
        {"neither", true, true, true, true, true, false, false, normal},
    };
    for (const auto& c : cases)
    {
        // A fresh frame for each case under the shared root, deleted at the end of the case.
        Frame* frame = Add(new Frame, GUI::Rect{0, 0, 10, 10});
        frame->SetTexture(normal);
        frame->SetDisabledTexture(c.disabledSet ? disabled : nullptr);
        frame->SetHoverTexture(c.hoverSet ? hover : nullptr);
        frame->SetFocusTexture(c.focusSet ? focus : nullptr);
        frame->SetHoverFocusTexture(c.hoverFocusSet ? hoverFocus : nullptr);
        // The cases disable the frame through its parent root, not through the frame.
        root->Enabled = c.enabled;
        frame->Focused = c.focused;
        frame->Hovered = c.hovered;
        EXPECT_EQ(frame->GetCurrentTexture(), c.expected) << c.label;
        delete frame;
    }
    // Restores the shared root for the checks that follow.
    root->Enabled = true;

    Frame alone;
    alone.SetTexture(normal);
    alone.SetHoverTexture(hover);
    alone.Hovered = true;
    EXPECT_EQ(alone.GetCurrentTexture(), normal) << "a frame without parent shows its normal texture";
}

TEST_F(FrameTest, ATextureMakesTheFrameVisibleAndSizesIt)
{
    // Created with zero size: without a texture, UpdateWidth keeps the width at 0.
    Frame* frame = Add(new Frame, GUI::Rect{2, 3, 0, 0});
    EXPECT_EQ(frame->EnabledColor, 0u) << "transparent until it has a texture or a colour";
    EXPECT_EQ(frame->HorizontalStretch, 1);
    frame->UpdateWidth();
    EXPECT_EQ(frame->Rect.width, 0);

    // A 48 x 48 nine-patch with 16-pixel blocks: the natural size is the two corners, 32, in each
    // direction, and the colours turn white and grey.
    frame->SetTexture(MakeTexture("Tile3x3", 48, 48));
    ASSERT_EQ(frame->Texture->Properties->GetBlockWidth(), 16u);
    EXPECT_EQ(frame->EnabledColor, 0xFFFFFFFFu);
    EXPECT_EQ(frame->DisabledColor, 0xFF7F7F7Fu);
    frame->UpdateWidth();
    frame->UpdateHeight();
    EXPECT_EQ(frame->Rect.width, 32) << "twice the corner";
    EXPECT_EQ(frame->Rect.height, 32);
    // A 20 x 12 single block gives width 20, but MinHeight 30 raises the height above the
    // texture's 12.
    frame->SetTexture(MakeTexture("SingleBlock", 20, 12));
    frame->MinHeight = 30;
    frame->UpdateWidth();
    frame->UpdateHeight();
    EXPECT_EQ(frame->Rect.width, 20) << "the texture's own size";
    EXPECT_EQ(frame->Rect.height, 30) << "at least the minimum";

    // Disabled with a custom enabled colour and no disabled texture: the one recorded draw uses
    // the disabled grey, not 0xFF102030.
    frame->SetEnabledColorValue(0xFF102030);
    frame->Enabled = false;
    frame->RefreshColors();
    frame->DrawIfVisible();
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].color, 0xFF7F7F7Fu) << "disabled without its texture: the normal one, greyed";

    // Clearing returns the frame to transparent: no texture and enabled colour 0.
    frame->ClearTextures();
    EXPECT_EQ(frame->Texture, nullptr);
    EXPECT_EQ(frame->EnabledColor, 0u);
}

TEST_F(FrameTest, WithoutTextureAColourFills)
{
    // With no texture and colour 0, Draw records nothing; a colour alone gives one untextured fill
    // at the frame's own x of 4.
    Frame* frame = Add(new Frame, GUI::Rect{4, 5, 10, 6});
    frame->Draw();
    EXPECT_TRUE(Recorded().empty()) << "transparent";
    frame->SetEnabledColorValue(0x80FF0000);
    frame->Draw();
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].texture, nullptr);
    EXPECT_FLOAT_EQ(Recorded()[0].corner0.x, 4.0f) << "fills are not shifted";
    EXPECT_EQ(Recorded()[0].color, 0x80FF0000u);
}

TEST_F(FrameTest, ElementsWithoutTextureOrColourMakeNoFrame)
{
    DefinePanel();
    // Five frame elements: none, a texture of "nil", a texture with a string-typed hover, an
    // unknown name whose disabled texture is set and then set to "nil", and a colour only.
    const std::string ui = "<ui><widget class=\"GUI::Frame\" name=\"bare\"/>"
                           "<widget class=\"GUI::Frame\" name=\"cleared\"><property name=\"texture\"><pixmap>nil"
                           "</pixmap></property></widget>"
                           "<widget class=\"GUI::Frame\" name=\"panel\"><property name=\"texture\"><pixmap>panel"
                           "</pixmap></property><property name=\"hoverTexture\"><string>panel</string></property>"
                           "</widget>"
                           "<widget class=\"GUI::Frame\" name=\"unknown\"><property name=\"texture\"><pixmap>nowhere"
                           "</pixmap></property><property name=\"disabledTexture\"><pixmap>panel</pixmap></property>"
                           "<property name=\"disabledTexture\"><pixmap>nil</pixmap></property></widget>"
                           "<widget class=\"GUI::Frame\" name=\"tinted\"><property name=\"color\"><string>ff00ff00"
                           "</string></property></widget></ui>";
    // Create gives null for a frame element with neither a texture nor a colour.
    EXPECT_EQ(Create(ui, "bare"), nullptr);
    EXPECT_EQ(Create(ui, "cleared"), nullptr) << "\"nil\" gives no texture";

    auto* panel = dynamic_cast<Frame*>(Create(ui, "panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Texture->Properties, resources->FindTexture("panel", false));
    EXPECT_EQ(panel->HoverTexture, nullptr) << "a value that is not a pixmap is not applied";
    EXPECT_EQ(panel->Texture->Width, 32);

    ZephTest::XmlText property("<property/>");
    // Writing the texture property back into an empty element puts the texture's name in its
    // pixmap text.
    GUI::FrameFactory::Instance().Properties.at("texture")->Write(panel,
                                                                  const_cast<xercesc::DOMElement*>(property.Root()));
    EXPECT_EQ(XML::GetChildText(property.Root(), "pixmap", ""), "panel");

    auto* unknown = dynamic_cast<Frame*>(Create(ui, "unknown"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->Texture, GUI::MissingTexture) << "an unknown name shows the checkerboard";
    // The later disabledTexture property wins over the earlier one.
    EXPECT_EQ(unknown->DisabledTexture, nullptr) << "\"nil\" clears";
    EXPECT_NE(dynamic_cast<Frame*>(Create(ui, "tinted")), nullptr);
    delete panel;
    delete unknown;
}

TEST_F(FrameTest, ContainerElementsTakeABackgroundFrame)
{
    // A QWidget with a colour and a child, a QDialog with a colour and no children, and a QWidget
    // with neither.
    const std::string ui =
        "<ui><widget class=\"QWidget\" name=\"box\"><property name=\"geometry\"><rect><x>30</x><y>40</y>"
        "<width>50</width><height>60</height></rect></property><property name=\"color\"><string>ff0000ff</string>"
        "</property><widget class=\"QWidget\" name=\"inner\"/></widget>"
        "<widget class=\"QDialog\" name=\"plain\"><property name=\"color\"><string>ff0000ff</string></property>"
        "</widget><widget class=\"QWidget\" name=\"empty\"/></ui>";
    auto* box = dynamic_cast<GUI::Container*>(Create(ui, "box"));
    ASSERT_NE(box, nullptr);
    // The coloured box gains a background frame besides its one child element.
    ASSERT_EQ(box->Children.size(), 2u);
    auto* background = dynamic_cast<Frame*>(box->Children[0]);
    ASSERT_NE(background, nullptr) << "the first child, drawn behind the others";
    EXPECT_EQ(background->Name, "");
    EXPECT_EQ(background->Rect.x, 0) << "at the container's origin, not at the element's position";
    EXPECT_EQ(background->Rect.y, 0);
    // The background takes the box's width of 50 as its minimum while staying at 0, 0 inside the
    // box.
    EXPECT_EQ(background->MinWidth, 50u);
    EXPECT_EQ(box->Rect.x, 30);
    EXPECT_EQ(box->Children[1]->Name, "inner");
    EXPECT_EQ(dynamic_cast<GUI::Container*>(box->Children[1])->Children.size(), 0u) << "nothing to draw, no frame";

    GUI::Widget* plain = Create(ui, "plain");
    EXPECT_NE(dynamic_cast<Frame*>(plain), nullptr) << "no children, no layout: a plain frame";
    GUI::Widget* empty = Create(ui, "empty");
    EXPECT_NE(dynamic_cast<GUI::Container*>(empty), nullptr);
    delete box;
    delete plain;
    delete empty;
}

TEST_F(FrameTest, ScriptsSetTexturesByNameOrObject)
{
    DefinePanel();
    Frame* frame = Add(new Frame, GUI::Rect{0, 0, 16, 8});
    Texture* disabled = MakeTexture("SingleBlock", 4, 4);
    frame->SetDisabledTexture(disabled);
    Publish(frame, "frame");
    // SetFrameTextures makes the normal, hover, focus and hover-focus textures one object and
    // leaves the disabled texture alone.
    EXPECT_EQ(Run("frame:SetFrameTextures('panel')"), "");
    EXPECT_EQ(frame->Texture->Properties->GetName(), "panel");
    EXPECT_EQ(frame->HoverTexture, frame->Texture);
    EXPECT_EQ(frame->FocusTexture, frame->Texture);
    EXPECT_EQ(frame->HoverFocusTexture, frame->Texture);
    EXPECT_EQ(frame->DisabledTexture, disabled) << "kept";

    // A number, or a table that is not a texture object, is ignored without a script error.
    EXPECT_EQ(Run("frame:SetFrameTexture(12)"), "");
    EXPECT_EQ(frame->Texture->Properties->GetName(), "panel") << "neither name nor texture: unchanged";
    EXPECT_EQ(Run("frame:SetFrameTexture({__object = 1})"), "");
    EXPECT_EQ(frame->Texture->Properties->GetName(), "panel");

    // "nil" selects the shared EmptyTexture, which records no draw; an unknown name selects
    // MissingTexture, drawn from its own display texture in 8-wide blocks.
    EXPECT_EQ(Run("frame:SetFrameTexture('nil')"), "");
    EXPECT_EQ(frame->Texture, GUI::EmptyTexture);
    frame->Draw();
    EXPECT_TRUE(Recorded().empty()) << "the empty texture draws nothing";

    EXPECT_EQ(Run("frame:SetFrameTexture('nowhere')"), "");
    EXPECT_EQ(frame->Texture, GUI::MissingTexture);
    frame->Draw();
    ASSERT_FALSE(Recorded().empty());
    EXPECT_EQ(Recorded()[0].texture, GUI::MissingTexture->DisplayTexture);
    EXPECT_FLOAT_EQ(Recorded()[0].corner1.x - Recorded()[0].corner0.x, 8.0f) << "8 x 8 checkerboard blocks";

    // CopyTexture gives a new texture object over the same display image.
    EXPECT_EQ(Run("frame:SetFrameTexture('panel')\nframe:SetHoverTexture(frame:CopyTexture())"), "")
        << "a texture object";
    ASSERT_NE(frame->HoverTexture, nullptr);
    EXPECT_NE(frame->HoverTexture, frame->Texture) << "a copy";
    EXPECT_EQ(frame->HoverTexture->DisplayTexture, frame->Texture->DisplayTexture);
}

TEST_F(FrameTest, LoadFrameTextureReadsAnImageFile)
{
    // A 64 x 32 image; the options ask for a 10.6 x 5 size and point filtering.
    WritePng("images/photo.png", 64, 32);
    Frame* frame = Add(new Frame, GUI::Rect{0, 0, 16, 8});
    Publish(frame, "frame");
    EXPECT_EQ(Run("frame:LoadFrameTexture('images/photo.png', {width = 10.6, height = 5, filter = 'point'})"), "");
    ASSERT_NE(frame->Texture, nullptr);
    EXPECT_EQ(frame->Texture->Properties->GetName(), "images/photo.png") << "named by the whole path";
    // 10.6 is rounded to 11, while the source region keeps the whole 64-wide image.
    EXPECT_EQ(frame->Texture->Width, 11);
    EXPECT_EQ(frame->Texture->Height, 5);
    EXPECT_FLOAT_EQ(frame->Texture->Properties->Right, 64.0f) << "the whole image";
    auto* image = dynamic_cast<DPY::TextureDX9*>(frame->Texture->DisplayTexture);
    ASSERT_NE(image, nullptr);
    // The test's messages call 1 point and 3 clamped.
    EXPECT_EQ(image->MagFilter(), 1u) << "point";
    EXPECT_EQ(image->AddressMode(), 3u) << "clamped";
    EXPECT_EQ(frame->EnabledColor, 0xFFFFFFFFu);

    Texture* loaded = frame->Texture;
    // A missing file and a path leading out of the data folder both leave the texture as it was;
    // the single log line is expected to come from the second.
    EXPECT_EQ(Run("frame:LoadFrameTexture('images/missing.png')"), "");
    EXPECT_EQ(Run("frame:LoadFrameTexture('../photo.png')"), "");
    EXPECT_EQ(frame->Texture, loaded) << "nothing loads, nothing changes";
    EXPECT_EQ(log_->lines.size(), 1u) << "the path out of the data folder is reported";
    // A number where the path belongs makes the call fail with a "bad argument" script error,
    // which Run returns.
    EXPECT_NE(Run("frame:LoadFrameTexture(5)").find("bad argument"), std::string::npos);
}
