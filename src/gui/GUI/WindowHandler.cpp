#include "gui/GUI/WindowHandler.h"

#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutCircular.h"
#include "gui/GUI/LayoutGrid.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/TextureHandler.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

namespace GUI
{
namespace
{
bool IsEmpty(const GUI::Rect& rect)
{
    return rect.width == 0 || rect.height == 0;
}
} // namespace

WindowHandler::WindowHandler()
{
    SND::SoundManager::Instance();
    ResourceFileHandler::Instance();
    TextureHandler::Instance();
    FontHandler::Instance();
}

WindowHandler::~WindowHandler()
{
    FontHandler::Release();
    TextureHandler::Release();
    ResourceFileHandler::Release();
    LuaState = nullptr;
    SND::SoundManager::Release();
}

void WindowHandler::Initialize()
{
    RegisterFactories();
}

void WindowHandler::RegisterFactories()
{
    ContainerFactory::Register(*this);
    WidgetFactories[Vocabulary[kFrameClass]] = &FrameFactory::Instance();
    WidgetFactories[Vocabulary[kQLabel]] = &LabelFactory::Instance();
    LayoutFactories[Vocabulary[kQVBoxLayout]] = &LayoutRegister<LayoutVBox>::Instance();
    LayoutFactories[Vocabulary[kQHBoxLayout]] = &LayoutRegister<LayoutHBox>::Instance();
    LayoutFactories[Vocabulary[kQGridLayout]] = &LayoutRegister<LayoutGrid>::Instance();
    LayoutFactories[Vocabulary[kCircularLayout]] = &LayoutRegister<LayoutCircular>::Instance();
}

void WindowHandler::PlayInterfaceSound(SND::SoundBuffer_ABC* sound)
{
    SND::SoundManager* sounds = SND::SoundManager::InstancePointer();
    if (!sound || !sounds)
        return;
    SND::SoundEmitter* emitter = sounds->GetEmitterManager().GetOrCreateGroup("gui::Source")->GetEmitter(true);
    if (!emitter || !emitter->HasValidSource())
        return;
    emitter->SetBuffer(sound);
    emitter->Play();
}

GUI::Rect WindowHandler::SetClipRect(const GUI::Rect& rect)
{
    const GUI::Rect saved = ClipRect;
    ClipRect = rect;
    return saved;
}

GUI::Rect WindowHandler::PushViewport(const GUI::Rect& rect)
{
    const GUI::Rect inside = GUI::Rect::Intersect(Viewport, rect);
    if (IsEmpty(inside))
        return EmptyRect;
    const GUI::Rect saved = Viewport;
    Viewport = inside;
    ApplyViewport(inside);
    return saved;
}

void WindowHandler::PopViewport(const GUI::Rect& saved)
{
    if (IsEmpty(saved))
        return;
    Viewport = saved;
    ApplyViewport(saved);
}

void WindowHandler::ApplyViewport(const GUI::Rect& rect)
{
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->viewport = rect;
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
    if (DPY_RenderTarget* target = DPY::CurrentRenderTarget)
        target->SetViewport(&rect);
}

DrawingOffset CurrentDrawingOffset()
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return {};
    return {handler->ClipRect.x - handler->Viewport.x, handler->ClipRect.y - handler->Viewport.y};
}

bool TextDrawingEnabled()
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    return !handler || handler->TextEnabled;
}
} // namespace GUI
