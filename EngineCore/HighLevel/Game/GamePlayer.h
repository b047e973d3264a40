#pragma once
// One user of a game: the local user, a further local user or a distant one. It owns the AI
// controller that runs the game's user AI models on it and its HUD tree; it holds its scene, main
// object and cameras, its viewport and rendering settings, where the voice received from it is
// played and who receives its own voice, and its saved environment. Created and destroyed by its game.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIController;
class Buffer;
class Game;
class HUDTree;
class Object;
class Scene;

class GamePlayer : public RefCounter
{
public:
    static constexpr uint32_t kFlagDistant              = 0x02;
    static constexpr uint32_t kFlagSoundDiffusionListModified = 0x04;
    static constexpr uint32_t kFlagRenderingEnabled     = 0x08;
    static constexpr uint32_t kInvalidID                = 0xFFFFFFFF;

    // Environment status and variable status
    enum EnvironmentStatus : uint32_t { kEnvironmentIdle = 0, kEnvironmentLoadPending = 2, kEnvironmentSavePending = 3, kEnvironmentDeletePending = 4 };
    enum VariableStatus : uint16_t { kVariableInStep = 0, kVariableMissing = 1, kVariableLoadRequested = 2, kVariableSaveRequested = 3 };
    typedef StringHashTable<AIVariable, kMemGame> Environment;

    void        Release                 ( ) override;               // destroyed when the last one goes

    // Identity and kind
    uint32_t    GetID                   ( ) const                   { return iID; }
    Game       *GetGame                 ( ) const                   { return pGame; }
    bool        IsLocal                 ( ) const                   { return (iFlags & kFlagDistant) == 0; }
    void        SetLocal                ( bool b );                 // the game's local lists follow
    bool        IsRenderingEnabled      ( ) const                   { return (iFlags & kFlagRenderingEnabled) != 0; }
    void        SetRenderingEnabled     ( bool b )                  { SetFlag(kFlagRenderingEnabled, b); }

    // AI and HUD (owned; null when they could not be made)
    AIController *GetAIController       ( ) const                   { return pAIController; }
    HUDTree    *GetHUDTree              ( ) const                   { return pHUDTree; }

    // Scene, main object and cameras (one reference each)
    uint32_t    GetSceneID              ( ) const                   { return iSceneID; }
    void        SetSceneID              ( uint32_t i )              { iSceneID = i; }
    Scene      *GetScene                ( ) const                   { return pScene; }
    Scene      *GetPreloadingScene      ( ) const                   { return pPreloadingScene; }
    void        SetScene                ( Scene *p );               // leaves the old scene, enters the new one
    bool        StartScenePreloading    ( Scene *p, const Array<String, 0> &aNames, uint8_t iFlags );
    float       GetScenePreloadingStatus( ) const;                  // -1 without a preloading scene
    Object     *GetMainObject           ( ) const                   { return pMainObject; }
    Object     *GetMainCamera           ( ) const                   { return pMainCamera; }
    Object     *GetActiveCamera         ( ) const                   { return pActiveCamera ? pActiveCamera : pMainCamera; }
    void        SetMainObject           ( Object *p );              // marked temporary
    void        SetMainCamera           ( Object *p );              // a non-camera is taken as null; marked temporary
    void        SetActiveCamera         ( Object *p );              // a non-camera is taken as null; activated
    void        SetupCamera             ( );                        // the scene is seen through the player's camera
    void        InvalidateObjectReferences( const Object *p );

    // Rendering
    GFXViewport *GetViewport            ( )                         { return IsLocal() ? &oViewport : nullptr; }
    void        SetViewport             ( const GFXViewport *p );   // null: the whole target
    uint8_t     GetRenderPriority       ( ) const                   { return iRenderPriority; }
    void        SetRenderPriority       ( uint8_t i );
    uint8_t     GetClearMode            ( ) const                   { return iClearMode; }
    void        SetClearMode            ( uint8_t i )               { iClearMode = i; }
    uint8_t     GetDisplay              ( ) const                   { return iDisplay; }
    void        SetDisplay              ( uint8_t i );

