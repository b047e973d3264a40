#pragma once
// Base of every asset loaded by name: reference count, type, name and state flags, the fifteen
// virtual operations in their fixed order, and the rules that turn a name into a file path.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/CreationSerial.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class ResourceFactory;

class Resource : public RefCounter
{
public:
    enum Type : uint32_t
    {
        kTypeNone           = 0,
        kTypeTexture        = 1,
        kTypeMesh           = 2,
        kTypeMaterial       = 3,
        kTypeFont           = 4,
        kTypeScript         = 5,
        kTypeXMLTemplate    = 6,
        kTypeUnused         = 7,
        kTypeAIModel        = 8,
        kTypeAnimClip       = 9,
        kTypeAnimBank       = 10,
        kTypeSkeleton       = 11,
        kTypeSound          = 12,
        kTypeMusic          = 13,
        kTypeParticleSystem = 14,
        kTypeCursor         = 15,
        kTypeMovie          = 16,
        kTypeTextureClip    = 17,
        kTypeSoundBank      = 18,
        kTypeHUDTemplate    = 19,
        kTypeTrail          = 20,
        kTypeTextureCube    = 21,
        kTypeRenderMap      = 22,
        kTypeHeightMap      = 23,
        kTypePixelMap       = 24,
        kTypeCount          = 25,                                   // table size, index = type
    };
    static constexpr uint32_t kFlagReady        = 1;
    static constexpr uint32_t kFlagSavable      = 2;
    static constexpr uint32_t kFlagModified     = 4;
    static constexpr uint32_t kFlagPersistent   = 8;

    // Virtual operations, in slot order after Release (slot 0) and the destructor (slot 1)
               ~Resource        ( ) override;
    virtual bool        HasBeenModified             ( ) const       { return (iFlags & kFlagModified) != 0; }
    virtual bool        SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bA, bool bB ) const;
    virtual uint32_t    ComputeDeviceMemoryUsed     ( ) const       { return 0; }
    virtual uint32_t    ComputeSystemMemoryUsed     ( ) const       { return uint32_t(sizeof(Resource)); }
    virtual bool        Load                        ( )             = 0;
    virtual bool        Reload                      ( )             = 0;
    virtual bool        Save                        ( )             = 0;
    virtual bool        IsLoading                   ( ) const       { return false; }
    virtual bool        FinishLoading               ( )             { return true; }
    virtual bool        FinishProcessing            ( )             { return true; }
protected:
    virtual void        SetName                     ( const String &s );    // a listed temporary tells the factory first
    virtual bool        CheckIntegrity              ( bool )        { return true; }
    virtual bool        Duplicate                   ( const String & ) const { return false; }

public:
    // Queries
    const String   &GetName         ( ) const                       { return sName; }
    Type            GetType         ( ) const                       { return eType; }
    uint64_t        GetCreationSerial( ) const                      { return iCreationSerial; }  // process-wide creation order
    static ResourceFactory *GetFactory( );                          // the kernel's one factory
    bool            IsReady         ( ) const                       { return (iFlags & kFlagReady) != 0; }
    bool            CanBeSaved      ( ) const                       { return (iFlags & kFlagSavable) != 0; }
    bool            IsPersistant    ( ) const                       { return (iFlags & kFlagPersistent) != 0; }
    void            SetModified     ( bool )                        { }
    void            BlockModified   ( bool )                        { }
    String          GetNameForSave  ( ) const                       { return sName; }
    String          ExtractPackName ( bool bDropSlash ) const;      // up to the last "/"; empty without one
    String          ExtractRealName ( ) const;                      // after the last "/"
    String          ExtractProfileName( bool ) const                { return String(); }

    // Edition hooks: inert in the player
    void           *GetEditionData  ( ) const                       { return nullptr; }
    bool            LoadEditionData ( )                             { return false; }
    bool            SaveEditionData ( )                             { return false; }
    bool            BuildEditionLoadPathList( Array<String, 0> & ) const { return false; }

protected:
    friend class ResourceFactory;                                   // names, flags and registers resources

    explicit        Resource        ( Type e )                      : eType(e) { }
                    Resource        ( const Resource &o )           : RefCounter(o), eType(o.eType), sName(o.sName), iFlags(o.iFlags) { }  // a serial of its own
    Resource       &operator=       ( const Resource &o );

    // Files of the concrete classes
    bool            OpenForLoad     ( File &oFile, bool bBinary, const char *pExtension, bool bSkipAlternativePath );
    bool            OpenForSave     ( File &oFile, bool bBinary );  // work path + root + type folder + name + "." + extension
    bool            CheckHeader     ( File &oFile, uint8_t &iVersion, uint8_t iSupportedVersion );
    bool            OpenForLoadAndCheckHeader( File &oFile, uint8_t &iVersion, uint8_t iSupportedVersion );
    bool            OpenForSaveAndSaveHeader ( File &oFile, uint8_t iVersion );
    bool            BuildWorkFilePath( String &sPath ) const;       // work path + pack part + root + type folder + base name + "." + extension
    bool            BuildSaveFilePath( String &sPath ) const;       // work path + root + type folder + name + "." + extension; false, logged, when the name leaves the folder

    Type            eType;
    String          sName;
    uint32_t        iFlags          = 0;
    uint64_t        iCreationSerial = CreationSerial::Next();

private:
    bool            bListedTemporary = false;                       // in the factory's temporary list; never copied
};

}} // namespace Corvane::EngineCore
