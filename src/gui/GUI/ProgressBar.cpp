/*
 * A progress bar that keeps a value between a minimum and a maximum. Each of the three setters
 * recomputes Ratio, the position clamped to [0, 1]. Draw paints the frame, then fills a part of
 * the rectangle in proportion to Ratio: from the left when Orientation is 1, otherwise from the
 * bottom up. With a bar texture whose block size along the bar is zero, BarDecorator narrows the
 * texture coordinates so the image is cropped. Lua methods and XML properties both go through the
 * same setters.
 */
#include "gui/GUI/ProgressBar.h"

#include "core/LUA/Binding.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WidgetProperties.h"

#include <cmath>

namespace GUI
{
namespace
{
// Half-way lengths go to the even neighbour, as the floating-point unit rounds.
int32_t NearestInteger(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}
} // namespace

float RangeFraction(float value, float minimum, float maximum)
{
    // A range this small or negative divides nothing: the plain difference is used.
    constexpr float kSmallestRange = 0.0001f;
    const float range = maximum - minimum;
    // With minimum 0, maximum 200 and value 50 this gives 0.25; with a zero range, value 3 above
    // the minimum gives 3, which UpdateRatio later clamps to 1.
    return (value - minimum) * (range >= kSmallestRange ? 1.0f / range : 1.0f);
}

ProgressBar::ProgressBar()
{
    HorizontalStretch = 1;
    VerticalStretch = 0;
}

ProgressBar::~ProgressBar()
{
    delete BarDecorator;
    BarDecorator = nullptr;
    BarTexture = nullptr;
}

void ProgressBar::UpdateRatio()
{
    const float ratio = RangeFraction(Value, Minimum, Maximum);
    // The negated comparison also sends NaN to 0, and anything from 1 upward becomes 1.
    Ratio = !(ratio > 0.0f) ? 0.0f : ratio < 1.0f ? ratio : 1.0f;
}

void ProgressBar::SetValue(float value)
{
    // An unchanged value emits no "changed"; the minimum and maximum setters never emit it.
    if (value == Value)
        return;
    Value = value;
    UpdateRatio();
    Call(Vocabulary[kChangedSignal]);
}

void ProgressBar::SetMinimum(float minimum)
{
    Minimum = minimum;
    UpdateRatio();
}

void ProgressBar::SetMaximum(float maximum)
{
    Maximum = maximum;
    UpdateRatio();
}

void ProgressBar::SetOrientation(int32_t orientation)
{
    // Any orientation other than 1 is stored as 0.
    Orientation = orientation == 1 ? 1 : 0;
}

void ProgressBar::SetBarTexture(GUI::Texture* texture)
{
    // The decorator belongs to the bar and is rebuilt for each texture; the texture itself is not
    // deleted here or in the destructor.
    delete BarDecorator;
    BarDecorator = nullptr;
    BarTexture = texture;
    if (!texture)
        return;
    // The decorator wraps the texture's properties and starts with their full coordinates.
    BarDecorator = new OffsetDecoratorTextureProperties;
    BarDecorator->Decorated = texture->Properties;
    BarDecorator->Left = texture->Properties->Left;
    BarDecorator->Top = texture->Properties->Top;
    BarDecorator->Right = texture->Properties->Right;
    BarDecorator->Bottom = texture->Properties->Bottom;
}

void ProgressBar::Draw()
{
    Frame::Draw();
    // At or below the minimum, or for a NaN value, only the frame is drawn.
    if (!(Value > Minimum))
        return;
    const GUI::Rect& r = GetRect();
    GUI::Rect fill = r;
    if (Orientation == 1)
        fill.width = NearestInteger(float(r.width) * Ratio);
    else
    {
        fill.height = NearestInteger(float(r.height) * Ratio);
        // Height 100 at Ratio 0.3 fills 30 pixels, starting 70 pixels below the top so the bar
        // grows upward.
        fill.y = r.y + r.height - fill.height;
    }
    if (!BarTexture)
    {
        // The top byte of Color acts as alpha; at zero nothing is filled.
        if ((Color >> 24) != 0)
            DrawFilled(fill, Color);
        return;
    }
    // A texture without a display texture leaves the bar unfilled.
    if (!BarTexture->DisplayTexture)
        return;
    const TextureProperties& bar = *BarTexture->Properties;
    // A texture with a non-zero block size along the bar is drawn into the filled rectangle as it
    // is.
    if ((Orientation == 1 ? bar.GetBlockWidth() : bar.GetBlockHeight()) != 0)
    {
        BarTexture->Draw(Color, fill);
        return;
    }
    // The image is cut, not squeezed: the part under the filled part of the bar shows.
    const float width = bar.Right - bar.Left, height = bar.Bottom - bar.Top;
    // The full coordinates are reset on every draw, because the previous draw narrowed one side.
    BarDecorator->Left = bar.Left;
    BarDecorator->Right = bar.Right;
    BarDecorator->Top = bar.Top;
    BarDecorator->Bottom = bar.Bottom;
    if (Orientation == 1)
        BarDecorator->Right = bar.Left + Ratio * width;
    else
        BarDecorator->Top = bar.Top + (1.0f - Ratio) * height;
    BarDecorator->Draw(BarDecorator->MakeDrawContext(BarTexture->DisplayTexture, Color), fill);
}

void ProgressBar::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    Frame::RegisterLuaMethods(table);
    LUA::RegisterMethod<ProgressBar>(table, "SetValue", &ProgressBar::SetValue);
    LUA::RegisterMethod<ProgressBar>(table, "GetValue", &ProgressBar::GetValue);
    // "Value", "SetMaxValue" and "MaxValue" are aliases bound to the same members as their Get and
    // Set names.
    LUA::RegisterMethod<ProgressBar>(table, "Value", &ProgressBar::GetValue);
    LUA::RegisterMethod<ProgressBar>(table, "SetMinimum", &ProgressBar::SetMinimum);
    LUA::RegisterMethod<ProgressBar>(table, "GetMinimum", &ProgressBar::GetMinimum);
    LUA::RegisterMethod<ProgressBar>(table, "SetMaximum", &ProgressBar::SetMaximum);
    LUA::RegisterMethod<ProgressBar>(table, "SetMaxValue", &ProgressBar::SetMaximum);
    LUA::RegisterMethod<ProgressBar>(table, "GetMaximum", &ProgressBar::GetMaximum);
    LUA::RegisterMethod<ProgressBar>(table, "MaxValue", &ProgressBar::GetMaximum);
    LUA::RegisterObjectFunction<ProgressBar>(table, "SetBarTexture",
                                             [](ProgressBar& self, lua_State* state)
                                             {
                                                 // An argument that yields no texture leaves the
                                                 // current bar texture unchanged; the function
                                                 // returns no values to Lua.
                                                 if (GUI::Texture* texture = TextureFromLuaArgument(state, 2))
                                                     self.SetBarTexture(texture);
                                                 return 0;
                                             });
}