    // Voice: where the voice received from this user plays, and who receives this user's voice
    Object     *GetSoundSourceObject    ( ) const                   { return pSoundSourceObject; }
    void        SetSoundSourceObject    ( Object *p );
    float       GetSoundSourceRolloffFactor( ) const                { return fSoundSourceRolloffFactor; }
    void        SetSoundSourceRolloffFactor( float f )              { fSoundSourceRolloffFactor = f < 0.0f ? 0.0f : f; }
    float       GetSoundSourceReferenceDistance( ) const            { return fSoundSourceReferenceDistance; }
    void        SetSoundSourceReferenceDistance( float f )          { fSoundSourceReferenceDistance = f < 0.0f ? 0.0f : f; }
    bool        AddUserToSoundDiffusionList( uint32_t iUserID );    // false when the list cannot grow
    void        RemoveUserFromSoundDiffusionList( uint32_t iUserID );
    void        EmptySoundDiffusionList ( );
    bool        IsUserInSoundDiffusionList( uint32_t iUserID ) const { return aSoundDiffusionList.Contains(iUserID); }
    uint32_t    GetSoundDiffusionListUserCount( ) const             { return aSoundDiffusionList.GetCount(); }
    uint32_t    GetSoundDiffusionListUserIDAt( uint32_t i ) const   { return aSoundDiffusionList[i]; }
    bool        HasSoundDiffusionListBeenModified( ) const          { return (iFlags & kFlagSoundDiffusionListModified) != 0; }
    void        SetSoundDiffusionListModified( bool b )             { SetFlag(kFlagSoundDiffusionListModified, b); }
    bool        FlushSoundDiffusionCaptureStream( Buffer &oOut, uint8_t &iKind, uint16_t &iFrequency );  // while recording as a stream, and once after its stop

    // Scene player lists
    void        RebuildScenePlayerList  ( );                        // posts "onUserEnterScene" to the others
    void        UpdateScenePlayerList   ( bool bNotify );           // notify: events only; else the table only

    // Environment
    const String &GetEnvironmentName    ( ) const                   { return sEnvironmentName; }
    void        SetEnvironmentName      ( const String &s )         { sEnvironmentName = s; }
    const String &GetEnvironmentTitle   ( ) const                   { return sEnvironmentTitle; }
    void        SetEnvironmentTitle     ( const String &s )         { sEnvironmentTitle = s; }
    const String &GetEnvironmentDescription( ) const                { return sEnvironmentDescription; }
    void        SetEnvironmentDescription( const String &s )        { sEnvironmentDescription = s; }
    uint32_t    GetEnvironmentSystemUserID( ) const                 { return iEnvironmentSystemUserID; }
    void        SetEnvironmentSystemUserID( uint32_t i )            { iEnvironmentSystemUserID = i; }
    uint32_t    GetEnvironmentVariableCount( ) const                { return aEnvironment.GetCount(); }
    const String &GetEnvironmentVariableNameAt( uint32_t i ) const  { return *aEnvironment.GetKeyAt(i); }
    AIVariable *GetEnvironmentVariableAt( uint32_t i )              { return aEnvironment.GetAt(i); }
    AIVariable *GetEnvironmentVariableA ( const String &sName )     { return aEnvironment.Get(sName); }
    AIVariable *AddEnvironmentVariable  ( const String &sName );    // existing, else a new nil one; null when full
    AIVariable *SetEnvironmentVariableA ( const String &sName, const AIVariable &v );
    void        RemoveEnvironmentVariable( const String &sName )    { aEnvironment.Remove(sName); }
    void        RemoveEnvironmentVariableAt( uint32_t i )           { aEnvironment.RemoveAt(i); }
    void        RemoveAllEnvironmentVariables( )                    { aEnvironment.RemoveAll(); }
    uint16_t    GetEnvironmentVariableStatus( const String &sName ) const; // missing variable: 1
    void        SetEnvironmentVariableStatus( const String &sName, uint16_t iStatus );
    const Environment &GetEnvironment   ( ) const                   { return aEnvironment; }
    void        SetEnvironment          ( const Environment &o )    { aEnvironment.Copy(o); }
    uint32_t    GetEnvironmentStatus    ( ) const                   { return iEnvironmentStatus; }
    int32_t     GetEnvironmentLastSaveResult( ) const               { return iEnvironmentLastSaveResult; }
    int32_t     GetEnvironmentLastLoadResult( ) const               { return iEnvironmentLastLoadResult; }
    int32_t     GetEnvironmentLastDeleteResult( ) const             { return iEnvironmentLastDeleteResult; }
    bool        SaveEnvironment         ( bool bUnused );
    bool        LoadEnvironment         ( const String &sName );
    bool        DeleteEnvironment       ( const String &sName );
    bool        SaveEnvironmentVariable ( const String &sVariable );
    bool        LoadEnvironmentVariable ( const String &sVariable );
    void        UpdateEnvironmentStatus ( );                        // completes a pending operation

protected:
    friend class Game;
    friend class Memory;

