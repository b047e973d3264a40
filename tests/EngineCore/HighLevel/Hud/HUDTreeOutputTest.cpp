// The user's viewport with its aspect ratio from the main render target, the mappings between
// screen and viewport, and offscreen outputs: top-level components redirected into render maps of
// the pack and back.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "support/GFXRenderTargetFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace Corvane::EngineCore;

// Viewport

TEST(HUDTreeViewportTest, AspectRatioFromTheMainTarget)
{
    RenderTargetFixture f;
    Kernel &k = *Kernel::GetInstance();
    GFXDeviceTestAccess &d = f.b.oDevice;
    HUDTree *t = Memory::New<HUDTree>();
    // The ratio is target width times viewport width over target height times viewport height,
    // turned upside down for 90 and -90 degrees but not for 180, and the stretch factor is applied
    // last. Half the width turned by 90 gives 600 / 400 = 1.5, and the full area turned by 90 with
    // a stretch of 2 gives 600 / 800 * 2 = 1.5 as well.
    struct Row { uint16_t W, H; GFXViewport v; int16_t iRotation; float fStretch, fRatio; } aRows[] = {
        { 800, 600, { 0, 0, 1, 1 },          0, 1.0f, 800.0f / 600.0f },
        { 800, 600, { 0.5f, 0, 0.5f, 1 },    0, 1.0f, 400.0f / 600.0f },
        { 800, 600, { 0, 0, 1, 1 },         90, 1.0f, 600.0f / 800.0f },            // turned: the output's height over its width
        { 800, 600, { 0, 0, 1, 1 },        -90, 1.0f, 600.0f / 800.0f },
        { 800, 600, { 0, 0, 1, 1 },        180, 1.0f, 800.0f / 600.0f },
        { 800, 600, { 0, 0, 0.5f, 1 },      90, 1.0f, 600.0f / 400.0f },
        { 800, 600, { 0, 0, 1, 1 },          0, 0.75f, 800.0f / 600.0f * 0.75f },
        { 800, 600, { 0, 0, 1, 1 },         90, 2.0f, 600.0f / 800.0f * 2.0f },
        { 0,   600, { 0, 0, 1, 1 },          0, 1.0f, 0.0f },                        // zero size: 0, and an inverse of 0
        { 800, 600, { 0, 0, 1, 0 },          0, 1.0f, 0.0f },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(std::to_string(r.W) + "x" + std::to_string(r.H) + " rotation " + std::to_string(r.iRotation) + " stretch " + std::to_string(r.fStretch));
        // Target, rotation and stretch are all in place before SetViewport, the call after which
        // the ratio is read.
        k.pMainRenderTarget = f.Make(r.W, r.H);
        d.SetViewportRotation(r.iRotation);
        d.DisplayHorizontalStretchFactor() = r.fStretch;
        t->SetViewport(r.v);
        EXPECT_FLOAT_EQ(t->GetViewportAspectRatio(), r.fRatio);
        // A ratio of 0 has no reciprocal, so the inverse is expected to be 0 too, not infinity.
        EXPECT_FLOAT_EQ(t->GetViewportAspectRatioInv(), r.fRatio == 0.0f ? 0.0f : 1.0f / r.fRatio);
        EXPECT_EQ(t->GetViewport().fX, r.v.fX);
        EXPECT_EQ(t->GetViewport().fWidth, r.v.fWidth);
    }
    // Without a main target the ratio keeps its value; the viewport is still stored
    k.pMainRenderTarget = f.Make(800, 400);
    // Rotation and stretch are set again so that the starting ratio of 800 / 400 = 2 does not
    // depend on which row came last in the table.
    d.SetViewportRotation(0);
    d.DisplayHorizontalStretchFactor() = 1.0f;
    t->SetViewport(GFXViewport(0, 0, 1, 1));
    k.pMainRenderTarget = nullptr;
    // With the 800 x 400 target still set, a quarter of the width would give 200 / 400 = 0.5. The
    // 2 expected below therefore shows that the old ratio was kept.
    t->SetViewport(GFXViewport(0, 0, 0.25f, 1));
    EXPECT_FLOAT_EQ(t->GetViewportAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(t->GetViewportAspectRatioInv(), 0.5f);
    EXPECT_EQ(t->GetViewport().fWidth, 0.25f);
    t->SetViewport(nullptr);                                        // the whole output
    EXPECT_TRUE(t->GetViewport().HasFullArea());
    t->Release();
}

TEST(HUDTreeViewportTest, ScreenAndViewportMappingsUndoEachOther)
{
    HUDTree *t = Memory::New<HUDTree>();
    EXPECT_FLOAT_EQ(t->GetViewportAspectRatio(), 1.0f);             // no main target: as constructed
    const GFXViewport aViewports[] = { { 0, 0, 1, 1 }, { 0.5f, 0, 0.5f, 1 }, { 0.25f, 0.5f, 0.25f, 0.5f }, { 0.1f, 0.7f, 0.3f, 0.2f } };
    const Vector2 aPoints[] = { { 0, 0 }, { -1, -1 }, { 1, 1 }, { 0.3f, -0.8f }, { -0.55f, 0.125f } };
    for (const GFXViewport &v : aViewports)
    {
        t->SetViewport(v);
        for (const Vector2 &p : aPoints)
        {
            // The point goes to the screen and back. The comparison has a tolerance because values
            // such as 0.1 and 0.3 are not exact in a float and the way back divides by the
            // viewport's size.
            const Vector2 q = t->ScreenToViewport(t->ViewportToScreen(p));
            EXPECT_NEAR(q.x, p.x, 1e-5f);
            EXPECT_NEAR(q.y, p.y, 1e-5f);
        }
    }
    // The right half: the screen's centre is the viewport's left edge, the screen's right edge its right one
    t->SetViewport(GFXViewport(0.5f, 0, 0.5f, 1));
    // Screen x 0 lies at half the screen's width; (0.5 - 0.5) / 0.5 = 0 of the viewport, which is
    // -1 in its -1 to 1 range. The viewport has the full height, so y passes through unchanged.
    EXPECT_FLOAT_EQ(t->ScreenToViewport(Vector2(0, 0.5f)).x, -1.0f);
    EXPECT_FLOAT_EQ(t->ScreenToViewport(Vector2(0, 0.5f)).y, 0.5f);
    EXPECT_FLOAT_EQ(t->ViewportToScreen(Vector2(1, 0)).x, 1.0f);
    // A viewport of zero width maps every screen x to -1 (no division by zero)
    t->SetViewport(GFXViewport(0.5f, 0, 0, 1));
    EXPECT_FLOAT_EQ(t->ScreenToViewport(Vector2(0.7f, 0)).x, -1.0f);
    t->Release();
}

// Offscreen outputs

namespace {

// Every test starts with the fixture holding one reference to each render map, so a count of 2
// means that an output holds the map and a count of 1 that it has let go.
class HUDTreeOutputTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.PushPackName(String("Pack/"));
        for (const char *p : { "Pack/one", "Pack/two" })
        {
            GFXRenderMap *m = static_cast<GFXRenderMap *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeRenderMap, String(p)));
            ASSERT_NE(m, nullptr);
            // A map is stored after its null check, so TearDown can release whatever the list
            // holds even when SetUp stopped early.
            aMaps.push_back(m);
        }
        t = Memory::New<HUDTree>();
    }
    void TearDown( ) override
    {
        // The test framework runs TearDown even after a failed assertion in SetUp, hence the null
        // check. The tree goes first because its outputs may still hold references to the maps,
        // and both must be gone before the kernel shuts down.
        if (t) t->Release();
        for (GFXRenderMap *m : aMaps) m->Release();
        k.PopPackName();
        k.Shutdown();
        Log::SetOutputFile(pSaved);
    }
    HUDElement *Make( const char *pTag )                            { return t->CreateElement(HUDElement::kComponentTypePicture, pTag); }
    // Joins the tags of the top-level components in list order. The tests use tags of one letter,
    // so "bc" reads as b followed by c.
    std::string Order( ) const
    {
        std::string s;
        for (uint32_t i = 0; i < t->GetTopLevelElementCount(); ++i) s += t->GetElementTag(t->GetTopLevelElementAt(i));
        return s;
    }
    // A null output gives an empty result, so a failed lookup shows up as a mismatch and not as a
    // crash. The tag is asked of the component's own tree, which lets the helper be static.
    static std::string Listed( const HUDOutput *o )
    {
        std::string s;
        for (uint32_t i = 0; o && i < o->GetElementCount(); ++i) s += o->GetElementAt(i)->GetTree()->GetElementTag(o->GetElementAt(i));
        return s;
    }

    Kernel     &k               = *Kernel::GetInstance();
    HUDTree    *t               = nullptr;
    // The index follows the order of creation: 0 is "Pack/one", 1 is "Pack/two". Each entry owns
    // the reference that TearDown releases.
    std::vector<GFXRenderMap *> aMaps;
    FILE       *pSaved          = nullptr;
};

} // namespace

