#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD_Native.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore { namespace HUDNative {

namespace {

typedef AIScriptAPI_HUD P;

// Arguments read as the script binding reads them: handles of their own kind only, whole numbers
// as the low bits of the 64-bit truncation, texts null for nil and booleans
const GamePlayer *User( const NativeArgs &a, uint32_t k )   { return static_cast<const GamePlayer *>(a.ReadHandle(k, AIStack::kHandleUser)); }
[[gnu::always_inline]] inline HUDElement *Component( const NativeArgs &a, uint32_t k )    { return static_cast<HUDElement *>(a.ReadHandle(k, AIStack::kHandleHUDComponent)); }
HUDAction *Action( const NativeArgs &a, uint32_t k )        { return static_cast<HUDAction *>(a.ReadHandle(k, AIStack::kHandleHUDAction)); }
HUDTimer *Timer( const NativeArgs &a, uint32_t k )          { return static_cast<HUDTimer *>(a.ReadHandle(k, AIStack::kHandleHUDTimer)); }
const char *Text( const NativeArgs &a, uint32_t k )         { return a.ReadText(k).GetBuffer(); }
uint8_t Byte( const NativeArgs &a, uint32_t k )             { return uint8_t(a.ReadIndex(k) & 0xFFu); }
uint32_t ColorAt( const NativeArgs &a, uint32_t k )         { return P::ColorFromBytes(Byte(a, k), Byte(a, k + 1), Byte(a, k + 2), Byte(a, k + 3)); }
GFXColor ColorValueAt( const NativeArgs &a, uint32_t k )    { GFXColor c; c.SetR8G8B8A8(ColorAt(a, k)); return c; }
float VolumeAt( const NativeArgs &a, uint32_t k )           { return P::VolumeFromScript(a.ReadNumber(k)); }

void PushComponent( NativeResults &r, HUDElement *c )       { r.PushHandle(AIStack::kHandleHUDComponent, c); }
void PushAction( NativeResults &r, HUDAction *p )           { r.PushHandle(AIStack::kHandleHUDAction, p); }
void PushTimer( NativeResults &r, HUDTimer *t )             { r.PushHandle(AIStack::kHandleHUDTimer, t); }
void PushColor( NativeResults &r, uint32_t c )
{
    r.PushUnsigned(c >> 24); r.PushUnsigned((c >> 16) & 0xFFu); r.PushUnsigned((c >> 8) & 0xFFu); r.PushUnsigned(c & 0xFFu);
}
void PushTag( NativeResults &r, const char *p )             { if (p) r.PushText(p); else r.PushNil(); }
[[gnu::always_inline]] inline void PushPair( NativeResults &r, float x, float y ) { r.PushNumbers(x, y); }
void PushScreenSpacePoint( const NativeArgs &a, NativeResults &r, float fLocalX, float fLocalY )
{
    float x = 0.0f, y = 0.0f;
    if (P::GetComponentScreenSpacePoint(Component(a, 0), fLocalX, fLocalY, x, y)) PushPair(r, x, y);
    else { r.PushNil(); r.PushNil(); }
}
void MatchScreenSpace( const NativeArgs &a, void (HUDElement::*Match)( const HUDElement * ) )
{
    P::MatchComponentScreenSpace(Component(a, 0), Component(a, 1), Match);
}
// The text fields: percentages and bytes as the script binding converts them
uint16_t Short( const NativeArgs &a, uint32_t k )           { return uint16_t(a.ReadIndex(k) & 0xFFFFu); }
void SetConverted( const NativeArgs &a, void (HUDElement::*Set)( float ), float (*From)( float ) )
{
    if (HUDElement *c = Component(a, 0)) (c->*Set)(From(a.ReadNumber(1)));
}
void PushConverted( const NativeArgs &a, NativeResults &r, float (HUDElement::*Get)( ) const, float (*To)( float ) )
{
    const HUDElement *c = Component(a, 0);
    r.PushNumber(c ? To((c->*Get)()) : 0.0f);
}
void SetTextPercent( const NativeArgs &a, void (HUDElement::*Set)( float ) )                            { SetConverted(a, Set, P::TextPercentFromScript); }
void PushTextPercent( const NativeArgs &a, NativeResults &r, float (HUDElement::*Get)( ) const )        { PushConverted(a, r, Get, P::TextPercentToScript); }
void SetTextByte( const NativeArgs &a, void (HUDElement::*Set)( uint8_t ) )
{
    if (HUDElement *c = Component(a, 0)) (c->*Set)(Byte(a, 1));
}
void PushTextByte( const HUDElement *c, NativeResults &r, uint8_t (HUDElement::*Get)( ) const )  { r.PushUnsigned(c ? (c->*Get)() : 0u); }
// List fields: percentages, colours and bytes as the script binding converts them
void SetListPercent( const NativeArgs &a, void (HUDElement::*Set)( float ) )                            { SetConverted(a, Set, P::ListPercentFromScript); }
void PushListPercent( const NativeArgs &a, NativeResults &r, float (HUDElement::*Get)( ) const )        { PushConverted(a, r, Get, P::ListPercentToScript); }
void SetListColor( const NativeArgs &a, void (HUDElement::*Set)( GFXColor ) )
{
    if (HUDElement *c = Component(a, 0)) (c->*Set)(ColorValueAt(a, 1));
}
void PushListColor( const NativeArgs &a, NativeResults &r, GFXColor (HUDElement::*Get)( ) const )
{
    const HUDElement *c = Component(a, 0);
    PushColor(r, c ? (c->*Get)().GetR8G8B8A8() : 0u);
}
template <uint32_t N>
bool SetScrollBarImages( const NativeArgs &a, const uint8_t (&aSlots)[N] )
{
    const char *aNames[N];
    for (uint32_t i = 0; i < N; ++i) aNames[i] = Text(a, i + 1);
    return P::SetListScrollBarImages(Component(a, 0), aSlots, aNames, N);
}
int32_t Signed( const NativeArgs &a, uint32_t k )            { return int32_t(a.ReadIndex(k)); }
// An action slot is written only when both handles resolve
void SetKindAction( const NativeArgs &a, void (HUDElement::*Set)( HUDAction * ) )
{
    HUDElement *c = Component(a, 0);
    HUDAction *p = Action(a, 1);
    if (c && p) (c->*Set)(p);
}
// Without a HUD nothing is pushed
void ActionQuery( const NativeArgs &a, NativeResults &r, bool (*Query)( const GamePlayer *, const char *, bool & ) )
{
    bool b = false;
    if (Query(User(a, 0), Text(a, 1), b)) r.PushBoolean(b);
}
// A handle argument of a command: the address its entry names (null when none); nil and other
// types a null address
void PushCommandArgument( HUDAction *p, const NativeArgs &a, uint32_t k )
{
    switch (a.GetNativeArgumentVariableType(k))
    {
        case 1:     p->PushCommandArgumentBoolean(a.ReadBoolean(k)); break;
        case 2:     p->PushCommandArgumentNumber(a.ReadNumber(k)); break;
        case 3:     p->PushCommandArgumentString(Text(a, k)); break;
        case 4:
        {
            uint8_t iKind = 0;
            void *q = nullptr;
            if (!a.ReadHandleEntry(k, iKind, q)) q = nullptr;
            p->PushCommandArgumentPointer(q);
            break;
        }
        default:    p->PushCommandArgumentPointer(nullptr); break;
    }
}
// Call arguments from the third on, by type; nil and handles are unsupported (kind 0)
bool CallAction( const NativeArgs &a )
{
    Array<P::CallArgument, kMemAI> aArguments;
    for (uint32_t k = 2; k < a.GetCount(); ++k)
    {
        P::CallArgument o;
        switch (a.GetNativeArgumentVariableType(k))
        {
            case 1:     o.iKind = 1; o.b = a.ReadBoolean(k); break;
            case 2:     o.iKind = 2; o.f = a.ReadNumber(k); break;
            case 3:     o.iKind = 3; o.p = Text(a, k); break;
            default:    break;
        }
        aArguments.Add(o);
    }
    return P::CallAction(User(a, 0), Text(a, 1), aArguments.GetCount() ? &aArguments[0] : nullptr, aArguments.GetCount());
}

} // namespace