                GamePlayer              ( );                        // a local user with its AI controller and HUD tree
               ~GamePlayer              ( ) override;
                GamePlayer              ( const GamePlayer & )      = delete;
    GamePlayer &operator=               ( const GamePlayer & )      = delete;

    void        SetID                   ( uint32_t i )              { iID = i; }
    void        SetGame                 ( Game *p )                 { pGame = p; }
    void        SetDistantFlag          ( bool b )                  { SetFlag(kFlagDistant, b); }
    bool        CreateHUDTree           ( );
    void        DestroyHUDTree          ( );

private:
    void        SetFlag                 ( uint32_t iFlag, bool b )  { iFlags = b ? (iFlags | iFlag) : (iFlags & ~iFlag); }
    void        SendSceneEvent          ( const char *pEvent, uint32_t iUserID, bool bPost, GamePlayer *pTo ); // to pTo's AI
    bool        RunEnvironmentOperation ( int iKind );              // 0 save, 1 load, 2 delete

    uint32_t    iFlags                  = kFlagRenderingEnabled;
    uint32_t    iID                     = kInvalidID;
    uint32_t    iSceneID                = 0;
    Game       *pGame                   = nullptr;                  // not counted
    AIController *pAIController         = nullptr;                  // owned
    Object     *pMainObject             = nullptr;                  // one reference
    Object     *pMainCamera             = nullptr;                  // one reference
    Object     *pActiveCamera           = nullptr;                  // one reference
    HUDTree    *pHUDTree                = nullptr;                  // owned
    Scene      *pScene                  = nullptr;                  // one reference
    Scene      *pPreloadingScene        = nullptr;                  // not counted
    uint32_t    iEnvironmentStatus      = kEnvironmentIdle;
    int32_t     iEnvironmentLastSaveResult = 0;
    int32_t     iEnvironmentLastLoadResult = 0;
    int32_t     iEnvironmentLastDeleteResult = 0;
    String      sEnvironmentName;
    String      sEnvironmentTitle;
    String      sEnvironmentDescription;
    uint32_t    iEnvironmentSystemUserID = 0;
    Environment aEnvironment;
    GFXViewport oViewport               = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    uint8_t     iRenderPriority         = 127;
    uint8_t     iClearMode              = 0;
    uint8_t     iDisplay                = 0;
    Object     *pSoundSourceObject      = nullptr;                  // one reference
    float       fSoundSourceReferenceDistance = 1.0f;
    float       fSoundSourceRolloffFactor = 1.0f;
    Array<uint32_t, kMemGame> aSoundDiffusionList;                  // no duplicates
};

}} // namespace Corvane::EngineCore
