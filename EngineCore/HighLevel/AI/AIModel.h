/*
 * Declares the AI model as tables of named items, plus data derived from them: Lua names taken
 * from the resource name and script API entries taken from byte code. Callers reach an item by
 * name or by index, and an index follows the table's current order, so it holds only until an item
 * is added or removed. SetName keeps the Lua names in step and RebuildAPIDependencies refills the
 * API tables, each discarding the earlier result. Lifetime goes by references, from Create to the
 * last Release.
 */
#pragma once
// An AI model (resource type 8): variables with their initial values, functions, event handlers
// and states, each item bound to Script resources named after the model. The player loads,
// looks up, collects the script API names its byte code uses and frees the byte code once it
// runs; authoring tools add items with template scripts, mark empty bodies and duplicate models.

#include "EngineCore/HighLevel/AI/AIFunction.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/AI/AIVariableTemplate.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace VLMX { class AIModel; }

namespace Corvane { namespace EngineCore {

// Used below only through pointers and references, so declarations are enough and users of the
// header need not take in the full types.
class File;
class ScriptAPI;
class ScriptAPIPackage;
class XMLObject;
struct ScriptAPIConstant;
struct ScriptAPIFunction;

// The item tables are separate name spaces: a function and a handler may share a name, since
// AddFunction and AddHandler each look only in their own table. Their scripts stay apart by the
// kind in the middle, as in "Hero_Function_run" and "Hero_Handler_run".
class AIModel : public Resource
{
public:
    // A function name that occurs in the byte code, with the package it was matched under. Both
    // pointers are borrowed from the ScriptAPI given to RebuildAPIDependencies, which tests them
    // first, so the entries it stores hold no null.
    struct APIFunctionsDependency
    {
        ScriptAPIPackage           *pPackage    = nullptr;
        const ScriptAPIFunction    *pFunction   = nullptr;
    };
    // The counterpart for constants, under the same rules of borrowing and null.
    struct APIConstantsDependency
    {
        ScriptAPIPackage           *pPackage    = nullptr;
        const ScriptAPIConstant    *pConstant   = nullptr;
    };
    // The result is VLMX::AIModel, a different class from this one in spite of the equal name, so
    // the qualifier cannot be dropped.
    typedef VLMX::AIModel *(*NativeInstanceFactory)( );

    // A bit of iRuntimeFlags. UnloadAllScripts sets it after clearing the byte code and tests it
    // to return early.
    static constexpr uint32_t kRuntimeFlagScriptsUnloaded = 0x01;

    // Creation (by the resource factory), references and naming
    static bool     Create                  ( AIModel **ppOut );            // false, logged, when out of memory
    // Gives up one reference and deletes the model when DropReference returns true. The pointer
    // must not be used afterwards unless the caller holds another reference.
    void            Release                 ( ) override;
    void            SetName                 ( const String &s ) override;   // also the Lua name and namespaces
    // Has to run after a change of sName, which SetName sees to. It also resets both Lua keys and
    // the resolved message targets, as these depend on the old name.
    void            ComputeLuaNameAndNamespaces( );
    const String   &GetLuaName              ( ) const                       { return sLuaName; }
    // Either 0 or 1, because the part before the last slash is kept as one string: "Hero" counts 0
    // and "A/B/Hero" counts 1.
    uint32_t        GetLuaNamespaceCount    ( ) const                       { return aLuaNamespaces.GetCount(); }
    // The index is not tested here, so ask for the count first: a name without a slash has no
    // entry 0.
    const String   &GetLuaNamespaceAt       ( uint32_t i ) const            { return aLuaNamespaces[i]; }
    const Array<String, 0> &GetLuaNamespaceList( ) const                    { return aLuaNamespaces; }
    // Writable, so that the key can be stored in the model itself. A key counts only for the Lua
    // state whose serial it carries, and a rename puts it back to no reference.
    AILuaKey       &GetLuaNameKey           ( )                             { return oLuaNameKey; }        // made by the AI stack
    const AILuaKey &GetLuaNameKey           ( ) const                       { return oLuaNameKey; }
    AILuaKey       &GetLuaNamespaceKey      ( )                             { return oLuaNamespaceKey; }
    const AILuaKey &GetLuaNamespaceKey      ( ) const                       { return oLuaNamespaceKey; }
    uint32_t        GetModelFlags           ( ) const                       { return iModelFlags; }
    // Replaces the whole word; to change one bit, start from GetModelFlags.
    void            SetModelFlags           ( uint32_t i )                  { iModelFlags = i; }
    uint32_t        GetRuntimeFlags         ( ) const                       { return iRuntimeFlags; }

