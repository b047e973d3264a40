// The AI model file: the declarations of a model (variables with their initial values, the names
// and flags of functions, states and handlers, the initial state). Version 10 is written; every
// older version is read field by field, versions 0 to 4 in their "base" and "meta" sections.
// Counts and texts come from packs: each is checked against the bytes left in its section, and a
// file cut short or a count its bytes cannot hold fails the load.
#include "EngineCore/HighLevel/AI/AIModel.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Save writes this number and Load passes it to the header check, so both sides share it. A new
// field needs a higher number here and a version test in the loader, as the flags of a state have
// with version 9.
constexpr uint8_t kFileVersion = 10;

// A count of records that each take at least iMinSize bytes: false when what is left cannot hold them
bool ReadCount( File &oFile, uint32_t iMinSize, uint32_t &n )
{
    // n is cleared first, so a failed read never leaves an old count with the caller. The check
    // divides what is left instead of multiplying the count, which a huge n could overflow: with
    // 10 bytes left and records of 4, 10 / 4 gives 2, so a count of 3 is refused.
    n = 0;
    oFile >> n;
    return !oFile.HasReadError() && n <= oFile.GetReadBytesLeft() / iMinSize;
}

// No status comes back from here. The loaders carry on with whatever text they got, and Load asks
// the file once, at the end, whether any read failed.
String ReadText( File &oFile )
{
    String s;
    oFile.GetBoundedString(s);
    return s;
}

// The initial value of a variable record, by type and version; false when its table items do not fit
bool ReadInitialValue( File &oFile, uint8_t iVersion, AIVariable &oValue, bool bLegacy )
{
    // Each case must take exactly the bytes that SaveVariables writes for that type, because from
    // version 7 on the designer fields follow the value in the same section.
    switch (oValue.GetType())
    {
        case AIVariable::eTypeNumber:   { float f = 0; oFile >> f; oValue.Set(f); break; }
        case AIVariable::eTypeString:   oValue.SetStringValue(ReadText(oFile)); break;
        case AIVariable::eTypeBoolean:  { uint8_t b = 0; oFile >> b; oValue.Set(b != 0); break; }
        case AIVariable::eTypeTable:
        {
            // In files older than version 6 nothing is read for a table, and the variable keeps
            // the empty value that SetType gave it.
            if (bLegacy || iVersion < 6) break;
            AIVariable::TableType *pTable = oValue.GetTableValue();
            uint32_t n = 0;
            if (!ReadCount(oFile, 4, n)) return false;
            for (uint32_t i = 0; i < n && pTable; ++i)
            {
                // Each item has a section of its own. When AddEmpty gives no slot, the item is not
                // loaded and ending its section moves on to the next one.
                if (!oFile.TryBeginReadSection()) return false;
                const uint32_t iIndex = pTable->AddEmpty(1, true);
                if (iIndex != AIVariable::TableType::kInvalidIndex) (*pTable)[iIndex].Load(oFile);
                oFile.EndReadSection();
            }
            break;
        }
        case AIVariable::eTypeHashTable:
        {
            if (bLegacy) break;
            uint32_t n = 0;
            oFile >> n;                 // always 0: contents are not stored
            break;
        }
        case AIVariable::eTypeXMLObject:
        {
            // XML text is read from version 8 on. In versions 8 and 9 it is the XML itself; in
            // version 10 it is either XML or the name of a template, and a '<' in it tells them
            // apart.
            if (bLegacy || iVersion < 8) break;
            const String s = ReadText(oFile);
            XMLObject *pXML = oValue.GetXMLObjectValue();
            if (pXML == nullptr || s.IsEmpty()) break;
            if (iVersion < 10 || std::strchr(s.GetSafeBuffer(), '<') != nullptr) { pXML->CreateFromString(s.GetSafeBuffer()); break; }
            ResourceFactory *pFactory = Resource::GetFactory();
            Resource *pResource = pFactory ? pFactory->GetResource(Resource::kTypeXMLTemplate, s) : nullptr;
            if (pResource)
            {
                // GetResource handed over a reference, which is given back as soon as the object
                // has been built. If no template of that name is found, the XML object is left as
                // it was and the load still succeeds.
                pXML->CreateFromResource(pResource);
                pResource->Release();
            }
            break;
        }
        default: break;
    }
    // True means only that the table items fitted. A number, text or flag cut short also ends here
    // and is caught by the HasReadError test in Load.
    return true;
}

} // namespace

