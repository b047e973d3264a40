#pragma once
// One AI model running on one owner (an object or a user): the live values of the model's
// variables, the per-instance initial values that override the model's, the current state and an
// enabled flag. It runs the model's handlers and state functions through the current game's
// AIStack and initialises itself on first use. Created and owned by an AIController.
//
// The running-instance stack (process-wide) holds the instances whose Lua code runs, innermost
// last: it tells the script packages which instance `this` is.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace VLMX { class AIModel; }

namespace Corvane { namespace EngineCore {

class AIController;
class AIModel;
class AIStack;
class AIState;
class File;
class GamePlayer;
class Object;

class AIInstance
{
public:
    static constexpr uint32_t kFlagInitialized  = 0x01;
    static constexpr uint32_t kFlagEnabled      = 0x02;
    static constexpr uint32_t kMaxStoredOverrides = 255;            // the stored count is one byte
    static constexpr uint32_t kMaxFunctionNameLength = 255;         // "<state>_onEnter" and the like

    // Running-instance stack
    static AIInstance *GetRunningInstance   ( );
    static bool IsInstanceRunning           ( const AIInstance *p );
    static void EmptyRunningInstanceStack   ( );                    // count 0, storage freed
    static uint32_t GetRunningInstanceCount ( );

    // Model and owners
    void        SetModel                ( AIModel *pModel );
    AIModel    *GetModel                ( ) const                   { return pModel; }
    Object     *GetObject               ( ) const                   { return pObject; }
    GamePlayer *GetPlayer               ( ) const                   { return pPlayer; }

    // Live values and overrides
    AIVariable *GetVariable             ( const String &sName );    // null when the model has none of that name
    uint32_t    GetVariablesCount       ( ) const                   { return aVariables.GetCount(); }
    AIVariable *GetVariableAt           ( uint32_t i )              { return i < aVariables.GetCount() ? &aVariables[i] : nullptr; }
    bool        HasVariableOverride     ( const String &sName ) const { return oVariableOverrides.Contains(sName); }
    AIVariable *GetVariableOverride     ( const String &sName )     { return oVariableOverrides.Get(sName); }
    AIVariable *CreateVariableOverride  ( const String &sName );    // null when undeclared or present
    void        RemoveVariableOverride  ( const String &sName )     { oVariableOverrides.Remove(sName); }
    uint32_t    GetVariableOverrideCount( ) const                   { return oVariableOverrides.GetCount(); }

    // State and flags
    const AIState *GetCurrentState      ( ) const;
    const char *GetCurrentStateName     ( ) const;                  // null for no state
    int32_t     GetCurrentStateIndex    ( ) const                   { return iCurrentState; }
    void        Enable                  ( bool b )                  { iFlags = b ? (iFlags | kFlagEnabled) : (iFlags & ~kFlagEnabled); }
    bool        IsEnabled               ( ) const                   { return (iFlags & kFlagEnabled) != 0; }
    bool        IsInitialized           ( ) const                   { return (iFlags & kFlagInitialized) != 0; }
    VLMX::AIModel *GetNativeInstance    ( ) const                   { return pNativeInstance; }

    // Running
    bool        CallHandler             ( const String &sName, uint8_t iArgumentCount, const AIVariable *pArguments );
    bool        CallHandler             ( const char *pName, uint8_t iArgumentCount, const AIVariable *pArguments );
    bool        CallHandler             ( const ConstString &sName, uint8_t iArgumentCount, const AIVariable *pArguments );
    // The same with number arguments only, pushed as they are (message delivery)
    bool        CallHandlerWithNumbers  ( const ConstString &sName, uint8_t iArgumentCount, const float *pNumbers );
    bool        CallState               ( const String &sName );
    bool        CallState               ( const char *pName );
    bool        RunOneFrame             ( );                        // the first frame only initialises
    bool        Reinit                  ( );
    void        OnObjectActivate        ( );
    void        OnObjectDeactivate      ( );
    void        InvalidateObjectReferences( const Object *p );

    // "<state>_onEnter", "<state>_onLoop" or "<state>_onLeave" (by AIState callback), cut to 255 characters
    static String GetStateFunctionName  ( const String &sState, uint8_t iCallback );

    // Persistence (the AI controller record)
    bool        Load                    ( File &oFile, uint8_t iVersion );
    bool        Save                    ( File &oFile ) const;
    bool        Copy                    ( const AIInstance *pOther );

private:
    friend class AIController;
    friend class Memory;
    friend struct AIInstanceTestAccess;

                AIInstance              ( );
               ~AIInstance              ( );
                AIInstance              ( const AIInstance & )      = delete;
    AIInstance &operator=               ( const AIInstance & )      = delete;

    static bool PushRunningInstance     ( AIInstance *p );
    static void PopRunningInstance      ( );

    bool        Initialize              ( );
    bool        CallBegin               ( AIStack *pStack );        // `this` is set with the function's look-up
    void        CallEnd                 ( );
    bool        FindRunnableHandler     ( const String &sName, uint32_t &iHandler ) const;
    bool        CallHandlerAt           ( uint32_t iHandler, const ConstString &sName, uint8_t iArgumentCount, const AIVariable *pArguments );
    // The bodies of CallHandler and CallHandlerAt, inlined into their callers, for either kind of
    // arguments (AIStackCall::Variables, AIStackCall::Numbers; defined in the source)
    template<class Arguments> [[gnu::always_inline]]
    inline bool CallHandlerByName       ( const ConstString &sName, uint8_t iArgumentCount, const Arguments &oArguments );
    template<class Arguments> [[gnu::always_inline]]
    inline bool CallHandlerAtIndex      ( uint32_t iHandler, const ConstString &sName, uint8_t iArgumentCount, const Arguments &oArguments );
    bool        CallStateFunction       ( uint32_t iState, uint8_t iCallback ); // by state index and AIState callback
    bool        CallStateOnEnter        ( uint32_t iState );
    bool        CallStateOnLoop         ( uint32_t iState );
    bool        CallStateOnLeave        ( uint32_t iState );
    bool        RebuildVariablesMapping ( );
    bool        LoadOverrides           ( File &oFile );
    // Native models: these do nothing and report false, so a native model's handlers and states never run.
    bool        CallNativeHandler       ( const String & )          { return false; }
    bool        CallNativeStateOnEnter  ( const String & )          { return false; }
    bool        CallNativeStateOnLoop   ( const String & )          { return false; }
    bool        CallNativeStateOnLeave  ( const String & )          { return false; }

    AIModel    *pModel                  = nullptr;                  // one reference
    uint32_t    iFlags                  = kFlagEnabled;
    Object     *pObject                 = nullptr;
    GamePlayer *pPlayer                 = nullptr;
    int32_t     iCurrentState           = -1;
    Array<AIVariable, 11>               aVariables;
    StringHashTable<AIVariable, 11>     oVariableOverrides;
    VLMX::AIModel *pNativeInstance      = nullptr;
};

}} // namespace Corvane::EngineCore