template <> ProgressBarFactory& ProgressBarFactory::Instance()
{
    // The factory is built on the first call and then reused; each property maps an XML name to a
    // setter for reading and to a member for writing.
    static ProgressBarFactory* instance = []
    {
        auto* factory = new ProgressBarFactory(Vocabulary[kQProgressBar]);
        factory->RegisterProperty(Vocabulary[kBarTextureProperty], &ReadTextureProperty<&ProgressBar::SetBarTexture>,
                                  &WriteTextureProperty<&ProgressBar::BarTexture>);
        factory->RegisterProperty(Vocabulary[kMinimumProperty], &ReadFloatProperty<&ProgressBar::SetMinimum>,
                                  &WriteFloatProperty<&ProgressBar::Minimum>);
        factory->RegisterProperty(Vocabulary[kMaximumProperty], &ReadFloatProperty<&ProgressBar::SetMaximum>,
                                  &WriteFloatProperty<&ProgressBar::Maximum>);
        factory->RegisterProperty(Vocabulary[kValueProperty], &ReadFloatProperty<&ProgressBar::SetValue>,
                                  &WriteFloatProperty<&ProgressBar::Value>);
        factory->RegisterProperty(Vocabulary[kOrientationProperty],
                                  &ReadOrientationProperty<&ProgressBar::SetOrientation>,
                                  &WriteOrientationProperty<&ProgressBar::Orientation>);
        return factory;
    }();
    return *instance;
}
} // namespace GUI