// Loading ------------------------------------------------------------------------------------------

bool AIModel::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    // Model flags exist from version 4 on, one version before the sections changed: a version 4
    // file has the flags but still goes through the base and meta loaders below. For versions 0 to
    // 3 iModelFlags is left untouched.
    if (iVersion >= 4) oFile >> iModelFlags;
    bool bOk;
    // The sections have no names in the file, so the order of these calls is the file format. The
    // && chain stops at the first loader that fails, since the position in the file means nothing
    // after that.
    if (iVersion >= 5)
        bOk = LoadVariables(oFile, iVersion) && LoadFunctions(oFile, iVersion) && LoadStates(oFile, iVersion)
           && LoadHandlers(oFile, iVersion);
    else
        bOk = LoadBaseVariables(oFile, iVersion) && LoadBaseFunctions(oFile, iVersion) && LoadBaseStates(oFile, iVersion)
           && LoadMetaVariables(oFile, iVersion) && LoadMetaFunctions(oFile, iVersion) && LoadMetaHandlers(oFile, iVersion);
    // The loaders test their counts and sections but not each single value. This test catches the
    // rest, such as a file that ends inside the initial state name.
    bOk = bOk && !oFile.HasReadError();
    oFile.Close();
    // A damaged file leaves an empty model, not part of one.
    if (!bOk)
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        RemoveAllVariables();
        RemoveAllFunctions();
        RemoveAllStates();
        RemoveAllHandlers();
        sInitialState.Empty();
        return false;
    }

    // A model loaded while a game runs enters its Lua state at once
    Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr;
    // Only a model that loaded completely gets here, so a damaged one is never registered. The
    // test keeps a model that the stack already knows from being registered twice.
    if (pStack && !pStack->IsAIModelRegistered(this)) pStack->RegisterAIModel(this);
    return true;
}

// The model is unregistered first, while it still has the handlers and states it was registered
// with. Only then are the lists emptied, and Load fills them again and registers the model if a
// game is current.
bool AIModel::Reload( )
{
    GameFactory *pFactory = Game::GetFactory();
    Game *pGame = (pFactory && pFactory->GetGameCount() > 0) ? pFactory->GetGameAt(0) : nullptr;
    if (AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr) pStack->UnregisterAIModel(this);
    MessageManager::InvalidateResolvedTargets();
    RemoveAllVariables();
    RemoveAllFunctions();
    RemoveAllStates();
    RemoveAllHandlers();
    return Load();
}

// A player loads compiled scripts only: a handler or function without one does nothing when called.
void AIModel::WarnIfScriptMissing( const Script *pScript, const char *pKind, const String &sItem ) const
{
    // The warning is given in client mode only. A null script counts as missing, and so does one
    // that was found but holds neither byte code nor text. State callbacks and the legacy loaders
    // do not ask for this check.
    if (Kernel::GetInstance()->GetMode() != Kernel::kModeClient) return;
    if (pScript && (pScript->HasByteCode() || pScript->HasText())) return;
    Log::WarningF(3, "AI model '%s': the script of %s '%s' is missing", GetName().GetSafeBuffer(), pKind, sItem.GetSafeBuffer());
}

// Returns null when there is no factory or no such script. Otherwise the caller owns a reference
// and must release it, which the loaders do right after SetScript. The parameter hides the model's
// own sName.
Script *AIModel::GetScriptResource( const String &sName ) const
{
    ResourceFactory *pFactory = GetFactory();
    return pFactory ? static_cast<Script *>(pFactory->GetResource(kTypeScript, sName)) : nullptr;
}

// Legacy scripts: the player binds them under their old names; authoring (mode 0) copies them
// under the current names, so that a model saved again finds them there.
Script *AIModel::GetLegacyScriptResource( const String &sLegacy, const String &sCurrent ) const
{
    // Every mode except authoring takes this path. For a base function the two names differ only
    // in their middle part, "_BaseFunction_" against "_Function_". The caller releases the result
    // in either case.
    if (Kernel::GetInstance()->GetMode() != Kernel::kModeAuthoring) return GetScriptResource(sLegacy);
    ResourceFactory *pFactory = GetFactory();
    return pFactory ? static_cast<Script *>(pFactory->DuplicatePersistantResource(kTypeScript, sLegacy, sCurrent)) : nullptr;
}

