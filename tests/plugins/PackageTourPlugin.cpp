// A native plug-in that calls the engine through its own engine API object, built against the
// plug-in headers alone (nothing of the engine is linked or referenced: values are read by their
// documented layout and constants come from the kit's list). Script package "tour":
//   tour.run()   -> the case list: per engine package, state created, read and changed through
//                   handles that other callbacks gave; every result compared here; one log line
//                   per package and a summary line, which it also returns.
//   tour.sweep() -> every registered identifier called with hostile arguments (nils, handles of
//                   the wrong kind, stale handle numbers, raw 64-bit addresses, NaN, +-1e30, huge
//                   indexes); counts results above 32 and result slots written past the count.
// Handles kept from run() are checked to be missing in sweep(), which runs in a later handler.

#include "EngineCore/Vlmx/Plugin.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using VLMX::AIEngineAPI;
using V = VLMX::AIVariable;
// Sizes the result array of Out and bounds the count that CallSlot accepts from a callback, so the
// two cannot drift apart.
constexpr uint32_t kMax = VLMX::kMaxResultCount;

// The kit's constants as compile-time numbers: K::object::kGlobalSpace ...
namespace K {
// The three macros turn the kit's list into nested namespaces, so a constant is reached as
// K::package::name. Keeping them inside K keeps package names such as log, math or string apart
// from other names in scope.
#define VLMX_ENGINE_API_PACKAGE(package, Type) namespace package {
// Doubles, because N() takes a double and narrows it to the float that a number value holds.
#define VLMX_ENGINE_API_CONSTANT(name, value) constexpr double name = value;
#define VLMX_ENGINE_API_PACKAGE_END(package) }
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END
}

// Identifier, package and name of every function the kit lists, in slot order
struct Entry { uint32_t iID; const char *pPackage; const char *pName; };
// Sweep uses the position in this array as the slot number, to name a function and to choose its
// own handle. The order of the list therefore has to be the order of the slots.
const Entry kEntries[] = {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) { identifier, #package, #function },
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
};
// Catches a list that is longer or shorter than the slot table. It compares counts alone, so two
// swapped entries would still compile.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == AIEngineAPI::kSlotCount);

// Makes the base class usable as a concrete object: a registered callback is stored under its
// identifier. A slot that nothing was registered for stays null, which Sweep tests before it
// calls.
class EngineAPI : public AIEngineAPI
{
public:
    void RegisterCallback( uint32_t iIdentifier, VLMX::NativeCallback p ) override { StoreCallback(iIdentifier, p); }
};
// The one instance: TourPlugin hands it out and CallSlot calls through it. A second object would
// have a slot table of its own, without the callbacks registered here.
EngineAPI oAPI;

// ---------------------------------------------------------------------------------------------
// Values by layout: type byte at 0, payload at 8

uint64_t Bits( const V &v ) { uint64_t i = 0; std::memcpy(&i, reinterpret_cast<const unsigned char *>(&v) + 8, 8); return i; }
// A number's payload is a 4-byte float. Other types read as 0, so a caller that must tell a real 0
// from a nil has to test IsNumber() as well, as CheckNumber does.
float Num( const V &v ) { float f = 0.0f; if (v.IsNumber()) std::memcpy(&f, reinterpret_cast<const unsigned char *>(&v) + 8, 4); return f; }
// Follows the character pointer in the payload and copies the text, so the returned string no
// longer depends on the engine's memory. A value of another type and a null pointer both give an
// empty string.
std::string Text( const V &v ) { const char *p = v.IsString() ? static_cast<const char *>(static_cast<const void *>(reinterpret_cast<const char *>(Bits(v)))) : nullptr; return p ? p : ""; }
// Passes a native address in a handle value, for the calls that copy to or from a buffer. The
// buffer must stay alive for the whole call.
V Address( const void *p ) { V v; v.SetHandleValue(p); return v; }

// Renders a value for failure messages. The type stays visible: a string gets quotes, a handle
// shows its payload in hexadecimal, and an unknown type shows its number.
std::string Show( const V &v )
{
    char a[64];
    switch (v.GetType())
    {
        case V::eTypeNil:       return "nil";
        // Nine significant digits tell any two floats apart, so a near miss shows in the message:
        // 0.1f prints as 0.100000001.
        case V::eTypeNumber:    std::snprintf(a, sizeof(a), "%.9g", double(Num(v))); return a;
        // Does not go through the 64-byte buffer, so a long text is shown whole.
        case V::eTypeString:    return "\"" + Text(v) + "\"";
        case V::eTypeBoolean:   return v.GetBooleanValue() ? "true" : "false";
        case V::eTypeHandle:    std::snprintf(a, sizeof(a), "<h:%llx>", static_cast<unsigned long long>(Bits(v))); return a;
        default:                std::snprintf(a, sizeof(a), "<t:%u>", unsigned(v.GetType())); return a;
    }
}

// ---------------------------------------------------------------------------------------------
// Calls with a canary in every result slot

constexpr unsigned char kCanary = 0xA5;

// The results of one call, copied out of the engine's hands. Slots from n on hold the canary bytes
// and are not valid values, so reading goes through operator[] and Show(), which stop at n.
struct Out
{
    V       a[kMax];
    int     n = 0;
    bool    bOverrun = false;                               // more than 32 results, or a slot past the count written
    // Reading past the count gives nil, so a case can write C(...)[0] on a call that returned
    // nothing. The nil is static because a reference to it is returned.
    const V &operator[]( int i ) const { static const V oNil; return i < n ? a[i] : oNil; }
    // The :: is needed: inside the struct the plain name finds this member and hides the function
    // that prints a single value.
    std::string Show( ) const { std::string s; for (int i = 0; i < n; ++i) s += (i ? ", " : "") + ::Show(a[i]); return s; }
};

// Runs one callback and checks how it treats the result array. The slots are painted first, the
// callback fills some of them, and whatever lies past the returned count must still be painted.
// With a count of 2, the bytes of the other kMax - 2 slots are compared.
Out CallSlot( uint32_t iSlot, const V *pArgs, int n )
{
    Out o;
    // Writes over the constructed values as raw bytes, type byte included. A callback that stores
    // even a nil past its count is therefore noticed.
    std::memset(static_cast<void *>(o.a), kCanary, sizeof(o.a));
    o.n = oAPI.Call(iSlot, n, pArgs, o.a);
    // A count out of range cannot be used as an index, so this returns before the scan below.
    // Setting n to 0 makes later reads give nil instead of unpainted or missing slots.
    if (o.n < 0 || o.n > int(kMax)) { o.bOverrun = true; o.n = 0; return o; }
    // With a full count this points one past the array, and the length in the loop is then 0, so
    // nothing is read through it.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&o.a[o.n]);
    for (size_t i = 0, k = (kMax - uint32_t(o.n)) * sizeof(V); i < k; ++i) if (p[i] != kCanary) { o.bOverrun = true; break; }
    return o;
}

