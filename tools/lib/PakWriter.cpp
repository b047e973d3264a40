/*
 * Collects named entries in memory and builds a pack from them: header, scrambled table, then
 * scrambled data. Build first stores each owner's block, then derives flags, table, check value
 * and key in that order, since each step uses the one before; shared records only point at their
 * owner's block. Separate static functions build a plug-in manifest, whose XML head is hashed to
 * give the key that scrambles its signatures.
 */
#include "tools/lib/PakWriter.h"

#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/Nrv2bWriter.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace Corvane { namespace Tools {

using EngineCore::PakFile;

namespace {

// Appends the low byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32( std::vector<uint8_t> &a, uint32_t v )
{
    for (int i = 0; i < 4; ++i) a.push_back(uint8_t(v >> (8 * i)));
}

void PutU32( std::string &s, uint32_t v )
{
    for (int i = 0; i < 4; ++i) s += char(uint8_t(v >> (8 * i)));
}

// Starts at key byte iPhase & 3 and cycles through the four. A second pass with the same phase
// restores the data.
void Xor( uint8_t *p, size_t n, const uint8_t aKey[4], uint64_t iPhase )
{
    for (size_t i = 0; i < n; ++i) p[i] ^= aKey[(iPhase + i) & 3];
}

} // namespace

uint32_t PakWriter::Key( const std::string &sName )
{
    return uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(sName.data()), sName.size()));
}

uint32_t PakWriter::Crc( const std::string &sData )
{
    return Key(sData);
}

std::string PakWriter::Sha1Hex( const std::string &sData )
{
    unsigned char aDigest[20];
    unsigned int n = 0;
    EVP_Digest(sData.data(), sData.size(), aDigest, &n, EVP_sha1(), nullptr);
    static const char aDigits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) { s += aDigits[aDigest[i] >> 4]; s += aDigits[aDigest[i] & 15]; }
    return s;
}

std::string PakWriter::Compress( const std::string &sData, uint8_t iVersion )
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(sData.data());
    if (iVersion < 3)
    {
        const std::vector<uint8_t> a = Nrv2bWriter::Compress(p, uint32_t(sData.size()));
        return std::string(a.begin(), a.end());
    }
    // The worst case is allocated first; compress2 then puts the real length into n, and the
    // string is cut to it.
    uLongf n = compressBound(uLong(sData.size()));
    std::string s(n, '\0');
    compress2(reinterpret_cast<Bytef *>(s.data()), &n, p, uLong(sData.size()), 9);
    s.resize(n);
    return s;
}

void PakWriter::Add( const std::string &sName, const std::string &sData, Storage eStorage )
{
    Item o;
    o.sName = sName;
    o.sData = sData;
    o.eStorage = eStorage;
    // When a name is added twice the index keeps the first, so AddShared refers to that one.
    oIndex.emplace(sName, aItems.size());
    aItems.push_back(o);
}

// The owner must already have been added through Add. Shared records are not entered in oIndex, so
// an owner has data of its own and chains cannot arise.
void PakWriter::AddShared( const std::string &sName, const std::string &sOwner )
{
    Item o;
    o.sName = sName;
    o.iOwner = int(oIndex.at(sOwner));
    aItems.push_back(o);
}

void PakWriter::SetFlags( const std::string &sName, uint16_t iFlags )
{
    for (Item &o : aItems) if (o.sName == sName) o.iFlags = iFlags;
}