bool AIModel::LoadVariables( File &oFile, uint8_t iVersion )
{
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    // Space is reserved only after the count has been checked, so a damaged count cannot ask for
    // far more records than the file could hold.
    oVariables.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        // The name is read even if no variable can be added for it. In that case p is null, the
        // rest of the record is passed over by ending the section, and loading goes on.
        AIVariableTemplate *p = AddEmptyVariable(ReadText(oFile));
        if (p)
        {
            uint32_t iType = 0;
            oFile >> iType;
            // The type is compared as a 32-bit number before it is narrowed. Cast first, a stored
            // 256 would turn into type 0; this way anything above eTypeXMLObject becomes nil.
            p->GetValue().SetType(uint8_t(iType <= uint32_t(AIVariable::eTypeXMLObject) ? iType : uint32_t(AIVariable::eTypeNil)));
            p->SetDescription(ReadText(oFile));
            if (!ReadInitialValue(oFile, iVersion, p->GetValue(), false))
            {
                oFile.EndReadSection();
                return false;
            }
            // Files of versions 5 and 6 end the record after the value, so the designer fields
            // keep their defaults.
            if (iVersion >= 7)
            {
                uint8_t iViewType = 0, iFlags = 0;
                oFile >> iViewType >> iFlags;
                p->SetDesignerViewType(iViewType);
                p->SetFlags(iFlags);
                p->SetDesignerViewParams(ReadText(oFile));
            }
        }
        oFile.EndReadSection();
    }
    return true;
}

// The version is not used because a function record has held just its name since version 5. The
// list is emptied first, so the result is what this file declares and nothing older.
bool AIModel::LoadFunctions( File &oFile, uint8_t )
{
    if (!oFunctions.IsEmpty()) oFunctions.RemoveAll(true);
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oFunctions.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIFunction *p = AddEmptyFunction(sItem))
        {
            // The file does not store script names; they are built from the item name. The middle
            // parts used by these loaders must therefore stay as they are, or existing scripts are
            // no longer found. The error handler in AIStack.cpp also looks for "_Function",
            // "_Handler" and "_State" in chunk names.
            Script *s = GetScriptResource(BuildScriptName("_Function_", sItem, nullptr));
            WarnIfScriptMissing(s, "function", sItem);
            p->SetScript(s);
            if (s) s->Release();
        }
        oFile.EndReadSection();
    }
    return true;
}

bool AIModel::LoadStates( File &oFile, uint8_t iVersion )
{
    // The position in this array is the callback index given to SetScript, so its order must
    // follow that of the callbacks in AIState.
    static const char *const aSuffixes[AIState::kCallbackCount] = { "_onEnter", "_onLoop", "_onLeave" };
    if (!oStates.IsEmpty()) oStates.RemoveAll(true);
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oStates.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIState *p = AddEmptyState(sItem))
        {
            uint8_t iFlags = 0;
            // Versions 5 to 8 have no flags for a state, and these states get 0.
            if (iVersion >= 9) oFile >> iFlags;
            p->SetFlags(iFlags);
            for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
            {
                Script *s = GetScriptResource(BuildScriptName("_State_", sItem, aSuffixes[c]));
                // The script is set even when it is null, so a callback without a script is stored
                // as empty.
                p->SetScript(c, s);
                if (s) s->Release();
            }
        }
        oFile.EndReadSection();
    }
    // The initial state follows the last record, outside any section. It can be checked only now
    // that all states are known; a name that matches none of them is dropped and the model has no
    // initial state.
    sInitialState = ReadText(oFile);
    if (!oStates.Contains(sInitialState)) sInitialState.Empty();
    return true;
}

bool AIModel::LoadHandlers( File &oFile, uint8_t )
{
    if (!oHandlers.IsEmpty()) oHandlers.RemoveAll(true);
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oHandlers.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIHandler *p = AddEmptyHandler(sItem))
        {
            uint8_t iFlags = 0;
            // Unlike the flags of a state, this byte is present in every version that reaches this
            // loader.
            oFile >> iFlags;
            p->SetFlags(iFlags);
            Script *s = GetScriptResource(BuildScriptName("_Handler_", sItem, nullptr));
            WarnIfScriptMissing(s, "handler", sItem);
            p->SetScript(s);
            if (s) s->Release();
        }
        oFile.EndReadSection();
    }
    return true;
}