// The argument list lives until the call expression ends, which is long enough, since CallSlot has
// returned by then.
Out Call( uint32_t iSlot, std::initializer_list<V> a ) { return CallSlot(iSlot, a.begin(), int(a.size())); }
// Pastes the two names into a slot constant: API(math, clamp, ...) calls kSlot_math_clamp, so a
// misspelt package or function does not compile. Without arguments the list is empty and the count
// passed is 0.
#define API(package, function, ...) Call(AIEngineAPI::kSlot_##package##_##function, { __VA_ARGS__ })

// ---------------------------------------------------------------------------------------------
// The case list

struct Package
{
    // The tally of one package. The case functions do not receive it: they report through Check(),
    // which writes to the one pCurrent points to.
    explicit Package( const char *p ) : pName(p) { }
    const char *pName;
    int         iChecks = 0, iFailed = 0;
    std::string sFirstFailure;
};
// pCurrent points into this vector while the cases run. Run reserves room for them all first, so
// adding a package does not move the earlier ones.
std::vector<Package> aPackages;
// Also the target of Sweep's checks. Run adds up the packages alone, so these counts are not part
// of the summary line.
Package oSetUp{ "set-up" };                                 // checks made while the world is found
Package *pCurrent = &oSetUp;
int iOverruns = 0;

// Counts a check and goes on after a failure, so one run covers the whole list. Just the first
// failure's text is kept, because later ones in a package often follow from it.
void Check( bool b, const std::string &sWhat )
{
    ++pCurrent->iChecks;
    if (b) return;
    if (pCurrent->iFailed++ == 0) pCurrent->sFirstFailure = sWhat;
}

// Checks the call kept its unused slots, then gives it back
const Out &Kept( const Out &o, const char *pWhat ) { if (o.bOverrun) { ++iOverruns; Check(false, std::string(pWhat) + ": result slots overrun"); } return o; }
// The usual way to call in a case: it adds the overrun check and a label such as "math.clamp". A
// call that keeps its slots adds nothing to the check count. The result is a temporary that ends
// with the statement, so copy a value (const V h = C(...)[0]) or the whole Out, and never bind a
// reference to it.
#define C(package, function, ...) Kept(API(package, function, __VA_ARGS__), #package "." #function)

// The tolerance grows with the expected value b: 0.0001 around 0, about 0.032 around 321. A NaN
// fails, since comparing it gives false.
bool Near( float a, float b ) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(b)); }
// The type is tested first because Num() turns a nil into 0, which would otherwise pass wherever 0
// is expected.
void CheckNumber( const Out &o, int i, float f, const char *pWhat ) { Check(o[i].IsNumber() && Near(Num(o[i]), f), std::string(pWhat) + " = " + o.Show()); }
void CheckText( const Out &o, int i, const char *p, const char *pWhat ) { Check(o[i].IsString() && Text(o[i]) == p, std::string(pWhat) + " = " + o.Show()); }
// Requires a real boolean, so a nil does not pass for false.
void CheckBool( const Out &o, int i, bool b, const char *pWhat ) { Check(o[i].IsBoolean() && o[i].GetBooleanValue() == b, std::string(pWhat) + " = " + o.Show()); }
void CheckHandle( const Out &o, int i, const char *pWhat ) { Check(o[i].IsHandle() && Bits(o[i]) != 0, std::string(pWhat) + " = " + o.Show()); }
// Passes as well when the call returned no result at all, because operator[] answers nil past the
// count.
void CheckNil( const Out &o, int i, const char *pWhat ) { Check(o[i].IsNil(), std::string(pWhat) + " = " + o.Show()); }
// Results after the third are ignored, so a colour that comes with a fourth component can be
// checked too.
void CheckVector( const Out &o, float x, float y, float z, const char *pWhat )
{
    Check(o.n >= 3 && Near(Num(o[0]), x) && Near(Num(o[1]), y) && Near(Num(o[2]), z), std::string(pWhat) + " = " + o.Show());
}
// Asks the engine whether two handles stand for one object and does not compare their numbers. The
// type tests come first, so isEqualTo is reached with two handles and nothing else.
bool Same( const V &a, const V &b ) { return a.IsHandle() && b.IsHandle() && C(object, isEqualTo, a, b)[0].GetBooleanValue(); }

// Takes a double so that literals and the K constants fit without casts. Whole numbers are exact
// up to 16777216; above that the float may round.
V N( double f ) { return V(float(f)); }
V S( const char *p ) { return V(p); }
V B( bool b ) { return V(b); }

// What the cases share: handles obtained through callbacks
struct World
{
    // Filled anew by FindWorld at the start of both Run and Sweep, because handles do not last
    // from one handler to the next.
    V hUser, hScene, hShape, hLight, hCamera, hRuntime, hMesh, hHash, hTable, hXml;
};
World w;
V hKeptFromRun;                                             // checked missing in the next handler

// Collects the shared handles through the engine's own callbacks. The order matters: the scene
// needs the user to be there, the objects come from the scene, and the mesh comes from the shape
// that the loop finds.
void FindWorld( )
{
    // Clears the handles of an earlier handler. The loop below takes a shape or a light only while
    // its field is nil, so an old handle would keep the new one out.
    w = World();
    w.hUser  = C(application, getCurrentUser)[0];
    w.hScene = C(application, getCurrentUserScene)[0];
    // A missing or non-number answer reads as 0, and the loop is then skipped.
    const int n = int(Num(C(scene, getObjectCount, w.hScene)[0]));
    for (int i = 0; i < n; ++i)
    {
        const V h = C(scene, getObjectAt, w.hScene, N(i))[0];
        // Keeps the first shape in the scene. The nil test comes first, which saves the engine
        // call once a shape is found; the light below works the same way.
        if (w.hShape.IsNil() && C(object, isKindOf, h, N(K::object::kTypeShape))[0].GetBooleanValue()) w.hShape = h;
        if (w.hLight.IsNil() && C(object, isKindOf, h, N(K::object::kTypeLight))[0].GetBooleanValue()) w.hLight = h;
    }
    w.hCamera  = C(user, getActiveCamera, w.hUser)[0];
    // The object that cases may change freely: the collider, dynamics, group, sensor and object
    // cases all work on it. No case destroys it, so each has to take off what it attached.
    w.hRuntime = C(scene, createRuntimeObject, w.hScene, S("DemoCamera"))[0];
    w.hMesh    = C(shape, getMesh, w.hShape)[0];
    w.hHash    = C(hashtable, newInstance)[0];
    w.hTable   = C(table, newInstance)[0];
    w.hXml     = C(xml, newInstance)[0];
}

