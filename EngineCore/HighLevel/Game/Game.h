#pragma once
// One loaded application: its users, runtime objects, referenced scenes, options, AI message queue
// and Lua state. Games are made by the GameFactory and destroyed by their last Release.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Queue.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include <cstdint>

namespace VLMX { class Plugin; }

namespace Corvane { namespace EngineCore {

class AIInstance;
class AIModel;
class AIStack;
class Buffer;
class File;
class GameEditionData;
class GameFactory;
class GamePlayer;
class GFXPixelBuffer;
class MessageManager;
class MOVMovie;
class Object;
class ObjectModel;
class Renderer;
class Resource;
class Scene;

// A GPU program a game needs, kept for the program cache
struct GameShaderInfo
{
    uint8_t     iCategory       = 0;
    uint8_t     iType           = 0;
    uint64_t    iID             = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GameShaderInfo);

namespace Corvane { namespace EngineCore {

class Game : public RefCounter
{
public:
    static constexpr uint32_t kOptionCount = 64;

    // Option identifiers (the script constants of the same names)
    enum Option : uint32_t
    {
        kOptionFullscreen                                    = 0,
        kOptionTexturesQuality                               = 1,
        kOptionDynamicShadowsQuality                         = 2,
        kOptionSwapInterval                                  = 4,
        kOptionBloomFilterQuality                            = 5,
        kOptionTerrainsQuality                               = 9,
        kOptionNetworkStreams                                = 10,
        kOptionShadersQuality                                = 11,
        kOptionViewportRotation                              = 12,
        kOptionAutomaticVirtualKeyboard                      = 13,
        kOptionFullscreenWidth                               = 14,
        kOptionFullscreenHeight                              = 15,
        kOptionDynamicShadowsBufferCount                     = 16,
        kOptionDynamicShadowsBufferSize                      = 17,
        kOptionDynamicShadowsScreenSpaceBlur                 = 18,
        kOptionDynamicShadowsPCFSampleCount                  = 19,
        kOptionDynamicShadowsConstantSampling                = 20,
        kOptionHardwareOcclusion                             = 21,
        kOptionAudioMasterVolume                             = 22,
        kOptionTexturesAnisotropyLevel                       = 23,
        kOptionTexturesMipmapBias                            = 24,
        kOptionRenderingEnabled                              = 25,
        kOptionNetworkStreamsUseBrowser                      = 26,
        kOptionMaxEventBouncesPerFrame                       = 27,
        kOptionPrioritizeEventBounces                        = 28,
        kOptionDumpShaders                                   = 29,
        kOptionStereoscopic3DMode                            = 30,
        kOptionStereoscopic3DSeparation                      = 31,
        kOptionStereoscopic3DConvergence                     = 32,
        kOptionMaxLightmapSize                               = 33,
        kOptionUseSoftParticles                              = 34,
        kOptionUseAntialiasingFilter                         = 35,
        kOptionDynamicShadowsDepthBias                       = 36,
        kOptionDynamicShadowsScreenSpaceBlurPassCount        = 37,
        kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU = 38,
        kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV = 39,
        kOptionUseAutomaticRuntimeBatching                   = 40,
        kOptionUseSlopeScaleDepthBias                        = 41,
        kOptionCheckCachedPackFilesIntegrity                 = 42,
        kOptionDynamicLightingMaxVertexLightsPerPass         = 43,
        kOptionDynamicLightingMaxPixelLightsPerPass          = 44,
        kOptionUseLowResolutionParticles                     = 45,
        kOptionUseOffscreenRendering                         = 46,
        kOptionOffscreenRenderingBufferWidth                 = 47,
        kOptionOffscreenRenderingBufferHeight                = 48,
        kOptionOffscreenRenderingBlitToScreen                = 49,
        kOptionMaxDynamicFontSize                            = 50,
        kOptionParticlesRotationEnabled                      = 51,
        kOptionHomeButtonMenuAllowed                         = 52,
        kOptionMaxJoypadsAllowed                             = 53,
        kOptionNativeStringPoolSize                          = 54,
        kOptionAudioSpatializationEnabled                    = 55,
        kOptionNetworkSocketTimeout                          = 56,
        kOptionDistantEnvironmentSendMethod                  = 57,
    };

    // A scene the game holds a reference to, keyed by its identifier
    struct SceneRef
    {
        Scene      *pScene      = nullptr;                          // one reference
        uint32_t    iFlags      = 0;                                // bit 0 external, bit 1 runtime
    };

    typedef GameShaderInfo ShaderInfo;
    typedef StringHashTable<AIVariable, kMemGame> Environment;

