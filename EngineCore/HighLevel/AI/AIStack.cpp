// The Lua state of a game: its life, the temporary handles, running scripts and commands, calling
// Lua functions with script values, garbage collection and the location text of run-time errors.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIErrorLog.h"
#include "EngineCore/HighLevel/AI/AIStackCall.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/AI/LuaProtect.h"

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <lua.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogCore      = 1;
constexpr int kLogScripting = 5;

// Registry slots of what the stack pushes without allocating: two closures and the name "this"
constexpr int kRegistryErrorHandler = AIStackCall::kRegistryErrorHandler;
constexpr int kRegistryCaller       = 2;
constexpr int kRegistryThisKey      = AIStackCall::kRegistryThisKey;

// Each Lua state made gets a serial of its own: keys made in one state never match another
uint32_t NextLuaSerial( )
{
    static std::atomic<uint32_t> iLast{0};
    uint32_t i = iLast.fetch_add(1, std::memory_order_relaxed) + 1;
    while (i == 0) i = iLast.fetch_add(1, std::memory_order_relaxed) + 1;
    return i;
}

// Returning would let Lua end the process anyway: log first.
int Panic( lua_State * )
{
    Log::Error(kLogScripting, "Panic in Lua!");
    return 0;
}

// The chunk identifier of a source, as Lua prints it, for a buffer of iSize characters.
std::string ChunkIdentifier( const char *pSource, int iSize )
{
    std::string s;
    if (*pSource == '=')
    {
        s.assign(pSource + 1, strnlen(pSource + 1, size_t(iSize - 1)));
    }
    else if (*pSource == '@')
    {
        const char *p = pSource + 1;
        const size_t iLimit = size_t(iSize) - sizeof(" `...' ");
        const size_t l = std::strlen(p);
        if (l > iLimit) { p += l - iLimit; s = "..."; }
        s += p;
    }
    else
    {
        size_t l = std::strcspn(pSource, "\n");
        const size_t iLimit = size_t(iSize) - sizeof(" [string \"...\"] ");
        if (l > iLimit) l = iLimit;
        s = "[string \"";
        if (pSource[l] != '\0') { s.append(pSource, l); s += "..."; }
        else                    s += pSource;
        s += "\"]";
    }
    return s;
}

// The error function of every protected call: a run-time error raised in a Lua function gets the
// location of the AI model item that the chunk is named after, in place of Lua's chunk and line.
int ErrorHandler( lua_State *L )
{
    if (lua_type(L, 1) != LUA_TSTRING) return 1;
    lua_Debug oInfo;
    if (!lua_getstack(L, 1, &oInfo) || !lua_getinfo(L, "Sl", &oInfo)) return 1;
    if (std::strcmp(oInfo.what, "Lua") != 0 && std::strcmp(oInfo.what, "main") != 0) return 1;

    // Only Lua's own run-time errors carry its prefix; anything else is left as it is.
    char aPrefix[LUA_IDSIZE + 32];
    std::snprintf(aPrefix, sizeof(aPrefix), "%s:%d: ", oInfo.short_src, oInfo.currentline);
    size_t iLength = 0;
    const char *pMessage = lua_tolstring(L, 1, &iLength);
    const size_t iPrefix = std::strlen(aPrefix);
    if (iLength < iPrefix || std::memcmp(pMessage, aPrefix, iPrefix) != 0) return 1;
    const std::string sMessage(pMessage + iPrefix, iLength - iPrefix);

    const std::string sChunk = ChunkIdentifier(oInfo.source ? oInfo.source : "?", 255);
    const std::string sText = sChunk.size() > 9 ? sChunk.substr(9) : std::string();

    struct Marker { const char *pText; size_t iSkip; const char *pFormat; };
    static const Marker aMarkers[] = {
        { "_Function", 10, "[Function] %s.%s (line %d): %s" },
        { "_Handler",   9, "[Handler] %s.%s (line %d): %s"  },
        { "_State",     7, "[State] %s.%s (line %d): %s"    },
    };
    const Marker *pFound = nullptr;
    size_t iAt = std::string::npos;
    for (const Marker &o : aMarkers)
    {
        const size_t i = sText.find(o.pText);
        if (i < iAt) { iAt = i; pFound = &o; }
    }
    if (pFound == nullptr)
    {
        lua_pushfstring(L, "%s (Line %d): %s", sText.c_str(), oInfo.currentline, sMessage.c_str());
        return 1;
    }
    const std::string sOwner = sText.substr(0, iAt);
    std::string sName = iAt + pFound->iSkip <= sText.size() ? sText.substr(iAt + pFound->iSkip) : std::string();
    sName = sName.substr(0, sName.find('"'));
    lua_pushfstring(L, pFound->pFormat, sOwner.c_str(), sName.c_str(), oInfo.currentline, sMessage.c_str());
    return 1;
}