void Animation( )
{
    // No skeleton in the scene: the controller's answers for an object without one
    CheckNumber(C(animation, getPlaybackSpeed, w.hShape, N(0)), 0, 0.0f, "getPlaybackSpeed without a controller");
    // There is no controller to take the value. What this tests is that the call copes with that
    // and leaves the unused result slots alone.
    C(animation, setPlaybackSpeed, w.hShape, N(0), N(2));
    CheckNumber(C(animation, getClipChannelCount, w.hShape, N(0)), 0, 0.0f, "getClipChannelCount");
}

void Application( )
{
    CheckHandle(C(application, getCurrentUser), 0, "getCurrentUser");
    CheckNumber(C(application, getUserCount), 0, 1.0f, "getUserCount");
    Check(Same(C(application, getUserAt, N(0))[0], w.hUser), "getUserAt 0 is the current user");
    CheckText(C(application, getCurrentUserSceneName), 0, "Demo", "getCurrentUserSceneName");
    // Set, read, unset and read again: the last nil proves that unset removed the variable, since
    // 7 was read from it just before.
    C(application, setCurrentUserEnvironmentVariable, S("tour.n"), N(7));
    CheckNumber(C(application, getCurrentUserEnvironmentVariable, S("tour.n")), 0, 7.0f, "environment variable read back");
    C(application, unsetCurrentUserEnvironmentVariable, S("tour.n"));
    CheckNil(C(application, getCurrentUserEnvironmentVariable, S("tour.n")), 0, "unset environment variable");
    CheckBool(C(application, isPluginRegistered, S("PackageTour")), 0, true, "isPluginRegistered");
}

void Cache( )
{
    // Holds zero bytes and bytes above 127, so a copy that treated the content as text would stop
    // early or alter it.
    static const unsigned char kBytes[16] = { 'T', 'o', 'u', 'r', 0, 1, 2, 3, 250, 251, 252, 253, 9, 8, 7, 6 };
    CheckBool(C(cache, createFile, S("tour.bin"), Address(kBytes), N(16)), 0, true, "createFile");
    unsigned char aRead[32];
    // Fills all 32 bytes with a marker. After a 16-byte file is copied, byte 16 must still be
    // 0x5A, which shows that the copy ended with the file and not with the buffer.
    std::memset(aRead, 0x5A, sizeof(aRead));
    CheckBool(C(cache, copyFileContent, S("tour.bin"), Address(aRead), N(32)), 0, true, "copyFileContent");
    Check(std::memcmp(aRead, kBytes, 16) == 0 && aRead[16] == 0x5A, "copied bytes and nothing past them");
    // The file has 16 bytes and the stated room is 8: the call has to refuse, not cut the content
    // short.
    CheckBool(C(cache, copyFileContent, S("tour.bin"), Address(aRead), N(8)), 0, false, "copyFileContent into a smaller buffer");
    CheckNumber(C(cache, getFileProperty, S("tour.bin"), N(K::cache::kPropertySize)), 0, 16.0f, "getFileProperty size");
    C(cache, removeFile, S("tour.bin"));
    CheckBool(C(cache, copyFileContent, S("tour.bin"), Address(aRead), N(32)), 0, false, "copyFileContent of a removed file");
}

void Camera( )
{
    Check(w.hCamera.IsHandle(), "user.getActiveCamera");
    C(camera, setFieldOfView, w.hCamera, N(50));
    CheckNumber(C(camera, getFieldOfView, w.hCamera), 0, 50.0f, "field of view");
    C(camera, setMaxViewDistance, w.hCamera, N(321));
    CheckNumber(C(camera, getMaxViewDistance, w.hCamera), 0, 321.0f, "max view distance");
}

void Collider( )
{
    CheckBool(C(collider, create, w.hRuntime), 0, true, "create");
    C(collider, setAlwaysDisabled, w.hRuntime, B(true));
    CheckBool(C(collider, isAlwaysDisabled, w.hRuntime), 0, true, "always disabled");
    C(collider, destroy, w.hRuntime);
    // The flag was true a moment ago, so false here shows that the collider went, and its flag
    // with it.
    CheckBool(C(collider, isAlwaysDisabled, w.hRuntime), 0, false, "destroyed");
}

void Debug( )
{
    Check(Num(C(debug, getTotalMemoryUsed)[0]) > 0.0f, "getTotalMemoryUsed above 0");
    C(debug, drawLine, N(0), N(0), N(0), N(1), N(1), N(1), N(1), N(0), N(0), N(1));
    // The count depends on what the scene draws, so no fixed number is expected. It is read twice
    // and compared with itself.
    CheckNumber(C(debug, getLastFrameTotalDrawCalls), 0, Num(C(debug, getLastFrameTotalDrawCalls)[0]), "draw calls stable within a call");
}

void Dynamics( )
{
    CheckBool(C(dynamics, createSphereBody, w.hRuntime, N(0.5)), 0, true, "createSphereBody");
    C(dynamics, setMass, w.hRuntime, N(3));
    CheckNumber(C(dynamics, getMass, w.hRuntime), 0, 3.0f, "mass");
    C(dynamics, setFriction, w.hRuntime, N(0.25));
    CheckNumber(C(dynamics, getFriction, w.hRuntime), 0, 0.25f, "friction");
    // Takes the body off again: later cases use the same object and expect it without one.
    C(dynamics, destroyBody, w.hRuntime);
}

void Group( )
{
    // A parent becomes a group: its sub-object list follows setParent
    const V hChild = C(scene, createRuntimeObject, w.hScene, S("DemoCamera"))[0];
    // The runtime object is a camera with no children before this, so the single sub-object
    // counted next has to be hChild.
    C(object, setParent, hChild, w.hRuntime, B(true));
    CheckNumber(C(group, getSubObjectCount, w.hRuntime), 0, 1.0f, "one sub-object");
    Check(Same(C(group, getSubObjectAt, w.hRuntime, N(0))[0], hChild), "getSubObjectAt 0 is the child");
    Check(Same(C(object, getParent, hChild)[0], w.hRuntime), "the child's parent");
    // A nil parent detaches the child. This comes before the child is destroyed, so the empty list
    // is the work of setParent and not of the destruction.
    C(object, setParent, hChild, V(), B(true));
    CheckNumber(C(group, getSubObjectCount, w.hRuntime), 0, 0.0f, "no sub-object left");
    C(scene, destroyRuntimeObject, w.hScene, hChild);
}

void Hashtable( )
{
    C(hashtable, add, w.hHash, S("a"), N(1));
    C(hashtable, add, w.hHash, S("b"), S("two"));
    CheckNumber(C(hashtable, getSize, w.hHash), 0, 2.0f, "size");
    CheckNumber(C(hashtable, get, w.hHash, S("a")), 0, 1.0f, "get a");
    CheckText(C(hashtable, get, w.hHash, S("b")), 0, "two", "get b");
    CheckBool(C(hashtable, contains, w.hHash, S("b")), 0, true, "contains");
    C(hashtable, remove, w.hHash, S("a"));
    CheckNumber(C(hashtable, getSize, w.hHash), 0, 1.0f, "size after remove");
}