    static constexpr uint32_t kFirstRuntimeObjectID = 0x80000008u;  // the first runtime object identifier
    static constexpr uint32_t kAnyResourceType      = 0x7FFFFFFF;   // searches: every resource type

    static constexpr uint8_t  kGameFileVersion      = 17;           // the version written
    static constexpr uint32_t kSceneRefExternal     = 0x01;         // a failure to load it is tolerated
    static constexpr uint32_t kSceneRefRuntime      = 0x02;         // made at run time: never loaded nor saved

    static constexpr uint8_t kFlagModified          = 0x01;         // since the last load or save
    static constexpr uint8_t kFlagUseAverageFrameTime = 0x02;

    // Host callbacks; the user data comes back as the last argument
    typedef void (*PlayerSceneChangedCallback)      ( GamePlayer *pPlayer, void *pUserData );
    typedef bool (*PlayerEnvironmentCallback)       ( GamePlayer *pPlayer, const String &sName, void *pUserData );
    typedef bool (*PlayerEnvironmentFindCallback)   ( GamePlayer *pPlayer, Array<String, 0> &aNames, void *pUserData );
    typedef bool (*PlayerEnvironmentVariableCallback)( GamePlayer *pPlayer, const String &sEnvironment, const String &sVariable, void *pUserData );
    typedef bool (*PlayerFileSaveCallback)          ( GamePlayer *pPlayer, const String &sFileName, const Buffer &oContents, void *pUserData );
    typedef void (*StopCallback)                    ( Game *pGame, void *pUserData );
    typedef bool (*PlayOverlayExternalMovieCallback)( Game *pGame, const String &sMovie, void *pUserData );
    typedef void (*StopOverlayExternalMovieCallback)( Game *pGame, void *pUserData );
    typedef void (*OptionCallback)                  ( Game *pGame, uint32_t iOption, uint32_t iValue, void *pUserData );

    // References and identity
    void        Release         ( ) override;                       // destroyed when the last one goes
    static GameFactory *GetFactory( );
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const String &s )                 { sName = s; SetModified(true); }
    uint32_t    GetNetworkID    ( ) const                           { return iNetworkID; }
    void        SetNetworkID    ( uint32_t i )                      { iNetworkID = i; SetModified(true); }
    String      GetGUID         ( ) const;                          // MD5 hex of the decimal network ID
    const String &GetProductID  ( ) const                           { return sProductID; }
    void        SetProductID    ( const String &s )                 { sProductID = s; SetModified(true); }
    const String &GetProductName( ) const                           { return sProductName.IsEmpty() ? sName : sProductName; }
    void        SetProductName  ( const String &s )                 { sProductName = s; }
    uint8_t     GetParentalLevel( ) const                           { return iParentalLevel; }
    void        SetParentalLevel( uint8_t i )                       { iParentalLevel = i; SetModified(true); }
    bool        HasBeenModified ( ) const                           { return (iFlags & kFlagModified) != 0; }
    void        SetModified     ( bool b )                          { iFlags = uint8_t(b ? (iFlags | kFlagModified) : (iFlags & ~kFlagModified)); }

    // States: stopped, running, paused
    bool        Run             ( );                                // false when the game could not start
    void        Pause           ( );                                // only a running game
    void        Resume          ( );                                // a stopped game runs
    void        Stop            ( );                                // only a running or paused game
    void        RestartNextFrame( )                                 { bRestartRequested = true; }
    void        StopNextFrame   ( )                                 { bStopRequested = true; }
    bool        IsRunning       ( ) const                           { return bRunning; }
    bool        IsPaused        ( ) const                           { return bPaused; }
    bool        IsRestartRequested( ) const                         { return bRestartRequested; }
    bool        IsStopRequested ( ) const                           { return bStopRequested; }
    bool        RunOneFrame     ( );                                // the last user AI update's result; true when none ran

    // Engine events to the registered native plug-ins (frame, render, states)
    void        SendNativePluginsEvent( uint32_t iEvent );

    // Renderer, edition data (authoring mode only) and the object the sound listener follows
    void        SetCurrentRenderer( Renderer *p )                   { pCurrentRenderer = p; }
    Renderer   *GetCurrentRenderer( ) const                         { return pCurrentRenderer; }
    bool        HasEditionData  ( ) const                           { return pEditionData != nullptr; }
    GameEditionData *GetEditionData( ) const                        { return pEditionData; }

