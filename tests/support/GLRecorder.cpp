/*
 * Turns calls made through the GLEntryPoints table into Call records, and records back into calls.
 * A thunk per entry forwards to Record, which opens a Call on the active recorder, stores the
 * inputs, fills the output pointers and returns a scripted or default answer. Inputs come first
 * because FloatCount and the Respond overloads read counts and pnames from the arguments already
 * stored. MakeReplay goes the other way: Bind rebuilds typed arguments from a Call and wraps them
 * in a closure. Table and pActive are process-wide, so one recorder receives the calls at a time.
 */
#include "support/GLRecorder.h"

#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>

using Corvane::EngineCore::GLEntryPoints;

GLRecorder *GLRecorder::pActive = nullptr;

namespace {

// Scalars as numbers; a float array that the call reads as its data only; numeric output pointers
// not at all (the answer goes through them); other pointers as their address.
template<class T> void AddArg( GLRecorder &r, GLRecorder::Call &c, T v )
{
    // This test must precede the arithmetic one: const GLfloat * matches both, and the second
    // would drop the data.
    if constexpr (std::is_same_v<T, const GLfloat *>)
        r.AddFloats(c, v);
    else if constexpr (std::is_pointer_v<T> && std::is_arithmetic_v<std::remove_pointer_t<T>>)
        return;
    else if constexpr (std::is_pointer_v<T>)
        c.aArgs.push_back(double(reinterpret_cast<uintptr_t>(v)));
    else
        c.aArgs.push_back(double(v));
}

template<class T> void RespondArg( GLRecorder &r, GLRecorder::Call &c, T v )
{
    if constexpr (std::is_same_v<T, GLint *> || std::is_same_v<T, GLuint *> || std::is_same_v<T, GLfloat *> || std::is_same_v<T, GLboolean *>)
    {
        if (v != nullptr) r.Respond(c, v);
    }
}

template<class R, class... T> R Record( const char *pName, T... args )
{
    // pActive is dereferenced unchecked, so a thunk may run only while a recorder is installed.
    // The two folds stay separate and run left to right: a glGen* call for 2 names has its 2 in
    // aArgs before Respond fills the array.
    GLRecorder &r = *GLRecorder::pActive;
    GLRecorder::Call &c = r.Begin(pName);
    (AddArg(r, c, args), ...);
    (RespondArg(r, c, args), ...);
    if constexpr (std::is_void_v<R>) return;
    else if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(const_cast<void *>(r.AnswerPointer(c)));
    else return static_cast<R>(r.AnswerNumber(c));
}

// Recording thunks, one per entry
#define VELMO_GL_RECORD_THUNK(ret, name, params, args) \
    ret GLAPIENTRY Rec_##name params { return std::apply([]( auto... v ) { return Record<ret>(#name, v...); }, std::make_tuple args); }
VELMO_GL_ENTRY_POINTS(VELMO_GL_RECORD_THUNK)
#undef VELMO_GL_RECORD_THUNK

// No-op thunks
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
template<class R> R Zero( )
{
    if constexpr (std::is_void_v<R>) return;
    else return R{};
}
#define VELMO_GL_NOOP_THUNK(ret, name, params, args) ret GLAPIENTRY Nop_##name params { return Zero<ret>(); }
VELMO_GL_ENTRY_POINTS(VELMO_GL_NOOP_THUNK)
#undef VELMO_GL_NOOP_THUNK
#pragma GCC diagnostic pop

bool Is( const GLRecorder::Call &c, const char *pName ) { return c.sName == pName; }

// One recorded argument back in its declared type
template<class T> T ArgAt( const GLRecorder::Call &c, size_t &i, const float *pData )
{
    // Mirrors AddArg branch for branch: other numeric pointers were never stored, so they must not
    // advance i. For glLightfv(light, pname, p) the two scalars take aArgs[0] and aArgs[1], and p
    // becomes pData.
    if constexpr (std::is_same_v<T, const GLfloat *>) return pData;
    else if constexpr (std::is_pointer_v<T> && std::is_arithmetic_v<std::remove_pointer_t<T>>) return nullptr;
    else if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(uintptr_t(c.aArgs[i++]));
    else return static_cast<T>(c.aArgs[i++]);
}

template<class R, class... P> std::function<void()> Bind( R (GLAPIENTRY *f)( P... ), const GLRecorder::Call &c )
{
    // The closure shares ownership of a copy of the floats, so the pointer inside oArgs stays
    // valid when the closure is copied or outlives the recorder.
    auto pData = std::make_shared<std::vector<float>>(c.aData);
    size_t i = 0;
    std::tuple<P...> oArgs { ArgAt<P>(c, i, pData->data())... };   // braces: evaluated left to right
    (void)i;                                                        // unread by entries without arguments
    return [f, oArgs, pData]( ) { std::apply(f, oArgs); };
}

// Floats that a call reads through its pointer argument
size_t FloatCount( const GLRecorder::Call &c )
{
    // AddArg runs left to right, so the last scalar stored before the float pointer is the pname
    // in calls that have one.
    const GLenum ePname = c.aArgs.empty() ? 0 : GLenum(c.aArgs.back());
    if (Is(c, "glLoadMatrixf") || Is(c, "glMultMatrixf")) return 16;
    if (Is(c, "glTexGenfv") || Is(c, "glProgramLocalParameter4fvARB")) return 4;
    if (Is(c, "glFogfv"))          return ePname == GL_FOG_COLOR ? 4 : 1;
    if (Is(c, "glLightModelfv"))   return ePname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1;
    if (Is(c, "glTexEnvfv"))       return ePname == GL_TEXTURE_ENV_COLOR ? 4 : 1;
    if (Is(c, "glTexParameterfv")) return ePname == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
    if (Is(c, "glTexBumpParameterfvATI")) return c.aArgs.size() >= 1 && GLenum(c.aArgs[0]) == GL_BUMP_ROT_MATRIX_ATI ? 4 : 1;
    if (Is(c, "glLightfv"))
    {
        if (ePname == GL_SPOT_DIRECTION) return 3;
        return ePname == GL_AMBIENT || ePname == GL_DIFFUSE || ePname == GL_SPECULAR || ePname == GL_POSITION ? 4 : 1;
    }
    if (Is(c, "glMaterialfv"))
    {
        if (ePname == GL_SHININESS) return 1;
        return ePname == GL_COLOR_INDEXES ? 3 : 4;
    }
    // The third scalar counts vectors of four floats: a count of 3 reads 12 floats.
    if (Is(c, "glProgramEnvParameters4fvEXT") || Is(c, "glProgramLocalParameters4fvEXT"))
        return c.aArgs.size() >= 3 ? size_t(c.aArgs[2]) * 4 : 0;
    // A call not listed above records no floats, so a new entry that takes const GLfloat * needs
    // its count here.
    return 0;
}

} // namespace

