#pragma once
// A named sequence of HUD commands that the host, scripts and components start: its code (a command
// byte, tagged arguments, the end mark 255, little-endian payloads), four call arguments, four
// registers and its run state. Made by its tree, which steps it once per frame while it runs; one
// step runs every immediate command up to the next one that waits.
//
// Argument tags: 0 none | 1 u8 boolean | 2 s8 | 3 u8 | 4 s16 | 5 u16 | 6 s32 | 7 u32 | 8 f32 |
// 9 u32 length (with terminator, 0 for none) + text + terminator | 10 native address (8 bytes) |
// 11 u8 run-time value. Code lives in memory only: every address it holds is looked up in the tree
// (or the game) before use. Reads never leave the code; a read that fails ends the action.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class HUDElement;
class HUDTimer;
class HUDTree;

class HUDAction
{
public:
    enum CommandType : uint8_t
    {
        kCommandTypeSetViewMode = 1, kCommandTypeCallAction = 2, kCommandTypeSendEventToObject = 3,
        kCommandTypeSendMetaEventToObject = 3, kCommandTypeSendMetaEvent = 3,
        kCommandTypeSetVisible = 4, kCommandTypeSetActive = 5, kCommandTypeSetFocus = 6, kCommandTypeSetPosition = 7,
        kCommandTypeSetSize = 8, kCommandTypeSetOpacity = 9, kCommandTypeInterpolatePosition = 10,
        kCommandTypeInterpolateSize = 11, kCommandTypeInterpolateOpacity = 12, kCommandTypeSleep = 13,
        kCommandTypeSetCursorVisible = 14, kCommandTypeStartTimer = 15, kCommandTypePauseTimer = 16,
        kCommandTypeStopTimer = 17, kCommandTypeSetCursorPosition = 18, kCommandTypePlayMovie = 19,
        kCommandTypePauseMovie = 20, kCommandTypeStopMovie = 21, kCommandTypeInterpolateProgressValue = 22,
        kCommandTypeSendEventToUser = 23, kCommandTypeSendMetaEventToUser = 23, kCommandTypeStopAction = 24,
        kCommandTypePlaySound = 25, kCommandTypeSetBackgroundColor = 26, kCommandTypeSetForegroundColor = 27,
        kCommandTypeSetBorderColor = 28, kCommandTypeSetLabelText = 29, kCommandTypeSetBackgroundImage = 30,
        kCommandTypeInterpolateBackgroundColor = 31, kCommandTypeInterpolateForegroundColor = 32,
        kCommandTypeInterpolateBorderColor = 33, kCommandTypeSetButtonText = 34, kCommandTypeSetEditText = 35,
        kCommandTypeEnterModalMode = 36, kCommandTypeLeaveModalMode = 37, kCommandTypeSetCheckText = 38,
        kCommandTypeSetCheckState = 39, kCommandTypeMatchScreenSpaceCenter = 40,
        kCommandTypeMatchScreenSpaceBottomLeftCorner = 41, kCommandTypeMatchScreenSpaceTopLeftCorner = 42,
        kCommandTypeMatchScreenSpaceBottomRightCorner = 43, kCommandTypeMatchScreenSpaceTopRightCorner = 44,
        kCommandTypeInterpolateWidth = 45, kCommandTypeInterpolateHeight = 46, kCommandTypeSetWidth = 47,
        kCommandTypeSetHeight = 48, kCommandTypeMatchScreenSpaceWidth = 49, kCommandTypeMatchScreenSpaceHeight = 50,
        kCommandTypeCopyEditTextToRegister = 51, kCommandTypeCopyTagToRegister = 52,
        kCommandTypeCopyCheckStateToRegister = 53, kCommandTypeCopyListItemTextToRegister = 54,
        kCommandTypeCopyListLastSelectedItemToRegister = 55, kCommandTypeCopyProgressValueToRegister = 56,
        kCommandTypeCopySliderValueToRegister = 57, kCommandTypeSetRotation = 58, kCommandTypeInterpolateRotation = 59,
        kCommandTypeSetBackgroundImageUVOffset = 60, kCommandTypeSetBackgroundImageUVScale = 61,
        kCommandTypeStopSound = 62, kCommandTypePauseSound = 63, kCommandTypeResumeSound = 64,
        kCommandTypePlaySoundLoop = 65, kCommandTypeRotate = 66, kCommandTypeRestart = 67, kCommandTypeFinishAction = 68,
    };
    // The kind of a call argument, a register or a pushed command argument; 0 is empty
    enum ArgumentType : uint8_t
    {
        kArgumentTypeUnknown = 0, kArgumentTypeBoolean = 1, kArgumentTypeNumber = 2, kArgumentTypeString = 3,
        kArgumentTypePointer = 4,
    };
    enum RuntimeValue : uint8_t
    {
        kRuntimeValueLastClickedZoneObject = 1, kRuntimeValueLastClickedZoneID = 2,
        kRuntimeValueLastClickedScreenPointX = 3, kRuntimeValueLastClickedScreenPointY = 4,
        kRuntimeValueCurrentUserMainObject = 5, kRuntimeValueCurrentUserMainCamera = 6,
        kRuntimeValueCallArgument0 = 7, kRuntimeValueCallArgument1 = 8, kRuntimeValueCallArgument2 = 9,
        kRuntimeValueCallArgument3 = 10, kRuntimeValueCurrentCursorScreenPointX = 11,
        kRuntimeValueCurrentCursorScreenPointY = 12, kRuntimeValueCurrentUser = 13,
        kRuntimeValueRegister0 = 14, kRuntimeValueRegister1 = 15, kRuntimeValueRegister2 = 16, kRuntimeValueRegister3 = 17,
    };
    enum InterpolatorType : uint8_t
    {
        kInterpolatorTypeLinear = 1, kInterpolatorTypePower2 = 2, kInterpolatorTypePower3 = 3,
        kInterpolatorTypePower4 = 4, kInterpolatorTypeRoot2 = 5, kInterpolatorTypeRoot3 = 6, kInterpolatorTypeRoot4 = 7,
        kInterpolatorTypeSpring1 = 8, kInterpolatorTypeSpring2 = 9, kInterpolatorTypeSpring3 = 10,
        kInterpolatorTypeSpring4 = 11, kInterpolatorTypeSpring5 = 12, kInterpolatorTypeSpring6 = 13,
    };
    enum ArgumentTag : uint8_t
    {
        kTagNone = 0, kTagBoolean = 1, kTagInt8 = 2, kTagUInt8 = 3, kTagInt16 = 4, kTagUInt16 = 5,
        kTagInt32 = 6, kTagUInt32 = 7, kTagFloat = 8, kTagString = 9, kTagPointer = 10, kTagRuntime = 11,
    };
    static constexpr uint32_t kSlotCount        = 4;                // call arguments, and registers
    static constexpr uint8_t  kEndMark          = 255;
    static constexpr uint8_t  kKindEndMark      = 255;              // CommandCheck_Type at the end mark
    static constexpr uint8_t  kKindNone         = 0;                // any other argument that yields nothing
    static constexpr float    kFinishStepTime   = 9999.0f;
    static constexpr uint32_t kMaxFinishDepth   = 64;               // actions finishing each other, nested

