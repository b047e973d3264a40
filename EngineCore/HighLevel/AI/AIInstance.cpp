#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstring>
#include <new>

namespace Corvane { namespace EngineCore {

namespace {

// The running-instance stack lives in static storage and is never destroyed: the kernel empties
// it when it shuts down, which may happen from its own destructor after other statics are gone.
typedef Array<AIInstance *, 11> RunningStack;
RunningStack &Running( )
{
    alignas(RunningStack) static unsigned char aStorage[sizeof(RunningStack)];
    static RunningStack *p = new (aStorage) RunningStack();
    return *p;
}

const String &HandlerName( int i )
{
    static const String aNames[] = { String("onInit"), String("onActivate"), String("onDeactivate"), String("onEnterFrame") };
    return aNames[i];
}
enum { kOnInit, kOnActivate, kOnDeactivate, kOnEnterFrame };

AIStack *CurrentStack( )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetAIStack() : nullptr;
}

} // namespace

// Running-instance stack -----------------------------------------------------------------------------

AIInstance *AIInstance::GetRunningInstance( )
{
    return Running().IsEmpty() ? nullptr : Running().GetLast();
}

bool AIInstance::IsInstanceRunning( const AIInstance *p )
{
    for (const AIInstance *q : Running()) if (q == p) return true;
    return false;
}

void AIInstance::EmptyRunningInstanceStack( )
{
    Running().RemoveAll(true);
}

uint32_t AIInstance::GetRunningInstanceCount( )
{
    return Running().GetCount();
}

bool AIInstance::PushRunningInstance( AIInstance *p )
{
    return p != nullptr && Running().Add(p) != Array<AIInstance *, 11>::kInvalidIndex;
}

void AIInstance::PopRunningInstance( )
{
    Running().RemoveLast();
}

// Lifetime ---------------------------------------------------------------------------------------------

AIInstance::AIInstance( )
{
}

AIInstance::~AIInstance( )
{
    if (pNativeInstance) { delete pNativeInstance; pNativeInstance = nullptr; }
    if (pModel) pModel->Release();
    pModel = nullptr;
    aVariables.RemoveAll();
    oVariableOverrides.RemoveAll();
}

// Model and variables ------------------------------------------------------------------------------

void AIInstance::SetModel( AIModel *pNewModel )
{
    if (pNewModel == pModel) return;
    if (pModel) pModel->Release();
    pModel = pNewModel;
    if (pModel) pModel->AddRef();
    uint32_t i;
    iCurrentState = (pModel && pModel->GetInitialStateIndex(i)) ? int32_t(i) : -1;
    RebuildVariablesMapping();
}

bool AIInstance::RebuildVariablesMapping( )
{
    for (AIVariable &v : aVariables) v.SetType(AIVariable::eTypeNil);
    aVariables.RemoveAll(false);
    if (pModel == nullptr) return true;
    const uint32_t n = pModel->GetVariablesCount();
    aVariables.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const AIVariable *pOverride = oVariableOverrides.Get(pModel->GetVariableNameAt(i));
        const uint32_t iIndex = aVariables.Add(pOverride ? *pOverride : pModel->GetVariableAt(i)->GetValue());
        if (iIndex == Array<AIVariable, 11>::kInvalidIndex) break;
        AIVariable &v = aVariables[iIndex];
        if (v.IsObject()) v.SetObjectValue(v.GetObjectValue());      // a vanished object becomes no object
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
    if (pTemplate == nullptr || !oVariableOverrides.AddEmpty(sName)) return nullptr;
    AIVariable *p = oVariableOverrides.Get(sName);
    p->SetType(pTemplate->GetValue().GetType());
    return p;
}

const AIState *AIInstance::GetCurrentState( ) const
{
    if (pModel == nullptr || iCurrentState < 0 || uint32_t(iCurrentState) >= pModel->GetStatesCount()) return nullptr;
    return pModel->GetStateAt(uint32_t(iCurrentState));
}

const char *AIInstance::GetCurrentStateName( ) const
{
    if (GetCurrentState() == nullptr) return nullptr;
    return pModel->GetStateNameAt(uint32_t(iCurrentState)).GetSafeBuffer();
}

// Calls into Lua -----------------------------------------------------------------------------------

bool AIInstance::CallBegin( )
{
    AIStack *pStack = CurrentStack();
    if (pStack == nullptr) return false;
    if (Running().IsEmpty() && !pStack->ResetNativeStringPool()) return false;
    if (!PushRunningInstance(this)) return false;
    if (pModel && !pStack->IsAIModelRegistered(pModel)) pStack->RegisterAIModel(pModel);
    pStack->SetupAIInstance(this);
    return true;
}

void AIInstance::CallEnd( )
{
    PopRunningInstance();
    AIStack *pStack = CurrentStack();
    if (pStack == nullptr) return;
    if (Running().IsEmpty()) pStack->Reset();
    else                                 pStack->SetupAIInstance(Running().GetLast());
}

bool AIInstance::HasRunnableHandler( const String &sName ) const
{
    const AIHandler *p = pModel ? pModel->GetHandler(sName) : nullptr;
    return p != nullptr && !p->IsCustom() && !p->IsEmpty();
}

bool AIInstance::CallHandler( const char *pName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    if (pName == nullptr) return false;
    return CallHandler(String(pName), iArgumentCount, pArguments);
}

bool AIInstance::CallHandler( const String &sName, uint8_t iArgumentCount, const AIVariable *pArguments )
{
    if (sName.GetBuffer() == nullptr || pModel == nullptr || !pModel->HasHandler(sName)) return false;
    if (!IsInitialized()) Initialize();
    if (!CallBegin()) return false;
    const bool bResult = CurrentStack()->CallFunction(pModel->GetLuaNamespaceList(), pModel->GetLuaName(), sName,
                                                      iArgumentCount, pArguments);
    CallEnd();
    return bResult;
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
    if (iCurrentState == int32_t(iState)) return true;              // never re-entered
    if (const AIState *pCurrent = GetCurrentState())
    {
        if (!pCurrent->IsOnLeaveScriptEmpty()
            && !CallStateOnLeave(pModel->GetStateNameAt(uint32_t(iCurrentState)))) return false;
    }
    // The model may have changed under a handler run by onLeave: look the state up again.
    if (pModel == nullptr || !pModel->GetStateIndex(sName, iState)) return false;
    iCurrentState = int32_t(iState);
    const AIState *pNew = pModel->GetStateAt(iState);
    if (!pNew->IsOnEnterScriptEmpty()) return CallStateOnEnter(sName);
    return true;
}

bool AIInstance::CallStateFunction( const String &sState, const char *pSuffix )
{
    if (sState.GetBuffer() == nullptr || pModel == nullptr) return false;
    String sFunction = sState;
    sFunction += pSuffix;
    if (sFunction.GetLength() > kMaxFunctionNameLength) sFunction = sFunction.Left(kMaxFunctionNameLength);
    if (!CallBegin()) return false;
    const bool bResult = CurrentStack()->CallFunction(pModel->GetLuaNamespaceList(), pModel->GetLuaName(), sFunction, 0, nullptr);
    CallEnd();
    return bResult;
}

bool AIInstance::Initialize( )
{
    if (IsInitialized()) return true;
    iFlags |= kFlagInitialized;
    if (pModel == nullptr) return true;
    if (pModel->CanCreateNativeInstance() && pNativeInstance == nullptr) pNativeInstance = pModel->CreateNativeInstance();
    if (const AIState *pCurrent = GetCurrentState())
    {
        if (!pModel->GetInitialStateName().IsEmpty() && !pCurrent->IsOnLeaveScriptEmpty())
            CallStateOnLeave(pModel->GetStateNameAt(uint32_t(iCurrentState)));
    }
    iCurrentState = -1;
    if (HasRunnableHandler(HandlerName(kOnInit))) CallHandler(HandlerName(kOnInit), 0, nullptr);
    if (pObject && HasRunnableHandler(HandlerName(kOnActivate))) CallHandler(HandlerName(kOnActivate), 0, nullptr);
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
    if (HasRunnableHandler(HandlerName(kOnEnterFrame))) CallHandler(HandlerName(kOnEnterFrame), 0, nullptr);
    if (const AIState *pState = GetCurrentState())
    {
        if (!pState->IsOnLoopScriptEmpty())
        {
            const String sState = pModel->GetStateNameAt(uint32_t(iCurrentState));
            CallStateOnLoop(sState);
        }
    }
    return true;
}

bool AIInstance::Reinit( )
{
    RebuildVariablesMapping();
    iFlags &= ~kFlagInitialized;
    return true;
}

void AIInstance::OnObjectActivate( )
{
    if (!IsInitialized()) Initialize();
    else if (HasRunnableHandler(HandlerName(kOnActivate))) CallHandler(HandlerName(kOnActivate), 0, nullptr);
}

void AIInstance::OnObjectDeactivate( )
{
    if (IsInitialized() && HasRunnableHandler(HandlerName(kOnDeactivate))) CallHandler(HandlerName(kOnDeactivate), 0, nullptr);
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
        if (p == nullptr) return false;
        p->Load(oFile);
        if (oFile.HasReadError()) return false;
    }
    return true;
}

bool AIInstance::Load( File &oFile, uint8_t iVersion )
{
    if (iVersion < 3 && !LoadOverrides(oFile)) return false;
    return LoadOverrides(oFile);
}

bool AIInstance::Copy( const AIInstance *pOther )
{
    if (pOther == nullptr) return false;
    oVariableOverrides.Copy(pOther->oVariableOverrides);
    return true;
}

}} // namespace Corvane::EngineCore
