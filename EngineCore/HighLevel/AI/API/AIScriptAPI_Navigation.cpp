/*
 * Lets scripts steer objects over a scene's navigation mesh and query or switch the mesh's nodes.
 * Object operations go through the object's navigation controller, while node operations go
 * straight to the scene's mesh; target selection uses both, taking the cluster from the controller
 * and the candidate node from the mesh. SetNearestNode is the one operation that creates a
 * controller, so a script normally calls it first: until then setters have no effect and targets
 * are refused. Lua and native bindings only convert arguments and results, with an absent node
 * turned into nil at that border.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cfloat>

namespace Corvane { namespace EngineCore {

namespace {

// Gives the helpers and bindings a short way to the operations, whose names the bindings below
// repeat; the qualifier keeps a binding from calling itself.
typedef AIScriptAPI_Navigation N;

// The mesh of the scene and the node, when the index names one of its nodes
SceneNavigationManager *MeshWithNode( const Scene *p, uint32_t iNode )
{
    SceneNavigationManager *m = N::GetMesh(p);
    // The bound also rejects kNoNode, because 0xFFFFFFFF cannot be below a 32-bit count. Being
    // disabled does not matter here: a disabled node is still a node of the mesh.
    return (m && iNode < m->GetNodeCount()) ? m : nullptr;
}

// Needs a non-null object, which the callers check first. Global space includes the transforms of
// any parents, so attached objects give their real place in the scene.
Vector3 GlobalTranslation( const Object *p )    { return p->GetTransform().GetTranslation(Transform::kGlobalSpace); }

} // namespace

// Operations ---------------------------------------------------------------------------------------

NAVController *AIScriptAPI_Navigation::GetController( const Object *p )
{
    // Presence is asked before the controller is fetched, and nothing is created here. The getters
    // and plain setters can therefore be called on any object without giving it a controller.
    return (p && p->HasNAVController()) ? p->GetNAVController() : nullptr;
}

SceneNavigationManager *AIScriptAPI_Navigation::GetMesh( const Scene *p )
{
    return p ? p->GetNavigationManager() : nullptr;
}

// Accepts a node only if it exists in the mesh of the object's own scene. Since kNoNode fails that
// test, this call cannot be used to clear a target.
bool AIScriptAPI_Navigation::SetTargetNode( Object *p, uint32_t iNode )
{
    NAVController *c = GetController(p);
    // The controller test must stay first: it also covers a null p, which the second half
    // dereferences.
    if (c == nullptr || MeshWithNode(p->GetScene(), iNode) == nullptr) return false;
    return c->SetTargetNode(iNode);
}

// Picks among the nodes of the cluster the controller is in now, so a current node should have
// been set beforehand.
bool AIScriptAPI_Navigation::SetRandomTargetNode( Object *p )
{
    NAVController *c = GetController(p);
    // A null controller skips the mesh lookup, which keeps p->GetScene() from being reached with a
    // null p.
    const SceneNavigationManager *m = c ? GetMesh(p->GetScene()) : nullptr;
    if (m == nullptr) return false;
    const uint32_t iNode = m->FindRandomNodeInCluster(c->GetCurrentCluster());
    // Going through SetTargetNode repeats the index check and leaves the last word to the
    // controller, so true means that the target was accepted.
    return iNode != kNoNode && SetTargetNode(p, iNode);
}

// Only the position of pOther is used; the mesh and cluster are those of p. The chosen node is
// thus the nearest within p's cluster, which may be farther away than a node of another cluster.
bool AIScriptAPI_Navigation::SetNearestTargetNode( Object *p, const Object *pOther )
{
    NAVController *c = GetController(p);
    const SceneNavigationManager *m = (c && pOther) ? GetMesh(p->GetScene()) : nullptr;
    if (m == nullptr) return false;
    const uint32_t iNode = m->FindNearestNodeInCluster(GlobalTranslation(pOther), c->GetCurrentCluster());
    return iNode != kNoNode && SetTargetNode(p, iNode);
}

// Places the object on the mesh by setting its current node, whereas the two operations above set
// a target. A null pOther means leaving the mesh.
bool AIScriptAPI_Navigation::SetNearestNode( Object *p, const Object *pOther )
{
    if (p == nullptr) return false;
    if (pOther == nullptr)
    {
        // Clearing does not create a controller. An object without one has no node to clear, so
        // the result is true either way.
        if (NAVController *c = GetController(p)) c->SetCurrentNode(kNoNode);
        return true;
    }
    const SceneNavigationManager *m = GetMesh(p->GetScene());
    // Checked before the controller is created, so an object in a scene without a mesh is not
    // given one.
    if (m == nullptr) return false;
    // The controller is made before the search and kept when nothing is found
    if (!p->HasNAVController() && !p->CreateNAVController()) return false;
    // Fetched again because the controller may have been created just above.
    NAVController *c = GetController(p);
    if (c == nullptr) return false;
    const Vector3 v = GlobalTranslation(pOther);
    // The lookup table is tried first, and a miss here ends the search with false.
    uint32_t iNode = m->FindNearestNodeUsingLookupTable(v);
    if (iNode == kNoNode) return false;
    // The exhaustive search runs only when the table's node is disabled. If the table gives node
    // 12 and it is disabled, the node found by this second search replaces it; if it is enabled,
    // 12 is used directly.
    if (m->IsNodeDisabledAt(iNode)) iNode = m->FindNearestNodeUsingBruteForce(v);
    if (iNode == kNoNode) return false;
    c->SetCurrentNode(iNode);
    return true;
}

void AIScriptAPI_Navigation::SetAcceleration( Object *p, float f )  { if (NAVController *c = GetController(p)) c->SetAcceleration(f); }
// Negative limits become 0, so -3 is stored as 0. The comparison is written so that NaN, for which
// it is false, also ends as 0.
void AIScriptAPI_Navigation::SetSpeedLimit( Object *p, float f )    { if (NAVController *c = GetController(p)) c->SetSpeedLimit(f > 0.0f ? f : 0.0f); }
void AIScriptAPI_Navigation::SetHeightOffset( Object *p, float f )  { if (NAVController *c = GetController(p)) c->SetYOffset(f); }
void AIScriptAPI_Navigation::SetWaitTimeout( Object *p, float f )   { if (NAVController *c = GetController(p)) c->SetMaxWaitTime(f); }
void AIScriptAPI_Navigation::SetPathMaxLength( Object *p, float f ) { if (NAVController *c = GetController(p)) c->SetPathMaxLength(f); }

float AIScriptAPI_Navigation::GetAcceleration( const Object *p )    { const NAVController *c = GetController(p); return c ? c->GetAcceleration() : 0.0f; }
float AIScriptAPI_Navigation::GetSpeedLimit( const Object *p )      { const NAVController *c = GetController(p); return c ? c->GetSpeedLimit() : 0.0f; }
float AIScriptAPI_Navigation::GetHeightOffset( const Object *p )    { const NAVController *c = GetController(p); return c ? c->GetYOffset() : 0.0f; }
float AIScriptAPI_Navigation::GetWaitTimeout( const Object *p )     { const NAVController *c = GetController(p); return c ? c->GetMaxWaitTime() : 0.0f; }
// Without a controller the answer is the largest float and not 0, which would read as a limit that
// allows no path at all.
float AIScriptAPI_Navigation::GetPathMaxLength( const Object *p )   { const NAVController *c = GetController(p); return c ? c->GetPathMaxLength() : FLT_MAX; }
// Both node getters use kNoNode for a missing controller as well as for whatever the controller
// reports as no node; the bindings turn it into nil.
uint32_t AIScriptAPI_Navigation::GetNode( const Object *p )         { const NAVController *c = GetController(p); return c ? c->GetCurrentNode() : kNoNode; }
uint32_t AIScriptAPI_Navigation::GetTargetNode( const Object *p )   { const NAVController *c = GetController(p); return c ? c->GetTargetNode() : kNoNode; }
// A distance of 0 also results from a missing controller, so it does not prove arrival by itself;
// GetTargetNode shows whether there is a target.
float AIScriptAPI_Navigation::GetTargetNodeDistance( const Object *p ) { const NAVController *c = GetController(p); return c ? c->GetTargetNodeDistance() : 0.0f; }
float AIScriptAPI_Navigation::GetSpeed( const Object *p )           { const NAVController *c = GetController(p); return c ? c->GetCurrentSpeed() : 0.0f; }
Vector3 AIScriptAPI_Navigation::GetVelocity( const Object *p )      { const NAVController *c = GetController(p); return c ? c->GetCurrentVelocity() : Vector3(0.0f, 0.0f, 0.0f); }
uint32_t AIScriptAPI_Navigation::GetPathNodeCount( const Object *p ) { const NAVController *c = GetController(p); return c ? c->GetCurrentPathNodeCount() : 0u; }

// Valid positions run from 0 to GetPathNodeCount - 1. The path belongs to the controller and may
// change between two calls, so the bound is tested on each one.
uint32_t AIScriptAPI_Navigation::GetPathNodeAt( const Object *p, uint32_t i )
{
    const NAVController *c = GetController(p);
    return (c && i < c->GetCurrentPathNodeCount()) ? c->GetCurrentPathNodeAt(i) : kNoNode;
}

void AIScriptAPI_Navigation::EnableNodesInBox( Scene *p, const Vector3 &a, const Vector3 &b, bool bEnable )
{
    SceneNavigationManager *m = GetMesh(p);
    if (m == nullptr) return;
    // The corners may come in any order, because each axis is sorted separately. From (5, 0, 2)
    // and (1, 3, -4) the box runs from (1, 0, -4) to (5, 3, 2).
    const Vector3 vMin(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3 vMax(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    m->EnableNodesInBox(Box(vMin, vMax), bEnable);
}

void AIScriptAPI_Navigation::EnableNode( Scene *p, uint32_t iNode, bool bEnable )
{
    // The mesh stores a disabled flag while scripts speak of enabling, hence the negation. An
    // index outside the mesh is ignored.
    if (SceneNavigationManager *m = MeshWithNode(p, iNode)) m->SetNodeDisabledAt(iNode, !bEnable);
}

bool AIScriptAPI_Navigation::GetNodeTranslation( const Scene *p, uint32_t iNode, Vector3 &v )
{
    const SceneNavigationManager *m = MeshWithNode(p, iNode);
    // Written only when the node exists; on false v keeps the caller's value, so the result must
    // be tested before v is used.
    if (m) v = m->GetNodePositionAt(iNode);
    return m != nullptr;
}

bool AIScriptAPI_Navigation::IsNodeOnBorder( const Scene *p, uint32_t iNode ) { const SceneNavigationManager *m = MeshWithNode(p, iNode); return m && m->IsNodeOnBorderAt(iNode); }
// False covers both a disabled node and one that does not exist, so it is not the plain opposite
// of the mesh's disabled flag.
bool AIScriptAPI_Navigation::IsNodeEnabled( const Scene *p, uint32_t iNode )  { const SceneNavigationManager *m = MeshWithNode(p, iNode); return m && !m->IsNodeDisabledAt(iNode); }
bool AIScriptAPI_Navigation::IsNodeInUse( const Scene *p, uint32_t iNode )    { const SceneNavigationManager *m = MeshWithNode(p, iNode); return m && m->IsNodeInUseAt(iNode); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;

// Null is handed on without an error, and the operations deal with it. The cast is tied to the
// handle kind requested, so the two must match.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
Scene *SceneAt( lua_State *L, int i )       { return static_cast<Scene *>(ReadHandle(L, i, AIStack::kHandleScene)); }
// Takes three consecutive arguments starting at i. Each is read by its position, so the order in
// which the compiler evaluates them does not matter.
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }

// One value is pushed in both cases, so the fixed count of 1 is right for nil too.
int PushNode( lua_State *L, uint32_t iNode )
{
    if (iNode == N::kNoNode) PushNil(L); else PushUnsigned(L, iNode);
    return 1;
}

int PushVector( lua_State *L, const Vector3 &v )
{
    // The push order is the order in which a script receives the values: x, then y, then z.
    PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z);
    return 3;
}

int SetTargetNode( lua_State *L )           { PushBoolean(L, N::SetTargetNode(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetAcceleration( lua_State *L )         { N::SetAcceleration(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetAcceleration( lua_State *L )         { PushNumber(L, N::GetAcceleration(ObjectAt(L, 1))); return 1; }
int SetSpeedLimit( lua_State *L )           { N::SetSpeedLimit(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetSpeedLimit( lua_State *L )           { PushNumber(L, N::GetSpeedLimit(ObjectAt(L, 1))); return 1; }
int SetHeightOffset( lua_State *L )         { N::SetHeightOffset(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetHeightOffset( lua_State *L )         { PushNumber(L, N::GetHeightOffset(ObjectAt(L, 1))); return 1; }
int SetWaitTimeout( lua_State *L )          { N::SetWaitTimeout(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetWaitTimeout( lua_State *L )          { PushNumber(L, N::GetWaitTimeout(ObjectAt(L, 1))); return 1; }
int GetNode( lua_State *L )                 { return PushNode(L, N::GetNode(ObjectAt(L, 1))); }
int GetTargetNode( lua_State *L )           { return PushNode(L, N::GetTargetNode(ObjectAt(L, 1))); }
int GetTargetNodeDistance( lua_State *L )   { PushNumber(L, N::GetTargetNodeDistance(ObjectAt(L, 1))); return 1; }
int GetSpeed( lua_State *L )                { PushNumber(L, N::GetSpeed(ObjectAt(L, 1))); return 1; }
int GetVelocity( lua_State *L )             { return PushVector(L, N::GetVelocity(ObjectAt(L, 1))); }
int SetRandomTargetNode( lua_State *L )     { PushBoolean(L, N::SetRandomTargetNode(ObjectAt(L, 1))); return 1; }
int SetNearestTargetNode( lua_State *L )    { PushBoolean(L, N::SetNearestTargetNode(ObjectAt(L, 1), ObjectAt(L, 2))); return 1; }
// A null second object is meaningful here: it clears the current node and yields true, whereas
// SetNearestTargetNode above answers false to it.
int SetNearestNode( lua_State *L )          { PushBoolean(L, N::SetNearestNode(ObjectAt(L, 1), ObjectAt(L, 2))); return 1; }
int SetPathMaxLength( lua_State *L )        { N::SetPathMaxLength(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetPathMaxLength( lua_State *L )        { PushNumber(L, N::GetPathMaxLength(ObjectAt(L, 1))); return 1; }
int GetPathNodeCount( lua_State *L )        { PushUnsigned(L, N::GetPathNodeCount(ObjectAt(L, 1))); return 1; }
int GetPathNodeAt( lua_State *L )           { return PushNode(L, N::GetPathNodeAt(ObjectAt(L, 1), ReadIndex(L, 2))); }
// The corners are spread over single numbers: the scene is at 1, the first corner at 2 to 4, the
// second at 5 to 7 and the flag at 8.
int EnableNodesInBox( lua_State *L )        { N::EnableNodesInBox(SceneAt(L, 1), VectorAt(L, 2), VectorAt(L, 5), ReadBoolean(L, 8)); return 0; }
int EnableNode( lua_State *L )              { N::EnableNode(SceneAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int IsNodeOnBorder( lua_State *L )          { PushBoolean(L, N::IsNodeOnBorder(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int IsNodeEnabled( lua_State *L )           { PushBoolean(L, N::IsNodeEnabled(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int IsNodeInUse( lua_State *L )             { PushBoolean(L, N::IsNodeInUse(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }

int GetNodeTranslation( lua_State *L )
{
    Vector3 v(0.0f, 0.0f, 0.0f);
    if (N::GetNodeTranslation(SceneAt(L, 1), ReadIndex(L, 2), v)) return PushVector(L, v);
    // Three nils keep the number of results the same as on success, so a script can assign to
    // three variables and test the first.
    PushNil(L); PushNil(L); PushNil(L);
    return 3;
}

} // namespace

// Native binding: nodes are numbers in and out, no node (0xFFFFFFFF) giving nil -----------------

namespace {

// The position is a parameter because the two nearest-node callbacks take a second object, at
// position 1.
Object *NObject( const NativeArgs &a, uint32_t k )  { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
Scene *NScene( const NativeArgs &a )                { return static_cast<Scene *>(a.ReadHandle(0, AIStack::kHandleScene)); }
Vector3 NVector( const NativeArgs &a, uint32_t k )  { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// Counterpart of PushNode for the native side; both must treat kNoNode alike so that scripts see
// the same nil through either binding.
void NPushNode( NativeResults &r, uint32_t iNode )  { if (iNode == N::kNoNode) r.PushNil(); else r.PushUnsigned(iNode); }
void NPushVector( NativeResults &r, const Vector3 &v ) { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }

// The body is whatever follows Name and may hold whole statements, as GetNodeTranslation does with
// its local vector and its two branches.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Positions are one lower than in the Lua bindings. EnableNodesInBox, for example, reads the scene
// at 0, the corners from 1 and 4, and the flag at 7.
VELMO_NATIVE(SetTargetNode,         R.PushBoolean(N::SetTargetNode(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetAcceleration,       N::SetAcceleration(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetAcceleration,       R.PushNumber(N::GetAcceleration(NObject(A, 0))))
VELMO_NATIVE(SetSpeedLimit,         N::SetSpeedLimit(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetSpeedLimit,         R.PushNumber(N::GetSpeedLimit(NObject(A, 0))))
VELMO_NATIVE(SetHeightOffset,       N::SetHeightOffset(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetHeightOffset,       R.PushNumber(N::GetHeightOffset(NObject(A, 0))))
VELMO_NATIVE(SetWaitTimeout,        N::SetWaitTimeout(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetWaitTimeout,        R.PushNumber(N::GetWaitTimeout(NObject(A, 0))))
VELMO_NATIVE(GetNode,               NPushNode(R, N::GetNode(NObject(A, 0))))
VELMO_NATIVE(GetTargetNode,         NPushNode(R, N::GetTargetNode(NObject(A, 0))))
VELMO_NATIVE(GetTargetNodeDistance, R.PushNumber(N::GetTargetNodeDistance(NObject(A, 0))))
VELMO_NATIVE(GetSpeed,              R.PushNumber(N::GetSpeed(NObject(A, 0))))
VELMO_NATIVE(GetVelocity,           NPushVector(R, N::GetVelocity(NObject(A, 0))))
VELMO_NATIVE(SetRandomTargetNode,   R.PushBoolean(N::SetRandomTargetNode(NObject(A, 0))))
VELMO_NATIVE(SetNearestTargetNode,  R.PushBoolean(N::SetNearestTargetNode(NObject(A, 0), NObject(A, 1))))
VELMO_NATIVE(SetNearestNode,        R.PushBoolean(N::SetNearestNode(NObject(A, 0), NObject(A, 1))))
VELMO_NATIVE(SetPathMaxLength,      N::SetPathMaxLength(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetPathMaxLength,      R.PushNumber(N::GetPathMaxLength(NObject(A, 0))))
VELMO_NATIVE(GetPathNodeCount,      R.PushUnsigned(N::GetPathNodeCount(NObject(A, 0))))
VELMO_NATIVE(GetPathNodeAt,         NPushNode(R, N::GetPathNodeAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(EnableNodesInBox,      N::EnableNodesInBox(NScene(A), NVector(A, 1), NVector(A, 4), A.ReadBoolean(7)))
VELMO_NATIVE(EnableNode,            N::EnableNode(NScene(A), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(IsNodeOnBorder,        R.PushBoolean(N::IsNodeOnBorder(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(IsNodeEnabled,         R.PushBoolean(N::IsNodeEnabled(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(IsNodeInUse,           R.PushBoolean(N::IsNodeInUse(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(GetNodeTranslation,
             Vector3 v(0.0f, 0.0f, 0.0f);
             if (N::GetNodeTranslation(NScene(A), A.ReadIndex(1), v)) NPushVector(R, v); else { R.PushNil(); R.PushNil(); R.PushNil(); })
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Sets the path for the include below and so must precede it. The include stays at the end of the
// file, where the Lua and native bindings are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