    // Lifetime
                HUDAction       ( )                                 { }
               ~HUDAction       ( )                                 { }
                HUDAction       ( const HUDAction & )               = delete;
    HUDAction  &operator=       ( const HUDAction &o );             // code, cursor, slots and step state; not owner nor run list

    // Owner and state
    void        SetTree         ( HUDTree *p )                      { pTree = p; }
    HUDTree    *GetTree         ( ) const                           { return pTree; }
    bool        IsRunning       ( ) const                           { return bRunning; }    // in its tree's running list
    bool        IsPaused        ( ) const                           { return bPaused; }
    void        SetPaused       ( bool b );                         // the tree counts its paused running actions
    bool        IsWaiting       ( ) const                           { return bWaiting; }
    float       GetStepTime     ( ) const                           { return fStepTime; }
    bool        CheckValidity   ( ) const                           { return true; }
    void        PrepareCall     ( );                                // from the start of the code, not waiting, not paused
    bool        RunOneFrame     ( float fElapsedTime, bool &bFinished ) // always true
    {
        // Empty code ends at once; a paused action stays where it is. Checked here: the tree steps
        // every running action each frame, paused ones included.
        if (oCode.GetDataSize() == 0) { bFinished = true; return true; }
        if (bPaused) { bFinished = false; return true; }
        return RunCode(fElapsedTime, bFinished);
    }
    void        Finish          ( );                                // runs the rest of the code at once; bounded in steps and nesting

