#pragma once
// The one engine object of the process: owns the engine's services and holds the work paths, the
// mode and the pack-name stack. Most code reads the services as plain fields of the one instance.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class FileManager;
class GFXTexture;
class Localization;
class ResourceFactory;
class Timer;

class Kernel
{
public:
    enum Mode : uint32_t { kModeAuthoring = 0, kModeClient = 1 };

    // Lifetime
                Kernel                  ( );
               ~Kernel                  ( );
    static Kernel *GetInstance          ( )                         { return &oTheKernel; }

    // Start-up and shutdown (what the core runtime needs so far: shared tables, log categories, timer)
    bool        Init                    ( Mode eNewMode );          // true; a second call changes nothing
    void        Shutdown                ( );                        // nothing when not initialised
    Timer      *GetMainTimer            ( ) const                   { return pMainTimer; }

    // Mode and shutdown request
    Mode        GetMode                 ( ) const                   { return eMode; }
    uint64_t    GetMainThreadID         ( ) const                   { return iMainThreadID; }
    void        SetWillShutdown         ( )                         { bWillShutdown = true; }
    bool        WillShutdown            ( ) const                   { return bWillShutdown; }

    // Work paths
    void        SetWorkPath             ( const String &sPath );    // "/" appended unless it ends with a separator
    const String &GetWorkPath           ( ) const                   { return sWorkPath; }
    void        SetAlternativeWorkPath  ( const String &sPath )     { sAlternativeWorkPath = sPath; }
    const String &GetAlternativeWorkPath( ) const                   { return sAlternativeWorkPath; }
    bool        HasAlternativeWorkPath  ( ) const                   { return !sAlternativeWorkPath.IsEmpty(); }

    // Pack names of the resources being loaded, innermost last
    void        PushPackName            ( const String &sName )     { aPackNames.Add(sName); }
    void        PopPackName             ( )                         { aPackNames.RemoveLast(); }
    const String &GetPackName           ( ) const;                  // empty when the stack is empty

    // Fields read directly by the rest of the engine
    bool                bInitialized        = false;
    bool                bWillShutdown       = false;
    Mode                eMode               = kModeClient;
    uint64_t            iMainThreadID       = 0;
    Timer              *pMainTimer          = nullptr;              // owned
    ResourceFactory    *pResourceFactory    = nullptr;              // owned
    FileManager        *pFileManager        = nullptr;              // owned
    Localization       *pLocalization       = nullptr;              // owned
    Array<GFXTexture *, 0> aContextLossTextures;                    // not owned: every live texture

protected:
    static void         RegisterLogCategories( );                   // names 1-9 and 116, each only when unnamed

private:
    String              sWorkPath;
    String              sAlternativeWorkPath;
    Array<String, 0>    aPackNames;

    static Kernel       oTheKernel;
};

}} // namespace Corvane::EngineCore