    // Look-ups: index order is the tables' order (shorter names first, then bytes)
    bool            HasVariables            ( ) const                       { return !oVariables.IsEmpty(); }
    bool            HasFunctions            ( ) const                       { return !oFunctions.IsEmpty(); }
    bool            HasStates               ( ) const                       { return !oStates.IsEmpty(); }
    bool            HasHandlers             ( ) const                       { return !oHandlers.IsEmpty(); }
    // The counts are of items, not of scripts: an item without a script, or with an empty one, is
    // included.
    uint32_t        GetVariablesCount       ( ) const                       { return oVariables.GetCount(); }
    uint32_t        GetFunctionsCount       ( ) const                       { return oFunctions.GetCount(); }
    uint32_t        GetStatesCount          ( ) const                       { return oStates.GetCount(); }
    uint32_t        GetHandlersCount        ( ) const                       { return oHandlers.GetCount(); }
    // Indexes shift as items come and go. With "run" and "attack" in a table they are 0 and 1;
    // adding "go" puts it at 0 and moves the others to 1 and 2.
    AIVariableTemplate *GetVariableAt       ( uint32_t i )                  { return oVariables.GetAt(i); }
    const AIVariableTemplate *GetVariableAt ( uint32_t i ) const            { return oVariables.GetAt(i); }
    AIFunction     *GetFunctionAt           ( uint32_t i )                  { return oFunctions.GetAt(i); }
    const AIFunction *GetFunctionAt         ( uint32_t i ) const            { return oFunctions.GetAt(i); }
    AIState        *GetStateAt              ( uint32_t i )                  { return oStates.GetAt(i); }
    const AIState  *GetStateAt              ( uint32_t i ) const            { return oStates.GetAt(i); }
    AIHandler      *GetHandlerAt            ( uint32_t i )                  { return oHandlers.GetAt(i); }
    const AIHandler *GetHandlerAt           ( uint32_t i ) const            { return oHandlers.GetAt(i); }
    // The key pointer is followed without a test, so i must be below the count of the same table.
    // The item with this name is at the same index in GetVariableAt.
    const String   &GetVariableNameAt       ( uint32_t i ) const            { return *oVariables.GetKeyAt(i); }
    const String   &GetFunctionNameAt       ( uint32_t i ) const            { return *oFunctions.GetKeyAt(i); }
    const String   &GetStateNameAt          ( uint32_t i ) const            { return *oStates.GetKeyAt(i); }
    const String   &GetHandlerNameAt        ( uint32_t i ) const            { return *oHandlers.GetKeyAt(i); }
    AIVariableTemplate *GetVariable         ( const String &s )             { return oVariables.Get(s); }
    const AIVariableTemplate *GetVariable   ( const String &s ) const       { return oVariables.Get(s); }
    // Duplicate asks HasFunction before it follows this pointer; do the same for a name that may
    // be absent.
    AIFunction     *GetFunction             ( const String &s )             { return oFunctions.Get(s); }
    const AIFunction *GetFunction           ( const String &s ) const       { return oFunctions.Get(s); }
    AIState        *GetState                ( const String &s )             { return oStates.Get(s); }
    const AIState  *GetState                ( const String &s ) const       { return oStates.Get(s); }
    AIHandler      *GetHandler              ( const String &s )             { return oHandlers.Get(s); }
    const AIHandler *GetHandler             ( const String &s ) const       { return oHandlers.Get(s); }
    // Turns a name into the index that the At methods and the setters take. Use i only when the
    // result is true.
    bool            GetVariableIndex        ( const String &s, uint32_t &i ) const { return oVariables.GetIndex(s, i); }
    bool            GetFunctionIndex        ( const String &s, uint32_t &i ) const { return oFunctions.GetIndex(s, i); }
    bool            GetStateIndex           ( const String &s, uint32_t &i ) const { return oStates.GetIndex(s, i); }
    bool            GetHandlerIndex         ( const String &s, uint32_t &i ) const { return oHandlers.GetIndex(s, i); }
    // Takes a ConstString, so the caller need not have a String; the index means the same as that
    // of GetHandlerIndex.
    bool            FindHandlerIndex        ( const ConstString &s, uint32_t &i ) const { return oHandlers.GetIndexOfText(s, i); }
    // The same table test by which AddState refuses a name that is taken.
    bool            HasState                ( const String &s ) const       { return oStates.Contains(s); }
    bool            HasFunction             ( const String &s ) const       { return oFunctions.Contains(s); }
    bool            HasHandler              ( const String &s ) const       { return oHandlers.Contains(s); }
    // Looked up by name on each call, so there is no stored pointer or index that could go stale
    // when the state table changes.
    AIState        *GetInitialState         ( )                             { return oStates.Get(sInitialState); }
    const AIState  *GetInitialState         ( ) const                       { return oStates.Get(sInitialState); }
    bool            GetInitialStateIndex    ( uint32_t &i ) const           { return oStates.GetIndex(sInitialState, i); }
    const String   &GetInitialStateName     ( ) const                       { return sInitialState; }
    void            SetInitialStateName     ( const String &s )             { sInitialState = s; }
    bool            HasSuperClass           ( ) const                       { return pSuperClass != nullptr; }
    AIModel        *GetSuperClass           ( ) const                       { return pSuperClass; }
    // Tells only that a factory is set, not that it will deliver an instance.
    bool            CanCreateNativeInstance ( ) const                       { return pNativeInstanceFactory != nullptr; }
    // Passes on whatever the factory returns, so the result needs a null test even after
    // CanCreateNativeInstance said true.
    VLMX::AIModel  *CreateNativeInstance    ( ) const                       { return pNativeInstanceFactory ? pNativeInstanceFactory() : nullptr; }