    // Edition hooks: the edition level attaches here; without them a game keeps no edition data
    struct EditionHooks
    {
        GameEditionData *(*pCreate) ( Game *pGame )                 = nullptr;  // null when out of memory
        void    (*pDestroy)         ( GameEditionData *p )          = nullptr;
        void    (*pLoad)            ( GameEditionData &o, File &f ) = nullptr;  // the block's section: replaces the test script
        void    (*pSave)            ( const GameEditionData &o, File &f ) = nullptr;
    };
    static void SetEditionHooks     ( const EditionHooks &o )       { oEditionHooks = o; }
    bool        SetGlobalAudioListenerObject( Object *p );          // one reference; always true
    Object     *GetGlobalAudioListenerObject( ) const               { return pGlobalAudioListener; }

    // Frame timer
    float       GetLastFrameTime( ) const                           { return fLastFrameTime; }
    float       GetAverageFrameTime( ) const                        { return fAverageFrameTime; }
    float       GetTotalFrameTime( ) const                          { return fTotalFrameTime; }
    float       GetFrameTimeFactor( ) const                         { return fFrameTimeFactor; }
    uint32_t    GetCurrentFrame ( ) const                           { return iCurrentFrame; }
    bool        GetUseAverageFrameTime( ) const                     { return (iFlags & kFlagUseAverageFrameTime) != 0; }
    void        UpdateFrameTimer( );                                // once per rendered frame: measure, clamp, average
    void        SetMinFrameTime ( float f );                        // not above 0.0001: 0.0001
    void        SetMaxFrameTime ( float f );                        // not below 1: 1
    void        SetTotalFrameTime( float f );                       // not positive: 0
    void        SetFrameTimeFactor( float f );                      // not positive: 0
    void        SetUseAverageFrameTime( bool b );
    void        ResetAverageFrameTimeSampleQueue( uint32_t n );     // 3 to 64 samples, emptied

    // Overlay movie: one movie drawn over the game, or one the host plays for it
    bool        PlayOverlayMovie        ( const String &sName );    // whether an overlay movie is set
    bool        PlayOverlayExternalMovie( const String &sName );
    void        StopOverlayMovie        ( );                        // the host's stop callback is called in every case
    void        PauseOverlayMovie       ( bool )                    { }
    MOVMovie   *GetPlayingOverlayMovie  ( ) const                   { return pOverlayMovie; }
    bool        IsOverlayMoviePlaying   ( ) const                   { return !sOverlayMovieName.IsEmpty(); }
    const String &GetOverlayMovieName   ( ) const                   { return sOverlayMovieName; }

    // Pack the game came from
    void        SetPackPath     ( const String &sPath );            // "/" separators; the directory follows
    const String &GetPackPath   ( ) const                           { return sPackPath; }
    const String &GetPackDirectory( ) const                         { return sPackDirectory; }
    const String &GetNativePluginsDirectory( ) const                { return sNativePluginsDirectory; }
    void        SetNativePluginsDirectory( const String &s )        { sNativePluginsDirectory = s; }

    // Referenced scenes, keyed by the CRC-32 of their names
    void        AddReferencedScene      ( const String &sName, uint32_t iFlags );
    void        RemoveReferencedScene   ( const String &sName );
    void        RemoveReferencedSceneAt ( uint32_t i );
    void        RemoveAllReferencedScenes( );
    uint32_t    GetReferencedScenesCount( ) const                   { return aReferencedScenes.GetCount(); }
    Scene      *GetReferencedSceneAt    ( uint32_t i ) const        { return i < aReferencedScenes.GetCount() ? aReferencedScenes.GetAt(i)->pScene : nullptr; }
    uint32_t    GetReferencedSceneIDAt  ( uint32_t i ) const        { return i < aReferencedScenes.GetCount() ? *aReferencedScenes.GetKeyAt(i) : 0; }
    uint32_t    GetReferencedSceneFlagsAt( uint32_t i ) const       { return i < aReferencedScenes.GetCount() ? aReferencedScenes.GetAt(i)->iFlags : 0; }
    const char *GetReferencedSceneNameAt( uint32_t i ) const;       // null when absent
    Scene      *GetReferencedScene      ( uint32_t iSceneID ) const;
    Scene      *GetReferencedScene      ( const String &sName ) const;
    bool        IsReferencedSceneExternalAt( uint32_t i ) const     { return (GetReferencedSceneFlagsAt(i) & kSceneRefExternal) != 0; }
    bool        IsReferencedSceneRuntimeAt( uint32_t i ) const      { return (GetReferencedSceneFlagsAt(i) & kSceneRefRuntime) != 0; }
    void        SetReferencedSceneExternalAt( uint32_t i, bool b );
    bool        LoadAllReferencedScenes ( );                        // false when a scene that is not external fails
    void        UnloadAllReferencedScenes( );
    void        UnloadReferencedScene   ( uint32_t iSceneID );      // at the end of the frame
    uint32_t    GetScenesToUnloadCount  ( ) const                   { return aScenesToUnload.GetCount(); }

