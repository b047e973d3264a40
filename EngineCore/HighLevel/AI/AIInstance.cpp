/*
 * Runs the scripts of one model for one owner and keeps the state they work on. Calls of handlers
 * and state functions share one path: BeginCall pushes the instance on the running stack, the AI
 * stack calls the function by its Lua key or, failing that, by name, and EndCall pops and gives
 * `this` back to the calling instance. The first handler or state call, frame or activation goes
 * through Initialize, which runs the start-up handlers and enters the initial state. Since a
 * script may replace the model while it runs, indices and states are looked up again after such
 * calls. Only the variable overrides are saved; live values are rebuilt from them and the model.
 */
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIStackCall.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ShortBytes.h"
#include "EngineCore/Vlmx/AIVariable.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"

#include <cstring>
#include <new>

namespace Corvane { namespace EngineCore {

namespace {

// The running-instance stack. Its bottom entry, the instance of the outermost call, is a plain
// pointer: an outermost call pushes and pops only that. The entries above it go to an array made
// on first use in static storage and never destroyed: the kernel empties the stack when it shuts
// down, which may happen from its own destructor after other statics are gone.
typedef Array<AIInstance *, 11> RunningStack;
AIInstance   *pRunningBottom = nullptr;
RunningStack *pRunningAbove  = nullptr;

// Creates the array on the first nested call. Readers test pRunningAbove instead of calling this,
// so that merely asking about the stack never constructs it.
RunningStack &RunningAbove( )
{
    alignas(RunningStack) static unsigned char aStorage[sizeof(RunningStack)];
    if (pRunningAbove == nullptr) pRunningAbove = new (aStorage) RunningStack();
    return *pRunningAbove;
}

[[gnu::always_inline]] inline bool IsRunningEmpty( )
{
    // The bottom pointer alone decides: PushRunning fills it before the array is used, and
    // PopRunning clears it only once the array is empty.
    return pRunningBottom == nullptr;
}

[[gnu::always_inline]] inline AIInstance *RunningTop( )
{
    if (pRunningAbove && !pRunningAbove->IsEmpty()) return pRunningAbove->GetLast();
    return pRunningBottom;
}

[[gnu::always_inline]] inline bool PushRunning( AIInstance *p )
{
    // With A calling B calling C, A is the bottom and the array holds B, C. False means the array
    // could not grow and nothing was pushed, so there is nothing to pop.
    if (pRunningBottom == nullptr) { pRunningBottom = p; return true; }
    return RunningAbove().Add(p) != RunningStack::kInvalidIndex;
}

// The entry on top goes; the new top is returned (null: the stack is empty)
[[gnu::always_inline]] inline AIInstance *PopRunning( )
{
    if (pRunningAbove && !pRunningAbove->IsEmpty())
    {
        pRunningAbove->RemoveLast();
        return RunningTop();
    }
    pRunningBottom = nullptr;
    return nullptr;
}

const String &HandlerName( int i )
{
    // The order must match the enum below, whose values index this array; the index is not
    // checked.
    static const String aNames[] = { String("onInit"), String("onActivate"), String("onDeactivate"), String("onEnterFrame") };
    return aNames[i];
}
enum { kOnInit, kOnActivate, kOnDeactivate, kOnEnterFrame };
constexpr uint32_t kNoHandler = 0xFFFFFFFF;

// The index the last handler was found at, tried first: a model's handler names are unique, so
// the same name at that index is what the search finds (callers repeat the same few names).
uint32_t iLastHandlerIndex = 0;

[[gnu::always_inline]] inline bool FindHandlerIndex( const AIModel *pModel, const ConstString &sName, uint32_t &iHandler )
{
    // The remembered index is shared by all instances and models, so it is only a hint. If 7 was
    // found in a larger model and this one has 3 handlers, the range test fails and the full
    // search runs.
    const uint32_t i = iLastHandlerIndex;
    if (i < pModel->GetHandlersCount())
    {
        const String &o = pModel->GetHandlerNameAt(i);
        const uint32_t n = sName.GetSize();
        // Equal sizes are required before the bytes are compared, so neither buffer is read past
        // its end. The last byte counted by the size is left out, and sizes below 2 have no
        // characters to compare.
        if (o.GetSize() == n && (n < 2 || ShortBytes::Equal(o.GetBuffer(), sName.GetBuffer(), n - 1)))
        {
            iHandler = i;
            return true;
        }
    }
    if (!pModel->FindHandlerIndex(sName, iHandler)) return false;
    iLastHandlerIndex = iHandler;
    return true;
}

[[gnu::always_inline]] inline AIStack *CurrentStack( )
{
    // Fetched for each call and not cached, as the current game may change; null when there is no
    // game.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetAIStack() : nullptr;
}

// The bodies of CallBegin and CallEnd, inlined into every call (a member of an exported class
// would be reached through the library's symbol table each time)
[[gnu::always_inline]] inline bool BeginCall( AIInstance *pInstance, AIModel *pModel, AIStack *pStack )
{
    if (pStack == nullptr) return false;
    // The stack's ResetNativeStringPool, without the call through it
    if (IsRunningEmpty() && !VLMX::AIVariable::ResetStringPool(pStack->GetNativeStringPoolSize())) return false;
    // On false from here or above nothing has been pushed, so a caller must call EndCall only
    // after BeginCall returned true.
    if (!PushRunning(pInstance)) return false;
    if (pModel && !pStack->IsAIModelRegistered(pModel)) pStack->RegisterAIModel(pModel);
    return true;
}

// bStackEmpty: the call left the Lua stack empty, so the outermost end need not empty it
[[gnu::always_inline]] inline void EndCall( bool bStackEmpty = false )
{
    // Popped before the stack is looked at, so the running stack stays balanced even if the game
    // went away during the call.
    AIInstance *pNext = PopRunning();
    AIStack *pStack = CurrentStack();
    if (pStack == nullptr) return;
    // The outermost end resets the AI stack. A nested end instead makes the calling instance
    // `this` again, since its script goes on running.
    if (pNext == nullptr) pStack->ResetAfterCall(bStackEmpty);
    else                  pStack->SetupAIInstance(pNext);
}

} // namespace

// Running-instance stack -----------------------------------------------------------------------------

AIInstance *AIInstance::GetRunningInstance( )
{
    return RunningTop();
}

bool AIInstance::IsInstanceRunning( const AIInstance *p )
{
    if (p == nullptr || pRunningBottom == nullptr) return false;
    if (p == pRunningBottom) return true;
    // A linear search, because an instance can stand anywhere in a chain of nested calls.
    if (pRunningAbove) for (const AIInstance *q : *pRunningAbove) if (q == p) return true;
    return false;
}

void AIInstance::EmptyRunningInstanceStack( )
{
    pRunningBottom = nullptr;
    // The array object itself remains and is used again by the next nested call.
    if (pRunningAbove) pRunningAbove->RemoveAll(true);
}

uint32_t AIInstance::GetRunningInstanceCount( )
{
    if (pRunningBottom == nullptr) return 0;
    // The bottom entry is not in the array: with A, B and C running the array counts 2 and the
    // result is 3.
    return 1 + (pRunningAbove ? pRunningAbove->GetCount() : 0);
}

bool AIInstance::PushRunningInstance( AIInstance *p )
{
    return p != nullptr && PushRunning(p);
}

void AIInstance::PopRunningInstance( )
{
    PopRunning();
}

// Lifetime ---------------------------------------------------------------------------------------------

AIInstance::AIInstance( )
{
    // Creation, destruction and a change of model each alter which instance can answer a message,
    // so all three invalidate the resolved targets.
    MessageManager::InvalidateResolvedTargets();
}

AIInstance::~AIInstance( )
{
    MessageManager::InvalidateResolvedTargets();
    // The native instance belongs to this object alone; the model is shared, so only a reference
    // is given up.
    if (pNativeInstance) { delete pNativeInstance; pNativeInstance = nullptr; }
    if (pModel) pModel->Release();
    pModel = nullptr;
    aVariables.RemoveAll();
    oVariableOverrides.RemoveAll();
}

// Model and variables ------------------------------------------------------------------------------

void AIInstance::SetModel( AIModel *pNewModel )
{
    // The same model leaves state and live values untouched. The test also makes it sound to
    // release the old model before referencing the new one, as they must differ from here on.
    if (pNewModel == pModel) return;
    MessageManager::InvalidateResolvedTargets();
    if (pModel) pModel->Release();
    pModel = pNewModel;
    if (pModel) pModel->AddRef();
    uint32_t i;
    // Holds the model's initial state by index, or -1 for none. No script runs here; entering the
    // state is left to Initialize.
    iCurrentState = (pModel && pModel->GetInitialStateIndex(i)) ? int32_t(i) : -1;
    RebuildVariablesMapping();
}

bool AIInstance::RebuildVariablesMapping( )
{
    // Live values are kept in the order of the model's variables, so that aVariables[i] belongs to
    // the model's variable i; GetVariable depends on this.
    for (AIVariable &v : aVariables) v.SetType(AIVariable::eTypeNil);
    aVariables.RemoveAll(false);
    if (pModel == nullptr) return true;
    const uint32_t n = pModel->GetVariablesCount();
    aVariables.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // An override of the same name wins over the model's value. If the model says 10 and the
        // override 25, the instance starts with 25.
        const AIVariable *pOverride = oVariableOverrides.Get(pModel->GetVariableNameAt(i));
        const uint32_t iIndex = aVariables.Add(pOverride ? *pOverride : pModel->GetVariableAt(i)->GetValue());
        // Stops rather than skips, since a gap would shift later values to wrong indices. The
        // array is then shorter than the model's list, which GetVariable checks for.
        if (iIndex == Array<AIVariable, 11>::kInvalidIndex) break;
        AIVariable &v = aVariables[iIndex];
        if (v.IsObject()) v.SetObjectValue(v.GetObjectValue());      // a vanished object becomes no object
        // An XML value with no content is given a root element, so scripts start with a document
        // they can append to.
        if (XMLObject *pXML = v.GetXMLObjectValue())
            if (pXML->IsEmpty()) pXML->GetDocument().AppendChild("xml", "");
    }
    return true;
}

AIVariable *AIInstance::GetVariable( const String &sName )
{
    uint32_t i;
    if (pModel == nullptr || !pModel->GetVariableIndex(sName, i) || i >= aVariables.GetCount()) return nullptr;
    return &aVariables[i];
}

AIVariable *AIInstance::CreateVariableOverride( const String &sName )
{
    if (pModel == nullptr) return nullptr;
    const AIVariableTemplate *pTemplate = pModel->GetVariable(sName);
    // Fails for a name that already has an override, leaving the existing value as it is.
    if (pTemplate == nullptr || !oVariableOverrides.AddEmpty(sName)) return nullptr;
    AIVariable *p = oVariableOverrides.Get(sName);
    // The override takes the type of the model's value but not the value itself. It reaches the
    // live variables only at the next RebuildVariablesMapping.
    p->SetType(pTemplate->GetValue().GetType());
    return p;
}

const AIState *AIInstance::GetCurrentState( ) const
{
    // The index is checked against the present model, as it may have fewer states than when the
    // index was set.
    if (pModel == nullptr || iCurrentState < 0 || uint32_t(iCurrentState) >= pModel->GetStatesCount()) return nullptr;
    return pModel->GetStateAt(uint32_t(iCurrentState));
}

const char *AIInstance::GetCurrentStateName( ) const
{
    if (GetCurrentState() == nullptr) return nullptr;
    return pModel->GetStateNameAt(uint32_t(iCurrentState)).GetSafeBuffer();
}

// Calls into Lua -----------------------------------------------------------------------------------

// Steps before the call but the last: `this` is set by the stack together with the function's
// look-up (AIStack::CallModelFunction), or by SetupAIInstance on the path by name.
bool AIInstance::CallBegin( AIStack *pStack )
{
    return BeginCall(this, pModel, pStack);
}

void AIInstance::CallEnd( )
{
    EndCall();
}

bool AIInstance::FindRunnableHandler( const String &sName, uint32_t &iHandler ) const
{
    if (pModel == nullptr || !pModel->FindHandlerIndex(sName, iHandler)) return false;
    const AIHandler *p = pModel->GetHandlerAt(iHandler);
    // Used for the engine's own events: custom handlers do not answer these, and an empty body is
    // not worth a Lua call. CallHandler does not apply this filter.
    return !p->IsCustom() && !p->IsEmpty();
}

bool AIInstance::CallHandler( const char *pName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    if (pName == nullptr) return false;
    return CallHandlerByName(ConstString(pName), iArgumentCount, AIStackCall::Variables { pArguments });
}

bool AIInstance::CallHandler( const String &sName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    return CallHandlerByName(ConstString(sName.GetBuffer(), sName.GetSize()), iArgumentCount, AIStackCall::Variables { pArguments });
}

bool AIInstance::CallHandler( const ConstString &sName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    return CallHandlerByName(sName, iArgumentCount, AIStackCall::Variables { pArguments });
}

bool AIInstance::CallHandlerWithNumbers( const ConstString &sName, uint8_t iArgumentCount, const float *pNumbers )
{
    // The numbers stay plain floats as far as CallModelFunction; script values are built only if
    // the call falls back to the name.
    return CallHandlerByName(sName, iArgumentCount, AIStackCall::Numbers { pNumbers });
}

namespace {

// The path by name takes script values: numbers are made into them first
bool CallFunctionByName( AIStack *pStack, const AIModel *pModel, const ConstString &sName, uint8_t iArgumentCount, const AIStackCall::Variables &o )
{
    return pStack->CallFunction(pModel->GetLuaNamespaceList(), pModel->GetLuaName(), String(sName), iArgumentCount, o.pArguments);
}

bool CallFunctionByName( AIStack *pStack, const AIModel *pModel, const ConstString &sName, uint8_t iArgumentCount, const AIStackCall::Numbers &o )
{
    Array<AIVariable, kMemAI> a;
    // No array is allocated for a call without arguments. If it cannot be made, the call fails
    // before Lua is entered.
    if (iArgumentCount && a.AddEmpty(iArgumentCount, true) == Array<AIVariable, kMemAI>::kInvalidIndex) return false;
    for (uint32_t i = 0; i < iArgumentCount; ++i) a[i].Set(o.pNumbers[i]);
    return pStack->CallFunction(pModel->GetLuaNamespaceList(), pModel->GetLuaName(), String(sName), iArgumentCount, a.GetData());
}

} // namespace

template<class Arguments>
[[gnu::always_inline]] inline bool AIInstance::CallHandlerByName( const ConstString &sName, uint8_t iArgumentCount, const Arguments &oArguments )
{
    uint32_t iHandler;
    // The name is looked up before initialisation, so an event the model does not handle returns
    // false without starting the instance.
    if (sName.GetBuffer() == nullptr || sName.IsEmpty() || pModel == nullptr
        || !FindHandlerIndex(pModel, sName, iHandler)) return false;
    if (!IsInitialized())
    {
        Initialize();
        // The scripts run by the initialisation may have changed the model under the call
        if (pModel == nullptr || !FindHandlerIndex(pModel, sName, iHandler)) iHandler = kNoHandler;
    }
    return CallHandlerAtIndex(iHandler, sName, iArgumentCount, oArguments);
}

bool AIInstance::CallHandlerAt( uint32_t iHandler, const ConstString &sName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    return CallHandlerAtIndex(iHandler, sName, iArgumentCount, AIStackCall::Variables { pArguments });
}

// The call of a handler found at that index (kNoHandler: a model that lost it, called by name)
template<class Arguments>
[[gnu::always_inline]] inline bool AIInstance::CallHandlerAtIndex( uint32_t iHandler, const ConstString &sName, uint8_t iArgumentCount, const Arguments &oArguments )
{
    AIStack *pStack = CurrentStack();
    if (!BeginCall(this, pModel, pStack)) return false;
    // Negative means the function was not called through its key, so the name is tried; zero is a
    // failed call and a positive value success. A call that failed in the script is therefore not
    // run a second time.
    int r = -1;
    bool bStackEmpty = false;
    if (pModel)
    {
        // kNoHandler is above any handler count, so it skips the call by key, leaves r at -1 and
        // goes to the call by name.
        if (iHandler < pModel->GetHandlersCount())
            r = pStack->CallModelFunction(this, pModel->GetHandlerAt(iHandler)->GetLuaKey(), iArgumentCount, oArguments, bStackEmpty);
        if (r < 0)
        {
            // CallModelFunction sets `this` itself; the call by name does not, so it must be set
            // first.
            pStack->SetupAIInstance(this);
            r = CallFunctionByName(pStack, pModel, sName, iArgumentCount, oArguments) ? 1 : 0;
        }
    }
    // Reached even when the model is null, because BeginCall has already pushed the instance.
    EndCall(bStackEmpty);
    return r > 0;
}

bool AIInstance::CallState( const char *pName )
{
    if (pName == nullptr) return false;
    return CallState(String(pName));
}

bool AIInstance::CallState( const String &sName )
{
    uint32_t iState;
    if (sName.GetBuffer() == nullptr || pModel == nullptr || !pModel->GetStateIndex(sName, iState)) return false;
    if (!IsInitialized()) Initialize();
    // The model may have changed under the initialisation: look the state up again.
    if (pModel == nullptr || !pModel->GetStateIndex(sName, iState)) return false;
    // Also covers a call for the initial state that started the instance: Initialize has just
    // entered it.
    if (iCurrentState == int32_t(iState)) return true;              // never re-entered
    if (const AIState *pCurrent = GetCurrentState())
    {
        // A failed onLeave stops the change, and the instance stays in its old state.
        if (!pCurrent->IsOnLeaveScriptEmpty() && !CallStateOnLeave(uint32_t(iCurrentState))) return false;
    }
    // The model may have changed under a handler run by onLeave: look the state up again.
    if (pModel == nullptr || !pModel->GetStateIndex(sName, iState)) return false;
    // Set before onEnter runs, so that its script already sees the new state. Going from state 0
    // to 1 runs onLeave of 0, stores 1, then runs onEnter of 1.
    iCurrentState = int32_t(iState);
    const AIState *pNew = pModel->GetStateAt(iState);
    if (!pNew->IsOnEnterScriptEmpty()) return CallStateOnEnter(iState);
    return true;
}

String AIInstance::GetStateFunctionName( const String &sState, uint8_t iCallback )
{
    static const char *const aSuffixes[AIState::kCallbackCount] = { "_onEnter", "_onLoop", "_onLeave" };
    String sFunction = sState;
    // An unknown callback is treated as onEnter. "Idle" with kOnLeave gives "Idle_onLeave".
    sFunction += aSuffixes[iCallback < AIState::kCallbackCount ? iCallback : 0];
    // A state name of 250 characters with "_onEnter" makes 258, so the last three characters are
    // cut.
    if (sFunction.GetLength() > kMaxFunctionNameLength) sFunction = sFunction.Left(kMaxFunctionNameLength);
    return sFunction;
}

bool AIInstance::CallStateOnEnter( uint32_t iState )   { return CallStateFunction(iState, AIState::kOnEnter); }
bool AIInstance::CallStateOnLoop( uint32_t iState )    { return CallStateFunction(iState, AIState::kOnLoop); }
bool AIInstance::CallStateOnLeave( uint32_t iState )   { return CallStateFunction(iState, AIState::kOnLeave); }

bool AIInstance::CallStateFunction( uint32_t iState, uint8_t iCallback )
{
    // Unlike CallHandlerByName this does not initialise, as Initialize itself calls it; CallState
    // and RunOneFrame see to that beforehand.
    if (pModel == nullptr || iState >= pModel->GetStatesCount()) return false;
    AIStack *pStack = CurrentStack();
    if (!BeginCall(this, pModel, pStack)) return false;
    int r = -1;
    bool bStackEmpty = false;
    if (pModel && iState < pModel->GetStatesCount())
    {
        r = pStack->CallModelFunction(this, pModel->GetStateAt(iState)->GetLuaKey(iCallback), 0, AIStackCall::Variables { nullptr }, bStackEmpty);
        if (r < 0)
        {
            const String sFunction = GetStateFunctionName(pModel->GetStateNameAt(iState), iCallback);
            pStack->SetupAIInstance(this);
            r = pStack->CallFunction(pModel->GetLuaNamespaceList(), pModel->GetLuaName(), sFunction, 0, nullptr) ? 1 : 0;
        }
    }
    EndCall(bStackEmpty);
    return r > 0;
}

bool AIInstance::Initialize( )
{
    if (IsInitialized()) return true;
    // Set before any script runs: a handler that calls back into this instance would otherwise
    // start the initialisation again without end.
    iFlags |= kFlagInitialized;
    if (pModel == nullptr) return true;
    if (pModel->CanCreateNativeInstance() && pNativeInstance == nullptr) pNativeInstance = pModel->CreateNativeInstance();
    if (const AIState *pCurrent = GetCurrentState())
    {
        if (!pModel->GetInitialStateName().IsEmpty() && !pCurrent->IsOnLeaveScriptEmpty())
            CallStateOnLeave(uint32_t(iCurrentState));
    }
    // Without this, CallState would find the initial state already current, as SetModel stored its
    // index, and would return without running onEnter.
    iCurrentState = -1;
    uint32_t iHandler;
    if (FindRunnableHandler(HandlerName(kOnInit), iHandler)) CallHandlerAt(iHandler, HandlerName(kOnInit), 0, nullptr);
    // Only instances with an object are activated; one without goes straight on to its initial
    // state. The handler is searched anew because onInit may have changed the model.
    if (pObject && FindRunnableHandler(HandlerName(kOnActivate), iHandler)) CallHandlerAt(iHandler, HandlerName(kOnActivate), 0, nullptr);
    if (pModel && !pModel->GetInitialStateName().IsEmpty())
    {
        const String sInitial = pModel->GetInitialStateName();  // a copy: the model may change under the call
        CallState(sInitial);
    }
    return true;
}

bool AIInstance::RunOneFrame( )
{
    if (!IsInitialized())
    {
        Initialize();
        return true;
    }
    uint32_t iHandler;
    if (FindRunnableHandler(HandlerName(kOnEnterFrame), iHandler)) CallHandlerAt(iHandler, HandlerName(kOnEnterFrame), 0, nullptr);
    // Read after onEnterFrame, so a state change made there counts at once: if it moves from state
    // 0 to 1, onLoop of 1 runs in this same frame.
    if (const AIState *pState = GetCurrentState())
    {
        if (!pState->IsOnLoopScriptEmpty()) CallStateOnLoop(uint32_t(iCurrentState));
    }
    return true;
}

bool AIInstance::Reinit( )
{
    // Live values go back to the overrides and the model's values now; the start-up scripts run
    // again only at the next use.
    RebuildVariablesMapping();
    iFlags &= ~kFlagInitialized;
    return true;
}

void AIInstance::OnObjectActivate( )
{
    uint32_t iHandler;
    // Initialize runs onActivate itself for an instance with an object, hence the else: the
    // handler must not run twice for one activation.
    if (!IsInitialized()) Initialize();
    else if (FindRunnableHandler(HandlerName(kOnActivate), iHandler)) CallHandlerAt(iHandler, HandlerName(kOnActivate), 0, nullptr);
}

void AIInstance::OnObjectDeactivate( )
{
    uint32_t iHandler;
    // An instance that never started is not initialised just to be told that its object is
    // deactivated.
    if (IsInitialized() && FindRunnableHandler(HandlerName(kOnDeactivate), iHandler))
        CallHandlerAt(iHandler, HandlerName(kOnDeactivate), 0, nullptr);
}

void AIInstance::InvalidateObjectReferences( const Object *p )
{
    for (AIVariable &v : aVariables) v.InvalidateObjectReferences(p);
}

// Persistence --------------------------------------------------------------------------------------------

bool AIInstance::Save( File &oFile ) const
{
    // The count is one byte: store min(n, 255) and exactly that many pairs.
    const uint32_t n = oVariableOverrides.GetCount() < kMaxStoredOverrides ? oVariableOverrides.GetCount() : kMaxStoredOverrides;
    // Count first, then name and value pairs. With 300 overrides the byte holds 255 and 255 pairs
    // follow, so a reader stays in step with the file.
    oFile << uint8_t(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        oFile << *oVariableOverrides.GetKeyAt(i);
        oVariableOverrides.GetAt(i)->Save(oFile);
    }
    return true;
}

bool AIInstance::LoadOverrides( File &oFile )
{
    uint8_t n = 0;
    oFile >> n;
    for (uint32_t i = 0; i < n; ++i)
    {
        String sName;
        if (!oFile.GetBoundedString(sName)) return false;
        AIVariable *p = CreateVariableOverride(sName);
        // Needs a model that declares the name, so the model must be set before loading. A refused
        // name ends the load, since its value is still unread and the next pair could not be
        // found.
        if (p == nullptr) return false;
        p->Load(oFile);
        if (oFile.HasReadError()) return false;
    }
    return true;
}

bool AIInstance::Load( File &oFile, uint8_t iVersion )
{
    // Records before version 3 hold two lists one after the other: version 2 reads both into the
    // same table, version 3 reads one.
    if (iVersion < 3 && !LoadOverrides(oFile)) return false;
    return LoadOverrides(oFile);
}

bool AIInstance::Copy( const AIInstance *pOther )
{
    if (pOther == nullptr) return false;
    // Copies the overrides alone. Model, state and live values stay, and the copied values take
    // effect at the next RebuildVariablesMapping.
    oVariableOverrides.Copy(pOther->oVariableOverrides);
    return true;
}

}} // namespace Corvane::EngineCore
