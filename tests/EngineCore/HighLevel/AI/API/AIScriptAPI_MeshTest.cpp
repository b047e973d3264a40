// Package "mesh" through the Lua harness. The world holds the mesh "TwoSubsets" (support/ShapeFixtures.h:
// subset 0 eight vertices without indices, subset 1 four vertices with six 16-bit indices, format 1),
// the mesh "Other" of the same build, and objects (in order): 1 a shape showing "TwoSubsets", 2 a
// shape showing "Other", 3 a plain object.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXBufferBackEnd.h"
#include "support/ObjectScriptCase.h"
#include "support/ShapeFixtures.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Fixture for the tests of the script package. Prepare builds two meshes and three objects, the
// script cases and the TEST_F bodies change them through Lua, and Finish gives the mesh references
// back. The C++ tests reach the same meshes through pMesh and pOther, so what a script did can be
// checked on the engine side as well.
class MeshScriptCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // Builds the state every case starts from. The meshes come first because the shapes need
    // something to show, and the order of the Make calls fixes the object numbers: scripts use
    // them in __obj and the C++ tests in At. An object inserted between these calls would shift
    // the numbers after it.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Prepare(w);
        pMesh = ShapeFixtures::MakeTwoSubsetMesh(false);
        pOther = ShapeFixtures::MakeTwoSubsetMesh(false, "Other");
        // The shape takes a reference of its own, beside the one held in pMesh.
        // HandlesKeepTheirMeshForTheCall relies on this: the count drops by one once object 1
        // shows another mesh.
        ShapeFixtures::ShowMesh(oObjects.Make(Object::kTypeShape), pMesh);
        ShapeFixtures::ShowMesh(oObjects.Make(Object::kTypeShape), pOther);
        oObjects.Make(0);
        // Lua cuts a call to its first result unless the call stands last in a list. Wrapping a
        // getter in __join keeps its whole tuple as one text, so several vertices can be returned
        // or compared in one expression.
        lua_register(w.L(), "__join", Join);
    }
    // __join(...): its arguments printed as the harness prints results, in one text
    static int Join( lua_State *L )
    {
        // Takes the stack from 1 to the top, so nil arguments count too, trailing ones included.
        // An out-of-range position therefore gives "nil, nil, nil" and not a shorter text.
        const std::string s = VelmoTest::ScriptWorld::Canonical(L, 1, lua_gettop(L));
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    // Releases the references the fixture itself holds, after the base has finished. A test must
    // not release pMesh or pOther on its own, or the count would drop twice.
    void Finish( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Finish(w);
        if (pMesh) pMesh->Release();
        if (pOther) pOther->Release();
    }
    // Takes the same one-based number as __obj in the scripts: At(1) is the first object made.
    // Zero is not a valid argument, since i - 1 would wrap around.
    Object *At( size_t i ) const    { return oObjects.At(i - 1); }

    // Null until Prepare has run, which lets Finish skip a mesh that was not made.
    GFXMesh *pMesh = nullptr, *pOther = nullptr;
};

// Opening text of nearly every script, joined to the rest as adjacent literals; the trailing space
// keeps the next word apart. The mesh starts with subsets 0 and 1, so the first one added is 2.
// FOUR leaves its lock open for the case. MORPH puts base vertex i at (i, 0, 0) and target vertex
// i at (i + 3, 4, 0), a distance of 5. FOLD's c and s are the cosine and sine of 1 degree, so its
// face normals are (0, 0, 1) and (s, 0, -c), 179 degrees apart.
#define MESH "local M = mesh local m, o = M.getResourceHandle('TwoSubsets'), M.getResourceHandle('Other') "
// A new fourth-vertex subset 2 of m, locked for writing
#define FOUR MESH "M.addSubset(m) M.createSubsetVertexBuffer(m, 2, 4) M.lockSubsetVertexBuffer(m, 2, M.kLockModeWrite) "
// Subsets 2, 3 and 4 of m with positions: 2 edited (zeros), 3 the base (0..3 on x), 4 the target (10..13 on x, 4 on y)
#define MORPH MESH "for s = 2, 4 do M.addSubset(m) M.createSubsetVertexBuffer(m, s, 4) M.lockSubsetVertexBuffer(m, s, 2) end " \
    "for i = 0, 3 do M.setSubsetVertexPosition(m, 3, i, i, 0, 0) M.setSubsetVertexPosition(m, 4, i, i + 3, 4, 0) " \
    "M.setSubsetVertexNormal(m, 3, i, 0, 0, 1) M.setSubsetVertexNormal(m, 4, i, 0, 2, 1) end " \
    "for s = 2, 4 do M.unlockSubsetVertexBuffer(m, s) end " \
    "local function at(i) M.lockSubsetVertexBuffer(m, 2, 1) local x, y, z = M.getSubsetVertexPosition(m, 2, i) " \
    "local a, b, c = M.getSubsetVertexNormal(m, 2, i) M.unlockSubsetVertexBuffer(m, 2) return __join(x, y, z, a, b, c) end "