    // Writing code
    bool        BeginCommand    ( CommandType e );                  // code byte; opens the command
    bool        PushCommandArgument( ArgumentType e, uintptr_t iValue ); // number: float bits in the low 32; string, pointer: an address
    bool        PushCommandArgumentBoolean( bool b );
    bool        PushCommandArgumentNumber( float f );
    bool        PushCommandArgumentString( const char *p );         // null: no text
    bool        PushCommandArgumentPointer( const void *p );
    bool        PushCommandRuntimeArgument( RuntimeValue e );
    void        EndCommand      ( );                                // end mark; closes the command
    bool        IsCommandOpen   ( ) const                           { return bOpen; }
    // Each record is written whole or not at all: its room is made first
    void        CommandWrite_Boolean( bool b )                      { if (Room(2)) { oCode.Write_uint8(kTagBoolean); oCode.Write_uint8(b ? 1 : 0); } }
    void        CommandWrite_Number( float f )                      { if (Room(5)) { oCode.Write_uint8(kTagFloat); oCode.Write_float(f); } }
    void        CommandWrite_String( const char *p )                { if (Room(5 + (p ? uint64_t(std::strlen(p)) + 1 : 0))) { oCode.Write_uint8(kTagString); oCode.Write_string(p); } }
    void        CommandWrite_Pointer( const void *p )               { if (Room(1 + CommandBuffer::kPointerSize)) { oCode.Write_uint8(kTagPointer); oCode.Write_pointer(p); } }
    void        CommandWrite_Runtime( uint8_t e )                   { if (Room(2)) { oCode.Write_uint8(kTagRuntime); oCode.Write_uint8(e); } }
    void        CommandWrite_EndMark( )                             { if (Room(1)) oCode.Write_uint8(kEndMark); }
    uint32_t    GetCodeSize     ( ) const                           { return oCode.GetDataSize(); }
    const CommandBuffer &GetCode( ) const                           { return oCode; }

    // Reading code: each reader consumes one argument, tag and payload
    bool        CommandRead_Boolean( );
    float       CommandRead_Number( )                               { float f; return Peek(kTagFloat, f) ? f : ReadNumberTagged(); }
    void       *CommandRead_Pointer( )                              { void *p; return Peek(kTagPointer, p) ? p : ReadPointerTagged(); } // not checked: look it up before use
    const char *CommandRead_String( );                              // null: no text
    void        CommandRead_Unknown( );
    bool        CommandRead_EndMark( )                              { return oCode.Read_uint8() != 0; } // one byte; true when not zero
    uint8_t     CommandCheck_Type( );                               // the next argument's kind; the cursor does not move
    bool        CommandCheck_Boolean( )                             { return CommandCheck_Type() == kArgumentTypeBoolean; }
    bool        CommandCheck_Number( )                              { return CommandCheck_Type() == kArgumentTypeNumber; }
    bool        CommandCheck_String( )                              { return CommandCheck_Type() == kArgumentTypeString; }
    bool        CommandCheck_Pointer( )                             { return CommandCheck_Type() == kArgumentTypePointer; }
    bool        CommandCheck_EndMark( )                             { return CommandCheck_Type() == kKindEndMark; }
    bool        EvalRuntime_Boolean( );                             // each consumes the value byte
    float       EvalRuntime_Number( );
    void       *EvalRuntime_Pointer( );
    const char *EvalRuntime_String( );

