// Drawing a HUD tree of 500 mixed components (pictures, buttons with text, progress bars, containers
// with children) on the null device, beside a loop that issues the same device calls directly with
// precomputed arguments.
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times HUD drawing through the renderer against bare device calls; each benchmark builds its own
// fixture. The fixture starts the kernel and graphics device first, then creates the renderer and
// the element tree, and tears them down in reverse. The first benchmark hands the tree's top-level
// elements to the HUD manager between Draw2DBegin and Draw2DEnd. The second reads the elements
// once into a flat list and replays it inside the same bracket. Both report 500 items per
// iteration, so their rates compare directly.
struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        t = Memory::New<HUDTree>();
        HUDElement *pBox = nullptr;
        for (int i = 0; i < 500; ++i)
        {
            static const uint8_t aTypes[] = { HUDElement::kComponentTypePicture, HUDElement::kComponentTypeButton,
                                              HUDElement::kComponentTypeProgress, HUDElement::kComponentTypeContainer };
            // The four kinds alternate, 125 of each: index 0 is a picture, 1 a button, 2 a
            // progress bar, 3 a container, 4 a picture again.
            const uint8_t iType = aTypes[i % 4];
            HUDElement *e = t->CreateElement(iType, nullptr);
            // Twenty elements per row: index 45 is column 5 of row 2, which puts it at (-0.45,
            // -0.79).
            e->SetPosition(Vector2(float(i % 20) * 0.1f - 0.95f, float(i / 20) * 0.08f - 0.95f));
            e->SetSize(Vector2(0.09f, 0.07f));
            if (iType == HUDElement::kComponentTypeButton) e->SetText("Button");
            // The cast wraps above 255, so element 258 gets the value 2.
            if (iType == HUDElement::kComponentTypeProgress) e->ProgressSetValue(uint8_t(i));
            // Remembers the latest container for the branch below: button 9 goes into container 7,
            // button 17 into container 15. Button 1 comes before the first container and stays
            // top-level, as does each button with i % 8 == 5.
            if (iType == HUDElement::kComponentTypeContainer) pBox = e;
            else if (pBox && i % 8 == 1) { pBox->ContainerAddChild(e); e->SetPosition(Vector2(0.0f, 0.0f)); e->SetSize(Vector2(1.0f, 1.0f)); }
        }
    }
    ~Setup( )
    {
        t->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    HUDTree *t = nullptr;
};

} // namespace

static void BM_RendererHUD_DrawTree500( benchmark::State &oState )
{
    Setup s;
    RendererHUDManager *m = s.pRenderer->GetHUDManager();
    GFXDevice *d = s.k.pGFXDevice;
    for (auto _ : oState)
    {
        d->Draw2DBegin(false, 1.0f);
        for (uint32_t i = 0; i < s.t->GetTopLevelElementCount(); ++i)
            m->DrawTreeElement(s.t->GetTopLevelElementAt(i), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
        d->Draw2DEnd();
    }
    oState.SetItemsProcessed(oState.iterations() * 500);
}
BENCHMARK(BM_RendererHUD_DrawTree500);

static void BM_RendererHUD_Baseline_DirectCalls500( benchmark::State &oState )
{
    Setup s;
    GFXDevice *d = s.k.pGFXDevice;
    struct Shape { Vector2 vMin, vMax; GFXColor oColor; bool bFilled; bool bText; };
    std::vector<Shape> aShapes;
    for (uint32_t i = 0; i < s.t->GetElementCount(); ++i)
    {
        const HUDElement *e = s.t->GetElementAt(i);
        // Takes the position as the centre, so half of the 0.09 by 0.07 size is subtracted to get
        // the minimum corner.
        const Vector2 vMin(e->GetPosition().x - 0.045f, e->GetPosition().y - 0.035f), vMax(vMin.x + 0.09f, vMin.y + 0.07f);
        // List order is draw order: fill, label for buttons, outline. 500 elements with 125
        // buttons make 1,125 shapes.
        aShapes.push_back({ vMin, vMax, e->GetBackgroundColor(), true, false });
        if (e->GetType() == HUDElement::kComponentTypeButton) aShapes.push_back({ vMin, vMax, e->GetForegroundColor(), true, true });
        aShapes.push_back({ vMin, vMax, e->GetBorderColor(), false, false });
    }
    GFXColor oWhite;
    oWhite.SetR8G8B8A8(0xFFFFFFFF);
    for (auto _ : oState)
    {
        d->Draw2DBegin(false, 1.0f);
        for (const Shape &p : aShapes)
        {
            if (p.bText)
                d->Draw2DText(p.vMin, p.vMax, 0.0f, "Button", false, false, nullptr, p.oColor, 0, 0.5f, 0, 0, false, 0.05f, 0.05f,
                              0xFFFF, oWhite, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr);
            else
                d->Draw2DRectangle(p.vMin, p.vMax, 0.0f, p.bFilled, p.oColor, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        }
        d->Draw2DEnd();
    }
    oState.SetItemsProcessed(oState.iterations() * 500);
}
BENCHMARK(BM_RendererHUD_Baseline_DirectCalls500);