void Hud( )
{
    const V h = C(hud, newComponent, w.hUser, N(K::hud::kComponentTypeLabel), S("tour.label"))[0];
    Check(h.IsHandle(), "newComponent");
    C(hud, setLabelText, h, S("plug-in text"));
    CheckText(C(hud, getLabelText, h), 0, "plug-in text", "label text");
    Check(Same(C(hud, getComponent, w.hUser, S("tour.label"))[0], h), "getComponent by tag");
    C(hud, setComponentPosition, h, N(10), N(20));
    // Copied into a local because two results of the same call are compared and then shown in the
    // message.
    const Out o = C(hud, getComponentPosition, h);
    Check(o.n == 2 && Near(Num(o[0]), 10) && Near(Num(o[1]), 20), "component position = " + o.Show());
    C(hud, destroyComponent, h);
    CheckNil(C(hud, getComponent, w.hUser, S("tour.label")), 0, "destroyed component");
}

void Input( )
{
    CheckNumber(C(input, getJoypadType, w.hUser, N(0)), 0, float(K::input::kJoypadTypeNone), "no joypad");
    // Nothing is read back for the virtual mouse. The calls count as one passed check, and an
    // overrun result slot is what can fail them. The mouse is switched off again at the end.
    C(input, enableVirtualMouse, w.hUser, B(true));
    C(input, setVirtualMousePosition, w.hUser, N(0), N(0));
    C(input, enableVirtualMouse, w.hUser, B(false));
    Check(true, "virtual mouse calls");
}

void Light( )
{
    C(light, setColor, w.hLight, N(0.2), N(0.4), N(0.6));                   // 8-bit channels: multiples of 1/255
    // As 8-bit channels the three values are 51, 102 and 153 of 255, so they come back without a
    // rounding step. Other cases use the same three colours for this reason.
    CheckVector(C(light, getColor, w.hLight), 0.2f, 0.4f, 0.6f, "colour");
    C(light, setActive, w.hLight, B(false));
    CheckBool(C(light, isActive, w.hLight), 0, false, "inactive");
    C(light, setActive, w.hLight, B(true));
    CheckBool(C(light, isActive, w.hLight), 0, true, "active again");
}

void Log( )
{
    C(log, message, S("Tour: a message from the plug-in"));
    CheckBool(C(log, isEnabled), 0, true, "enabled");
    // While the log is off, lines are lost. It must be on again before this case returns, because
    // Run reports each package through the log.
    C(log, enable, B(false));
    CheckBool(C(log, isEnabled), 0, false, "disabled");
    C(log, enable, B(true));
    CheckBool(C(log, isEnabled), 0, true, "enabled again");
}

void Math( )
{
    CheckNumber(C(math, clamp, N(5), N(0), N(1)), 0, 1.0f, "clamp");
    CheckNumber(C(math, sqrt, N(16)), 0, 4.0f, "sqrt");
    CheckNumber(C(math, max, N(2), N(9)), 0, 9.0f, "max");
    // Vectors travel as separate numbers, three each: here x (1, 0, 0) and y (0, 1, 0), whose
    // cross product is z.
    CheckVector(C(math, vectorCrossProduct, N(1), N(0), N(0), N(0), N(1), N(0)), 0, 0, 1, "cross product");
    CheckNumber(C(math, vectorLength, N(3), N(4), N(0)), 0, 5.0f, "length");
}

void Mesh( )
{
    Check(w.hMesh.IsHandle(), "shape.getMesh");
    Check(Num(C(mesh, getSubsetCount, w.hMesh)[0]) >= 1.0f, "subsets");
    // The bulk copy further down writes vertices 0 and 1, hence the demand for at least two.
    const int n = int(Num(C(mesh, getSubsetVertexCount, w.hMesh, N(0))[0]));
    Check(n >= 2, "vertices");
    CheckBool(C(mesh, lockSubsetVertexBuffer, w.hMesh, N(0), N(K::mesh::kLockModeReadWrite)), 0, true, "lock");
    C(mesh, setSubsetVertexPosition, w.hMesh, N(0), N(0), N(1), N(2), N(3));
    CheckVector(C(mesh, getSubsetVertexPosition, w.hMesh, N(0), N(0)), 1, 2, 3, "vertex 0 position");
    C(mesh, unlockSubsetVertexBuffer, w.hMesh, N(0));
    // The native bulk copy: two positions from a strided image of 32-byte vertices
    float aImage[16] = { 4, 5, 6, 0, 0, 0, 0, 0, 7, 8, 9, 0, 0, 0, 0, 0 };
    // From vertex 0, two positions, 32 bytes apart. A stride of 32 bytes is 8 floats, so the
    // second position starts at aImage[8], the 7. The call is made while the buffer is unlocked;
    // the lock after it serves the reading.
    C(mesh, setSubsetVertexPositions, w.hMesh, N(0), N(0), N(2), N(32), Address(aImage));
    C(mesh, lockSubsetVertexBuffer, w.hMesh, N(0), N(K::mesh::kLockModeRead));
    CheckVector(C(mesh, getSubsetVertexPosition, w.hMesh, N(0), N(0)), 4, 5, 6, "bulk vertex 0");
    CheckVector(C(mesh, getSubsetVertexPosition, w.hMesh, N(0), N(1)), 7, 8, 9, "bulk vertex 1");
    C(mesh, unlockSubsetVertexBuffer, w.hMesh, N(0));
}

void Microphone( )
{
    C(microphone, setSpectrumWidth, N(16));
    CheckNumber(C(microphone, getSpectrumWidth), 0, 16.0f, "spectrum width");
    CheckNumber(C(microphone, getDiffusionListUserCount), 0, 0.0f, "empty diffusion list");
}

void Music( )
{
    C(music, setVolume, w.hScene, N(0.5), N(0));
    CheckNumber(C(music, getPlaybackProgress, w.hScene), 0, 0.0f, "no music playing");
}

void Navigation( )
{
    // No navigation mesh in the scene: the answers for an object without a controller
    C(navigation, setSpeedLimit, w.hRuntime, N(4));
    // The 4 set above is not kept, because there is no controller to hold it, so the answer stays
    // 0.
    CheckNumber(C(navigation, getSpeedLimit, w.hRuntime), 0, 0.0f, "speed limit");
    // Without a controller the answer is the largest float, in effect no limit.
    CheckNumber(C(navigation, getPathMaxLength, w.hRuntime), 0, std::numeric_limits<float>::max(), "path length");
}

void Network( )
{
    CheckNumber(C(network, getServerCount), 0, 0.0f, "no servers");
    CheckNil(C(network, getCurrentServer), 0, "no current server");
    Check(C(network, getStatus)[0].IsNumber(), "status");
}

