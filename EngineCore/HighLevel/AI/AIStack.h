#pragma once
// The Lua side of one game: the Lua state (memory from the StringManager, base library only, with
// the file loaders removed and byte code refused at run time), the table of temporary handles
// through which scripts see engine objects, and the registration state of script packages, AI
// models and native plug-in packages.
//
// Every sequence that can raise a Lua error runs under lua_pcall or lua_cpcall: Lua's panic
// handler cannot return into the engine, so a panic is logged and ends the process.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace VLMX {
class AIEngineAPI;
class Plugin;
struct AIConstant;
struct AIFunction;
} // namespace VLMX

namespace Corvane { namespace EngineCore {

class AIInstance;
class AIModel;
struct AILuaKey;
class AIVariable;
class XMLNode;
class Script;
class ScriptAPI;
class ScriptAPIPackage;
struct ScriptAPIConstant;
struct ScriptAPIFunction;

class AIStack
{
public:
    // One entry of the temporary handle table: the kind in the low byte of the kind word, bit
    // 0x100 when the entry owns its payload.
    struct Handle
    {
        uint32_t    iKind;
        void       *pPointer;
    };
    enum HandleKind : uint8_t
    {
        kHandleObject = 2, kHandleUser = 3, kHandleScene = 4, kHandleHUDComponent = 5,
        kHandleHUDAction = 6, kHandleHUDTimer = 7, kHandleTable = 8, kHandleServer = 9, kHandleSession = 10,
        kHandleHashTable = 11, kHandleXMLObject = 12, kHandleXMLElement = 13,
        kHandleXMLAttribute = 14, kHandlePixelMap = 15, kHandleMesh = 16
    };
    static constexpr uint32_t kHandleOwned          = 0x100;
    static constexpr uint32_t kInvalidHandle        = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultStringPoolSize= 0x100000;
    static constexpr uint32_t kMaxArguments         = 255;

    // Lifetime
                AIStack                 ( );
                AIStack                 ( const AIStack &o );       // shares the Lua state
    AIStack    &operator=               ( const AIStack &o );       // shares the Lua state
               ~AIStack                 ( );

    bool        Reinit                  ( );                        // a new Lua state, registrations rebuilt
    void        Reset                   ( );                        // empty Lua stack, no instance, no handles
    void        SetupAIInstance         ( AIInstance *pInstance );  // current, and the Lua global `this`

    // Accessors
    AIInstance *GetAIInstance           ( ) const                   { return pCurrentInstance; }
    ScriptAPI  *GetLoadedScriptAPI      ( ) const                   { return pLoadedScriptAPI; }
    VLMX::AIEngineAPI *GetLoadedNativeAPI( ) const                  { return pLoadedNativeAPI; }
    lua_State  *GetLuaState             ( ) const                   { return pLuaState; }

    // Native string pool
    void        SetNativeStringPoolSize ( uint32_t iSize )          { iNativeStringPoolSize = iSize; }
    uint32_t    GetNativeStringPoolSize ( ) const                   { return iNativeStringPoolSize; }
    bool        ResetNativeStringPool   ( );

    // Temporary handles: 1-based numbers, valid until the table is cleared. Pixel map and mesh
    // entries (kinds 15, 16) hold a counted reference to their resource until then.
    uint32_t    CreateTemporaryHandle   ( uint8_t iKind, void *pPointer, bool bOwned );   // kInvalidHandle when full; inline below
    Handle     *GetTemporaryHandle      ( uint32_t iHandle );                            // null for 0 or past the count; inline below
    uint32_t    GetTemporaryHandleCount ( ) const                   { return aTemporaryHandles.GetCount(); }
    void        ForgetTemporaryHandles  ( const void *pPointer );   // entries naming it become dead (kind 0)
    // Moves on whenever an entry of any handle table changes or goes (clearing, dead entries, a
    // table made, copied or destroyed); appending leaves it: a handle number resolved before still
    // names the same entry while it holds
    static uint64_t GetHandleGeneration ( )                         { return iHandleGeneration; }
    bool        HasValueHandles         ( ) const                   { return iValueHandleCount != 0; }  // live kinds 8, 11 to 14
    void        ForgetXMLBranchHandles  ( const XMLNode *pNode );   // the node, its attributes and all below