    // Referenced GPU programs
    void        AddReferencedShader     ( uint8_t iCategory, uint8_t iType, uint64_t iID );
    void        RemoveAllReferencedShaders( );
    uint32_t    GetReferencedShaderCount( ) const                   { return aReferencedShaders.GetCount(); }
    uint8_t     GetReferencedShaderCategoryAt( uint32_t i ) const   { return aReferencedShaders[i].iCategory; }
    uint8_t     GetReferencedShaderTypeAt( uint32_t i ) const       { return aReferencedShaders[i].iType; }
    uint64_t    GetReferencedShaderIDAt ( uint32_t i ) const        { return aReferencedShaders[i].iID; }

    // Additional references: content the game needs besides what its scenes and models reference
    void        AddAdditionalObjectModelReference( const String &sName );
    void        RemoveAdditionalObjectModelReference( const String &sName );
    void        RemoveAdditionalObjectModelReferenceAt( uint32_t i );
    bool        HasAdditionalObjectModelReference( const String &sName ) const { return aAdditionalModels.Contains(sName); }
    uint32_t    GetAdditionalObjectModelReferenceCount( ) const     { return aAdditionalModels.GetCount(); }
    const String &GetAdditionalObjectModelReferenceNameAt( uint32_t i ) const { return aAdditionalModels[i]; }
    void        AddAdditionalResourceReference( uint8_t iType, const String &sName );
    void        RemoveAdditionalResourceReference( uint8_t iType, const String &sName );
    void        RemoveAdditionalResourceReferenceAt( uint32_t i );
    bool        HasAdditionalResourceReference( uint8_t iType, const String &sName, bool = false ) const { return aAdditionalResources.Contains(ResourceRef(iType, sName)); }
    uint32_t    GetAdditionalResourceReferenceCount( ) const        { return aAdditionalResources.GetCount(); }
    uint8_t     GetAdditionalResourceReferenceTypeAt( uint32_t i ) const { return aAdditionalResources[i].GetType(); }
    const String &GetAdditionalResourceReferenceNameAt( uint32_t i ) const { return aAdditionalResources[i].GetName(); }
    uint32_t    GetNativePluginReferenceCount( ) const              { return aNativePluginReferences.GetCount(); }
    const String &GetNativePluginReferenceAt( uint32_t i ) const    { return aNativePluginReferences[i]; }
    const String &GetNativePluginReferenceNameAt( uint32_t i ) const { return aNativePluginReferences[i]; }
    void        AddNativePluginReference( const String &sName );    // appended when absent
    void        RemoveNativePluginReference( const String &sName );
    void        RemoveNativePluginReferenceAt( uint32_t i );
    bool        HasNativePluginReference( const String &sName ) const;

    // Native plug-ins: registered by folder name (dynamic) or registry identifier (linked in)
    bool        RegisterNativePlugin    ( const String &sName );    // true when registered, now or before
    bool        IsNativePluginRegistered( const String &sName ) const;
    VLMX::Plugin *GetRegisteredNativePlugin( const String &sName ) const;    // null when not registered
    uint32_t    GetRegisteredNativePluginCount( ) const             { return oNativePlugins.GetCount(); }
    bool        ForceAllNativePluginsToBeLoaded( bool b );

    // Default user's AI models and main models (one reference each)
    bool        AddDefaultPlayerAIModel ( AIModel *pModel );        // false when null or listed
    void        RemoveDefaultPlayerAIModelAt( uint32_t i );
    void        RemoveAllDefaultPlayerAIModels( );
    void        SwapDefaultPlayerAIModels( uint32_t i, uint32_t j );
    uint32_t    GetDefaultPlayerAIModelCount( ) const               { return aDefaultPlayerAIModels.GetCount(); }
    AIModel    *GetDefaultPlayerAIModelAt( uint32_t i ) const       { return i < aDefaultPlayerAIModels.GetCount() ? aDefaultPlayerAIModels[i] : nullptr; }
    void        SetDefaultPlayerMainObjectModel( ObjectModel *p );
    void        SetDefaultPlayerMainCameraModel( ObjectModel *p );
    ObjectModel *GetDefaultPlayerMainObjectModel( ) const           { return pDefaultPlayerMainObjectModel; }
    ObjectModel *GetDefaultPlayerMainCameraModel( ) const           { return pDefaultPlayerMainCameraModel; }
    bool        HasDefaultPlayerMainObjectModel( ) const            { return pDefaultPlayerMainObjectModel != nullptr; }
    bool        HasDefaultPlayerMainCameraModel( ) const            { return pDefaultPlayerMainCameraModel != nullptr; }