// Legacy sections ------------------------------------------------------------------------------------

bool AIModel::LoadLegacyVariables( File &oFile )
{
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oVariables.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        if (AIVariableTemplate *p = AddEmptyVariable(ReadText(oFile)))
        {
            uint32_t iType = 0;
            uint8_t iIgnored = 0;
            oFile >> iType;
            p->GetValue().SetType(uint8_t(iType <= uint32_t(AIVariable::eTypeXMLObject) ? iType : uint32_t(AIVariable::eTypeNil)));
            p->SetDescription(ReadText(oFile));
            // This byte lies between the description and the value. Its content is not used, but
            // it has to be read for the value to start at the right place.
            oFile >> iIgnored;
            // With bLegacy set, only numbers, strings and booleans read anything, and none of
            // these cases returns false, so the result can be ignored.
            ReadInitialValue(oFile, 0, p->GetValue(), true);       // no table items before version 6
        }
        oFile.EndReadSection();
    }
    return true;
}

bool AIModel::LoadBaseVariables( File &oFile, uint8_t )     { return LoadLegacyVariables(oFile); }
bool AIModel::LoadMetaVariables( File &oFile, uint8_t )     { return LoadLegacyVariables(oFile); }
// Base and meta functions have the same record and end up in one list. Only the name part used to
// look up their scripts differs.
bool AIModel::LoadBaseFunctions( File &oFile, uint8_t iVersion ) { return LoadLegacyFunctions(oFile, iVersion, "_BaseFunction_"); }
bool AIModel::LoadMetaFunctions( File &oFile, uint8_t iVersion ) { return LoadLegacyFunctions(oFile, iVersion, "_MetaFunction_"); }

bool AIModel::LoadLegacyFunctions( File &oFile, uint8_t iVersion, const char *pKind )
{
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oFunctions.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIFunction *p = AddEmptyFunction(sItem))
        {
            Script *s = GetLegacyScriptResource(BuildScriptName(pKind, sItem, nullptr), BuildScriptName("_Function_", sItem, nullptr));
            p->SetScript(s);
            if (s) s->Release();
        }
        oFile.EndReadSection();
    }
    (void)iVersion;         // the ignored byte and texts need no reading: the section ends the record
    return true;
}

// Old files have states in the base section only, and their records carry no flags. As in
// LoadStates, the name of the initial state follows the records.
bool AIModel::LoadBaseStates( File &oFile, uint8_t )
{
    static const char *const aSuffixes[AIState::kCallbackCount] = { "_onEnter", "_onLoop", "_onLeave" };
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oStates.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIState *p = AddEmptyState(sItem))
        {
            for (uint8_t c = 0; c < AIState::kCallbackCount; ++c)
            {
                // For the enter callback the old name is built from "_BaseState_" and "_onEnter",
                // the current one from "_State_" and the same suffix.
                Script *s = GetLegacyScriptResource(BuildScriptName("_BaseState_", sItem, aSuffixes[c]),
                                                    BuildScriptName("_State_", sItem, aSuffixes[c]));
                p->SetScript(c, s);
                if (s) s->Release();
            }
        }
        oFile.EndReadSection();
    }
    sInitialState = ReadText(oFile);
    if (!oStates.Contains(sInitialState)) sInitialState.Empty();
    return true;
}

bool AIModel::LoadMetaHandlers( File &oFile, uint8_t iVersion )
{
    uint32_t n = 0;
    if (!ReadCount(oFile, 4, n)) return false;
    oHandlers.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!oFile.TryBeginReadSection()) return false;
        const String sItem = ReadText(oFile);
        if (AIHandler *p = AddEmptyHandler(sItem))
        {
            uint8_t iFlags = 0;
            if (iVersion <= 1) ReadText(oFile);
            // Versions 3 and 4 store the flags. Before that they are worked out from the name: a
            // version 2 handler whose name passes IsValidCustomHandlerName gets kFlagCustom, any
            // other gets 0. Versions 0 and 1 do the same after reading one extra text.
            if (iVersion >= 3) oFile >> iFlags;
            else               iFlags = IsValidCustomHandlerName(sItem) ? AIHandler::kFlagCustom : 0;
            p->SetFlags(iFlags);
            Script *s = GetLegacyScriptResource(BuildScriptName("_MetaHandler_", sItem, nullptr), BuildScriptName("_Handler_", sItem, nullptr));
            p->SetScript(s);
            if (s) s->Release();
        }
        oFile.EndReadSection();
    }
    return true;
}