    // Calls into Lua; a Lua error leaves its message (with the rewritten location) on the stack
    bool        CallFunction            ( const Array<String, 0> &aNamespaces, const String &sTableName,
                                          const String &sFunctionName, uint8_t iArgumentCount,
                                          const AIVariable *pArguments );
    // SetupAIInstance then CallFunction for a function of the instance's model named by its key,
    // with one look-up of the model's table: 1 or 0 as CallFunction's result, or -1 when the key is
    // not of this state or the call needs the path by name (then only `this` may have been set).
    // bStackEmptied: the call ran and left the Lua stack empty. The arguments are script values or
    // plain numbers (AIStackCall::Variables, AIStackCall::Numbers). Defined in AIStackCall.h.
    template<class Arguments>
    inline int  CallModelFunction       ( AIInstance *pInstance, const AILuaKey &oFunction,
                                          uint8_t iArgumentCount, const Arguments &oArguments, bool &bStackEmptied );
    // Reset at the end of an outermost call; bStackEmpty: the Lua stack is known to be empty
    void        ResetAfterCall          ( bool bStackEmpty );       // inline below

    // Garbage collection. The counts are in kilobytes; Lua 5.1 has no threshold to ask for, so
    // GetGCThreshold estimates it as twice the memory in use, the mark the collector aims at
    // after a full cycle with its default pause.
    void        CallGC                  ( bool bFull );
    uint32_t    GetGCCount              ( ) const;
    uint32_t    GetGCThreshold          ( ) const;

    // Script packages and AI models
    bool        LoadScriptAPI           ( ScriptAPI *pAPI );
    bool        RegisterAIModel         ( AIModel *pModel );
    bool        IsAIModelRegistered     ( const AIModel *pModel ) const { return oRegisteredAIModels.Contains(pModel); }
    void        UnregisterAIModel       ( AIModel *pModel );
    void        UnregisterAllAIModels   ( );

    // Native API and plug-ins
    bool        LoadNativeAPI           ( VLMX::AIEngineAPI *pAPI );
    static bool RegisterNativeAPICallbacks( VLMX::AIEngineAPI *pAPI );
    bool        RegisterNativePlugin    ( VLMX::Plugin *pPlugin );
    bool        RegisterNativePluginAPIPackages     ( VLMX::Plugin *pPlugin ) { return RegisterNativePluginAPIPackages_Lua(pPlugin); }
    bool        RegisterNativePluginAPIPackages_Lua ( VLMX::Plugin *pPlugin );
    bool        RegisterAllNativePluginsAPIPackages ( );
    void        UnregisterAllNativePluginsAPIPackages( );
    void        UnregisterAllNativePlugins          ( );
    const VLMX::AIFunction *GetNativePluginFunction ( uint32_t i ) const { return i < aNativeFunctions.GetCount() ? aNativeFunctions[i] : nullptr; }
    uint32_t    GetNativePluginCount    ( ) const                   { return aNativePlugins.GetCount(); }
    uint32_t    GetNativeFunctionCount  ( ) const                   { return aNativeFunctions.GetCount(); }
    uint32_t    GetNativeConstantCount  ( ) const                   { return aNativeConstants.GetCount(); }

    // A name that a generated Lua statement may carry: a Lua identifier that is no keyword
    static bool IsValidLuaIdentifier    ( const char *pName );

private:
    friend struct AIStackTestAccess;