    // Content kept loaded while the game exists (one reference each)
    void        ForceObjectModelToBeLoaded( const String &sName, bool bForce );
    void        ForceResourceToBeLoaded ( uint8_t iType, const String &sName, bool bForce );
    void        RemoveAllObjectModelsForcedToBeLoaded( );
    void        RemoveAllResourcesForcedToBeLoaded( );
    uint32_t    GetObjectModelForcedToBeLoadedCount( ) const        { return aObjectModelsForcedToBeLoaded.GetCount(); }
    ObjectModel *GetObjectModelForcedToBeLoadedAt( uint32_t i ) const { return aObjectModelsForcedToBeLoaded[i]; }
    uint32_t    GetResourceForcedToBeLoadedCount( ) const           { return aResourcesForcedToBeLoaded.GetCount(); }
    Resource   *GetResourceForcedToBeLoadedAt( uint32_t i ) const   { return aResourcesForcedToBeLoaded[i]; }

    // Everything the game references; true when anything was added to the array
    bool        SearchReferencedResources   ( uint32_t iType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bPassThrough );
    bool        SearchReferencedObjectModels( uint32_t iObjectTypeMask, Array<ObjectModel *, 0> &aModels, bool bFlag );

    // The user's initial environment, copied into the default user when it is created
    uint32_t    GetPlayerInitialEnvironmentVariableCount( ) const   { return aPlayerInitialEnvironment.GetCount(); }
    const String &GetPlayerInitialEnvironmentVariableNameAt( uint32_t i ) const { return *aPlayerInitialEnvironment.GetKeyAt(i); }
    AIVariable *GetPlayerInitialEnvironmentVariableAt( uint32_t i ) { return aPlayerInitialEnvironment.GetAt(i); }
    AIVariable *GetPlayerInitialEnvironmentVariable( const String &sName ) { return aPlayerInitialEnvironment.Get(sName); }
    AIVariable *AddPlayerInitialEnvironmentVariable( const String &sName );  // existing, else a new nil one; null when full
    AIVariable *SetPlayerInitialEnvironmentVariable( const String &sName, const AIVariable &v );
    void        RemovePlayerInitialEnvironmentVariable( const String &sName );
    void        RemovePlayerInitialEnvironmentVariableAt( uint32_t i );
    void        RemoveAllPlayerInitialEnvironmentVariables( );
    const Environment &GetPlayerInitialEnvironment( ) const         { return aPlayerInitialEnvironment; }

    // Screenshots (Game_Screenshot.cpp): the main render target's picture as a ".bmp", ".jpg" or ".tga"
    // file, into the download cache or through the player file save callback; a size of 0 keeps the source's
    bool        TakeScreenshot  ( const String &sFileName, bool bToCache, uint16_t iWidth, uint16_t iHeight );

    // Game file: the work path + "Games/" + name + ".gam"
    bool        Load            ( );
    bool        Reload          ( );                                // drops what the game holds, then Load
    bool        Save            ( );

    // Lookups
    Object     *GetObjectA      ( uint32_t iObjectID, uint32_t iSceneID ) const; // scene 0: runtime objects
    GamePlayer *GetPlayer       ( uint32_t iUserID ) const;         // null when absent
    GamePlayer *GetDefaultPlayer( ) const                           { return GetPlayer(iDefaultPlayerID); }
    uint32_t    GetPlayerCount  ( ) const                           { return aPlayers.GetCount(); }
    GamePlayer *GetPlayerAt     ( uint32_t i ) const                { return i < aPlayers.GetCount() ? *aPlayers.GetAt(i) : nullptr; }

    // Users: 0xFFFFFFFF asks for a free identifier; the default user gets the default AI models,
    // main models and initial environment
    GamePlayer *CreatePlayer    ( uint32_t iUserID, uint32_t iMainObjectID, uint32_t iMainCameraID );
    void        DestroyPlayer   ( uint32_t iUserID );
    void        DestroyAllPlayers( );
    uint32_t    GetDefaultPlayerID( ) const                         { return iDefaultPlayerID; }
    bool        SetPlayerID     ( uint32_t iOldID, uint32_t iNewID );   // false when the new ID is taken
    bool        SetDefaultPlayerID( uint32_t iNewID );
    uint32_t    GetLocalPlayerCount( ) const                        { return aLocalPlayers.GetCount(); }
    GamePlayer *GetLocalPlayerAt( uint32_t i ) const                { return i < aLocalPlayers.GetCount() ? aLocalPlayers[i] : nullptr; }
    GamePlayer *GetLocalPlayerSortedByRenderPriorityAt( uint32_t i ) const { return i < aLocalPlayersSorted.GetCount() ? aLocalPlayersSorted[i] : nullptr; }
    bool        IsLocalPlayerInScene( uint32_t iSceneID ) const;    // a local user's scene ID is that one
    void        AffectPlayerInitialEnvironment( GamePlayer *pPlayer ); // the user's variables become a copy
    uint32_t    GetNewConnectedPlayerCount( ) const                 { return aNewConnectedUserIDs.GetCount(); }
    uint32_t    GetNewDisconnectedPlayerCount( ) const              { return aNewDisconnectedUserIDs.GetCount(); }