// One callback: reads from A (NativeArgs), pushes to R (NativeResults)
#define VELMO_HUD_NATIVE( Function, ... )                                                       \
    int Function( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )         \
    {                                                                                           \
        const NativeArgs A(argc, args);                                                         \
        NativeResults R(results);                                                               \
        __VA_ARGS__;                                                                            \
        return R.GetCount();                                                                    \
    }

// Templates, creation, destruction and enumeration. The tag of a new component is read only with
// three arguments or more, that of a new action only with exactly two
VELMO_HUD_NATIVE(checkValidity,             R.PushBoolean(P::CheckValidity(User(A, 0))))
VELMO_HUD_NATIVE(newTemplateInstance,       R.PushBoolean(P::NewTemplateInstance(User(A, 0), Text(A, 1), Text(A, 2))))
VELMO_HUD_NATIVE(destroyTemplateInstance,   P::DestroyTemplateInstance(User(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(newComponent,              PushComponent(R, P::NewComponent(User(A, 0), A.ReadIndex(1), A.GetCount() >= 3 ? Text(A, 2) : nullptr)))
VELMO_HUD_NATIVE(newAction,                 PushAction(R, P::NewAction(User(A, 0), A.GetCount() == 2 ? Text(A, 1) : nullptr)))
VELMO_HUD_NATIVE(newTimer,                  PushTimer(R, P::NewTimer(User(A, 0))))
VELMO_HUD_NATIVE(destroyComponent,          P::DestroyComponent(Component(A, 0)))
VELMO_HUD_NATIVE(destroyAction,             P::DestroyAction(Action(A, 0)))
VELMO_HUD_NATIVE(destroyTimer,              P::DestroyTimer(Timer(A, 0)))
VELMO_HUD_NATIVE(getComponentCount,         R.PushUnsigned(P::GetComponentCount(User(A, 0))))
VELMO_HUD_NATIVE(getActionCount,            R.PushUnsigned(P::GetActionCount(User(A, 0))))
VELMO_HUD_NATIVE(getTimerCount,             R.PushUnsigned(P::GetTimerCount(User(A, 0))))
VELMO_HUD_NATIVE(getComponentAt,            PushComponent(R, P::GetComponentAt(User(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(getActionAt,               PushAction(R, P::GetActionAt(User(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(getTimerAt,                PushTimer(R, P::GetTimerAt(User(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(getComponent,              PushComponent(R, P::GetComponent(User(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getAction,                 PushAction(R, P::GetAction(User(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getComponentTag,           PushTag(R, P::GetComponentTag(Component(A, 0))))
VELMO_HUD_NATIVE(getActionTag,              PushTag(R, P::GetActionTag(Action(A, 0))))
VELMO_HUD_NATIVE(getComponentType,          const HUDElement *c = Component(A, 0); if (c) R.PushUnsigned(c->GetType()); else R.PushNil())
VELMO_HUD_NATIVE(setInitialAction,          P::SetInitialAction(User(A, 0), Action(A, 1)))

// User defaults, focus and modal mode
VELMO_HUD_NATIVE(setDefaultFont,            R.PushBoolean(P::SetDefaultFont(User(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getDefaultFontName,        R.PushString(P::GetDefaultFontName(User(A, 0))))
VELMO_HUD_NATIVE(setDefaultTextShadowColor, P::SetDefaultTextShadowColor(User(A, 0), ColorAt(A, 1)))
VELMO_HUD_NATIVE(getDefaultTextShadowColor, PushColor(R, P::GetDefaultTextShadowColor(User(A, 0))))
VELMO_HUD_NATIVE(setFocus,                  R.PushBoolean(P::SetFocus(Component(A, 0))))
VELMO_HUD_NATIVE(killFocus,                 R.PushBoolean(P::KillFocus(User(A, 0))))
VELMO_HUD_NATIVE(getFocusedComponent,       PushComponent(R, P::GetFocusedComponent(User(A, 0))))
VELMO_HUD_NATIVE(enterModalMode,            R.PushBoolean(P::EnterModalMode(Component(A, 0))))
VELMO_HUD_NATIVE(leaveModalMode,            P::LeaveModalMode(Component(A, 0)))

// Cursor and points
VELMO_HUD_NATIVE(setCursorVisible,          P::SetCursorVisible(User(A, 0), A.ReadBoolean(1)))
VELMO_HUD_NATIVE(setCursorPosition,         P::SetCursorPosition(User(A, 0), P::PositionFromScript(A.ReadNumber(1)), P::PositionFromScript(A.ReadNumber(2))))
VELMO_HUD_NATIVE(getCursorPosition,         float x = 0.0f; float y = 0.0f; P::GetCursorPosition(User(A, 0), x, y);   // no user: the centre
                                            PushPair(R, P::PositionToScript(x), P::PositionToScript(y)))
VELMO_HUD_NATIVE(forceCursorShape,          P::ForceCursorShape(User(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(getUnderCursorComponent,   PushComponent(R, P::GetUnderCursorComponent(User(A, 0))))
VELMO_HUD_NATIVE(getUnderCursorListItem,    uint32_t i = 0; if (P::GetUnderCursorListItem(User(A, 0), i)) R.PushUnsigned(i); else R.PushNil())
VELMO_HUD_NATIVE(getComponentAtPoint,       PushComponent(R, P::GetComponentAtPoint(User(A, 0), P::PositionFromScript(A.ReadNumber(1)), P::PositionFromScript(A.ReadNumber(2)))))

// Sounds of the HUD
VELMO_HUD_NATIVE(setSoundBank,              R.PushBoolean(P::SetSoundBank(User(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getSoundBankName,          R.PushString(P::GetSoundBankName(User(A, 0))))
VELMO_HUD_NATIVE(playSound,                 P::PlaySound(User(A, 0), A.ReadIndex(1), VolumeAt(A, 2), A.ReadBoolean(3)))
VELMO_HUD_NATIVE(pauseSound,                P::PauseSound(User(A, 0), A.ReadIndex(1)))
VELMO_HUD_NATIVE(resumeSound,               P::ResumeSound(User(A, 0), A.ReadIndex(1)))
VELMO_HUD_NATIVE(stopSound,                 P::StopSound(User(A, 0), A.ReadIndex(1)))
VELMO_HUD_NATIVE(stopAllSounds,             P::StopAllSounds(User(A, 0)))
VELMO_HUD_NATIVE(setSoundVolume,            P::SetSoundVolume(User(A, 0), A.ReadIndex(1), VolumeAt(A, 2)))
VELMO_HUD_NATIVE(getSoundPlaybackProgress,  R.PushNumber(P::ProgressToScript(P::GetSoundPlaybackProgress(User(A, 0), A.ReadIndex(1)))))
VELMO_HUD_NATIVE(isSoundPlaying,            R.PushBoolean(P::IsSoundPlaying(User(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(isSoundPaused,             R.PushBoolean(P::IsSoundPaused(User(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(getSoundName,              R.PushString(P::GetSoundName(User(A, 0), A.ReadIndex(1))))

// Placement and geometry
VELMO_HUD_NATIVE(setComponentZOrder,        P::SetComponentZOrder(Component(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentZOrder,        const HUDElement *c = Component(A, 0); if (c) R.PushUnsigned(c->GetZOrder()); else R.PushNil())
VELMO_HUD_NATIVE(setComponentContainer,     R.PushBoolean(P::SetComponentContainer(Component(A, 0), Component(A, 1))))
VELMO_HUD_NATIVE(getComponentContainer,     const HUDElement *c = Component(A, 0); PushComponent(R, c ? c->GetParent() : nullptr))
VELMO_HUD_NATIVE(getContainerChildCount,    const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->ContainerGetChildCount() : 0u))
VELMO_HUD_NATIVE(getContainerChildAt,       PushComponent(R, P::GetContainerChildAt(Component(A, 0), A.ReadIndex(1))))
VELMO_HUD_NATIVE(setContainerClipChildren,  if (HUDElement *c = Component(A, 0)) c->ContainerSetClipChildren(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(getContainerClipChildren,  const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->ContainerGetClipChildren()))
VELMO_HUD_NATIVE(setComponentOrigin,        if (HUDElement *c = Component(A, 0)) c->SetOrigin(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentOrigin,        const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetOrigin() : 0u))
VELMO_HUD_NATIVE(setComponentOffscreenOutput, R.PushBoolean(P::SetComponentOffscreenOutput(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(setComponentPosition,      if (HUDElement *c = Component(A, 0)) c->SetPosition(Vector2(P::PositionFromScript(A.ReadNumber(1)), P::PositionFromScript(A.ReadNumber(2)))))
VELMO_HUD_NATIVE(getComponentPosition,      const HUDElement *c = Component(A, 0);
                                            if (c) PushPair(R, P::PositionToScript(c->GetPosition().x), P::PositionToScript(c->GetPosition().y)); else PushPair(R, 50.0f, 50.0f))
VELMO_HUD_NATIVE(setComponentSize,          if (HUDElement *c = Component(A, 0)) c->SetSize(Vector2(P::SizeFromScript(A.ReadNumber(1)), P::SizeFromScript(A.ReadNumber(2)))))
VELMO_HUD_NATIVE(getComponentSize,          const HUDElement *c = Component(A, 0);
                                            if (c) PushPair(R, P::SizeToScript(c->GetSize().x), P::SizeToScript(c->GetSize().y)); else PushPair(R, 0.0f, 0.0f))
VELMO_HUD_NATIVE(setComponentRotation,      P::SetComponentRotation(Component(A, 0), A.ReadNumber(1)))
VELMO_HUD_NATIVE(getComponentRotation,      R.PushNumber(P::GetComponentRotation(Component(A, 0))))

// Screen space
VELMO_HUD_NATIVE(getComponentScreenSpaceCenter,             PushScreenSpacePoint(A, R, 0.0f, 0.0f))
VELMO_HUD_NATIVE(getComponentScreenSpaceBottomLeftCorner,   PushScreenSpacePoint(A, R, -1.0f, -1.0f))
VELMO_HUD_NATIVE(getComponentScreenSpaceTopLeftCorner,      PushScreenSpacePoint(A, R, -1.0f, 1.0f))
VELMO_HUD_NATIVE(getComponentScreenSpaceBottomRightCorner,  PushScreenSpacePoint(A, R, 1.0f, -1.0f))
VELMO_HUD_NATIVE(getComponentScreenSpaceTopRightCorner,     PushScreenSpacePoint(A, R, 1.0f, 1.0f))
VELMO_HUD_NATIVE(matchComponentScreenSpaceCenter,           MatchScreenSpace(A, &HUDElement::MatchElementScreenSpaceCenter))
VELMO_HUD_NATIVE(matchComponentScreenSpaceBottomLeftCorner, MatchScreenSpace(A, &HUDElement::MatchElementScreenSpaceBottomLeftCorner))
VELMO_HUD_NATIVE(matchComponentScreenSpaceTopLeftCorner,    MatchScreenSpace(A, &HUDElement::MatchElementScreenSpaceTopLeftCorner))
VELMO_HUD_NATIVE(matchComponentScreenSpaceBottomRightCorner, MatchScreenSpace(A, &HUDElement::MatchElementScreenSpaceBottomRightCorner))
VELMO_HUD_NATIVE(matchComponentScreenSpaceTopRightCorner,   MatchScreenSpace(A, &HUDElement::MatchElementScreenSpaceTopRightCorner))

// Visibility and look
VELMO_HUD_NATIVE(setComponentOpacity,       if (HUDElement *c = Component(A, 0)) c->SetOpacity(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentOpacity,       const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetOpacity() : 0u))
VELMO_HUD_NATIVE(setComponentOpacityWaveModifier,
                                            if (HUDElement *c = Component(A, 0)) c->SetOpacityWaveMod(Byte(A, 1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4), A.ReadNumber(5)))
VELMO_HUD_NATIVE(setComponentVisible,       if (HUDElement *c = Component(A, 0)) c->SetVisible(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isComponentVisible,        const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->IsVisible()))
VELMO_HUD_NATIVE(setComponentActive,        if (HUDElement *c = Component(A, 0)) c->SetActive(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isComponentActive,         const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->IsActive()))
VELMO_HUD_NATIVE(setComponentBackgroundColor, if (HUDElement *c = Component(A, 0)) c->SetBackgroundColor(ColorValueAt(A, 1)))
VELMO_HUD_NATIVE(getComponentBackgroundColor, const HUDElement *c = Component(A, 0); PushColor(R, c ? c->GetBackgroundColor().GetR8G8B8A8() : 0u))
VELMO_HUD_NATIVE(setComponentForegroundColor, if (HUDElement *c = Component(A, 0)) c->SetForegroundColor(ColorValueAt(A, 1)))
VELMO_HUD_NATIVE(getComponentForegroundColor, const HUDElement *c = Component(A, 0); PushColor(R, c ? c->GetForegroundColor().GetR8G8B8A8() : 0u))
VELMO_HUD_NATIVE(setComponentBorderColor,   if (HUDElement *c = Component(A, 0)) c->SetBorderColor(ColorValueAt(A, 1)))
VELMO_HUD_NATIVE(getComponentBorderColor,   const HUDElement *c = Component(A, 0); PushColor(R, c ? c->GetBorderColor().GetR8G8B8A8() : 0u))
VELMO_HUD_NATIVE(setComponentFillMode,      if (HUDElement *c = Component(A, 0)) c->SetFillMode(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentFillMode,      const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetFillMode() : 0u))
VELMO_HUD_NATIVE(setComponentBlendMode,     if (HUDElement *c = Component(A, 0)) c->SetBlendMode(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentBlendMode,     const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetBlendMode() : 0u))
VELMO_HUD_NATIVE(setComponentShapeType,     if (HUDElement *c = Component(A, 0)) c->SetShapeType(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentShapeType,     const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetShapeType() : 0u))
VELMO_HUD_NATIVE(setComponentShapeRoundRectangleCornerRadius,
                                            if (HUDElement *c = Component(A, 0)) c->SetShapeRoundRectangleFactor(P::CornerRadiusFromScript(Byte(A, 1))))
VELMO_HUD_NATIVE(getComponentShapeRoundRectangleCornerRadius,
                                            const HUDElement *c = Component(A, 0); R.PushNumber(c ? P::CornerRadiusToScript(c->GetShapeRoundRectangleFactor()) : 0.0f))
VELMO_HUD_NATIVE(setComponentShapeEllipseMinAngle, if (HUDElement *c = Component(A, 0)) c->SetShapeEllipseMinAngle(P::AngleFromScript(A.ReadNumber(1))))
VELMO_HUD_NATIVE(getComponentShapeEllipseMinAngle, const HUDElement *c = Component(A, 0); R.PushNumber(c ? P::AngleToScript(c->GetShapeEllipseMinAngle()) : 0.0f))
VELMO_HUD_NATIVE(setComponentShapeEllipseMaxAngle, if (HUDElement *c = Component(A, 0)) c->SetShapeEllipseMaxAngle(P::AngleFromScript(A.ReadNumber(1))))
VELMO_HUD_NATIVE(getComponentShapeEllipseMaxAngle, const HUDElement *c = Component(A, 0); R.PushNumber(c ? P::AngleToScript(c->GetShapeEllipseMaxAngle()) : 360.0f))

// Background image
VELMO_HUD_NATIVE(setComponentBackgroundImage, R.PushBoolean(P::SetComponentBackgroundImage(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getComponentBackgroundImageName, R.PushString(P::GetComponentBackgroundImageName(Component(A, 0))))
VELMO_HUD_NATIVE(setComponentBackgroundImageUVOffset, if (HUDElement *c = Component(A, 0)) c->SetBackgroundImageOffset(Vector2(A.ReadNumber(1), A.ReadNumber(2))))
VELMO_HUD_NATIVE(getComponentBackgroundImageUVOffset, const HUDElement *c = Component(A, 0);
                                            if (c) PushPair(R, c->GetBackgroundImageOffset().x, c->GetBackgroundImageOffset().y); else PushPair(R, 1.0f, 1.0f))
VELMO_HUD_NATIVE(setComponentBackgroundImageUVScale, if (HUDElement *c = Component(A, 0)) c->SetBackgroundImageScale(Vector2(A.ReadNumber(1), A.ReadNumber(2))))
VELMO_HUD_NATIVE(getComponentBackgroundImageUVScale, const HUDElement *c = Component(A, 0);
                                            if (c) PushPair(R, c->GetBackgroundImageScale().x, c->GetBackgroundImageScale().y); else PushPair(R, 1.0f, 1.0f))
VELMO_HUD_NATIVE(setComponentBackgroundImageAddressingMode, if (HUDElement *c = Component(A, 0)) c->SetBackgroundImageWrap(Byte(A, 1), Byte(A, 2)))
VELMO_HUD_NATIVE(getComponentBackgroundImageAddressingMode, const HUDElement *c = Component(A, 0);
                                            R.PushUnsigned(c ? c->GetBackgroundImageWrapU() : 1u); R.PushUnsigned(c ? c->GetBackgroundImageWrapV() : 1u))
VELMO_HUD_NATIVE(setComponentBackgroundImageFilteringMode, if (HUDElement *c = Component(A, 0)) c->SetBackgroundImageFilter(Byte(A, 1)))
VELMO_HUD_NATIVE(getComponentBackgroundImageFilteringMode, const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->GetBackgroundImageFilter() : 4u))

// Flags and event handlers (types 1 to 8; an unresolved action empties the slot)
VELMO_HUD_NATIVE(setComponentAspectInvariant, if (HUDElement *c = Component(A, 0)) c->SetAspectInvariant(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isComponentAspectInvariant, const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->IsAspectInvariant()))
VELMO_HUD_NATIVE(setComponentIgnoredByMouse, if (HUDElement *c = Component(A, 0)) c->SetIgnoredByMouse(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isComponentIgnoredByMouse, const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->IsIgnoredByMouse()))
VELMO_HUD_NATIVE(setComponentAdjustedToNearestPixels, if (HUDElement *c = Component(A, 0)) c->SetAdjustedToNearestPixels(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(addComponentEventHandler,  P::SetComponentEventHandler(Component(A, 0), A.ReadIndex(1), Action(A, 2)))
VELMO_HUD_NATIVE(removeComponentEventHandler, P::SetComponentEventHandler(Component(A, 0), A.ReadIndex(1), nullptr))

// Text of labels, edits, checks and buttons: one callback per row of the family, whatever the
// component's type (the other kinds' identifiers name the same callback)
VELMO_HUD_NATIVE(setLabelText,              P::SetComponentText(Component(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(getLabelText,              const HUDElement *c = Component(A, 0); if (c) R.PushString(c->GetText()); else R.PushText(""))
VELMO_HUD_NATIVE(setLabelTextHeight,        SetTextPercent(A, &HUDElement::SetTextHeight))
VELMO_HUD_NATIVE(getLabelTextHeight,        PushTextPercent(A, R, &HUDElement::GetTextHeight))
VELMO_HUD_NATIVE(setLabelTextLetterSpacing, SetTextPercent(A, &HUDElement::SetTextLetterSpacing))
VELMO_HUD_NATIVE(getLabelTextLetterSpacing, PushTextPercent(A, R, &HUDElement::GetTextLetterSpacing))
VELMO_HUD_NATIVE(setLabelTextLineSpacing,   SetTextPercent(A, &HUDElement::SetTextLineSpacing))
VELMO_HUD_NATIVE(getLabelTextLineSpacing,   PushTextPercent(A, R, &HUDElement::GetTextLineSpacing))
VELMO_HUD_NATIVE(setLabelTextAlignment,     if (HUDElement *c = Component(A, 0)) { c->SetTextHorizontalAlignment(Byte(A, 1)); c->SetTextVerticalAlignment(Byte(A, 2)); })
VELMO_HUD_NATIVE(getLabelTextAlignment,     const HUDElement *c = Component(A, 0); PushTextByte(c, R, &HUDElement::GetTextHorizontalAlignment);
                                            PushTextByte(c, R, &HUDElement::GetTextVerticalAlignment))
VELMO_HUD_NATIVE(setLabelTextCase,          SetTextByte(A, &HUDElement::SetTextCase))
VELMO_HUD_NATIVE(getLabelTextCase,          PushTextByte(Component(A, 0), R, &HUDElement::GetTextCase))
VELMO_HUD_NATIVE(setLabelTextEncoding,      SetTextByte(A, &HUDElement::SetTextEncoding))
VELMO_HUD_NATIVE(getLabelTextEncoding,      PushTextByte(Component(A, 0), R, &HUDElement::GetTextEncoding))
VELMO_HUD_NATIVE(setLabelTextDirection,     SetTextByte(A, &HUDElement::SetTextDirection))
VELMO_HUD_NATIVE(getLabelTextDirection,     PushTextByte(Component(A, 0), R, &HUDElement::GetTextDirection))
VELMO_HUD_NATIVE(setLabelTextDisplayRange,  if (HUDElement *c = Component(A, 0)) c->LabelSetTextDisplayRange(Short(A, 1), Short(A, 2)))
VELMO_HUD_NATIVE(getLabelTextDisplayRange,  const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->LabelGetTextDisplayRangeMin() : 0u);
                                            R.PushUnsigned(c ? c->LabelGetTextDisplayRangeMax() : 0xFFFFu))
VELMO_HUD_NATIVE(setLabelFont,              R.PushBoolean(P::SetComponentFont(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getLabelFontName,          R.PushString(P::GetComponentFontName(Component(A, 0))))
VELMO_HUD_NATIVE(enableLabelTextAntialiasing, if (HUDElement *c = Component(A, 0)) c->SetTextAntialiased(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isLabelTextAntialiasingEnabled, const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->IsTextAntialiased()))
VELMO_HUD_NATIVE(getLabelTextTotalLineCount, const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->ComputeTextTotalLineCount() : 0u))

// Edits, checks and buttons (the secure and checked bits are one; the action slots are shared)
VELMO_HUD_NATIVE(setEditText,               P::SetEditText(Component(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(setEditTextMaxLength,      if (HUDElement *c = Component(A, 0)) c->EditSetTextMaxChars(Short(A, 1)))
VELMO_HUD_NATIVE(getEditTextMaxLength,      const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->EditGetTextMaxChars() : 0u))
VELMO_HUD_NATIVE(setEditOnChangedAction,    SetKindAction(A, &HUDElement::EditSetOnChangedAction))
VELMO_HUD_NATIVE(setEditSecure,             if (HUDElement *c = Component(A, 0)) c->EditSetSecure(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(isEditSecure,              const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->EditIsSecure()))
VELMO_HUD_NATIVE(setEditCursorPosition,     P::SetEditCursorPosition(Component(A, 0), Short(A, 1)))
VELMO_HUD_NATIVE(getEditCursorPosition,     R.PushUnsigned(P::GetEditCursorPosition(Component(A, 0))))
VELMO_HUD_NATIVE(getEditTextBeforeCursor,   R.PushString(P::GetEditTextBeforeCursor(Component(A, 0))))
VELMO_HUD_NATIVE(getEditTextAfterCursor,    R.PushString(P::GetEditTextAfterCursor(Component(A, 0))))
VELMO_HUD_NATIVE(setCheckIcons,             R.PushBoolean(P::SetCheckIcons(Component(A, 0), Text(A, 1), Text(A, 2))))
VELMO_HUD_NATIVE(setCheckOnCheckedAction,   SetKindAction(A, &HUDElement::CheckSetOnCheckedAction))
VELMO_HUD_NATIVE(setCheckOnUncheckedAction, SetKindAction(A, &HUDElement::CheckSetOnUncheckedAction))
VELMO_HUD_NATIVE(setCheckState,             if (HUDElement *c = Component(A, 0)) c->CheckSetChecked(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(getCheckState,             const HUDElement *c = Component(A, 0); R.PushBoolean(c && c->CheckIsChecked()))
VELMO_HUD_NATIVE(setButtonOnClickAction,    SetKindAction(A, &HUDElement::ButtonSetOnClickAction))
VELMO_HUD_NATIVE(setButtonOnClickedAction,  SetKindAction(A, &HUDElement::ButtonSetOnClickedAction))
VELMO_HUD_NATIVE(getButtonOnClickAction,    PushAction(R, P::GetButtonAction(Component(A, 0), false)))
VELMO_HUD_NATIVE(getButtonOnClickedAction,  PushAction(R, P::GetButtonAction(Component(A, 0), true)))

// Movies, render maps, pixel maps and progress bars; the map setters answer nothing
VELMO_HUD_NATIVE(setMovieClip,              R.PushBoolean(P::SetMovieClip(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(setMovieExternalClip,      R.PushBoolean(P::SetMovieExternalClip(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getMovieBufferingProgress, R.PushNumber(P::ProgressToScript(P::GetMovieBufferingProgress(Component(A, 0)))))
VELMO_HUD_NATIVE(getMoviePlaybackProgress,  R.PushNumber(P::ProgressToScript(P::GetMoviePlaybackProgress(Component(A, 0)))))
VELMO_HUD_NATIVE(getMoviePlaybackCursor,    R.PushNumber(P::GetMoviePlaybackCursor(Component(A, 0))))
VELMO_HUD_NATIVE(setMovieTransparentColor,  P::SetMovieTransparentColor(Component(A, 0), Byte(A, 1), Byte(A, 2), Byte(A, 3), int16_t(Short(A, 4))))
VELMO_HUD_NATIVE(playMovie,                 P::PlayMovie(Component(A, 0)))
VELMO_HUD_NATIVE(pauseMovie,                P::PauseMovie(Component(A, 0)))
VELMO_HUD_NATIVE(stopMovie,                 P::StopMovie(Component(A, 0)))
VELMO_HUD_NATIVE(setRenderMap,              P::SetRenderMap(Component(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(getRenderMapName,          R.PushString(P::GetRenderMapName(Component(A, 0))))
VELMO_HUD_NATIVE(setPixelMap,               P::SetPixelMap(Component(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(getPixelMapName,           R.PushString(P::GetPixelMapName(Component(A, 0))))
VELMO_HUD_NATIVE(getPixelMap,               const HUDElement *c = Component(A, 0); R.PushHandle(AIStack::kHandlePixelMap, c ? c->PixelMapGetPixelMap() : nullptr))
VELMO_HUD_NATIVE(setProgressValue,          P::SetProgressValue(Component(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(getProgressValue,          PushTextByte(Component(A, 0), R, &HUDElement::ProgressGetValue))
VELMO_HUD_NATIVE(setProgressType,           P::SetProgressType(Component(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(getProgressType,           PushTextByte(Component(A, 0), R, &HUDElement::ProgressGetType))

// Lists: items, columns and selection (any component kind: its own list state)
VELMO_HUD_NATIVE(getListItemCount,          const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->ListGetItemCount() : 0u))
VELMO_HUD_NATIVE(addListItem,               const uint32_t i = P::AddListItem(Component(A, 0), Text(A, 1));
                                            if (i != HUDElement::kInvalidIndex) R.PushUnsigned(i); else R.PushNil())
VELMO_HUD_NATIVE(removeListItemAt,          if (HUDElement *c = Component(A, 0)) c->ListRemoveItemAt(A.ReadIndex(1)))
VELMO_HUD_NATIVE(removeListAllItems,        if (HUDElement *c = Component(A, 0)) c->ListRemoveAllItems())
VELMO_HUD_NATIVE(selectListAllItems,        if (HUDElement *c = Component(A, 0)) c->ListSelectAllItems(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(selectListItemAt,          P::SelectListItemAt(Component(A, 0), A.ReadNumber(1), A.ReadBoolean(2)))
VELMO_HUD_NATIVE(enableListItemSelectionAt, if (HUDElement *c = Component(A, 0)) c->ListSetItemSelectionDisabledAt(A.ReadIndex(1), !A.ReadBoolean(2)))
VELMO_HUD_NATIVE(getListItemTextAt,         const HUDElement *c = Component(A, 0);
                                            if (c) R.PushString(c->ListGetItemTextAt(A.ReadIndex(1), A.ReadIndex(2))); else R.PushText(""))
VELMO_HUD_NATIVE(setListItemTextAt,         P::SetListItemTextAt(Component(A, 0), A.ReadIndex(1), A.ReadIndex(2), Text(A, 3)))
VELMO_HUD_NATIVE(setListItemIconAt,         R.PushBoolean(P::SetListItemIconAt(Component(A, 0), A.ReadIndex(1), A.ReadIndex(2), Text(A, 3))))
VELMO_HUD_NATIVE(setListItemChildAt,        R.PushBoolean(P::SetListItemChildAt(Component(A, 0), A.ReadIndex(1), A.ReadIndex(2), Component(A, 3))))
VELMO_HUD_NATIVE(getListColumnCount,        const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->ListGetColumnCount() : 0u))
VELMO_HUD_NATIVE(addListColumn,             R.PushUnsigned(P::AddListColumn(Component(A, 0))))
VELMO_HUD_NATIVE(setListColumnWidthAt,      if (HUDElement *c = Component(A, 0)) c->ListSetColumnWidth(A.ReadIndex(1), P::ListPercentFromScript(A.ReadNumber(2))))
VELMO_HUD_NATIVE(getListColumnWidthAt,      const HUDElement *c = Component(A, 0); R.PushNumber(c ? P::ListPercentToScript(c->ListGetColumnWidth(A.ReadIndex(1))) : 0.0f))
VELMO_HUD_NATIVE(setListColumnTextAlignmentAt, if (HUDElement *c = Component(A, 0)) { const uint32_t k = A.ReadIndex(1);
                                            c->ListSetColumnTextHorizontalAlignmentAt(k, Byte(A, 2)); c->ListSetColumnTextVerticalAlignmentAt(k, Byte(A, 3)); })
VELMO_HUD_NATIVE(enableListSingleSelection, if (HUDElement *c = Component(A, 0)) c->ListEnableSingleSelection(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(enableListSingleSelectionToggling, if (HUDElement *c = Component(A, 0)) c->ListEnableSingleSelectionToggling(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(enableListSelection,       if (HUDElement *c = Component(A, 0)) c->ListEnableSelection(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(getListSelectedItemCount,  const HUDElement *c = Component(A, 0); R.PushUnsigned(c ? c->ListGetSelectedItemCount() : 0u))
VELMO_HUD_NATIVE(getListSelectedItemAt,     const HUDElement *c = Component(A, 0); R.PushNumber(c ? float(c->ListGetSelectedItemAt(A.ReadIndex(1))) : 0.0f))
VELMO_HUD_NATIVE(setListOnSelectionChangedAction, P::SetListOnSelectionChangedAction(Component(A, 0), Action(A, 1)))

// List appearance; the image setters answer nothing
VELMO_HUD_NATIVE(setListItemsHeight,        SetListPercent(A, &HUDElement::ListSetItemsHeight))
VELMO_HUD_NATIVE(getListItemsHeight,        PushListPercent(A, R, &HUDElement::ListGetItemsHeight))
VELMO_HUD_NATIVE(setListItemsBackgroundImage, P::SetListItemsBackgroundImage(Component(A, 0), Text(A, 1), false))
VELMO_HUD_NATIVE(getListItemsBackgroundImageName, R.PushString(P::GetListItemsBackgroundImageName(Component(A, 0), false)))
VELMO_HUD_NATIVE(setListItemsBackgroundColor, if (HUDElement *c = Component(A, 0)) { const GFXColor k = ColorValueAt(A, 1);
                                            c->ListSetItemsBackgroundColorOdd(k); c->ListSetItemsBackgroundColorEven(k); })
VELMO_HUD_NATIVE(setListItemsBackgroundColorOdd, SetListColor(A, &HUDElement::ListSetItemsBackgroundColorOdd))
VELMO_HUD_NATIVE(getListItemsBackgroundColorOdd, PushListColor(A, R, &HUDElement::ListGetItemsBackgroundColorOdd))
VELMO_HUD_NATIVE(setListItemsBackgroundColorEven, SetListColor(A, &HUDElement::ListSetItemsBackgroundColorEven))
VELMO_HUD_NATIVE(getListItemsBackgroundColorEven, PushListColor(A, R, &HUDElement::ListGetItemsBackgroundColorEven))
VELMO_HUD_NATIVE(setListItemsBackgroundImageSelected, P::SetListItemsBackgroundImage(Component(A, 0), Text(A, 1), true))
VELMO_HUD_NATIVE(getListItemsBackgroundImageSelectedName, R.PushString(P::GetListItemsBackgroundImageName(Component(A, 0), true)))
VELMO_HUD_NATIVE(setListItemsBackgroundColorSelected, SetListColor(A, &HUDElement::ListSetItemsBackgroundColorSelected))
VELMO_HUD_NATIVE(getListItemsBackgroundColorSelected, PushListColor(A, R, &HUDElement::ListGetItemsBackgroundColorSelected))
VELMO_HUD_NATIVE(setListItemsForegroundColorSelected, SetListColor(A, &HUDElement::ListSetItemsForegroundColorSelected))
VELMO_HUD_NATIVE(getListItemsForegroundColorSelected, PushListColor(A, R, &HUDElement::ListGetItemsForegroundColorSelected))
VELMO_HUD_NATIVE(setListTextLeftMargin,     SetListPercent(A, &HUDElement::ListSetTextLeftMargin))
VELMO_HUD_NATIVE(getListTextLeftMargin,     PushListPercent(A, R, &HUDElement::ListGetTextLeftMargin))
VELMO_HUD_NATIVE(setListTextRightMargin,    SetListPercent(A, &HUDElement::ListSetTextRightMargin))
VELMO_HUD_NATIVE(getListTextRightMargin,    PushListPercent(A, R, &HUDElement::ListGetTextRightMargin))
VELMO_HUD_NATIVE(setListTextHeight,         SetListPercent(A, &HUDElement::ListSetTextHeight))
VELMO_HUD_NATIVE(getListTextHeight,         PushListPercent(A, R, &HUDElement::ListGetTextHeight))
VELMO_HUD_NATIVE(setListTextLetterSpacing,  SetListPercent(A, &HUDElement::ListSetTextLetterSpacing))
VELMO_HUD_NATIVE(getListTextLetterSpacing,  PushListPercent(A, R, &HUDElement::ListGetTextLetterSpacing))
VELMO_HUD_NATIVE(setListTextLineSpacing,    SetListPercent(A, &HUDElement::ListSetTextLineSpacing))
VELMO_HUD_NATIVE(getListTextLineSpacing,    PushListPercent(A, R, &HUDElement::ListGetTextLineSpacing))
VELMO_HUD_NATIVE(setListTextFont,           R.PushBoolean(P::SetListTextFont(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(getListTextFontName,       R.PushString(P::GetComponentFontName(Component(A, 0))))
VELMO_HUD_NATIVE(setListTextCase,           if (HUDElement *c = Component(A, 0)) c->ListSetTextCase(Byte(A, 1)))
VELMO_HUD_NATIVE(getListTextCase,           PushTextByte(Component(A, 0), R, &HUDElement::ListGetTextCase))
VELMO_HUD_NATIVE(setListTextEncoding,       if (HUDElement *c = Component(A, 0)) c->ListSetTextEncoding(Byte(A, 1)))
VELMO_HUD_NATIVE(getListTextEncoding,       PushTextByte(Component(A, 0), R, &HUDElement::ListGetTextEncoding))
VELMO_HUD_NATIVE(setListTextDirection,      if (HUDElement *c = Component(A, 0)) c->ListSetTextDirection(Byte(A, 1)))
VELMO_HUD_NATIVE(getListTextDirection,      PushTextByte(Component(A, 0), R, &HUDElement::ListGetTextDirection))

// List scrolling and scroll bar
VELMO_HUD_NATIVE(enableListSmoothScrolling, if (HUDElement *c = Component(A, 0)) c->ListEnableSmoothScrolling(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(enableListFingerScrolling, if (HUDElement *c = Component(A, 0)) c->ListEnableFingerScrolling(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(enableListMouseWheelHandling, if (HUDElement *c = Component(A, 0)) c->ListEnableMouseScrollWheel(A.ReadBoolean(1)))
VELMO_HUD_NATIVE(setListFingerScrollingInertia, if (HUDElement *c = Component(A, 0)) c->ListSetFingerScrollingInertia(A.ReadNumber(1)))
VELMO_HUD_NATIVE(getListFingerScrollingInertia, const HUDElement *c = Component(A, 0); R.PushNumber(c ? c->ListGetFingerScrollingInertia() : 0.0f))
VELMO_HUD_NATIVE(setListVerticalScrollBarWidth, SetListPercent(A, &HUDElement::ListSetVScrollBarWidth))
VELMO_HUD_NATIVE(setListVerticalScrollPos,  P::SetListVerticalScrollPos(Component(A, 0), A.ReadNumber(1)))
VELMO_HUD_NATIVE(getListVerticalScrollPos,  R.PushNumber(P::GetListVerticalScrollPos(Component(A, 0))))
VELMO_HUD_NATIVE(setListVerticalScrollBarArrowHeight, SetListPercent(A, &HUDElement::ListSetVScrollBarArrowsHeight))
VELMO_HUD_NATIVE(setListScrollBarBackgroundColor, SetListColor(A, &HUDElement::ListSetScrollBarBackgroundColor))
VELMO_HUD_NATIVE(setListScrollBarForegroundColor, SetListColor(A, &HUDElement::ListSetScrollBarForegroundColor))
VELMO_HUD_NATIVE(setListScrollBarArrowColor, SetListColor(A, &HUDElement::ListSetScrollBarArrowColor))
VELMO_HUD_NATIVE(setListScrollBarBackgroundImages, static const uint8_t a[] = { HUDElement::kScrollBackgroundTop, HUDElement::kScrollBackgroundMiddle, HUDElement::kScrollBackgroundBottom };
                                            R.PushBoolean(SetScrollBarImages(A, a)))
VELMO_HUD_NATIVE(setListScrollBarForegroundImages, static const uint8_t a[] = { HUDElement::kScrollForegroundTop, HUDElement::kScrollForegroundMiddle, HUDElement::kScrollForegroundBottom };
                                            R.PushBoolean(SetScrollBarImages(A, a)))
VELMO_HUD_NATIVE(setListScrollBarArrowImages, static const uint8_t a[] = { HUDElement::kScrollArrowTop, HUDElement::kScrollArrowBottom };
                                            R.PushBoolean(SetScrollBarImages(A, a)))

// Sliders: bounds and value as the low 32 bits of the truncation, stored as 16
VELMO_HUD_NATIVE(setSliderType,             P::SetSliderType(Component(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(getSliderType,             R.PushUnsigned(P::GetSliderType(Component(A, 0))))
VELMO_HUD_NATIVE(setSliderRange,            P::SetSliderRange(Component(A, 0), Signed(A, 1), Signed(A, 2)))
VELMO_HUD_NATIVE(getSliderRange,            int32_t a = 0; int32_t b = 0;
                                            if (P::GetSliderRange(Component(A, 0), a, b)) { R.PushNumber(float(a)); R.PushNumber(float(b)); } else { R.PushNil(); R.PushNil(); })
VELMO_HUD_NATIVE(setSliderValue,            P::SetSliderValue(Component(A, 0), Signed(A, 1)))
VELMO_HUD_NATIVE(getSliderValue,            R.PushNumber(float(P::GetSliderValue(Component(A, 0)))))
VELMO_HUD_NATIVE(setSliderThumbImage,       R.PushBoolean(P::SetSliderThumbImage(Component(A, 0), Text(A, 1))))
VELMO_HUD_NATIVE(setSliderOnChangedAction,  P::SetSliderOnChangedAction(Component(A, 0), Action(A, 1)))

// Actions built at run time: only action handles are written to
VELMO_HUD_NATIVE(beginActionCommand,        P::BeginActionCommand(Action(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(pushActionCommandArgument, if (HUDAction *p = Action(A, 0)) PushCommandArgument(p, A, 1))
VELMO_HUD_NATIVE(pushActionCommandRuntimeArgument, P::PushActionCommandRuntimeArgument(Action(A, 0), Byte(A, 1)))
VELMO_HUD_NATIVE(endActionCommand,          P::EndActionCommand(Action(A, 0)))

// Timers: a nil action keeps the on-tick action; the tick time is not clamped
VELMO_HUD_NATIVE(setTimerOnTickAction,      HUDTimer *t = Timer(A, 0); HUDAction *p = Action(A, 1); if (t && p) t->SetOnTickAction(p))
VELMO_HUD_NATIVE(setTimerTickTime,          if (HUDTimer *t = Timer(A, 0)) t->SetTickTime(A.ReadNumber(1)))
VELMO_HUD_NATIVE(startTimer,                if (HUDTimer *t = Timer(A, 0)) t->Start())
VELMO_HUD_NATIVE(stopTimer,                 if (HUDTimer *t = Timer(A, 0)) t->Stop())

// Action control
VELMO_HUD_NATIVE(callAction,                R.PushBoolean(CallAction(A)))
VELMO_HUD_NATIVE(stopAction,                P::StopAction(User(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(finishAction,              P::FinishAction(User(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(pauseAction,               P::PauseAction(User(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(resumeAction,              P::ResumeAction(User(A, 0), Text(A, 1)))
VELMO_HUD_NATIVE(isActionRunning,           ActionQuery(A, R, &P::IsActionRunning))
VELMO_HUD_NATIVE(isActionPaused,            ActionQuery(A, R, &P::IsActionPaused))
VELMO_HUD_NATIVE(stopAllActions,            P::StopAllActions(User(A, 0)))
VELMO_HUD_NATIVE(pauseAllActions,           P::PauseAllActions(User(A, 0)))
VELMO_HUD_NATIVE(resumeAllActions,          P::ResumeAllActions(User(A, 0)))
VELMO_HUD_NATIVE(finishAllActions,          P::FinishAllActions(User(A, 0)))

#undef VELMO_HUD_NATIVE

}}} // namespace Corvane::EngineCore::HUDNative