    // Script API names the byte code uses
    uint32_t        GetAPIFunctionsDependencyCount  ( ) const               { return oAPIFunctions.GetCount(); }
    // i must be below GetAPIFunctionsDependencyCount, which is 0 until RebuildAPIDependencies has
    // found a match. Package, function and name at one index belong to one entry.
    ScriptAPIPackage *GetAPIFunctionsDependencyPackageAt( uint32_t i ) const { return oAPIFunctions.GetAt(i)->pPackage; }
    const ScriptAPIFunction *GetAPIFunctionsDependencyFunctionAt( uint32_t i ) const { return oAPIFunctions.GetAt(i)->pFunction; }
    // The full key with the package in front, such as "math.floor", not the bare function name.
    const String   &GetAPIFunctionsDependencyNameAt ( uint32_t i ) const    { return *oAPIFunctions.GetKeyAt(i); }
    uint32_t        GetAPIConstantsDependencyCount  ( ) const               { return oAPIConstants.GetCount(); }
    // Constants have their own count and order, so an index from the function entries means
    // nothing here.
    ScriptAPIPackage *GetAPIConstantsDependencyPackageAt( uint32_t i ) const { return oAPIConstants.GetAt(i)->pPackage; }
    const ScriptAPIConstant *GetAPIConstantsDependencyConstantAt( uint32_t i ) const { return oAPIConstants.GetAt(i)->pConstant; }
    const String   &GetAPIConstantsDependencyNameAt ( uint32_t i ) const    { return *oAPIConstants.GetKeyAt(i); }

