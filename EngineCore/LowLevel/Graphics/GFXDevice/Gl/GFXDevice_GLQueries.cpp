// Occlusion queries of the OpenGL back-end: sample-counting query objects. A handle is the query
// object's name, 0 for none; the device keeps no list of them (their holders destroy them).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

namespace Corvane { namespace EngineCore {

namespace {

bool CreateQuery( GFXDevice &, GFXHandle &hQuery )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    GLuint n = 0;
    if (gl.glGenQueriesARB) gl.glGenQueriesARB(1, &n);
    hQuery = n;
    return n != 0;
}

void DestroyQuery( GFXDevice &, GFXHandle hQuery )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const GLuint n = GLuint(hQuery);
    if (hQuery != 0 && gl.glDeleteQueriesARB) gl.glDeleteQueriesARB(1, &n);
}

bool BeginQuery( GFXDevice &, GFXHandle hQuery )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (hQuery == 0 || !gl.glBeginQueryARB) return false;
    gl.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, GLuint(hQuery));
    return true;
}

// Closes the current sample query whatever the handle (also for 0).
void EndQuery( GFXDevice &, GFXHandle )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (gl.glEndQueryARB) gl.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
}

// True once the result exists, which then goes to iSamples; iSamples is untouched before.
bool CheckQuery( GFXDevice &, GFXHandle hQuery, uint32_t &iSamples )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (hQuery == 0 || !gl.glGetQueryObjectuivARB) return false;
    GLuint iAvailable = 0;
    gl.glGetQueryObjectuivARB(GLuint(hQuery), GL_QUERY_RESULT_AVAILABLE_ARB, &iAvailable);
    if (iAvailable == 0) return false;
    GLuint iResult = 0;
    gl.glGetQueryObjectuivARB(GLuint(hQuery), GL_QUERY_RESULT_ARB, &iResult);
    iSamples = iResult;
    return true;
}

} // namespace

void InstallGLQueryVariants( GFXDevice::Variants &v )
{
    v.pCreateOcclusionQuery  = &CreateQuery;
    v.pDestroyOcclusionQuery = &DestroyQuery;
    v.pBeginOcclusionQuery   = &BeginQuery;
    v.pEndOcclusionQuery     = &EndQuery;
    v.pCheckOcclusionQuery   = &CheckQuery;
}

}} // namespace Corvane::EngineCore