// Saving -----------------------------------------------------------------------------------------------

bool AIModel::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // From here on the order must be the one Load uses for versions 5 and up: flags, variables,
    // functions, states, handlers. Scripts are not written; a later load finds them by name.
    oFile << iModelFlags;
    SaveVariables(oFile);
    SaveFunctions(oFile);
    SaveStates(oFile);
    SaveHandlers(oFile);
    oFile.Close();
    return true;
}

bool AIModel::SaveVariables( File &oFile ) const
{
    oFile << oVariables.GetCount();
    for (uint32_t i = 0; i < oVariables.GetCount(); ++i)
    {
        const AIVariableTemplate &o = *oVariables.GetAt(i);
        const AIVariable &v = o.GetValue();
        // The section around each record is what lets a loader skip a record it cannot add, or
        // leave fields unread, and still find the next one.
        oFile.BeginWriteSection();
        oFile << *oVariables.GetKeyAt(i) << uint32_t(v.GetType()) << o.GetDescription();
        // This switch mirrors ReadInitialValue. Types without a case write no value, and the
        // designer fields follow directly.
        switch (v.GetType())
        {
            case AIVariable::eTypeNumber:   oFile << v.GetNumberValue(); break;
            case AIVariable::eTypeString:   oFile << v.GetStringValue(); break;
            case AIVariable::eTypeBoolean:  oFile << uint8_t(v.GetBooleanValue() ? 1 : 0); break;
            case AIVariable::eTypeTable:
            {
                const AIVariable::TableType *pTable = v.GetTableValue();
                // A variable without a table is written as a count of 0, which loads as an empty
                // table.
                const uint32_t n = pTable ? pTable->GetCount() : 0;
                oFile << n;
                for (uint32_t k = 0; k < n; ++k)
                {
                    oFile.BeginWriteSection();
                    (*pTable)[k].Save(oFile);
                    oFile.EndWriteSection();
                }
                break;
            }
            case AIVariable::eTypeHashTable: oFile << uint32_t(0); break;
            case AIVariable::eTypeXMLObject:
            {
                const XMLObject *pXML = v.GetXMLObjectValue();
                String s;
                // An object made from a template is stored as the template's name, so it follows
                // the template when loaded again; any other is written out as XML. A null object
                // gives an empty text, which the loader leaves alone.
                if (pXML && pXML->GetXMLTemplate()) s = pXML->GetXMLTemplate()->GetName();
                else if (pXML)                       pXML->DumpToString(s);
                oFile << s;
                break;
            }
            default: break;
        }
        // Written for every type. The loader expects one byte for the view type, one for the
        // flags, and then the text.
        oFile << o.GetDesignerViewType() << o.GetFlags() << o.GetDesignerViewParams();
        oFile.EndWriteSection();
    }
    return true;
}

bool AIModel::SaveFunctions( File &oFile ) const
{
    oFile << oFunctions.GetCount();
    for (uint32_t i = 0; i < oFunctions.GetCount(); ++i)
    {
        oFile.BeginWriteSection();
        oFile << *oFunctions.GetKeyAt(i);
        oFile.EndWriteSection();
    }
    return true;
}

bool AIModel::SaveStates( File &oFile ) const
{
    oFile << oStates.GetCount();
    for (uint32_t i = 0; i < oStates.GetCount(); ++i)
    {
        oFile.BeginWriteSection();
        oFile << *oStates.GetKeyAt(i) << oStates.GetAt(i)->GetFlags();
        oFile.EndWriteSection();
    }
    // Written after the last section has been closed, because LoadStates reads it once its loop is
    // done.
    oFile << sInitialState;
    return true;
}

bool AIModel::SaveHandlers( File &oFile ) const
{
    oFile << oHandlers.GetCount();
    for (uint32_t i = 0; i < oHandlers.GetCount(); ++i)
    {
        oFile.BeginWriteSection();
        // Name, then flags, as LoadHandlers reads them. A custom flag worked out from the name of
        // an old handler is stored here, so the next load takes it from the file.
        oFile << *oHandlers.GetKeyAt(i) << oHandlers.GetAt(i)->GetFlags();
        oFile.EndWriteSection();
    }
    return true;
}

}} // namespace Corvane::EngineCore