namespace {

// Whole numbers exactly (enums, handles, addresses), others with float precision
void AppendNumber( std::string &s, double v, bool bFirst )
{
    char aBuf[64];
    // The range test comes first since converting a double that int64_t cannot hold is undefined;
    // within the range doubles hold whole numbers exactly. 3.0 prints as 3, 0.1f as 0.100000001.
    if (v > -9.0e15 && v < 9.0e15 && v == double(int64_t(v))) std::snprintf(aBuf, sizeof(aBuf), "%s%lld", bFirst ? "" : ", ", (long long)v);
    else                                                       std::snprintf(aBuf, sizeof(aBuf), "%s%.9g", bFirst ? "" : ", ", v);
    s += aBuf;
}

} // namespace

std::string GLRecorder::Call::ToString( ) const
{
    std::string s = sName + "(";
    for (size_t i = 0; i < aArgs.size(); ++i) AppendNumber(s, aArgs[i], i == 0);
    s += ")";
    if (!aData.empty())
    {
        s += "[";
        for (size_t i = 0; i < aData.size(); ++i) AppendNumber(s, double(aData[i]), i == 0);
        s += "]";
    }
    return s;
}

GLRecorder::~GLRecorder( )
{
    // Uninstall empties the shared table whichever recorder calls it, so one that has been
    // replaced must leave the table to its successor.
    if (pActive == this) Uninstall();
}

void GLRecorder::Install( )
{
    GLEntryPoints &t = GLEntryPoints::oTable;
#define VELMO_GL_SET_RECORD(ret, name, params, args) t.name = Rec_##name;
    VELMO_GL_ENTRY_POINTS(VELMO_GL_SET_RECORD)
#undef VELMO_GL_SET_RECORD
    pActive = this;
}

void GLRecorder::Uninstall( )
{
    GLEntryPoints::oTable.Clear();
    if (pActive == this) pActive = nullptr;
}

void *GLRecorder::RecordingEntry( const char *pName )
{
#define VELMO_GL_FIND_RECORD(ret, name, params, args) if (std::strcmp(pName, #name) == 0) return reinterpret_cast<void *>(Rec_##name);
    VELMO_GL_ENTRY_POINTS(VELMO_GL_FIND_RECORD)
#undef VELMO_GL_FIND_RECORD
    return nullptr;
}

void GLRecorder::InstallNoOp( )
{
    // pActive is left as it is, so a recorder that was active still empties the table when
    // destroyed.
    GLEntryPoints &t = GLEntryPoints::oTable;
#define VELMO_GL_SET_NOOP(ret, name, params, args) t.name = Nop_##name;
    VELMO_GL_ENTRY_POINTS(VELMO_GL_SET_NOOP)
#undef VELMO_GL_SET_NOOP
}

