// Package "hud": the operations of the text, edit, check, button, movie, render map, pixel map and
// progress components.

#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"

namespace Corvane { namespace EngineCore {

namespace {

// Applies script values to components and reads them back, with a null component giving false,
// zero, an empty name or no effect. Fonts, icons and maps share one path: an empty name unbinds,
// another name is looked up, bound and its lookup reference released, and an unknown name leaves
// the old binding. Clips differ, since the old one is dropped before the new one is opened. Clip
// queries and playback all pass through GetMovieClip, which checks kind and clip together. No
// state is held here; it lives in the component, the resource and the movie player.
bool IsEmptyName( const char *p )                           { return p == nullptr || p[0] == '\0'; }

// A named resource bound through fBind: found, bound and the lookup's reference released (true);
// not found, nothing bound (false)
template <class T, class Bind>
bool BindNamed( uint32_t iType, const char *pName, Bind fBind )
{
    // The lookup hands over a reference that must be released here. This is done only after fBind
    // has run, so the resource is still held while the component's setter receives it.
    Resource *r = AIScriptAPI_HUD::LookUp(iType, pName);
    if (r == nullptr) return false;
    // The cast is unchecked and relies on iType and T naming the same class. Callers must pair
    // them, as kTypeFont with GFXFont or kTypeTexture with GFXTexture.
    fBind(static_cast<T *>(r));
    r->Release();
    return true;
}

// Null becomes the empty string, which is how the name getters report that nothing is bound.
String NameOf( const Resource *r )                          { return r ? r->GetName() : String(); }

MOVPlayer *MoviePlayer( )
{
    const Kernel *k = Kernel::GetInstance();
    // Null without a kernel as well as without a player, so the two clip binders need a single
    // test before opening a movie.
    return k ? k->GetMoviePlayer() : nullptr;
}

} // namespace

// Texts --------------------------------------------------------------------------------------------

// Compared before any copy is made: scripts may set the same text every frame
void AIScriptAPI_HUD::SetComponentText( HUDElement *c, const char *pText )
{
    // Null stands for the empty text in the comparison too, so passing null to a component whose
    // text is already empty changes nothing.
    if (c && !(c->GetText() == (pText ? pText : ""))) c->SetText(String(pText ? pText : ""));
}

void AIScriptAPI_HUD::SetEditText( HUDElement *c, const char *pText )
{
    // EditSetText is used instead of SetText because it also handles the edit's length limit and
    // cursor. An equal text skips it entirely, so setting the same text again does not move the
    // user's cursor.
    if (c && !(c->GetText() == (pText ? pText : ""))) c->EditSetText(String(pText ? pText : ""));
}

bool AIScriptAPI_HUD::SetComponentFont( HUDElement *c, const char *pName )
{
    if (c == nullptr) return false;
    if (IsEmptyName(pName)) { c->SetTextFont(nullptr); return true; }
    // The lambda runs only when the font was found, and before BindNamed returns, so it never
    // outlives the captured component pointer.
    return BindNamed<GFXFont>(Resource::kTypeFont, pName, [c]( GFXFont *f ) { c->SetTextFont(f); });
}

String AIScriptAPI_HUD::GetComponentFontName( const HUDElement *c )   { return NameOf(c ? c->GetTextFont() : nullptr); }

// Edit, check and button --------------------------------------------------------------------------

void AIScriptAPI_HUD::SetEditCursorPosition( HUDElement *c, uint16_t iPosition )
{
    // The flag must be the same here and in GetEditCursorPosition, so that a position read by a
    // script can be set again in the same unit.
    if (c && c->IsEdit()) c->EditSetCursorPos(iPosition, true);
}

uint16_t AIScriptAPI_HUD::GetEditCursorPosition( const HUDElement *c )  { return (c && c->IsEdit()) ? c->EditGetCursorPos(true) : 0; }
String AIScriptAPI_HUD::GetEditTextBeforeCursor( const HUDElement *c ) { return (c && c->IsEdit()) ? c->EditGetTextBeforeCursor() : String(); }
String AIScriptAPI_HUD::GetEditTextAfterCursor( const HUDElement *c )  { return (c && c->IsEdit()) ? c->EditGetTextAfterCursor() : String(); }

bool AIScriptAPI_HUD::SetLabelIcon( HUDElement *c, const char *pName )
{
    if (c == nullptr) return false;
    if (IsEmptyName(pName)) { c->LabelSetIcon(nullptr); return true; }
    return BindNamed<GFXTexture>(Resource::kTypeTexture, pName, [c]( GFXTexture *t ) { c->LabelSetIcon(t); });
}

// Each icon on its own; an empty name unbinds without counting as bound
bool AIScriptAPI_HUD::SetCheckIcons( HUDElement *c, const char *pChecked, const char *pUnchecked )
{
    if (c == nullptr) return false;
    bool bBound = false;
    // The two icons do not depend on each other, and the second lookup runs even if the first one
    // succeeded. A found checked name with an empty unchecked name gives true; two empty names
    // remove both icons and give false; an unknown name keeps its old icon.
    if (IsEmptyName(pChecked)) c->CheckSetCheckedIcon(nullptr);
    else bBound |= BindNamed<GFXTexture>(Resource::kTypeTexture, pChecked, [c]( GFXTexture *t ) { c->CheckSetCheckedIcon(t); });
    if (IsEmptyName(pUnchecked)) c->CheckSetUncheckedIcon(nullptr);
    else bBound |= BindNamed<GFXTexture>(Resource::kTypeTexture, pUnchecked, [c]( GFXTexture *t ) { c->CheckSetUncheckedIcon(t); });
    return bBound;
}

// The component does not count its actions: one destroyed since is no longer handed out
HUDAction *AIScriptAPI_HUD::GetButtonAction( const HUDElement *c, bool bClicked )
{
    if (c == nullptr) return nullptr;
    HUDAction *a = bClicked ? c->ButtonGetOnClickedAction() : c->ButtonGetOnClickAction();
    // The stored pointer may refer to a destroyed action, so it must not be dereferenced before
    // the tree has confirmed it. A component without a tree cannot have it confirmed and gives
    // null.
    return (a && c->GetTree() && c->GetTree()->IsActionValid(a)) ? a : nullptr;
}

// Movie, render map, pixel map and progress -------------------------------------------------------

// The movie player adds the pack's name in front; the model's namespaces are not added
bool AIScriptAPI_HUD::SetMovieClip( HUDElement *c, const char *pName )
{
    if (c == nullptr) return false;
    // Clearing comes before everything else, so an unknown name or an absent player returns false
    // with the component left without a clip. Giving the name of the current clip also drops it
    // and asks the player for it again.
    c->MovieSetClip(nullptr);
    if (IsEmptyName(pName)) return true;
    MOVPlayer *m = MoviePlayer();
    MOVMovie *p = m ? m->OpenMovie(String(pName)) : nullptr;
    if (p == nullptr) return false;
    c->MovieSetClip(p);
    // Gives up the reference obtained from the player, once the component has been given the clip.
    p->Release();
    return true;
}

// A temporary movie loaded from the confined external path; a failed one is destroyed
bool AIScriptAPI_HUD::SetMovieExternalClip( HUDElement *c, const char *pPath )
{
    if (c == nullptr) return false;
    c->MovieSetClip(nullptr);
    MOVPlayer *m = MoviePlayer();
    // Unlike in SetMovieClip, an empty path is no request to clear: null becomes the empty text,
    // goes to the player like any other path, and the result depends on what the player returns.
    MOVMovie *p = m ? m->OpenExternalMovie(String(pPath ? pPath : "")) : nullptr;
    if (p == nullptr) return false;
    c->MovieSetClip(p);
    p->Release();
    return true;
}

MOVMovie *AIScriptAPI_HUD::GetMovieClip( const HUDElement *c )
{
    // The kind is tested first, so MovieGetClip is asked of movie components only. Callers then
    // need one null test to cover a null component, another kind and a movie without a clip.
    return (c && c->GetType() == HUDElement::kComponentTypeMovie) ? c->MovieGetClip() : nullptr;
}

float AIScriptAPI_HUD::GetMovieBufferingProgress( const HUDElement *c )
{
    MOVMovie *m = GetMovieClip(c);
    // Zero can mean that there is no clip as well as that nothing is buffered yet.
    return m ? m->GetBufferringProgress() : 0.0f;
}

float AIScriptAPI_HUD::GetMoviePlaybackProgress( const HUDElement *c )
{
    const MOVMovie *m = GetMovieClip(c);
    return m ? m->GetPlaybackProgress() : 0.0f;
}

float AIScriptAPI_HUD::GetMoviePlaybackCursor( const HUDElement *c )
{
    const MOVMovie *m = GetMovieClip(c);
    // The product is formed in double and narrowed once: a cursor at 1.5 seconds is returned as
    // 1500.
    return m ? float(double(m->GetPlaybackCursorInSeconds()) * 1000.0) : 0.0f;
}

// The key's alpha byte carries the tolerance: 300 acts as 44
void AIScriptAPI_HUD::SetMovieTransparentColor( HUDElement *c, uint8_t r, uint8_t g, uint8_t b, int16_t iTolerance )
{
    MOVMovie *m = GetMovieClip(c);
    if (m == nullptr) return;
    // The sign must be tested before the tolerance is narrowed to a byte, since -1 would otherwise
    // become 255 and enable the key.
    if (iTolerance < 0) { m->DisableTransparentColorKey(); return; }
    GFXColor k;
    // Red goes to the highest byte and the tolerance to the lowest: 16, 32, 48 with tolerance 10
    // packs to 0x1020300A.
    k.SetR8G8B8A8(ColorFromBytes(r, g, b, uint8_t(iTolerance)));
    m->EnableTransparentColorKey(k);
}

void AIScriptAPI_HUD::PlayMovie( HUDElement *c )                { if (MOVMovie *m = GetMovieClip(c)) m->Play(); }
void AIScriptAPI_HUD::PauseMovie( HUDElement *c )               { if (MOVMovie *m = GetMovieClip(c)) m->Pause(); }
void AIScriptAPI_HUD::StopMovie( HUDElement *c )                { if (MOVMovie *m = GetMovieClip(c)) m->Stop(); }

void AIScriptAPI_HUD::SetRenderMap( HUDElement *c, const char *pName )
{
    if (c == nullptr) return;
    if (IsEmptyName(pName)) { c->RenderMapSetRenderMap(nullptr); return; }
    // The result of the lookup is dropped, so a script gets no sign of an unknown name; it can
    // compare GetRenderMapName before and after.
    BindNamed<GFXRenderMap>(Resource::kTypeRenderMap, pName, [c]( GFXRenderMap *r ) { c->RenderMapSetRenderMap(r); });
}

String AIScriptAPI_HUD::GetRenderMapName( const HUDElement *c )    { return NameOf(c ? c->RenderMapGetRenderMap() : nullptr); }

void AIScriptAPI_HUD::SetPixelMap( HUDElement *c, const char *pName )
{
    if (c == nullptr) return;
    if (IsEmptyName(pName)) { c->PixelMapSetPixelMap(nullptr); return; }
    // As with render maps, an unknown name keeps the old map and is not reported to the caller.
    BindNamed<GFXPixelMap>(Resource::kTypePixelMap, pName, [c]( GFXPixelMap *p ) { c->PixelMapSetPixelMap(p); });
}

String AIScriptAPI_HUD::GetPixelMapName( const HUDElement *c )     { return NameOf(c ? c->PixelMapGetPixelMap() : nullptr); }

void AIScriptAPI_HUD::SetProgressValue( HUDElement *c, uint8_t i )
{
    if (c && c->GetType() == HUDElement::kComponentTypeProgress) c->ProgressSetValue(i);
}

void AIScriptAPI_HUD::SetProgressType( HUDElement *c, uint8_t i )
{
    // The byte is passed on unchanged, and a component of another kind is left as it is.
    if (c && c->GetType() == HUDElement::kComponentTypeProgress) c->ProgressSetType(i);
}

}} // namespace Corvane::EngineCore