// Six vertices on subset 2 of m: two triangles sharing an edge, folded to 179 degrees between their faces
#define FOLD MESH "M.addSubset(m) M.createSubsetVertexBuffer(m, 2, 6) M.lockSubsetVertexBuffer(m, 2, 2) " \
    "local c, s = 0.99984770, 0.017452406 " \
    "for i, p in ipairs({ {0,0,0}, {1,0,0}, {0,1,0}, {0,0,0}, {0,1,0}, {c,0,s} }) do M.setSubsetVertexPosition(m, 2, i - 1, p[1], p[2], p[3]) end " \
    "M.unlockSubsetVertexBuffer(m, 2) " \
    "local function n0() M.lockSubsetVertexBuffer(m, 2, 1) local x, y, z = M.getSubsetVertexNormal(m, 2, 0) M.unlockSubsetVertexBuffer(m, 2) " \
    "return string.format('%.2f %.2f', math.abs(x), math.abs(z)) end "

// Numbers behind some expected texts. 70000 in a 16-bit index keeps 70000 - 65536 = 4464, and -1
// becomes 65535, or 4294967295 with 32 bits. Morphing vertex 1 by factor 0.5 goes halfway from (1,
// 0, 0) to (4, 4, 0), giving (2.5, 2, 0); moving vertex 2 by 2.5 of its 5 units gives (3.5, 2, 0).
// Values past either end stop at the base or the target. In the fold, 178.5 keeps the face normal
// (0, 0, 1), while 178.6 averages both faces to about (1, 0, 0.01).
const ScriptCase aCases[] = {
    // Subsets and buffers
    { "Counts", "", 0,
      MESH "return M.getSubsetCount(m), M.getSubsetVertexCount(m, 0), M.getSubsetVertexCount(m, 1), M.getSubsetIndexCount(m, 1, 0), "
           "M.getSubsetIndexCount(m, 0, 0), M.getSubsetLODCount(m, 0), M.getSubsetLODCount(m, 1), M.getSubsetIndexCount(m, 1, 1), "
           "M.getSubsetVertexCount(m, 2), M.getSubsetVertexCount(m, -1), M.getSubsetVertexCount(m, 1.9)",
      "2, 8, 4, 6, 0, 0, 1, 0, 0, 0, 4", "" },
    { "NeutralResultsOfUnresolvedHandles", "", 0,
      MESH "local want, k = __join(0, 0, 0, 0, false, false, false, nil, nil, nil), 0 "
           "for _, h in ipairs({ false, -1, 2^32, 0/0, __handle(2), __handle(15), '1', 7 }) do "
           "if __join(M.getSubsetCount(h), M.getSubsetVertexCount(h, 0), M.getSubsetIndexCount(h, 1, 0), M.getSubsetLODCount(h, 1), "
           "M.addSubset(h), M.createSubsetVertexBuffer(h, 0, 4), M.lockSubsetVertexBuffer(h, 0, 2), M.getSubsetIndexValue(h, 1, 0, 0), "
           "M.getSubsetVertexTexCoord(h, 0, 0, 0)) == want then k = k + 1 end end "
           "return k, M.getSubsetCount(), M.getResourceHandle('Nothing'), M.getResourceHandle(), M.getSubsetCount(m)",
      "8, 0, nil, nil, 2", "" },
    { "NewSubsetIsEmpty", "", 0,
      MESH "local a = M.addSubset(m) return a, M.getSubsetCount(m), M.getSubsetVertexCount(m, 2), M.getSubsetLODCount(m, 2), "
           "M.lockSubsetVertexBuffer(m, 2, 2), M.lockSubsetIndexBuffer(m, 2, 0, 2), M.isSubsetVertexBufferDynamic(m, 2)",
      "true, 3, 0, 0, false, false, false", "" },
    { "EmptyVertexBufferRefusesItsLock", "", 0,
      MESH "M.addSubset(m) return M.createSubsetVertexBuffer(m, 2, 0), M.lockSubsetVertexBuffer(m, 2, 2), M.getSubsetVertexCount(m, 2)",
      "true, false, 0", "warning 1 Locking an empty vertex buffer" },
    { "RemoveSubsetShiftsTheRest", "", 0,
      MESH "M.removeSubset(m, 2) M.removeSubset(m, -1) local n = M.getSubsetCount(m) M.removeSubset(m, 0) "
           "return n, M.getSubsetCount(m), M.getSubsetVertexCount(m, 0), M.getSubsetIndexCount(m, 0, 0)",
      "2, 1, 4, 6", "" },
    { "HostileSizesAreRefused", "", 0,
      MESH "return M.createSubsetVertexBuffer(m, 0, 2^20 + 1), M.createSubsetVertexBuffer(m, 0, -1), M.createSubsetIndexBuffer(m, 0, 0, 2^24 + 2, true), "
           "M.createSubsetIndexBuffer(m, 0, 0, -1), M.getSubsetVertexCount(m, 0), M.getSubsetLODCount(m, 0)",
      "false, false, false, false, 8, 0", "" },
    { "VertexBufferReplacedAndDestroyed", "", 0,
      MESH "local a = M.createSubsetVertexBuffer(m, 1, 3) local n = M.getSubsetVertexCount(m, 1) M.destroySubsetVertexBuffer(m, 1) "
           "M.destroySubsetVertexBuffer(m, 1) return a, n, M.getSubsetVertexCount(m, 1), M.lockSubsetVertexBuffer(m, 1, 3), "
           "M.createSubsetVertexBuffer(m, 2, 3)",
      "true, 3, 0, false, false", "" },
    // Vertex values
    { "PositionsNormalsTexCoordsReadBack", "", 0,
      FOUR "M.setSubsetVertexPosition(m, 2, 3, 1.5, -2, 3) M.setSubsetVertexNormal(m, 2, 3, 0, 2, 0) M.setSubsetVertexTexCoord(m, 2, 3, 0, 0.25, 0.75) "
           "M.setSubsetVertexTexCoord(m, 2, 1, 256, 5, 6) "
           "return __join(M.getSubsetVertexPosition(m, 2, 3)), __join(M.getSubsetVertexNormal(m, 2, 3)), __join(M.getSubsetVertexTexCoord(m, 2, 3, 0)), "
           "__join(M.getSubsetVertexTexCoord(m, 2, 1, 0)), __join(M.getSubsetVertexPosition(m, 2, 0))",
      "\"1.5, -2, 3\", \"0, 2, 0\", \"0.25, 0.75\", \"5, 6\", \"0, 0, 0\"", "" },
    { "VertexAccessOutsideItsBoundsReadsNils", "", 0,
      FOUR "M.setSubsetVertexPosition(m, 2, 4, 9, 9, 9) M.setSubsetVertexTexCoord(m, 2, 0, 1, 9, 9) M.setSubsetVertexTexCoord(m, 2, 0, 3, 9, 9) "
           "return __join(M.getSubsetVertexPosition(m, 2, 4)), __join(M.getSubsetVertexPosition(m, 2, -1)), __join(M.getSubsetVertexTexCoord(m, 2, 0, 1)), "
           "__join(M.getSubsetVertexTexCoord(m, 2, 0, 3)), __join(M.getSubsetVertexTexCoord(m, 2, 0, 2)), __join(M.getSubsetVertexNormal(m, 3, 0)), "
           "__join(M.getSubsetVertexTexCoord(m, 2, 0, 0))",
      "\"nil, nil, nil\", \"nil, nil, nil\", \"nil, nil\", \"nil, nil\", \"nil, nil\", \"nil, nil, nil\", \"0, 0\"", "" },
    { "UnlockedVertexBufferIsOutOfReach", "", 0,
      FOUR "M.setSubsetVertexPosition(m, 2, 0, 1, 2, 3) M.unlockSubsetVertexBuffer(m, 2) M.setSubsetVertexPosition(m, 2, 0, 7, 7, 7) "
           "local u = __join(M.getSubsetVertexPosition(m, 2, 0)) M.lockSubsetVertexBuffer(m, 2, M.kLockModeRead) "
           "return u, __join(M.getSubsetVertexPosition(m, 2, 0)), __join(M.getSubsetVertexNormal(m, 1, 0))",
      "\"nil, nil, nil\", \"1, 2, 3\", \"nil, nil, nil\"", "" },
    // Index buffers and levels of detail
    { "LevelsOfDetail", "", 0,
      MESH "M.addSubset(m) M.createSubsetVertexBuffer(m, 2, 4) "
           "local a, b = M.createSubsetIndexBuffer(m, 2, 1, 3), M.createSubsetIndexBuffer(m, 2, 0, 6) "
           "local c, d = M.createSubsetIndexBuffer(m, 2, 1, 3), M.getSubsetLODCount(m, 2) "
           "local e, f = M.createSubsetIndexBuffer(m, 2, 3, 3), M.createSubsetIndexBuffer(m, 2, 2, 2) "
           "local g = M.createSubsetIndexBuffer(m, 2, 1, 9) "
           "return a, b, c, d, e, f, M.getSubsetLODCount(m, 2), M.getSubsetIndexCount(m, 2, 0), M.getSubsetIndexCount(m, 2, 1), "
           "M.getSubsetIndexCount(m, 2, 2), g, M.getSubsetIndexCount(m, 2, 3)",
      "false, true, true, 2, false, true, 3, 6, 9, 2, true, 0", "" },
    { "DestroyedLevelKeepsItsEntry", "", 0,
      MESH "M.createSubsetIndexBuffer(m, 1, 1, 3) M.createSubsetIndexBuffer(m, 1, 2, 3) M.destroySubsetIndexBuffer(m, 1, 1) "
           "local n, c, l = M.getSubsetLODCount(m, 1), M.getSubsetIndexCount(m, 1, 1), M.lockSubsetIndexBuffer(m, 1, 1, 2) "
           "M.destroySubsetIndexBuffer(m, 1, 3) M.destroySubsetIndexBuffer(m, 1, 0) "
           "return n, c, l, M.getSubsetLODCount(m, 1), M.getSubsetIndexCount(m, 1, 2), M.getSubsetIndexCount(m, 1, 0)",
      "3, 0, false, 0, 3, 0", "" },
    { "IndexSizesAndValues", "", 0,
      MESH "M.addSubset(m) M.createSubsetIndexBuffer(m, 2, 0, 4) M.createSubsetIndexBuffer(m, 2, 1, 4, true) M.createSubsetIndexBuffer(m, 2, 2, 4, false) "
           "for l = 0, 2 do M.lockSubsetIndexBuffer(m, 2, l, M.kLockModeReadWrite) M.setSubsetIndexValue(m, 2, l, 3, 70000) "
           "M.setSubsetIndexValue(m, 2, l, 4, 5) M.setSubsetIndexValue(m, 2, l, 0, -1) end "
           "return M.getSubsetIndexValue(m, 2, 0, 3), M.getSubsetIndexValue(m, 2, 1, 3), M.getSubsetIndexValue(m, 2, 2, 3), "
           "M.getSubsetIndexValue(m, 2, 0, 4), M.getSubsetIndexValue(m, 2, 0, 0), M.getSubsetIndexValue(m, 2, 1, 0), "
           "M.getSubsetIndexValue(m, 2, 3, 0), M.getSubsetIndexValue(m, 2, 0, 1)",
      "4464, 70000, 4464, nil, 65535, 4.2949673e+09, nil, 0", "" },
    { "UnlockedIndexBufferReadsNil", "", 0,
      MESH "local v = M.getSubsetIndexValue(m, 1, 0, 1) M.setSubsetIndexValue(m, 1, 0, 1, 3) M.lockSubsetIndexBuffer(m, 1, 0, 1) "
           "return v, M.getSubsetIndexValue(m, 1, 0, 1), M.getSubsetIndexValue(m, 1, 0, 6), M.lockSubsetIndexBuffer(m, 1, 1, 1)",
      "nil, 1, nil, false", "" },
    { "DestroyAllIndexBuffers", "", 0,
      MESH "M.createSubsetIndexBuffer(m, 1, 1, 3) M.destroySubsetIndexBuffers(m, 1, false) "
           "local a, b, c = M.getSubsetLODCount(m, 1), M.getSubsetIndexCount(m, 1, 0), M.getSubsetVertexCount(m, 1) "
           "M.createSubsetIndexBuffer(m, 0, 0, 3) M.lockSubsetIndexBuffer(m, 0, 0, 2) for i = 0, 2 do M.setSubsetIndexValue(m, 0, 0, i, 2 - i) end "
           "M.unlockSubsetIndexBuffer(m, 0, 0) M.destroySubsetIndexBuffers(m, 0, true) "
           "return a, b, c, M.getSubsetLODCount(m, 0), M.getSubsetVertexCount(m, 0)",
      "0, 0, 4, 0, 3", "" },
    { "UsageSwitches", "", 0,
      MESH "M.setSubsetVertexBufferDynamic(m, 1, true) M.setSubsetIndexBufferDynamic(m, 1, 0, 1) local a, b = M.isSubsetVertexBufferDynamic(m, 1), M.isSubsetIndexBufferDynamic(m, 1, 0) "
           "M.setSubsetVertexBufferDynamic(m, 1, false) M.setSubsetIndexBufferDynamic(m, 1, 0, nil) "
           "return a, b, M.isSubsetVertexBufferDynamic(m, 1), M.isSubsetIndexBufferDynamic(m, 1, 0), M.isSubsetIndexBufferDynamic(m, 1, 1)",
      "true, true, false, false, false", "" },
    // Geometry
    { "NormalsSmoothBelow179AndAverageFrom179", "", 0,
      FOLD "M.computeSubsetVertexNormals(m, 2, 178.5) local a = n0() M.computeSubsetVertexNormals(m, 2, 178.6) local b = n0() "
           "M.computeSubsetVertexNormals(m, 2, 0) local c = n0() M.computeSubsetVertexNormals(m, 2, 0/0) return a, b, c, n0()",
      "\"0.00 1.00\", \"1.00 0.01\", \"0.00 1.00\", \"0.00 1.00\"", "" },
    { "MorphPositionsByFactor", "", 0,
      MORPH "local t = {} for _, f in ipairs({ -1, 0.5, 2 }) do M.morphSubsetVertexPositions(m, 2, m, 3, m, 4, f) t[#t + 1] = at(1) end return unpack(t)",
      "\"1, 0, 0, 0, 0, 0\", \"2.5, 2, 0, 0, 0, 0\", \"4, 4, 0, 0, 0, 0\"", "" },
    { "MorphPositionsByDistance", "", 0,
      MORPH "local t = {} for _, d in ipairs({ -1, 2.5, 100 }) do M.morphSubsetVertexPositionsAbsolute(m, 2, m, 3, m, 4, d) t[#t + 1] = at(2) end return unpack(t)",
      "\"2, 0, 0, 0, 0, 0\", \"3.5, 2, 0, 0, 0, 0\", \"5, 4, 0, 0, 0, 0\"", "" },
    { "MorphNormalsLeavesPositions", "", 0,
      MORPH "M.morphSubsetVertexNormals(m, 2, m, 3, m, 4, 0.5) local a = at(0) M.morphSubsetVertexNormals(m, 2, m, 3, m, 4, 2) "
            "M.morphSubsetVertexTangents(m, 2, m, 3, m, 4, 0.5) return a, at(0)",
      "\"0, 0, 0, 0, 1, 1\", \"0, 0, 0, 0, 2, 1\"", "" },
    { "MorphRefusesWhatDoesNotResolve", "", 0,
      MORPH "M.morphSubsetVertexPositions(m, 2, m, 5, m, 4, 1) M.morphSubsetVertexPositions(m, 2, nil, 3, m, 4, 1) "
            "M.morphSubsetVertexPositions(m, 2, m, 3, __handle(15), 4, 1) M.morphSubsetVertexPositions(m, 5, m, 3, m, 4, 1) return at(3)",
      "\"0, 0, 0, 0, 0, 0\"", "" },
    { "MorphEndsTheScriptsLock", "", 0,
      MORPH "M.lockSubsetVertexBuffer(m, 2, 2) M.morphSubsetVertexPositions(m, 2, m, 3, m, 4, 1) "
            "return __join(M.getSubsetVertexPosition(m, 2, 0)), at(0)",
      "\"nil, nil, nil\", \"3, 4, 0, 0, 0, 0\"", "" },
    { "LockModeZeroIsAccepted", "", 0,
      MESH "return M.lockSubsetVertexBuffer(m, 1, 0), M.lockSubsetVertexBuffer(m, 1, 2^32 + 1), M.lockSubsetIndexBuffer(m, 1, 0, 0), "
           "M.lockSubsetIndexBuffer(m, 1, 2, 3), M.lockSubsetIndexBuffer(m, 1, -1, 3), __join(M.getSubsetVertexPosition(m, 1, 2))",
      "true, true, true, false, false, \"1, 1, 0\"", "" },
    { "ConstantsAndHiddenAlias", "", 0,
      "return mesh.kLockModeRead, mesh.kLockModeWrite, mesh.kLockModeReadWrite, mesh.kLockReadWrite",
      "1, 2, 3, 3", "" },
};