TEST_F(HUDTreeOutputTest, ComponentsGoIntoOutputsAndComeBackAtTheEnd)
{
    HUDElement *a = Make("a"), *b = Make("b");
    Make("c");
    ASSERT_TRUE(t->SetElementOffscreenOutput(a, String("one")));
    ASSERT_EQ(t->GetOffscreenOutputCount(), 1u);
    HUDOutput *o = t->GetOffscreenOutput(String("one"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(t->GetOffscreenOutputAt(0), o);
    EXPECT_EQ(o->GetRenderMap(), aMaps[0]);                         // the pack name, then the output name
    // One reference is the fixture's, the other the output's.
    EXPECT_EQ(aMaps[0]->GetRefCount(), 2u);
    EXPECT_EQ(Order(), "bc");
    EXPECT_FALSE(t->SetElementOffscreenOutput(a, String("one")));   // already there
    ASSERT_TRUE(t->SetElementOffscreenOutput(b, String("one")));
    EXPECT_EQ(Listed(o), "ab");
    EXPECT_EQ(t->CreateOffscreenOutput(String("one")), o);          // the existing one

    // Back to the screen: at the end of the top-level list, whatever the z-order
    a->SetZOrder(0);
    // A default String in place of an output name asks for the way back to the top-level list.
    ASSERT_TRUE(t->SetElementOffscreenOutput(a, String()));
    EXPECT_EQ(Order(), "ca");
    EXPECT_FALSE(t->SetElementOffscreenOutput(a, String()));        // in no output
    // The output outlives a because b is still in it.
    EXPECT_EQ(t->GetOffscreenOutputCount(), 1u);
    ASSERT_TRUE(t->SetElementOffscreenOutput(b, String()));         // the last one: the output goes with its map reference
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);
    EXPECT_EQ(aMaps[0]->GetRefCount(), 1u);
    EXPECT_EQ(Order(), "cab");
}

TEST_F(HUDTreeOutputTest, RefusedComponentsAndMissingMaps)
{
    HUDTree *pOther = Memory::New<HUDTree>();
    HUDElement *p = t->CreateElement(HUDElement::kComponentTypeContainer, "p"), *c = Make("c");
    // As a child, c leaves the top-level list, which is why p alone is expected there at the end.
    ASSERT_TRUE(p->ContainerAddChild(c));
    EXPECT_FALSE(t->SetElementOffscreenOutput(c, String("one")));   // a child
    EXPECT_FALSE(t->SetElementOffscreenOutput(c, String()));
    EXPECT_FALSE(t->SetElementOffscreenOutput(nullptr, String("one")));
    // A component that belongs to another tree is refused, although it is top-level in its own.
    EXPECT_FALSE(t->SetElementOffscreenOutput(pOther->CreateElement(HUDElement::kComponentTypePicture, nullptr), String("one")));
    EXPECT_FALSE(t->SetElementOffscreenOutput(p, String("none")));  // no such render map: stays on the screen
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);
    // The refused calls must leave no trace: p has not been taken off the list for the output that
    // could not be made.
    EXPECT_EQ(Order(), "p");
    EXPECT_EQ(t->CreateOffscreenOutput(String("none")), nullptr);
    pOther->Release();
}

