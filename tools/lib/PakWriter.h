#pragma once
// Writer of game packs in every form the pack reader accepts: versions 0 to 6, compressed (NRV2B
// below version 3, zlib from 3) or raw entries (from version 4), a start offset, trailing table
// bytes, records sharing stored bytes, the alternate kind, and plug-in manifests with signature
// blocks. Test infrastructure and the builder behind the vlmpak tool.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Corvane { namespace Tools {

class PakWriter
{
public:
    enum Storage { kAuto, kCompressed, kRaw };
    static constexpr uint32_t kRawMinimumSize = 4097;               // smaller raw entries read as scrambled: stored compressed

    struct Options
    {
        uint8_t                 iVersion            = 6;
        bool                    bAlternateKind      = false;
        std::vector<uint8_t>    aPrefix;                            // bytes in front of the pack: the start offset
        uint32_t                iTrailingTableBytes = 0;            // bytes after the last record, inside the table
        bool                    bWrongCheckValue    = false;        // check value off by one (the table still scrambled with it)
        std::string             sTag                = "VLMPACK1";   // 8 bytes
    };

    // One signature group of a manifest.
    struct Group
    {
        uint32_t                iKind               = 1;
        std::vector<uint32_t>   aKeys;                              // CRC-32 of the signed entry names
        std::string             sSignature;                         // as signed; scrambled when written
    };

    // Entries, in table order
    void        Add                 ( const std::string &sName, const std::string &sData, Storage eStorage = kAuto );
    void        AddShared           ( const std::string &sName, const std::string &sOwner );   // same stored bytes as sOwner
    void        SetFlags            ( const std::string &sName, uint16_t iFlags );               // stored flags (version 6 and later)
    std::vector<uint8_t> Build      ( const Options &oOptions ) const;
    bool        Write               ( const std::string &sPath, const Options &oOptions ) const;

    // Helpers
    static uint32_t     Key         ( const std::string &sName );   // CRC-32 of a name
    static uint32_t     Crc         ( const std::string &sData );
    static std::string  Sha1Hex     ( const std::string &sData );
    static std::string  Compress    ( const std::string &sData, uint8_t iVersion );
    // Manifest text up to the end marker and one further byte; the certificate body is the PEM
    // text without its marker lines (null: no certificate element).
    static std::string  ManifestHead( const std::string &sXmlBody, const char *pCertificatePem, bool bAttributeForm );
    static std::string  ManifestDigest( const std::string &sHead );
    static std::string  Manifest    ( const std::string &sHead, const std::vector<Group> &aGroups, bool bAttributeForm,
                                      bool bAlternateKind, uint32_t iSignatureMask );

private:
    struct Item
    {
        std::string     sName;
        std::string     sData;
        Storage         eStorage    = kAuto;
        int             iOwner      = -1;                           // shared: index of the owner
        int             iFlags      = -1;                           // explicit flags
    };
    std::vector<Item>   aItems;
    std::map<std::string, size_t> oIndex;
};

}} // namespace Corvane::Tools
