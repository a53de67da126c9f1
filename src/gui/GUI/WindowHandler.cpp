#include "gui/GUI/WindowHandler.h"

#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutCircular.h"
#include "gui/GUI/LayoutGrid.h"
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
}

WindowHandler::~WindowHandler()
{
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
} // namespace GUI