// The error function installed in the state: each error of a protected call, located, also goes
// to the script error log (the error path only).
int ReportingErrorHandler( lua_State *L )
{
    ErrorHandler(L);
    const char *p = lua_tostring(L, -1);
    AIErrorLog::Report(p ? p : "a script error with no text");
    return 1;
}

// load and loadstring of text only: byte code enters the state as script resources, never at run
// time, where Lua could not check it.
int IsByteCode( const char *p, size_t n )
{
    return n > 0 && p[0] == LUA_SIGNATURE[0];
}

int LoadStringText( lua_State *L )
{
    size_t n = 0;
    const char *p = luaL_checklstring(L, 1, &n);
    const char *pName = luaL_optstring(L, 2, p);
    int r = IsByteCode(p, n) ? (lua_pushliteral(L, "attempt to load a binary chunk"), LUA_ERRSYNTAX)
                             : luaL_loadbuffer(L, p, n, pName);
    if (r == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadText( lua_State *L )
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *pName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    lua_pushliteral(L, "");                                 // 3: the text so far
    for (;;)
    {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) { lua_pop(L, 1); break; }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) { lua_pop(L, 1); break; }
        lua_concat(L, 2);
    }
    size_t n = 0;
    const char *p = lua_tolstring(L, 3, &n);
    int r = IsByteCode(p, n) ? (lua_pushliteral(L, "attempt to load a binary chunk"), LUA_ERRSYNTAX)
                             : luaL_loadbuffer(L, p, n, pName);
    if (r == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

struct CallContext
{
    AIStack                    *pStack;
    const Array<String, 0>     *pNamespaces;
    const String               *pTableName;
    const String               *pFunctionName;
    const AIVariable           *pArguments;
    uint8_t                     iArgumentCount;
};

void PushText( lua_State *L, const String &s )
{
    lua_pushlstring(L, s.GetBuffer() ? s.GetBuffer() : "", s.GetLength());
}

// Runs inside the protected call of CallFunction: finds the function, pushes the arguments and
// calls it; returns whether a call was made.
int Caller( lua_State *L )
{
    const CallContext &c = *static_cast<const CallContext *>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (!c.pTableName->IsEmpty())
    {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        for (uint32_t i = 0; i < c.pNamespaces->GetCount(); ++i)
        {
            PushText(L, (*c.pNamespaces)[i]);
            lua_gettable(L, -2);
            lua_remove(L, -2);
            if (!lua_istable(L, -1)) { lua_pushboolean(L, 0); return 1; }
        }
        PushText(L, *c.pTableName);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (!lua_istable(L, -1)) { lua_pushboolean(L, 0); return 1; }
        PushText(L, *c.pFunctionName);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    else
    {
        PushText(L, *c.pFunctionName);
        lua_gettable(L, LUA_GLOBALSINDEX);
    }
    if (!lua_checkstack(L, int(c.iArgumentCount) + 2)) { lua_pushboolean(L, 0); return 1; }
    for (uint32_t i = 0; i < c.iArgumentCount; ++i)
    {
        const AIVariable &v = c.pArguments[i];
        switch (v.GetType())
        {
            case AIVariable::eTypeNumber:   lua_pushnumber(L, v.GetNumberValue()); break;
            case AIVariable::eTypeString:   PushText(L, v.GetStringValue()); break;
            case AIVariable::eTypeBoolean:  lua_pushboolean(L, v.GetBooleanValue()); break;
            case AIVariable::eTypeObject:
            {
                Object *pObject = v.GetObjectValue();
                if (pObject == nullptr) { lua_pushnil(L); break; }
                const uint32_t h = c.pStack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
                lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
                break;
            }
            default:                        lua_pushnil(L); break;
        }
    }
    lua_call(L, c.iArgumentCount, 0);
    lua_pushboolean(L, 1);
    return 1;
}

int OpenLibrary( lua_State *L )
{
    luaopen_base(L);
    static const char *const aRemoved[] = { "dofile", "loadfile" };
    for (const char *p : aRemoved) { lua_pushstring(L, p); lua_pushnil(L); lua_rawset(L, LUA_GLOBALSINDEX); }
    lua_pushliteral(L, "load");       lua_pushcfunction(L, LoadText);       lua_rawset(L, LUA_GLOBALSINDEX);
    lua_pushliteral(L, "loadstring"); lua_pushcfunction(L, LoadStringText); lua_rawset(L, LUA_GLOBALSINDEX);
    lua_pushcfunction(L, ReportingErrorHandler); lua_rawseti(L, LUA_REGISTRYINDEX, kRegistryErrorHandler);
    lua_pushcfunction(L, Caller);       lua_rawseti(L, LUA_REGISTRYINDEX, kRegistryCaller);
    lua_pushliteral(L, "this");         lua_rawseti(L, LUA_REGISTRYINDEX, kRegistryThisKey);
    return 0;
}

struct ChunkReader
{
    const char *p;
    size_t      n;
};

const char *ReadWhole( lua_State *, void *pData, size_t *pSize )
{
    ChunkReader &r = *static_cast<ChunkReader *>(pData);
    *pSize = r.n;
    r.n = 0;
    return *pSize ? r.p : nullptr;
}

// lua_pcall of the function under the arguments on top, with the error handler
int ProtectedCall( lua_State *L, int iArguments, int iResults )
{
    const int iBase = lua_gettop(L) - iArguments;
    lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistryErrorHandler);
    lua_insert(L, iBase);
    const int r = lua_pcall(L, iArguments, iResults, iBase);
    lua_remove(L, iBase);
    return r;
}

} // namespace

