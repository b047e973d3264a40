/*
 * Gives Lua scripts and native callers one shared set of operations on an object's animation
 * controller. Every call takes the same path: a Lua function or a native callback reads its
 * arguments, calls the static operation of the same name and pushes what that returns, if
 * anything. The operations reach their target through lookup helpers, from object to controller to
 * bank to clip to channel, and each helper gives null at the first missing link, so one null test
 * covers them all. No state is kept here between calls.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimTrack.h"
#include "EngineCore/HighLevel/Object/Object.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

typedef AnimController AC;

// Fallback for the name getters. They return a reference, so it has to be an object that outlives
// the call; a temporary would dangle.
const String sNoName;

// Every operation goes through here, directly or by way of the other helpers, so a null object is
// handled in one place. HasAnimController is asked before the controller is fetched.
AnimController *Controller( const Object *p )
{
    return (p && p->HasAnimController()) ? p->GetAnimController() : nullptr;
}

// The controller when the layer is one of its eight
AnimController *LayerController( const Object *p, uint8_t iLayer )
{
    // The layer is tested first, so a bad one never touches the object. Getters and cursor writes
    // use this check; the Change operations are called with Controller alone.
    return iLayer < AC::kLayerCount ? Controller(p) : nullptr;
}

const AnimClip *Clip( const Object *p, uint8_t iClip )
{
    const AnimController *c = Controller(p);
    const AnimBank *b = c ? c->GetAnimBank() : nullptr;
    return b ? b->GetClip(iClip) : nullptr;
}

const AnimChannel *Channel( const Object *p, uint8_t iClip, uint32_t iChannel )
{
    const AnimClip *c = Clip(p, iClip);
    // The index is compared with the clip's own count before GetChannelAt is called; with 12
    // channels, 11 is the last that passes and 12 gives null.
    return (c && iChannel < c->GetChannelCount()) ? c->GetChannelAt(iChannel) : nullptr;
}

} // namespace

// The controller ignores layers above 7 in its own Change operations
void AIScriptAPI_Animation::SetCurrentClip( Object *p, uint8_t i, uint32_t iClip )  { if (AC *c = Controller(p)) c->ChangeClip(i, iClip); }
void AIScriptAPI_Animation::SetPlaybackSpeed( Object *p, uint8_t i, float f )       { if (AC *c = Controller(p)) c->ChangePlaybackSpeed(i, f); }
void AIScriptAPI_Animation::SetPlaybackLevel( Object *p, uint8_t i, float f )       { if (AC *c = Controller(p)) c->ChangePlaybackLevel(i, f); }
void AIScriptAPI_Animation::SetPlaybackKeyFrameBegin( Object *p, uint8_t i, uint32_t k ) { if (AC *c = Controller(p)) c->ChangePlaybackKeyFrameBegin(i, k); }
void AIScriptAPI_Animation::SetPlaybackKeyFrameEnd( Object *p, uint8_t i, uint32_t k )   { if (AC *c = Controller(p)) c->ChangePlaybackKeyFrameEnd(i, k); }
void AIScriptAPI_Animation::SetPlaybackMode( Object *p, uint8_t i, uint8_t m )      { if (AC *c = Controller(p)) c->ChangePlaybackMode(i, AC::PlaybackMode(m)); }
void AIScriptAPI_Animation::SetPlaybackBlendMode( Object *p, uint8_t i, uint8_t m ) { if (AC *c = Controller(p)) c->ChangeBlendMode(i, AC::BlendMode(m)); }
void AIScriptAPI_Animation::SetSkeletonScale( Object *p, uint8_t i, float f )       { if (AC *c = Controller(p)) c->ChangeSkeletonScale(i, f); }
void AIScriptAPI_Animation::SetPlaybackIgnoreNotAnimatedChannels( Object *p, uint8_t i, bool b ) { if (AC *c = Controller(p)) c->ChangePlaybackIgnoreNotAnimatedChannels(i, b); }
void AIScriptAPI_Animation::SetPlaybackIgnoreIfCursorOutOfRange( Object *p, uint8_t i, bool b )  { if (AC *c = Controller(p)) c->ChangePlaybackIgnoreIfCursorOutOfRange(i, b); }
// Not one of the Change operations, so the layer is checked here before the controller sees it.
void AIScriptAPI_Animation::SetPlaybackCursor( Object *p, uint8_t i, float f )      { if (AC *c = LayerController(p, i)) c->SetPlaybackCursor(i, f); }

// Copies the cursor once; the layers are not linked afterwards. If layer 2 stands at 14.5,
// MatchPlaybackCursor(p, 5, 2) puts layer 5 at 14.5. Both layers need the check, as one is written
// and the other read, and a bad one leaves everything unchanged.
void AIScriptAPI_Animation::MatchPlaybackCursor( Object *p, uint8_t i, uint8_t iOther )
{
    AC *c = LayerController(p, i);
    if (c && iOther < AC::kLayerCount) c->SetPlaybackCursor(i, c->GetPlaybackCursor(iOther));
}

// The getters of a layer share one form: a checked controller or the default. A 0 therefore does
// not tell a missing controller from a layer whose value is 0.
uint32_t AIScriptAPI_Animation::GetCurrentClip( const Object *p, uint8_t i )        { const AC *c = LayerController(p, i); return c ? c->GetCurrentClip(i) : 0; }
float AIScriptAPI_Animation::GetPlaybackSpeed( const Object *p, uint8_t i )         { const AC *c = LayerController(p, i); return c ? c->GetPlaybackSpeed(i) : 0.0f; }
float AIScriptAPI_Animation::GetPlaybackLevel( const Object *p, uint8_t i )         { const AC *c = LayerController(p, i); return c ? c->GetPlaybackLevel(i) : 0.0f; }
uint32_t AIScriptAPI_Animation::GetPlaybackKeyFrameBegin( const Object *p, uint8_t i ) { const AC *c = LayerController(p, i); return c ? c->GetPlaybackKeyFrameBegin(i) : 0; }
uint32_t AIScriptAPI_Animation::GetPlaybackKeyFrameEnd( const Object *p, uint8_t i )   { const AC *c = LayerController(p, i); return c ? c->GetPlaybackKeyFrameEnd(i) : 0; }
uint32_t AIScriptAPI_Animation::GetPlaybackMode( const Object *p, uint8_t i )       { const AC *c = LayerController(p, i); return c ? c->GetPlaybackMode(i) : 0; }
uint32_t AIScriptAPI_Animation::GetPlaybackBlendMode( const Object *p, uint8_t i )  { const AC *c = LayerController(p, i); return c ? c->GetBlendMode(i) : 0; }
float AIScriptAPI_Animation::GetPlaybackCursor( const Object *p, uint8_t i )        { const AC *c = LayerController(p, i); return c ? c->GetPlaybackCursor(i) : 0.0f; }
// The fallback is 1, the scale that changes nothing when multiplied in, where the other number
// getters fall back to 0.
float AIScriptAPI_Animation::GetSkeletonScale( const Object *p, uint8_t i )         { const AC *c = LayerController(p, i); return c ? c->GetSkeletonScale(i) : 1.0f; }
bool AIScriptAPI_Animation::GetPlaybackIgnoreNotAnimatedChannels( const Object *p, uint8_t i ) { const AC *c = LayerController(p, i); return c && c->DoPlaybackIgnoreNotAnimatedChannels(i); }
bool AIScriptAPI_Animation::GetPlaybackIgnoreIfCursorOutOfRange( const Object *p, uint8_t i )  { const AC *c = LayerController(p, i); return c && c->DoPlaybackIgnoreIfCursorOutOfRange(i); }

void AIScriptAPI_Animation::SetObjectChannel( Object *p, const String &s )          { if (AC *c = Controller(p)) c->SetObjectChannel(s); }

// Scripts say which tracks to use while the controller is told which to ignore, so the boolean is
// inverted: b true for rotation clears the ignore flag of the rotation track. Other types change
// nothing.
void AIScriptAPI_Animation::SetObjectChannelUseTrack( Object *p, uint8_t iType, bool b )
{
    AC *c = Controller(p);
    if (c == nullptr) return;
    switch (iType)
    {
        case AnimTrack::kTypeTranslation:   c->SetObjectChannelIgnoreTranslationTrack(!b); break;
        case AnimTrack::kTypeRotation:      c->SetObjectChannelIgnoreRotationTrack(!b); break;
        case AnimTrack::kTypeScale:         c->SetObjectChannelIgnoreScaleTrack(!b); break;
        default: break;
    }
}

bool AIScriptAPI_Animation::GetObjectChannelUseTrack( const Object *p, uint8_t iType )
{
    const AC *c = Controller(p);
    // Needs its own return: inverting a default of false would report a track in use on an object
    // without a controller.
    if (c == nullptr) return false;
    switch (iType)
    {
        case AnimTrack::kTypeTranslation:   return !c->GetObjectChannelIgnoreTranslationTrack();
        case AnimTrack::kTypeRotation:      return !c->GetObjectChannelIgnoreRotationTrack();
        case AnimTrack::kTypeScale:         return !c->GetObjectChannelIgnoreScaleTrack();
        default:                            return false;
    }
}

// Only the translation track has this setting, so other types are dropped. The flag has the same
// sense in the controller and is passed on without inversion.
void AIScriptAPI_Animation::SetObjectChannelUseTrackIncrementalUpdates( Object *p, uint8_t iType, bool b )
{
    AC *c = Controller(p);
    if (c && iType == AnimTrack::kTypeTranslation) c->SetObjectChannelUseTranslationTrackIncrementalUpdates(b);
}

// For rotation and scale this is false even after a call that set it to true, as the setter
// ignores those types.
bool AIScriptAPI_Animation::GetObjectChannelUseTrackIncrementalUpdates( const Object *p, uint8_t iType )
{
    const AC *c = Controller(p);
    return c && iType == AnimTrack::kTypeTranslation && c->GetObjectChannelUseTranslationTrackIncrementalUpdates();
}

void AIScriptAPI_Animation::SetObjectChannelUseTrackFullPlaybackLevels( Object *p, uint8_t iType, bool b )
{
    AC *c = Controller(p);
    if (c && iType == AnimTrack::kTypeTranslation) c->SetObjectChannelUseTranslationTrackFullPlaybackLevels(b);
}

bool AIScriptAPI_Animation::GetObjectChannelUseTrackFullPlaybackLevels( const Object *p, uint8_t iType )
{
    const AC *c = Controller(p);
    return c && iType == AnimTrack::kTypeTranslation && c->GetObjectChannelUseTranslationTrackFullPlaybackLevels();
}

void AIScriptAPI_Animation::SetPlaybackIgnoreJointsScaleTracks( Object *p, bool b ) { if (AC *c = Controller(p)) c->SetIgnoreJointsScaleTracks(b); }
bool AIScriptAPI_Animation::GetPlaybackIgnoreJointsScaleTracks( const Object *p )   { const AC *c = Controller(p); return c && c->GetIgnoreJointsScaleTracks(); }
void AIScriptAPI_Animation::EnablePlayback( Object *p, bool b )                     { if (AC *c = Controller(p)) c->SetPlaybackEnabled(b); }

// Here i is a clip key and not a layer, so it goes to Clip and may run up to 255; the eight-layer
// limit does not apply.
uint32_t AIScriptAPI_Animation::GetClipKeyFrameRangeMin( const Object *p, uint8_t i ) { const AnimClip *c = Clip(p, i); return c ? c->GetKeyFrameRangeMin() : 0; }
uint32_t AIScriptAPI_Animation::GetClipKeyFrameRangeMax( const Object *p, uint8_t i ) { const AnimClip *c = Clip(p, i); return c ? c->GetKeyFrameRangeMax() : 0; }
// Gives the bound for the channel index of the two functions below that take one: valid indexes
// run from 0 to the count minus 1, and a count of 0 means there is nothing to walk.
uint32_t AIScriptAPI_Animation::GetClipChannelCount( const Object *p, uint8_t i )   { const AnimClip *c = Clip(p, i); return c ? c->GetChannelCount() : 0; }
const String &AIScriptAPI_Animation::GetClipName( const Object *p, uint8_t i )      { const AnimClip *c = Clip(p, i); return c ? c->GetName() : sNoName; }

const String &AIScriptAPI_Animation::GetClipChannelName( const Object *p, uint8_t iClip, uint32_t iChannel )
{
    const AnimChannel *c = Channel(p, iClip, iChannel);
    return c ? c->GetName() : sNoName;
}

// Bit number iType of the channel's track set
bool AIScriptAPI_Animation::GetClipChannelHasTrack( const Object *p, uint8_t iClip, uint32_t iChannel, uint8_t iType )
{
    const AnimChannel *c = Channel(p, iClip, iChannel);
    return c && c->HasTrack(AnimTrack::Type(iType));
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Animation A;

// The cast from the untyped handle relies on asking for kHandleObject, the kind that stands for an
// Object. A null goes on to the operation, which handles it.
Object *ObjectAt( lua_State *L, int i ) { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

// Layers, clip keys of the inspection functions, modes and track types: the low byte of the
// number truncated toward zero. A float of magnitude 2^31 or more is a multiple of 256, so
// numbers outside the 32-bit range give 0.
uint8_t LayerAt( lua_State *L, int i )  { return ReadByte(L, i); }

// Layer setters take the object at Lua index 1, the layer at 2 and the value at 3, and return 0
// because they leave no result. The object is resolved in its own statement, ahead of the other
// reads, as C++ does not fix the order in which the arguments of one call are evaluated. A layer
// of 258 becomes 2, while -1 becomes 255 and is ignored.
int SetCurrentClip( lua_State *L )          { Object *p = ObjectAt(L, 1); A::SetCurrentClip(p, LayerAt(L, 2), ReadIndex(L, 3)); return 0; }
// Getters push exactly one value and return 1, so a script without a valid object receives the
// default and not nil.
int GetCurrentClip( lua_State *L )          { PushUnsigned(L, A::GetCurrentClip(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackSpeed( lua_State *L )        { Object *p = ObjectAt(L, 1); A::SetPlaybackSpeed(p, LayerAt(L, 2), ReadNumber(L, 3)); return 0; }
int GetPlaybackSpeed( lua_State *L )        { PushNumber(L, A::GetPlaybackSpeed(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackLevel( lua_State *L )        { Object *p = ObjectAt(L, 1); A::SetPlaybackLevel(p, LayerAt(L, 2), ReadNumber(L, 3)); return 0; }
int GetPlaybackLevel( lua_State *L )        { PushNumber(L, A::GetPlaybackLevel(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackKeyFrameBegin( lua_State *L ) { Object *p = ObjectAt(L, 1); A::SetPlaybackKeyFrameBegin(p, LayerAt(L, 2), ReadIndex(L, 3)); return 0; }
int GetPlaybackKeyFrameBegin( lua_State *L ) { PushUnsigned(L, A::GetPlaybackKeyFrameBegin(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackKeyFrameEnd( lua_State *L )  { Object *p = ObjectAt(L, 1); A::SetPlaybackKeyFrameEnd(p, LayerAt(L, 2), ReadIndex(L, 3)); return 0; }
int GetPlaybackKeyFrameEnd( lua_State *L )  { PushUnsigned(L, A::GetPlaybackKeyFrameEnd(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackMode( lua_State *L )         { Object *p = ObjectAt(L, 1); A::SetPlaybackMode(p, LayerAt(L, 2), ReadByte(L, 3)); return 0; }
int GetPlaybackMode( lua_State *L )         { PushUnsigned(L, A::GetPlaybackMode(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackBlendMode( lua_State *L )    { Object *p = ObjectAt(L, 1); A::SetPlaybackBlendMode(p, LayerAt(L, 2), ReadByte(L, 3)); return 0; }
int GetPlaybackBlendMode( lua_State *L )    { PushUnsigned(L, A::GetPlaybackBlendMode(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
// The cursor is a float, unlike the key-frame bounds, so it can stand between two key frames, as
// at 12.5.
int SetPlaybackCursor( lua_State *L )       { Object *p = ObjectAt(L, 1); A::SetPlaybackCursor(p, LayerAt(L, 2), ReadNumber(L, 3)); return 0; }
int GetPlaybackCursor( lua_State *L )       { PushNumber(L, A::GetPlaybackCursor(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
// Index 2 is the layer that is written and index 3 the one it is copied from; swapping them would
// move the wrong cursor.
int MatchPlaybackCursor( lua_State *L )     { Object *p = ObjectAt(L, 1); A::MatchPlaybackCursor(p, LayerAt(L, 2), LayerAt(L, 3)); return 0; }
int SetSkeletonScale( lua_State *L )        { Object *p = ObjectAt(L, 1); A::SetSkeletonScale(p, LayerAt(L, 2), ReadNumber(L, 3)); return 0; }
int GetSkeletonScale( lua_State *L )        { PushNumber(L, A::GetSkeletonScale(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }

// A number becomes its "%g" text; any other value gives the empty name, which removes the channel
int SetObjectChannel( lua_State *L )        { Object *p = ObjectAt(L, 1); const char *s = ReadText(L, 2); A::SetObjectChannel(p, String(s ? s : "")); return 0; }

// In this group of six functions index 2 is a track type, not a layer. It is read with the same
// byte rule, and the operation discards types it does not handle.
int SetObjectChannelUseTrack( lua_State *L ) { Object *p = ObjectAt(L, 1); A::SetObjectChannelUseTrack(p, ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int GetObjectChannelUseTrack( lua_State *L ) { PushBoolean(L, A::GetObjectChannelUseTrack(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }
int SetObjectChannelUseTrackIncrementalUpdates( lua_State *L ) { Object *p = ObjectAt(L, 1); A::SetObjectChannelUseTrackIncrementalUpdates(p, ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int GetObjectChannelUseTrackIncrementalUpdates( lua_State *L ) { PushBoolean(L, A::GetObjectChannelUseTrackIncrementalUpdates(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }
int SetObjectChannelUseTrackFullPlaybackLevels( lua_State *L ) { Object *p = ObjectAt(L, 1); A::SetObjectChannelUseTrackFullPlaybackLevels(p, ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int GetObjectChannelUseTrackFullPlaybackLevels( lua_State *L ) { PushBoolean(L, A::GetObjectChannelUseTrackFullPlaybackLevels(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }

// The clip key is read as a byte here, whereas SetCurrentClip reads its clip with ReadIndex: 300
// would inspect key 44.
int GetClipKeyFrameRangeMin( lua_State *L ) { PushUnsigned(L, A::GetClipKeyFrameRangeMin(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }
int GetClipKeyFrameRangeMax( lua_State *L ) { PushUnsigned(L, A::GetClipKeyFrameRangeMax(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }
int GetClipChannelCount( lua_State *L )     { PushUnsigned(L, A::GetClipChannelCount(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }
int GetClipChannelName( lua_State *L )      { PushString(L, A::GetClipChannelName(ObjectAt(L, 1), ReadByte(L, 2), ReadIndex(L, 3))); return 1; }
int GetClipChannelHasTrack( lua_State *L )  { PushBoolean(L, A::GetClipChannelHasTrack(ObjectAt(L, 1), ReadByte(L, 2), ReadIndex(L, 3), ReadByte(L, 4))); return 1; }
int GetClipName( lua_State *L )             { PushString(L, A::GetClipName(ObjectAt(L, 1), ReadByte(L, 2))); return 1; }

int SetPlaybackIgnoreNotAnimatedChannels( lua_State *L ) { Object *p = ObjectAt(L, 1); A::SetPlaybackIgnoreNotAnimatedChannels(p, LayerAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetPlaybackIgnoreNotAnimatedChannels( lua_State *L ) { PushBoolean(L, A::GetPlaybackIgnoreNotAnimatedChannels(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
int SetPlaybackIgnoreIfCursorOutOfRange( lua_State *L )  { Object *p = ObjectAt(L, 1); A::SetPlaybackIgnoreIfCursorOutOfRange(p, LayerAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetPlaybackIgnoreIfCursorOutOfRange( lua_State *L )  { PushBoolean(L, A::GetPlaybackIgnoreIfCursorOutOfRange(ObjectAt(L, 1), LayerAt(L, 2))); return 1; }
// Applies to the whole controller, so the boolean moves up to index 2, where the layer functions
// above have the layer.
int SetPlaybackIgnoreJointsScaleTracks( lua_State *L )   { Object *p = ObjectAt(L, 1); A::SetPlaybackIgnoreJointsScaleTracks(p, ReadBoolean(L, 2)); return 0; }
int GetPlaybackIgnoreJointsScaleTracks( lua_State *L )   { PushBoolean(L, A::GetPlaybackIgnoreJointsScaleTracks(ObjectAt(L, 1))); return 1; }
int EnablePlayback( lua_State *L )          { Object *p = ObjectAt(L, 1); A::EnablePlayback(p, ReadBoolean(L, 2)); return 0; }

} // namespace

// Native binding: layers, clip keys, modes and track types as the low byte, as in Lua --------------

namespace {

using P = AIScriptAPI_Animation;

// Native arguments count from 0, so the object is at 0 and the layer or clip key at 1, each one
// below its Lua index.
Object *NObject( const NativeArgs &a )      { return static_cast<Object *>(a.ReadHandle(0, AIStack::kHandleObject)); }
String NString( const NativeArgs &a, uint32_t k ) { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

// What follows the name is the body of the callback. Inside it A reads the native arguments and R
// takes the results, so A there no longer means the typedef of the Lua section; the operations are
// called through P instead.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Per layer: a number, an unsigned whole number, a byte or a boolean
#define VELMO_NATIVE_LAYER( Name, Read, Push )                                                  \
    VELMO_NATIVE(Set##Name, P::Set##Name(NObject(A), A.ReadByte(1), A.Read(2)))                 \
    VELMO_NATIVE(Get##Name, R.Push(P::Get##Name(NObject(A), A.ReadByte(1))))
// Each row makes two callbacks by pasting Set and Get before the name, so the class must have both
// operations. The CurrentClip row gives SetCurrentClip, which calls P::SetCurrentClip with the
// object, ReadByte(1) and ReadIndex(2), and GetCurrentClip, which hands its result to
// PushUnsigned. Read and Push have to suit the operation's types. The track-type rows fit too,
// because they also have a byte at 1 and the value at 2. Operations without such a pair or without
// that byte are written out one by one.
VELMO_NATIVE_LAYER(CurrentClip,             ReadIndex,      PushUnsigned)
VELMO_NATIVE_LAYER(PlaybackSpeed,           ReadNumber,     PushNumber)
VELMO_NATIVE_LAYER(PlaybackLevel,           ReadNumber,     PushNumber)
VELMO_NATIVE_LAYER(PlaybackKeyFrameBegin,   ReadIndex,      PushUnsigned)
VELMO_NATIVE_LAYER(PlaybackKeyFrameEnd,     ReadIndex,      PushUnsigned)
VELMO_NATIVE_LAYER(PlaybackMode,            ReadByte,       PushUnsigned)
VELMO_NATIVE_LAYER(PlaybackBlendMode,       ReadByte,       PushUnsigned)
VELMO_NATIVE_LAYER(PlaybackCursor,          ReadNumber,     PushNumber)
VELMO_NATIVE_LAYER(SkeletonScale,           ReadNumber,     PushNumber)
VELMO_NATIVE_LAYER(PlaybackIgnoreNotAnimatedChannels, ReadBoolean, PushBoolean)
VELMO_NATIVE_LAYER(PlaybackIgnoreIfCursorOutOfRange,  ReadBoolean, PushBoolean)
// Per track type: a boolean
VELMO_NATIVE_LAYER(ObjectChannelUseTrack,   ReadBoolean,    PushBoolean)
VELMO_NATIVE_LAYER(ObjectChannelUseTrackIncrementalUpdates, ReadBoolean, PushBoolean)
VELMO_NATIVE_LAYER(ObjectChannelUseTrackFullPlaybackLevels, ReadBoolean, PushBoolean)
#undef VELMO_NATIVE_LAYER

VELMO_NATIVE(MatchPlaybackCursor,       P::MatchPlaybackCursor(NObject(A), A.ReadByte(1), A.ReadByte(2)))
VELMO_NATIVE(SetObjectChannel,          P::SetObjectChannel(NObject(A), NString(A, 1)))
VELMO_NATIVE(SetPlaybackIgnoreJointsScaleTracks, P::SetPlaybackIgnoreJointsScaleTracks(NObject(A), A.ReadBoolean(1)))
VELMO_NATIVE(GetPlaybackIgnoreJointsScaleTracks, R.PushBoolean(P::GetPlaybackIgnoreJointsScaleTracks(NObject(A))))
VELMO_NATIVE(EnablePlayback,            P::EnablePlayback(NObject(A), A.ReadBoolean(1)))

// Clips of the bank
VELMO_NATIVE(GetClipKeyFrameRangeMin,   R.PushUnsigned(P::GetClipKeyFrameRangeMin(NObject(A), A.ReadByte(1))))
VELMO_NATIVE(GetClipKeyFrameRangeMax,   R.PushUnsigned(P::GetClipKeyFrameRangeMax(NObject(A), A.ReadByte(1))))
VELMO_NATIVE(GetClipChannelCount,       R.PushUnsigned(P::GetClipChannelCount(NObject(A), A.ReadByte(1))))
VELMO_NATIVE(GetClipChannelName,        R.PushString(P::GetClipChannelName(NObject(A), A.ReadByte(1), A.ReadIndex(2))))
VELMO_NATIVE(GetClipChannelHasTrack,    R.PushBoolean(P::GetClipChannelHasTrack(NObject(A), A.ReadByte(1), A.ReadIndex(2), A.ReadByte(3))))
VELMO_NATIVE(GetClipName,               R.PushString(P::GetClipName(NObject(A), A.ReadByte(1))))
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Has to be defined ahead of the include, since a macro reaches only the text after it; the path
// is this package's own record list.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