    // Call arguments (index 0 to 3); the value getters expect a slot of their kind
    void        ClearCallArguments( );
    bool        PushCallArgumentBoolean( bool b );                  // false: four are there already
    bool        PushCallArgumentNumber( float f );
    bool        PushCallArgumentString( const char *p );
    bool        PushCallArgumentString( const String &s )           { return PushCallArgumentString(s.GetSafeBuffer()); }
    bool        PushCallArgumentPointer( const void *p );
    uint8_t     GetCallArgumentCount( ) const                       { return iCallArgumentCount; }
    uint8_t     CallArgumentGet_Type( uint32_t i ) const            { return i < kSlotCount ? aCallArguments[i].iType : 0; }
    bool        CallArgumentGet_Boolean( uint32_t i ) const         { return i < kSlotCount && aCallArguments[i].GetBoolean(); }
    float       CallArgumentGet_Number( uint32_t i ) const          { return i < kSlotCount ? aCallArguments[i].GetNumber() : 0.0f; }
    const char *CallArgumentGet_String( uint32_t i ) const          { return i < kSlotCount ? aCallArguments[i].GetString() : ""; }
    void       *CallArgumentGet_Pointer( uint32_t ) const           { return nullptr; }     // pointers are not read back
    void        CallArgumentSet_Unknown( uint32_t i )               { if (i < kSlotCount) aCallArguments[i].iType = 0; }
    void        CallArgumentSet_Boolean( uint32_t i, bool b )       { if (i < kSlotCount) aCallArguments[i].SetBoolean(b); }
    void        CallArgumentSet_Number( uint32_t i, float f )       { if (i < kSlotCount) aCallArguments[i].SetNumber(f); }
    void        CallArgumentSet_String( uint32_t i, const char *p ) { if (i < kSlotCount) aCallArguments[i].SetString(p); }
    void        CallArgumentSet_Pointer( uint32_t i, const void *p ) { if (i < kSlotCount) aCallArguments[i].SetPointer(p); }

    // Registers (index 0 to 3)
    uint8_t     RegisterGet_Type( uint32_t i ) const                { return i < kSlotCount ? aRegisters[i].iType : 0; }
    bool        RegisterGet_Boolean( uint32_t i ) const             { return i < kSlotCount && aRegisters[i].GetBoolean(); }
    float       RegisterGet_Number( uint32_t i ) const              { return i < kSlotCount ? aRegisters[i].GetNumber() : 0.0f; }
    const char *RegisterGet_String( uint32_t i ) const              { return i < kSlotCount ? aRegisters[i].GetString() : ""; }
    void       *RegisterGet_Pointer( uint32_t ) const               { return nullptr; }
    void        RegisterSet_Unknown( uint32_t i )                   { if (i < kSlotCount) { aRegisters[i].iType = 0; aRegisters[i].oValue.Empty(false); } }
    void        RegisterSet_Boolean( uint32_t i, bool b )           { if (i < kSlotCount) aRegisters[i].SetBoolean(b); }
    void        RegisterSet_Number( uint32_t i, float f )           { if (i < kSlotCount) aRegisters[i].SetNumber(f); }
    void        RegisterSet_String( uint32_t i, const char *p )     { if (i < kSlotCount) aRegisters[i].SetString(p); }
    void        RegisterSet_Pointer( uint32_t i, const void *p )    { if (i < kSlotCount) aRegisters[i].SetPointer(p); }
    void        SetRegisterAsUnknown( uint32_t i )                  { RegisterSet_Unknown(i); }
    void        SetRegisterAsBoolean( uint32_t i, bool b )          { RegisterSet_Boolean(i, b); }
    void        SetRegisterAsNumber( uint32_t i, float f )          { RegisterSet_Number(i, f); }
    void        SetRegisterAsString( uint32_t i, const char *p )    { RegisterSet_String(i, p); }
    void        SetRegisterAsPointer( uint32_t i, const void *p )   { RegisterSet_Pointer(i, p); }

    // Numbers
    float       ComputeDeltaFactor( uint32_t iInterpolator, float t0, float t1, float fDuration ) const;
    static int32_t ToInteger    ( float f );                        // toward zero; 0 for NaN and outside 32 bits
    // Steps a Finish takes at most besides its own bound (twice the code size); 0: none. Lowered
    // only by tests and the fuzz target, where actions that restart would run their code that many
    // times over.
    static void SetMaxFinishStepsForTests( uint64_t n );

private:
    friend class HUDTree;