// Lua's memory: StringManager buffers. A request of 0 bytes frees; a shrink that finds no new
// buffer keeps the old block; a move copies the smaller of the two sizes.
void *AIStack::LuaAllocate( void *pUser, void *pOld, size_t iOldSize, size_t iNewSize )
{
    StringManager *pManager = static_cast<StringManager *>(pUser);
    char *pBlock = static_cast<char *>(pOld);
    if (iNewSize == 0)
    {
        if (pBlock) pManager->ReleaseBuffer(uint32_t(iOldSize), pBlock);
        return nullptr;
    }
    char *pNew = iNewSize <= 0xFFFFFFFFu ? pManager->GetBuffer(uint32_t(iNewSize)) : nullptr;
    if (pNew == nullptr) return (pBlock && iNewSize <= iOldSize) ? pBlock : nullptr;
    if (pBlock)
    {
        std::memcpy(pNew, pBlock, iOldSize < iNewSize ? iOldSize : iNewSize);
        pManager->ReleaseBuffer(uint32_t(iOldSize), pBlock);
    }
    return pNew;
}

// Lifetime ---------------------------------------------------------------------------------------

uint64_t AIStack::iHandleGeneration = 1;

AIStack::AIStack( )
{
    ++iHandleGeneration;
    aTemporaryHandles.Reserve(64);
    oRegisteredAIModels.Reserve(64);
    oRegisteredGlobalTables.Reserve(64);
    Reinit();
}

AIStack::AIStack( const AIStack &o )
{
    *this = o;
}