void Object( )
{
    C(object, setTranslation, w.hRuntime, N(1), N(2), N(3), N(K::object::kGlobalSpace));
    CheckVector(C(object, getTranslation, w.hRuntime, N(K::object::kGlobalSpace)), 1, 2, 3, "translation");
    // Moves by (1, 0, 0) from the (1, 2, 3) set before, so 2 is expected in x and the other two
    // stay.
    C(object, translate, w.hRuntime, N(1), N(0), N(0), N(K::object::kGlobalSpace));
    CheckVector(C(object, getTranslation, w.hRuntime, N(K::object::kGlobalSpace)), 2, 2, 3, "translated");
    C(object, setUniformScale, w.hRuntime, N(2));
    CheckVector(C(object, getScale, w.hRuntime), 2, 2, 2, "scale");
    CheckBool(C(object, isKindOf, w.hRuntime, N(K::object::kTypeCamera)), 0, true, "runtime camera object");
    Check(Same(C(object, getScene, w.hRuntime)[0], w.hScene), "getScene");
    // References: an address above 4 GiB, back to a handle on the same object, released once
    const V oReference = C(object, getReference, w.hRuntime)[0];
    // 0xFFFFFFFF is the largest 32-bit number. Anything above it needs the full 64-bit payload, so
    // this also shows that the upper half of the address survives the trip through a value.
    Check(oReference.IsHandle() && Bits(oReference) > 0xFFFFFFFFull, "reference is a raw address = " + Show(oReference));
    Check(Same(C(object, getHandleFromReference, oReference)[0], w.hRuntime), "handle from reference");
    // Gives back the one reference that getReference took. It comes after the conversion to a
    // handle, which still needs the reference to be held.
    C(object, releaseReference, oReference);
    // Kept past the end of this handler on purpose: Sweep looks it up later and expects to find
    // nothing.
    hKeptFromRun = w.hRuntime;
}

void Pixelmap( )
{
    // Holds only while nothing else has loaded the map, which is why the case gives its hold back
    // at the end.
    CheckNil(C(pixelmap, getResourceHandle, S("TourMap")), 0, "not loaded yet");
    C(application, forceResourceToStayLoaded, S("TourMap"), N(K::application::kResourceTypePixelMap), B(true));
    const V h = C(pixelmap, getResourceHandle, S("TourMap"))[0];
    Check(h.IsHandle(), "loaded pixel map");
    CheckNumber(C(pixelmap, getWidth, h), 0, 16.0f, "width");
    CheckNumber(C(pixelmap, getHeight, h), 0, 16.0f, "height");
    CheckBool(C(pixelmap, lock, h), 0, true, "lock");
    // The four channels get different values, so a swapped order would show. Numbers this small
    // are exact as floats, so the comparison can use ==.
    C(pixelmap, setPixel, h, N(1), N(2), N(10), N(20), N(30), N(40));
    const Out o = C(pixelmap, getPixel, h, N(1), N(2));
    Check(o.n == 4 && Num(o[0]) == 10 && Num(o[1]) == 20 && Num(o[2]) == 30 && Num(o[3]) == 40, "pixel = " + o.Show());
    // The native whole-map copy: 16 x 16 pixels, R, G, B, A
    static unsigned char aPixels[16 * 16 * 4];
    // The product wraps at 256, which gives neighbouring bytes different values: byte 76 is 532 -
    // 512 = 20 and byte 79 is 553 - 512 = 41.
    for (unsigned i = 0; i < sizeof(aPixels); ++i) aPixels[i] = static_cast<unsigned char>(i * 7);
    C(pixelmap, setPixels, h, Address(aPixels));
    const Out p = C(pixelmap, getPixel, h, N(3), N(1));
    // Offset of pixel x = 3, y = 1: (16 + 3) * 4 = 76, so the pixel's first channel is 20 and its
    // alpha 41. With x and y swapped the offset would be 196 and the first value 92.
    const unsigned k = (1 * 16 + 3) * 4;
    Check(p.n == 4 && Num(p[0]) == aPixels[k] && Num(p[3]) == aPixels[k + 3], "pixel after setPixels = " + p.Show());
    C(pixelmap, unlock, h);
    C(application, forceResourceToStayLoaded, S("TourMap"), N(K::application::kResourceTypePixelMap), B(false));
}

void Projector( )
{
    // Made for this case and destroyed at its end, so the scene's object list is left as it was.
    const V h = C(scene, createRuntimeObject, w.hScene, S("TourProjector"))[0];
    CheckBool(C(object, isKindOf, h, N(K::object::kTypeProjector)), 0, true, "a projector object");
    C(projector, setFieldOfView, h, N(40));
    CheckNumber(C(projector, getFieldOfView, h), 0, 40.0f, "field of view");
    C(projector, setColor, h, N(0.2), N(0.4), N(0.6));
    CheckVector(C(projector, getColor, h), 0.2f, 0.4f, 0.6f, "colour");
    C(projector, setOpacity, h, N(0.6));
    CheckNumber(C(projector, getOpacity, h), 0, 0.6f, "opacity");
    C(scene, destroyRuntimeObject, w.hScene, h);
}

void Scene( )
{
    CheckText(C(scene, getName, w.hScene), 0, "Demo", "name");
    Check(Num(C(scene, getObjectCount, w.hScene)[0]) >= 3.0f, "objects");
    // The tag is then looked up both ways, from tag to object and from object to tag.
    CheckBool(C(scene, setObjectTag, w.hScene, w.hShape, S("tour.shape")), 0, true, "setObjectTag");
    Check(Same(C(scene, getTaggedObject, w.hScene, S("tour.shape"))[0], w.hShape), "getTaggedObject");
    CheckText(C(scene, getObjectTag, w.hScene, w.hShape), 0, "tour.shape", "getObjectTag");
    C(scene, setFogDensity, w.hScene, N(0.125));
    CheckNumber(C(scene, getFogDensity, w.hScene), 0, 0.125f, "fog density");
    C(scene, setAmbientColor, w.hScene, N(0.2), N(0.4), N(0.6));
    CheckVector(C(scene, getAmbientColor, w.hScene), 0.2f, 0.4f, 0.6f, "ambient colour");
}

void Sensor( )
{
    C(sensor, add, w.hRuntime, N(K::sensor::kShapeTypeSphere));
    CheckNumber(C(sensor, getCount, w.hRuntime), 0, 1.0f, "one sensor");
    C(sensor, setSphereRadiusAt, w.hRuntime, N(0), N(2.5));
    CheckNumber(C(sensor, getSphereRadiusAt, w.hRuntime, N(0)), 0, 2.5f, "radius");
    C(sensor, removeAll, w.hRuntime);
    CheckNumber(C(sensor, getCount, w.hRuntime), 0, 0.0f, "none left");
}

