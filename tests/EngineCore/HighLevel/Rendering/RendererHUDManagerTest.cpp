/*
 * Tests how the HUD manager queues, lays out and draws trees, texts and components by reading back
 * a journal of device calls instead of pixels. The fixture builds one tree and clears the journal
 * once its own set-up is done. A test adds elements to that tree, draws one element directly or
 * the whole queue, then filters the journal by call name and splits the lines into numbered
 * arguments. Expected values are therefore looked up by argument index, and the order of the
 * parsed calls is the drawing order. Drawing a single element clears the journal first, so calls
 * must be collected before the next draw.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;
using Names = std::vector<std::string>;

namespace {

// The arguments of one journal line, numbers and vectors flattened: "F((1, 2), 3, @p)" -> 1 2 3 @p
struct Call
{
    std::string sName;
    // Kept as text because an argument can be a number, a quoted string or a pointer; N and U
    // convert when asked. An index past the end throws through at() instead of reading a wrong
    // value.
    std::vector<std::string> aArgs;
    double      N               ( size_t i ) const          { return std::strtod(aArgs.at(i).c_str(), nullptr); }
    // Base 10, so a packed colour is read from its decimal form and can be compared with a
    // hexadecimal constant: "255" equals 0x000000FF.
    uint32_t    U               ( size_t i ) const          { return uint32_t(std::strtoul(aArgs.at(i).c_str(), nullptr, 10)); }
};

// Works by dropping brackets and cutting at commas, so nested vectors end up in one flat list and
// the index constants below can address their components. It does not treat quotes specially: a
// comma inside a quoted text would start a new argument and shift the later indices.
Call Parse( const std::string &s )
{
    Call c;
    const size_t o = s.find('(');
    c.sName = s.substr(0, o);
    std::string sCur;
    // The bound i + 1 < size leaves out the last character, the closing bracket of the call.
    for (size_t i = o + 1; i + 1 < s.size(); ++i)
    {
        const char ch = s[i];
        // Blanks are dropped everywhere, also inside quoted texts, so a text such as "no font"
        // would come back without its space.
        if (ch == '(' || ch == ')' || ch == ' ') continue;
        // An empty piece adds no argument, so a call without arguments gives an empty list and not
        // a list with one empty string.
        if (ch == ',') { if (!sCur.empty()) c.aArgs.push_back(sCur); sCur.clear(); continue; }
        sCur += ch;
    }
    if (!sCur.empty()) c.aArgs.push_back(sCur);
    return c;
}

// Flattened indices: rectangle min x 0, min y 1, max x 2, max y 3, rotation 4, filled 5, colour 6, blend 7,
// texture 8, fractions 9-12, uv offset 13-14, scale 15-16, wrap 17-18, filter 19
constexpr size_t kColor = 6, kTexture = 8, kLeft = 9, kRight = 10, kTop = 11, kBottom = 12;
// Text: min 0-1, max 2-3, rotation 4, text 5, utf8 6, rtl 7, font 8, colour 9, blend 10, height 11, halign 12, valign 13,
// fixed 14, letter 15, line 16, cursor 17, cursor colour 18, range 19-20, selection 21-22, fractions 23-26, aa 27
constexpr size_t kTextColor = 9, kTextCursor = 17, kTextCursorColor = 18, kTextRangeMin = 19, kTextRangeMax = 20;

} // namespace

class RendererHUDManagerTest : public RendererFixture
{
protected:
    // The base set-up has to run first, because the renderer, the recorder and the device used
    // here come from it. The final Clear removes the calls recorded while the viewport was set up.
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        m = r->GetHUDManager();
        t = Memory::New<HUDTree>();
        rec.bRecordOnly = false;                    // the surface and viewport sizes of the default target
        Device()->SetupViewport(1.0f);
        rec.bRecordOnly = true;
        rec.Clear();
    }
    // A test may end with the tree still queued, as the coverage test does, so the manager is
    // reset while the tree still exists. The textures go after the tree, whose elements may refer
    // to them, and the base fixture goes last.
    void TearDown( ) override
    {
        m->Reset();
        t->Release();
        for (GFXTexture *p : aTextures) p->Release();
        RendererFixture::TearDown();
    }
    // The element starts at the top level of the tree, and tests may move it into a container or
    // list cell afterwards. The tree looks after it, which is why no test releases an element
    // itself.
    HUDElement *Add( uint8_t iType, Vector2 vPos, Vector2 vSize )
    {
        HUDElement *e = t->CreateElement(iType, nullptr);
        e->SetPosition(vPos);
        e->SetSize(vSize);
        return e;
    }
    GFXTexture *NewTexture( )
    {
        GFXTexture *p = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(p, nullptr);
        // Remembered here so that TearDown can release it; tests use the pointer without releasing
        // it.
        aTextures.push_back(p);
        return p;
    }
    // Draws one element without going through the queues: origin at zero, scale 1, opacity 1 and
    // four clip fractions of 0. With these values the recorded coordinates equal the element's
    // own, so an element of size 1 at position 0 covers -0.5 to 0.5.
    void DrawOne( HUDElement *e )
    {
        rec.Clear();
        m->DrawTreeElement(e, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Keeps the recorded order, so index 0 is the first matching call. Asking for several names at
    // once merges them into one sequence; asking for one name numbers its calls separately from
    // the others.
    std::vector<Call> Calls( std::initializer_list<const char *> aNames ) const
    {
        std::vector<Call> v;
        for (const std::string &s : Journal::Only(rec.Texts(), aNames)) v.push_back(Parse(s));
        return v;
    }
    // Packed as red, green, blue, alpha from the highest byte to the lowest: 0x112233FF is the
    // colour 112233 with full alpha. Tests use & 0xFF for the alpha and >> 8 for the rest.
    static GFXColor C( uint32_t v )                 { GFXColor c; c.SetR8G8B8A8(v); return c; }

    RendererHUDManager *m = nullptr;
    HUDTree *t = nullptr;
    std::vector<GFXTexture *> aTextures;
};

// Queues

TEST_F(RendererHUDManagerTest, TreesAreQueuedOnceWithOneReferenceAndDrawFalseKeepsTheQueues)
{
    m->DrawTree(t);
    m->DrawTree(t);
    EXPECT_EQ(m->GetQueuedTreeCount(), 1u);
    // One reference belongs to the fixture and one to the queue; the second DrawTree added neither
    // an entry nor a reference.
    EXPECT_EQ(t->GetRefCount(), 2u);
    m->DrawTextA(Vector2(-1.0f, 0.0f), Vector2(0.0f, 0.2f), "fps", nullptr, 1);
    EXPECT_TRUE(m->Draw(false));
    EXPECT_EQ(m->GetQueuedTreeCount(), 1u);
    EXPECT_EQ(m->GetQueuedTextCount(), 1u);
    EXPECT_EQ(t->GetRefCount(), 2u);
    m->EmptyQueries();
    EXPECT_EQ(m->GetQueuedTextCount(), 0u);
    EXPECT_EQ(t->GetRefCount(), 1u);
    m->DrawTree(t);
    // Draw(true) empties the queue and gives back its reference, which EmptyQueries does above
    // without drawing.
    EXPECT_TRUE(m->Draw(true));
    EXPECT_EQ(m->GetQueuedTreeCount(), 0u);
    EXPECT_EQ(t->GetRefCount(), 1u);
}

TEST_F(RendererHUDManagerTest, QueuedTextIsDrawnAsShadowThreeSurfacePixelsAwayThenWhite)
{
    m->DrawTextA(Vector2(-1.0f, 0.0f), Vector2(0.0f, 0.5f), "hello", nullptr, 2);
    rec.Clear();
    m->Draw(true);
    const std::vector<Call> v = Calls({ "Draw2DText" });
    ASSERT_EQ(v.size(), 2u);
    // The vertical offset is negative because y grows upwards, so the shadow lies to the right of
    // and below the text.
    const double dx = 3.0 / kWidth, dy = -3.0 / kHeight;
    EXPECT_NEAR(v[0].N(0), -1.0 + dx, 1e-6);
    EXPECT_NEAR(v[0].N(1), dy, 1e-6);
    EXPECT_NEAR(v[0].N(3), 0.5 + dy, 1e-6);
    // Black with alpha 0xC0; the shadow comes first so that the white text covers it.
    EXPECT_EQ(v[0].U(kTextColor), 0x000000C0u);
    EXPECT_EQ(v[1].N(0), -1.0);
    EXPECT_EQ(v[1].U(kTextColor), 0xFFFFFFFFu);
    EXPECT_EQ(v[1].U(12), 2u);                                      // alignment
    EXPECT_NEAR(v[1].N(16), 0.05, 1e-6);                            // line spacing
    // 0xFFFF stands for no cursor, the same value an edit without the focus gives.
    EXPECT_EQ(v[1].U(kTextCursor), 0xFFFFu);
    EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "Draw2DBegin(0, 1)", "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(0, 0)",
                                                "RemoveAllSkinMatrices", "Draw2DText", "Draw2DText", "Draw2DEnd", "SetViewMatrix", "SetProjMatrix" }));
    EXPECT_EQ(m->GetQueuedTextCount(), 0u);
}

// An element of size 2 centred on 0 spans -1 to 1, the whole screen. The rectangle is taken as
// position plus or minus half the size: "bigger" spans -1.05 to 2.05 and covers, while "too small"
// reaches only 0.995. "origin left" is judged as -2 to 0 and so does not cover.
TEST_F(RendererHUDManagerTest, CoverageNeedsAnOpaqueFullScreenRectangle)
{
    struct Case { const char *pName; Vector2 vPos, vSize; uint8_t iOpacity, iOrigin, iShape; uint32_t iBackground; bool bCovers; };
    const Case aCases[] = {
        { "full",          { 0, 0 }, { 2, 2 }, 255, 0, 0, 0x000000FF, true },
        { "opacity 254",   { 0, 0 }, { 2, 2 }, 254, 0, 0, 0x000000FF, false },
        { "alpha 254",     { 0, 0 }, { 2, 2 }, 255, 0, 0, 0x000000FE, false },
        { "round",         { 0, 0 }, { 2, 2 }, 255, 0, 1, 0x000000FF, false },
        { "too small",     { 0, 0 }, { 1.99f, 2 }, 255, 0, 0, 0x000000FF, false },
        { "origin left",   { -1, 0 }, { 2, 2 }, 255, 1, 0, 0x000000FF, false },   // the origin is not taken into account
        { "bigger",        { 0.5f, 0 }, { 3.1f, 2.1f }, 255, 0, 0, 0x000000FF, true },
    };
    for (const Case &c : aCases)
    {
        HUDElement *e = Add(HUDElement::kComponentTypeContainer, c.vPos, c.vSize);
        e->SetOpacity(c.iOpacity);
        e->SetOrigin(c.iOrigin);
        e->SetShapeType(c.iShape);
        e->SetBackgroundColor(C(c.iBackground));
        m->DrawTree(t);
        EXPECT_EQ(m->IsEntireScreenCovered(), c.bCovers) << c.pName;
        // The queue is emptied and the element destroyed after each case, so that a covering
        // element cannot decide the result of the next one.
        m->EmptyQueries();
        t->DestroyElement(e);
    }
    // With nothing queued the answer is false.
    EXPECT_FALSE(m->IsEntireScreenCovered());
    HUDElement *e = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 2, 2 });
    e->SetBackgroundColor(C(0x000000FF));
    // This wave holds the opacity at a constant 1, yet the element no longer counts as covering:
    // having an opacity wave is enough to rule it out, whatever its value.
    e->SetWaveMod(HUDElement::kWaveOpacity, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    m->DrawTree(t);
    EXPECT_FALSE(m->IsEntireScreenCovered());
}

// Components

TEST_F(RendererHUDManagerTest, OpacityAndColourAlphasAreSquared)
{
    HUDElement *outer = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 1, 1 });
    outer->SetOpacity(128);
    // Colours with zero alpha produce no rectangle, which keeps the container out of the call
    // count while its opacity still reaches the child.
    outer->SetBackgroundColor(C(0x00000000));
    outer->SetBorderColor(C(0x00000000));
    HUDElement *inner = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 1, 1 });
    inner->SetOpacity(128);
    inner->SetBackgroundColor(C(0x112233FF));
    inner->SetBorderColor(C(0x00000080));
    ASSERT_TRUE(outer->ContainerAddChild(inner));
    DrawOne(outer);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 2u);                                        // the child's background and border only
    // The opacities of the two nested elements multiply: 128/255 times 128/255 is about 0.252, an
    // alpha byte of 64 for the child's opaque background.
    const float op = 128.0f * (128.0f / 255.0f) / 255.0f;
    EXPECT_EQ(v[0].U(kColor) & 0xFF, GFXColor::FloatToByte(op));
    EXPECT_EQ(v[0].U(kColor) >> 8, 0x112233u);
    const float ra = 128.0f / 255.0f;
    // The colour's own alpha enters squared and the combined opacity once: 0.252 times 0.252 is
    // about 0.063, a byte of 16.
    EXPECT_EQ(v[1].U(kColor) & 0xFF, GFXColor::FloatToByte(ra * ra * op));
    EXPECT_EQ(v[1].U(5), 0u);                                       // outline
    // Opaque component, background alpha 128: (128/255)^2 -> byte 64
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 1, 1 });
    e->SetBackgroundColor(C(0xFFFFFF80));
    DrawOne(e);
    EXPECT_EQ(Calls({ "Draw2DRectangle" }).at(0).U(kColor) & 0xFF, 64u);
}

TEST_F(RendererHUDManagerTest, OriginsMoveTheRectangle)
{
    struct Case { uint8_t iOrigin; float x0, y0; };
    // The origin names the point of the rectangle that sits at the element's position. With size
    // 0.4 by 0.2 at zero, origin 0 is the centre (-0.2, -0.1), 1 the left edge, 2 the right edge,
    // 3 the top, 4 the bottom, and 5 to 8 the corners. For origin 5, top left, the rectangle hangs
    // below the position, so its minimum is (0, -0.2).
    const Case aCases[] = { { 0, -0.2f, -0.1f }, { 1, 0.0f, -0.1f }, { 2, -0.4f, -0.1f }, { 3, -0.2f, -0.2f }, { 4, -0.2f, 0.0f },
                            { 5, 0.0f, -0.2f }, { 6, -0.4f, -0.2f }, { 7, 0.0f, 0.0f }, { 8, -0.4f, 0.0f } };
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 0.4f, 0.2f });
    for (const Case &c : aCases)
    {
        e->SetOrigin(c.iOrigin);
        DrawOne(e);
        const Call b = Calls({ "Draw2DRectangle" }).at(0);
        EXPECT_NEAR(b.N(0), c.x0, 1e-6) << int(c.iOrigin);
        EXPECT_NEAR(b.N(1), c.y0, 1e-6) << int(c.iOrigin);
        EXPECT_NEAR(b.N(2), c.x0 + 0.4, 1e-6) << int(c.iOrigin);
    }
}

// Child coordinates run from -1 to 1 across the container, so its right edge is at 1. "half" spans
// 0.5 to 1.5 there and loses a fraction of 0.5 on the right. "out" spans 1.5 to 2.5 and is
// dropped. On screen "out" begins at 0.75, so it is the container's clip and not the screen edge
// that removes it.
TEST_F(RendererHUDManagerTest, ClippingContainersCutTheirChildren)
{
    HUDElement *box = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 1, 1 });
    box->SetBackgroundColor(C(0));
    box->SetBorderColor(C(0));
    HUDElement *half = Add(HUDElement::kComponentTypePicture, { 1, 0 }, { 1, 0.5f });    // child space: half outside right
    HUDElement *out = Add(HUDElement::kComponentTypePicture, { 2, 0 }, { 1, 0.5f });       // wholly outside, still on screen
    half->SetBorderColor(C(0));
    out->SetBorderColor(C(0));
    box->ContainerAddChild(half);
    box->ContainerAddChild(out);
    box->ContainerSetClipChildren(true);
    DrawOne(box);
    std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 1u);
    // The rectangle is passed on whole and the cut is given as a fraction of its width, so the
    // test looks at the fraction and not at the maximum x.
    EXPECT_NEAR(v[0].N(kRight), 0.5, 1e-6);
    EXPECT_EQ(v[0].N(kLeft), 0.0);
    box->ContainerSetClipChildren(false);
    DrawOne(box);
    v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 2u);                                        // not clipped: both drawn
    EXPECT_EQ(v[0].N(kRight), 0.0);
}

TEST_F(RendererHUDManagerTest, ZeroSizeAndOffScreenDrawNothing)
{
    for (Vector2 s : { Vector2(0, 1), Vector2(1, 0) })
    {
        // A button with a text is used so that both the shape and the text have to stay away when
        // one dimension is zero.
        HUDElement *e = Add(HUDElement::kComponentTypeButton, { 0, 0 }, s);
        e->SetText("x");
        DrawOne(e);
        EXPECT_TRUE(Calls({ "Draw2DRectangle", "Draw2DText" }).empty());
    }
    // Spans 2.1 to 3.1, past the right screen edge at 1. Here the whole journal must be empty, not
    // just the drawing calls.
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 2.6f, 0 }, { 1, 1 });
    DrawOne(e);
    EXPECT_TRUE(rec.Texts().empty());
}

// The value is a byte out of 255, and the part not yet reached is cut away on one side: 64 leaves
// a fraction of 1 - 64/255, about 0.749, hidden. Type 0 cuts the right side, so its bar grows from
// the left; type 1 is the reverse, and types 2 and 3 cut the top and the bottom.
TEST_F(RendererHUDManagerTest, ProgressRaisesOneFractionByItsType)
{
    struct Case { uint8_t iType; size_t iSide; };
    for (const Case &c : { Case{ 0, kRight }, Case{ 1, kLeft }, Case{ 2, kTop }, Case{ 3, kBottom } })
    {
        HUDElement *e = Add(HUDElement::kComponentTypeProgress, { 0, 0 }, { 1, 1 });
        e->ProgressSetType(c.iType);
        e->ProgressSetValue(64);
        DrawOne(e);
        const Call b = Calls({ "Draw2DRectangle" }).at(0);
        EXPECT_NEAR(b.N(c.iSide), 1.0 - 64.0 / 255.0, 1e-6) << int(c.iType);
    }
}

TEST_F(RendererHUDManagerTest, SliderThumbFollowsTheValueAndAnEmptyRangeStartsIt)
{
    struct Case { int16_t m, M, v; double x0; };
    // width 1, height 0.5: k = 0.5, a square thumb 0.5 wide
    const Case aCases[] = { { 0, 100, 0, -0.5 }, { 0, 100, 100, 0.0 }, { 0, 100, 50, -0.25 }, { 7, 7, 7, -0.5 } };
    for (const Case &c : aCases)
    {
        HUDElement *e = Add(HUDElement::kComponentTypeSlider, { 0, 0 }, { 1, 0.5f });
        e->SliderSetRange(c.m, c.M);
        e->SliderSetValue(c.v);
        DrawOne(e);
        const std::vector<Call> v = Calls({ "Draw2DRectangle" });
        ASSERT_EQ(v.size(), 3u);                                    // background, outline, thumb (no border after)
        EXPECT_EQ(v[1].U(5), 0u);
        EXPECT_NEAR(v[2].N(0), c.x0, 1e-6) << c.v;
        EXPECT_NEAR(v[2].N(2), c.x0 + 0.5, 1e-6) << c.v;
        EXPECT_FALSE(std::isnan(v[2].N(0)));
    }
}

TEST_F(RendererHUDManagerTest, SecureEditsShowOneAsteriskPerByteAndTheCursorOnlyWithTheFocus)
{
    struct Case { const char *pText; const char *pShown; };
    // The second text is one character of two UTF-8 bytes and shows two asterisks, because the
    // count goes by bytes.
    for (const Case &c : { Case{ "abc", "***" }, Case{ "\xC3\xA9", "**" } })
    {
        HUDElement *e = Add(HUDElement::kComponentTypeEdit, { 0, 0 }, { 1, 0.2f });
        e->EditSetText(c.pText);
        e->EditSetSecure(true);
        e->EditSetCursorPos(1);
        DrawOne(e);
        std::vector<Call> v = Calls({ "Draw2DText" });
        ASSERT_EQ(v.size(), 1u);                                    // no shadow: the default shadow colour is transparent
        EXPECT_EQ(v[0].aArgs[5], std::string("\"") + c.pShown + "\"");
        EXPECT_EQ(v[0].U(kTextCursor), 0xFFFFu);
        // The element is made focusable and active before it is given the focus, and the ASSERT
        // makes sure the focus was accepted before the cursor is checked.
        e->SetFocusable(true);
        e->SetActive(true);
        ASSERT_TRUE(t->SetFocusedElement(e));
        DrawOne(e);
        v = Calls({ "Draw2DText" });
        EXPECT_EQ(v.at(0).U(kTextCursor), 1u);
        // The alpha is shifted out because it changes with the blink timer; only the white of the
        // cursor is fixed.
        EXPECT_EQ(v[0].U(kTextCursorColor) >> 8, 0xFFFFFFu);
    }
}

// A label without a font draws no text, while a button without one still does. The opaque shadow
// colour set on the tree adds a second text call in front of the button's own.
TEST_F(RendererHUDManagerTest, LabelsNeedAFontAndShadowsComeFirst)
{
    HUDElement *e = Add(HUDElement::kComponentTypeLabel, { 0, 0 }, { 1, 0.2f });
    e->SetText("no font");
    DrawOne(e);
    EXPECT_TRUE(Calls({ "Draw2DText" }).empty());
    HUDElement *b = Add(HUDElement::kComponentTypeButton, { 0, 0 }, { 1, 0.2f });
    b->SetText("ok");
    t->SetDefaultTextShadowColor(C(0x000000FF));
    DrawOne(b);
    const std::vector<Call> v = Calls({ "Draw2DText" });
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].U(kTextColor), 0x000000FFu);
    EXPECT_EQ(v[1].U(kTextColor), 0xFFFFFFFFu);
    // The range 0 to 0xFFFF stands for the whole text.
    EXPECT_EQ(v[1].U(kTextRangeMin), 0u);
    EXPECT_EQ(v[1].U(kTextRangeMax), 0xFFFFu);
    b->SetShapeType(3);                                             // no shape: text only
    DrawOne(b);
    EXPECT_TRUE(Calls({ "Draw2DRectangle", "Draw2DRoundRectangle", "Draw2DEllipsoid" }).empty());
    EXPECT_EQ(Calls({ "Draw2DText" }).size(), 2u);
}

TEST_F(RendererHUDManagerTest, SnappedRectanglesLieOnPixelCentresOfEdges)
{
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 0.013f, 0.021f }, { 0.5f, 0.5f });
    e->SetAdjustedToNearestPixels(true);
    DrawOne(e);
    const Call b = Calls({ "Draw2DRectangle" }).at(0);
    const Vector2 P = Device()->GetViewportPixelSize();
    for (size_t i = 0; i < 4; ++i)
    {
        const double p = (i % 2 == 0) ? P.x : P.y;
        // Solves edge = (n + 0.5) * 2p for n, where p is the viewport pixel size on that axis. A
        // snapped edge gives a whole n: with p = 0.001 the valid edges are 0.001, 0.003, 0.005 and
        // so on. The tolerance is a thousandth of such a step.
        const double q = b.N(i) / (2.0 * p) - 0.5;
        EXPECT_NEAR(q, std::round(q), 1e-3) << i;
    }
}

// Lists

class RendererHUDListTest : public RendererHUDManagerTest
{
protected:
    // Builds a list spanning -0.5 to 0.5 both ways, with room for four rows of 0.25. Its own
    // background and border are transparent, so without scroll bar images the rectangles are the
    // track, two arrows and the thumb at 0 to 3, and the rows start at 4. The four colours are, in
    // order, odd rows, even rows, selected rows and selected text.
    HUDElement *List( uint32_t n )
    {
        HUDElement *e = Add(HUDElement::kComponentTypeList, { 0, 0 }, { 1, 1 });
        e->SetBackgroundColor(C(0));
        e->SetBorderColor(C(0));
        e->ListSetVScrollBarWidth(0.1f);
        e->ListSetVScrollBarArrowsHeight(0.1f);
        e->ListSetItemsHeight(0.25f);
        e->ListSetItemsColors(C(0x111111FF), C(0x222222FF), C(0x333333FF), C(0x444444FF));
        for (uint32_t i = 0; i < n; ++i) e->ListAddItem(String(int(i)));
        return e;
    }
};

TEST_F(RendererHUDListTest, EmptyListDrawsTheScrollBarOnly)
{
    HUDElement *e = List(0);
    DrawOne(e);
    const std::vector<Call> v = Calls({ "Draw2DRectangle", "Draw2DText" });
    ASSERT_EQ(v.size(), 4u);                                        // track, two arrows, thumb
    // The track lies between the two arrows of 0.1, from -0.4 to 0.4, and its left edge is 0.5
    // minus the bar's width of 0.1.
    EXPECT_NEAR(v[0].N(1), -0.5 + 0.1, 1e-6);
    EXPECT_NEAR(v[0].N(3), 0.5 - 0.1, 1e-6);
    EXPECT_NEAR(v[0].N(0), 0.4, 1e-6);
}

TEST_F(RendererHUDListTest, TrackSegmentsFollowTheEndImages)
{
    HUDElement *e = List(0);
    e->ListSetScrollBarImage(HUDElement::kScrollBackgroundTop, NewTexture());
    e->ListSetScrollBarImage(HUDElement::kScrollBackgroundBottom, NewTexture());
    DrawOne(e);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_GE(v.size(), 3u);
    // Heights measured from the list's bottom, in drawing order: middle, top end, bottom end. The
    // arrows take 0 to 0.1 and 0.9 to 1, the two end pieces take the next 0.1 inwards, and the
    // middle fills 0.2 to 0.8.
    const double aExpected[3][2] = { { 0.2, 0.8 }, { 0.8, 0.9 }, { 0.1, 0.2 } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(v[i].N(1) + 0.5, aExpected[i][0], 1e-6) << i;
        EXPECT_NEAR(v[i].N(3) + 0.5, aExpected[i][1], 1e-6) << i;
    }
}

TEST_F(RendererHUDListTest, RowsAlternateColoursAndSelectedRowsUseTheirOwn)
{
    HUDElement *e = List(3);
    e->ListSelectItemAt(2, true);
    DrawOne(e);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 4u + 3u);
    EXPECT_EQ(v[4].U(kColor), 0x222222FFu);                         // item 0: even
    EXPECT_EQ(v[5].U(kColor), 0x111111FFu);                         // item 1: odd
    // Item 2 is an even row, so seeing 0x333333 and not 0x222222 shows that selection wins over
    // the alternating colours.
    EXPECT_EQ(v[6].U(kColor), 0x333333FFu);                         // selected
    EXPECT_NEAR(v[4].N(3), 0.5, 1e-6);
    EXPECT_NEAR(v[4].N(1), 0.25, 1e-6);
    const std::vector<Call> tx = Calls({ "Draw2DText" });
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[2].U(kTextColor), 0x444444FFu);
    EXPECT_EQ(tx[0].U(kTextColor), 0xFFFFFFFFu);
}

TEST_F(RendererHUDListTest, HalfScrolledFirstRowIsCutAndEveryRowMovesUp)
{
    HUDElement *e = List(8);                                        // H = 2, R = 0.5
    // Eight rows of 0.25 make a content height of 2, and the scroll position is a fraction of it:
    // 0.0625 * 2 = 0.125, half a row.
    e->ListSetVScrollPos(0.0625f);                                  // one half row hidden: c = 0.125
    DrawOne(e);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_GE(v.size(), 5u);
    EXPECT_NEAR(v[4].N(kTop), 0.5, 1e-5);
    // The first row keeps its full height and sticks out 0.125 above the list; its top fraction of
    // 0.5 hides that part.
    EXPECT_NEAR(v[4].N(3), 0.5 + 0.125, 1e-5);
    EXPECT_NEAR(v[5].N(kTop), 0.0, 1e-6);
}

// Both items also have a text, but a cell shows a single kind of content: the child in item 0, the
// icon in item 1. The rectangles after the scroll bar are row 0, its child, row 1 and its icon, at
// 4 to 7.
TEST_F(RendererHUDListTest, CellsShowAChildBeforeAnIconBeforeAText)
{
    HUDElement *e = List(2);
    HUDElement *c = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 2, 2 });
    c->SetBackgroundColor(C(0xABCDEFFF));
    c->SetBorderColor(C(0));
    ASSERT_TRUE(e->ListSetItemChildAt(0, 0, c));
    GFXTexture *pIcon = NewTexture();
    ASSERT_TRUE(e->ListSetItemIconAt(1, 0, pIcon));
    DrawOne(e);
    EXPECT_TRUE(Calls({ "Draw2DText" }).empty());
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 4u + 2u + 2u);
    EXPECT_EQ(v[5].U(kColor), 0xABCDEFFFu);                         // the child after its row
    EXPECT_EQ(v[7].U(kColor), 0x808080FFu);                         // the icon, square
    // The width is the row height times the inverse aspect, which makes the icon square on screen.
    EXPECT_NEAR(v[7].N(2) - v[7].N(0), 0.25 * m->GetAspectInv(), 1e-6);
}

TEST_F(RendererHUDListTest, ACellChildMovedAwayAndDestroyedIsNotDrawn)
{
    HUDElement *e = List(2);
    HUDElement *c = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 2, 2 });
    HUDElement *o = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 1, 1 });
    c->SetBackgroundColor(C(0xABCDEFFF));
    ASSERT_TRUE(e->ListSetItemChildAt(0, 0, c));
    // Adding the child to another container has to clear the list's cell as well; otherwise the
    // cell would still point to the element after it is destroyed on the next line.
    ASSERT_TRUE(o->ContainerAddChild(c));                           // leaves the list and its cell
    t->DestroyElement(c);
    DrawOne(e);                                                     // reads no freed component
    for (const Call &v : Calls({ "Draw2DRectangle" })) EXPECT_NE(v.U(kColor), 0xABCDEFFFu);
    EXPECT_EQ(Calls({ "Draw2DText" }).size(), 2u);                  // both rows show their texts again
}

TEST_F(RendererHUDListTest, HalfOpacityHalvesEveryListAlphaOnce)
{
    HUDElement *e = List(1);
    rec.Clear();
    // Calls the manager directly because DrawOne fixes the opacity at 1. An opacity of 0.5 turns
    // alpha 255 into 127 (0x7F); applied twice it would give 63 (0x3F).
    m->DrawTreeElement(e, Vector2(0, 0), Vector2(1, 1), 0.5f, nullptr, 0, 0, 0, 0);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].U(kColor), 0x0000007Fu);                         // track: alpha 255 -> 127, not squared
    EXPECT_EQ(v[4].U(kColor), 0x2222227Fu);                         // even row
    EXPECT_EQ(Calls({ "Draw2DText" }).at(0).U(kTextColor), 0xFFFFFF7Fu);
}

// Offscreen outputs

TEST_F(RendererHUDManagerTest, OffscreenOutputsDrawDirectlyOrAreCopied)
{
    GFXRenderMap *pMap = static_cast<GFXRenderMap *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeRenderMap, "hudmap"));
    ASSERT_NE(pMap, nullptr);
    pMap->SetDesiredWidth(64);
    pMap->SetDesiredHeight(64);
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 1, 1 });
    // Giving an element an offscreen output takes it out of the top-level elements, so it is drawn
    // into the named map and no longer with the tree.
    ASSERT_TRUE(t->SetElementOffscreenOutput(e, "hudmap"));
    EXPECT_EQ(t->GetTopLevelElementCount(), 0u);
    ASSERT_EQ(t->GetOffscreenOutputCount(), 1u);
    m->DrawTree(t);
    // The capabilities and the viewport are changed on shared objects for the cases below, so both
    // are put back after the loop.
    GFXDevice::Caps &oCaps = const_cast<GFXDevice::Caps &>(*Device()->GetCaps());
    oCaps.bFramebufferObjects = true;
    oCaps.bDirect3DImageConvention = true;
    pTarget->GetViewport()->Set(0.25f, 0.25f, 0.5f, 0.5f);
    // The three numbers are the recorder's answers to EnableRenderToTexture, BeginScene and
    // Draw2DBegin. If the first fails, the image is drawn anyway and copied to the texture at the
    // end. If one of the others fails, nothing is drawn and just the steps already opened are
    // closed again: a failed BeginScene is followed by no EndScene.
    struct Case { int iEnable, iBegin, iBegin2D; Names aExpected; } aCases[] = {
        { 1, 1, 1, { "EnableRenderToTexture", "BeginScene(0, 0, 0)", "Draw2DBegin(1, 1)", "EnableVerticalFlip(1)", "Clear",
                     "Draw2DRectangle", "Draw2DRectangle", "EnableVerticalFlip(0)", "Draw2DEnd()", "EndScene()", "DisableRenderToTexture()" } },
        { 0, 1, 1, { "EnableRenderToTexture", "BeginScene(0, 0, 0)", "Draw2DBegin(1, 1)", "EnableVerticalFlip(1)", "Clear",
                     "Draw2DRectangle", "Draw2DRectangle", "EnableVerticalFlip(0)", "Draw2DEnd()", "EndScene()", "CopyToTexture" } },
        { 1, 1, 0, { "EnableRenderToTexture", "BeginScene(0, 0, 0)", "Draw2DBegin(1, 1)", "EndScene()", "DisableRenderToTexture()" } },
        { 1, 0, 1, { "EnableRenderToTexture", "BeginScene(0, 0, 0)", "DisableRenderToTexture()" } },
    };
    for (const Case &c : aCases)
    {
        rec.Clear();
        // All three answers are set anew for each case, so none is carried over from the case
        // before.
        rec.oAnswers["EnableRenderToTexture"] = { c.iEnable };
        rec.oAnswers["BeginScene"] = { c.iBegin };
        rec.oAnswers["Draw2DBegin"] = { c.iBegin2D };
        // The result is true even when a step inside fails.
        EXPECT_TRUE(m->DrawOffscreenOutputs());
        const Names v = Journal::Only(rec.Texts(), { "BeginScene", "EndScene", "EnableVerticalFlip", "CopyToTexture", "Clear", "Draw2DBegin",
                                                     "Draw2DEnd", "Draw2DRectangle", "EnableRenderToTexture", "DisableRenderToTexture" });
        // An expected entry without a bracket is compared by call name alone, one with a bracket
        // by the full line. This leaves the arguments of calls such as Clear and Draw2DRectangle
        // out of the comparison.
        std::vector<std::string> aNames;
        for (size_t i = 0; i < v.size(); ++i)
            aNames.push_back(c.aExpected.size() > i && c.aExpected[i].find('(') == std::string::npos ? Journal::NameOf(v[i]) : v[i]);
        EXPECT_EQ(aNames, c.aExpected) << c.iEnable << c.iBegin << c.iBegin2D << "\n" << Journal::Listing(v);
        EXPECT_EQ(pTarget->GetViewport()->fX, 0.0f);                // x and y stay 0
        EXPECT_EQ(pTarget->GetViewport()->fWidth, 0.5f);            // width and height restored
    }
    oCaps.bFramebufferObjects = false;
    oCaps.bDirect3DImageConvention = false;
    pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(t->SetElementOffscreenOutput(e, ""));
    EXPECT_EQ(t->GetOffscreenOutputCount(), 0u);
    EXPECT_EQ(t->GetTopLevelElementCount(), 1u);
    pMap->Release();
}

TEST_F(RendererHUDManagerTest, OpacityWaveAndBlinkingCursor)
{
    HUDElement *e = Add(HUDElement::kComponentTypePicture, { 0, 0 }, { 1, 1 });
    e->SetWaveMod(HUDElement::kWaveOpacity, 0, 0.0f, 0.0f, 0.0f, 0.0f);             // constant 0: hidden
    DrawOne(e);
    EXPECT_TRUE(rec.Texts().empty());
    e->SetWaveMod(HUDElement::kWaveOpacity, 0, 0.5f, 0.0f, 0.0f, 0.0f);
    DrawOne(e);
    const Call b = Calls({ "Draw2DRectangle" }).at(0);
    // 0xCC is the alpha of the default background, 0.8. It enters squared and the wave's 0.5 once:
    // 0.64 * 0.5 = 0.32.
    const float ba = 0xCC / 255.0f;
    EXPECT_EQ(b.U(kColor) & 0xFF, GFXColor::FloatToByte(ba * ba * 0.5f));

    // The cursor colour fades with the blink timer: alpha sin(2 pi t) of the foreground's, clamped
    HUDElement *ed = Add(HUDElement::kComponentTypeEdit, { 0, 0 }, { 1, 0.2f });
    ed->SetActive(true);
    ed->SetFocusable(true);
    t->SetFocusedElement(ed);
    m->GetBlinkTimer().Reset();
    DrawOne(ed);
    const float fT = m->GetBlinkTimer().GetElapsed();
    // The clamp hides the cursor during the negative half of the sine: at t = 0.25 it is fully
    // visible, at t = 0.75 the sine is -1 and the alpha 0.
    const float fExpected = Math::Clamp(std::sin(6.2831853f * fT), 0.0f, 1.0f);
    EXPECT_EQ(Calls({ "Draw2DText" }).at(0).U(kTextCursorColor) & 0xFF, GFXColor::FloatToByte(fExpected)) << fT;
}

TEST_F(RendererHUDManagerTest, SteadyFramesAllocateNothing)
{
    HUDElement *box = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 1, 1 });
    box->ContainerSetClipChildren(true);
    const uint8_t aTypes[] = { 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15 };
    for (uint8_t iType : aTypes)
    {
        HUDElement *e = Add(iType, { 0, 0 }, { 0.5f, 0.5f });
        e->SetText("text");
        // A secure edit shows asterisks in place of its text, and that replacement must not
        // allocate during a frame either.
        if (iType == HUDElement::kComponentTypeEdit) e->EditSetSecure(true);
        if (iType == HUDElement::kComponentTypeList) { e->ListAddItem("a"); e->ListAddItem("b"); }
        box->ContainerAddChild(e);
    }
    m->DrawTree(t);
    m->Draw(true);                                                  // warm-up: the queues' storage
    // Counted after the first frame, so the growth of the queues is left out and the 50 frames
    // that follow have to reuse that storage.
    const uint32_t iCount = Memory::GetAllocCount();
    for (int i = 0; i < 50; ++i)
    {
        m->DrawTree(t);
        m->Draw(true);
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    // Back to the fixture's own reference, so each queued frame gave back the one it took.
    EXPECT_EQ(t->GetRefCount(), 1u);
}

TEST_F(RendererHUDManagerTest, ChecksDrawASquareIconBeforeTheirTextAndMapsTheirTexture)
{
    HUDElement *e = Add(HUDElement::kComponentTypeCheck, { 0, 0 }, { 1, 0.2f });
    GFXTexture *pOn = NewTexture(), *pOff = NewTexture();
    e->CheckSetCheckedIcon(pOn);
    e->CheckSetUncheckedIcon(pOff);
    e->SetText("on");
    // With this shape the background and border become ellipsoids, so the one remaining rectangle
    // must be the icon.
    e->SetShapeType(HUDElement::kShapeTypeEllipsoid);               // the icon is a rectangle whatever the shape
    struct Case { bool bChecked; GFXTexture *pIcon; };
    for (const Case &c : { Case{ true, pOn }, Case{ false, pOff } })
    {
        e->CheckSetChecked(c.bChecked);
        DrawOne(e);
        const std::vector<Call> v = Calls({ "Draw2DRectangle" });
        ASSERT_EQ(v.size(), 1u);
        char aPointer[32];
        // The journal writes a pointer as @ followed by its %p form. That form depends on the
        // platform, so the expected string is made with the same format and not written by hand.
        std::snprintf(aPointer, sizeof(aPointer), "@%p", static_cast<void *>(c.pIcon));
        EXPECT_EQ(v[0].aArgs[kTexture], aPointer);
        EXPECT_EQ(v[0].U(kColor), 0x808080FFu);
        EXPECT_NEAR(v[0].N(2) - v[0].N(0), 0.2 * m->GetAspectInv(), 1e-6);
        const Call tx = Calls({ "Draw2DText" }).at(0);
        EXPECT_NEAR(tx.N(0), v[0].N(2), 1e-6);                      // the text starts after the icon
        EXPECT_EQ(Calls({ "Draw2DEllipsoid" }).size(), 2u);         // background and border
    }
    HUDElement *p = Add(HUDElement::kComponentTypePixelMap, { 0, 0 }, { 1, 1 });
    // No texture has been set, yet the content rectangle is still drawn, in plain white between
    // background and border.
    DrawOne(p);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 3u);                                        // background, content (untextured), border
    EXPECT_EQ(v[1].U(kColor), 0xFFFFFFFFu);
}

// The thumb is the track height of 0.8 divided by the content height of 10, so 0.08. Two caps of
// 0.1 do not fit, so each gets half, 0.04, and they meet in the middle with no room for a middle
// piece.
TEST_F(RendererHUDListTest, ShortThumbGetsHalfHeightCapsAndNoMiddle)
{
    HUDElement *e = List(40);                                       // H = 10: thumb 0.8 / 10 = 0.08 high, arrows 0.1
    e->ListSetScrollBarImage(HUDElement::kScrollForegroundTop, NewTexture());
    e->ListSetScrollBarImage(HUDElement::kScrollForegroundBottom, NewTexture());
    DrawOne(e);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_GE(v.size(), 5u);
    // track, two arrows, then the two caps (top, bottom), each half the thumb
    EXPECT_NEAR(v[3].N(3) - v[3].N(1), 0.04, 1e-5);
    EXPECT_NEAR(v[4].N(3) - v[4].N(1), 0.04, 1e-5);
    EXPECT_NEAR(v[3].N(1), v[4].N(3), 1e-6);
}

TEST_F(RendererHUDListTest, ListPartsIgnoreTheClipTheListReceives)
{
    HUDElement *box = Add(HUDElement::kComponentTypeContainer, { 0, 0 }, { 1, 1 });
    // The container's transparent colours keep it out of the journal, so the six rectangles are
    // the four scroll bar parts and the two rows.
    box->SetBackgroundColor(C(0));
    box->SetBorderColor(C(0));
    box->ContainerSetClipChildren(true);
    HUDElement *e = List(2);
    e->SetPosition(Vector2(0.5f, 0.0f));                            // the list's right half lies outside the box
    box->ContainerAddChild(e);
    DrawOne(box);
    const std::vector<Call> v = Calls({ "Draw2DRectangle" });
    ASSERT_EQ(v.size(), 4u + 2u);
    for (const Call &c : v) EXPECT_EQ(c.N(kRight), 0.0);
}