std::vector<uint8_t> PakWriter::Build( const Options &oOptions ) const
{
    const uint8_t iVersion = oOptions.iVersion;
    // A version above 6 still goes into the header as given, but the pack follows the rules of 6.
    const uint8_t iRules = iVersion > 6 ? 6 : iVersion;

    // Stored blocks of the owners, in order, and where each record points.
    struct Block { std::string sStored; uint32_t iOffset, iUnpacked, iChecksum; bool bRaw; };
    std::vector<Block> aBlocks(aItems.size());
    std::vector<uint8_t> aData;
    for (size_t i = 0; i < aItems.size(); ++i)
    {
        const Item &o = aItems[i];
        if (o.iOwner >= 0) continue;
        Block &b = aBlocks[i];
        b.bRaw = iRules >= 4 && o.eStorage == kRaw && o.sData.size() >= kRawMinimumSize;
        b.sStored = b.bRaw ? o.sData : Compress(o.sData, iRules);
        b.iOffset = uint32_t(aData.size());
        b.iUnpacked = uint32_t(o.sData.size());
        // Covers the stored bytes before scrambling, not the unpacked data.
        b.iChecksum = Crc(b.sStored);
        aData.insert(aData.end(), b.sStored.begin(), b.sStored.end());
    }

    // Flag 0x04 by the reader's rule unless set explicitly; stored from version 6 only. A record
    // keeps it while every earlier record of its checksum lies at its own offset.
    std::vector<uint16_t> aFlags(aItems.size(), 0);
    struct Seen { uint32_t iFirstOffset; bool bMixed; };
    std::map<uint32_t, Seen> oSeen;
    for (size_t i = 0; i < aItems.size(); ++i)
    {
        const Block &b = aBlocks[aItems[i].iOwner >= 0 ? size_t(aItems[i].iOwner) : i];
        auto it = oSeen.find(b.iChecksum);
        bool bKeep = true;
        if (it == oSeen.end()) oSeen.emplace(b.iChecksum, Seen{ b.iOffset, false });
        else
        {
            // Records of one checksum at offsets 0, 0, 50, 0 give keep, keep, drop, drop: the
            // third marks the checksum as mixed, and after that none keeps the flag.
            bKeep = !it->second.bMixed && it->second.iFirstOffset == b.iOffset;
            if (b.iOffset != it->second.iFirstOffset) it->second.bMixed = true;
        }
        if (iRules >= 6) aFlags[i] = aItems[i].iFlags >= 0 ? uint16_t(aItems[i].iFlags) : (bKeep ? PakFile::kFlagContentChecksum : 0);
    }

    std::vector<uint8_t> aTable;
    for (size_t i = 0; i < aItems.size(); ++i)
    {
        const Item &o = aItems[i];
        const Block &b = aBlocks[o.iOwner >= 0 ? size_t(o.iOwner) : i];
        PutU32(aTable, uint32_t(o.sName.size()));
        aTable.insert(aTable.end(), o.sName.begin(), o.sName.end());
        PutU32(aTable, b.iOffset);
        PutU32(aTable, uint32_t(b.sStored.size()));
        PutU32(aTable, b.iUnpacked);
        PutU32(aTable, b.iChecksum);
        aTable.push_back(uint8_t(aFlags[i]));
        aTable.push_back(uint8_t(aFlags[i] >> 8));
    }
    for (uint32_t i = 0; i < oOptions.iTrailingTableBytes; ++i) aTable.push_back(uint8_t(0xA5 ^ i));

    // Taken over the plain table, trailing bytes included, and then used as the key for table and
    // data. It must be final before the table is scrambled.
    uint32_t iCheck = uint32_t(crc32_z(0, aTable.data(), aTable.size()));
    if (oOptions.bAlternateKind) iCheck += PakFile::iAlternateKindConstant;
    if (oOptions.bWrongCheckValue) iCheck += 1;
    const uint8_t aKey[4] = { uint8_t(iCheck), uint8_t(iCheck >> 8), uint8_t(iCheck >> 16), uint8_t(iCheck >> 24) };
    Xor(aTable.data(), aTable.size(), aKey, 0);

    // Data scrambling: one stream with the table below version 4, per entry from 4 on.
    for (size_t i = 0; i < aItems.size(); ++i)
    {
        if (aItems[i].iOwner >= 0) continue;
        const Block &b = aBlocks[i];
        uint8_t *p = aData.data() + b.iOffset;
        const size_t n = b.sStored.size();
        // Below version 4 the key runs on from the table: after a table of 61 bytes, a block at
        // offset 10 starts at phase 71, which is key byte 3. From 4 on each block starts at key
        // byte 0, so it can be unscrambled alone.
        if (iRules < 4) Xor(p, n, aKey, uint64_t(aTable.size()) + b.iOffset);
        else            Xor(p, b.bRaw && n > 4096 ? 4096 : n, aKey, 0);
    }

    std::vector<uint8_t> aOut(oOptions.aPrefix);
    aOut.push_back(iVersion);
    PutU32(aOut, 8);
    std::string sTag = oOptions.sTag;
    sTag.resize(8, ' ');
    aOut.insert(aOut.end(), sTag.begin(), sTag.end());
    PutU32(aOut, iCheck);
    PutU32(aOut, uint32_t(aItems.size()));
    // Where the data begins, without the length of aPrefix.
    PutU32(aOut, uint32_t(PakFile::iHeaderSize + aTable.size()));
    aOut.insert(aOut.end(), aTable.begin(), aTable.end());
    aOut.insert(aOut.end(), aData.begin(), aData.end());
    return aOut;
}