    // A call argument or register: its kind and value bytes (u8, f32, text with terminator, address)
    struct Slot
    {
        uint8_t     iType           = 0;
        Buffer      oValue;
        bool        GetBoolean      ( ) const                       { return oValue.GetDataSize() >= 1 && oValue.GetData()[0] != 0; }
        float       GetNumber       ( ) const;
        const char *GetString       ( ) const                       { return oValue.GetDataSize() ? reinterpret_cast<const char *>(oValue.GetData()) : ""; }
        void        SetBoolean      ( bool b )                      { uint8_t v = b ? 1 : 0; Set(kArgumentTypeBoolean, &v, 1); }
        void        SetNumber       ( float f )                     { Set(kArgumentTypeNumber, &f, 4); }
        void        SetString       ( const char *p );
        void        SetPointer      ( const void *p )               { Set(kArgumentTypePointer, &p, sizeof(p)); }
        void        Set             ( uint8_t iKind, const void *p, uint32_t n );
    };
    enum Step : uint8_t { kStepDone, kStepYield, kStepRestart };

    bool        RunCode         ( float fElapsedTime, bool &bFinished ); // from the read cursor to the end or a yield
    Step        RunCommand      ( uint8_t iCode, float fElapsedTime );
    bool        PushAllowed     ( );                                // logs when no command is open
    bool        Room            ( uint64_t n );                     // false: the code cannot take n more bytes; it grows by doubling
    void        SkipPayload     ( uint8_t iTag );
    float       ReadNumberTagged( );                                // any tag
    void       *ReadPointerTagged( );
    template<class T> bool Peek ( uint8_t iTag, T &v )              // the usual tag, wholly there: read inline
    {
        const uint32_t iAt = oCode.GetReadCursorPosition(), iSize = oCode.GetDataSize();
        if (iAt >= iSize || sizeof(T) >= iSize - iAt || oCode.GetData()[iAt] != iTag) return false;
        std::memcpy(&v, oCode.GetData() + iAt + 1, sizeof(T));
        oCode.SetReadCursorPosition(iAt + 1 + sizeof(T));
        return true;
    }
    const char *ReadText        ( );                                // a tag 9 payload
    const Slot *RuntimeSlot     ( uint8_t e ) const;                // call argument or register named by a run-time value
    bool        ReadEnd         ( )                                 { CommandRead_EndMark(); return !oCode.HasReadError(); }
    void        SkipToEnd       ( );                                // the rest of a variadic list and the end mark
    HUDElement *ReadElement     ( );                                // null unless a component of the tree
    HUDAction  *ReadAction      ( );
    HUDTimer   *ReadTimer       ( );
    String      ReadTextArgument( )                                 { const char *p = CommandRead_String(); return String(p ? p : ""); }
    Step        Sleep           ( float fElapsedTime );
    Step        CallAction      ( );
    Step        SendEvent       ( bool bToUser );
    Step        SetBackgroundImage( );
    Step        CopyToRegister  ( uint8_t iCode );
    template<class Apply> Step Interpolate( HUDElement *e, bool bAtTarget, float fInterpolator, float fDuration, float fElapsedTime, Apply fApply );
    Step        RunInterpolation( uint8_t iCode, float fElapsedTime );

    // What every frame step reads comes first
    CommandBuffer oCode;                                            // its read cursor is the position in the code
    uint64_t    iSteppedWalk    = 0;                                // the tree's walk that last stepped it
    bool        bPaused         = false;                            // changed through SetPaused only
    bool        bRunning        = false;                            // kept by the tree
    bool        bWaiting        = false;                            // a call waits for the action it called
    bool        bOpen           = false;                            // between BeginCommand and EndCommand
    bool        bBusy           = false;                            // being stepped or finished
    bool        bEndRequested   = false;                            // finished from inside its own run: ends after the command
    uint8_t     iCallArgumentCount = 0;
    float       fStepTime       = 0.0f;                             // seconds spent in the current timed command
    HUDTree    *pTree           = nullptr;                          // the owner
    const HUDElement *pCheckedElement = nullptr;                    // the last component found valid ...
    uint64_t    iCheckedElementRemovals = 0;                        // ... while the tree had removed this many
    Slot        aCallArguments[kSlotCount];
    Slot        aRegisters[kSlotCount];
};

}} // namespace Corvane::EngineCore
