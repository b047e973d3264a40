/*
 * Lets scripts capture sound, read its spectrum, record or diffuse it, and manage who receives the
 * diffusion. Static operations do the work, and two thin layers forward to them: Lua functions
 * that read a lua_State, and native callbacks that read an argument list. Nothing is stored here,
 * since the sound device or the default user is looked up again at each use, so a script may call
 * in at any point of the game's life. Capture, spectrum and recording state belong to the device,
 * while the diffusion list belongs to the default user, so the two are changed independently.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

SNDDevice *AIScriptAPI_Microphone::GetDevice( )             { return Kernel::GetInstance()->pSNDDevice; }

// Null can come from either step: there may be no current game, or the game may have no default
// player. The diffusion list operations test the result for this reason.
GamePlayer *AIScriptAPI_Microphone::GetDefaultUser( )
{
    // The kernel instance itself is used without a test, so it must exist before a script can call
    // in.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetDefaultPlayer() : nullptr;
}

// Works by bracketing n between two neighbouring powers of two and taking the closer. For 5 the
// bracket is 4 and 8, with distances 1 and 3, so 4 is returned; for 7 the distances are 3 and 1,
// so 8 is returned.
uint32_t AIScriptAPI_Microphone::RoundSpectrumWidth( uint32_t n )
{
    // Testing the cap first also bounds the doubling loop below, which therefore cannot overflow.
    if (n >= SNDDevice::kMaxSpectrumLevels) return SNDDevice::kMaxSpectrumLevels;
    // Zero has to be caught before the bit test, because 0 & (0 - 1) is 0 and would pass as a
    // power of two.
    if (n == 0) return 2;
    if ((n & (n - 1)) == 0) return n;                               // 1 and the powers of two
    // From here n is at least 3 and not a power of two, so the loop ends with iLower < n < iUpper.
    // For 100 it stops at 64, because 128 is no longer below 100.
    uint32_t iLower = 1;
    while (iLower * 2 < n) iLower *= 2;
    const uint32_t iUpper = iLower * 2;
    // For 100 the distances are 36 and 28, so 128 wins. For 6 both are 2, and the strict
    // comparison keeps 4.
    return (n - iLower > iUpper - n) ? iUpper : iLower;             // ties go down
}

void AIScriptAPI_Microphone::SetRate( uint32_t iRate )      { if (SNDDevice *d = GetDevice()) d->SetAudioCaptureFrequency(iRate); }
// False means either that there is no device or that the device refused; the caller cannot tell
// which.
bool AIScriptAPI_Microphone::Enable( bool b )               { SNDDevice *d = GetDevice(); return d && d->EnableAudioCapture(b); }
float AIScriptAPI_Microphone::GetActivityLevel( )           { const SNDDevice *d = GetDevice(); return d ? d->GetAudioCaptureActivityLevel() : 0.0f; }
bool AIScriptAPI_Microphone::EnableSpectrumAnalyzer( bool b ) { SNDDevice *d = GetDevice(); return d && d->EnableAudioCaptureSpectrumAnalyzer(b); }
// The width is rounded before the device sees it, so a request for 100 is passed on as 128. A
// script that needs the real number of levels should ask GetSpectrumWidth afterwards.
void AIScriptAPI_Microphone::SetSpectrumWidth( uint32_t n ) { if (SNDDevice *d = GetDevice()) d->SetAudioCaptureSpectrumLevelCount(RoundSpectrumWidth(n)); }
uint32_t AIScriptAPI_Microphone::GetSpectrumWidth( )        { const SNDDevice *d = GetDevice(); return d ? d->GetAudioCaptureSpectrumLevelCount() : 0u; }
void AIScriptAPI_Microphone::SetRecordingQuality( float f ) { if (SNDDevice *d = GetDevice()) d->SetRecordingQuality(f); }

// Reserves one block of entries in the table and fills it with the current levels. With 4 levels
// and a first index of 10, entries 10 to 13 are written.
bool AIScriptAPI_Microphone::GetSpectrumLevels( Table *p )
{
    const SNDDevice *d = GetDevice();
    if (p == nullptr || d == nullptr || !d->IsAudioCaptureSpectrumAnalyzerEnabled()) return false;
    // The count is read once, so the block reserved and the loop that fills it agree in size.
    const uint32_t n = d->GetAudioCaptureSpectrumLevelCount();
    const uint32_t iFirst = p->AddEmpty(n, true);
    // An invalid index has two readings: with no levels there was nothing to add, which counts as
    // success, and otherwise the entries could not be added, which is a failure.
    if (iFirst == Table::kInvalidIndex) return n == 0;
    for (uint32_t i = 0; i < n; ++i) (*p)[iFirst + i].Set(d->GetAudioCaptureSpectrumLevelAt(i));
    return true;
}

// The device refuses a second recording and names that are not plain file names
bool AIScriptAPI_Microphone::StartRecordingAsMusic( const String &sName ) { SNDDevice *d = GetDevice(); return d && d->StartRecordingAsMusic(sName); }
void AIScriptAPI_Microphone::StopRecording( )               { if (SNDDevice *d = GetDevice()) d->StopRecording(); }
// Diffusion is a recording whose destination is a stream, so it goes through the same device
// recording state as StartRecordingAsMusic.
bool AIScriptAPI_Microphone::StartDiffusion( )              { SNDDevice *d = GetDevice(); return d && d->StartRecordingAsStream(); }
// Because both kinds share one stop call, this also ends a recording made as music, and
// StopRecording also ends a diffusion.
void AIScriptAPI_Microphone::StopDiffusion( )               { StopRecording(); }

bool AIScriptAPI_Microphone::AddUserToDiffusionList( uint32_t iUserID )
{
    GamePlayer *p = GetDefaultUser();
    return p && p->AddUserToSoundDiffusionList(iUserID);
}

void AIScriptAPI_Microphone::RemoveUserFromDiffusionList( uint32_t iUserID ) { if (GamePlayer *p = GetDefaultUser()) p->RemoveUserFromSoundDiffusionList(iUserID); }
bool AIScriptAPI_Microphone::IsUserInDiffusionList( uint32_t iUserID ) { const GamePlayer *p = GetDefaultUser(); return p && p->IsUserInSoundDiffusionList(iUserID); }
void AIScriptAPI_Microphone::EmptyDiffusionList( )          { if (GamePlayer *p = GetDefaultUser()) p->EmptySoundDiffusionList(); }
uint32_t AIScriptAPI_Microphone::GetDiffusionListUserCount( ) { const GamePlayer *p = GetDefaultUser(); return p ? p->GetSoundDiffusionListUserCount() : 0u; }

// On false iUserID is left as it was, so the caller must look at the result first. With 3 users,
// indices 0 to 2 succeed and 3 fails.
bool AIScriptAPI_Microphone::GetDiffusionListUserIDAt( uint32_t i, uint32_t &iUserID )
{
    const GamePlayer *p = GetDefaultUser();
    if (p == nullptr || i >= p->GetSoundDiffusionListUserCount()) return false;
    iUserID = p->GetSoundDiffusionListUserIDAt(i);
    return true;
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The bindings below carry the same names as the operations, so each call needs this qualifier;
// without it a name would refer to the binding itself.
typedef AIScriptAPI_Microphone P;

// As Lua requires, each binding returns the number of values it pushed: 0 for a plain setter, 1
// where there is an answer.
int SetRate( lua_State *L )                     { P::SetRate(ReadInteger(L, 1)); return 0; }
int Enable( lua_State *L )                      { PushBoolean(L, P::Enable(ReadBoolean(L, 1))); return 1; }
int GetActivityLevel( lua_State *L )            { PushNumber(L, P::GetActivityLevel()); return 1; }
int EnableSpectrumAnalyzer( lua_State *L )      { PushBoolean(L, P::EnableSpectrumAnalyzer(ReadBoolean(L, 1))); return 1; }
int SetSpectrumWidth( lua_State *L )            { P::SetSpectrumWidth(ReadInteger(L, 1)); return 0; }
int GetSpectrumWidth( lua_State *L )            { PushUnsigned(L, P::GetSpectrumWidth()); return 1; }
// The cast relies on the handle being requested as a table. A null result is passed on, and
// GetSpectrumLevels answers it with false.
int GetSpectrumLevels( lua_State *L )           { PushBoolean(L, P::GetSpectrumLevels(static_cast<P::Table *>(ReadHandle(L, 1, AIStack::kHandleTable)))); return 1; }
int SetRecordingQuality( lua_State *L )         { P::SetRecordingQuality(ReadNumber(L, 1)); return 0; }
int StopRecording( lua_State * )                { P::StopRecording(); return 0; }
int StartDiffusion( lua_State *L )              { PushBoolean(L, P::StartDiffusion()); return 1; }
int StopDiffusion( lua_State * )                { P::StopDiffusion(); return 0; }
int AddUserToDiffusionList( lua_State *L )      { PushBoolean(L, P::AddUserToDiffusionList(ReadIndex(L, 1))); return 1; }
int RemoveUserFromDiffusionList( lua_State *L ) { P::RemoveUserFromDiffusionList(ReadIndex(L, 1)); return 0; }
int IsUserInDiffusionList( lua_State *L )       { PushBoolean(L, P::IsUserInDiffusionList(ReadIndex(L, 1))); return 1; }
int EmptyDiffusionList( lua_State * )           { P::EmptyDiffusionList(); return 0; }
int GetDiffusionListUserCount( lua_State *L )   { PushUnsigned(L, P::GetDiffusionListUserCount()); return 1; }

int StartRecordingAsMusic( lua_State *L )
{
    const char *pName = ReadText(L, 1);
    // A null text becomes an empty name before the String is built, which leaves the decision
    // about it to the device.
    PushBoolean(L, P::StartRecordingAsMusic(String(pName ? pName : "")));
    return 1;
}

int GetDiffusionListUserIDAt( lua_State *L )
{
    // Despite its name, i receives the user ID; the index is read from the stack in the call. Nil
    // marks a missing entry, so any number returned is a real ID.
    uint32_t i = 0;
    if (P::GetDiffusionListUserIDAt(ReadIndex(L, 1), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

} // namespace

// Native binding -----------------------------------------------------------------------------------

namespace {

// Everything after Name is the callback's body, which may hold several statements, as
// StartRecordingAsMusic and GetDiffusionListUserIDAt do.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Arguments count from 0 here and from 1 in the Lua bindings, so a change of signature must be
// made in both places with shifted positions.
VELMO_NATIVE(SetRate,                   P::SetRate(A.ReadIndex(0)))
VELMO_NATIVE(Enable,                    R.PushBoolean(P::Enable(A.ReadBoolean(0))))
VELMO_NATIVE(GetActivityLevel,          R.PushNumber(P::GetActivityLevel()))
VELMO_NATIVE(EnableSpectrumAnalyzer,    R.PushBoolean(P::EnableSpectrumAnalyzer(A.ReadBoolean(0))))
VELMO_NATIVE(SetSpectrumWidth,          P::SetSpectrumWidth(A.ReadIndex(0)))
VELMO_NATIVE(GetSpectrumWidth,          R.PushUnsigned(P::GetSpectrumWidth()))
VELMO_NATIVE(GetSpectrumLevels,         R.PushBoolean(P::GetSpectrumLevels(static_cast<P::Table *>(A.ReadHandle(0, AIStack::kHandleTable)))))
VELMO_NATIVE(SetRecordingQuality,       P::SetRecordingQuality(A.ReadNumber(0)))
VELMO_NATIVE(StartRecordingAsMusic,
             const char *pName = A.ReadText(0).GetBuffer();
             R.PushBoolean(P::StartRecordingAsMusic(String(pName ? pName : ""))))
VELMO_NATIVE(StopRecording,             P::StopRecording())
VELMO_NATIVE(StartDiffusion,            R.PushBoolean(P::StartDiffusion()))
VELMO_NATIVE(StopDiffusion,             P::StopDiffusion())
VELMO_NATIVE(AddUserToDiffusionList,    R.PushBoolean(P::AddUserToDiffusionList(A.ReadIndex(0))))
VELMO_NATIVE(RemoveUserFromDiffusionList, P::RemoveUserFromDiffusionList(A.ReadIndex(0)))
VELMO_NATIVE(IsUserInDiffusionList,     R.PushBoolean(P::IsUserInDiffusionList(A.ReadIndex(0))))
VELMO_NATIVE(EmptyDiffusionList,        P::EmptyDiffusionList())
VELMO_NATIVE(GetDiffusionListUserCount, R.PushUnsigned(P::GetDiffusionListUserCount()))
VELMO_NATIVE(GetDiffusionListUserIDAt,
             uint32_t i = 0;
             if (P::GetDiffusionListUserIDAt(A.ReadIndex(0), i)) R.PushUnsigned(i); else R.PushNil())
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Must be defined before the include below to be visible in it. The bindings are in unnamed
// namespaces, so only code in this translation unit, placed after them, can refer to them.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