// The cases remove subsets, replace buffers and leave locks open, yet each expects the untouched
// two-subset mesh at its start. They depend on Prepare building new meshes for every case and must
// not share one world.
VELMO_SCRIPT_CASES(MeshScriptCaseTest, Mesh, aCases)

// The bytes of the locked vertex after the setters: position, normal and texture pair of format 1
// at offsets 0, 12 and 24 of a 32-byte vertex, little-endian floats
TEST_F(MeshScriptCaseTest, SettersWriteTheFormatsOffsets)
{
    // Has to exist before the script runs: it records the uploads and keeps the copies that the
    // buffer calls below produce, and the checks further down read both.
    GFXBufferBackEnd oBackEnd;
    // Writes vertex 1 and not vertex 0, so a wrong stride shows up as well as a wrong offset
    // inside the vertex. The unlock belongs to the test, because it triggers the upload checked
    // below.
    EXPECT_EQ(w->Call(FOUR "M.setSubsetVertexPosition(m, 2, 1, 1, 2, 3) M.setSubsetVertexNormal(m, 2, 1, 4, 5, 6) "
                      "M.setSubsetVertexTexCoord(m, 2, 1, 0, 7, 8) M.unlockSubsetVertexBuffer(m, 2) return M.getSubsetVertexCount(m, 2)"), "4");
    // A borrowed pointer: GetVB adds no reference, as the count of 1 below confirms, so it must
    // not be released here.
    GFXVertexBuffer *v = pMesh->GetSubsetAt(2)->GetVB();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPNT);
    EXPECT_EQ(v->GetUsage(), GFXVertexBuffer::kUsageStatic);
    // Asserted and not merely expected, because the byte ranges below take the 32-byte stride for
    // granted.
    ASSERT_EQ(v->GetVertexSize(), 32u);
    EXPECT_EQ(v->GetRefCount(), 1u);                                // the subset's only
    // In memory order: 1 to 3 the position, 4 to 6 the normal, 7 and 8 the texture pair. Eight
    // different values make any swapped field visible.
    const float aWanted[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<uint8_t> aBytes(32);
    for (int i = 0; i < 8; ++i)
    {
        // Builds the expected bytes by shifting the bit pattern, lowest byte first, so they are
        // little-endian whatever the host's own order. For example 1.0f is 0x3F800000 and gives 00
        // 00 80 3F.
        uint32_t u;
        std::memcpy(&u, &aWanted[i], 4);
        for (int k = 0; k < 4; ++k) aBytes[size_t(i) * 4 + size_t(k)] = uint8_t(u >> (8 * k));
    }
    // Vertex 1 of the 32-byte layout covers bytes 32 to 63.
    EXPECT_EQ(std::vector<uint8_t>(v->GetSystemData() + 32, v->GetSystemData() + 64), aBytes);
    // The write lock's unlock uploaded the whole buffer
    ASSERT_FALSE(oBackEnd.aUpdates.empty());
    // Refers into the recorded list, so it is used only before the script calls below, which can
    // append to that list.
    const GFXBufferBackEnd::Update &u = oBackEnd.aUpdates.back();
    EXPECT_EQ(u.iOffset, 0u);
    // Four vertices of 32 bytes, although the script changed a single one.
    EXPECT_EQ(u.iSize, 128u);
    ASSERT_EQ(oBackEnd.oCopies.count(u.h), 1u);
    EXPECT_EQ(std::vector<uint8_t>(oBackEnd.oCopies.at(u.h).aBytes.begin() + 32, oBackEnd.oCopies.at(u.h).aBytes.begin() + 64), aBytes);
    // A read lock uploads nothing at its unlock; a lock of mode 0 does
    const size_t n = oBackEnd.aUpdates.size();
    // Every Call runs its own chunk, so MESH looks the mesh up by name again; subset 2 is still
    // there from the first call.
    w->Call(MESH "M.lockSubsetVertexBuffer(m, 2, 1) M.unlockSubsetVertexBuffer(m, 2)");
    EXPECT_EQ(oBackEnd.aUpdates.size(), n);
    w->Call(MESH "M.lockSubsetVertexBuffer(m, 2, 0) M.unlockSubsetVertexBuffer(m, 2)");
    EXPECT_EQ(oBackEnd.aUpdates.size(), n + 1);
}

