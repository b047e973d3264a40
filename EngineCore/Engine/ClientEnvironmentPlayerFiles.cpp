// The client environment's storage of player environments and player files. When the network
// configuration names an environment or data server the requests go there; otherwise every
// operation uses the local files below the saves folder (".zvs": kind byte, payload size, the
// payload as one zlib stream).
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/NetworkManager.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// Moves player variables between a GamePlayer, an in-memory table and a compressed file. The
// static callbacks at the end get the client environment as an untyped pointer, choose between
// server and local storage, and on the local side call the member functions above them. Loading
// finds a file, unpacks it into oLoadedEnvironment, and the callback then copies that table into
// the player; saving serialises a table to a payload, packs it and writes it below the saves
// folder. oLoadedEnvironment is shared by load and save calls, so its content belongs to the
// latest operation that filled or cleared it.
constexpr int kLogNetwork = 102;
// 64 MiB. The reader applies the limit before it allocates memory for a declared size, and the
// packer refuses larger payloads, so a file written here stays within what can be read back.
constexpr uint32_t kMostPayloadSize = 64u << 20;                    // a larger declared size reads as damage

// Environment and player file names come from scripts and network documents: one plain file
// name below the saves folder (at most 255 bytes, no separator, no "." or "..", no drive prefix,
// no control character)
bool IsPlayerFileName( const String &sName )
{
    const uint32_t n = sName.GetLength();
    const char *p = sName.GetSafeBuffer();
    if (n == 0 || n > 255) return false;
    if ((n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.')) return false;
    // The cast to uint8_t matters: std::isalpha is undefined for negative values, which a plain
    // char gives for bytes from 0x80 up. "C:save" is refused here, while "1:save" passes.
    if (n >= 2 && p[1] == ':' && std::isalpha(uint8_t(p[0]))) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = uint8_t(p[i]);
        // The first test also refuses a zero byte inside the name, which would otherwise cut the
        // path short at the C file functions. Bytes from 0x80 up pass, so UTF-8 names are
        // accepted.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// Refused names are logged without their control characters
void LogRefusedName( const String &sName )
{
    String s;
    // The cap is needed because a name can be refused for its length, so the text arriving here
    // may be longer than 255 bytes.
    for (uint32_t i = 0; i < sName.GetLength() && i < 255; ++i)
    {
        const uint8_t c = uint8_t(sName.GetAt(i));
        s += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    Log::WarningF(kLogNetwork, "Refusing player file name '%s'", s.GetSafeBuffer());
}

// Appends the value low byte first whatever the byte order of the processor, so files can move
// between machines. 300 (0x12C) becomes 2C 01 00 00.
void PutU32( Buffer &b, uint32_t v )
{
    const uint8_t a[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    b.AddData(4, a);
}

// Reverses PutU32; the caller makes sure that four bytes are there. Each byte is widened to
// uint32_t before its shift, because a byte promoted to int and shifted by 24 could reach the sign
// bit.
uint32_t GetU32( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A plain name by equality, a request holding '*' as a pattern
bool Matches( const String &sName, const String &sRequest )
{
    if (sRequest.Contains('*')) return sName.Match(sRequest.GetSafeBuffer(), 0, true);
    return sName == sRequest;
}

// Overwrites an existing entry instead of adding a second one, so when a file holds the same name
// twice the later record wins.
void SetIn( GamePlayer::Environment &o, const String &sName, const AIVariable &v )
{
    if (AIVariable *p = o.Get(sName)) *p = v;
    else o.Add(sName, v);
}

// Whole file through the C file functions; false when it cannot be read
bool ReadWholeFile( const String &sPath, Buffer &oOut )
{
    oOut.Empty(false);
    FILE *f = std::fopen(sPath.GetSafeBuffer(), "rb");
    if (f == nullptr) return false;
    uint8_t aChunk[16384];
    bool bOk = true;
    // fread returns 0 both at the end of the file and on an error; the ferror test after the loop
    // tells the two apart. On failure oOut may hold the part read so far.
    for (size_t n; (n = std::fread(aChunk, 1, sizeof(aChunk), f)) > 0;)
        if (!oOut.AddData(uint32_t(n), aChunk)) { bOk = false; break; }
    bOk = bOk && !std::ferror(f);
    std::fclose(f);
    return bOk;
}

// Written beside the target, then renamed over it: a failed write leaves the old file whole
bool WriteFileSafely( const String &sPath, const Buffer &oData )
{
    // The temporary file is in the same folder as the target, which keeps the rename within one
    // file system. Both failure paths remove it, so no partial file is left under that name.
    String sTemporary = sPath;
    sTemporary += ".tmp";
    if (!oData.DumpToFile(sTemporary.GetSafeBuffer()))
    {
        std::remove(sTemporary.GetSafeBuffer());
        return false;
    }
    if (std::rename(sTemporary.GetSafeBuffer(), sPath.GetSafeBuffer()) != 0)
    {
        std::remove(sTemporary.GetSafeBuffer());
        return false;
    }
    return true;
}

// The text of a zero-terminated field of n bytes (up to its first zero)
String FieldText( const uint8_t *p, uint32_t n )
{
    String s;
    // strnlen stops at n even when the field has no terminator, so damaged input cannot make it
    // read past the field. A field of length 0 gives an empty string without touching p, which may
    // then point just past the data.
    const uint32_t iLength = n ? uint32_t(strnlen(reinterpret_cast<const char *>(p), n)) : 0;
    if (iLength) s.AddData(iLength, reinterpret_cast<const char *>(p));
    return s;
}

// The callbacks are static and receive their object as an untyped pointer. A null pointer stays
// null through the cast, and each callback tests for it before use.
ClientEnvironment *Self( void *p ) { return static_cast<ClientEnvironment *>(p); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Binary payload

bool ClientEnvironment::BuildEnvironmentPayload( const GamePlayer::Environment &o, Buffer &oOut )
{
    oOut.Empty(false);
    // 4 bytes for the count and an estimated 40 per variable. The estimate is no limit on a
    // record, since names and texts can be longer.
    if (!oOut.Reserve(4 + 40 * o.GetCount())) return false;
    PutU32(oOut, o.GetCount());
    for (uint32_t i = 0; i < o.GetCount(); ++i)
    {
        const String &sName = *o.GetKeyAt(i);
        const AIVariable &v = *o.GetAt(i);
        // A record is the name length with its zero, the name, the zero, a type byte and the
        // value. A number "hp" of 10.0 takes 12 bytes: 03 00 00 00, 68 70 00, the type, then 00 00
        // 20 41. Types other than number, string and boolean end after the type byte, and the
        // reader expects the same.
        PutU32(oOut, sName.GetLength() + 1);
        oOut.AddData(sName.GetLength(), sName.GetSafeBuffer());
        const uint8_t iZero = 0, iType = v.GetType();
        oOut.AddData(1, &iZero);
        oOut.AddData(1, &iType);
        if (iType == AIVariable::eTypeNumber)
        {
            const float f = v.GetNumberValue();
            uint32_t u;
            // Copies the bit pattern of the float, so the value comes back exactly and no text
            // conversion is involved.
            std::memcpy(&u, &f, 4);
            PutU32(oOut, u);
        }
        else if (iType == AIVariable::eTypeString)
        {
            const String &s = v.GetStringValue();
            PutU32(oOut, s.GetLength() + 1);
            oOut.AddData(s.GetLength(), s.GetSafeBuffer());
            oOut.AddData(1, &iZero);
        }
        else if (iType == AIVariable::eTypeBoolean)
        {
            const uint8_t b = v.GetBooleanValue() ? 1 : 0;
            oOut.AddData(1, &b);
        }
    }
    return true;
}

// Every field is checked against the bytes left; a record cut short ends the read (false)
bool ClientEnvironment::ReadEnvironmentPayload( const uint8_t *p, uint32_t n, GamePlayer::Environment &oOut )
{
    // i never passes n in this function, which keeps every n - i below from wrapping around. Each
    // new read must keep this by testing the bytes left before it advances i.
    if (n < 4) return false;
    const uint32_t iCount = GetU32(p);
    uint32_t i = 4;
    const uint32_t iMost = (n - 4) / 6;                            // the smallest record: length 1, a zero, a type
    // The count comes from the file, so it is capped by what the remaining bytes could hold. With
    // n = 64 and a declared count of a million, room for (64 - 4) / 6 = 10 entries is reserved.
    oOut.Reserve(iCount < iMost ? iCount : iMost);
    for (uint32_t k = 0; k < iCount; ++k)
    {
        if (n - i < 4) return false;
        const uint32_t iLength = GetU32(p + i);
        i += 4;
        // The order of the tests matters: once iLength is known to fit, the second subtraction
        // cannot wrap. With 12 bytes left, a length of 13 fails the first test; a length of 12
        // passes it but leaves no byte for the type and fails the second.
        if (iLength > n - i || n - i - iLength < 1) return false;
        const String sName = FieldText(p + i, iLength);
        i += iLength;
        const uint8_t iType = p[i++];
        AIVariable v;
        if (iType == AIVariable::eTypeNumber)
        {
            if (n - i < 4) return false;
            const uint32_t u = GetU32(p + i);
            float f;
            std::memcpy(&f, &u, 4);
            v.Set(f);
            i += 4;
        }
        else if (iType == AIVariable::eTypeString)
        {
            if (n - i < 4) return false;
            const uint32_t iText = GetU32(p + i);
            i += 4;
            // iText is compared with the bytes left rather than added to i, since a huge value
            // from the file could overflow that sum.
            if (iText > n - i) return false;
            v.SetStringValue(FieldText(p + i, iText));
            i += iText;
        }
        else if (iType == AIVariable::eTypeBoolean)
        {
            if (n - i < 1) return false;
            v.Set(p[i++] != 0);
        }
        // Records are stored as they are read, so when a later one is cut short the earlier ones
        // are already in oOut.
        SetIn(oOut, sName, v);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Local files

// Saves folder + "/" + name + extension; names come from scripts, so they stay below the folder
bool ClientEnvironment::SavesFolderPath( const String &sName, const char *pExtension, String &sPath )
{
    // The folder is created on the first path request, and the flag keeps later requests from
    // repeating the call. The flag is set whatever the result of the creation.
    if (!bSavesFolderCreated)
    {
        FileUtils::CreateDirectoryA(sSavesFolder);
        bSavesFolderCreated = true;
    }
    String sFile = sName;
    sFile += pExtension;
    // The check covers the name without its extension. The short circuit keeps JoinConfined from
    // seeing a name that failed the check or an empty saves folder.
    if (!IsPlayerFileName(sName) || sSavesFolder.IsEmpty() || !FileUtils::JoinConfined(sSavesFolder, sFile, sPath))
    {
        LogRefusedName(sName);
        return false;
    }
    return true;
}

bool ClientEnvironment::LoadLocalPlayerEnvironmentFile( const String &sName )
{
    // Checked here as well as in SavesFolderPath, because the older locations below are joined
    // with the same name without going through that function.
    if (!IsPlayerFileName(sName))
    {
        LogRefusedName(sName);
        return false;
    }
    String sFile = sName;
    sFile += ".zvs";
    String sPath, sLast;
    Buffer oFile;
    bool bRead = false;
    if (SavesFolderPath(sName, ".zvs", sPath))
    {
        // sLast follows the most recent path tried, so the messages at the end name the file that
        // was read or, on failure, the last candidate.
        sLast = sPath;
        bRead = ReadWholeFile(sPath, oFile);
    }

    // Older locations: below the work path, then below the per-user folder
    String sUser;
    const bool bUser = SystemUtils::GetCurrentUserConfigDirectory(sUser);
    // The folder names below are appended directly, so the separator has to be there exactly once.
    if (bUser && !sUser.IsEmpty() && sUser.GetAt(sUser.GetLength() - 1) != '/') sUser += '/';
    String sWorkSaves = Kernel::GetInstance()->GetWorkPath();
    sWorkSaves += ".saves/";
    sWorkSaves += sGameIDText;
    // Four slots are exactly enough: one folder below the work path and three below the user
    // folder. Another location needs a larger array.
    String aFolders[4];
    uint32_t nFolders = 0;
    aFolders[nFolders++] = sWorkSaves;
    if (bUser)
    {
        aFolders[nFolders] = sUser; aFolders[nFolders] += "Quarryfen/.saves/"; aFolders[nFolders++] += sGameIDText;
        // With the pack name "Demo" and a default player ID of 26, this entry ends in "Demo0" and
        // the next one in "Demo0/1a", the ID being written in hexadecimal.
        aFolders[nFolders] = sUser; aFolders[nFolders] += "Quarryfen/.save/"; aFolders[nFolders] += sPackNameText; aFolders[nFolders++] += "0";
        String sID;
        sID.Format("%x", pGame ? pGame->GetDefaultPlayerID() : 0u);
        aFolders[nFolders] = aFolders[nFolders - 1]; aFolders[nFolders] += "/"; aFolders[nFolders++] += sID;
    }
    // The order of the table is the order of preference. The loop stops at the first file that
    // loads, and does not start when the saves folder already gave one.
    for (uint32_t i = 0; i < nFolders && !bRead; ++i)
    {
        if (!FileUtils::JoinConfined(aFolders[i], sFile, sPath)) continue;
        sLast = sPath;
        bRead = FileUtils::LoadFileBuffer(FileUtils::kPool2, sPath, oFile);
    }

    // Any pack's save folder: the newest file of that name
    if (!bRead && bUser && pNetworkManager && pNetworkManager->GetClientType() != 0)
    {
        String sSave = sUser;
        sSave += "Quarryfen/.save";
        Array<String, 0> aNames;
        FileUtils::FindDirectories(sSave, aNames);
        String sNewest;
        FileUtils::FileTime oNewest { };
        for (uint32_t i = 0; i < aNames.GetCount(); ++i)
        {
            String sFolder = sSave;
            sFolder += "/";
            sFolder += aNames[i];
            FileUtils::FileTime oTime { };
            if (!FileUtils::JoinConfined(sFolder, sFile, sPath)) continue;
            sLast = sPath;
            if (!FileUtils::GetFileLastWriteTime(sPath, oTime)) continue;
            // The test for an empty sNewest lets the first file found win without comparing it
            // with the zeroed time. Of two files with equal times the one found first is kept.
            if (sNewest.IsEmpty() || FileUtils::CompareFileTime(oTime, oNewest) > 0) { sNewest = sPath; oNewest = oTime; }
        }
        if (!sNewest.IsEmpty())
        {
            sLast = sNewest;
            bRead = FileUtils::LoadFileBuffer(FileUtils::kPool2, sNewest, oFile);
        }
    }

    if (!bRead)
    {
        Log::WarningF(kLogNetwork, "Failed to load local player environment %s.", sLast.GetSafeBuffer());
        return false;
    }
    return ReadLocalPlayerEnvironmentFile(sLast, oFile);
}

bool ClientEnvironment::ReadLocalPlayerEnvironmentFile( const String &sPath, const Buffer &oFile )
{
    const uint8_t *p = oFile.GetData();
    const uint32_t n = oFile.GetDataSize();
    Buffer oPayload;
    uLongf iLength = 0;
    // The header takes 5 bytes: the kind at offset 0 and the little-endian payload size at 1 to 4.
    // The zlib stream starts at offset 5.
    bool bOk = n >= 5;
    if (bOk)
    {
        const uint32_t iSize = GetU32(p + 1);
        // On input iLength is the room uncompress may fill, on return the bytes it produced. A
        // stream that expands beyond this room makes it fail, and the file counts as corrupted.
        // The size limit is tested first in the chain below, so iSize + 2 cannot wrap when it is
        // used.
        iLength = uLongf(iSize) + 1;
        // One byte more than the size for the terminator an XML payload needs
        bOk = iSize <= kMostPayloadSize && oPayload.Reserve(iSize + 2) && oPayload.SetDataSize(iSize + 2)
           && ::uncompress(oPayload.GetData(), &iLength, p + 5, n - 5) == Z_OK;
    }
    if (!bOk)
    {
        Log::WarningF(kLogNetwork, "Corrupted local player environment %s.", sPath.GetSafeBuffer());
        return false;
    }
    // The table is cleared once the payload has been unpacked, not earlier. After a missing or
    // corrupted file it therefore still holds its former content, and callers have to go by the
    // result.
    oLoadedEnvironment.RemoveAll();
    // Kind 1 is an XML document; any other kind is read as binary records. The packer in this
    // class writes kind 2.
    if (p[0] == 1)
    {
        // iLength is at most iSize + 1 and the buffer holds iSize + 2 bytes, so the terminator
        // fits even when the output filled all its room.
        oPayload.GetData()[iLength] = 0;
        XMLObject oDocument;
        oDocument.CreateFromString(reinterpret_cast<const char *>(oPayload.GetData()));
        const XMLNode *pRoot = oDocument.GetDocument().RootElement();
        const XMLNode *pEnvironment = nullptr;
        if (pRoot)
        {
            pEnvironment = pRoot->GetChild("VE");
            if (pEnvironment == nullptr) pEnvironment = pRoot->GetChild("Environnement");
            // The environment element may also be the root itself. Children are tried first, under
            // the short name and then the long one.
            if (pEnvironment == nullptr && (pRoot->GetName() == String("VE") || pRoot->GetName() == String("Environnement"))) pEnvironment = pRoot;
        }
        for (uint32_t i = 0; pEnvironment && i < pEnvironment->GetChildCount(); ++i)
        {
            AIVariable v;
            const String sName = ReadEnvironmentVariable(v, pEnvironment->GetChild(i));
            SetIn(oLoadedEnvironment, sName, v);
        }
    }
    else
    {
        // The result is not used: records read before a cut stay in the table and the load still
        // counts as successful.
        ReadEnvironmentPayload(oPayload.GetData(), uint32_t(iLength), oLoadedEnvironment);
    }
    Log::MessageF(kLogNetwork, "Loaded local player environment %s.", sPath.GetSafeBuffer());
    return true;
}

bool ClientEnvironment::PackEnvironmentFile( const Buffer &oPayload, Buffer &oFile )
{
    const uint32_t n = oPayload.GetDataSize();
    // The margin exceeds zlib's worst case for data that does not compress. A payload of 10000
    // bytes gets 10000 + 10 + 32 = 10042, and the file buffer 5 more for the header.
    uLongf iCompressed = uLongf(n) + n / 1000 + 32;
    oFile.Empty(false);
    if (n > kMostPayloadSize
     || !oFile.Reserve(uint32_t(5 + iCompressed)) || !oFile.SetDataSize(uint32_t(5 + iCompressed))
     || ::compress2(oFile.GetData(5), &iCompressed, oPayload.GetData(), n, 9) != Z_OK)
        return false;
    uint8_t *p = oFile.GetData();
    p[0] = 2;
    p[1] = uint8_t(n); p[2] = uint8_t(n >> 8); p[3] = uint8_t(n >> 16); p[4] = uint8_t(n >> 24);
    // compress2 has replaced iCompressed with the real length, so this trims the unused margin off
    // the file.
    oFile.SetDataSize(uint32_t(5 + iCompressed));
    return true;
}

bool ClientEnvironment::WriteLocalPlayerEnvironmentFile( const String &sName, const Buffer &oPayload )
{
    String sPath;
    if (!SavesFolderPath(sName, ".zvs", sPath)) return false;
    // An empty payload is the request to remove the file. A serialised empty table does not come
    // here, since it still has its 4-byte count.
    if (oPayload.GetDataSize() == 0)
    {
        FileUtils::DeleteFile(sPath);
        return true;
    }
    Buffer oFile;
    if (!PackEnvironmentFile(oPayload, oFile))
    {
        Log::WarningF(kLogNetwork, "Failed to compress local player environment %s.", sPath.GetSafeBuffer());
        return false;
    }
    if (!WriteFileSafely(sPath, oFile))
    {
        Log::WarningF(kLogNetwork, "Failed to write local player environment %s.", sPath.GetSafeBuffer());
        return false;
    }
    Log::MessageF(kLogNetwork, "Wrote local player environment %s.", sPath.GetSafeBuffer());
    return true;
}

// ---------------------------------------------------------------------------------------------
// The game's callbacks

bool ClientEnvironment::SavePlayerEnvironment( GamePlayer *pPlayer, const String &sName, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr || pPlayer == nullptr) return false;
    if (e->pNetworkManager) e->pNetworkManager->BuildHostName();
    // On this path the result tells whether the request was issued, not whether the server stored
    // anything.
    if (const ServerInfos *pServer = e->GetEnvironmentServer(); pServer && !pServer->sHost.IsEmpty())
        return e->PostEnvironmentSave(*pServer, *pPlayer, sName, nullptr);
    Buffer oPayload;
    // With no variables the payload stays empty, which makes the write below delete the local
    // file.
    if (pPlayer->GetEnvironmentVariableCount() > 0 && !BuildEnvironmentPayload(pPlayer->GetEnvironment(), oPayload)) return false;
    return e->WriteLocalPlayerEnvironmentFile(sName, oPayload);
}

bool ClientEnvironment::LoadPlayerEnvironment( GamePlayer *pPlayer, const String &sName, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr || pPlayer == nullptr) return false;
    if (e->pNetworkManager) e->pNetworkManager->BuildHostName();
    // Cleared before the outcome is known: after a failed load the player has no old variables
    // left, and a server reply starts from an empty set.
    pPlayer->RemoveAllEnvironmentVariables();
    // An environment server entry without an address loads nothing
    if (const ServerInfos *pServer = e->GetEnvironmentServer())
        return pServer->sHost.IsEmpty() || e->PostEnvironmentLoad(*pServer, *pPlayer, sName, nullptr);
    const bool bOk = e->LoadLocalPlayerEnvironmentFile(sName);
    if (bOk)
    {
        pPlayer->SetEnvironmentName(sName);
        // An environment that loaded but holds nothing still gives the player one placeholder
        // variable.
        if (e->oLoadedEnvironment.GetCount() == 0) pPlayer->SetEnvironmentVariableA(String("__Dummy__"), AIVariable());
        for (uint32_t i = 0; i < e->oLoadedEnvironment.GetCount(); ++i)
        {
            const String &s = *e->oLoadedEnvironment.GetKeyAt(i);
            pPlayer->SetEnvironmentVariableA(s, *e->oLoadedEnvironment.GetAt(i));
            pPlayer->SetEnvironmentVariableStatus(s, GamePlayer::kVariableInStep);
        }
    }
    GamePlayer *pDefault = e->pGame ? e->pGame->GetDefaultPlayer() : nullptr;
    for (uint32_t i = 0; pDefault && i < pDefault->GetEnvironmentVariableCount(); ++i)
    {
        const String &s = pDefault->GetEnvironmentVariableNameAt(i);
        if (pPlayer->GetEnvironmentVariableA(s) && pDefault->GetEnvironmentVariableAt(i)->GetStatus() == GamePlayer::kVariableLoadRequested)
            pDefault->GetEnvironmentVariableAt(i)->SetStatus(GamePlayer::kVariableMissing);
    }
    return bOk;
}

bool ClientEnvironment::LoadPlayerEnvironmentVariable( GamePlayer *pPlayer, const String &sEnvironmentName, const String &sVariable, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr || pPlayer == nullptr) return false;
    if (e->pNetworkManager) e->pNetworkManager->BuildHostName();
    GamePlayer *pDefault = e->pGame ? e->pGame->GetDefaultPlayer() : nullptr;
    // Marks matching variables that the player already has. A name found only in the file gets no
    // request mark, yet is still set by the loop below.
    for (uint32_t i = 0; pDefault && i < pPlayer->GetEnvironmentVariableCount(); ++i)
    {
        const String &s = pPlayer->GetEnvironmentVariableNameAt(i);
        if (Matches(s, sVariable)) pDefault->SetEnvironmentVariableStatus(s, GamePlayer::kVariableLoadRequested);
    }
    if (const ServerInfos *pServer = e->GetEnvironmentServer(); pServer && !pServer->sHost.IsEmpty())
        return e->PostEnvironmentLoad(*pServer, *pPlayer, sEnvironmentName, &sVariable);
    const bool bOk = e->LoadLocalPlayerEnvironmentFile(sEnvironmentName);
    if (bOk)
    {
        pPlayer->SetEnvironmentName(sEnvironmentName);
        for (uint32_t i = 0; i < e->oLoadedEnvironment.GetCount(); ++i)
        {
            const String &s = *e->oLoadedEnvironment.GetKeyAt(i);
            // The whole file is loaded into the table, but only matching entries reach the player;
            // its other variables keep their values.
            if (!Matches(s, sVariable)) continue;
            pPlayer->SetEnvironmentVariableA(s, *e->oLoadedEnvironment.GetAt(i));
            pPlayer->SetEnvironmentVariableStatus(s, GamePlayer::kVariableInStep);
        }
    }
    // Settles requests the file did not answer. If the player is the default player, the request
    // is "score*" and the file holds score1 but not score2, score1 is in step by now and score2
    // becomes missing.
    for (uint32_t i = 0; pDefault && i < pPlayer->GetEnvironmentVariableCount(); ++i)
    {
        const String &s = pPlayer->GetEnvironmentVariableNameAt(i);
        if (!Matches(s, sVariable)) continue;
        const AIVariable *v = pDefault->GetEnvironmentVariableA(s);
        if (v && v->GetStatus() == GamePlayer::kVariableLoadRequested) pDefault->SetEnvironmentVariableStatus(s, GamePlayer::kVariableMissing);
    }
    return bOk;
}

bool ClientEnvironment::SavePlayerEnvironmentVariable( GamePlayer *pPlayer, const String &sEnvironmentName, const String &sVariable, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr || pPlayer == nullptr) return false;
    if (e->pNetworkManager) e->pNetworkManager->BuildHostName();
    for (uint32_t i = 0; i < pPlayer->GetEnvironmentVariableCount(); ++i)
        if (Matches(pPlayer->GetEnvironmentVariableNameAt(i), sVariable)) pPlayer->GetEnvironmentVariableAt(i)->SetStatus(GamePlayer::kVariableSaveRequested);
    if (const ServerInfos *pServer = e->GetEnvironmentServer(); pServer && !pServer->sHost.IsEmpty())
        return e->PostEnvironmentSave(*pServer, *pPlayer, sEnvironmentName, &sVariable);
    // Needed because a failed load leaves the table as it was; without it, variables of a
    // previously loaded environment would be written into this file.
    e->oLoadedEnvironment.RemoveAll();
    e->LoadLocalPlayerEnvironmentFile(sEnvironmentName);            // a missing or corrupted file: an empty table
    // Merges the matching variables into the stored ones. If the file has a=1 and b=2 and the
    // player a=5 and b=7, saving "a" writes a=5 and b=2.
    for (uint32_t i = 0; i < pPlayer->GetEnvironmentVariableCount(); ++i)
    {
        const String &s = pPlayer->GetEnvironmentVariableNameAt(i);
        if (!Matches(s, sVariable)) continue;
        SetIn(e->oLoadedEnvironment, s, *pPlayer->GetEnvironmentVariableAt(i));
        pPlayer->GetEnvironmentVariableAt(i)->SetStatus(GamePlayer::kVariableInStep);
    }
    Buffer oPayload;
    if (!BuildEnvironmentPayload(e->oLoadedEnvironment, oPayload)) return false;
    return e->WriteLocalPlayerEnvironmentFile(sEnvironmentName, oPayload);
}

bool ClientEnvironment::DeleteLocalPlayerEnvironment( GamePlayer *, const String &sName, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr) return false;
    // The data server keeps the environments: nothing local is deleted
    if (const ServerInfos *pServer = e->GetDataServer(); pServer && !pServer->sHost.IsEmpty()) return false;
    String sPath;
    // A refused name and a failed deletion give the same result, false.
    if (!e->SavesFolderPath(sName, ".zvs", sPath) || !FileUtils::DeleteFile(sPath)) return false;
    Log::MessageF(kLogNetwork, "Deleted local player environment %s.", sPath.GetSafeBuffer());
    return true;
}

bool ClientEnvironment::SavePlayerFile( GamePlayer *, const String &sFileName, const Buffer &oData, void *pEnvironment )
{
    ClientEnvironment *e = Self(pEnvironment);
    if (e == nullptr) return false;
    if (const ServerInfos *pServer = e->GetDataServer(); pServer && !pServer->sHost.IsEmpty())
    {
        // The upload does not pass through SavesFolderPath, so the name is checked here to hold
        // both destinations to the same rule.
        if (IsPlayerFileName(sFileName)) return e->UploadPlayerFile(*pServer, sFileName, oData);
        LogRefusedName(sFileName);
        return false;
    }
    String sPath;
    // The name is used without an added extension and the bytes are written as given, with neither
    // the header nor the compression of the environment files.
    if (!e->SavesFolderPath(sFileName, "", sPath) || !WriteFileSafely(sPath, oData)) return false;
    Log::MessageF(kLogNetwork, "Write local GamePlayerFile %s.", sPath.GetSafeBuffer());
    return true;
}

}} // namespace Corvane::ClientCore