    // Editing (authoring tools)
    bool            AddVariable             ( const String &sName );        // a number 0; false when present
    // Items sorted after the removed one move down by one, so indexes a tool still holds have to
    // be looked up again.
    bool            RemoveVariable          ( const String &sName )         { return oVariables.Remove(sName); }
    void            RemoveAllVariables      ( )                             { oVariables.RemoveAll(true); }
    // This setter and those below follow the item pointer without a test, so i must be below
    // GetVariablesCount. Take it from GetVariableIndex shortly before use.
    void            SetVariableType         ( uint32_t i, uint8_t iType )   { oVariables.GetAt(i)->GetValue().SetType(iType); }
    void            SetVariableDescription  ( uint32_t i, const String &s ) { oVariables.GetAt(i)->SetDescription(s); }
    void            SetVariableDesignerViewType  ( uint32_t i, uint8_t v )  { oVariables.GetAt(i)->SetDesignerViewType(v); }
    void            SetVariableDesignerViewParams( uint32_t i, const String &s ) { oVariables.GetAt(i)->SetDesignerViewParams(s); }
    void            SetVariableExposedToDesigners( uint32_t i, bool b )     { oVariables.GetAt(i)->SetExposedToDesigners(b); }
    // The C++ type of the argument, bool here and float in the next setter, is all that tells the
    // two Set calls apart, so the parameter types must stay exact.
    void            SetVariableBooleanInitValue  ( uint32_t i, bool b )     { oVariables.GetAt(i)->GetValue().Set(b); }
    void            SetVariableNumberInitValue   ( uint32_t i, float f )    { oVariables.GetAt(i)->GetValue().Set(f); }
    void            SetVariableStringInitValue   ( uint32_t i, const String &s ) { oVariables.GetAt(i)->GetValue().SetStringValue(s); }
    void            SetVariableTableInitValue    ( uint32_t i, const AIVariable::TableType &a ) { oVariables.GetAt(i)->GetValue().SetTableValue(a); }
    void            SetVariableHashTableInitValue( uint32_t i, const AIVariable::HashTableType &h ) { oVariables.GetAt(i)->GetValue().SetHashTableValue(h); }
    void            SetVariableXMLObjectInitValue( uint32_t i, const XMLObject &x ) { oVariables.GetAt(i)->GetValue().SetXMLObjectValue(x); }
    bool            AddState                ( const String &sName, const String &sAuthor, const String &sOnEnter,
                                              const String &sOnLoop, const String &sOnLeave );
    bool            AddFunction             ( const String &sName, const String &sAuthor, const String &sBody );
    bool            AddHandler              ( const String &sName, const String &sParameters, bool bCustom,
                                              const String &sAuthor, const String &sBody );
    // Leaves sInitialState as it is, even when the removed state was the initial one.
    bool            RemoveState             ( const String &sName )         { return oStates.Remove(sName); }
    // To remove several by index, go from the highest down, so that the indexes still to come do
    // not shift.
    void            RemoveStateAt           ( uint32_t i )                  { oStates.RemoveAt(i); }
    void            RemoveAllStates         ( )                             { oStates.RemoveAll(true); }
    bool            RemoveFunction          ( const String &sName )         { return oFunctions.Remove(sName); }
    void            RemoveFunctionAt        ( uint32_t i )                  { oFunctions.RemoveAt(i); }
    void            RemoveAllFunctions      ( )                             { oFunctions.RemoveAll(true); }
    bool            RemoveHandler           ( const String &sName )         { return oHandlers.Remove(sName); }
    void            RemoveHandlerAt         ( uint32_t i )                  { oHandlers.RemoveAt(i); }
    void            RemoveAllHandlers       ( )                             { oHandlers.RemoveAll(true); }
    // Copies the name and not the index, so the choice holds when other states are added or
    // removed. i must be below GetStatesCount.
    void            SetStateAsInitial       ( uint32_t i )                  { sInitialState = *oStates.GetKeyAt(i); }
    static bool     IsValidCustomHandlerName ( const String &sName );       // false for the built-in event names
    static bool     IsValidCustomFunctionName( const String &sName );       // false for the reserved function names

    // Loading-time binding (the model file reader, tests): the script of each item by its name rule
    AIFunction     *AddEmptyFunction        ( const String &sName );        // null when present
    // Adds the bare item, which has no script until the caller binds one with SetScript. An empty
    // name gives null too.
    AIHandler      *AddEmptyHandler         ( const String &sName );
    AIState        *AddEmptyState           ( const String &sName );
    AIVariableTemplate *AddEmptyVariable    ( const String &sName );
    String          BuildScriptName         ( const char *pKind, const String &sItem, const char *pSuffix ) const;

    // Maintenance
    void            Optimize                ( );                            // marks empty bodies; clears model flag bit 0
    // False when the list stays empty, which RebuildAPIDependencies takes as having no names to
    // collect.
    bool            SearchReferencedScripts ( Array<Script *, 0> &aOut ) const;
    // Gives types and names rather than pointers; Duplicate uses the names to ask the factory for
    // the copies.
    bool            SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bModifiedOnly, bool bIgnored ) const override;
    bool            HasBeenModified         ( ) const override;
    bool            RebuildAPIDependencies  ( const ScriptAPI *pAPI );      // true
    bool            ResolveAPIDependencies  ( const ScriptAPI * )           { return false; }
    bool            ResolveNativeDependencies( )                            { return false; }
    void            UnloadAllScripts        ( );                            // frees every script's byte code once
    // Const because this model is only read; the changes go to files and to the new model. An
    // existing target file is overwritten. False can also come after the copying, when the new
    // model cannot be had, and what was copied then stays.
    bool            Duplicate               ( const String &sNewName ) const override;