AIStack &AIStack::operator=( const AIStack &o )
{
    if (&o == this) return *this;
    ++iHandleGeneration;
    iFlags                  = o.iFlags;
    pCurrentInstance        = o.pCurrentInstance;
    pLoadedScriptAPI        = o.pLoadedScriptAPI;
    pLoadedNativeAPI        = o.pLoadedNativeAPI;
    iNativeStringPoolSize   = o.iNativeStringPoolSize;
    aTemporaryHandles       = o.aTemporaryHandles;
    iValueHandleCount       = o.iValueHandleCount;
    iCountedHandleCount     = o.iCountedHandleCount;
    oRegisteredAIModels     = o.oRegisteredAIModels;
    oRegisteredGlobalTables = o.oRegisteredGlobalTables;
    aNativePlugins          = o.aNativePlugins;
    aNativeFunctions        = o.aNativeFunctions;
    aNativeConstants        = o.aNativeConstants;
    oRegisteredPackages     = o.oRegisteredPackages;
    oRegisteredFunctions    = o.oRegisteredFunctions;
    oRegisteredConstants    = o.oRegisteredConstants;
    if (bOwnsLuaState) CloseLua();
    pLuaState               = o.pLuaState;
    iLuaSerial              = o.iLuaSerial;
    bOwnsLuaState           = false;        // the original closes the state it opened
    return *this;
}

AIStack::~AIStack( )
{
    ++iHandleGeneration;
    AIErrorLog::Flush();
    if (bOwnsLuaState)
    {
        UnregisterAllAIModels();
        ClearTemporaryHandles();
    }
    aTemporaryHandles.RemoveAll();
    oRegisteredGlobalTables.RemoveAll();
    aNativePlugins.RemoveAll();
    aNativeFunctions.RemoveAll();
    aNativeConstants.RemoveAll();
    oRegisteredPackages.RemoveAll();
    oRegisteredFunctions.RemoveAll();
    oRegisteredConstants.RemoveAll();
    if (bOwnsLuaState) CloseLua();
}

void AIStack::CloseLua( )
{
    if (pLuaState == nullptr) return;
    lua_gc(pLuaState, LUA_GCCOLLECT, 0);
    lua_close(pLuaState);
    pLuaState = nullptr;
    iLuaSerial = 0;
}

bool AIStack::Reinit_Lua( )
{
    if (bOwnsLuaState) CloseLua();
    pLuaState = nullptr;
    iLuaSerial = 0;
    bOwnsLuaState = true;
    lua_State *L = lua_newstate(LuaAllocate, StringManager::GetInstance());
    if (L == nullptr) return false;
    lua_atpanic(L, Panic);
    if (lua_cpcall(L, OpenLibrary, nullptr) != 0)
    {
        lua_close(L);
        return false;
    }
    pLuaState = L;
    iLuaSerial = NextLuaSerial();
    Log::Message(kLogCore, "Reinitialized Lua");
    return true;
}

bool AIStack::Reinit( )
{
    UnregisterAllAIModels();
    oRegisteredPackages.RemoveAll();
    oRegisteredFunctions.RemoveAll();
    oRegisteredConstants.RemoveAll();
    aNativeFunctions.RemoveAll();
    aNativeConstants.RemoveAll();
    ClearTemporaryHandles();
    pCurrentInstance = nullptr;

    if (!Reinit_Lua()) return false;
    if (pLoadedScriptAPI) LoadScriptAPI(pLoadedScriptAPI);
    if (pLoadedNativeAPI && pLoadedNativeAPI != VLMX::__pVLMXEAPIMI)
    {
        RegisterNativeAPICallbacks(pLoadedNativeAPI);
        VLMX::__pVLMXEAPIMI = pLoadedNativeAPI;
    }
    Log::Message(kLogCore, "Registered scripting packages");
    RegisterAllNativePluginsAPIPackages();
    ResetNativeStringPool();
    FullGC();
    return true;
}