void Server( )
{
    // The current server is nil here, as the network case checks. A nil handle still has to give
    // an empty string, not a nil.
    CheckText(C(server, getName, C(network, getCurrentServer)[0]), 0, "", "no server name");
}

void Session( )
{
    // Two steps on a missing object: the nil server goes into getCurrentSession, and whatever that
    // returns has to give an empty name.
    CheckText(C(session, getName, C(server, getCurrentSession, C(network, getCurrentServer)[0])[0]), 0, "", "no session name");
}

void Sfx( )
{
    const V h = C(scene, createRuntimeObject, w.hScene, S("TourSfx"))[0];
    CheckNumber(C(sfx, getParticleEmitterCount, h), 0, 0.0f, "no emitters");
    CheckBool(C(sfx, addParticleAttractorField, h, N(K::sfx::kShapeTypePoint)), 0, true, "attractor added");
    CheckNumber(C(sfx, getParticleAttractorFieldCount, h), 0, 1.0f, "one attractor");
    C(sfx, setParticleAttractorFieldStrength, h, N(0), N(2.5));
    CheckNumber(C(sfx, getParticleAttractorFieldStrength, h, N(0)), 0, 2.5f, "strength");
    C(sfx, removeAllParticleAttractorFields, h);
    CheckNumber(C(sfx, getParticleAttractorFieldCount, h), 0, 0.0f, "none left");
    C(scene, destroyRuntimeObject, w.hScene, h);
}

void Shape( )
{
    Check(Num(C(shape, getMeshSubsetCount, w.hShape)[0]) >= 1.0f, "subsets");
    C(shape, setMeshOpacity, w.hShape, N(0.6));
    CheckNumber(C(shape, getMeshOpacity, w.hShape), 0, 0.6f, "opacity");
    Check(Num(C(shape, getMeshVertexCount, w.hShape)[0]) >= 2.0f, "vertex count");
    C(shape, overrideMeshSubsetMaterialDiffuse, w.hShape, N(0), N(0.2), N(0.4), N(0.6), N(1));
    CheckVector(C(shape, getMeshSubsetMaterialDiffuseOverride, w.hShape, N(0)), 0.2f, 0.4f, 0.6f, "diffuse override");
}

void Sound( )
{
    CheckBool(C(sound, isPlaying, w.hShape, N(0)), 0, false, "nothing playing");
}

void String( )
{
    CheckNumber(C(string, getLength, S("plug-in")), 0, 7.0f, "length");
    // Copied so that the value can be read again at the end of the case. The copy holds a pointer
    // into the engine's text, and the calls in between, format among them, must not have
    // overwritten it.
    const Out oUpper = C(string, upper, S("tour"));
    CheckText(oUpper, 0, "TOUR", "upper");
    CheckText(C(string, format, S("%d-%s"), N(3), S("x")), 0, "3-x", "format");
    CheckNumber(C(string, toNumber, S("2.5")), 0, 2.5f, "toNumber");
    CheckBool(C(string, contains, S("engine api"), S("api")), 0, true, "contains");
    CheckText(oUpper, 0, "TOUR", "a pool text still valid later in the call");
}

void System( )
{
    // Ties this case to Linux: on another system it fails.
    CheckNumber(C(system, getOSType), 0, float(K::system::kOSTypeLinux), "os type");
    Check(Num(C(system, getYear)[0]) >= 2000.0f, "year");
    Check(!Text(C(system, getHomeDirectory)[0]).empty(), "home directory");
}

void Table( )
{
    C(table, add, w.hTable, N(5));
    C(table, add, w.hTable, S("x"));
    CheckNumber(C(table, getSize, w.hTable), 0, 2.0f, "size");
    CheckNumber(C(table, getAt, w.hTable, N(0)), 0, 5.0f, "first");
    // Replaces the "x" at index 1, so the table holds 5 and 7. removeFirst then drops the 5 and
    // leaves one entry.
    C(table, setAt, w.hTable, N(1), N(7));
    CheckNumber(C(table, getLast, w.hTable), 0, 7.0f, "last after setAt");
    C(table, removeFirst, w.hTable);
    CheckNumber(C(table, getSize, w.hTable), 0, 1.0f, "size after removeFirst");
}

void User( )
{
    CheckBool(C(user, isLocal, w.hUser), 0, true, "local");
    CheckText(C(user, getSceneName, w.hUser), 0, "Demo", "scene name");
    C(user, setEnvironmentVariable, w.hUser, S("tour.s"), S("v"));
    CheckText(C(user, getEnvironmentVariable, w.hUser, S("tour.s")), 0, "v", "environment variable");
    C(user, unsetEnvironmentVariable, w.hUser, S("tour.s"));
    // The identifier travels as a float, so a test value has to be one that a float holds exactly,
    // as 4660 is.
    C(user, setEnvironmentSystemUserID, w.hUser, N(4660));
    CheckNumber(C(user, getEnvironmentSystemUserID, w.hUser), 0, 4660.0f, "system user identifier");
}

void Video( )
{
    C(video, setCaptureWidth, N(320));
    // The width set above shows no effect, since no capture runs. The flip below is remembered
    // even so, and is set back afterwards.
    CheckNumber(C(video, getCaptureWidth), 0, 0.0f, "no capture running");
    C(video, setCaptureHorizontalFlip, B(true));
    CheckBool(C(video, getCaptureHorizontalFlip), 0, true, "horizontal flip");
    C(video, setCaptureHorizontalFlip, B(false));
    // The number of devices depends on the machine, so the type is all that is checked.
    Check(C(video, getCaptureDeviceCount)[0].IsNumber(), "device count");
}

void Xml( )
{
    CheckBool(C(xml, createFromString, w.hXml, S("<a b=\"1\"><c/></a>")), 0, true, "createFromString");
    const V hA = C(xml, getRootElement, w.hXml)[0];
    CheckText(C(xml, getElementName, hA), 0, "a", "element name");
    CheckNumber(C(xml, getElementChildCount, hA), 0, 1.0f, "children");
    CheckHandle(C(xml, appendElementChild, hA, S("d"), S("v")), 0, "appendElementChild");
    // One child, c, came from the text, and the appended d makes two.
    CheckNumber(C(xml, getElementChildCount, hA), 0, 2.0f, "children after append");
    CheckText(C(xml, getAttributeValue, C(xml, getElementAttributeWithName, hA, S("b"))[0]), 0, "1", "attribute value");
}