    static void *LuaAllocate            ( void *pUser, void *pOld, size_t iOldSize, size_t iNewSize );
    bool        Reinit_Lua              ( );
    void        ClearTemporaryHandles   ( );
    uint32_t    CreateTrackedHandle     ( uint8_t iKind, void *pPointer, bool bOwned );   // owned, value and counted kinds
    static bool IsPlainHandleKind       ( uint8_t iKind )           { return iKind < kHandleTable || iKind == kHandleServer || iKind == kHandleSession; }
    void        CloseLua                ( );
    bool        RunScript               ( const Script *pScript, AIModel *pModel );
    bool        RunScriptChunk          ( const Script &oScript, const Array<String, 0> &aNamespaces, const String &sLuaName );
    bool        RunCommand              ( const String &sText );
    bool        CallFunctionDirect      ( const Array<String, 0> &aNamespaces, const String &sTableName,
                                          const String &sFunctionName, uint8_t iArgumentCount, const AIVariable *pArguments );
    bool        CallDirect              ( uint8_t iArgumentCount );
    void        PushPlainArguments      ( uint8_t iArgumentCount, const AIVariable *pArguments );  // no text among them
    bool        PushModelTable          ( const AIModel &oModel );  // by its keys; false: nothing pushed
    void        MakeModelKeys           ( AIModel *pModel );
    void        ReleaseModelKeys        ( AIModel *pModel );
    void        ReleaseKey              ( AILuaKey &oKey );
    bool        RunCommand              ( const char *pText );
    bool        RegisterScriptAPIPackage( const ScriptAPIPackage *pPackage );
    bool        RegisterAIModelAPIDependencies( AIModel *pModel );
    bool        PushPackageTable        ( const ScriptAPIPackage *pPackage );  // registers it when new
    void        PushConstantValue       ( const ScriptAPIConstant &oConstant );
    void        FullGC                  ( );

    uint32_t                                    iFlags                  = 0;
    AIInstance                                 *pCurrentInstance        = nullptr;
    ScriptAPI                                  *pLoadedScriptAPI        = nullptr;
    VLMX::AIEngineAPI                          *pLoadedNativeAPI        = nullptr;
    uint32_t                                    iNativeStringPoolSize   = kDefaultStringPoolSize;
    Array<Handle, kMemAI>                       aTemporaryHandles;
    uint32_t                                    iValueHandleCount       = 0;        // entries of kinds 8, 11, 12
    uint32_t                                    iCountedHandleCount     = 0;        // entries of kinds 15, 16 holding a reference
    PointerHashTable<AIModel *, kMemAI>         oRegisteredAIModels;
    StringHashTable<String, kMemAI>             oRegisteredGlobalTables;
    Array<VLMX::Plugin *, kMemAI>               aNativePlugins;
    Array<const VLMX::AIFunction *, kMemAI>     aNativeFunctions;
    Array<const VLMX::AIConstant *, kMemAI>     aNativeConstants;
    PointerHashTable<const ScriptAPIPackage *, kMemAI>  oRegisteredPackages;
    PointerHashTable<const ScriptAPIFunction *, kMemAI> oRegisteredFunctions;
    PointerHashTable<const ScriptAPIConstant *, kMemAI> oRegisteredConstants;
    lua_State                                  *pLuaState               = nullptr;
    uint32_t                                    iLuaSerial              = 0;        // unique per Lua state made, for its keys
    bool                                        bOwnsLuaState           = true;
    static uint64_t                             iHandleGeneration;
};

// Plain entries (objects, users, scenes, HUD items, identifiers) are the common case: appended
// inline; the kinds that own, count or die with their value take the tracked path.
inline uint32_t AIStack::CreateTemporaryHandle( uint8_t iKind, void *pPointer, bool bOwned )
{
    if (bOwned || !IsPlainHandleKind(iKind)) return CreateTrackedHandle(iKind, pPointer, bOwned);
    if (aTemporaryHandles.Add(Handle { iKind, pPointer }) == Array<Handle, kMemAI>::kInvalidIndex) return kInvalidHandle;
    return aTemporaryHandles.GetCount();
}

// The end of most calls: no handle was made, nothing to clear, and the stack is empty already
inline void AIStack::ResetAfterCall( bool bStackEmpty )
{
    if (bStackEmpty && aTemporaryHandles.IsEmpty() && (iFlags & 1u) == 0 && iValueHandleCount == 0 && iCountedHandleCount == 0)
    {
        pCurrentInstance = nullptr;
        return;
    }
    Reset();
}

// Every handle argument of every call resolves here
inline AIStack::Handle *AIStack::GetTemporaryHandle( uint32_t iHandle )
{
    if (iHandle == 0 || iHandle > aTemporaryHandles.GetCount()) return nullptr;
    return &aTemporaryHandles[iHandle - 1];
}

}} // namespace Corvane::EngineCore