void AIStack::Reset( )
{
    if (pLuaState) lua_settop(pLuaState, 0);
    pCurrentInstance = nullptr;
    // The end of most calls: no handle was made, nothing to clear
    if (aTemporaryHandles.IsEmpty() && (iFlags & 1u) == 0 && iValueHandleCount == 0 && iCountedHandleCount == 0) return;
    ClearTemporaryHandles();
}

// The instance becomes current; `this` is set to its model's table (the field of the namespace
// table when the model has one). Raw accesses: script metatables cannot raise here.
void AIStack::SetupAIInstance( AIInstance *pInstance )
{
    pCurrentInstance = pInstance;
    lua_State *L = pLuaState;
    const AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
    if (L == nullptr || pModel == nullptr || !lua_checkstack(L, 4)) return;
    const int iTop = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistryThisKey);
    if (PushModelTable(*pModel))
    {
        lua_rawset(L, LUA_GLOBALSINDEX);
        lua_settop(L, iTop);
        return;
    }
    lua_settop(L, iTop);
    if (pModel->GetLuaNamespaceCount() > 0)
    {
        PushText(L, pModel->GetLuaNamespaceAt(0));
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (!lua_istable(L, -1)) { lua_pop(L, 1); lua_pushnil(L); }
        else
        {
            PushText(L, pModel->GetLuaName());
            lua_rawget(L, -2);
        }
    }
    else
    {
        PushText(L, pModel->GetLuaName());
        lua_rawget(L, LUA_GLOBALSINDEX);
    }
    lua_pushliteral(L, "this");
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_settop(L, iTop);
}

bool AIStack::ResetNativeStringPool( )
{
    return VLMX::AIVariable::ResetStringPool(iNativeStringPoolSize);
}

// Handles ----------------------------------------------------------------------------------------

namespace {

bool IsValueKind( uint32_t iKind )
{
    const uint32_t k = iKind & 0xFFu;
    return k == AIStack::kHandleTable || k == AIStack::kHandleHashTable || k == AIStack::kHandleXMLObject
        || k == AIStack::kHandleXMLElement || k == AIStack::kHandleXMLAttribute;
}

// Pixel maps and meshes are kept alive by their entries: one reference each
Resource *CountedResource( uint32_t iKind, void *p )
{
    if (p == nullptr) return nullptr;
    switch (iKind & 0xFFu)
    {
        case AIStack::kHandlePixelMap:  return static_cast<GFXPixelMap *>(p);
        case AIStack::kHandleMesh:      return static_cast<GFXMesh *>(p);
        default:                        return nullptr;
    }
}

} // namespace

uint32_t AIStack::CreateTrackedHandle( uint8_t iKind, void *pPointer, bool bOwned )
{
    Handle o { iKind, pPointer };
    if (bOwned) o.iKind |= kHandleOwned;
    if (aTemporaryHandles.Add(o) == Array<Handle, kMemAI>::kInvalidIndex) return kInvalidHandle;
    if (bOwned) iFlags |= 1u;
    if (IsValueKind(iKind)) ++iValueHandleCount;
    if (Resource *r = CountedResource(iKind, pPointer))
    {
        r->AddRef();
        ++iCountedHandleCount;
    }
    return aTemporaryHandles.GetCount();
}

// A value reachable by handle died inside a call: its entries resolve to nothing from now on. An
// owned entry loses its ownership (nothing is freed twice); a counted one gives its reference back.
void AIStack::ForgetTemporaryHandles( const void *pPointer )
{
    if (pPointer == nullptr) return;
    for (Handle &o : aTemporaryHandles)
    {
        if (o.pPointer != pPointer) continue;
        ++iHandleGeneration;
        if (IsValueKind(o.iKind) && iValueHandleCount) --iValueHandleCount;
        Resource *r = CountedResource(o.iKind, o.pPointer);
        o.iKind = 0;
        o.pPointer = nullptr;
        if (r)
        {
            if (iCountedHandleCount) --iCountedHandleCount;
            r->Release();
        }
    }
}