struct Case { const char *pPackage; void (*pfn)( ); };
// Run goes through these rows in order and they all share one World. A new case needs a row here,
// at least one check, and has to leave the shared handles usable for the rows after it.
const Case kCases[] = {
    { "animation", Animation }, { "application", Application }, { "cache", Cache }, { "camera", Camera },
    { "collider", Collider }, { "debug", Debug }, { "dynamics", Dynamics }, { "group", Group },
    { "hashtable", Hashtable }, { "hud", Hud }, { "input", Input }, { "light", Light }, { "log", Log },
    { "math", Math }, { "mesh", Mesh }, { "microphone", Microphone }, { "music", Music },
    { "navigation", Navigation }, { "network", Network }, { "object", Object }, { "pixelmap", Pixelmap },
    { "projector", Projector }, { "scene", Scene }, { "sensor", Sensor }, { "server", Server },
    { "session", Session }, { "sfx", Sfx }, { "shape", Shape }, { "sound", Sound }, { "string", String },
    { "system", System }, { "table", Table }, { "user", User }, { "video", Video }, { "xml", Xml },
};

// Uses API and not C, so writing a report line cannot add a check to the package it reports on.
void LogLine( const std::string &s ) { API(log, message, S(s.c_str())); }

// Lives outside Run because its characters are handed out in a result slot, which the caller reads
// after Run has returned.
std::string sSummary;

// The function behind tour.run(). It gathers the world, runs the cases one after another with
// pCurrent set to their tally, logs a line for each, and returns the summary as its single result.
int Run( int, const V *, V *pResults )
{
    aPackages.clear();
    aPackages.reserve(sizeof(kCases) / sizeof(kCases[0]));
    iOverruns = 0;
    // Has to come before FindWorld, whose calls may report to pCurrent. After an earlier run it
    // still points to a package that clear() has just destroyed.
    pCurrent = &oSetUp;
    FindWorld();
    int iPassed = 0, iChecks = 0;
    for (const Case &c : kCases)
    {
        aPackages.push_back(Package{ c.pPackage });
        pCurrent = &aPackages.back();
        c.pfn();
        iChecks += pCurrent->iChecks;
        // A case that made no check does not count as passed, so an emptied case shows up in the
        // log as 0 of 0.
        if (pCurrent->iFailed == 0 && pCurrent->iChecks > 0)
        {
            ++iPassed;
            LogLine("Tour: package " + std::string(c.pPackage) + " passed " + std::to_string(pCurrent->iChecks) + " checks");
        }
        else
        {
            LogLine("Tour: package " + std::string(c.pPackage) + " FAILED " + std::to_string(pCurrent->iFailed) + " of " +
                    std::to_string(pCurrent->iChecks) + " checks, first: " + pCurrent->sFirstFailure);
        }
    }
    sSummary = "Tour: " + std::to_string(aPackages.size()) + " packages ran, " + std::to_string(iPassed) + " passed, " +
               std::to_string(iChecks) + " checks";
    LogLine(sSummary);
    pResults[0].SetStringValue(sSummary.c_str());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The sweep

bool IsLast( const Entry &e )
{
    // These two end or restart the game, so Sweep leaves them out of its loop and calls them after
    // everything else.
    return std::strcmp(e.pPackage, "application") == 0 && (std::strcmp(e.pName, "quit") == 0 || std::strcmp(e.pName, "restart") == 0);
}

// Calls that would reach outside the process with the texts the numbers turn into (addresses,
// programs, files to fetch): never swept
bool ReachesOutside( const Entry &e )
{
    // Compared with the full "package.function" name. A function that opens an address, starts a
    // program or sends data has to be added here when the kit gains one, or Sweep will call it.
    static const char *const k[] = {
        "cache.addFile", "cache.addStreamFile", "cache.sendFile", "network.authenticate", "network.searchForServers",
        "system.openURL", "system.launch", "system.install", "xml.send", "xml.receive", "server.sendEvent",
        "application.playOverlayExternalMovie", "microphone.startDiffusion",
    };
    const std::string s = std::string(e.pPackage) + "." + e.pName;
    for (const char *p : k) if (s == p) return true;
    return false;
}

unsigned char aScratch[1 << 16];                            // where raw addresses point: room for any copy

// Outside Sweep for the same reason as sSummary: the text is read after the function returns.
std::string sSweep;

// The function behind tour.sweep(). It tests the old handle, prepares one valid object for each
// kind it can, calls the registered slots with the argument sets, and leaves restart and quit for
// the end. Its finding is the single result string.
int Sweep( int, const V *, V *pResults )
{
    // The handle kept from the earlier handler resolves to nothing now (before this call makes any)
    pCurrent = &oSetUp;
    // Two different calls must both miss. Once FindWorld makes new handles, one of them could have
    // the old number and hide the result. Before Run has ever run, the kept value is nil and also
    // reads as missing, so run() has to come first.
    const bool bStaleMissing = !C(object, isKindOf, hKeptFromRun, N(K::object::kTypeCamera))[0].GetBooleanValue() &&
                               C(object, getScene, hKeptFromRun)[0].IsNil();
    const V hStale = hKeptFromRun;
    FindWorld();
    // Objects and resources of the kinds the remaining packages take
    const V hProjector = C(scene, createRuntimeObject, w.hScene, S("TourProjector"))[0];
    const V hSfx = C(scene, createRuntimeObject, w.hScene, S("TourSfx"))[0];
    // Gives the object one attractor, so the calls with index 0 reach a real entry.
    C(sfx, addParticleAttractorField, hSfx, N(K::sfx::kShapeTypePoint));
    C(application, forceResourceToStayLoaded, S("TourMap"), N(K::application::kResourceTypePixelMap), B(true));
    const V hMap = C(pixelmap, getResourceHandle, S("TourMap"))[0];
    // Locked for the sweep, so that pixel calls get past a lock test and as far as their
    // arguments.
    C(pixelmap, lock, hMap);
    const V hLabel = C(hud, newComponent, w.hUser, N(K::hud::kComponentTypeLabel), S("tour.sweep"))[0];

    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<V>> aArgumentSets;
    // Sixteen copies put the same value in each parameter position, the handle included, whatever
    // the function expects there.
    auto Repeat = []( const V &v ) { return std::vector<V>(16, v); };
    aArgumentSets.push_back(Repeat(V()));                                   // 16 nils
    aArgumentSets.push_back(Repeat(hStale));                                // stale handle numbers
    { V h; h.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(0xFFFFFFFFu))); aArgumentSets.push_back(Repeat(h)); }
    aArgumentSets.push_back(Repeat(Address(aScratch)));                     // a 64-bit address
    aArgumentSets.push_back(Repeat(N(kNaN)));
    aArgumentSets.push_back(Repeat(N(1e30)));
    aArgumentSets.push_back(Repeat(N(-1e30)));
    // As a float this rounds up to 4294967296, one more than a 32-bit unsigned index can hold.
    aArgumentSets.push_back(Repeat(N(4294967295.0)));                       // huge indexes
    aArgumentSets.push_back(Repeat(S("")));

    int iCalls = 0, iIdentifiers = 0, iBad = 0, iFilled = 0;
    // Counts the slots that have a callback. In the last line it stands next to the number swept,
    // and the difference is what ReachesOutside held back.
    for (VLMX::NativeCallback p : oAPI.aSlots) iFilled += p != nullptr;
    std::string sBad;
    // Calls through CallSlot and not C, so an overrun goes into this sweep's own count and not
    // into a package tally.
    auto Sweep1 = [&]( uint32_t iSlot, const std::vector<V> &a )
    {
        const Out o = CallSlot(iSlot, a.data(), int(a.size()));
        ++iCalls;
        // The names stop being added once the text reaches 200 characters, which keeps the result
        // line readable. The count itself goes on.
        if (o.bOverrun) { ++iBad; if (sBad.size() < 200) sBad += std::string(" ") + kEntries[iSlot].pPackage + "." + kEntries[iSlot].pName; }
    };
    for (uint32_t iSlot = 0; iSlot < AIEngineAPI::kSlotCount; ++iSlot)
    {
        const Entry &e = kEntries[iSlot];
        // A null slot has nothing to call. The test comes before the count, so iIdentifiers covers
        // just the functions that were really called.
        if (oAPI.aSlots[iSlot] == nullptr || IsLast(e) || ReachesOutside(e)) continue;
        ++iIdentifiers;
        // A handle of another kind everywhere (an XML object; a table for the XML package)
        const V hWrong = std::strcmp(e.pPackage, "xml") == 0 ? w.hTable : w.hXml;
        // The package's own handle first, then the hostile values
        V hOwn = w.hShape;
        // With a valid handle of the right kind first, a function gets past its handle lookup and
        // has to deal with the bad values behind it. Packages not named here get the shape.
        if (!std::strcmp(e.pPackage, "user") || !std::strcmp(e.pPackage, "hud") || !std::strcmp(e.pPackage, "input")) hOwn = w.hUser;
        else if (!std::strcmp(e.pPackage, "scene") || !std::strcmp(e.pPackage, "music")) hOwn = w.hScene;
        else if (!std::strcmp(e.pPackage, "hashtable")) hOwn = w.hHash;
        else if (!std::strcmp(e.pPackage, "table")) hOwn = w.hTable;
        else if (!std::strcmp(e.pPackage, "xml")) hOwn = w.hXml;
        else if (!std::strcmp(e.pPackage, "mesh")) hOwn = w.hMesh;
        else if (!std::strcmp(e.pPackage, "camera")) hOwn = w.hCamera;
        else if (!std::strcmp(e.pPackage, "light")) hOwn = w.hLight;
        else if (!std::strcmp(e.pPackage, "projector")) hOwn = hProjector;
        else if (!std::strcmp(e.pPackage, "sfx")) hOwn = hSfx;
        else if (!std::strcmp(e.pPackage, "pixelmap")) hOwn = hMap;
        // Nine sets, then one of wrong handles, then seven with the package's own handle: 17 calls
        // per function. A HUD function is tried with two own handles, which makes 24.
        for (const std::vector<V> &a : aArgumentSets) Sweep1(iSlot, a);
        Sweep1(iSlot, Repeat(hWrong));
        // HUD functions take a user or a component first: both
        std::vector<V> aOwn = { hOwn };
        if (!std::strcmp(e.pPackage, "hud")) aOwn.push_back(hLabel);
        for (const V &h : aOwn)
            for (const V &v : { N(kNaN), N(1e30), N(-1e30), N(4294967295.0), N(-1), N(0), Address(aScratch) })
            {
                std::vector<V> a = Repeat(v);
                // The first argument is valid and the other fifteen stay hostile.
                a[0] = h;
                Sweep1(iSlot, a);
            }
        // Some of the values above can switch the log off, and the functions swept next should
        // still be able to write to it.
        if (!std::strcmp(e.pPackage, "log") && !std::strcmp(e.pName, "enable")) API(log, enable, B(true));   // undone at once
    }
    // The closing line is written through the log, so it has to be on at this point.
    API(log, enable, B(true));
    // Last: restart, then quit (the game restarts and stops at the next frame)
    for (uint32_t iSlot : { uint32_t(AIEngineAPI::kSlot_application_restart), uint32_t(AIEngineAPI::kSlot_application_quit) })
    {
        ++iIdentifiers;
        // One call each, with nils, is enough: the argument sets of the loop would only repeat the
        // request.
        Sweep1(iSlot, Repeat(V()));
    }
    // Built after restart and quit were called, so their calls and any overrun of theirs are in
    // the numbers.
    sSweep = "Sweep: " + std::to_string(iIdentifiers) + " of " + std::to_string(iFilled) + " identifiers, " + std::to_string(iCalls) + " calls, " + std::to_string(iBad) +
             " overruns" + sBad + ", stale handle " + (bStaleMissing ? "missing" : "STILL RESOLVES");
    LogLine(sSweep);
    pResults[0].SetStringValue(sSweep.c_str());
    return 1;
}