TEST_F(HUDTreeOutputTest, AComponentInTwoOutputsIsTakenOutOfBothWhenDestroyed)
{
    HUDElement *a = Make("a");
    Make("b");
    ASSERT_TRUE(t->SetElementOffscreenOutput(a, String("one")));
    // Naming a second output adds the component there without taking it out of the first, so a can
    // be drawn into both maps.
    ASSERT_TRUE(t->SetElementOffscreenOutput(a, String("two")));    // in both
    ASSERT_TRUE(t->SetElementOffscreenOutput(t->GetElementFromTag("b"), String("two")));
    EXPECT_EQ(Listed(t->GetOffscreenOutput(String("one"))), "a");
    EXPECT_EQ(Listed(t->GetOffscreenOutput(String("two"))), "ab");
    // One call has to clear a from both outputs, since each keeps its own list of component
    // pointers.
    t->DestroyElement(a);
    // "one" held only it and is gone; "two" keeps b alone (no freed pointer left to draw)
    EXPECT_EQ(t->GetOffscreenOutput(String("one")), nullptr);
    ASSERT_NE(t->GetOffscreenOutput(String("two")), nullptr);
    EXPECT_EQ(Listed(t->GetOffscreenOutput(String("two"))), "b");
    EXPECT_EQ(aMaps[0]->GetRefCount(), 1u);
    EXPECT_EQ(aMaps[1]->GetRefCount(), 2u);
    t->DestroyElement(t->GetElementFromTag("b"));
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);
    EXPECT_EQ(aMaps[1]->GetRefCount(), 1u);
}

TEST_F(HUDTreeOutputTest, DestroyingOutputsBringsTheirComponentsBack)
{
    HUDElement *a = Make("a"), *b = Make("b"), *c = Make("c");
    ASSERT_TRUE(t->SetElementOffscreenOutput(a, String("one")));
    ASSERT_TRUE(t->SetElementOffscreenOutput(b, String("two")));
    ASSERT_TRUE(t->SetElementOffscreenOutput(c, String("two")));
    EXPECT_EQ(Order(), "");
    // The components return in the order they had in the output, b before c, while a stays in
    // "one".
    t->DestroyOffscreenOutput(String("two"));
    EXPECT_EQ(Order(), "bc");
    t->DestroyOffscreenOutput(String("none"));
    // An unknown name and an index past the end are ignored; the count of 1 below shows that "one"
    // was not touched.
    t->DestroyOffscreenOutputAt(5);
    EXPECT_EQ(t->GetOffscreenOutputCount(), 1u);
    // The output "two" is made anew here, so that Reset has two outputs to take down, with a in
    // one and b in the other, while c is on the screen.
    ASSERT_TRUE(t->SetElementOffscreenOutput(b, String("two")));
    t->Reset();                                                     // every output, then every component
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);
    EXPECT_EQ(t->GetElementCount(), 0u);
    EXPECT_EQ(aMaps[0]->GetRefCount(), 1u);
    EXPECT_EQ(aMaps[1]->GetRefCount(), 1u);
}