// Nodes and attributes about to be destroyed: only scanned while value entries exist, and below
// the branch's top only while an element or attribute entry lives (a document entry never names a
// node inside a branch, so it alone would make every replaced document walk its whole old
// content). The walk keeps its own stack, so deep branches cannot overflow the call stack.
void AIStack::ForgetXMLBranchHandles( const XMLNode *pNode )
{
    if (pNode == nullptr || iValueHandleCount == 0) return;
    bool bNodeEntries = false;
    for (const Handle &o : aTemporaryHandles)
    {
        const uint32_t k = o.iKind & 0xFFu;
        if (o.pPointer && (k == kHandleXMLElement || k == kHandleXMLAttribute)) { bNodeEntries = true; break; }
    }
    if (!bNodeEntries)
    {
        ForgetTemporaryHandles(pNode);
        return;
    }
    std::vector<const XMLNode *> aPending(1, pNode);
    while (!aPending.empty() && iValueHandleCount)
    {
        const XMLNode *p = aPending.back();
        aPending.pop_back();
        ForgetTemporaryHandles(p);
        for (uint32_t i = 0; i < p->GetAttrCount(); ++i) ForgetTemporaryHandles(p->GetAttr(i));
        for (uint32_t i = 0; i < p->GetChildCount(); ++i) aPending.push_back(p->GetChild(i));
    }
}

void AIStack::ClearTemporaryHandles( )
{
    ++iHandleGeneration;
    // Values destroyed below (owned tables and what they hold) do not look for their entries.
    iValueHandleCount = 0;
    const bool bOwned = (iFlags & 1u) != 0;
    iFlags &= ~1u;
    // Nothing to give back or free: the entries go without a walk
    const bool bCounted = iCountedHandleCount != 0;
    iCountedHandleCount = 0;
    if (!bOwned && !bCounted)
    {
        aTemporaryHandles.RemoveAll(false);
        return;
    }
    for (Handle &o : aTemporaryHandles)
    {
        if (o.pPointer == nullptr) continue;
        if (Resource *r = CountedResource(o.iKind, o.pPointer))
        {
            o.pPointer = nullptr;
            r->Release();
            continue;
        }
        if (!bOwned || !(o.iKind & kHandleOwned)) continue;
        void *p = o.pPointer;
        o.pPointer = nullptr;
        switch (o.iKind & 0xFFu)
        {
            case kHandleTable:
            {
                AIVariable::TableType *t = static_cast<AIVariable::TableType *>(p);
                Memory::Delete(t);
                break;
            }
            case kHandleHashTable:
            {
                AIVariable::HashTableType *h = static_cast<AIVariable::HashTableType *>(p);
                h->RemoveAll();
                Memory::Delete(h);
                break;
            }
            case kHandleXMLObject:
            {
                XMLObject *x = static_cast<XMLObject *>(p);
                x->Empty();
                Memory::Delete(x);
                break;
            }
            default: break;
        }
    }
    aTemporaryHandles.RemoveAll(false);
}

// Running Lua --------------------------------------------------------------------------------------