    // Runtime objects: identifiers with bit 31; 0x80000000 asks for the next one
    Object     *CreateRuntimeObject( ObjectModel *pModel, uint32_t iID );
    bool        DestroyRuntimeObject( uint32_t iID, bool bAtFrameEnd, bool bWithChildren );
    uint32_t    GetRuntimeObjectCount( ) const                      { return aRuntimeObjects.GetCount(); }
    Object     *GetRuntimeObjectAt( uint32_t i ) const              { return i < aRuntimeObjects.GetCount() ? *aRuntimeObjects.GetAt(i) : nullptr; }
    uint32_t    GetNextValidRuntimeObjectID( ) const                { return iNextValidRuntimeObjectID; }
    uint32_t    GetRuntimeObjectsToDestroyCount( ) const            { return aRuntimeObjectsToDestroy.GetCount(); }
    void        InvalidateObjectReferences( const Object *p );      // queued messages and every user's AI forget it

    // User events: a message of type 17 to each enabled instance whose model has a non-custom handler
    static constexpr uint8_t kUserMessageType = 17;
    static bool HandlesUserEvent( const AIInstance *pInstance, const char *pHandler );
    uint32_t    GetOption       ( uint32_t iOption ) const          { return iOption < kOptionCount ? aOptions[iOption] : 0; }
    void        SetOption       ( uint32_t iOption, uint32_t iValue, bool bApply ); // stored first; the callback, then the effect
    AIStack    *GetAIStack      ( ) const                           { return pAIStack; }
    MessageManager *GetMessageManager( ) const                      { return pMessageManager; }

    // Host callback setters (a null function empties the callback)
    void        SetPlayerSceneChangedCallback           ( PlayerSceneChangedCallback p, void *pData )       { oPlayerSceneChanged.Set(p, pData); }
    PlayerSceneChangedCallback GetPlayerSceneChangedCallback( ) const                                       { return oPlayerSceneChanged.pFunction; }
    void       *GetPlayerSceneChangedCallbackOwner      ( ) const                                           { return oPlayerSceneChanged.pUserData; }
    void        SetPlayerEnvironmentSaveCallback        ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentSave.Set(p, pData); }
    void        SetPlayerEnvironmentLoadCallback        ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentLoad.Set(p, pData); }
    void        SetPlayerEnvironmentExistsCallback      ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentExists.Set(p, pData); }
    void        SetPlayerEnvironmentDeleteCallback      ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentDelete.Set(p, pData); }
    void        SetPlayerEnvironmentFindCallback        ( PlayerEnvironmentFindCallback p, void *pData )    { oPlayerEnvironmentFind.Set(p, pData); }
    void        SetPlayerEnvironmentVariableSaveCallback( PlayerEnvironmentVariableCallback p, void *pData ) { oPlayerEnvironmentVariableSave.Set(p, pData); }
    void        SetPlayerEnvironmentVariableLoadCallback( PlayerEnvironmentVariableCallback p, void *pData ) { oPlayerEnvironmentVariableLoad.Set(p, pData); }
    void        SetPlayerFileSaveCallback               ( PlayerFileSaveCallback p, void *pData )           { oPlayerFileSave.Set(p, pData); }
    void        SetStopCallback                         ( StopCallback p, void *pData )                     { oStop.Set(p, pData); }
    void        SetPlayOverlayExternalMovieCallback     ( PlayOverlayExternalMovieCallback p, void *pData ) { oPlayOverlayExternalMovie.Set(p, pData); }
    void        SetStopOverlayExternalMovieCallback     ( StopOverlayExternalMovieCallback p, void *pData ) { oStopOverlayExternalMovie.Set(p, pData); }
    void        SetOptionCallback                       ( OptionCallback p, void *pData )                   { oOption.Set(p, pData); }

