#pragma once
// The input encoding of NativeCallFuzz, shared by the target and its seed generator. An input is
// a list of calls: the slot as two bytes (little-endian, taken modulo the slot count), a scratch
// byte (non-zero low bits: the target's scratch buffer, else null), count and stride bytes for the
// raw-memory calls, then the arguments as the slot's kind reads them. A value is a code byte,
// taken modulo kCodeCount, and its payload bytes.

#include <cstdint>
#include <cstring>

namespace NativeCallInput {

constexpr int       kMaxCalls   = 48;                       // calls per input
constexpr unsigned  kMaxSize    = 4096;                     // longer inputs are not run
constexpr unsigned  kMaxKept    = 32;                       // results kept for later arguments
constexpr unsigned  kMaxFree    = 8;                        // arguments of a call of the free kind
constexpr unsigned  kMaxText    = 23;                       // letters of a text argument
constexpr unsigned  kHandleKinds = 17;

// Value codes and their payloads
enum Code : uint8_t
{
    kNil        = 0,
    kBoolean    = 1,        // true when the code byte has kTrueBit
    kBits       = 2,        // a float by its 4 bytes
    kSmall      = 3,        // a signed byte
    kHuge       = 4,        // one of the target's huge or odd numbers, by index
    kText       = 5,        // a length byte (modulo kMaxText + 1), then the letters
    kNullText   = 6,        // a string with a null text
    kLive       = 7,        // a handle on the world's live object of a kind (byte modulo kHandleKinds)
    kStale      = 8,        // a handle number of a byte
    kAddress    = 9,        // a 64-bit address of two 4-byte words
    kKept       = 10,       // a result kept from an earlier call of the input, by index
    kCodeCount  = 11,
};
constexpr uint8_t kTrueBit = 0x10;
constexpr uint8_t kTrue = kBoolean + 2 * kCodeCount;        // 0x17: a boolean code with kTrueBit
static_assert((kTrue & kTrueBit) != 0 && kTrue % kCodeCount == kBoolean);

// How a slot's arguments are made: freely, or within the plug-in's contract for raw memory
enum Raw { kFree, kCreateFile, kCopyFile, kVertexCopy, kTexCoordCopy, kColourCopy, kRelease, kPixels };

inline Raw KindOf( const char *pName )
{
    static const struct { const char *pName; Raw e; } kRaw[] = {
        { "cache.createFile", kCreateFile }, { "cache.copyFileContent", kCopyFile },
        { "mesh.setSubsetVertexPositions", kVertexCopy }, { "mesh.setSubsetVertexNormals", kVertexCopy },
        { "mesh.setSubsetVertexTexCoords", kTexCoordCopy }, { "shape.setMeshSubsetVertexColors", kColourCopy },
        { "object.releaseReference", kRelease }, { "pixelmap.setPixels", kPixels },
    };
    for (const auto &r : kRaw) if (std::strcmp(pName, r.pName) == 0) return r.e;
    return kFree;
}

// Never called: the process's own life and the log switch; normals and tangents compare vertices
// pairwise, which on the largest buffer a caller may make runs for hours by the caller's choice
inline bool Excluded( const char *pName )
{
    static const char *const kExcluded[] = { "application.quit", "application.restart", "log.enable",
                                             "mesh.computeSubsetVertexNormals", "mesh.computeSubsetVertexTangents" };
    for (const char *p : kExcluded) if (std::strcmp(pName, p) == 0) return true;
    return false;
}

// The slots one input called, folded into a number (0 for none); inputs add up, in any order
inline uint64_t Fold( uint64_t h, uint32_t iSlot )
{
    if (h == 0) h = 0xCBF29CE484222325ull;
    return (h ^ (iSlot + 1)) * 0x100000001B3ull;
}

} // namespace NativeCallInput