// New levels get the screen size 1 / (k + 0.5); index buffers are static, held by the subset alone
TEST_F(MeshScriptCaseTest, LevelScreenSizesAndReferences)
{
    // Created in rising order, because a level is refused while the one before it is missing, as
    // the case LevelsOfDetail shows. Subset 0 starts without index buffers, so level 0 comes
    // first. The extra 1 in the last call asks for 32-bit indices.
    ASSERT_EQ(w->Call(MESH "return M.createSubsetIndexBuffer(m, 0, 0, 3), M.createSubsetIndexBuffer(m, 0, 1, 3), "
                      "M.createSubsetIndexBuffer(m, 0, 2, 3), M.createSubsetIndexBuffer(m, 0, 3, 3, 1)"), "true, true, true, true");
    const GFXMeshSubset *s = pMesh->GetSubsetAt(0);
    // Four index buffers but a count of 3: on the engine side the base level 0 is not counted,
    // whereas the script's getSubsetLODCount includes it.
    ASSERT_EQ(s->GetLODCount(), 3u);
    // Entry i belongs to level i + 1, so the k of the formula starts at 1 here: 1 / 1.5 = 2/3,
    // then 1 / 2.5 = 0.4, then 1 / 3.5.
    EXPECT_FLOAT_EQ(s->GetLODScreenSize(0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(s->GetLODScreenSize(1), 0.4f);
    EXPECT_FLOAT_EQ(s->GetLODScreenSize(2), 1.0f / 3.5f);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s->GetIB(i)->GetRefCount(), 1u) << i;
        EXPECT_EQ(s->GetIB(i)->GetUsage(), GFXIndexBuffer::kUsageStatic) << i;
        // Level 3 alone was created with the 32-bit flag, hence four bytes against two for the
        // others.
        EXPECT_EQ(s->GetIB(i)->GetIndexSize(), i == 3 ? 4u : 2u) << i;
    }
    // Replacing level 2 keeps its screen size; destroying level 1 zeroes its entry
    w->Call(MESH "M.createSubsetIndexBuffer(m, 0, 2, 5) M.destroySubsetIndexBuffer(m, 0, 1)");
    EXPECT_EQ(s->GetIB(2)->GetIndexCount(), 5u);
    // Entry 1 is level 2, whose buffer was just replaced.
    EXPECT_FLOAT_EQ(s->GetLODScreenSize(1), 0.4f);
    EXPECT_EQ(s->GetIB(1), nullptr);
    // Entry 0 is level 1, the destroyed one. The levels behind it do not move up, so level 2 is
    // still found at index 2.
    EXPECT_EQ(s->GetLODScreenSize(0), 0.0f);
}