protected:
    friend class GameFactory;
    friend class GamePlayer;
    friend class Memory;

                Game            ( );
               ~Game            ( ) override;                       // releases what the game holds, leaves the factory
                Game            ( const Game & )                    = delete;
    Game       &operator=       ( const Game & )                    = delete;

    String      sName;
    MessageManager *pMessageManager = nullptr;                      // owned
    AIStack    *pAIStack        = nullptr;                          // owned
    uint32_t    iDefaultPlayerID = 0;
    IntegerHashTable<SceneRef, kMemGame>     aReferencedScenes;     // by scene identifier
    IntegerHashTable<GamePlayer *, kMemGame> aPlayers;              // by user identifier, owned
    IntegerHashTable<Object *, kMemGame>     aRuntimeObjects;       // by runtime identifier, one reference each
    uint32_t    iNextValidRuntimeObjectID = kFirstRuntimeObjectID;
    Renderer   *pCurrentRenderer = nullptr;                         // not owned
    GameEditionData *pEditionData = nullptr;                        // owned; authoring mode only
    static EditionHooks oEditionHooks;
    float       fLastFrameTime  = 0.03f;
    Timer       oFrameTimer;
    float       fAverageFrameTime = 0.03f;
    Queue<float, kMemGame> oFrameTimeSamples;
    float       fTotalFrameTime = 0.0f;
    float       fMinFrameTime   = 0.0001f;
    float       fMaxFrameTime   = 0.1f;
    float       fFrameTimeFactor = 1.0f;
    uint32_t    iCurrentFrame   = 0;
    uint32_t    aOptions        [kOptionCount] = { };
    String      sPackPath;
    String      sPackDirectory;
    String      sNativePluginsDirectory;                            // the work path + "Plugins/" at creation
    uint32_t    iNetworkID      = 0;
    String      sProductID;
    String      sProductName;                                       // set by the host
    uint8_t     iParentalLevel  = 0;
    uint8_t     iFlags          = 0;
    Array<ShaderInfo, kMemGame> aReferencedShaders;
    Array<String, kMemGame>     aAdditionalModels;
    Array<ResourceRef, kMemGame> aAdditionalResources;
    Array<String, kMemGame>     aNativePluginReferences;
    struct PluginInfo;
    StringHashTable<PluginInfo *, kMemGame> oNativePlugins;        // by reference name or identifier, owned
    Array<PluginInfo *, kMemGame> aRetiredNativePlugins;            // failed after reaching the scripts: kept loaded until all go
    bool        bNativePluginsForcedLoaded = false;
    Array<AIModel *, kMemGame>  aDefaultPlayerAIModels;         // one reference each
    ObjectModel *pDefaultPlayerMainObjectModel = nullptr;          // one reference
    ObjectModel *pDefaultPlayerMainCameraModel = nullptr;          // one reference
    Environment aPlayerInitialEnvironment;
    Array<uint32_t, kMemGame>   aScenesToUnload;
    Array<ObjectModel *, kMemGame> aObjectModelsForcedToBeLoaded;  // one reference each
    Array<Resource *, kMemGame> aResourcesForcedToBeLoaded;        // one reference each
    String      sOverlayMovieName;
    MOVMovie   *pOverlayMovie   = nullptr;                          // one reference
    Object     *pGlobalAudioListener = nullptr;                     // one reference
    bool        bRunning        = false;
    bool        bPaused         = false;
    bool        bRestartRequested = false;
    bool        bStopRequested  = false;
    Array<GamePlayer *, kMemGame> aLocalPlayers;                    // not owning, by user ID
    Array<GamePlayer *, kMemGame> aLocalPlayersSorted;              // display, priority descending, user ID
    Array<uint32_t, kMemGame>   aRuntimeObjectsToDestroy;           // at the end of the frame, last first
    IntegerHashTable<uint32_t, kMemGameTable> aNewConnectedUserIDs;     // announced by the next frame
    IntegerHashTable<uint32_t, kMemGameTable> aNewDisconnectedUserIDs;

    // Screenshot encoders: w x h pixels of the buffer (rows kept in its order) appended as a whole file
    static bool EncodeBMP       ( GFXPixelBuffer *pPixels, uint32_t iWidth, uint32_t iHeight, Buffer &oOut );
    static bool EncodeJPG       ( GFXPixelBuffer *pPixels, uint32_t iWidth, uint32_t iHeight, Buffer &oOut );
    static bool EncodeTGA       ( GFXPixelBuffer *pPixels, uint32_t iWidth, uint32_t iHeight, Buffer &oOut );

    // States and frame
    bool        Reset           ( );
    void        SendOnApplicationMessage( const char *pHandler );
    void        SendOnApplicationWillPause( )                       { SendOnApplicationMessage("onApplicationWillPause"); }
    void        SendOnApplicationHasResumed( )                      { SendOnApplicationMessage("onApplicationHasResumed"); }
    void        SendOnApplicationWillQuit( )                        { SendOnApplicationMessage("onApplicationWillQuit"); }
    void        SendUserEvent   ( const char *pHandler, uint32_t nNumbers, float f0, float f1, bool bLog );
    void        UpdateSoundListener( );
    void        DestroyDeferredObjectsAndScenes( );

    // Users
    void        RebuildLocalPlayerList( );
    void        RefreshLocalPlayer      ( GamePlayer *p );          // the local lists changed by one player alone
    void        SortLocalPlayers        ( );
    void        HandleNewConnectedPlayers( )                        { AnnounceUsers(aNewConnectedUserIDs, "onUserEnterSession"); }
    void        HandleNewDisconnectedPlayers( )                     { AnnounceUsers(aNewDisconnectedUserIDs, "onUserLeaveSession"); }
    void        AnnounceUsers   ( IntegerHashTable<uint32_t, kMemGameTable> &aIDs, const char *pHandler );
    void        UpdateScenesPlayerList( );

    // Runtime objects
    bool        AddRuntimeObjectRecursive( uint32_t iID, Object *pObject );
    void        DestroyGroupChildren( Object *pObject, bool bAtFrameEnd, bool bWithChildren );
    void        AdjustNextValidRuntimeObjectID( );

    // The current-game scope: the game becomes the Kernel's current game (one reference) for the
    // length of a piece of work, and the scope's end releases it.
    void        BeginCurrentGameScope( );

    // Game file body and blocks; the readers never read past their bounds and return false when the
    // file ends early or a count or section does not fit what is left
    bool        Load            ( File &f, uint8_t iVersion );
    void        Save            ( File &f );
    bool        LoadGeneralOptions              ( File &f, uint8_t iVersion );
    bool        LoadDefaultPlayerAIModels       ( File &f, uint8_t iVersion );
    bool        LoadDefaultPlayerMainModels     ( File &f, uint8_t iVersion );
    bool        LoadReferencedScenes            ( File &f, uint8_t iVersion );
    bool        LoadAdditionalResourcesReferences( File &f, uint8_t iVersion );
    bool        LoadAdditionalModelsReferences  ( File &f, uint8_t iVersion );
    bool        LoadPlayerInitialEnvironment    ( File &f, uint8_t iVersion );
    bool        LoadOptionsData                 ( File &f, uint8_t iVersion );
    bool        LoadEditionData                 ( File &f, uint8_t iVersion );
    bool        LoadReferencedNativePlugins     ( File &f, uint8_t iVersion );
    bool        RegisterAllNativePlugins        ( );
    bool        RegisterStaticallyLinkedNativePluginAt( uint32_t i );
    void        UnregisterAllNativePlugins      ( );                // nothing while forced loaded
    bool        ParseAndValidateNativePluginManifest( const String &sPath, String &sPluginName, String &sLibraryName ) const;
    void        DropNativePluginEntry           ( const String &sKey, PluginInfo *pInfo, bool bReachedScripts );
    bool        LoadReferencedShaders           ( File &f, uint8_t iVersion );
    bool        CreateMessageManager( );                            // true when one exists afterwards
    void        DestroyMessageManager( );
    bool        CreateEditionData( );                               // true; the constructor calls it in authoring mode
    void        DestroyEditionData( );
    void        CreateAIStack   ( );                                // with the script API; publishes the engine API once
    void        DestroyAllRuntimeObjects( );
    void        ApplyOption     ( uint32_t iOption, uint32_t iValue );
    void        ApplyDefaultOptions( );
    static void EndCurrentGameScope( );

    template<class F> struct Callback
    {
        F       pFunction       = nullptr;
        void   *pUserData       = nullptr;
        void    Set             ( F p, void *pData )                { pFunction = p; pUserData = pData; }
    };
    Callback<PlayerSceneChangedCallback>        oPlayerSceneChanged;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentSave;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentLoad;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentExists;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentDelete;
    Callback<PlayerEnvironmentFindCallback>     oPlayerEnvironmentFind;
    Callback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableSave;
    Callback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableLoad;
    Callback<PlayerFileSaveCallback>            oPlayerFileSave;
    Callback<StopCallback>                      oStop;
    Callback<PlayOverlayExternalMovieCallback>  oPlayOverlayExternalMovie;
    Callback<StopOverlayExternalMovieCallback>  oStopOverlayExternalMovie;
    Callback<OptionCallback>                    oOption;
};

}} // namespace Corvane::EngineCore
