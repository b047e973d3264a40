/*
 * Builds, searches, maintains and copies AI models, whose variables, functions, handlers and
 * states sit in tables keyed by name. The authoring calls create a script, add the table item,
 * bind the two and save template text into the script. Optimize marks empty bodies,
 * SearchReferencedScripts leaves the marked ones out, and RebuildAPIDependencies scans the byte
 * code of what is left, so it has to run before UnloadAllScripts clears that byte code. Duplicate
 * works on files first and on loaded resources after, and finds the item for each script by the
 * function name inside it.
 */
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Corvane { namespace EngineCore {

namespace {

// IsValidCustomHandlerName compares against this list, so a built-in event that is not listed here
// would pass as a custom handler name.
const char *const kBuiltInHandlers[] = {
    "onInit", "onEnterFrame", "onMouseMove", "onMouseWheel", "onMouseButtonDown", "onMouseButtonUp",
    "onKeyboardKeyDown", "onKeyboardKeyUp", "onJoypadStickMove", "onJoypadButtonDown",
    "onJoypadButtonPressureChange", "onJoypadButtonUp", "onJoypadMove", "onJoypadIRMove",
    "onJoypadIRPointerMove", "onSensorCollision", "onSensorCollisionBegin", "onSensorCollisionEnd",
    "onActivate", "onDeactivate", "onUserEnterSession", "onUserLeaveSession", "onUserEnterScene",
    "onUserLeaveScene", "onUserIDChange", "onTouchSequenceBegin", "onTouchSequenceChange",
    "onTouchSequenceEnd", "onApplicationWillQuit", "onApplicationWillPause", "onApplicationHasResumed",
};

// AddFunction does not consult this list itself, so a tool has to ask IsValidCustomFunctionName
// before it adds a function.
const char *const kReservedFunctions[] = {
    "setBaseVariable", "getLinkedObject", "getLinkedUser", "changeState", "sendStateChange",
    "postStateChange", "sendEvent", "postEvent", "callNativePluginFunction",
};

// Indexed by callback number: 0 enter, 1 loop, 2 leave. The same index goes to AIState::SetScript
// and picks the body in AddState, so the order must agree in all of them. The suffix ends both the
// script name and the Lua function name, and Duplicate reads the callback back from the latter.
const char *const kStateSuffixes[AIState::kCallbackCount] = { "_onEnter", "_onLoop", "_onLeave" };

// The leading dashes make the whole line a Lua comment, so a rule can stand between the lines of a
// script without effect.
const char *const kRule = "--------------------------------------------------------------------------------\n";

// Adds a reference of this type and name unless the list holds it already. bAdded is raised but
// not cleared here, so one flag can gather the result of many calls; a duplicate leaves it as it
// was.
void AddReference( Array<ResourceRef, 0> &aRefs, uint8_t iType, const String &sName, bool &bAdded )
{
    const ResourceRef oRef(iType, sName);
    for (uint32_t i = 0; i < aRefs.GetCount(); ++i) if (aRefs[i] == oRef) return;
    aRefs.Add(oRef);
    bAdded = true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime and naming

AIModel::AIModel( ) : Resource(kTypeAIModel)
{
    iFlags = kFlagSavable;
}

AIModel::~AIModel( )
{
    oVariables.RemoveAll(true);
    oFunctions.RemoveAll(true);
    oStates.RemoveAll(true);
    oHandlers.RemoveAll(true);
}

bool AIModel::Create( AIModel **ppOut )
{
    AIModel *p = Memory::New<AIModel>();
    // Written before the check, so the caller's pointer is null and not stale when the allocation
    // fails.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate AIModel");
        return false;
    }
    return true;
}

void AIModel::Release( )
{
    // Only the call for which DropReference returns true goes on to delete the object; after that
    // no member may be touched.
    if (!DropReference()) return;
    AIModel *p = this;
    Memory::Delete(p);
}

void AIModel::SetName( const String &s )
{
    // The base has to store the name first, because the next call derives everything from sName.
    Resource::SetName(s);
    ComputeLuaNameAndNamespaces();
}

// "A/B/Hero": the Lua name "Hero" and the one namespace "A/B".
void AIModel::ComputeLuaNameAndNamespaces( )
{
    MessageManager::InvalidateResolvedTargets();    // messages find instances by the Lua name
    oLuaNameKey = AILuaKey();                       // keys of the old names no longer apply
    oLuaNamespaceKey = AILuaKey();
    aLuaNamespaces.RemoveAll();
    // In "A/B/Hero" the last slash is at 3: Left(3) gives "A/B", and Mid(4, 8 - 3 - 1) gives the
    // four characters "Hero".
    const int iSlash = sName.FindLast('/');
    if (iSlash < 0)
    {
        // The namespace list was emptied above and stays empty here, so GetLuaNamespaceCount
        // returns 0 for such a model.
        sLuaName = sName;
        return;
    }
    aLuaNamespaces.Add(sName.Left(uint32_t(iSlash)));
    sLuaName = sName.Mid(uint32_t(iSlash) + 1, sName.GetLength() - uint32_t(iSlash) - 1);
}

bool AIModel::IsValidCustomHandlerName( const String &sName )
{
    for (const char *p : kBuiltInHandlers) if (sName == p) return false;
    return true;
}

bool AIModel::IsValidCustomFunctionName( const String &sName )
{
    for (const char *p : kReservedFunctions) if (sName == p) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Items

String AIModel::BuildScriptName( const char *pKind, const String &sItem, const char *pSuffix ) const
{
    // "Hero", "_State_", "idle" and "_onEnter" give "Hero_State_idle_onEnter". The model name must
    // come first, since Duplicate swaps it by cutting off that many leading characters. Functions
    // and handlers pass a null suffix.
    String s = sName;
    s += pKind;
    s += sItem;
    if (pSuffix) s += pSuffix;
    return s;
}

// Null means that the name is empty or that the table did not take it. AddEmpty reports only
// success, so the new item is then fetched by name. The next three methods work alike.
AIVariableTemplate *AIModel::AddEmptyVariable( const String &sName )
{
    return (!sName.IsEmpty() && oVariables.AddEmpty(sName)) ? oVariables.Get(sName) : nullptr;
}

AIFunction *AIModel::AddEmptyFunction( const String &sName )
{
    return (!sName.IsEmpty() && oFunctions.AddEmpty(sName)) ? oFunctions.Get(sName) : nullptr;
}

AIHandler *AIModel::AddEmptyHandler( const String &sName )
{
    return (!sName.IsEmpty() && oHandlers.AddEmpty(sName)) ? oHandlers.Get(sName) : nullptr;
}

AIState *AIModel::AddEmptyState( const String &sName )
{
    return (!sName.IsEmpty() && oStates.AddEmpty(sName)) ? oStates.Get(sName) : nullptr;
}

bool AIModel::AddVariable( const String &sName )
{
    return AddEmptyVariable(sName) != nullptr;
}

// Hands the caller one reference, or null when there is no factory, the creation fails or the
// resource has another type. In that last case the reference must be dropped here, because the
// caller never sees it.
Script *AIModel::CreateTemplateScript( const String &sScriptName ) const
{
    ResourceFactory *pFactory = GetFactory();
    Resource *p = pFactory ? pFactory->CreatePersistantResource(kTypeScript, sScriptName) : nullptr;
    if (p && p->GetType() != kTypeScript) { p->Release(); return nullptr; }
    return static_cast<Script *>(p);
}

// Lays out a whole Lua source: a comment header, the function line, the body and the closing end.
// sFunctionLine must open the function without closing it, as the end is added here; sBody goes in
// unchanged.
String AIModel::BuildTemplateText( const char *pKind, const String &sItem, const String &sAuthor,
                                   const String &sFunctionLine, const String &sBody )
{
    String s;
    s += kRule;
    s += pKind;
    s += sItem;
    s += "\n";
    s += "--  Author........... : ";
    s += sAuthor;
    s += "\n--  Description...... : \n";
    s += kRule;
    s += "\n";
    s += kRule;
    s += sFunctionLine;
    s += "\n";
    s += kRule;
    s += "\t\n";
    s += sBody;
    s += "\t\n";
    s += kRule;
    s += "end\n";
    s += kRule;
    return s;
}

// Takes over the caller's reference, so SetScript has to come first: otherwise nothing of the
// model would hold the script after the call.
void AIModel::SaveTemplate( Script *p, const String &sText )
{
    p->SetText(sText);
    p->Save();
    p->Release();                                                   // the item holds the only reference
}

bool AIModel::AddFunction( const String &sItem, const String &sAuthor, const String &sBody )
{
    // Refused before a script is created, so a name that is taken cannot disturb the script of the
    // existing item.
    if (sItem.IsEmpty() || oFunctions.Contains(sItem)) return false;
    Script *p = CreateTemplateScript(BuildScriptName("_Function_", sItem, nullptr));
    if (p == nullptr) return false;
    // The script comes before the item, so a failed creation leaves the table unchanged. If the
    // item fails instead, the script's reference has to be dropped here.
    AIFunction *f = AddEmptyFunction(sItem);
    if (f == nullptr) { p->Release(); return false; }
    f->SetScript(p);
    String sLine = "function ";
    // "Hero" and "run" give "function Hero.run ( )".
    sLine += sName; sLine += "."; sLine += sItem; sLine += " ( )";
    SaveTemplate(p, BuildTemplateText("--  Function......... : ", sItem, sAuthor, sLine, sBody));
    return true;
}

// Follows the steps of AddFunction. The parameter text goes between the parentheses as given:
// "sTag, nValue" for "onHit" in "Hero" gives "function Hero.onHit ( sTag, nValue )". bCustom is
// stored as passed and not compared with the built-in names.
bool AIModel::AddHandler( const String &sItem, const String &sParameters, bool bCustom, const String &sAuthor, const String &sBody )
{
    if (sItem.IsEmpty() || oHandlers.Contains(sItem)) return false;
    Script *p = CreateTemplateScript(BuildScriptName("_Handler_", sItem, nullptr));
    if (p == nullptr) return false;
    AIHandler *h = AddEmptyHandler(sItem);
    if (h == nullptr) { p->Release(); return false; }
    h->SetScript(p);
    h->SetAsCustom(bCustom);
    String sLine = "function ";
    sLine += sName; sLine += "."; sLine += sItem; sLine += " ( "; sLine += sParameters; sLine += " )";
    SaveTemplate(p, BuildTemplateText("--  Handler.......... : ", sItem, sAuthor, sLine, sBody));
    return true;
}

// A state gets all its callback scripts or is not added: the scripts are created first, and a
// failure gives back those already made.
bool AIModel::AddState( const String &sItem, const String &sAuthor, const String &sOnEnter, const String &sOnLoop, const String &sOnLeave )
{
    if (sItem.IsEmpty() || oStates.Contains(sItem)) return false;
    Script *a[AIState::kCallbackCount] = { };
    for (uint8_t i = 0; i < AIState::kCallbackCount; ++i)
    {
        a[i] = CreateTemplateScript(BuildScriptName("_State_", sItem, kStateSuffixes[i]));
        if (a[i] == nullptr)
        {
            // Only the entries below i were filled; a[i] itself is null.
            for (uint8_t k = 0; k < i; ++k) a[k]->Release();
            return false;
        }
    }
    AIState *s = AddEmptyState(sItem);
    if (s == nullptr)
    {
        // The loop above ended without a failure, so each entry is set and can be released without
        // a test.
        for (Script *p : a) p->Release();
        return false;
    }
    // In callback order, so one index picks script, suffix and body together: index 1 pairs
    // sOnLoop with "_onLoop". Pointers avoid copying the texts.
    const String *aBodies[AIState::kCallbackCount] = { &sOnEnter, &sOnLoop, &sOnLeave };
    for (uint8_t i = 0; i < AIState::kCallbackCount; ++i)
    {
        s->SetScript(i, a[i]);
        String sLine = "function ";
        sLine += sName; sLine += "."; sLine += sItem; sLine += kStateSuffixes[i]; sLine += " ( )";
        SaveTemplate(a[i], BuildTemplateText("--  State............ : ", sItem, sAuthor, sLine, *aBodies[i]));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Maintenance

void AIModel::Optimize( )
{
    // Functions are not visited, since SearchReferencedScripts lists them whenever they have a
    // script.
    for (uint32_t i = 0; i < oStates.GetCount(); ++i)
    {
        AIState &s = *oStates.GetAt(i);
        for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
        {
            // Starts as true so that a callback without a script is marked empty. When the body
            // check itself fails, the callback counts as not empty, which keeps its script in the
            // list of SearchReferencedScripts instead of dropping code that may matter.
            bool bEmpty = true;
            if (const Script *p = s.GetScript(c))
                if (!p->FindIfBodyIsEmpty(bEmpty)) bEmpty = false;
            s.SetScriptAsEmpty(c, bEmpty);
        }
    }
    for (uint32_t i = 0; i < oHandlers.GetCount(); ++i)
    {
        AIHandler &h = *oHandlers.GetAt(i);
        // The same rule as for states: no script means empty, an undecided body means not empty.
        bool bEmpty = true;
        if (const Script *p = h.GetScript())
            if (!p->FindIfBodyIsEmpty(bEmpty)) bEmpty = false;
        h.SetAsEmpty(bEmpty);
    }
    iModelFlags &= ~1u;
}

// Replaces aOut with the bound scripts, minus the callbacks and handlers marked empty. It reads
// the marks and not the bodies, so after a script is edited the list follows only once Optimize
// has run. A script bound to two items is listed twice.
bool AIModel::SearchReferencedScripts( Array<Script *, 0> &aOut ) const
{
    aOut.RemoveAll();
    for (uint32_t i = 0; i < oStates.GetCount(); ++i)
    {
        const AIState &s = *oStates.GetAt(i);
        for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
            if (s.GetScript(c) && !s.IsScriptEmpty(c)) aOut.Add(s.GetScript(c));
    }
    for (uint32_t i = 0; i < oFunctions.GetCount(); ++i)
        if (Script *p = oFunctions.GetAt(i)->GetScript()) aOut.Add(p);
    for (uint32_t i = 0; i < oHandlers.GetCount(); ++i)
        if (oHandlers.GetAt(i)->GetScript() && !oHandlers.GetAt(i)->IsEmpty()) aOut.Add(oHandlers.GetAt(i)->GetScript());
    return !aOut.IsEmpty();
}

// Appends to aRefs without clearing it. The result tells whether this call added something, so it
// is false when the references found were all listed before. The empty marks play no part, unlike
// in SearchReferencedScripts; Duplicate relies on that, since empty scripts have to be copied too.
// The last parameter is not used.
bool AIModel::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bModifiedOnly, bool ) const
{
    bool bAdded = false;
    // Takes null as well, so the loops can pass on what GetScript returns without a test.
    const auto Consider = [&]( const Script *p )
    {
        if (p && (!bModifiedOnly || p->HasBeenModified())) AddReference(aRefs, kTypeScript, p->GetName(), bAdded);
    };
    // The value 0x7FFFFFFF passes this test and the one for XML templates, so one call can cover
    // both types.
    if (eType == kTypeScript || uint32_t(eType) == 0x7FFFFFFF)
    {
        for (uint32_t i = 0; i < oStates.GetCount(); ++i)
            for (uint8_t c = 0; c < AIState::kCallbackCount; ++c) Consider(oStates.GetAt(i)->GetScript(c));
        for (uint32_t i = 0; i < oFunctions.GetCount(); ++i) Consider(oFunctions.GetAt(i)->GetScript());
        for (uint32_t i = 0; i < oHandlers.GetCount(); ++i) Consider(oHandlers.GetAt(i)->GetScript());
    }
    if (eType == kTypeXMLTemplate || uint32_t(eType) == 0x7FFFFFFF)
    {
        for (uint32_t i = 0; i < oVariables.GetCount(); ++i)
        {
            // The object and its template are both tested, so a variable that lacks either adds
            // nothing.
            const XMLObject *x = oVariables.GetAt(i)->GetValue().GetXMLObjectValue();
            if (x && x->GetXMLTemplate()) AddReference(aRefs, kTypeXMLTemplate, x->GetXMLTemplate()->GetName(), bAdded);
        }
    }
    return bAdded;
}

bool AIModel::HasBeenModified( ) const
{
    if (Resource::HasBeenModified()) return true;
    // A fresh list gives the search's result a plain meaning: with nothing listed before, one
    // reference found is enough for true.
    Array<ResourceRef, 0> aRefs;
    return SearchReferencedResources(Type(0x7FFFFFFF), aRefs, true, false);
}

// The packages, functions and constants whose names occur as words of the byte code. A package
// counts only when its own name occurs; names shorter than 3 characters never do.
bool AIModel::RebuildAPIDependencies( const ScriptAPI *pAPI )
{
    // Cleared ahead of the early returns, so entries of an earlier run do not survive a null API
    // or a model without scripts.
    oAPIFunctions.RemoveAll(true);
    oAPIConstants.RemoveAll(true);
    if (pAPI == nullptr) return true;
    Array<Script *, 0> aScripts;
    if (!SearchReferencedScripts(aScripts)) return true;
    // One word set serves all the scripts, so a package named in one and a function named in
    // another still match. An entry shows that both names occur, not that the function is called.
    StringHashTable<uint32_t, 0> oWords;
    for (uint32_t i = 0; i < aScripts.GetCount(); ++i)
        if (aScripts[i]->HasByteCode()) aScripts[i]->FindStringsInByteCode(3, 64, oWords);
    for (uint32_t p = 0; p < pAPI->GetPackageCount(); ++p)
    {
        ScriptAPIPackage *pPackage = pAPI->GetPackageAt(p);
        if (pPackage == nullptr || pPackage->GetName() == nullptr) continue;
        const String sPackage(pPackage->GetName());
        if (!oWords.Contains(sPackage)) continue;
        for (uint32_t f = 0; f < pPackage->GetFunctionCount(); ++f)
        {
            const ScriptAPIFunction *pFunction = pPackage->GetFunctionAt(f);
            if (pFunction == nullptr || pFunction->pName == nullptr || !oWords.Contains(String(pFunction->pName))) continue;
            // "math" and "floor" give the key "math.floor", so equal function names in two
            // packages stay two entries.
            String sKey = sPackage;
            sKey += "."; sKey += pFunction->pName;
            APIFunctionsDependency d;
            // Borrowed from pAPI, which has to outlive these entries or be followed by another
            // rebuild.
            d.pPackage = pPackage;
            d.pFunction = pFunction;
            oAPIFunctions.Add(sKey, d);
        }
        for (uint32_t c = 0; c < pPackage->GetConstantCount(); ++c)
        {
            const ScriptAPIConstant *pConstant = pPackage->GetConstantAt(c);
            if (pConstant == nullptr || pConstant->pName == nullptr || !oWords.Contains(String(pConstant->pName))) continue;
            String sKey = sPackage;
            sKey += "."; sKey += pConstant->pName;
            APIConstantsDependency d;
            d.pPackage = pPackage;
            d.pConstant = pConstant;
            oAPIConstants.Add(sKey, d);
        }
    }
    return true;
}

void AIModel::UnloadAllScripts( )
{
    // While the flag is set a call does nothing, so a script bound since then keeps its byte code.
    if (iRuntimeFlags & kRuntimeFlagScriptsUnloaded) return;
    for (uint32_t i = 0; i < oStates.GetCount(); ++i)
        for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
            if (Script *p = oStates.GetAt(i)->GetScript(c)) p->ClearByteCode();
    for (uint32_t i = 0; i < oFunctions.GetCount(); ++i) if (Script *p = oFunctions.GetAt(i)->GetScript()) p->ClearByteCode();
    for (uint32_t i = 0; i < oHandlers.GetCount(); ++i) if (Script *p = oHandlers.GetAt(i)->GetScript()) p->ClearByteCode();
    iRuntimeFlags |= kRuntimeFlagScriptsUnloaded;
}

// The model's own script of that name, if an item holds it.
const Script *AIModel::FindOwnScript( const String &sScriptName ) const
{
    // Compares full script names, such as "Hero_Handler_onHit". No reference is added for the
    // caller, and Duplicate does not release the result.
    for (uint32_t i = 0; i < oStates.GetCount(); ++i)
        for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
            if (const Script *p = oStates.GetAt(i)->GetScript(c)) if (p->GetName() == sScriptName) return p;
    for (uint32_t i = 0; i < oFunctions.GetCount(); ++i)
        if (const Script *p = oFunctions.GetAt(i)->GetScript()) if (p->GetName() == sScriptName) return p;
    for (uint32_t i = 0; i < oHandlers.GetCount(); ++i)
        if (const Script *p = oHandlers.GetAt(i)->GetScript()) if (p->GetName() == sScriptName) return p;
    return nullptr;
}

// Work path + root + "AIModels/" + name + ".aim"; the name comes from packs and tools, so it must
// stay below the folder.
bool AIModel::ModelFilePath( const String &sModel, String &sPath ) const
{
    ResourceFactory *pFactory = GetFactory();
    if (pFactory == nullptr || sModel.IsEmpty()) return false;
    String sFolder = Kernel::GetInstance()->GetWorkPath();
    sFolder += pFactory->GetRootDirectory();
    sFolder += pFactory->GetDirectory(kTypeAIModel);
    if (!FileUtils::JoinConfined(sFolder, sModel, sPath))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", sModel.GetSafeBuffer());
        return false;
    }
    // The extension is added after the join, so JoinConfined judges the bare model name.
    sPath += '.';
    sPath += pFactory->GetExtension(kTypeAIModel, 0);
    return true;
}

bool AIModel::Duplicate( const String &sNewName ) const
{
    // 1. The model file, overwriting an existing target.
    String sFrom, sTo;
    // Both paths are settled before anything is written. The copy takes the file on disk, so
    // changes to this model that were not saved do not reach the new one through it.
    if (!ModelFilePath(sName, sFrom) || !ModelFilePath(sNewName, sTo)) return false;
    std::error_code oError;
    // This overload reports file errors in oError instead of throwing.
    std::filesystem::copy_file(sFrom.GetBuffer(), sTo.GetBuffer(), std::filesystem::copy_options::overwrite_existing, oError);
    if (oError) return false;

    // 2. Each script under the new model name plus the old script name's suffix.
    ResourceFactory *pFactory = GetFactory();
    Array<ResourceRef, 0> aRefs;
    SearchReferencedResources(kTypeScript, aRefs, false, false);
    const uint32_t iPrefix = sName.GetLength();
    // From "Hero" to "Villain", "Hero_Function_run" (17 characters) loses its first 4 and becomes
    // "Villain_Function_run". The prefix is cut by length and not compared, so script names have
    // to begin with the model name. An old name shorter than the prefix gives an empty string,
    // which step 4 treats as a bad name.
    const auto NewScriptName = [&]( const String &sOld )
    {
        String s;
        if (sOld.GetLength() < iPrefix) return s;
        s = sNewName;
        s += sOld.Mid(iPrefix, sOld.GetLength() - iPrefix);
        return s;
    };
    // Only the copies are wanted here, so each returned reference is dropped at once; step 4 asks
    // for the scripts again by name.
    for (uint32_t i = 0; i < aRefs.GetCount(); ++i)
        if (Resource *p = pFactory->DuplicatePersistantResource(kTypeScript, aRefs[i].GetName(), NewScriptName(aRefs[i].GetName())))
            p->Release();

    // 3. The new model.
    Resource *pNewResource = pFactory->GetResource(kTypeAIModel, sNewName);
    // The type has to be known before the cast below; a resource of another type is given back.
    if (pNewResource == nullptr || pNewResource->GetType() != kTypeAIModel)
    {
        if (pNewResource) pNewResource->Release();
        return false;
    }
    AIModel *pNew = static_cast<AIModel *>(pNewResource);

    // 4. Rewrite and bind each copied script.
    for (uint32_t i = 0; i < aRefs.GetCount(); ++i)
    {
        const String sScriptName = NewScriptName(aRefs[i].GetName());
        // A script that cannot be named or loaded is logged and skipped, and the method still
        // returns true for the rest.
        if (sScriptName.IsEmpty())
        {
            Log::Warning(3, "Bad resource file name");
            continue;
        }
        Resource *pResource = pFactory->GetResource(kTypeScript, sScriptName);
        if (pResource == nullptr || pResource->GetType() != kTypeScript)
        {
            if (pResource) pResource->Release();
            Log::WarningF(3, "Could not load resource '%s'", sScriptName.GetSafeBuffer());
            continue;
        }
        Script *pScript = static_cast<Script *>(pResource);
        // Scripts load their byte code only: the source comes from the copied source file, and a
        // script without source is bound but never saved over its file with empty text.
        if (!pScript->HasText())
        {
            String sSource;
            // The old script's text in memory is tried first, as it may hold edits; the copied
            // file is read only when this gives nothing.
            if (const Script *pOld = FindOwnScript(aRefs[i].GetName()))
                if (pOld->HasText()) sSource = pOld->GetText();
            if (sSource.IsEmpty())
            {
                String sPath;
                String sFolder = Kernel::GetInstance()->GetWorkPath();
                sFolder += pFactory->GetRootDirectory();
                sFolder += pFactory->GetDirectory(kTypeScript);
                if (FileUtils::JoinConfined(sFolder, sScriptName, sPath))
                {
                    sPath += '.';
                    sPath += pFactory->GetExtension(kTypeScript, 0);
                    // Binary mode keeps the line ends as they are. A file that does not open gives
                    // an empty string, and the script then stays without text.
                    std::ifstream oIn(sPath.GetBuffer(), std::ios::binary);
                    const std::string s((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
                    if (!s.empty()) sSource.AddData(uint32_t(s.size()), s.data());
                }
            }
            if (!sSource.IsEmpty()) pScript->SetText(sSource);
        }
        if (pScript->HasText() && pScript->ReplaceFunctionMetatable(sNewName)) pScript->Save();

        String sFunction;
        // The function name inside the script, not the script's own name, picks the item.
        // Functions are tried first, then handlers, then states, and the item must exist in both
        // models.
        if (pScript->FindFunctionName(sFunction))
        {
            if (HasFunction(sFunction) && pNew->HasFunction(sFunction)) pNew->GetFunction(sFunction)->SetScript(pScript);
            else if (HasHandler(sFunction) && pNew->HasHandler(sFunction)) pNew->GetHandler(sFunction)->SetScript(pScript);
            else
            {
                for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
                {
                    const String sSuffix(kStateSuffixes[c]);
                    if (!sFunction.EndsBy(sSuffix)) continue;
                    // "idle_onLoop" has 11 characters and its suffix 7, so Left(4) gives the state
                    // "idle", with c at 1.
                    const String sState = sFunction.Left(sFunction.GetLength() - sSuffix.GetLength());
                    if (HasState(sState) && pNew->HasState(sState)) pNew->GetState(sState)->SetScript(c, pScript);
                    // No name ends in two of the suffixes, so the first match settles it, whether
                    // or not the state was found.
                    break;
                }
            }
        }
        // Drops the reference that GetResource gave; an item that took the script holds its own.
        pScript->Release();
    }
    pNew->Release();
    return true;
}

}} // namespace Corvane::EngineCore
