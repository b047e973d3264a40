#pragma once
// The AI instances of one owner, an object or a user, at most one per AI model: it creates and
// destroys them, runs them each frame, forwards the owner's activation, finds an instance for
// message delivery and stores the instances in the object record.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIInstance;
class AIModel;
class AIVariable;
class File;
class GamePlayer;
class Object;

class AIController
{
public:
    static constexpr uint8_t kRecordVersion = 3;

                AIController            ( Object *pObject = nullptr, GamePlayer *pPlayer = nullptr );
                AIController            ( const AIController & )    = delete;   // instances have one owner: use Copy
    AIController &operator=             ( const AIController & )    = delete;
               ~AIController            ( );                        // destroys every instance

    // Instances
    AIInstance *AddAIInstance           ( AIModel *pModel );        // null for no model or one already here
    void        RemoveAIInstanceAt      ( uint32_t i );
    void        RemoveAIInstance        ( const AIModel *pModel );
    void        RemoveAllAIInstances    ( );
    AIInstance *GetAIInstance           ( const AIModel *pModel ) const;
    AIInstance *GetAIInstance           ( const String &sLuaName ) const;   // by the model's Lua name
    AIInstance *GetAIInstanceByLuaName  ( const ConstString &sLuaName ) const;
    AIInstance *GetAIInstanceAt         ( uint32_t i ) const        { return i < aInstances.GetCount() ? aInstances[i] : nullptr; }
    uint32_t    GetAIInstanceCount      ( ) const                   { return aInstances.GetCount(); }
    Object     *GetObject               ( ) const                   { return pObject; }
    GamePlayer *GetPlayer               ( ) const                   { return pPlayer; }

    // Script queries on one instance, by position or by its model's Lua name; null or false when none
    const String *GetAIModelNameAt      ( uint32_t i ) const;
    bool        HasAIEventHandler       ( const String &sLuaName, const String &sHandler ) const;
    AIVariable *GetAIVariable           ( const String &sLuaName, const String &sVariable ) const;
    const char *GetAIState              ( const String &sLuaName ) const;

    // Running
    bool        RunOneFrame             ( float fTime );
    bool        Reinit                  ( );
    void        OnObjectActivate        ( );
    void        OnObjectDeactivate      ( );
    void        InvalidateObjectReferences( const Object *p );
    bool        SearchReferencedResources( uint32_t iType, Array<ResourceRef, 0> &aRefs, bool bModifiedOnly ) const;

    // Persistence (the AI controller section of the object record)
    bool        Load                    ( File &oFile );
    bool        Save                    ( File &oFile ) const;
    bool        Copy                    ( const AIController *pOther );

private:
    AIInstance *CreateInstance          ( AIModel *pModel );

    Array<AIInstance *, 11> aInstances;                             // owned, in creation order
    Object     *pObject                 = nullptr;
    GamePlayer *pPlayer                 = nullptr;
};

}} // namespace Corvane::EngineCore
