/*
 * Collects texts and HUD trees for a frame and draws them through the renderer's 2D device calls.
 * DrawTextA and DrawTree fill two queues that hold references, which Draw with bRelease set, or
 * EmptyQueries, gives back. DrawOffscreenOutputs reads the same tree queue, so it has to run
 * before the queue is emptied. Both draws walk elements through DrawTreeElement, which computes
 * one Frame per element, paints background, content and border, and calls itself for container
 * children; DrawList calls it again for elements placed in cells. Screen coordinates run from -1
 * to 1 with y upwards, and Draw sets the aspect ratio and shadow offset that the element code
 * reads.
 */
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Opacities below this count as invisible and are skipped; the list also uses it to drop a thumb
// middle of no height.
constexpr float kEpsilon = 1e-6f;

// Builds a colour from one 32-bit value with red in the highest byte and alpha in the lowest, so
// 0x808080FF is an opaque mid grey and 0 is transparent black.
GFXColor Packed( uint32_t v )
{
    GFXColor c;
    c.SetR8G8B8A8(v);
    return c;
}

// The colour with its alpha multiplied by itself and by the opacity (component colours)
GFXColor Squared( GFXColor c, float fOpacity )
{
    // An alpha of 0.5 at full opacity comes out as 0.25, and at opacity 0.5 as 0.125. Only the
    // colour's own alpha is squared; the opacity counts once.
    const float a = c.GetAF();
    c.SetAF(a * a * fOpacity);
    return c;
}

} // namespace

// One component's computed frame: rectangle, clip fractions and colours
struct RendererHUDManager::Frame
{
    // Product of the element's own opacity, its ancestors' opacities and its wave modifier. The
    // colours below already contain it, so it must not be multiplied into them again.
    float       fOpacity        = 0.0f;
    // The corners may have been snapped to pixels, while the centre, width and height keep their
    // values from before snapping. The slider thumb and the list layout are built from the
    // unsnapped values.
    Vector2     vMin, vMax, vCentre;
    float       fWidth          = 0.0f;
    float       fHeight         = 0.0f;
    // Share of the component that is hidden at each side, from 0 to 1. A first value of 0.25 cuts
    // away the left quarter.
    float       aFractions[4]   = { };                              // left, right, top, bottom
    GFXColor    oForeground, oBackground, oBorder, oShadow;
    bool        bShadow         = false;
    GFXFont    *pFont           = nullptr;                          // the component's, else the tree's default
};

// Gives null while no renderer is set. Draw, DrawTreeOffscreenOutputs and DrawTreeElement test for
// that; the drawing helpers below them do not, and rely on being reached through DrawTreeElement.
GFXDevice *RendererHUDManager::Device( ) const
{
    return pRenderer ? pRenderer->GetDevice() : nullptr;
}

// Queues

void RendererHUDManager::DrawTextA( const Vector2 &vMin, const Vector2 &vMax, const char *pText, GFXFont *pFont, uint8_t iAlignment )
{
    DrawTextQuery q;
    // A null text is stored as an empty one, so the draw needs no test for it.
    q.sText = String(pText ? pText : "");
    q.vMin = vMin;
    q.vMax = vMax;
    q.iAlignment = iAlignment;
    // A query that could not be stored leaves here, before AddRef, so no font reference is held
    // without a queue entry to release it. The font is written into the stored entry, and the
    // queue then owns one reference until the draw or EmptyQueries drops it.
    if (aTexts.Add(q) == Array<DrawTextQuery, 0>::kInvalidIndex) return;
    aTexts[aTexts.GetCount() - 1].pFont = pFont;
    if (pFont) pFont->AddRef();
}

// Queues a tree and takes one reference on it. A tree that is already queued is ignored, so asking
// twice in a frame draws it once and leaves one reference to release. A failed add takes no
// reference.
void RendererHUDManager::DrawTree( HUDTree *pTree )
{
    if (pTree == nullptr || aTrees.Contains(pTree)) return;
    if (aTrees.Add(pTree) != Array<HUDTree *, 0>::kInvalidIndex) pTree->AddRef();
}

// Drops both queues without drawing. References go back first, because clearing the arrays
// afterwards loses the pointers. Entries must not be null here; Draw meets this by emptying the
// arrays whenever it has nulled tree entries.
void RendererHUDManager::EmptyQueries( )
{
    for (uint32_t i = 0; i < aTexts.GetCount(); ++i)
    {
        if (aTexts[i].pFont) aTexts[i].pFont->Release();
        aTexts[i].pFont = nullptr;
    }
    for (uint32_t i = 0; i < aTrees.GetCount(); ++i) aTrees[i]->Release();
    aTexts.RemoveAll(false);                                        // storage kept: no allocation per frame
    aTrees.RemoveAll(false);
}

// Coverage

bool RendererHUDManager::IsEntireScreenCovered( ) const
{
    // Looks for one top-level element that hides everything behind it. Several elements that cover
    // the screen only together do not count, and neither do children inside containers.
    for (uint32_t t = 0; t < aTrees.GetCount(); ++t)
    {
        const HUDTree *pTree = aTrees[t];
        for (uint32_t i = 0; i < pTree->GetTopLevelElementCount(); ++i)
        {
            const HUDElement *p = pTree->GetTopLevelElementAt(i);
            // The lowest byte of the packed colour is its alpha, so both the element's opacity and
            // its background must be at full value. Other shapes are refused because round corners
            // or an ellipse leave parts of the screen open.
            if (!p->IsVisible() || p->GetShapeType() != HUDElement::kShapeTypeRectangle || p->GetOpacity() != 255
             || (p->GetBackgroundColor().GetR8G8B8A8() & 0xFF) != 0xFF) continue;
            if (p->GetBackgroundImage() && p->GetBackgroundImage()->HasAlphaChannel()) continue;
            // A wave changes the opacity with time, and an aspect-invariant element is drawn with
            // a width other than the one GetSize reports, so neither can be judged from the stored
            // values.
            if (p->GetOpacityWaveMod() || p->IsAspectInvariant()) continue;
            const Vector2 &s = p->GetSize(), &c = p->GetPosition();
            // The screen is 2 units wide and high, and the small margin absorbs rounding. A size
            // of 2 by 2 at position 0, 0 spans -1 to 1 and passes; the same size at x = 0.1 starts
            // at -0.9 and fails the next test.
            if (s.x < 1.999f || s.y < 1.999f) continue;
            if (c.x - s.x * 0.5f <= -0.999f && c.x + s.x * 0.5f >= 0.999f && c.y - s.y * 0.5f <= -0.999f && c.y + s.y * 0.5f >= 0.999f)
                return true;
        }
    }
    return false;
}

