// Writes the seeds of NativeCallFuzz into the folder given: short call lists by slot (two bytes
// each, then the argument bytes the target reads), one per package family the plug-in's cases
// cover: an object's transform read and changed, a reference taken and given back, a cache file
// made and copied back, a mesh subset's positions copied in, a hash table filled and read.
#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

typedef VLMX::AIEngineAPI A;
typedef std::vector<unsigned char> Bytes;

// A call: the slot, a scratch byte (non-zero: the scratch buffer), count and stride bytes
void Call( Bytes &b, uint32_t iSlot )       { b.push_back(uint8_t(iSlot)); b.push_back(uint8_t(iSlot >> 8)); b.push_back(1); b.push_back(4); b.push_back(32); }
void Count( Bytes &b, int n )               { b.push_back(uint8_t(n)); }
void Live( Bytes &b, uint8_t iKind )        { b.push_back(7); b.push_back(iKind); }
void Small( Bytes &b, int8_t i )            { b.push_back(3); b.push_back(uint8_t(i)); }
void Text( Bytes &b, const std::string &s ) { b.push_back(5); b.push_back(uint8_t(s.size())); b.insert(b.end(), s.begin(), s.end()); }
void Kept( Bytes &b, uint8_t i )            { b.push_back(10); b.push_back(i); }

constexpr uint8_t kObject = 2, kHashTable = 11, kMesh = 16;

} // namespace

int main( int argc, char **argv )
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: NativeCallSeeds <folder>\n");
        return 2;
    }
    const std::filesystem::path oFolder(argv[1]);
    std::filesystem::create_directories(oFolder);
    struct Seed { const char *pName; Bytes b; };
    std::vector<Seed> aSeeds;

    Bytes b;
    Call(b, A::kSlot_object_getTranslation); Count(b, 2); Live(b, kObject); Small(b, 0);
    Call(b, A::kSlot_object_setTranslation); Count(b, 6); Live(b, kObject); Small(b, 1); Small(b, 2); Small(b, 3); Small(b, 0); Small(b, 1);
    Call(b, A::kSlot_object_getTranslation); Count(b, 2); Live(b, kObject); Small(b, 1);
    aSeeds.push_back({ "object_translation", b });

    b.clear();
    Call(b, A::kSlot_object_getReference); Count(b, 1); Live(b, kObject);
    Call(b, A::kSlot_object_getHandleFromReference); Count(b, 1); Kept(b, 0);
    Call(b, A::kSlot_object_releaseReference); Kept(b, 0);
    aSeeds.push_back({ "object_reference", b });

    b.clear();
    Call(b, A::kSlot_cache_createFile); Text(b, "seed.bin"); b.insert(b.end(), { 16, 0, 0, 0 });
    Call(b, A::kSlot_cache_copyFileContent); Text(b, "seed.bin");
    Call(b, A::kSlot_cache_getFileStatus); Count(b, 1); Text(b, "seed.bin");
    aSeeds.push_back({ "cache_file", b });

    b.clear();
    Call(b, A::kSlot_mesh_addSubset); Count(b, 1); Live(b, kMesh);
    Call(b, A::kSlot_mesh_createSubsetVertexBuffer); Count(b, 3); Live(b, kMesh); Small(b, 0); Small(b, 64);
    Call(b, A::kSlot_mesh_setSubsetVertexPositions); Live(b, kMesh); Small(b, 0); Small(b, 0);
    Call(b, A::kSlot_mesh_getSubsetVertexPosition); Count(b, 3); Live(b, kMesh); Small(b, 0); Small(b, 3);
    aSeeds.push_back({ "mesh_positions", b });

    b.clear();
    Call(b, A::kSlot_hashtable_add); Count(b, 3); Live(b, kHashTable); Text(b, "k"); Small(b, 5);
    Call(b, A::kSlot_hashtable_get); Count(b, 2); Live(b, kHashTable); Text(b, "k");
    aSeeds.push_back({ "hashtable", b });

    for (const Seed &s : aSeeds)
    {
        std::ofstream oOut(oFolder / s.pName, std::ios::binary);
        oOut.write(reinterpret_cast<const char *>(s.b.data()), std::streamsize(s.b.size()));
        if (!oOut)
        {
            std::fprintf(stderr, "cannot write %s\n", s.pName);
            return 1;
        }
    }
    return 0;
}