bool AIStack::RunScriptChunk( const Script &oScript, const Array<String, 0> &aNamespaces, const String &sLuaName )
{
    lua_State *L = pLuaState;
    if (L == nullptr) return false;
    String sText;
    ChunkReader oReader { nullptr, 0 };
    if (oScript.HasByteCode())
    {
        oReader.p = reinterpret_cast<const char *>(oScript.GetByteCode().GetData());
        oReader.n = oScript.GetByteCode().GetDataSize();
    }
    else if (oScript.HasText())
    {
        sText = oScript.BuildStrippedText(false, false);
        oReader.p = sText.GetBuffer() ? sText.GetBuffer() : "";
        oReader.n = sText.GetLength();
    }
    else return true;

    if (!lua_checkstack(L, 4)) return false;
    if (lua_load(L, ReadWhole, &oReader, nullptr) != 0)
    {
        lua_pop(L, 1);
        Log::Warning(kLogScripting, "LUA Error ! Unable to load buffer");
        return false;
    }
    const bool bNamespace = aNamespaces.GetCount() > 0;
    if (bNamespace)
    {
        PushText(L, aNamespaces[0]);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1)) lua_setfenv(L, -2);
        else                    lua_pop(L, 1);
    }
    const bool bResult = ProtectedCall(L, 0, 0) == 0;
    if (bNamespace)
    {
        PushText(L, aNamespaces[0]);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1))
        {
            PushText(L, sLuaName);
            lua_rawget(L, -2);
            if (lua_istable(L, -1))
            {
                lua_pushnil(L);
                while (lua_next(L, -2) != 0)
                {
                    if (lua_isfunction(L, -1) && !lua_iscfunction(L, -1))
                    {
                        lua_pushvalue(L, LUA_GLOBALSINDEX);
                        lua_setfenv(L, -2);
                    }
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return bResult;
}

bool AIStack::RunCommand( const String &sText )
{
    return RunCommand(sText.GetBuffer() ? sText.GetBuffer() : "");
}

bool AIStack::RunCommand( const char *pText )
{
    lua_State *L = pLuaState;
    if (pText == nullptr || *pText == '\0') return true;
    if (L == nullptr || !lua_checkstack(L, 3)) return false;
    if (luaL_loadbuffer(L, pText, std::strlen(pText), pText) != 0)
    {
        const char *pMessage = lua_tostring(L, -1);
        Log::Warning(kLogScripting, pMessage ? pMessage : "?");
        lua_pop(L, 1);
        return false;
    }
    return ProtectedCall(L, 0, 0) == 0;
}

bool AIStack::CallFunction( const Array<String, 0> &aNamespaces, const String &sTableName, const String &sFunctionName,
                            uint8_t iArgumentCount, const AIVariable *pArguments )
{
    lua_State *L = pLuaState;
    if (L == nullptr || !lua_checkstack(L, 4)) return false;
    if (pArguments == nullptr) iArgumentCount = 0;
    if (CallFunctionDirect(aNamespaces, sTableName, sFunctionName, iArgumentCount, pArguments)) return CallDirect(iArgumentCount);
    CallContext c { this, &aNamespaces, &sTableName, &sFunctionName, pArguments, iArgumentCount };
    lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistryCaller);
    lua_pushlightuserdata(L, &c);
    if (ProtectedCall(L, 1, 1) != 0) return false;       // the message stays on the stack
    const bool bCalled = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return bCalled;
}

// The common case without the protected lookup: a model table reached by raw gets (what gettable
// would give when the value is present), a function found, and arguments whose pushes cannot raise
// (no text). On success the function and its arguments are on the stack; anything else leaves the
// stack as it was and the protected path runs.
bool AIStack::CallFunctionDirect( const Array<String, 0> &aNamespaces, const String &sTableName, const String &sFunctionName,
                                  uint8_t iArgumentCount, const AIVariable *pArguments )
{
    lua_State *L = pLuaState;
    if (sTableName.IsEmpty() || aNamespaces.GetCount() > 1 || !lua_checkstack(L, int(iArgumentCount) + 6)) return false;
    for (uint32_t i = 0; i < iArgumentCount; ++i) if (pArguments[i].GetType() == AIVariable::eTypeString) return false;
    const int iTop = lua_gettop(L);
    if (aNamespaces.GetCount() == 1)
    {
        PushText(L, aNamespaces[0]);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (!lua_istable(L, -1)) { lua_settop(L, iTop); return false; }
        PushText(L, sTableName);
        lua_rawget(L, -2);
    }
    else
    {
        PushText(L, sTableName);
        lua_rawget(L, LUA_GLOBALSINDEX);
    }
    if (!lua_istable(L, -1)) { lua_settop(L, iTop); return false; }
    PushText(L, sFunctionName);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) { lua_settop(L, iTop); return false; }
    lua_replace(L, iTop + 1);
    lua_settop(L, iTop + 1);
    PushPlainArguments(iArgumentCount, pArguments);
    return true;
}