// Main draw

bool RendererHUDManager::Draw( bool bRelease )
{
    // Without a device the method returns before touching the queues, so entries and their
    // references stay as they are, even with bRelease set.
    GFXDevice *pDevice = Device();
    if (pDevice == nullptr) return true;

    // One pixel is 2 / width in screen units, so 3 / width is 1.5 pixels: 0.0015625 on a surface
    // 1920 wide. The negative y moves the shadow down. DrawText and the edit field use this offset
    // too, so it is set before any element is drawn.
    vShadowOffset = Vector2( 3.0f * Math::InvIfNotNull(float(pDevice->GetCurrentRenderingSurfaceWidth())),
                            -3.0f * Math::InvIfNotNull(float(pDevice->GetCurrentRenderingSurfaceHeight())));
    // Kept so that the caller's view and projection can be put back at the end, whatever the 2D
    // drawing does to them.
    Matrix44 mView, mViewInv, mProj;
    pDevice->GetViewMatrix(&mView);
    pDevice->GetViewMatrixInv(&mViewInv);
    pDevice->GetProjMatrix(&mProj);

    const float fStretch = pDevice->GetDisplayHorizontalStretchFactor();
    if (GFXRenderTarget *pTarget = pDevice->GetDefaultRenderTarget())
    {
        const GFXViewport *v = pTarget->GetViewport();
        // The viewport is stored as fractions of the target, so these are its pixel sizes. For a
        // full 1920 by 1080 viewport and a stretch of 1, the aspect becomes 1.778 and its inverse
        // 0.5625. A quarter turn swaps the sides. Without a default target the values of an
        // earlier call stay in use.
        const float w = v->fWidth * float(pTarget->GetWidth()), h = v->fHeight * float(pTarget->GetHeight());
        const int16_t r = pDevice->GetViewportRotation();
        fAspect = (r == 90 || r == -90) ? h * Math::InvIfNotNull(w) * fStretch : w * Math::InvIfNotNull(h) * fStretch;
        fAspectInv = Math::InvIfNotNull(fAspect);
    }

    if (pDevice->Draw2DBegin(false, fTextScale / fStretch))
    {
        pDevice->SetColorBufferAcces(true, true, true, true);
        pDevice->SetDepthBufferAcces(false, false);
        pDevice->RemoveAllSkinMatrices();

        const GFXColor oShadow = Packed(0x000000C0), oWhite = Packed(0xFFFFFFFF);
        for (uint32_t i = 0; i < aTexts.GetCount(); ++i)
        {
            DrawTextQuery &q = aTexts[i];
            // The first pass draws the shifted shadow, black at alpha 0xC0 or about 75 percent,
            // and the second lays the white text over it. Swapping the passes would put the shadow
            // on top of the text.
            for (int iPass = 0; iPass < 2; ++iPass)
            {
                const Vector2 d = iPass == 0 ? vShadowOffset : Vector2(0.0f, 0.0f);
                pDevice->Draw2DText(q.vMin + d, q.vMax + d, 0.0f, q.sText.GetSafeBuffer(), false, false, q.pFont,
                                    iPass == 0 ? oShadow : oWhite, 0, 1.0f, q.iAlignment, 0, false, 0.0f, 0.05f,
                                    0xFFFF, oWhite, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, true, false, nullptr);
            }
            // The pointer is cleared along with the release, so the sweep after the drawing does
            // not release the same font a second time.
            if (bRelease && q.pFont) { q.pFont->Release(); q.pFont = nullptr; }
        }
        for (uint32_t t = 0; t < aTrees.GetCount(); ++t)
        {
            HUDTree *pTree = aTrees[t];
            for (uint32_t i = 0; i < pTree->GetTopLevelElementCount(); ++i)
            {
                HUDElement *p = pTree->GetTopLevelElementAt(i);
                if (p->IsVisible() && p->GetOpacity() != 0)
                    DrawTreeElement(p, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
            }
            // The null marks this entry as released for the sweep below. The array itself cannot
            // be emptied yet, because the loop is still walking it.
            if (bRelease) { pTree->Release(); aTrees[t] = nullptr; }
        }
        pDevice->Draw2DEnd();
    }
    // When Draw2DBegin fails, none of the entries were released in the loops above, so the sweep
    // gives back all references. After a successful pass it finds nulls and merely empties the
    // arrays. With bRelease false the queues stay filled and can be drawn again.
    if (bRelease)
    {
        for (uint32_t t = 0; t < aTrees.GetCount(); ++t) if (aTrees[t]) aTrees[t]->Release();  // after a failed begin
        for (uint32_t i = 0; i < aTexts.GetCount(); ++i) if (aTexts[i].pFont) aTexts[i].pFont->Release();
        aTexts.RemoveAll(false);
        aTrees.RemoveAll(false);
    }
    pDevice->SetViewMatrix(&mView, &mViewInv);
    pDevice->SetProjMatrix(&mProj);
    return true;
}

// Offscreen outputs

bool RendererHUDManager::DrawOffscreenOutputs( )
{
    // Holds no references of its own and leaves the queue as it was, so the same trees are still
    // there for the main draw.
    for (uint32_t t = 0; t < aTrees.GetCount(); ++t) DrawTreeOffscreenOutputs(aTrees[t]);
    return true;
}

// Renders the elements assigned to a tree's outputs into the textures of their render maps. Where
// framebuffer objects work, it draws straight into the texture; otherwise it draws into the
// default target and copies the result over. Without a default target there is nothing to do,
// because both ways use its viewport.
void RendererHUDManager::DrawTreeOffscreenOutputs( HUDTree *pTree )
{
    GFXDevice *pDevice = Device();
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetDefaultRenderTarget() : nullptr;
    if (pTree == nullptr || pTarget == nullptr) return;
    for (uint32_t o = 0; o < pTree->GetOffscreenOutputCount(); ++o)
    {
        HUDOutput *pOutput = pTree->GetOffscreenOutputAt(o);
        GFXRenderMap *pMap = pOutput->GetRenderMap();
        if (pMap == nullptr || pMap->GetColorTexture() == nullptr) continue;
        const uint16_t iTargetWidth = pTarget->GetWidth(), iTargetHeight = pTarget->GetHeight();

        bool bDirect = false;
        // The direct way needs both a colour and a depth texture as well as a successful switch of
        // target. If any of these is missing, the map is sized again, this time against the
        // default target, which the fallback draws into.
        if (pDevice->GetCaps()->bFramebufferObjects)
        {
            pMap->AdjustSizeToFrameBuffer(pMap->GetDesiredWidth(), pMap->GetDesiredHeight());
            bDirect = pMap->GetColorTexture() && pMap->GetDepthTexture() && pDevice->EnableRenderToTexture(pMap->GetRenderToTextureObject());
        }
        if (!bDirect) pMap->AdjustSizeToFrameBuffer(iTargetWidth, iTargetHeight);
        GFXTexture *pColor = pMap->GetColorTexture();
        // The texture is fetched again because the size adjustment may have changed it. Leaving
        // the loop here must first undo the switch of target, or later drawing would still go to
        // the map.
        if (pColor == nullptr) { if (bDirect) pDevice->DisableRenderToTexture(); continue; }

        GFXViewport *v = pTarget->GetViewport();
        const float fSavedWidth = v->fWidth, fSavedHeight = v->fHeight;
        // A directly bound texture is filled entirely. In the fallback the viewport covers just
        // the part of the target that matches the texture: a 512 wide texture on a 1024 wide
        // target gives 0.5. Larger textures are capped at 1, since the viewport cannot exceed the
        // target.
        if (bDirect) v->Set(0.0f, 0.0f, 1.0f, 1.0f);
        else
        {
            const float w = float(pColor->GetWidth()) * Math::InvIfNotNull(float(iTargetWidth));
            const float h = float(pColor->GetHeight()) * Math::InvIfNotNull(float(iTargetHeight));
            v->Set(0.0f, 0.0f, w < 1.0f ? w : 1.0f, h < 1.0f ? h : 1.0f);
        }

        if (pDevice->BeginScene(false, false, false))               // false too when a scene is open
        {
            if (pDevice->Draw2DBegin(true, 1.0f))
            {
                pDevice->SetColorBufferAcces(true, true, true, true);
                pDevice->SetDepthBufferAcces(false, false);
                // Turns the picture over where textures follow the Direct3D row order. The flip is
                // switched off again after the elements, so that it does not reach later drawing.
                pDevice->EnableVerticalFlip(pDevice->GetCaps()->bDirect3DImageConvention);
                *pDevice->GetClearColor() = Packed(0);
                pDevice->SetupViewport(1.0f);
                // Clears to transparent black, so that areas no element covers stay see-through
                // when the map is used as an image.
                pDevice->Clear(true, false, false, false, Packed(0), true, true, true, true);
                for (uint32_t i = 0; i < pOutput->GetElementCount(); ++i)
                {
                    HUDElement *p = pOutput->GetElementAt(i);
                    if (p->IsVisible() && p->GetOpacity() != 0)
                        DrawTreeElement(p, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 1.0f, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
                }
                pDevice->EnableVerticalFlip(false);
                pDevice->Draw2DEnd();
            }
            pDevice->EndScene();
        }
        // Ends what was begun for this output: the direct way gives the target back, the fallback
        // copies the pixels out of it. This has to come before the viewport returns to its saved
        // size and the next output draws over the same area.
        if (bDirect) pDevice->DisableRenderToTexture();
        else pTarget->CopyToTexture(pColor);
        v->fWidth = fSavedWidth;
        v->fHeight = fSavedHeight;
    }
}

// Component drawing

void RendererHUDManager::DrawShape( const HUDElement *p, const Vector2 &vMin, const Vector2 &vMax, bool bFilled, uint32_t iColor,
                                    const GFXTexture *pTexture, const float *f, const Vector2 &vUVOffset, const Vector2 &vUVScale,
                                    uint8_t iWrapU, uint8_t iWrapV, uint8_t iFilter )
{
    // The shape type picks the device call, and a type outside the three cases draws nothing.
    // Fractions arrive in the order left, right, top, bottom. A null texture is allowed and is
    // what the borders pass. Only the round rectangle needs its corner factor and only the
    // ellipsoid its angles.
    GFXDevice *pDevice = Device();
    const GFXColor c = Packed(iColor);
    switch (p->GetShapeType())
    {
    case HUDElement::kShapeTypeRectangle:
        pDevice->Draw2DRectangle(vMin, vMax, p->GetRotation(), bFilled, c, p->GetBlendMode(), pTexture, f[0], f[1], f[2], f[3],
                                 vUVOffset.x, vUVOffset.y, vUVScale.x, vUVScale.y, iWrapU, iWrapV, iFilter);
        break;
    case HUDElement::kShapeTypeRoundRectangle:
        pDevice->Draw2DRoundRectangle(vMin, vMax, p->GetRotation(), bFilled, c, p->GetBlendMode(), pTexture, f[0], f[1], f[2], f[3],
                                      vUVOffset.x, vUVOffset.y, vUVScale.x, vUVScale.y, iWrapU, iWrapV, iFilter,
                                      p->GetShapeRoundRectangleFactor());
        break;
    case HUDElement::kShapeTypeEllipsoid:
        pDevice->Draw2DEllipsoid(vMin, vMax, p->GetRotation(), bFilled, c, p->GetBlendMode(), pTexture, f[0], f[1], f[2], f[3],
                                 vUVOffset.x, vUVOffset.y, vUVScale.x, vUVScale.y, iWrapU, iWrapV, iFilter,
                                 p->GetShapeEllipseMinAngle(), p->GetShapeEllipseMaxAngle());
        break;
    default:
        break;
    }
}

void RendererHUDManager::DrawText( const HUDElement *p, const Frame &f, const Vector2 &vMin, const Vector2 &vMax, const char *pText,
                                   uint16_t iRangeMin, uint16_t iRangeMax, bool bCursor, uint16_t iCursor, uint32_t iCursorColor,
                                   uint16_t iSelStart, uint16_t iSelEnd )
{
    GFXDevice *pDevice = Device();
    const bool bUTF8 = p->GetTextEncoding() != 0, bRTL = p->GetTextDirection() != 0, bFixed = p->GetTextCase() != 0;
    const float *c = f.aFractions;
    // The shadow goes first so that the text covers it. It uses the same character range and clip
    // fractions as the text, but passes 0xFFFF for cursor and selection, the value this code uses
    // for none.
    if (f.bShadow)
        pDevice->Draw2DText(vMin + vShadowOffset, vMax + vShadowOffset, p->GetRotation(), pText, bUTF8, bRTL, f.pFont, f.oShadow,
                            p->GetBlendMode(), p->GetTextHeight(), p->GetTextHorizontalAlignment(), p->GetTextVerticalAlignment(),
                            bFixed, p->GetTextLetterSpacing(), p->GetTextLineSpacing(), 0xFFFF, Packed(0xFFFFFFFF), iRangeMin, iRangeMax,
                            0xFFFF, 0xFFFF, c[0], c[1], c[2], c[3], p->IsTextAntialiased(), false, p->GetTextVBCache());
    pDevice->Draw2DText(vMin, vMax, p->GetRotation(), pText, bUTF8, bRTL, f.pFont, f.oForeground, p->GetBlendMode(), p->GetTextHeight(),
                        p->GetTextHorizontalAlignment(), p->GetTextVerticalAlignment(), bFixed, p->GetTextLetterSpacing(),
                        p->GetTextLineSpacing(), bCursor ? iCursor : uint16_t(0xFFFF), Packed(iCursorColor), iRangeMin, iRangeMax,
                        iSelStart, iSelEnd, c[0], c[1], c[2], c[3], p->IsTextAntialiased(), false, p->GetTextVBCache());
}

// Draws one element and what it contains. The origin is the parent's centre and the scale is half
// the parent's size, so a child of size 2 fills its parent. In a parent centred at x = 0.5 with
// width 0.5, a child at x = -1 with size 1 gets centre 0.25 and width 0.25. The clip rectangle may
// be null; the four fractions tell how much of it is already hidden at each side.
void RendererHUDManager::DrawTreeElement( HUDElement *p, const Vector2 &vOrigin, const Vector2 &vScale, float fOpacity,
                                          const Vector4 *pClip, float fLeft, float fRight, float fTop, float fBottom )
{
    GFXDevice *pDevice = Device();
    if (p == nullptr || pDevice == nullptr) return;
    HUDTree *pTree = p->GetTree();
    Frame f;

    // 1. Opacity, with the wave modifier at the tree's animation time
    float op = float(p->GetOpacity()) * fOpacity * (1.0f / 255.0f);
    if (const Wave *pWave = p->GetOpacityWaveMod())
    {
        // The wave scales the opacity at the tree's animation time, or at time 0 for an element
        // without a tree. A result of zero or less hides the element with all its children, and
        // one above 1 is held at 1.
        const float v = pWave->Evaluate(pTree ? pTree->GetAnimTime() : 0.0f) * op;
        if (v <= 0.0f) return;
        op = v >= 1.0f ? 1.0f : v;
    }
    if (op < kEpsilon) return;
    f.fOpacity = op;

    // 2. Rectangle and origin
    const Vector2 &vPos = p->GetPosition(), &vSize = p->GetSize();
    Vector2 vCentre(vOrigin.x + vPos.x * vScale.x, vOrigin.y + vPos.y * vScale.y);
    float w = vSize.x * vScale.x;
    const float h = vSize.y * vScale.y;
    // The width follows from the height, so the shape keeps its proportions on any screen. A size
    // of 0.2 by 0.2 at 1920 by 1080 gives a width of 0.2 * 0.5625 = 0.1125, which is 108 pixels,
    // the same as its height.
    if (p->IsAspectInvariant()) w = h * (vSize.x * Math::InvIfNotNull(vSize.y)) * fAspectInv;
    if (!(w != 0.0f) || !(h != 0.0f)) return;                       // nothing to draw, and the fractions would divide by zero
    Vector2 vMin(vCentre.x - w * 0.5f, vCentre.y - h * 0.5f), vMax(vCentre.x + w * 0.5f, vCentre.y + h * 0.5f);
    float dx = 0.0f, dy = 0.0f;
    // Until here the position is the middle of the element. The shift makes it the named edge or
    // corner instead: with the left origin the box moves right by half its width, and with the top
    // origin it moves down by half its height. Any other value leaves it centred.
    switch (p->GetOrigin())
    {
    case HUDElement::kOriginLeft:        dx =  w * 0.5f;                  break;
    case HUDElement::kOriginRight:       dx = -w * 0.5f;                  break;
    case HUDElement::kOriginTop:                         dy = -h * 0.5f;  break;
    case HUDElement::kOriginBottom:                      dy =  h * 0.5f;  break;
    case HUDElement::kOriginTopLeft:     dx =  w * 0.5f; dy = -h * 0.5f;  break;
    case HUDElement::kOriginTopRight:    dx = -w * 0.5f; dy = -h * 0.5f;  break;
    case HUDElement::kOriginBottomLeft:  dx =  w * 0.5f; dy =  h * 0.5f;  break;
    case HUDElement::kOriginBottomRight: dx = -w * 0.5f; dy =  h * 0.5f;  break;
    default: break;
    }
    vMin.x += dx; vMax.x += dx; vMin.y += dy; vMax.y += dy;
    // Children and the slider and list layouts are placed around the centre, so it has to follow
    // the shifted box.
    vCentre = Vector2((vMin.x + vMax.x) * 0.5f, (vMin.y + vMax.y) * 0.5f);

    // 3. Off screen
    if (vMax.x < -1.0f || vMin.x > 1.0f || vMax.y < -1.0f || vMin.y > 1.0f) return;

    // 4. Clip fractions
    float *fr = f.aFractions;
    // Narrows the clip rectangle by its own hidden fractions, then measures how far this box
    // sticks out of what remains. With a clip from -0.5 to 0.5 and a left fraction of 0.1, the
    // visible edge is at -0.4; a box from -0.6 to -0.2 then gets (-0.4 + 0.6) / 0.4 = 0.5, so its
    // left half is cut.
    if (pClip)
    {
        const float cdx = pClip->z - pClip->x, cdy = pClip->w - pClip->y;
        fr[0] = Math::Clamp((pClip->x + fLeft * cdx - vMin.x) / w, 0.0f, 1.0f);
        fr[1] = Math::Clamp((vMax.x - (pClip->z - fRight * cdx)) / w, 0.0f, 1.0f);
        fr[2] = Math::Clamp((vMax.y - (pClip->w - fTop * cdy)) / h, 0.0f, 1.0f);
        fr[3] = Math::Clamp((pClip->y + fBottom * cdy - vMin.y) / h, 0.0f, 1.0f);
        // Opposite cuts that meet leave nothing visible, so the element and its children are
        // skipped.
        if (fr[2] + fr[3] > 0.999f || fr[0] + fr[1] > 0.999f) return;
    }
    else { fr[0] = fLeft; fr[1] = fRight; fr[2] = fTop; fr[3] = fBottom; }

    // 5. Pixel snapping (the centre keeps its value)
    if (p->IsAdjustedToNearestPixels())
    {
        // Moves each edge to the middle of a pixel. With a pixel size of 0.001, and so an inverse
        // of 1000, an edge at 0.1234 becomes 61.7, rounds to 62 and lands at 62.5 * 0.002 = 0.125.
        // The clip fractions above were taken from the unsnapped edges.
        const Vector2 &P = pDevice->GetViewportPixelSize(), &Q = pDevice->GetViewportPixelSizeInv();
        vMin.x = (Math::GetNearestInteger(vMin.x * Q.x * 0.5f) + 0.5f) * 2.0f * P.x;
        vMax.x = (Math::GetNearestInteger(vMax.x * Q.x * 0.5f) + 0.5f) * 2.0f * P.x;
        vMin.y = (Math::GetNearestInteger(vMin.y * Q.y * 0.5f) + 0.5f) * 2.0f * P.y;
        vMax.y = (Math::GetNearestInteger(vMax.y * Q.y * 0.5f) + 0.5f) * 2.0f * P.y;
    }
    f.vMin = vMin; f.vMax = vMax; f.vCentre = vCentre; f.fWidth = w; f.fHeight = h;

    // 6. Colours: squared alphas
    const GFXColor oFg = p->GetForegroundColor(), oBg = p->GetBackgroundColor(), oBorder = p->GetBorderColor();
    // The shadow colour belongs to the tree, so an element without a tree gets a transparent one
    // and no shadow. Its alpha is also multiplied by that of the text, which makes the shadow fade
    // along with a fading text.
    const GFXColor oSh = pTree ? pTree->GetDefaultTextShadowColor() : Packed(0);
    const float fa = oFg.GetAF(), ba = oBg.GetAF(), ra = oBorder.GetAF(), sa = oSh.GetAF();
    f.oForeground = Squared(oFg, op);
    f.oBackground = Squared(oBg, op);
    f.oBorder = Squared(oBorder, op);
    f.oShadow = oSh;
    f.oShadow.SetAF(sa * sa * fa * op);
    f.bShadow = sa * fa * op > kEpsilon;
    // The component's own font wins over the tree's default. Both can be missing, so the result
    // may be null.
    f.pFont = p->GetTextFont() ? p->GetTextFont() : (pTree ? pTree->GetDefaultFont() : nullptr);
    const bool bBorder = ra * op > kEpsilon;
    const uint8_t iType = p->GetType();

    // 7. Background, a progress bar raising one fraction
    if (ba * op > kEpsilon)
    {
        // Works on a copy, so that the progress cut affects the background alone while content and
        // border keep the plain clip fractions.
        float b[4] = { fr[0], fr[1], fr[2], fr[3] };
        if (iType == HUDElement::kComponentTypeProgress)
        {
            // The value runs from 0 to 255, so 51 hides 0.8 of the bar. Type 0 hides the right
            // side and grows to the right, 1 grows to the left, 2 grows upwards and 3 downwards;
            // other types show the whole background. The larger of clip and progress cut is kept,
            // since both start at the same side.
            const float fHidden = 1.0f - float(p->ProgressGetValue()) / 255.0f;
            const uint8_t k = p->ProgressGetType();
            const int iSide = k == 0 ? 1 : k == 1 ? 0 : k == 2 ? 2 : k == 3 ? 3 : -1;
            if (iSide >= 0 && b[iSide] < fHidden) b[iSide] = fHidden;
        }
        // Tested again because the progress cut may have hidden the rest: a value of 0 gives a
        // fraction of 1 and draws no background.
        if (!(b[2] + b[3] > 0.999f) && !(b[0] + b[1] > 0.999f))
            DrawShape(p, vMin, vMax, true, f.oBackground.GetR8G8B8A8(), p->GetBackgroundImage(), b, p->GetBackgroundImageOffset(),
                      p->GetBackgroundImageScale(), p->GetBackgroundImageWrapU(), p->GetBackgroundImageWrapV(), p->GetBackgroundImageFilter());
    }

    // 8. Slider outline
    const Vector2 vZero(0.0f, 0.0f), vOne(1.0f, 1.0f);
    // A slider gets its outline before its content, so that the thumb lies over the line. The
    // other types get theirs afterwards, on top of the content.
    if (iType == HUDElement::kComponentTypeSlider && bBorder)
        DrawShape(p, vMin, vMax, false, f.oBorder.GetR8G8B8A8(), nullptr, fr, vZero, vOne, 1, 1, 4);

    // 9. Content, 10. border
    DrawContent(p, f);
    if (iType != HUDElement::kComponentTypeSlider && bBorder)
        DrawShape(p, vMin, vMax, false, f.oBorder.GetR8G8B8A8(), nullptr, fr, vZero, vOne, 1, 1, 4);

    // 11. Children of a container
    if (iType == HUDElement::kComponentTypeContainer)
    {
        const Vector4 oOwnClip(vMin.x, vMin.y, vMax.x, vMax.y);
        // A clipping container hands down its own box with its own hidden fractions, so the cuts
        // of outer containers carry on through nested ones. A container that does not clip passes
        // on what it received, and its children may then reach beyond it, up to the next clipping
        // ancestor.
        const bool bClip = p->ContainerGetClipChildren();
        const Vector2 vHalf(w * 0.5f, h * 0.5f);
        for (uint32_t i = 0; i < p->ContainerGetChildCount(); ++i)
        {
            HUDElement *c = p->ContainerGetChildAt(i);
            if (!c->IsVisible() || c->GetOpacity() == 0) continue;
            if (bClip) DrawTreeElement(c, vCentre, vHalf, op, &oOwnClip, fr[0], fr[1], fr[2], fr[3]);
            else DrawTreeElement(c, vCentre, vHalf, op, pClip, fLeft, fRight, fTop, fBottom);
        }
    }
}

void RendererHUDManager::DrawContent( HUDElement *p, const Frame &f )
{
    GFXDevice *pDevice = Device();
    const Vector2 vZero(0.0f, 0.0f), vOne(1.0f, 1.0f);
    const float op = f.fOpacity;
    switch (p->GetType())
    {
    case HUDElement::kComponentTypeButton:
        if (!p->GetText().IsEmpty())
            DrawText(p, f, f.vMin, f.vMax, p->GetText().GetSafeBuffer(), 0, 0xFFFF, false, 0xFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF);
        break;
    case HUDElement::kComponentTypeLabel:
        // A label is drawn only with a font, and just the characters within its display range are
        // shown.
        if (!p->GetText().IsEmpty() && f.pFont)
            DrawText(p, f, f.vMin, f.vMax, p->GetText().GetSafeBuffer(), p->LabelGetTextDisplayRangeMin(), p->LabelGetTextDisplayRangeMax(),
                     false, 0xFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF);
        break;
    case HUDElement::kComponentTypeEdit:
    {
        const char *pText = p->GetText().GetSafeBuffer();
        if (p->EditIsSecure())
        {
            // A secure field shows a star for each unit of the text's length. The length check
            // catches an add that failed, and an empty text is then drawn instead of a buffer
            // without its closing zero. The buffer is a member, so its storage is reused by the
            // next field.
            aSecureText.RemoveAll(false);
            for (uint32_t i = 0; i < p->GetText().GetLength(); ++i) aSecureText.Add('*');
            aSecureText.Add('\0');
            pText = aSecureText.GetCount() == p->GetText().GetLength() + 1 ? &aSecureText[0] : "";
        }
        // The cursor fades as a sine with a period of 1 in the timer's elapsed time: strongest at
        // 0.25, and from 0.5 to 1 the sine is negative and clamped to invisible. The timer is
        // shared, so cursors in several fields would blink in step.
        oBlinkTimer.Update();
        GFXColor oCursor = f.oForeground;
        oCursor.SetAF(Math::Clamp(std::sin(6.2831853f * oBlinkTimer.GetElapsed()) * f.oForeground.GetAF(), 0.0f, 1.0f));
        const bool bFocused = p->GetTree() && p->GetTree()->GetFocusedElement() == p;
        // The shadow is drawn right here, so DrawText gets a copy with the shadow turned off;
        // otherwise it would be laid down twice and look darker.
        Frame fNoShadow = f;
        fNoShadow.bShadow = false;
        if (f.bShadow)                                              // the shadow has no cursor and no selection
            pDevice->Draw2DText(f.vMin + vShadowOffset, f.vMax + vShadowOffset, p->GetRotation(), pText, p->GetTextEncoding() != 0,
                                p->GetTextDirection() != 0, f.pFont, f.oShadow, p->GetBlendMode(), p->GetTextHeight(),
                                p->GetTextHorizontalAlignment(), p->GetTextVerticalAlignment(), p->GetTextCase() != 0,
                                p->GetTextLetterSpacing(), p->GetTextLineSpacing(), 0xFFFF, Packed(0xFFFFFFFF),
                                p->EditGetTextDisplayRangeMin(), p->EditGetTextDisplayRangeMax(), 0xFFFF, 0xFFFF,
                                f.aFractions[0], f.aFractions[1], f.aFractions[2], f.aFractions[3], p->IsTextAntialiased(), false,
                                p->GetTextVBCache());
        // The cursor is passed only for the tree's focused element, while the selection is passed
        // for any edit field.
        DrawText(p, fNoShadow, f.vMin, f.vMax, pText, p->EditGetTextDisplayRangeMin(), p->EditGetTextDisplayRangeMax(),
                 bFocused, p->EditGetCursorPos(false), oCursor.GetR8G8B8A8(), p->EditGetSelectionStart(), p->EditGetSelectionEnd());
        break;
    }
    case HUDElement::kComponentTypeCheck:
    {
        GFXTexture *pIcon = p->CheckIsChecked() ? p->CheckGetCheckedIcon() : p->CheckGetUncheckedIcon();
        float fIconWidth = 0.0f;
        if (pIcon)
        {
            // Makes the icon square on screen: a component 0.1 high at an inverse aspect of 0.5625
            // gets an icon 0.05625 wide. The text starts to the right of it, or at the left edge
            // when there is no icon and the width stays 0.
            fIconWidth = f.fHeight * fAspectInv;
            GFXColor c = Packed(0x808080FF);
            if (op < 1.0f) c.SetAF(op);
            const float *fr = f.aFractions;
            pDevice->Draw2DRectangle(f.vMin, Vector2(f.vMin.x + fIconWidth, f.vMax.y), p->GetRotation(), true, c, p->GetBlendMode(), pIcon,
                                     fr[0], fr[1], fr[2], fr[3], 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        }
        if (!p->GetText().IsEmpty())
            DrawText(p, f, Vector2(f.vMin.x + fIconWidth, f.vMin.y), f.vMax, p->GetText().GetSafeBuffer(), 0, 0xFFFF, false, 0xFFFF,
                     0xFFFFFFFF, 0xFFFF, 0xFFFF);
        break;
    }
    case HUDElement::kComponentTypeMovie:
    {
        // The movie class keeps no picture size: its texture shows whole
        MOVMovie *pMovie = p->MovieGetClip();
        // Without a movie the shape is still filled, with the plain foreground colour and no
        // texture.
        DrawShape(p, f.vMin, f.vMax, true, f.oForeground.GetR8G8B8A8(), pMovie ? pMovie->GetTexture() : nullptr, f.aFractions, vZero, vOne, 1, 1, 4);
        break;
    }
    case HUDElement::kComponentTypeRenderMap:
    case HUDElement::kComponentTypePixelMap:
    {
        // As with movies, a missing map or texture leaves a plain fill in the foreground colour.
        const GFXTexture *pTexture = nullptr;
        if (p->GetType() == HUDElement::kComponentTypeRenderMap) { if (p->RenderMapGetRenderMap()) pTexture = p->RenderMapGetRenderMap()->GetColorTexture(); }
        else if (p->PixelMapGetPixelMap()) pTexture = p->PixelMapGetPixelMap()->GetTexture();
        DrawShape(p, f.vMin, f.vMax, true, f.oForeground.GetR8G8B8A8(), pTexture, f.aFractions, vZero, vOne, 1, 1, 4);
        break;
    }
    case HUDElement::kComponentTypeSlider:
    {
        const int m = p->SliderGetRangeMin(), M = p->SliderGetRangeMax(), v = p->SliderGetValue();
        // A value of 25 in a range from 0 to 100 gives 0.25.
        const float t = M != m ? float(v - m) / float(M - m) : 0.0f;   // an empty range puts the thumb at its start
        // The share of the component's width that makes a thumb square on screen when it is as
        // high as the component. For width 0.8, height 0.1 and inverse aspect 0.5625 this is 0.125
        // * 0.5625, about 0.07.
        const float k = (f.fHeight * 0.5f) / (f.fWidth * 0.5f) * fAspectInv;
        float cx = 0.0f, cy = 0.0f, hx = 0.5f, hy = 0.5f;
        // cx and cy are the thumb's centre measured from the middle, hx and hy its half sizes, all
        // as fractions of the component. The travel is shortened by the thumb's size, so it stays
        // inside: for type 0, t = 0 puts its left edge at -0.5 and t = 1 its right edge at 0.5.
        // Types 0 and 1 run across in opposite directions; 2 runs upwards and 3 downwards, with a
        // thumb as wide as the slider. Other types fill the whole component.
        switch (p->SliderGetType())
        {
        case 0: hx = k * 0.5f; cx = t * (1.0f - 2.0f * hx) + hx - 0.5f; break;
        case 1: hx = k * 0.5f; cx = (1.0f - t) * (1.0f - 2.0f * hx) + hx - 0.5f; break;
        case 2: hy = 0.5f / k; cy = t * (1.0f - 2.0f * hy) + hy - 0.5f; break;
        case 3: hy = 0.5f / k; cy = (1.0f - t) * (1.0f - 2.0f * hy) + hy - 0.5f; break;
        default: break;
        }
        const Vector2 vMin(f.vCentre.x + (cx - hx) * f.fWidth, f.vCentre.y + (cy - hy) * f.fHeight);
        const Vector2 vMax(f.vCentre.x + (cx + hx) * f.fWidth, f.vCentre.y + (cy + hy) * f.fHeight);
        pDevice->Draw2DRectangle(vMin, vMax, p->GetRotation(), true, f.oForeground, p->GetBlendMode(), p->SliderGetThumbImage(),
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
        break;
    }
    case HUDElement::kComponentTypeList:
        DrawList(p, f);
        break;
    default:
        break;
    }
}

// Lists

void RendererHUDManager::DrawList( HUDElement *p, const Frame &fr )
{
    GFXDevice *pDevice = Device();
    // Brings the scroll position up to date before the visible rows and the thumb are read from
    // it. f and g receive the hidden share of the first and the last visible row.
    p->ListUpdateVScrollPos();
    float f = 0.0f, g = 0.0f;
    const int32_t iFirst = p->ListGetFirstVisibleItem(&f), iLast = p->ListGetLastVisibleItem(&g);

    // Colours: alpha times the opacity, not squared
    const float op = fr.fOpacity;
    auto Faded = [op]( GFXColor c ) { if (op < 1.0f) c.SetAF(c.GetAF() * op); return c; };
    const GFXColor oOdd = Faded(p->ListGetItemsBackgroundColorOdd()), oEven = Faded(p->ListGetItemsBackgroundColorEven());
    const GFXColor oSelected = Faded(p->ListGetItemsBackgroundColorSelected()), oText = Faded(p->GetForegroundColor());
    const GFXColor oTextSelected = Faded(p->ListGetItemsForegroundColorSelected());
    const GFXColor oTrack = Faded(p->ListGetScrollBarBackgroundColor()), oThumb = Faded(p->ListGetScrollBarForegroundColor());
    const GFXColor oArrow = Faded(p->ListGetScrollBarArrowColor());
    GFXColor oIcon = Packed(0x808080FF);
    if (op < 1.0f) oIcon.SetAF(op);

    const float W = fr.fWidth, H = fr.fHeight, rot = p->GetRotation();
    const uint8_t iBlend = p->GetBlendMode();
    // X and Y turn fractions of the list into screen positions: 0 is the left or bottom edge, 1
    // the right or top edge.
    auto X = [&]( float u ) { return fr.vCentre.x + (u - 0.5f) * W; };
    auto Y = [&]( float v ) { return fr.vCentre.y + (v - 0.5f) * H; };
    // Filled rectangle with the list's rotation and blend mode. t and b are the hidden shares at
    // the top and bottom, and the sides are not cut.
    auto Rect = [&]( float x0, float y0, float x1, float y1, GFXColor c, const GFXTexture *pTexture, float t, float b )
    {
        pDevice->Draw2DRectangle(Vector2(x0, y0), Vector2(x1, y1), rot, true, c, iBlend, pTexture, 0.0f, 0.0f, t, b,
                                 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    };

    // Track
    const float w = p->ListGetVScrollBarWidth(), a = p->ListGetVScrollBarArrowsHeight();
    const float u0 = X(1.0f - w), u1 = X(1.0f);
    GFXTexture *T = p->ListGetScrollBarBackgroundTopImage(), *B = p->ListGetScrollBarBackgroundBottomImage();
    GFXTexture *M = p->ListGetScrollBarBackgroundMiddleImage();
    // The end images sit next to the arrows, and the middle is shortened by those that exist, so
    // the parts do not overlap. With an arrow height of 0.05 and both ends present, the middle
    // runs from 0.10 to 0.90, the ends reach to 0.05 and 0.95, and the arrows fill the rest.
    if (T && B)
    {
        Rect(u0, Y(2.0f * a), u1, Y(1.0f - 2.0f * a), oTrack, M, 0.0f, 0.0f);
        Rect(u0, Y(1.0f - 2.0f * a), u1, Y(1.0f - a), oTrack, T, 0.0f, 0.0f);
        Rect(u0, Y(a), u1, Y(2.0f * a), oTrack, B, 0.0f, 0.0f);
    }
    else if (T)
    {
        Rect(u0, Y(a), u1, Y(1.0f - 2.0f * a), oTrack, M, 0.0f, 0.0f);
        Rect(u0, Y(1.0f - 2.0f * a), u1, Y(1.0f - a), oTrack, T, 0.0f, 0.0f);
    }
    else if (B)
    {
        Rect(u0, Y(2.0f * a), u1, Y(1.0f - a), oTrack, M, 0.0f, 0.0f);
        Rect(u0, Y(a), u1, Y(2.0f * a), oTrack, B, 0.0f, 0.0f);
    }
    else Rect(u0, Y(a), u1, Y(1.0f - a), oTrack, M, 0.0f, 0.0f);

    // Arrows
    Rect(u0, Y(1.0f - a), u1, Y(1.0f), oArrow, p->ListGetScrollBarArrowTopImage(), 0.0f, 0.0f);
    Rect(u0, Y(0.0f), u1, Y(a), oArrow, p->ListGetScrollBarArrowBottomImage(), 0.0f, 0.0f);

    // Thumb
    {
        const Vector2 vMin = p->ListGetVScrollBarForegroundMin(), vMax = p->ListGetVScrollBarForegroundMax();
        const float x0 = X(vMin.x), x1 = X(vMax.x), y0 = Y(vMin.y), y1 = Y(vMax.y), t = y1 - y0, A = a * H;
        GFXTexture *FT = p->ListGetScrollBarForegroundTopImage(), *FB = p->ListGetScrollBarForegroundBottomImage();
        // An end cap is as high as an arrow but at most half the thumb, so two caps cannot
        // overlap. A thumb 0.06 high with arrows of 0.05 gets two caps of 0.03, and the middle is
        // then left out.
        const float ct = FT ? Math::Min(t * 0.5f, A) : 0.0f, cb = FB ? Math::Min(t * 0.5f, A) : 0.0f;
        if (t - ct - cb > kEpsilon) Rect(x0, y0 + cb, x1, y1 - ct, oThumb, p->ListGetScrollBarForegroundMiddleImage(), 0.0f, 0.0f);
        if (FT) Rect(x0, y1 - ct, x1, y1, oThumb, FT, 0.0f, 0.0f);
        if (FB) Rect(x0, y0, x1, y0 + cb, oThumb, FB, 0.0f, 0.0f);
    }

    // Rows
    if (iFirst < 0 || p->ListGetItemCount() == 0 || iFirst > iLast) return;
    const float r = p->ListGetItemsHeight() * H, Ytop = fr.vCentre.y + H * 0.5f;
    const float x0 = X(0.0f), x1 = X(1.0f - w);
    GFXFont *pFont = p->ListGetTextFont() ? p->ListGetTextFont() : (p->GetTree() ? p->GetTree()->GetDefaultFont() : nullptr);
    const uint32_t iColumns = p->ListGetColumnCount();
    for (int32_t i = iFirst, k = 0; i <= iLast; ++i, ++k)
    {
        // k counts rows from the top of the view, while i is the item's index. The rows are moved
        // up by the hidden share of the first one: with a list top of 0.5, a row height of 0.1 and
        // f = 0.25, the first row spans 0.425 to 0.525, and its cut of 0.25 brings the visible
        // edge back to 0.5.
        const float top = Ytop - float(k) * r + r * f, bottom = top - r;
        const float ft = i == iFirst ? f : 0.0f, fb = i == iLast ? g : 0.0f;
        // A row hidden completely has nothing to draw, not even its cells.
        if (ft >= 1.0f || fb >= 1.0f) continue;
        const bool bSelected = p->ListIsItemSelected(uint32_t(i));
        // The stripe depends on the item's index and not on its place in the view, so the colours
        // move along with the rows while scrolling.
        if (bSelected) Rect(x0, bottom, x1, top, oSelected, p->ListGetItemsBackgroundImageSelected(), ft, fb);
        else Rect(x0, bottom, x1, top, (i & 1) ? oOdd : oEven, p->ListGetItemsBackgroundImage(), ft, fb);
        const GFXColor oRowText = bSelected ? oTextSelected : oText;

        float cx0 = x0;
        for (uint32_t c = 0; c < iColumns; ++c)
        {
            // Column widths are fractions of the row without the scroll bar. A cell shows one
            // thing: a child element first, else an icon, else its text.
            const float cw = (x1 - x0) * p->ListGetColumnWidth(c), cx1 = cx0 + cw;
            HUDElement *pChild = p->ListGetItemChildAt(uint32_t(i), c);
            GFXTexture *pIcon = p->ListGetItemIconAt(uint32_t(i), c);
            const String &sCellText = p->ListGetItemTextAt(uint32_t(i), c);
            const uint8_t iHAlign = p->ListGetColumnTextHorizontalAlignmentAt(c);
            if (pChild)
            {
                if (pChild->IsVisible() && pChild->GetOpacity() != 0)
                {
                    // The cell acts as the parent, so an element of size 2 by 2 fills it. It is
                    // also the clip rectangle, and the row's cuts go along, so an element in a
                    // half-scrolled row is cut at the edge of the list.
                    const Vector4 oCell(cx0, bottom, cx1, top);
                    DrawTreeElement(pChild, Vector2((cx0 + cx1) * 0.5f, (bottom + top) * 0.5f), Vector2(cw * 0.5f, r * 0.5f), op,
                                    &oCell, 0.0f, 0.0f, ft, fb);
                }
            }
            else if (pIcon)
            {
                // The icon is as high as the row and square on screen. Alignment 1 puts it at the
                // left of the cell, 2 at the right, and other values centre it.
                const float iw = r * fAspectInv;
                const float ix = iHAlign == 1 ? cx0 : iHAlign == 2 ? cx1 - iw : (cx0 + cx1 - iw) * 0.5f;
                Rect(ix, bottom, ix + iw, top, oIcon, pIcon, ft, fb);
            }
            else if (!sCellText.IsEmpty())
            {
                // The margins are fractions of the column's width, so a left margin of 0.05 in a
                // column 0.4 wide moves the text in by 0.02.
                pDevice->Draw2DText(Vector2(cx0 + cw * p->ListGetTextLeftMargin(), bottom), Vector2(cx1 - cw * p->ListGetTextRightMargin(), top),
                                    rot, sCellText.GetSafeBuffer(), p->ListGetTextEncoding() != 0, p->ListGetTextDirection() != 0, pFont,
                                    oRowText, iBlend, p->ListGetTextHeight(), iHAlign, p->ListGetColumnTextVerticalAlignmentAt(c),
                                    p->ListGetTextCase() == 1, p->ListGetTextLetterSpacing(), p->ListGetTextLineSpacing(),
                                    0xFFFF, Packed(0xFFFFFFFF), 0, 0xFFFF, 0xFFFF, 0xFFFF, 0.0f, 0.0f, ft, fb,
                                    p->IsTextAntialiased(), false, nullptr);
            }
            // Done for empty cells and hidden children too, so that later columns keep their
            // places.
            cx0 = cx1;
        }
    }
}

}} // namespace Corvane::EngineCore