// The names that scripts see after "tour.". A further function also needs the count and the bound
// in TourPackage raised.
const VLMX::AIFunction kFunctions[] = { { "run", &Run }, { "sweep", &Sweep } };

// Describes the script package to the engine: a name, two functions and no constants. An index
// past the end gives a null pointer.
class TourPackage : public VLMX::APIPackage
{
public:
    const char             *GetName         ( ) override                { return "tour"; }
    uint32_t                GetFunctionCount( ) override                { return 2; }
    uint32_t                GetConstantCount( ) override                { return 0; }
    const VLMX::AIFunction *GetFunctionAt   ( uint32_t i ) override     { return i < 2 ? &kFunctions[i] : nullptr; }
    const VLMX::AIConstant *GetConstantAt   ( uint32_t ) override       { return nullptr; }
};
TourPackage oPackage;

// Ties the parts together for the engine: the API object it fills with callbacks and the one
// script package it offers to scripts.
class TourPlugin : public VLMX::Plugin
{
public:
    uint32_t            GetSDKVersion       ( ) override                { return VLMX::kSDKVersion; }
    // Ignored: the plug-in reads no files of its own.
    void                SetContentsDirectory( const char * ) override   { }
    // Must be the same object that CallSlot uses, or the calls would find empty slots.
    VLMX::AIEngineAPI  *GetEngineAPI        ( ) override                { return &oAPI; }
    uint32_t            GetAPIPackageCount  ( ) override                { return 1; }
    VLMX::APIPackage   *GetAPIPackageAt     ( uint32_t i ) override     { return i == 0 ? &oPackage : nullptr; }
};
TourPlugin oPlugin;

} // namespace

// The one name the library exports on purpose; the rest sits in an unnamed namespace. C linkage
// keeps the name unmangled for a lookup by text, and the attribute keeps it visible in a build
// that hides symbols by default.
extern "C" __attribute__((visibility("default"))) VLMX::Plugin *GetPlugin( )
{
    // A static object: it lives as long as the library is loaded, and the caller must not delete
    // it.
    return &oPlugin;
}