// A bounding-volume change marks the shapes showing the mesh, and their parents, stale
TEST_F(MeshScriptCaseTest, BoundingVolumeChangesMarkShapesStale)
{
    // Outside every local user's scene nothing is marked
    for (size_t i : { 1, 2 }) At(i)->UpdateBoundingVolumes();
    // Both meshes are updated, yet neither shape goes stale: the shapes are found through the
    // scenes of the local users, and no user has one yet.
    w->Call(MESH "M.updateBoundingVolumes(o) M.updateBoundingVolumes(m)");
    EXPECT_TRUE(At(1)->AreBoundingVolumesUpToDate());
    EXPECT_TRUE(At(2)->AreBoundingVolumesUpToDate());
    w->pUser->SetScene(w->pScene);
    w->pSecondUser->SetScene(w->pScene);                            // one scene walked once per user
    // Starts again from a known state. The assertion makes sure that a stale flag seen later comes
    // from the script call and was not left over.
    for (size_t i : { 1, 2 }) { At(i)->UpdateBoundingVolumes(); ASSERT_TRUE(At(i)->AreBoundingVolumesUpToDate()) << i; }
    // Only object 2 shows this mesh, so object 1 has to stay up to date.
    w->Call(MESH "M.updateBoundingVolumes(o)");
    EXPECT_TRUE(At(1)->AreBoundingVolumesUpToDate());
    EXPECT_FALSE(At(2)->AreBoundingVolumesUpToDate());
    // Brings object 2 up to date again; otherwise the check after the next call could not tell
    // whether that call had marked it too.
    At(2)->UpdateBoundingVolumes();
    // The six numbers are the minimum corner followed by the maximum corner. Setting a box by hand
    // marks the shapes just as a recomputation does.
    w->Call(MESH "M.setSubsetBoundingBox(m, 1, -1, -2, -3, 4, 5, 6)");
    EXPECT_FALSE(At(1)->AreBoundingVolumesUpToDate());
    EXPECT_TRUE(At(2)->AreBoundingVolumesUpToDate());
    const Box &b = pMesh->GetSubsetAt(1)->GetBoundingBox();
    EXPECT_TRUE(b.min == Vector3(-1, -2, -3));
    EXPECT_TRUE(b.max == Vector3(4, 5, 6));
    // updateBoundingVolumes recomputes the boxes from the vertices
    At(1)->UpdateBoundingVolumes();
    // Discards the box set by hand: its maximum goes from (4, 5, 6) back to (1, 1, 0), the extent
    // of the subset's own vertices.
    w->Call(MESH "M.updateBoundingVolumes(m)");
    EXPECT_FALSE(At(1)->AreBoundingVolumesUpToDate());
    EXPECT_TRUE(pMesh->GetSubsetAt(1)->GetBoundingBox().max == Vector3(1, 1, 0));
    // Undoes the two SetScene calls, so that neither user still points to the scene when the
    // fixture cleans up.
    w->pUser->SetScene(nullptr);
    w->pSecondUser->SetScene(nullptr);
}

