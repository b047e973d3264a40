/*
 * Stands in for the window system's GL layer with tokens, scripted failures and a call log. A
 * window's pixel format is fixed when its token is made and looked up later by the format calls.
 * Live counts go up on successful creation and down on destruction, so a test can check that both
 * return to 0. Procedure look-ups go to GLRecorder.
 */
#include "support/FakeGLPlatform.h"
#include "support/GLRecorder.h"

#include <algorithm>

using namespace Corvane::EngineCore;

namespace {
std::string Number( int64_t i ) { return std::to_string(i); }
int32_t Attribute( const int32_t *p, int32_t eName, int32_t iDefault )
{
    // The list is name and value pairs ended by a name of 0. A null list or a missing name gives
    // the default.
    for (; p != nullptr && p[0] != 0; p += 2)
        if (p[0] == eName) return p[1];
    return iDefault;
}
}

FakeGLPlatform::FakeGLPlatform( )
{
    GLPlatform::Install(this);
}

FakeGLPlatform::~FakeGLPlatform( )
{
    GLPlatform::Install(nullptr);
}

void *FakeGLPlatform::CreateWindow( uint16_t iWidth, uint16_t iHeight, bool bFullScreen, int iPixelFormat )
{
    aCalls.push_back("CreateWindow(" + Number(iWidth) + "x" + Number(iHeight) + ", full screen " + Number(bFullScreen) +
                     ", format " + Number(iPixelFormat) + ")");
    if (bFailWindow) return nullptr;
    // Windows, parents and contexts draw from one counter, so no token is handed out twice, even
    // after a window is destroyed.
    void *p = reinterpret_cast<void *>(iNextToken++);
    aFormats.emplace_back(p, iPixelFormat);
    ++iLiveWindows;
    return p;
}

void *FakeGLPlatform::MakeParent( )
{
    void *p = reinterpret_cast<void *>(iNextToken++);
    aFormats.emplace_back(p, iParentFormat);
    return p;
}

void FakeGLPlatform::DestroyWindow( void *pWindow )
{
    aCalls.push_back("DestroyWindow");
    --iLiveWindows;
    aShownWindows.erase(pWindow);
}

void FakeGLPlatform::ShowWindow( void *pWindow, bool bShow )
{
    aCalls.push_back(bShow ? "ShowWindow(show)" : "ShowWindow(hide)");
    if (bShow) aShownWindows.insert(pWindow);
    else       aShownWindows.erase(pWindow);
}

void FakeGLPlatform::LeaveFullScreen( void *pWindow )
{
    aCalls.push_back(pWindow ? "LeaveFullScreen(window)" : "LeaveFullScreen(none)");
}

int FakeGLPlatform::GetPixelFormat( void *pWindow )
{
    for (auto &o : aFormats)
        if (o.first == pWindow) return o.second;
    // 0 means no format, the answer for a window not made here.
    return 0;
}

void *FakeGLPlatform::CreateContext( void *pWindow )
{
    aCalls.push_back("CreateContext");
    if (bFailContext || pWindow == nullptr) return nullptr;
    ++iLiveContexts;
    return reinterpret_cast<void *>(iNextToken++);
}

bool FakeGLPlatform::DeleteContext( void *pContext )
{
    aCalls.push_back("DeleteContext");
    --iLiveContexts;
    // Deleting the current context also clears the current window, as the two are only set
    // together.
    if (pCurrentContext == pContext) pCurrentContext = pCurrentWindow = nullptr;
    return true;
}

bool FakeGLPlatform::MakeCurrent( void *pWindow, void *pContext )
{
    aCalls.push_back(pContext ? "MakeCurrent" : "MakeCurrent(none)");
    // Releasing with a null context succeeds even when failure is scripted, so clean-up paths can
    // still run.
    if (pContext != nullptr && bFailMakeCurrent) return false;
    pCurrentWindow  = pContext ? pWindow : nullptr;
    pCurrentContext = pContext;
    return true;
}

void *FakeGLPlatform::GetProcAddress( const char *pName )
{
    // Core names of extension entries answer the extension's recording entry.
    if (void *p = GLRecorder::RecordingEntry(pName)) return p;
    // Reached when the plain name has no entry: glFoo is then tried as glFooARB and glFooEXT, in
    // that order.
    for (const char *pSuffix : { "ARB", "EXT" })
        if (void *p = GLRecorder::RecordingEntry((std::string(pName) + pSuffix).c_str())) return p;
    return nullptr;
}

bool FakeGLPlatform::SwapBuffers( void * )
{
    aCalls.push_back("SwapBuffers");
    return true;
}

bool FakeGLPlatform::SetSwapInterval( int iInterval )
{
    aCalls.push_back("SetSwapInterval(" + Number(iInterval) + ")");
    return true;
}

int FakeGLPlatform::ChoosePixelFormat( const int32_t *pAttributes )
{
    // The sample count matters only if sample buffers are requested; otherwise it is taken as 0
    // and format 1 is chosen.
    const int32_t iSamples = Attribute(pAttributes, kWGL_SAMPLE_BUFFERS_ARB, 0) ? Attribute(pAttributes, kWGL_SAMPLES_ARB, 0) : 0;
    aCalls.push_back("ChoosePixelFormat(samples " + Number(iSamples) + ")");
    if (iSamples == 0) return 1;
    if (!aAcceptedSamples.count(iSamples)) return 0;
    // With 4 accepted, a request for 4 samples gives format 3. Counts other than 2 and 4 give 0,
    // even if the test lists them as accepted.
    return iSamples == 2 ? 2 : iSamples == 4 ? 3 : 0;
}

bool FakeGLPlatform::SetPixelFormat( void *pWindow, int iFormat )
{
    aCalls.push_back("SetPixelFormat(" + Number(iFormat) + ")");
    // Nothing is changed: the call succeeds only if the window was made with this format, so a
    // window of format 1 refuses format 2.
    return GetPixelFormat(pWindow) == iFormat;
}