bool PakWriter::Write( const std::string &sPath, const Options &oOptions ) const
{
    const std::vector<uint8_t> a = Build(oOptions);
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return false;
    const bool bOk = std::fwrite(a.data(), 1, a.size(), f) == a.size();
    // fclose runs even after a short write, and its failure counts too, as buffered bytes may be
    // written only then.
    return std::fclose(f) == 0 && bOk;
}

std::string PakWriter::ManifestHead( const std::string &sXmlBody, const char *pCertificatePem, bool bAttributeForm )
{
    std::string s = "<manifest>\n" + sXmlBody;
    if (pCertificatePem)
    {
        // The element holds the Base64 body only: the marker lines are put back by the reader.
        std::string sPem = pCertificatePem, sBody;
        // The first line and everything from the end marker on are cut away; without both, the
        // element stays empty.
        size_t iStart = sPem.find('\n');
        size_t iEnd = sPem.find("-----END");
        if (iStart != std::string::npos && iEnd != std::string::npos) sBody = sPem.substr(iStart + 1, iEnd - iStart - 1);
        s += bAttributeForm ? "<certificate format=\"pem\">" : "<certificate>";
        s += sBody;
        s += "</certificate>\n";
    }
    s += "</manifest>\n";
    return s;
}

std::string PakWriter::ManifestDigest( const std::string &sHead )
{
    return Sha1Hex(sHead);
}

std::string PakWriter::Manifest( const std::string &sHead, const std::vector<Group> &aGroups, bool bAttributeForm,
                                 bool bAlternateKind, uint32_t iSignatureMask )
{
    std::string s = sHead;
    if (aGroups.empty()) return s;
    const std::string sDigest = ManifestDigest(sHead);
    // The key comes from the CRC of the digest's hexadecimal text, not of its raw bytes. A mask of
    // 0 leaves the signatures unchanged.
    const uint32_t iMask = Crc(sDigest) & iSignatureMask;
    const uint8_t aKey[4] = { uint8_t(iMask), uint8_t(iMask >> 8), uint8_t(iMask >> 16), uint8_t(iMask >> 24) };
    PutU32(s, uint32_t(aGroups.size()));
    for (size_t g = 0; g < aGroups.size(); ++g)
    {
        const Group &o = aGroups[g];
        PutU32(s, o.iKind);
        PutU32(s, uint32_t(o.aKeys.size()));
        for (uint32_t k : o.aKeys) PutU32(s, k);
        // A group without keys ends after its zero count and carries no signature.
        if (o.aKeys.empty()) continue;
        std::string sSignature = o.sSignature;
        if (!bAlternateKind && sSignature.size() > 5)
            Xor(reinterpret_cast<uint8_t *>(sSignature.data()) + 5, sSignature.size() - 5, aKey, 0);
        // The attribute form states each signature's length. The other form states none:
        // signatures before the last are padded or cut to 128 bytes, and the last runs to the end
        // of the manifest.
        if (bAttributeForm) PutU32(s, uint32_t(sSignature.size()));
        else if (g + 1 < aGroups.size()) sSignature.resize(128, '\0');  // fixed field except in the last group
        s += sSignature;
    }
    return s;
}

}} // namespace Corvane::Tools