void AIStack::PushPlainArguments( uint8_t iArgumentCount, const AIVariable *pArguments )
{
    AIStackCall::Variables { pArguments }.Push(*this, pLuaState, iArgumentCount);
}

// Model tables by their keys ----------------------------------------------------------------------

bool AIStack::PushModelTable( const AIModel &oModel )
{
    return AIStackCall::PushModelTableByKeys(pLuaState, iLuaSerial, oModel);
}

// Keys of a registered model: its names, its handlers' names and its state functions' names
void AIStack::MakeModelKeys( AIModel *pModel )
{
    const uint32_t iSerial = iLuaSerial;
    if (pLuaState == nullptr || iSerial == 0) return;
    LuaProtect(pLuaState, [&](lua_State *L)
    {
        const auto Make = [&]( AILuaKey &k, const String &s )
        {
            if (k.iState == iSerial) return;
            lua_pushlstring(L, s.GetBuffer() ? s.GetBuffer() : "", s.GetLength());
            k.iReference = luaL_ref(L, LUA_REGISTRYINDEX);
            k.iState = iSerial;
        };
        Make(pModel->GetLuaNameKey(), pModel->GetLuaName());
        if (pModel->GetLuaNamespaceCount() == 1) Make(pModel->GetLuaNamespaceKey(), pModel->GetLuaNamespaceAt(0));
        for (uint32_t i = 0; i < pModel->GetHandlersCount(); ++i)
            Make(pModel->GetHandlerAt(i)->GetLuaKey(), pModel->GetHandlerNameAt(i));
        for (uint32_t i = 0; i < pModel->GetStatesCount(); ++i)
            for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
                Make(pModel->GetStateAt(i)->GetLuaKey(c), AIInstance::GetStateFunctionName(pModel->GetStateNameAt(i), c));
    });
}

void AIStack::ReleaseKey( AILuaKey &oKey )
{
    if (oKey.iState == 0 || oKey.iState != iLuaSerial) return;     // another state's, or none
    if (pLuaState) luaL_unref(pLuaState, LUA_REGISTRYINDEX, oKey.iReference);
    oKey = AILuaKey();
}

void AIStack::ReleaseModelKeys( AIModel *pModel )
{
    ReleaseKey(pModel->GetLuaNameKey());
    ReleaseKey(pModel->GetLuaNamespaceKey());
    for (uint32_t i = 0; i < pModel->GetHandlersCount(); ++i) ReleaseKey(pModel->GetHandlerAt(i)->GetLuaKey());
    for (uint32_t i = 0; i < pModel->GetStatesCount(); ++i)
        for (uint8_t c = 0; c < AIState::kCallbackCount; ++c) ReleaseKey(pModel->GetStateAt(i)->GetLuaKey(c));
}

bool AIStack::CallDirect( uint8_t iArgumentCount )
{
    return ProtectedCall(pLuaState, iArgumentCount, 0) == 0;        // an error leaves its message
}

// Garbage collection ------------------------------------------------------------------------------

void AIStack::FullGC( )
{
    if (pLuaState) lua_gc(pLuaState, LUA_GCCOLLECT, 0);
}

void AIStack::CallGC( bool bFull )
{
    if (bFull) FullGC();
}

uint32_t AIStack::GetGCCount( ) const
{
    return pLuaState ? uint32_t(lua_gc(pLuaState, LUA_GCCOUNT, 0)) : 0;
}

uint32_t AIStack::GetGCThreshold( ) const
{
    return GetGCCount() * 2;
}

// Names --------------------------------------------------------------------------------------------

bool AIStack::IsValidLuaIdentifier( const char *pName )
{
    if (pName == nullptr || *pName == '\0') return false;
    const auto bAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!bAlpha(pName[0])) return false;
    for (const char *p = pName + 1; *p; ++p)
        if (!bAlpha(*p) && !(*p >= '0' && *p <= '9')) return false;
    static const char *const aKeywords[] = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
        "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"
    };
    for (const char *k : aKeywords) if (std::strcmp(k, pName) == 0) return false;
    return true;
}

}} // namespace Corvane::EngineCore