// getResourceHandle adds no reference past the call; a handle keeps its mesh alive until the call
// ends, also when engine code releases the mesh's last other reference inside the call (ASan reads)
TEST_F(MeshScriptCaseTest, HandlesKeepTheirMeshForTheCall)
{
    // The counts already include the references of the fixture and of the shapes, so the checks
    // below compare with these starting values and not with fixed numbers.
    const uint32_t iStart = pMesh->GetRefCount(), iOther = pOther->GetRefCount();
    EXPECT_EQ(w->Call(MESH "return M.getSubsetCount(m)"), "2");
    EXPECT_EQ(pMesh->GetRefCount(), iStart);
    // Object 1 first shows the runtime mesh r, then setMesh makes it show "Other", which drops the
    // shape's reference to r. From there on the handle alone keeps r alive, and the script still
    // reads it and adds a buffer. Its 3 subsets are the two of the source mesh plus the added one.
    EXPECT_EQ(w->Call("local M = mesh local r = shape.createRuntimeMesh(__obj(1), true) M.addSubset(r) "
                      "shape.setMesh(__obj(1), mesh.getResourceHandle('Other')) "
                      "return M.getSubsetCount(r), M.getSubsetVertexCount(r, 1), M.createSubsetVertexBuffer(r, 2, 3), "
                      "M.getSubsetVertexCount(r, 2), shape.getMeshName(__obj(1))"),
              "3, 4, true, 3, \"Other\"");
    EXPECT_EQ(pMesh->GetRefCount(), iStart - 1);                     // no longer shown by object 1
    EXPECT_EQ(pOther->GetRefCount(), iOther + 1);                   // shown by object 1 now
}

} // namespace