    // Files: the model file, version 10 written, every older version read
    bool            Load                    ( ) override;
    bool            Reload                  ( ) override;
    bool            Save                    ( ) override;

protected:
                    AIModel                 ( );                            // type 8, count 1, savable
                   // Protected, so a model cannot live on the stack or be deleted directly; it
                   // goes through Release.
                   ~AIModel                 ( ) override;

private:
    // Create and Release go through Memory::New and Memory::Delete, which need the protected
    // constructor and destructor.
    friend class Memory;
                    // A member by member copy would take over the reference count and the script
                    // bindings of another object. Duplicate makes a second model by way of files
                    // instead.
                    AIModel                 ( const AIModel & )             = delete;
    AIModel        &operator=               ( const AIModel & )             = delete;

    // The caller gets one reference and has to pass it to SaveTemplate or release it.
    Script         *CreateTemplateScript    ( const String &sScriptName ) const;     // new persistent script, or null
    static String   BuildTemplateText       ( const char *pKind, const String &sItem, const String &sAuthor,
                                              const String &sFunctionLine, const String &sBody );
    // Releases p, so p must be bound to an item before the call.
    static void     SaveTemplate            ( Script *p, const String &sText );
    bool            ModelFilePath           ( const String &sName, String &sPath ) const;
    // Null when no item holds a script of that name; otherwise a pointer the caller must not
    // release.
    const Script   *FindOwnScript           ( const String &sScriptName ) const;

    // Sections of the model file, each read or written whole (readers take the file's version)
    bool            LoadVariables           ( File &oFile, uint8_t iVersion );
    bool            LoadFunctions           ( File &oFile, uint8_t iVersion );
    bool            LoadStates              ( File &oFile, uint8_t iVersion );
    bool            LoadHandlers            ( File &oFile, uint8_t iVersion );
    bool            LoadBaseVariables       ( File &oFile, uint8_t iVersion );
    bool            LoadBaseFunctions       ( File &oFile, uint8_t iVersion );
    bool            LoadBaseStates          ( File &oFile, uint8_t iVersion );
    bool            LoadMetaVariables       ( File &oFile, uint8_t iVersion );
    bool            LoadMetaFunctions       ( File &oFile, uint8_t iVersion );
    bool            LoadMetaHandlers        ( File &oFile, uint8_t iVersion );
    bool            LoadLegacyVariables     ( File &oFile );
    bool            LoadLegacyFunctions     ( File &oFile, uint8_t iVersion, const char *pKind );
    Script         *GetScriptResource       ( const String &sName ) const;              // null when it cannot be had
    void            WarnIfScriptMissing     ( const Script *pScript, const char *pKind, const String &sItem ) const;   // player only
    Script         *GetLegacyScriptResource ( const String &sLegacy, const String &sCurrent ) const;
    bool            SaveVariables           ( File &oFile ) const;
    bool            SaveFunctions           ( File &oFile ) const;
    bool            SaveStates              ( File &oFile ) const;
    bool            SaveHandlers            ( File &oFile ) const;

    // Optimize clears bit 0 and leaves the other bits alone.
    uint32_t        iModelFlags             = 0;
    // Kept apart from iModelFlags, so SetModelFlags cannot undo the mark that the byte code is
    // gone.
    uint32_t        iRuntimeFlags           = 0;
    // Derived from sName, so a value written here directly would be lost at the next rename.
    String          sLuaName;
    Array<String, 0> aLuaNamespaces;
    AILuaKey        oLuaNameKey;                                            // the Lua name and namespace, interned
    AILuaKey        oLuaNamespaceKey;
    // Each table is keyed by item name and has its own index order, so an index from one table
    // means nothing in another.
    StringHashTable<AIVariableTemplate, 11> oVariables;
    StringHashTable<AIFunction, 11>         oFunctions;
    StringHashTable<AIState, 11>            oStates;
    StringHashTable<AIHandler, 11>          oHandlers;
    // May be empty or name a state that is not there, since SetInitialStateName does not compare
    // it with oStates.
    String          sInitialState;
    AIModel        *pSuperClass             = nullptr;
    // Derived data, cleared and filled again by each RebuildAPIDependencies, so an entry added by
    // other means would not last.
    StringHashTable<APIFunctionsDependency, 11> oAPIFunctions;
    StringHashTable<APIConstantsDependency, 11> oAPIConstants;
    // Null until a factory is set; both native instance methods test it, so a model without one is
    // a normal case.
    NativeInstanceFactory pNativeInstanceFactory = nullptr;
};

}} // namespace Corvane::EngineCore
