/*
 * Lets scripts build, query and drive a player's HUD tree: templates, components, actions, timers,
 * sounds, cursor and lists. The first half holds static operations that find the tree, from the
 * player or from the element itself, test for null, convert units and resolve resource names. The
 * second half holds thin Lua functions that read handles and values from the stack, call an
 * operation or an element method and push the answer. Missing users, trees or elements end in a
 * neutral result such as false, 0, nil or an empty text.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD_Native.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Which tree ---------------------------------------------------------------------------------------

HUDTree *AIScriptAPI_HUD::TreeOf( const GamePlayer *p )
{
    // A player that is not local has no tree as far as scripts are concerned. Callers therefore
    // need one null test, which covers a null player, a remote player and a player without a HUD.
    return (p != nullptr && p->IsLocal()) ? p->GetHUDTree() : nullptr;
}

// Walks from the kernel to the current game to its default player and gives null as soon as one
// link is missing, for example while no game is running.
GamePlayer *AIScriptAPI_HUD::GetDefaultUser( )
{
    const Kernel *k = Kernel::GetInstance();
    const Game *g = k ? k->GetCurrentGame() : nullptr;
    return g ? g->GetDefaultPlayer() : nullptr;
}

HUDTree *AIScriptAPI_HUD::TreeOfOrDefault( const GamePlayer *p )
{
    // Only a null player falls back to the default one. A player that is given but not local still
    // ends with no tree, so a script cannot change the default user's HUD by naming a remote
    // player.
    return TreeOf(p ? p : GetDefaultUser());
}

// Conversions --------------------------------------------------------------------------------------

float AIScriptAPI_HUD::AngleFromScript( float fDegrees )    { return float(double(fDegrees) * double(float(3.14159265358979323846 / 180.0))); }
// The factor is rounded to float first, the product is made in double and the result is rounded
// once more. Changing the order of these casts can change the last bits of angles that scripts
// read back. Half a turn, about 3.14159 radians, gives about 180.
float AIScriptAPI_HUD::AngleToScript( float fRadians )      { return float(double(fRadians) * double(float(180.0 / 3.14159265358979323846))); }

float AIScriptAPI_HUD::VolumeFromScript( float n )
{
    // Scripts give volumes from 0 to 255 and the tree takes 0 to 1: 255 gives 1, 51 gives about
    // 0.2, 300 is cut to 1 and -5 to 0.
    const float f = float(double(n) * double(1.0f / 255.0f));
    // The order of the tests matters: a NaN fails the first comparison and becomes 0. Testing the
    // upper bound first, with 1 as the fallback, would turn it into full volume.
    return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;             // NaN included in the first test
}

float AIScriptAPI_HUD::CornerRadiusFromScript( uint8_t n )
{
    // The byte counts hundredths and the result stops at a half: 25 gives about 0.25, while 80
    // would give 0.8 and is cut to 0.5. No lower bound is needed, as the byte cannot be negative.
    const float f = float(double(n) * double(0.01f));
    return f < 0.5f ? f : 0.5f;
}

// Templates, creation, destruction and enumeration ------------------------------------------------

bool AIScriptAPI_HUD::CheckValidity( const GamePlayer *p )
{
    // A null player answers false here, as this goes through TreeOf and not through the default
    // user.
    const HUDTree *t = TreeOf(p);
    return t != nullptr && t->CheckValidity();
}

// The lookup's reference goes once the instance is made: a template is used only during the call
bool AIScriptAPI_HUD::NewTemplateInstance( const GamePlayer *p, const char *pTemplate, const char *pPrefix )
{
    // Template calls need an explicit local player. With a null one nothing is made, while
    // NewComponent, NewAction and NewTimer fall back to the default user.
    HUDTree *t = TreeOf(p);
    if (t == nullptr || pTemplate == nullptr || pTemplate[0] == '\0') return false;
    // The factory belongs to the kernel, so without a kernel there is nothing to look the template
    // up in and the call fails like an unknown name.
    ResourceFactory *f = Kernel::GetInstance() ? Kernel::GetInstance()->pResourceFactory : nullptr;
    if (f == nullptr) return false;
    Resource *r = f->GetResource(Resource::kTypeHUDTemplate, ScriptAPICall::ResolveRunningAIModelResourceName(String(pTemplate)));
    if (r == nullptr) return false;
    // The cast relies on the type given to GetResource two lines above: the two must change
    // together.
    const bool bOK = t->InstanciateTemplate(static_cast<const HUDTemplate *>(r), pPrefix);   // refuses a null prefix
    // The release runs whether the instance was made or refused, which is why the result is kept
    // in bOK first. Returning straight from the call would keep the reference forever.
    r->Release();
    return bOK;
}

void AIScriptAPI_HUD::DestroyTemplateInstance( const GamePlayer *p, const char *pPrefix )
{
    // A null prefix is replaced by an empty one, so the tree does not see null here.
    // NewTemplateInstance instead hands a null prefix on for the tree to refuse.
    if (HUDTree *t = TreeOf(p)) t->DestroyTemplateInstance(pPrefix ? pPrefix : "");
}

// The tree takes a byte type; numbers past 255 are no type at all
HUDElement *AIScriptAPI_HUD::NewComponent( const GamePlayer *p, uint32_t iType, const char *pTag )
{
    HUDTree *t = TreeOfOrDefault(p);
    // The bound must be tested before the cast: 256 narrowed to a byte would be 0 and would ask
    // for a component of type 0. The tag may be null and is passed on as it is.
    return (t != nullptr && iType <= 0xFFu) ? t->CreateElement(uint8_t(iType), pTag) : nullptr;
}

// Works like NewComponent: the default user stands in for a null player, and a null tag goes to
// the tree unchanged.
HUDAction *AIScriptAPI_HUD::NewAction( const GamePlayer *p, const char *pTag )
{
    HUDTree *t = TreeOfOrDefault(p);
    return t ? t->CreateAction(pTag) : nullptr;
}

HUDTimer *AIScriptAPI_HUD::NewTimer( const GamePlayer *p )
{
    HUDTree *t = TreeOfOrDefault(p);
    // Timers get no tag from scripts, so this file has no lookup by tag for them. A script keeps
    // the handle it is given or enumerates with GetTimerAt.
    return t ? t->CreateTimer(nullptr) : nullptr;
}

// The component's own tree destroys it, so no player is needed. One that is null or belongs to no
// tree is ignored.
void AIScriptAPI_HUD::DestroyComponent( HUDElement *c )     { if (c && c->GetTree()) c->GetTree()->DestroyElement(c); }
// Same route as DestroyComponent, through the tree the action belongs to.
void AIScriptAPI_HUD::DestroyAction( HUDAction *a )         { if (a && a->GetTree()) a->GetTree()->DestroyAction(a); }
// Same route again, with the parameter naming the timer and not a tree as in the functions above.
void AIScriptAPI_HUD::DestroyTimer( HUDTimer *t )           { if (t && t->GetTree()) t->GetTree()->DestroyTimer(t); }

// Counts and enumeration use TreeOf, so a null player answers 0 even though NewComponent with a
// null player adds to the default user's tree. Pass the player explicitly to see such a component
// counted.
uint32_t AIScriptAPI_HUD::GetComponentCount( const GamePlayer *p )  { const HUDTree *t = TreeOf(p); return t ? t->GetElementCount() : 0; }
uint32_t AIScriptAPI_HUD::GetActionCount( const GamePlayer *p )     { const HUDTree *t = TreeOf(p); return t ? t->GetActionCount() : 0; }
uint32_t AIScriptAPI_HUD::GetTimerCount( const GamePlayer *p )      { const HUDTree *t = TreeOf(p); return t ? t->GetTimerCount() : 0; }

HUDElement *AIScriptAPI_HUD::GetComponentAt( const GamePlayer *p, uint32_t i )
{
    const HUDTree *t = TreeOf(p);
    // The index is checked against the current count on each call. A script that destroys
    // components while it walks the list can therefore pass an index that has gone out of range
    // and gets null for it.
    return (t && i < t->GetElementCount()) ? t->GetElementAt(i) : nullptr;
}

HUDAction *AIScriptAPI_HUD::GetActionAt( const GamePlayer *p, uint32_t i )
{
    const HUDTree *t = TreeOf(p);
    // With two actions, indices 0 and 1 reach the tree and 2 gives null. The tree itself is not
    // asked for an entry past its count.
    return (t && i < t->GetActionCount()) ? t->GetActionAt(i) : nullptr;
}

HUDTimer *AIScriptAPI_HUD::GetTimerAt( const GamePlayer *p, uint32_t i )
{
    const HUDTree *t = TreeOf(p);
    // The count test also covers an empty tree: with 0 timers no index is below the count, so
    // index 0 gives null.
    return (t && i < t->GetTimerCount()) ? t->GetTimerAt(i) : nullptr;
}

// Lookups by tag fall back to the default user, unlike the lookups by index above. A null tag
// matches nothing and does not reach the tree.
HUDElement *AIScriptAPI_HUD::GetComponent( const GamePlayer *p, const char *pTag )
{
    const HUDTree *t = TreeOfOrDefault(p);
    return (t && pTag) ? t->GetElementFromTag(pTag) : nullptr;
}

// Follows GetComponent, fallback to the default user included, but searches the actions. The
// result may be null and the binding pushes it as it is.
HUDAction *AIScriptAPI_HUD::GetAction( const GamePlayer *p, const char *pTag )
{
    const HUDTree *t = TreeOfOrDefault(p);
    return (t && pTag) ? t->GetActionFromTag(pTag) : nullptr;
}

// The tag is asked from the tree with the component as key, so a component without a tree has
// none. The pointer is handed back as the tree gave it, and null means no answer.
const char *AIScriptAPI_HUD::GetComponentTag( const HUDElement *c )  { return (c && c->GetTree()) ? c->GetTree()->GetElementTag(c) : nullptr; }
const char *AIScriptAPI_HUD::GetActionTag( const HUDAction *a )      { return (a && a->GetTree()) ? a->GetTree()->GetActionTag(a) : nullptr; }

// The tree refuses an action of another tree or one already running
void AIScriptAPI_HUD::SetInitialAction( const GamePlayer *p, HUDAction *a )
{
    HUDTree *t = TreeOfOrDefault(p);
    // A null action is ignored, so this call cannot be used to clear an initial action.
    if (t && a) t->SetInitialAction(a);
}

// User defaults, focus, sounds and cursor ---------------------------------------------------------

// The completed name looked up with its type; the caller releases the lookup's reference
Resource *AIScriptAPI_HUD::LookUp( uint32_t iType, const char *pName )
{
    // Null covers three cases: no kernel, no factory and a name that is not found. Callers test
    // for null once and must release a result that is not null.
    ResourceFactory *f = Kernel::GetInstance() ? Kernel::GetInstance()->pResourceFactory : nullptr;
    return f ? f->GetResource(iType, ScriptAPICall::ResolveRunningAIModelResourceName(String(pName))) : nullptr;
}

bool AIScriptAPI_HUD::SetDefaultFont( const GamePlayer *p, const char *pName )
{
    HUDTree *t = TreeOfOrDefault(p);
    if (t == nullptr) return false;
    // An empty name is a request to remove the font and counts as success. It must be caught
    // before the lookup, where it would be treated as a resource name.
    if (pName == nullptr || pName[0] == '\0') { t->SetDefaultFont(nullptr); return true; }
    Resource *r = LookUp(Resource::kTypeFont, pName);
    // A name that is not found leaves the current font in place and reports false, so a mistyped
    // name does not blank the texts.
    if (r == nullptr) return false;
    t->SetDefaultFont(static_cast<GFXFont *>(r));
    // The lookup's reference is dropped after the setter has run. Releasing first could end the
    // resource's life before the tree receives the pointer.
    r->Release();
    return true;
}

String AIScriptAPI_HUD::GetDefaultFontName( const GamePlayer *p )
{
    const HUDTree *t = TreeOfOrDefault(p);
    // The name comes back by value, so the result stays usable if the tree later changes its font.
    // No tree and no font both give an empty name.
    return (t && t->GetDefaultFont()) ? t->GetDefaultFont()->GetName() : String();
}

void AIScriptAPI_HUD::SetDefaultTextShadowColor( const GamePlayer *p, uint32_t iColor )
{
    GFXColor c;
    // Scripts hand over a colour as one packed number with 8 bits for each channel, and GFXColor
    // unpacks it. ColorAt builds that number from four script arguments.
    c.SetR8G8B8A8(iColor);
    if (HUDTree *t = TreeOfOrDefault(p)) t->SetDefaultTextShadowColor(c);
}

uint32_t AIScriptAPI_HUD::GetDefaultTextShadowColor( const GamePlayer *p )
{
    const HUDTree *t = TreeOfOrDefault(p);
    // Without a tree the answer is 0, which is also a possible packed colour, so a script cannot
    // tell the two cases apart from the value alone.
    return t ? t->GetDefaultTextShadowColor().GetR8G8B8A8() : 0u;
}

// The component names the tree by itself. False means a null component, one without a tree, or a
// refusal by the tree.
bool AIScriptAPI_HUD::SetFocus( HUDElement *c )             { return c && c->GetTree() && c->GetTree()->SetFocusedElement(c); }

bool AIScriptAPI_HUD::KillFocus( const GamePlayer *p )
{
    HUDTree *t = TreeOf(p);
    if (t) t->ClearFocus();
    // True says that the player has a tree, not that something had the focus before the call.
    return t != nullptr;
}

// Clearing stops the old bank's sounds (the tree does it when the bank changes)
bool AIScriptAPI_HUD::SetSoundBank( const GamePlayer *p, const char *pName )
{
    HUDTree *t = TreeOfOrDefault(p);
    if (t == nullptr) return false;
    // An empty name takes the bank away and reports success. A name that cannot be found returns
    // false two lines below and keeps the old bank, so its sounds are not stopped by a failed
    // change.
    if (pName == nullptr || pName[0] == '\0') { t->SetSoundBank(nullptr); return true; }
    Resource *r = LookUp(Resource::kTypeSoundBank, pName);
    if (r == nullptr) return false;
    t->SetSoundBank(static_cast<SoundBank *>(r));
    // As with the font, the bank is handed to the tree while the lookup's reference is still held,
    // and that reference is given back afterwards.
    r->Release();
    return true;
}

String AIScriptAPI_HUD::GetSoundBankName( const GamePlayer *p )
{
    const HUDTree *t = TreeOfOrDefault(p);
    return (t && t->GetSoundBank()) ? t->GetSoundBank()->GetName() : String();
}

// Sound playback needs an explicit local player. A null one does nothing here, although
// SetSoundBank with a null player changes the default user's bank. The volume is expected in the 0
// to 1 form that VolumeFromScript makes.
void AIScriptAPI_HUD::PlaySound( const GamePlayer *p, uint32_t i, float fVolume, bool bLoop )  { if (HUDTree *t = TreeOf(p)) t->PlayASound(i, fVolume, bLoop); }
void AIScriptAPI_HUD::PauseSound( const GamePlayer *p, uint32_t i )                 { if (HUDTree *t = TreeOf(p)) t->PauseSound(i); }
void AIScriptAPI_HUD::ResumeSound( const GamePlayer *p, uint32_t i )                { if (HUDTree *t = TreeOf(p)) t->ResumeSound(i); }
void AIScriptAPI_HUD::StopSound( const GamePlayer *p, uint32_t i )                  { if (HUDTree *t = TreeOf(p)) t->StopSound(i); }
void AIScriptAPI_HUD::StopAllSounds( const GamePlayer *p )                          { if (HUDTree *t = TreeOf(p)) t->StopAllSounds(); }
void AIScriptAPI_HUD::SetSoundVolume( const GamePlayer *p, uint32_t i, float fVolume ) { if (HUDTree *t = TreeOf(p)) t->SetSoundVolume(i, fVolume); }
// Without a tree the answer is 0, the same number as a sound at its start. IsSoundPlaying tells
// whether there is playback to measure.
float AIScriptAPI_HUD::GetSoundPlaybackProgress( const GamePlayer *p, uint32_t i )  { const HUDTree *t = TreeOf(p); return t ? t->GetSoundPlaybackProgress(i) : 0.0f; }
bool AIScriptAPI_HUD::IsSoundPlaying( const GamePlayer *p, uint32_t i )             { const HUDTree *t = TreeOf(p); return t && t->IsSoundPlaying(i); }
bool AIScriptAPI_HUD::IsSoundPaused( const GamePlayer *p, uint32_t i )              { const HUDTree *t = TreeOf(p); return t && t->IsSoundPaused(i); }

String AIScriptAPI_HUD::GetSoundName( const GamePlayer *p, uint32_t i )
{
    const HUDTree *t = TreeOf(p);
    // Each step may stop the chain: no tree, no bank, or a null sound from the bank for this
    // index. All three give an empty name.
    const SoundBank *b = t ? t->GetSoundBank() : nullptr;
    const SNDSound *s = b ? b->GetSound(i) : nullptr;
    return s ? s->GetName() : String();
}

void AIScriptAPI_HUD::SetCursorVisible( const GamePlayer *p, bool b )               { if (HUDTree *t = TreeOf(p)) t->SetCursorVisible(b); }
void AIScriptAPI_HUD::SetCursorPosition( const GamePlayer *p, float fX, float fY )  { if (HUDTree *t = TreeOf(p)) t->SetCursorPosition(Vector2(fX, fY)); }

// The two outputs are written only on success. The Lua binding depends on this: it sets them to 0
// beforehand and uses them whatever the result.
bool AIScriptAPI_HUD::GetCursorPosition( const GamePlayer *p, float &fX, float &fY )
{
    const HUDTree *t = TreeOf(p);
    if (t == nullptr) return false;
    fX = t->GetCursorPosition().x;
    fY = t->GetCursorPosition().y;
    return true;
}

void AIScriptAPI_HUD::ForceCursorShape( const GamePlayer *p, uint8_t iShape )
{
    if (HUDTree *t = TreeOf(p)) t->ForceCursorShape(HUDTree::CursorShapeType(iShape));
}

// Geometry, containers and screen-space points ----------------------------------------------------

// Only a container of the same tree, never the component itself or one of its descendants: the
// tree refuses both, so that placement, drawing and destruction cannot loop
bool AIScriptAPI_HUD::SetComponentContainer( HUDElement *c, HUDElement *pContainer )
{
    if (c == nullptr) return false;
    if (pContainer == nullptr)
        return c->GetParent() != nullptr && c->GetParent()->ContainerRemoveChild(c);
    // The type is tested before the container methods are used, and both components must hang in
    // the same tree. Moving a component between two players' HUDs is refused here.
    if (pContainer->GetType() != HUDElement::kComponentTypeContainer || pContainer->GetTree() != c->GetTree()) return false;
    // The walk starts at the new container and climbs to the root. If A holds B, putting A into B
    // visits B, then A, finds A and refuses. Starting at the container itself also covers putting
    // A into A.
    for (const HUDElement *a = pContainer; a; a = a->GetParent()) if (a == c) return false;
    return pContainer->ContainerAddChild(c);
}

bool AIScriptAPI_HUD::SetComponentOffscreenOutput( HUDElement *c, const char *pName )
{
    // Only a component without a parent can be sent to an offscreen output, so a child has to be
    // detached with a null container first. One without a tree is refused as well, since the tree
    // does the work.
    if (c == nullptr || c->GetParent() != nullptr || c->GetTree() == nullptr) return false;
    // An empty name is kept empty and not completed, as completing it could turn it into the name
    // of a resource. The tree receives the empty name as the request.
    const String sName = (pName && pName[0]) ? ScriptAPICall::ResolveRunningAIModelResourceName(String(pName)) : String();
    return c->GetTree()->SetElementOffscreenOutput(c, sName);
}

// Scripts work in degrees and the component stores radians. GetComponentRotation makes the way
// back, so 90 may return with a small rounding difference.
void AIScriptAPI_HUD::SetComponentRotation( HUDElement *c, float fDegrees )     { if (c) c->SetRotation(AngleFromScript(fDegrees)); }
// Setting the order a component already has is skipped, so a script may repeat the call each frame
// without triggering whatever SetZOrder does.
void AIScriptAPI_HUD::SetComponentZOrder( HUDElement *c, uint8_t iZOrder )        { if (c && c->GetZOrder() != iZOrder) c->SetZOrder(iZOrder); }
void AIScriptAPI_HUD::MatchComponentScreenSpace( HUDElement *c, const HUDElement *o, void (HUDElement::*Match)( const HUDElement * ) )
{
    // The method pointer selects which point is matched, so the five bindings share this one test.
    // Both components must be of the same tree, as positions of two HUDs are not comparable.
    if (c && o && c->GetTree() == o->GetTree()) (c->*Match)(o);
}
// A missing component answers 0 degrees, which is also the angle of one that is not rotated.
float AIScriptAPI_HUD::GetComponentRotation( const HUDElement *c )             { return c ? AngleToScript(c->GetRotation()) : 0.0f; }

HUDElement *AIScriptAPI_HUD::GetContainerChildAt( const HUDElement *c, uint32_t i )
{
    // The child count is read on each call, so an index that was good before a child was removed
    // gives null afterwards.
    return (c && i < c->ContainerGetChildCount()) ? c->ContainerGetChildAt(i) : nullptr;
}

// Positions, origins and sizes of the component and its ancestors apply; rotations do not
bool AIScriptAPI_HUD::GetComponentScreenSpacePoint( const HUDElement *c, float fLocalX, float fLocalY, float &fX, float &fY )
{
    if (c == nullptr || c->GetTree() == nullptr) return false;
    // The conversion needs the viewport's aspect ratio, which the tree holds. That is why a
    // component without a tree has no screen-space point.
    const Vector2 g = c->LocalToGlobal(Vector2(fLocalX, fLocalY), c->GetTree()->GetViewportAspectRatioInv());
    // The tree's range of -1 to 1 becomes 0 to 100: -1 gives 0, 0 gives 50 and 0.5 gives 75.
    // Points off the screen are not clamped, so 1.2 gives about 110.
    fX = float((double(g.x) + 1.0) * 50.0);
    fY = float((double(g.y) + 1.0) * 50.0);
    return true;
}

// Appearance, state flags and event handlers ------------------------------------------------------

bool AIScriptAPI_HUD::SetComponentBackgroundImage( HUDElement *c, const char *pName )
{
    if (c == nullptr) return false;
    // An empty name removes the image and counts as success. The order of the exits matters: a
    // null component has to fail before this line uses it.
    if (pName == nullptr || pName[0] == '\0') { c->SetBackgroundImage(nullptr); return true; }
    Resource *r = LookUp(Resource::kTypeTexture, pName);
    if (r == nullptr) return false;
    // The pointer is cast to a texture because LookUp was asked for kTypeTexture. The release
    // follows the setter, as for fonts and sound banks.
    c->SetBackgroundImage(static_cast<GFXTexture *>(r));
    r->Release();
    return true;
}

String AIScriptAPI_HUD::GetComponentBackgroundImageName( const HUDElement *c )
{
    // The component and its image are tested together, so a missing component and one without an
    // image both give an empty name.
    return (c && c->GetBackgroundImage()) ? c->GetBackgroundImage()->GetName() : String();
}

// Event types 1 to 8: key up, down, right, left, mouse enter, leave, focus gained, lost
void AIScriptAPI_HUD::SetComponentEventHandler( HUDElement *c, uint32_t iEventType, HUDAction *a )
{
    // The position in the table is the script's event number minus 1, so the order of the entries
    // is part of the script interface. Number 5 reads entry 4, the mouse enter slot. Reordering
    // would silently attach handlers to other events.
    static const uint8_t aSlots[8] =
    {
        HUDElement::kHandlerKeyUp, HUDElement::kHandlerKeyDown, HUDElement::kHandlerKeyRight, HUDElement::kHandlerKeyLeft,
        HUDElement::kHandlerMouseEnter, HUDElement::kHandlerMouseLeave, HUDElement::kHandlerGainFocus, HUDElement::kHandlerLooseFocus
    };
    // Number 0 must be refused before the subtraction, which would wrap around in an unsigned
    // type. The action may be null: RemoveComponentEventHandler uses that to empty the slot.
    if (c && iEventType >= 1 && iEventType <= 8) c->SetEventHandler(aSlots[iEventType - 1], a);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The Lua functions below carry the same names as the static operations. The prefix shows which
// one is meant: the version on the Lua stack has none, the operation has P.
typedef AIScriptAPI_HUD P;

// The handle kind and the cast type form a pair, here and in the three readers below. Reading with
// one kind and casting to another type would treat an object as something it is not.
const GamePlayer *UserAt( lua_State *L, int i )     { return static_cast<const GamePlayer *>(ReadHandle(L, i, AIStack::kHandleUser)); }
HUDElement *ComponentAt( lua_State *L, int i )      { return static_cast<HUDElement *>(ReadHandle(L, i, AIStack::kHandleHUDComponent)); }
HUDAction *ActionAt( lua_State *L, int i )          { return static_cast<HUDAction *>(ReadHandle(L, i, AIStack::kHandleHUDAction)); }
HUDTimer *TimerAt( lua_State *L, int i )            { return static_cast<HUDTimer *>(ReadHandle(L, i, AIStack::kHandleHUDTimer)); }
// Null pointers from the operations are passed on without a test, so how a missing component looks
// to a script is settled in PushHandle for all callers.
void PushComponent( lua_State *L, HUDElement *c )   { PushHandle(L, AIStack::kHandleHUDComponent, c); }
void PushAction( lua_State *L, HUDAction *a )       { PushHandle(L, AIStack::kHandleHUDAction, a); }
void PushTimer( lua_State *L, HUDTimer *t )         { PushHandle(L, AIStack::kHandleHUDTimer, t); }

int CheckValidity( lua_State *L )           { PushBoolean(L, P::CheckValidity(UserAt(L, 1))); return 1; }
int NewTemplateInstance( lua_State *L )
{
    // The arguments are read into locals before the call. C++ does not fix the order in which the
    // arguments of a function call are evaluated, so nested reads could run in another order.
    const GamePlayer *u = UserAt(L, 1);
    const char *pTemplate = ReadText(L, 2), *pPrefix = ReadText(L, 3);
    PushBoolean(L, P::NewTemplateInstance(u, pTemplate, pPrefix));
    return 1;
}
int DestroyTemplateInstance( lua_State *L ) { P::DestroyTemplateInstance(UserAt(L, 1), ReadText(L, 2)); return 0; }
// The tag is read only with three arguments or more
int NewComponent( lua_State *L )
{
    const GamePlayer *u = UserAt(L, 1);
    // The type stays a 32-bit number up to the operation, which refuses values above 255. Reading
    // it with ReadByte would narrow it too early for that test.
    const uint32_t iType = ReadInteger(L, 2);
    // A script that passes only the user and the type creates a component with a null tag, which
    // GetComponent cannot be asked for.
    const char *pTag = lua_gettop(L) >= 3 ? ReadText(L, 3) : nullptr;
    PushComponent(L, P::NewComponent(u, iType, pTag));
    return 1;
}
// The tag is read only with exactly two arguments
int NewAction( lua_State *L )
{
    const GamePlayer *u = UserAt(L, 1);
    const char *pTag = lua_gettop(L) == 2 ? ReadText(L, 2) : nullptr;
    PushAction(L, P::NewAction(u, pTag));
    return 1;
}
// A null player creates the timer in the default user's tree, as the operation falls back.
int NewTimer( lua_State *L )                { PushTimer(L, P::NewTimer(UserAt(L, 1))); return 1; }
int DestroyComponent( lua_State *L )        { P::DestroyComponent(ComponentAt(L, 1)); return 0; }
int DestroyAction( lua_State *L )           { P::DestroyAction(ActionAt(L, 1)); return 0; }
int DestroyTimer( lua_State *L )            { P::DestroyTimer(TimerAt(L, 1)); return 0; }
int GetComponentCount( lua_State *L )       { PushUnsigned(L, P::GetComponentCount(UserAt(L, 1))); return 1; }
int GetActionCount( lua_State *L )          { PushUnsigned(L, P::GetActionCount(UserAt(L, 1))); return 1; }
int GetTimerCount( lua_State *L )           { PushUnsigned(L, P::GetTimerCount(UserAt(L, 1))); return 1; }
// The index refers to the tree's current order. A null user gets no component here, while
// GetComponent with a null user searches the default user's tree.
int GetComponentAt( lua_State *L )          { PushComponent(L, P::GetComponentAt(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetActionAt( lua_State *L )             { PushAction(L, P::GetActionAt(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetTimerAt( lua_State *L )              { PushTimer(L, P::GetTimerAt(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetComponent( lua_State *L )            { const GamePlayer *u = UserAt(L, 1); PushComponent(L, P::GetComponent(u, ReadText(L, 2))); return 1; }
int GetAction( lua_State *L )               { const GamePlayer *u = UserAt(L, 1); PushAction(L, P::GetAction(u, ReadText(L, 2))); return 1; }
// The answer may be a null pointer, for a missing component or one without a tree, and PushText
// receives it as it is.
int GetComponentTag( lua_State *L )         { PushText(L, P::GetComponentTag(ComponentAt(L, 1))); return 1; }
int GetActionTag( lua_State *L )            { PushText(L, P::GetActionTag(ActionAt(L, 1))); return 1; }
int SetInitialAction( lua_State *L )        { P::SetInitialAction(UserAt(L, 1), ActionAt(L, 2)); return 0; }

void PushColor( lua_State *L, uint32_t c )
{
    // Takes the packed colour apart from the top byte down: 0x11223344 pushes 17, 34, 51 and 68.
    // It leaves four values on the stack, so functions that end with it must return 4.
    PushUnsigned(L, c >> 24); PushUnsigned(L, (c >> 16) & 0xFFu); PushUnsigned(L, (c >> 8) & 0xFFu); PushUnsigned(L, c & 0xFFu);
}
// Uses four stack positions in a row, i to i + 3. A colour read at 2 takes arguments 2 to 5, so a
// further argument would start at 6.
uint32_t ColorAt( lua_State *L, int i )     { return P::ColorFromBytes(ReadByte(L, i), ReadByte(L, i + 1), ReadByte(L, i + 2), ReadByte(L, i + 3)); }
// Brings the script's 0 to 255 into 0 to 1 and clamps it, so the sound operations do not have to.
float VolumeAt( lua_State *L, int i )       { return P::VolumeFromScript(ReadNumber(L, i)); }

int SetDefaultFont( lua_State *L )          { const GamePlayer *u = UserAt(L, 1); PushBoolean(L, P::SetDefaultFont(u, ReadText(L, 2))); return 1; }
int GetDefaultFontName( lua_State *L )      { PushString(L, P::GetDefaultFontName(UserAt(L, 1))); return 1; }
int SetDefaultTextShadowColor( lua_State *L ) { P::SetDefaultTextShadowColor(UserAt(L, 1), ColorAt(L, 2)); return 0; }
// Without a tree the operation gives 0 and the script still gets four numbers, all of them 0.
int GetDefaultTextShadowColor( lua_State *L ) { PushColor(L, P::GetDefaultTextShadowColor(UserAt(L, 1))); return 4; }
int SetFocus( lua_State *L )                { PushBoolean(L, P::SetFocus(ComponentAt(L, 1))); return 1; }
int KillFocus( lua_State *L )               { PushBoolean(L, P::KillFocus(UserAt(L, 1))); return 1; }
int SetSoundBank( lua_State *L )            { const GamePlayer *u = UserAt(L, 1); PushBoolean(L, P::SetSoundBank(u, ReadText(L, 2))); return 1; }
int GetSoundBankName( lua_State *L )        { PushString(L, P::GetSoundBankName(UserAt(L, 1))); return 1; }
// The script passes the sound index, the volume from 0 to 255 and the loop flag as arguments 2, 3
// and 4.
int PlaySound( lua_State *L )               { P::PlaySound(UserAt(L, 1), ReadIndex(L, 2), VolumeAt(L, 3), ReadBoolean(L, 4)); return 0; }
int PauseSound( lua_State *L )              { P::PauseSound(UserAt(L, 1), ReadIndex(L, 2)); return 0; }
int ResumeSound( lua_State *L )             { P::ResumeSound(UserAt(L, 1), ReadIndex(L, 2)); return 0; }
int StopSound( lua_State *L )               { P::StopSound(UserAt(L, 1), ReadIndex(L, 2)); return 0; }
int StopAllSounds( lua_State *L )           { P::StopAllSounds(UserAt(L, 1)); return 0; }
int SetSoundVolume( lua_State *L )          { P::SetSoundVolume(UserAt(L, 1), ReadIndex(L, 2), VolumeAt(L, 3)); return 0; }
// The tree's progress is changed to the script's scale only here at the border, so the operation
// itself stays in the tree's own unit.
int GetSoundPlaybackProgress( lua_State *L ) { PushNumber(L, P::ProgressToScript(P::GetSoundPlaybackProgress(UserAt(L, 1), ReadIndex(L, 2)))); return 1; }
int IsSoundPlaying( lua_State *L )          { PushBoolean(L, P::IsSoundPlaying(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int IsSoundPaused( lua_State *L )           { PushBoolean(L, P::IsSoundPaused(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetSoundName( lua_State *L )            { PushString(L, P::GetSoundName(UserAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetCursorVisible( lua_State *L )        { P::SetCursorVisible(UserAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetCursorPosition( lua_State *L )
{
    // Each coordinate goes through PositionFromScript, the counterpart of the conversion in
    // GetCursorPosition. Both functions must use the same pair, or a script that writes back what
    // it read would move the cursor.
    P::SetCursorPosition(UserAt(L, 1), P::PositionFromScript(ReadNumber(L, 2)), P::PositionFromScript(ReadNumber(L, 3)));
    return 0;
}
int GetCursorPosition( lua_State *L )
{
    // The zeros are the answer when the operation fails, as it then leaves both untouched. The
    // script therefore gets two numbers in each case and no sign of the failure.
    float x = 0.0f, y = 0.0f;
    P::GetCursorPosition(UserAt(L, 1), x, y);                       // no user: the centre
    PushNumber(L, P::PositionToScript(x));
    PushNumber(L, P::PositionToScript(y));
    return 2;
}
int ForceCursorShape( lua_State *L )        { P::ForceCursorShape(UserAt(L, 1), ReadByte(L, 2)); return 0; }
// The records without function share this one
int DoNothing( lua_State * )                { return 0; }

// Nil stands for a missing component, so it cannot be mistaken for a type number.
// GetComponentZOrder does the same, as 0 is a usable order there.
int GetComponentType( lua_State *L )        { const HUDElement *c = ComponentAt(L, 1); if (c) PushUnsigned(L, c->GetType()); else PushNil(L); return 1; }
int SetComponentZOrder( lua_State *L )      { HUDElement *c = ComponentAt(L, 1); P::SetComponentZOrder(c, ReadByte(L, 2)); return 0; }
int GetComponentZOrder( lua_State *L )      { const HUDElement *c = ComponentAt(L, 1); if (c) PushUnsigned(L, c->GetZOrder()); else PushNil(L); return 1; }
int SetComponentContainer( lua_State *L )   { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetComponentContainer(c, ComponentAt(L, 2))); return 1; }
// The parent is the container. A component at the top of the tree and a missing component both
// give a null pointer to push.
int GetComponentContainer( lua_State *L )   { const HUDElement *c = ComponentAt(L, 1); PushComponent(L, c ? c->GetParent() : nullptr); return 1; }
// The value is read from the stack before the component is tested. Most setters below follow this
// pattern, so a missing component does not change which arguments are read.
int SetComponentOrigin( lua_State *L )      { HUDElement *c = ComponentAt(L, 1); const uint8_t o = ReadByte(L, 2); if (c) c->SetOrigin(o); return 0; }
int GetComponentOrigin( lua_State *L )      { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetOrigin() : 0u); return 1; }
// False covers a missing component, one that still has a container, one without a tree, and a
// refusal by the tree.
int SetComponentOffscreenOutput( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetComponentOffscreenOutput(c, ReadText(L, 2))); return 1; }
int SetComponentPosition( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // Position and size have separate conversions, so a position pushed through the size
    // functions, or the reverse, would come out wrong.
    const float x = P::PositionFromScript(ReadNumber(L, 2)), y = P::PositionFromScript(ReadNumber(L, 3));
    if (c) c->SetPosition(Vector2(x, y));
    return 0;
}
int GetComponentPosition( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    // Without a component both numbers are 50, the centre of the script's 0 to 100 scale. This
    // matches GetComponentScreenSpacePoint, where 0 becomes 50.
    PushNumber(L, c ? P::PositionToScript(c->GetPosition().x) : 50.0f);
    PushNumber(L, c ? P::PositionToScript(c->GetPosition().y) : 50.0f);
    return 2;
}
int SetComponentSize( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const float x = P::SizeFromScript(ReadNumber(L, 2)), y = P::SizeFromScript(ReadNumber(L, 3));
    if (c) c->SetSize(Vector2(x, y));
    return 0;
}
int GetComponentSize( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    // Without a component the size is 0 by 0, where the position falls back to 50. A script that
    // has to detect a missing component should ask for its type, which is then nil.
    PushNumber(L, c ? P::SizeToScript(c->GetSize().x) : 0.0f);
    PushNumber(L, c ? P::SizeToScript(c->GetSize().y) : 0.0f);
    return 2;
}
// The degrees are passed on unchanged, since the operation converts them. Converting here too
// would scale the angle twice.
int SetComponentRotation( lua_State *L )    { HUDElement *c = ComponentAt(L, 1); P::SetComponentRotation(c, ReadNumber(L, 2)); return 0; }
int GetComponentRotation( lua_State *L )    { PushNumber(L, P::GetComponentRotation(ComponentAt(L, 1))); return 1; }
int GetContainerChildCount( lua_State *L )  { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->ContainerGetChildCount() : 0u); return 1; }
// Children are counted within this container only. An index past the end gives a null pointer,
// which is pushed like any other component.
int GetContainerChildAt( lua_State *L )     { const HUDElement *c = ComponentAt(L, 1); PushComponent(L, P::GetContainerChildAt(c, ReadIndex(L, 2))); return 1; }
int SetContainerClipChildren( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ContainerSetClipChildren(b); return 0; }
// A missing component answers false, the same as a container that does not clip.
int GetContainerClipChildren( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushBoolean(L, c && c->ContainerGetClipChildren()); return 1; }

// Serves the centre and the four corners. The local point runs from -1 to 1 on both axes, with -1
// at the left and at the bottom, so the top left corner is -1, 1.
int PushScreenSpacePoint( lua_State *L, float fLocalX, float fLocalY )
{
    float x = 0.0f, y = 0.0f;
    // A script gets either two numbers or two nils, so the number of results stays 2 and an
    // assignment to x and y works in both cases.
    if (P::GetComponentScreenSpacePoint(ComponentAt(L, 1), fLocalX, fLocalY, x, y)) { PushNumber(L, x); PushNumber(L, y); }
    else { PushNil(L); PushNil(L); }
    return 2;
}
int GetComponentScreenSpaceCenter( lua_State *L )               { return PushScreenSpacePoint(L, 0.0f, 0.0f); }
int GetComponentScreenSpaceBottomLeftCorner( lua_State *L )     { return PushScreenSpacePoint(L, -1.0f, -1.0f); }
int GetComponentScreenSpaceTopLeftCorner( lua_State *L )        { return PushScreenSpacePoint(L, -1.0f, 1.0f); }
int GetComponentScreenSpaceBottomRightCorner( lua_State *L )    { return PushScreenSpacePoint(L, 1.0f, -1.0f); }
int GetComponentScreenSpaceTopRightCorner( lua_State *L )       { return PushScreenSpacePoint(L, 1.0f, 1.0f); }

// The method is a template argument, so each instantiation is a separate function without run-time
// state. The operation tests both components and their trees before the method is called.
template <void (HUDElement::*Match)( const HUDElement * )>
int MatchScreenSpace( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    P::MatchComponentScreenSpace(c, ComponentAt(L, 2), Match);
    return 0;
}
// The first argument is the component that is moved and the second the one it is matched to. The
// remaining four differ only in the point used.
int MatchComponentScreenSpaceCenter( lua_State *L )             { return MatchScreenSpace<&HUDElement::MatchElementScreenSpaceCenter>(L); }
int MatchComponentScreenSpaceBottomLeftCorner( lua_State *L )   { return MatchScreenSpace<&HUDElement::MatchElementScreenSpaceBottomLeftCorner>(L); }
int MatchComponentScreenSpaceTopLeftCorner( lua_State *L )      { return MatchScreenSpace<&HUDElement::MatchElementScreenSpaceTopLeftCorner>(L); }
int MatchComponentScreenSpaceBottomRightCorner( lua_State *L )  { return MatchScreenSpace<&HUDElement::MatchElementScreenSpaceBottomRightCorner>(L); }
int MatchComponentScreenSpaceTopRightCorner( lua_State *L )     { return MatchScreenSpace<&HUDElement::MatchElementScreenSpaceTopRightCorner>(L); }

int SetComponentOpacity( lua_State *L )     { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetOpacity(i); return 0; }
int GetComponentOpacity( lua_State *L )     { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetOpacity() : 0u); return 1; }
int SetComponentOpacityWaveModifier( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint8_t s = ReadByte(L, 2);
    // The four numbers are taken from arguments 3 to 6 in this order and reach the element without
    // conversion or clamping.
    const float b = ReadNumber(L, 3), a = ReadNumber(L, 4), p = ReadNumber(L, 5), f = ReadNumber(L, 6);
    if (c) c->SetOpacityWaveMod(s, b, a, p, f);
    return 0;
}
// Uses four stack positions, as ColorAt does, and gives the colour in the form the element setters
// take.
GFXColor ColorValueAt( lua_State *L, int i ) { GFXColor c; c.SetR8G8B8A8(ColorAt(L, i)); return c; }
int SetComponentBackgroundColor( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const GFXColor k = ColorValueAt(L, 2); if (c) c->SetBackgroundColor(k); return 0; }
// A missing component gives four zeros, so the script can still assign four variables. The other
// two colour getters behave alike.
int GetComponentBackgroundColor( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushColor(L, c ? c->GetBackgroundColor().GetR8G8B8A8() : 0u); return 4; }
int SetComponentForegroundColor( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const GFXColor k = ColorValueAt(L, 2); if (c) c->SetForegroundColor(k); return 0; }
int GetComponentForegroundColor( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushColor(L, c ? c->GetForegroundColor().GetR8G8B8A8() : 0u); return 4; }
int SetComponentBorderColor( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const GFXColor k = ColorValueAt(L, 2); if (c) c->SetBorderColor(k); return 0; }
int GetComponentBorderColor( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushColor(L, c ? c->GetBorderColor().GetR8G8B8A8() : 0u); return 4; }
// The result tells a script whether the name was found. An empty name removes the image and also
// answers true.
int SetComponentBackgroundImage( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetComponentBackgroundImage(c, ReadText(L, 2))); return 1; }
int GetComponentBackgroundImageName( lua_State *L ) { PushString(L, P::GetComponentBackgroundImageName(ComponentAt(L, 1))); return 1; }
int SetComponentBackgroundImageUVOffset( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // The two offsets are passed on as the script gave them, without the conversion used for
    // positions and without a range.
    const float u = ReadNumber(L, 2), v = ReadNumber(L, 3);
    if (c) c->SetBackgroundImageOffset(Vector2(u, v));
    return 0;
}
int GetComponentBackgroundImageUVOffset( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    PushNumber(L, c ? c->GetBackgroundImageOffset().x : 1.0f);
    PushNumber(L, c ? c->GetBackgroundImageOffset().y : 1.0f);
    return 2;
}
int SetComponentBackgroundImageUVScale( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const float u = ReadNumber(L, 2), v = ReadNumber(L, 3);
    if (c) c->SetBackgroundImageScale(Vector2(u, v));
    return 0;
}
int GetComponentBackgroundImageUVScale( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    // Without a component the scale is 1 on both axes, the factor that leaves an image unchanged.
    PushNumber(L, c ? c->GetBackgroundImageScale().x : 1.0f);
    PushNumber(L, c ? c->GetBackgroundImageScale().y : 1.0f);
    return 2;
}
int SetComponentBackgroundImageAddressingMode( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // The two axes have their own modes, read as bytes in the order u, v, and the getter pushes
    // them back in the same order.
    const uint8_t u = ReadByte(L, 2), v = ReadByte(L, 3);
    if (c) c->SetBackgroundImageWrap(u, v);
    return 0;
}
int GetComponentBackgroundImageAddressingMode( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    PushUnsigned(L, c ? c->GetBackgroundImageWrapU() : 1u);
    PushUnsigned(L, c ? c->GetBackgroundImageWrapV() : 1u);
    return 2;
}
int SetComponentBackgroundImageFilteringMode( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetBackgroundImageFilter(i); return 0; }
int GetComponentBackgroundImageFilteringMode( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetBackgroundImageFilter() : 4u); return 1; }
int SetComponentFillMode( lua_State *L )    { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetFillMode(i); return 0; }
int GetComponentFillMode( lua_State *L )    { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetFillMode() : 0u); return 1; }
int SetComponentBlendMode( lua_State *L )   { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetBlendMode(i); return 0; }
int GetComponentBlendMode( lua_State *L )   { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetBlendMode() : 0u); return 1; }
int SetComponentShapeType( lua_State *L )   { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetShapeType(i); return 0; }
int GetComponentShapeType( lua_State *L )   { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->GetShapeType() : 0u); return 1; }
int SetComponentShapeRoundRectangleCornerRadius( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // The script's byte is in hundredths and stops at a half: 30 gives about 0.3 and 70 gives 0.5.
    // A script that sets 70 will not read 70 back.
    const float f = P::CornerRadiusFromScript(ReadByte(L, 2));
    if (c) c->SetShapeRoundRectangleFactor(f);
    return 0;
}
int GetComponentShapeRoundRectangleCornerRadius( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    PushNumber(L, c ? P::CornerRadiusToScript(c->GetShapeRoundRectangleFactor()) : 0.0f);
    return 1;
}
// The element stores radians, so the angle is converted before the component is tested. The value
// is not wrapped, so 450 is passed on as two and a half times 180 degrees in radians.
int SetComponentShapeEllipseMinAngle( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const float f = P::AngleFromScript(ReadNumber(L, 2)); if (c) c->SetShapeEllipseMinAngle(f); return 0; }
int GetComponentShapeEllipseMinAngle( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushNumber(L, c ? P::AngleToScript(c->GetShapeEllipseMinAngle()) : 0.0f); return 1; }
int SetComponentShapeEllipseMaxAngle( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const float f = P::AngleFromScript(ReadNumber(L, 2)); if (c) c->SetShapeEllipseMaxAngle(f); return 0; }
// Without a component the largest angle is 360 and the smallest is 0, which together describe a
// full ellipse.
int GetComponentShapeEllipseMaxAngle( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushNumber(L, c ? P::AngleToScript(c->GetShapeEllipseMaxAngle()) : 360.0f); return 1; }

// Makes a setter and a getter for one flag. The first two names are those of the Lua functions,
// the last two the element's methods. The setter reads its argument before it tests the component,
// and the getter answers false when there is none.
#define VELMO_HUD_FLAG_FUNCTIONS( Set, Is, ElementSet, ElementIs )                                  \
    int Set( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ElementSet(b); return 0; } \
    int Is( lua_State *L )  { const HUDElement *c = ComponentAt(L, 1); PushBoolean(L, c && c->ElementIs()); return 1; }
// Four flags follow this pattern. The nearest-pixel flag is written out by hand after them, as it
// has a setter and no getter here.
VELMO_HUD_FLAG_FUNCTIONS(SetComponentVisible, IsComponentVisible, SetVisible, IsVisible)
VELMO_HUD_FLAG_FUNCTIONS(SetComponentActive, IsComponentActive, SetActive, IsActive)
VELMO_HUD_FLAG_FUNCTIONS(SetComponentAspectInvariant, IsComponentAspectInvariant, SetAspectInvariant, IsAspectInvariant)
VELMO_HUD_FLAG_FUNCTIONS(SetComponentIgnoredByMouse, IsComponentIgnoredByMouse, SetIgnoredByMouse, IsIgnoredByMouse)
#undef VELMO_HUD_FLAG_FUNCTIONS
int SetComponentAdjustedToNearestPixels( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->SetAdjustedToNearestPixels(b); return 0; }
int AddComponentEventHandler( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t iType = ReadInteger(L, 2);
    // The event number is passed on as it was read and the operation drops numbers outside 1 to 8.
    // If argument 3 yields a null action, the slot is set to null, as in the removal below.
    P::SetComponentEventHandler(c, iType, ActionAt(L, 3));
    return 0;
}
// Removing is storing a null action in the slot, so each event has at most one handler and adding
// a second one replaces the first.
int RemoveComponentEventHandler( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetComponentEventHandler(c, ReadInteger(L, 2), nullptr); return 0; }

// Text components: each kind has its own records over the shared text fields; K is the kind
enum TextKind : int { kTextLabel = HUDElement::kComponentTypeLabel, kTextEdit = HUDElement::kComponentTypeEdit,
                      // The values are the element's own type numbers, which keeps the four
                      // instantiations of each text function distinct.
                      kTextCheck = HUDElement::kComponentTypeCheck, kTextButton = HUDElement::kComponentTypeButton };

// Text sizes and spacings share this conversion with PushTextPercent. Both directions must stay a
// pair, or values drift when a script reads and writes them.
float TextPercentAt( lua_State *L, int i )  { return P::TextPercentFromScript(ReadNumber(L, i)); }
// Takes the getter as a method pointer, so the null test and the conversion are written once for
// height, letter spacing and line spacing. A missing component gives 0.
void PushTextPercent( lua_State *L, const HUDElement *c, float (HUDElement::*Get)( ) const ) { PushNumber(L, c ? P::TextPercentToScript((c->*Get)()) : 0.0f); }
// The same idea for byte values, which are pushed without conversion. The list getters use it too.
void PushByte( lua_State *L, const HUDElement *c, uint8_t (HUDElement::*Get)( ) const )      { PushUnsigned(L, c ? (c->*Get)() : 0u); }

// The function bodies do not look at K, so a label, an edit, a check and a button run the same
// code on the shared text fields.
template <int K> int SetText( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); P::SetComponentText(c, ReadText(L, 2)); return 0; }
// A missing component gives an empty text and not nil, so a script can join the result to another
// string without a test.
template <int K> int GetText( lua_State *L )            { const HUDElement *c = ComponentAt(L, 1); if (c) PushString(L, c->GetText()); else PushText(L, ""); return 1; }
template <int K> int SetTextHeight( lua_State *L )      { HUDElement *c = ComponentAt(L, 1); const float f = TextPercentAt(L, 2); if (c) c->SetTextHeight(f); return 0; }
template <int K> int GetTextHeight( lua_State *L )      { PushTextPercent(L, ComponentAt(L, 1), &HUDElement::GetTextHeight); return 1; }
template <int K> int SetTextLetterSpacing( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const float f = TextPercentAt(L, 2); if (c) c->SetTextLetterSpacing(f); return 0; }
template <int K> int GetTextLetterSpacing( lua_State *L ) { PushTextPercent(L, ComponentAt(L, 1), &HUDElement::GetTextLetterSpacing); return 1; }
template <int K> int SetTextLineSpacing( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const float f = TextPercentAt(L, 2); if (c) c->SetTextLineSpacing(f); return 0; }
template <int K> int GetTextLineSpacing( lua_State *L ) { PushTextPercent(L, ComponentAt(L, 1), &HUDElement::GetTextLineSpacing); return 1; }
template <int K> int SetTextAlignment( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // One script call sets both alignments, horizontal first. The getter pushes two values in that
    // order, so its results can be passed straight back.
    const uint8_t h = ReadByte(L, 2), v = ReadByte(L, 3);
    if (c) { c->SetTextHorizontalAlignment(h); c->SetTextVerticalAlignment(v); }
    return 0;
}
template <int K> int GetTextAlignment( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    PushByte(L, c, &HUDElement::GetTextHorizontalAlignment);
    PushByte(L, c, &HUDElement::GetTextVerticalAlignment);
    return 2;
}
// The byte is handed to the element without a range test. It is read before the component is
// tested, as in the setters above.
template <int K> int SetTextCase( lua_State *L )        { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetTextCase(i); return 0; }
template <int K> int GetTextCase( lua_State *L )        { PushByte(L, ComponentAt(L, 1), &HUDElement::GetTextCase); return 1; }
template <int K> int SetTextEncoding( lua_State *L )    { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetTextEncoding(i); return 0; }
template <int K> int GetTextEncoding( lua_State *L )    { PushByte(L, ComponentAt(L, 1), &HUDElement::GetTextEncoding); return 1; }
template <int K> int SetTextDirection( lua_State *L )   { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) c->SetTextDirection(i); return 0; }
template <int K> int GetTextDirection( lua_State *L )   { PushByte(L, ComponentAt(L, 1), &HUDElement::GetTextDirection); return 1; }
// Without a component the bounds are not read
template <int K> int SetTextDisplayRange( lua_State *L )
{
    // All text kinds go through the label's range methods. The bounds are 16-bit numbers, the
    // smaller first.
    if (HUDElement *c = ComponentAt(L, 1)) c->LabelSetTextDisplayRange(ReadShort(L, 2), ReadShort(L, 3));
    return 0;
}
template <int K> int GetTextDisplayRange( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    PushUnsigned(L, c ? c->LabelGetTextDisplayRangeMin() : 0u);
    // The default upper bound is the largest 16-bit number, 65535. Together with 0 below it this
    // is the widest range, so nothing is cut off.
    PushUnsigned(L, c ? c->LabelGetTextDisplayRangeMax() : 0xFFFFu);
    return 2;
}
// Gives the script a boolean so that a font name that was not accepted can be noticed. The
// component is read first, then the name.
template <int K> int SetFont( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetComponentFont(c, ReadText(L, 2))); return 1; }
template <int K> int GetFontName( lua_State *L )        { PushString(L, P::GetComponentFontName(ComponentAt(L, 1))); return 1; }
// Shared by every kind, the list included
int EnableTextAntialiasing( lua_State *L )  { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->SetTextAntialiased(b); return 0; }
int IsTextAntialiasingEnabled( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushBoolean(L, c && c->IsTextAntialiased()); return 1; }
// The count is asked from the component at the time of the call, and a missing component has 0
// lines.
int GetTextTotalLineCount( lua_State *L )   { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->ComputeTextTotalLineCount() : 0u); return 1; }

// Edit, check and button. An action setter stores only when both handles resolve
template <void (HUDElement::*Set)( HUDAction * )>
int SetKindAction( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    HUDAction *a = ActionAt(L, 2);
    // A nil action leaves the earlier one in place, so functions built on this template cannot
    // remove an action. The slider and list setters do not use it and hand a null action to their
    // operation.
    if (c && a) (c->*Set)(a);
    return 0;
}
// The edit has its own text function beside the shared SetText, and it goes through another
// operation. Changing one does not change the other.
int SetEditText( lua_State *L )             { HUDElement *c = ComponentAt(L, 1); P::SetEditText(c, ReadText(L, 2)); return 0; }
// The limit is a 16-bit number, so the largest that can be stored is 65535.
int SetEditTextMaxLength( lua_State *L )    { HUDElement *c = ComponentAt(L, 1); const uint16_t i = ReadShort(L, 2); if (c) c->EditSetTextMaxChars(i); return 0; }
int GetEditTextMaxLength( lua_State *L )    { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->EditGetTextMaxChars() : 0u); return 1; }
int SetEditOnChangedAction( lua_State *L )  { return SetKindAction<&HUDElement::EditSetOnChangedAction>(L); }
int SetEditSecure( lua_State *L )           { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->EditSetSecure(b); return 0; }
int IsEditSecure( lua_State *L )            { const HUDElement *c = ComponentAt(L, 1); PushBoolean(L, c && c->EditIsSecure()); return 1; }
int SetEditCursorPosition( lua_State *L )   { HUDElement *c = ComponentAt(L, 1); P::SetEditCursorPosition(c, ReadShort(L, 2)); return 0; }
int GetEditCursorPosition( lua_State *L )   { PushUnsigned(L, P::GetEditCursorPosition(ComponentAt(L, 1))); return 1; }
// This and the next function split the text at the cursor. Both get their string from an operation
// that accepts the component as it was read, null included.
int GetEditTextBeforeCursor( lua_State *L ) { PushString(L, P::GetEditTextBeforeCursor(ComponentAt(L, 1))); return 1; }
int GetEditTextAfterCursor( lua_State *L )  { PushString(L, P::GetEditTextAfterCursor(ComponentAt(L, 1))); return 1; }
int SetCheckIcons( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // Both names are read before the operation runs, the checked icon first. One boolean answers
    // for the pair, so a false does not say which name failed.
    const char *pChecked = ReadText(L, 2), *pUnchecked = ReadText(L, 3);
    PushBoolean(L, P::SetCheckIcons(c, pChecked, pUnchecked));
    return 1;
}
int SetCheckOnCheckedAction( lua_State *L ) { return SetKindAction<&HUDElement::CheckSetOnCheckedAction>(L); }
int SetCheckOnUncheckedAction( lua_State *L ) { return SetKindAction<&HUDElement::CheckSetOnUncheckedAction>(L); }
// Stores the state directly on the component and runs no action from here.
int SetCheckState( lua_State *L )           { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->CheckSetChecked(b); return 0; }
int GetCheckState( lua_State *L )           { const HUDElement *c = ComponentAt(L, 1); PushBoolean(L, c && c->CheckIsChecked()); return 1; }
int SetButtonOnClickAction( lua_State *L )  { return SetKindAction<&HUDElement::ButtonSetOnClickAction>(L); }
int SetButtonOnClickedAction( lua_State *L ) { return SetKindAction<&HUDElement::ButtonSetOnClickedAction>(L); }
// One operation serves both click actions: false asks for the on-click action and true for the
// on-clicked one. The flags must agree with the two setters above, or a script would read back the
// wrong action.
int GetButtonOnClickAction( lua_State *L )  { PushAction(L, P::GetButtonAction(ComponentAt(L, 1), false)); return 1; }
int GetButtonOnClickedAction( lua_State *L ) { PushAction(L, P::GetButtonAction(ComponentAt(L, 1), true)); return 1; }
int SetLabelIcon( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetLabelIcon(c, ReadText(L, 2))); return 1; }

// Movie, render map, pixel map and progress
int SetMovieClip( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetMovieClip(c, ReadText(L, 2))); return 1; }
// Uses an operation of its own instead of the one for clips, so the name is not treated like the
// name given to SetMovieClip.
int SetMovieExternalClip( lua_State *L )    { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetMovieExternalClip(c, ReadText(L, 2))); return 1; }
int SetMovieOnStopAction( lua_State *L )    { return SetKindAction<&HUDElement::MovieSetOnStopAction>(L); }
int GetMovieBufferingProgress( lua_State *L ) { PushNumber(L, P::ProgressToScript(P::GetMovieBufferingProgress(ComponentAt(L, 1)))); return 1; }
int GetMoviePlaybackProgress( lua_State *L ) { PushNumber(L, P::ProgressToScript(P::GetMoviePlaybackProgress(ComponentAt(L, 1)))); return 1; }
// The two progress functions convert their fraction for the script. The cursor is pushed exactly
// as the operation gives it.
int GetMoviePlaybackCursor( lua_State *L )  { PushNumber(L, P::GetMoviePlaybackCursor(ComponentAt(L, 1))); return 1; }
int SetMovieTransparentColor( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint8_t r = ReadByte(L, 2), g = ReadByte(L, 3), b = ReadByte(L, 4);
    // The three colour parts are bytes, while the last value is signed: the 16 bits 0xFFFF become
    // -1. Without the cast a negative setting would arrive as a large positive number.
    P::SetMovieTransparentColor(c, r, g, b, int16_t(ReadShort(L, 5)));
    return 0;
}
// The play, pause and stop functions pass the component on without a test, so a null one is left
// to the operation.
int PlayMovie( lua_State *L )               { P::PlayMovie(ComponentAt(L, 1)); return 0; }
int PauseMovie( lua_State *L )              { P::PauseMovie(ComponentAt(L, 1)); return 0; }
int StopMovie( lua_State *L )               { P::StopMovie(ComponentAt(L, 1)); return 0; }
int SetRenderMap( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); P::SetRenderMap(c, ReadText(L, 2)); return 0; }
int GetRenderMapName( lua_State *L )        { PushString(L, P::GetRenderMapName(ComponentAt(L, 1))); return 1; }
int SetPixelMap( lua_State *L )             { HUDElement *c = ComponentAt(L, 1); P::SetPixelMap(c, ReadText(L, 2)); return 0; }
int GetPixelMapName( lua_State *L )         { PushString(L, P::GetPixelMapName(ComponentAt(L, 1))); return 1; }
// Pushes a handle of another kind than the component's, so the result works with functions that
// take a pixel map and not with those here that take a component.
int GetPixelMap( lua_State *L )             { const HUDElement *c = ComponentAt(L, 1); PushHandle(L, AIStack::kHandlePixelMap, c ? c->PixelMapGetPixelMap() : nullptr); return 1; }
// The value is a single byte, and the operation receives it together with the component, null or
// not.
int SetProgressValue( lua_State *L )        { HUDElement *c = ComponentAt(L, 1); P::SetProgressValue(c, ReadByte(L, 2)); return 0; }
int GetProgressValue( lua_State *L )        { PushByte(L, ComponentAt(L, 1), &HUDElement::ProgressGetValue); return 1; }
int SetProgressType( lua_State *L )         { HUDElement *c = ComponentAt(L, 1); P::SetProgressType(c, ReadByte(L, 2)); return 0; }
int GetProgressType( lua_State *L )         { PushByte(L, ComponentAt(L, 1), &HUDElement::ProgressGetType); return 1; }

// Actions built by scripts: only action handles are written to. A handle argument is stored as
// the address of whatever its entry names (null when it names nothing); nil, tables and
// functions as a null address
int BeginActionCommand( lua_State *L )      { HUDAction *a = ActionAt(L, 1); P::BeginActionCommand(a, ReadByte(L, 2)); return 0; }
// A command is built on one action over several calls: begin it, push its arguments, end it. This
// function adds one argument, choosing the stored type from the type of the Lua value. The order
// of the calls is the order of the arguments.
int PushActionCommandArgument( lua_State *L )
{
    HUDAction *a = ActionAt(L, 1);
    // The methods are called directly on the action below, so the null test has to be here and not
    // in an operation.
    if (a == nullptr) return 0;
    switch (GetLuaArgumentKind(L, 2))
    {
        case kArgumentBoolean:  a->PushCommandArgumentBoolean(ReadBoolean(L, 2)); break;
        case kArgumentNumber:   a->PushCommandArgumentNumber(ReadNumber(L, 2)); break;
        case kArgumentString:   a->PushCommandArgumentString(ReadText(L, 2)); break;
        case kArgumentHandle:
        {
            uint8_t iKind = 0;
            void *p = nullptr;
            // The pointer is set back to null when the read fails, so whatever the call may have
            // left in it is not stored. The kind is read but not looked at, as handles of each
            // kind are accepted.
            if (!ReadHandleEntry(L, 2, iKind, p)) p = nullptr;
            a->PushCommandArgumentPointer(p);
            break;
        }
        // Something is pushed even for a kind that has no stored form. Skipping it would move each
        // later argument one place forward.
        default:                a->PushCommandArgumentPointer(nullptr); break;
    }
    return 0;
}
// The byte is passed to the operation as a selector, so this argument is not a value taken from
// the script at this moment.
int PushActionCommandRuntimeArgument( lua_State *L ) { HUDAction *a = ActionAt(L, 1); P::PushActionCommandRuntimeArgument(a, ReadByte(L, 2)); return 0; }
int EndActionCommand( lua_State *L )        { P::EndActionCommand(ActionAt(L, 1)); return 0; }

// Timers: a nil action keeps the on-tick action; the tick time is not clamped
int SetTimerOnTickAction( lua_State *L )    { HUDTimer *t = TimerAt(L, 1); HUDAction *a = ActionAt(L, 2); if (t && a) t->SetOnTickAction(a); return 0; }
// The time is read before the timer is tested and reaches the timer as given, negative numbers and
// zero included.
int SetTimerTickTime( lua_State *L )        { HUDTimer *t = TimerAt(L, 1); const float f = ReadNumber(L, 2); if (t) t->SetTickTime(f); return 0; }
int StartTimer( lua_State *L )              { if (HUDTimer *t = TimerAt(L, 1)) t->Start(); return 0; }
int StopTimer( lua_State *L )               { if (HUDTimer *t = TimerAt(L, 1)) t->Stop(); return 0; }

// Action control: arguments 3 onward by kind, in order
int CallAction( lua_State *L )
{
    const GamePlayer *u = UserAt(L, 1);
    const char *pTag = ReadText(L, 2);
    // The count of arguments is taken once, before the loop. With only the user and the tag it is
    // 2, so the loop does not run and the action is called without arguments.
    const int n = lua_gettop(L);
    Array<P::CallArgument, kMemAI> aArguments;
    for (int i = 3; i <= n; ++i)
    {
        // Made anew for each argument, so a value from the argument before cannot remain in the
        // fields that this one leaves unset.
        P::CallArgument o;
        switch (GetLuaArgumentKind(L, i))
        {
            case kArgumentBoolean:  o.iKind = 1; o.b = ReadBoolean(L, i); break;
            case kArgumentNumber:   o.iKind = 2; o.f = ReadNumber(L, i); break;
            case kArgumentString:   o.iKind = 3; o.p = ReadText(L, i); break;
            default:                break;
        }
        // Kinds without a case are added too, with the entry as constructed, so positions are
        // kept. For the arguments 5, nil and "x" three entries result: the first of kind 2, the
        // second untouched and the third of kind 3.
        aArguments.Add(o);
    }
    // With no entries a null pointer is passed, since taking the address of element 0 of an empty
    // array would not be valid. The array is local, so the operation must not keep the pointer
    // after it returns.
    PushBoolean(L, P::CallAction(u, pTag, aArguments.GetCount() ? &aArguments[0] : nullptr, aArguments.GetCount()));
    return 1;
}
// Like the three below, it names the action by tag and not by handle, and the script gets no
// answer.
int StopAction( lua_State *L )              { const GamePlayer *u = UserAt(L, 1); P::StopAction(u, ReadText(L, 2)); return 0; }
int FinishAction( lua_State *L )            { const GamePlayer *u = UserAt(L, 1); P::FinishAction(u, ReadText(L, 2)); return 0; }
int PauseAction( lua_State *L )             { const GamePlayer *u = UserAt(L, 1); P::PauseAction(u, ReadText(L, 2)); return 0; }
int ResumeAction( lua_State *L )            { const GamePlayer *u = UserAt(L, 1); P::ResumeAction(u, ReadText(L, 2)); return 0; }
// Without a HUD nothing is pushed
template <bool (*Query)( const GamePlayer *, const char *, bool & )>
int ActionQuery( lua_State *L )
{
    const GamePlayer *u = UserAt(L, 1);
    bool b = false;
    // The return value of the query says whether there was an answer, and b carries the answer. A
    // script that assigns the result of a call without results gets nil, so it can tell "no HUD"
    // from false.
    if (!Query(u, ReadText(L, 2), b)) return 0;
    PushBoolean(L, b);
    return 1;
}
// The operation is a template argument, so its signature must stay as declared above: a player, a
// tag and a boolean to fill.
int IsActionRunning( lua_State *L )         { return ActionQuery<&P::IsActionRunning>(L); }
int IsActionPaused( lua_State *L )          { return ActionQuery<&P::IsActionPaused>(L); }
int StopAllActions( lua_State *L )          { P::StopAllActions(UserAt(L, 1)); return 0; }
int PauseAllActions( lua_State *L )         { P::PauseAllActions(UserAt(L, 1)); return 0; }
int ResumeAllActions( lua_State *L )        { P::ResumeAllActions(UserAt(L, 1)); return 0; }
int FinishAllActions( lua_State *L )        { P::FinishAllActions(UserAt(L, 1)); return 0; }

// Under the cursor, focus and modal mode
int GetUnderCursorComponent( lua_State *L ) { PushComponent(L, P::GetUnderCursorComponent(UserAt(L, 1))); return 1; }
int GetUnderCursorListItem( lua_State *L )
{
    uint32_t i = 0;
    // The index is passed back through i and is used only when the operation reports success. Nil
    // therefore means that no item is under the cursor, while 0 is a real item.
    if (P::GetUnderCursorListItem(UserAt(L, 1), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}
int GetComponentAtPoint( lua_State *L )
{
    const GamePlayer *u = UserAt(L, 1);
    // The point is given on the scale used for component positions, so what GetCursorPosition
    // returned can be passed in directly.
    const float x = P::PositionFromScript(ReadNumber(L, 2)), y = P::PositionFromScript(ReadNumber(L, 3));
    PushComponent(L, P::GetComponentAtPoint(u, x, y));
    return 1;
}
int GetFocusedComponent( lua_State *L )     { PushComponent(L, P::GetFocusedComponent(UserAt(L, 1))); return 1; }
// Entering may be refused and answers a boolean, while leaving returns nothing. Both take the
// component and not a user.
int EnterModalMode( lua_State *L )          { PushBoolean(L, P::EnterModalMode(ComponentAt(L, 1))); return 1; }
int LeaveModalMode( lua_State *L )          { P::LeaveModalMode(ComponentAt(L, 1)); return 0; }
// The action may be null and is handed on like that, unlike in SetKindAction, which drops a null
// action before it reaches the component.
int SetDefaultOnClickAction( lua_State *L ) { const GamePlayer *u = UserAt(L, 1); P::SetDefaultOnClickAction(u, ActionAt(L, 2)); return 0; }
int SetDefaultOnClickedAction( lua_State *L ) { const GamePlayer *u = UserAt(L, 1); P::SetDefaultOnClickedAction(u, ActionAt(L, 2)); return 0; }

// Lists: items, columns and selection (any component kind: its own list state)
int GetListItemCount( lua_State *L )        { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->ListGetItemCount() : 0u); return 1; }
int AddListItem( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = P::AddListItem(c, ReadText(L, 2));
    // The marker for failure is turned into nil here, so scripts do not see kInvalidIndex as if it
    // were the index of a new item.
    if (i != HUDElement::kInvalidIndex) PushUnsigned(L, i); else PushNil(L);
    return 1;
}
// Items after the removed one have to be expected at other indices, so a script that removes
// several should go from the last to the first.
int RemoveListItemAt( lua_State *L )        { HUDElement *c = ComponentAt(L, 1); const uint32_t i = ReadIndex(L, 2); if (c) c->ListRemoveItemAt(i); return 0; }
int RemoveListAllItems( lua_State *L )      { if (HUDElement *c = ComponentAt(L, 1)) c->ListRemoveAllItems(); return 0; }
int SelectListAllItems( lua_State *L )      { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListSelectAllItems(b); return 0; }
int SelectListItemAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // The item is read as a plain number and not with ReadIndex, and the operation receives it as
    // a float. It can therefore still see negative or fractional values that an unsigned index
    // could not carry.
    const float f = ReadNumber(L, 2);
    P::SelectListItemAt(c, f, ReadBoolean(L, 3));
    return 0;
}
int EnableListItemSelectionAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = ReadIndex(L, 2);
    const bool b = ReadBoolean(L, 3);
    // The script says whether selection is enabled and the element stores whether it is disabled,
    // so the flag is turned round: true is stored as false.
    if (c) c->ListSetItemSelectionDisabledAt(i, !b);
    return 0;
}
int GetListItemTextAt( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    // The first index is the item and the second the column. The functions for item text, icon and
    // child all read them in this order.
    const uint32_t i = ReadIndex(L, 2), k = ReadIndex(L, 3);
    if (c) PushString(L, c->ListGetItemTextAt(i, k)); else PushText(L, "");
    return 1;
}
int GetListItemIconAt( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = ReadIndex(L, 2), k = ReadIndex(L, 3);
    // The component is passed without a test, so the operation must cope with null. The text
    // getter above tests here instead, as it calls the element directly.
    PushString(L, P::GetListItemIconName(c, i, k));
    return 1;
}
// Hidden record: answers nothing
int GetListItemChildAt( lua_State * )       { return 0; }
int SetListItemTextAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = ReadIndex(L, 2), k = ReadIndex(L, 3);
    P::SetListItemTextAt(c, i, k, ReadText(L, 4));
    return 0;
}
int SetListItemIconAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = ReadIndex(L, 2), k = ReadIndex(L, 3);
    // The icon name is read last and the script is told whether the icon was set, while
    // SetListItemTextAt gives no answer.
    PushBoolean(L, P::SetListItemIconAt(c, i, k, ReadText(L, 4)));
    return 1;
}
int SetListItemChildAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t i = ReadIndex(L, 2), k = ReadIndex(L, 3);
    // Argument 4 is a component handle. It may be null, and the operation decides what that means
    // and answers with a boolean.
    PushBoolean(L, P::SetListItemChildAt(c, i, k, ComponentAt(L, 4)));
    return 1;
}
int GetListColumnCount( lua_State *L )      { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->ListGetColumnCount() : 0u); return 1; }
int AddListColumn( lua_State *L )           { PushUnsigned(L, P::AddListColumn(ComponentAt(L, 1))); return 1; }
int SetListColumnWidthAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t k = ReadIndex(L, 2);
    // List widths have their own conversion, separate from the one for text sizes. The getter
    // below uses its counterpart, so the two must be changed together.
    const float f = P::ListPercentFromScript(ReadNumber(L, 3));
    if (c) c->ListSetColumnWidth(k, f);
    return 0;
}
int GetListColumnWidthAt( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    const uint32_t k = ReadIndex(L, 2);
    PushNumber(L, c ? P::ListPercentToScript(c->ListGetColumnWidth(k)) : 0.0f);
    return 1;
}
// Goes through an operation although RemoveListItemAt calls the element directly, so a null
// component is passed on here and not tested.
int RemoveListColumnAt( lua_State *L )      { HUDElement *c = ComponentAt(L, 1); P::RemoveListColumnAt(c, ReadIndex(L, 2)); return 0; }
int SetListColumnTextAlignmentAt( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const uint32_t k = ReadIndex(L, 2);
    const uint8_t h = ReadByte(L, 3), v = ReadByte(L, 4);
    // Sets both alignments of one column in the order in which the script gives them, horizontal
    // and then vertical.
    if (c) { c->ListSetColumnTextHorizontalAlignmentAt(k, h); c->ListSetColumnTextVerticalAlignmentAt(k, v); }
    return 0;
}
int EnableListSingleSelection( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableSingleSelection(b); return 0; }
// A flag of its own beside single selection: setting one here does not change the other.
int EnableListSingleSelectionToggling( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableSingleSelectionToggling(b); return 0; }
int EnableListSelection( lua_State *L )     { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableSelection(b); return 0; }
int GetListSelectedItemCount( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushUnsigned(L, c ? c->ListGetSelectedItemCount() : 0u); return 1; }
int GetListSelectedItemAt( lua_State *L )
{
    const HUDElement *c = ComponentAt(L, 1);
    const uint32_t k = ReadIndex(L, 2);
    // The index is pushed as a float, which holds whole numbers exactly up to 16777216. A missing
    // component gives 0, the same number as the first item, so check the count of selected items
    // first.
    PushNumber(L, c ? float(c->ListGetSelectedItemAt(k)) : 0.0f);
    return 1;
}
// A null action reaches the operation, where the setters built on SetKindAction would drop it.
int SetListOnSelectionChangedAction( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetListOnSelectionChangedAction(c, ActionAt(L, 2)); return 0; }

// List appearance. The text height and font are the fields every text kind shares
template <void (HUDElement::*Set)( float )>
int SetListPercent( lua_State *L )          { HUDElement *c = ComponentAt(L, 1); const float f = P::ListPercentFromScript(ReadNumber(L, 2)); if (c) (c->*Set)(f); return 0; }
// The reading half of SetListPercent. A property needs both halves on the same conversion,
// otherwise a script would read another number than it wrote.
template <float (HUDElement::*Get)( ) const>
int GetListPercent( lua_State *L )          { const HUDElement *c = ComponentAt(L, 1); PushNumber(L, c ? P::ListPercentToScript((c->*Get)()) : 0.0f); return 1; }
// Reads arguments 2 to 5 as one colour and gives it to the setter by value. The setter is fixed at
// compile time, so a new colour property needs only a line with its method.
template <void (HUDElement::*Set)( GFXColor )>
int SetListColor( lua_State *L )            { HUDElement *c = ComponentAt(L, 1); const GFXColor k = ColorValueAt(L, 2); if (c) (c->*Set)(k); return 0; }
// Pushes four numbers, all 0 when there is no component.
template <GFXColor (HUDElement::*Get)( ) const>
int GetListColor( lua_State *L )            { const HUDElement *c = ComponentAt(L, 1); PushColor(L, c ? (c->*Get)().GetR8G8B8A8() : 0u); return 4; }
// Only the writing half exists for bytes, as PushByte already covers reading.
template <void (HUDElement::*Set)( uint8_t )>
int SetListByte( lua_State *L )             { HUDElement *c = ComponentAt(L, 1); const uint8_t i = ReadByte(L, 2); if (c) (c->*Set)(i); return 0; }

// This and the other one-line list functions only choose the method. The reading, the conversion
// and the null test are in the template.
int SetListItemsHeight( lua_State *L )      { return SetListPercent<&HUDElement::ListSetItemsHeight>(L); }
int GetListItemsHeight( lua_State *L )      { return GetListPercent<&HUDElement::ListGetItemsHeight>(L); }
// Both image setters answer nothing although their records name a result
int SetListItemsBackgroundImage( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetListItemsBackgroundImage(c, ReadText(L, 2), false); return 0; }
// The flag chooses between the two images: false is the one for normal items and true the one for
// selected items. Setter and getter must use the same flag.
int GetListItemsBackgroundImageName( lua_State *L ) { PushString(L, P::GetListItemsBackgroundImageName(ComponentAt(L, 1), false)); return 1; }
int SetListItemsBackgroundColor( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    const GFXColor k = ColorValueAt(L, 2);
    // One call gives odd and even items the same colour. To read it back, a script asks for either
    // of the two below.
    if (c) { c->ListSetItemsBackgroundColorOdd(k); c->ListSetItemsBackgroundColorEven(k); }
    return 0;
}
int SetListItemsBackgroundColorOdd( lua_State *L ) { return SetListColor<&HUDElement::ListSetItemsBackgroundColorOdd>(L); }
int GetListItemsBackgroundColorOdd( lua_State *L ) { return GetListColor<&HUDElement::ListGetItemsBackgroundColorOdd>(L); }
int SetListItemsBackgroundColorEven( lua_State *L ) { return SetListColor<&HUDElement::ListSetItemsBackgroundColorEven>(L); }
int GetListItemsBackgroundColorEven( lua_State *L ) { return GetListColor<&HUDElement::ListGetItemsBackgroundColorEven>(L); }
int SetListItemsBackgroundImageSelected( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetListItemsBackgroundImage(c, ReadText(L, 2), true); return 0; }
int GetListItemsBackgroundImageSelectedName( lua_State *L ) { PushString(L, P::GetListItemsBackgroundImageName(ComponentAt(L, 1), true)); return 1; }
int SetListItemsBackgroundColorSelected( lua_State *L ) { return SetListColor<&HUDElement::ListSetItemsBackgroundColorSelected>(L); }
int GetListItemsBackgroundColorSelected( lua_State *L ) { return GetListColor<&HUDElement::ListGetItemsBackgroundColorSelected>(L); }
// Selected items have a text colour of their own here beside their background colour, set with the
// same four arguments.
int SetListItemsForegroundColorSelected( lua_State *L ) { return SetListColor<&HUDElement::ListSetItemsForegroundColorSelected>(L); }
int GetListItemsForegroundColorSelected( lua_State *L ) { return GetListColor<&HUDElement::ListGetItemsForegroundColorSelected>(L); }
int SetListTextLeftMargin( lua_State *L )   { return SetListPercent<&HUDElement::ListSetTextLeftMargin>(L); }
int GetListTextLeftMargin( lua_State *L )   { return GetListPercent<&HUDElement::ListGetTextLeftMargin>(L); }
int SetListTextRightMargin( lua_State *L )  { return SetListPercent<&HUDElement::ListSetTextRightMargin>(L); }
int GetListTextRightMargin( lua_State *L )  { return GetListPercent<&HUDElement::ListGetTextRightMargin>(L); }
int SetListTextHeight( lua_State *L )       { return SetListPercent<&HUDElement::ListSetTextHeight>(L); }
int GetListTextHeight( lua_State *L )       { return GetListPercent<&HUDElement::ListGetTextHeight>(L); }
int SetListTextLetterSpacing( lua_State *L ) { return SetListPercent<&HUDElement::ListSetTextLetterSpacing>(L); }
int GetListTextLetterSpacing( lua_State *L ) { return GetListPercent<&HUDElement::ListGetTextLetterSpacing>(L); }
int SetListTextLineSpacing( lua_State *L )  { return SetListPercent<&HUDElement::ListSetTextLineSpacing>(L); }
int GetListTextLineSpacing( lua_State *L )  { return GetListPercent<&HUDElement::ListGetTextLineSpacing>(L); }
int SetListTextFont( lua_State *L )         { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetListTextFont(c, ReadText(L, 2))); return 1; }
// The setter has a list operation of its own, but the name is read with the operation all text
// components use, as the font field is the same.
int GetListTextFontName( lua_State *L )     { PushString(L, P::GetComponentFontName(ComponentAt(L, 1))); return 1; }
int SetListTextCase( lua_State *L )         { return SetListByte<&HUDElement::ListSetTextCase>(L); }
// Goes through PushByte, so a missing list answers 0.
int GetListTextCase( lua_State *L )         { PushByte(L, ComponentAt(L, 1), &HUDElement::ListGetTextCase); return 1; }
int SetListTextEncoding( lua_State *L )     { return SetListByte<&HUDElement::ListSetTextEncoding>(L); }
int GetListTextEncoding( lua_State *L )     { PushByte(L, ComponentAt(L, 1), &HUDElement::ListGetTextEncoding); return 1; }
int SetListTextDirection( lua_State *L )    { return SetListByte<&HUDElement::ListSetTextDirection>(L); }
int GetListTextDirection( lua_State *L )    { PushByte(L, ComponentAt(L, 1), &HUDElement::ListGetTextDirection); return 1; }
int SetListIconsHeight( lua_State *L )      { return SetListPercent<&HUDElement::ListSetIconsHeight>(L); }

// List scrolling and scroll bar
int EnableListSmoothScrolling( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableSmoothScrolling(b); return 0; }
int EnableListFingerScrolling( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableFingerScrolling(b); return 0; }
int EnableListMouseWheelHandling( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const bool b = ReadBoolean(L, 2); if (c) c->ListEnableMouseScrollWheel(b); return 0; }
// The inertia is a plain number in both directions. It does not pass through the percentage
// conversion that the list sizes use.
int SetListFingerScrollingInertia( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); const float f = ReadNumber(L, 2); if (c) c->ListSetFingerScrollingInertia(f); return 0; }
int GetListFingerScrollingInertia( lua_State *L ) { const HUDElement *c = ComponentAt(L, 1); PushNumber(L, c ? c->ListGetFingerScrollingInertia() : 0.0f); return 1; }
int SetListVerticalScrollBarWidth( lua_State *L ) { return SetListPercent<&HUDElement::ListSetVScrollBarWidth>(L); }
// The position is given to an operation and not to the element, and it is passed unconverted
// together with a component that may be null.
int SetListVerticalScrollPos( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetListVerticalScrollPos(c, ReadNumber(L, 2)); return 0; }
int GetListVerticalScrollPos( lua_State *L ) { PushNumber(L, P::GetListVerticalScrollPos(ComponentAt(L, 1))); return 1; }
int SetListVerticalScrollBarArrowHeight( lua_State *L ) { return SetListPercent<&HUDElement::ListSetVScrollBarArrowsHeight>(L); }
int SetListScrollBarBackgroundColor( lua_State *L ) { return SetListColor<&HUDElement::ListSetScrollBarBackgroundColor>(L); }
int SetListScrollBarForegroundColor( lua_State *L ) { return SetListColor<&HUDElement::ListSetScrollBarForegroundColor>(L); }
int SetListScrollBarArrowColor( lua_State *L ) { return SetListColor<&HUDElement::ListSetScrollBarArrowColor>(L); }
// The number of images comes from the size of the slot array, so the names read always match the
// slots in number. With three slots the names are arguments 2, 3 and 4.
template <uint32_t N>
int SetScrollBarImages( lua_State *L, const uint8_t (&aSlots)[N] )
{
    HUDElement *c = ComponentAt(L, 1);
    const char *aNames[N];
    // The name at i belongs to the slot at i. The offset of 2 skips the component and the fact
    // that Lua counts from 1.
    for (uint32_t i = 0; i < N; ++i) aNames[i] = ReadText(L, int(i) + 2);
    PushBoolean(L, P::SetListScrollBarImages(c, aSlots, aNames, N));
    return 1;
}
int SetListScrollBarBackgroundImages( lua_State *L )
{
    // The order of the slots is the order of the script's arguments: top, middle, bottom. Changing
    // it would swap the images of existing scripts.
    static const uint8_t a[] = { HUDElement::kScrollBackgroundTop, HUDElement::kScrollBackgroundMiddle, HUDElement::kScrollBackgroundBottom };
    return SetScrollBarImages(L, a);
}
int SetListScrollBarForegroundImages( lua_State *L )
{
    static const uint8_t a[] = { HUDElement::kScrollForegroundTop, HUDElement::kScrollForegroundMiddle, HUDElement::kScrollForegroundBottom };
    return SetScrollBarImages(L, a);
}
int SetListScrollBarArrowImages( lua_State *L )
{
    // Arrows have no middle part, so N is 2 and only arguments 2 and 3 are read.
    static const uint8_t a[] = { HUDElement::kScrollArrowTop, HUDElement::kScrollArrowBottom };
    return SetScrollBarImages(L, a);
}

// Sliders: bounds and value truncated to 32 bits (ReadInteger), stored as 16
int SetSliderType( lua_State *L )           { HUDElement *c = ComponentAt(L, 1); P::SetSliderType(c, ReadByte(L, 2)); return 0; }
int GetSliderType( lua_State *L )           { PushUnsigned(L, P::GetSliderType(ComponentAt(L, 1))); return 1; }
int SetSliderRange( lua_State *L )
{
    HUDElement *c = ComponentAt(L, 1);
    // ReadInteger gives an unsigned number and the cast brings the sign back: 0xFFFFFFF6 becomes
    // -10. Sliders can therefore have bounds below 0.
    const int32_t a = int32_t(ReadInteger(L, 2)), b = int32_t(ReadInteger(L, 3));
    P::SetSliderRange(c, a, b);
    return 0;
}
int GetSliderRange( lua_State *L )
{
    int32_t a = 0, b = 0;
    // The bounds are pushed as numbers and not with PushUnsigned, so negative ones keep their
    // sign. A missing range gives two nils and the number of results stays 2.
    if (P::GetSliderRange(ComponentAt(L, 1), a, b)) { PushNumber(L, float(a)); PushNumber(L, float(b)); }
    else { PushNil(L); PushNil(L); }
    return 2;
}
int SetSliderValue( lua_State *L )          { HUDElement *c = ComponentAt(L, 1); P::SetSliderValue(c, int32_t(ReadInteger(L, 2))); return 0; }
// The value is signed like the bounds and is pushed as a number for the same reason.
int GetSliderValue( lua_State *L )          { PushNumber(L, float(P::GetSliderValue(ComponentAt(L, 1)))); return 1; }
int SetSliderThumbImage( lua_State *L )     { HUDElement *c = ComponentAt(L, 1); PushBoolean(L, P::SetSliderThumbImage(c, ReadText(L, 2))); return 1; }
// A null action is handed to the operation as it is, so it is decided there whether the old action
// is kept.
int SetSliderOnChangedAction( lua_State *L ) { HUDElement *c = ComponentAt(L, 1); P::SetSliderOnChangedAction(c, ActionAt(L, 2)); return 0; }

} // namespace

}} // namespace Corvane::EngineCore

// The macro names the record list and has to be defined before the header that uses it. The
// include stays at the end because the Lua functions above are local to this source file and must
// already be declared where tables refer to them.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