std::vector<std::function<void()>> GLRecorder::MakeReplay( ) const
{
    std::vector<std::function<void()>> a;
    const GLEntryPoints &t = GLEntryPoints::oTable;
    for (const Call &c : aCalls)
    {
// The entry is read from the table now, not when the closure runs, so later installs do not
// redirect a replay. Calls whose entry is null are skipped, and the result can be shorter than
// aCalls.
#define VELMO_GL_BIND_CALL(ret, name, params, args) if (c.sName == #name) { if (t.name) a.push_back(Bind(t.name, c)); continue; }
        VELMO_GL_ENTRY_POINTS(VELMO_GL_BIND_CALL)
#undef VELMO_GL_BIND_CALL
    }
    return a;
}

std::vector<std::string> GLRecorder::Texts( ) const
{
    std::vector<std::string> a;
    for (const Call &c : aCalls) a.push_back(c.ToString());
    return a;
}

std::vector<std::string> GLRecorder::Names( ) const
{
    std::vector<std::string> a;
    for (const Call &c : aCalls) a.push_back(c.sName);
    return a;
}

size_t GLRecorder::Count( const char *pName ) const
{
    size_t n = 0;
    for (const Call &c : aCalls) n += c.sName == pName;
    return n;
}

GLRecorder::Call &GLRecorder::Begin( const char *pName )
{
    // The reference returned is valid until the next Begin or Clear, as growing the vector may
    // move the calls.
    aCalls.emplace_back();
    aCalls.back().sName = pName;
    return aCalls.back();
}

void GLRecorder::AddFloats( Call &c, const GLfloat *p )
{
    if (p == nullptr) return;
    const size_t n = FloatCount(c);
    c.aData.insert(c.aData.end(), p, p + n);
}

void GLRecorder::Respond( Call &c, GLuint *p )
{
    // Generated object names
    if (c.sName.rfind("glGen", 0) == 0 && !c.aArgs.empty())
    {
        // One counter serves all kinds of object: with iNextName at 1, a count of 3 yields 1, 2, 3
        // and the next call starts at 4.
        for (GLsizei i = 0; i < GLsizei(c.aArgs[0]); ++i) p[i] = iNextName++;
        return;
    }
    const GLenum ePname = c.aArgs.empty() ? 0 : GLenum(c.aArgs.back());
    // The look-up uses the pname alone, whatever target precedes it. Each scripted value is
    // written, so the list must fit the caller's array; an unscripted pname writes a single 0.
    auto it = oIntegers.find(ePname);
    if (it == oIntegers.end()) { p[0] = 0; return; }
    for (size_t i = 0; i < it->second.size(); ++i) p[i] = GLuint(it->second[i]);
}

void GLRecorder::Respond( Call &c, GLint *p )
{
    const GLenum ePname = c.aArgs.empty() ? 0 : GLenum(c.aArgs.back());
    auto it = oIntegers.find(ePname);
    if (it == oIntegers.end()) { p[0] = 0; return; }
    for (size_t i = 0; i < it->second.size(); ++i) p[i] = GLint(it->second[i]);
}

void GLRecorder::Respond( Call &c, GLfloat *p )
{
    const GLenum ePname = c.aArgs.empty() ? 0 : GLenum(c.aArgs.back());
    auto it = oIntegers.find(ePname);
    if (it == oIntegers.end()) { p[0] = 0.0f; return; }
    for (size_t i = 0; i < it->second.size(); ++i) p[i] = GLfloat(it->second[i]);
}

void GLRecorder::Respond( Call &c, GLboolean *p )
{
    const GLenum ePname = c.aArgs.empty() ? 0 : GLenum(c.aArgs.back());
    auto it = oIntegers.find(ePname);
    if (it == oIntegers.end()) { p[0] = GL_FALSE; return; }
    for (size_t i = 0; i < it->second.size(); ++i) p[i] = it->second[i] != 0 ? GL_TRUE : GL_FALSE;
}

int64_t GLRecorder::AnswerNumber( const Call &c )
{
    // Record returns before this for void entries, so results queued for them are never taken.
    // With { 0 } queued, the first call answers 0 and the next falls to the defaults.
    auto it = oAnswers.find(c.sName);
    if (it != oAnswers.end() && !it->second.empty())
    {
        const int64_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    if (Is(c, "glCheckFramebufferStatusEXT"))                       return GL_FRAMEBUFFER_COMPLETE_EXT;
    if (Is(c, "glGetError") || Is(c, "glIsEnabled"))                return 0;
    return 1;                                                       // success of the other calls
}

const void *GLRecorder::AnswerPointer( const Call &c )
{
    if (Is(c, "glGetString"))
    {
        auto it = oStrings.find(GLenum(c.aArgs[0]));
        // The pointer is into the recorder's own string and lasts until that string changes or the
        // recorder goes; an unscripted name answers null.
        return it == oStrings.end() ? nullptr : it->second.c_str();
    }
    if (Is(c, "glMapBufferARB"))            return pMappedMemory;
    if (Is(c, "wglCreateContext"))          return pNewContext;
    if (Is(c, "wglGetExtensionsStringARB")) return sWindowSystemExtensions.c_str();
    return nullptr;
}
