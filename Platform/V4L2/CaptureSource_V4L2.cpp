/*
 * Lists the capture nodes of a folder, streams one of them through mapped driver buffers and hands
 * out its newest picture on request. Start picks a node by its place in ListNodes, the same order
 * ListDevices reports, settles format and size, then leaves the buffers to StartStreaming.
 * PollFrame drains the driver's queue and lets TakeFrame copy one picture into aFrame. Failures
 * that end Start or StartStreaming go through Fail, which calls Stop, so a camera is either
 * streaming or closed; iFile tells which.
 */
#include "Platform/V4L2/CaptureSource_V4L2.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane { namespace EngineCore {

namespace {

// The ioctls, retried when a signal interrupts them
int Control( int iFile, unsigned long iRequest, void *pArgument )
{
    int r;
    do r = v4l2_ioctl(iFile, iRequest, pArgument); while (r == -1 && errno == EINTR);
    return r;
}

// For descriptors from plain open(), as ListNodes uses for its probe. The streaming descriptor
// comes from v4l2_open and goes through Control, or libv4l2 could not convert its pictures.
int PlainControl( int iFile, unsigned long iRequest, void *pArgument )
{
    int r;
    do r = ioctl(iFile, iRequest, pArgument); while (r == -1 && errno == EINTR);
    return r;
}

// "video" followed by decimal digits only: the node's number; false otherwise
bool ParseNodeName( const char *pName, uint32_t &iNumber )
{
    if (std::strncmp(pName, "video", 5) != 0 || pName[5] == 0) return false;
    uint64_t n = 0;
    for (const char *p = pName + 5; *p; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        // The sum is 64 bits wide and is checked after each digit, so it cannot wrap before the
        // test: at most 4294967295 * 10 + 9 is reached. "video10" gives 10, "video4294967296" is
        // turned down, and iNumber is written only on success.
        n = n * 10 + uint32_t(*p - '0');
        if (n > 0xFFFFFFFFu) return false;
    }
    iNumber = uint32_t(n);
    return true;
}

// The capabilities of the node itself when the driver tells them apart from the whole device's
uint32_t NodeCapabilities( const v4l2_capability &c )
{
    // One device can register several nodes, and its overall set may name video capture for a node
    // that only carries something else, such as metadata.
    return (c.capabilities & V4L2_CAP_DEVICE_CAPS) ? c.device_caps : c.capabilities;
}

} // namespace

CaptureSource *CaptureSource::pInstalled = nullptr;

CaptureSource *CaptureSource::GetInstance( )
{
    static CaptureSource_V4L2 oSystem;
    return pInstalled ? pInstalled : &oSystem;
}

void CaptureSource::Install( CaptureSource *p )
{
    // Only the pointer is stored: the source used before is not stopped, and p has to outlive its
    // use.
    pInstalled = p;
}

CaptureSource_V4L2::CaptureSource_V4L2( const char *pDeviceFolder ) : sFolder(pDeviceFolder ? pDeviceFolder : "/dev")
{
}

// ---------------------------------------------------------------------------------------------
// Devices

std::vector<CaptureSource_V4L2::Node> CaptureSource_V4L2::ListNodes( ) const
{
    std::vector<Node> aNodes;
    DIR *pDir = opendir(sFolder.c_str());
    if (pDir == nullptr) return aNodes;
    while (const dirent *e = readdir(pDir))
    {
        uint32_t n = 0;
        if (ParseNodeName(e->d_name, n)) aNodes.push_back({ n, sFolder + "/" + e->d_name, std::string() });
    }
    closedir(pDir);
    // readdir promises no order. Comparing numbers rather than names puts video2 before video10,
    // and Start's device index counts in this order.
    std::sort(aNodes.begin(), aNodes.end(), []( const Node &a, const Node &b ) { return a.iNumber < b.iNumber; });

    // Only character devices are asked, and only those that capture video stay.
    std::vector<Node> aCapture;
    for (Node &o : aNodes)
    {
        if (aCapture.size() >= kMaxDevices) break;
        const int f = open(o.sPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (f < 0) continue;
        struct stat st;
        v4l2_capability c;
        std::memset(&c, 0, sizeof(c));
        if (fstat(f, &st) == 0 && S_ISCHR(st.st_mode) && PlainControl(f, VIDIOC_QUERYCAP, &c) == 0 &&
            (NodeCapabilities(c) & V4L2_CAP_VIDEO_CAPTURE) != 0)
        {
            o.sName.assign(reinterpret_cast<const char *>(c.card), strnlen(reinterpret_cast<const char *>(c.card), sizeof(c.card)));
            aCapture.push_back(o);
        }
        close(f);
    }
    return aCapture;
}

uint32_t CaptureSource_V4L2::ListDevices( std::vector<std::string> &aNames )
{
    aNames.clear();
    // The position in this list is the iDevice of Start. Start lists the nodes anew, so a camera
    // plugged or unplugged in between can shift the positions.
    for (const Node &o : ListNodes()) aNames.push_back(o.sName);
    return uint32_t(aNames.size());
}

// ---------------------------------------------------------------------------------------------
// The camera

bool CaptureSource_V4L2::Fail( const std::string &sWhat, int iError )
{
    sLastError = sWhat;
    if (iError != 0) { sLastError += " ("; sLastError += std::strerror(iError); sLastError += ")"; }
    Stop();
    return false;
}

bool CaptureSource_V4L2::Start( uint32_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate )
{
    Stop();
    sLastError.clear();
    const std::vector<Node> aNodes = ListNodes();
    if (iDevice >= aNodes.size())
        return Fail("no capture device " + std::to_string(iDevice) + " in " + sFolder + " (" + std::to_string(aNodes.size()) + " found)", 0);
    const std::string &sPath = aNodes[iDevice].sPath;

    iFile = v4l2_open(sPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (iFile < 0) { const int e = errno; iFile = -1; return Fail(sPath + ": cannot open", e); }

    // The wanted size in 24-bit blue-first pixels; libv4l2 converts from the camera's own format.
    v4l2_format f;
    std::memset(&f, 0, sizeof(f));
    f.type                  = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width         = iWidth;
    f.fmt.pix.height        = iHeight;
    f.fmt.pix.pixelformat   = V4L2_PIX_FMT_BGR24;
    f.fmt.pix.field         = V4L2_FIELD_ANY;
    if (Control(iFile, VIDIOC_S_FMT, &f) != 0) return Fail(sPath + ": the format is refused", errno);
    // A driver may accept the request and substitute another format; TakeFrame copies three bytes
    // a pixel, so any other is refused.
    if (f.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) return Fail(sPath + ": no 24-bit pictures", 0);
    // The size the driver gives is the picture's; it must fit the engine's 16-bit sizes.
    if (f.fmt.pix.width == 0 || f.fmt.pix.height == 0 || f.fmt.pix.width > 0xFFFF || f.fmt.pix.height > 0xFFFF)
        return Fail(sPath + ": unusable picture size " + std::to_string(f.fmt.pix.width) + "x" + std::to_string(f.fmt.pix.height), 0);
    iFrameWidth   = uint16_t(f.fmt.pix.width);
    iFrameHeight  = uint16_t(f.fmt.pix.height);
    // Driver rows may be padded: 642 pixels need 1926 bytes, and a driver reporting 1928 sets the
    // stride to 1928. A report below 1926, such as 0, becomes 1926.
    iDriverStride = std::max<uint32_t>(f.fmt.pix.bytesperline, uint32_t(iFrameWidth) * 3);

    // The frame interval is a wish: drivers without it keep their own rate.
    if (iRate != 0)
    {
        v4l2_streamparm p;
        std::memset(&p, 0, sizeof(p));
        p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        p.parm.capture.timeperframe.numerator   = 1;
        p.parm.capture.timeperframe.denominator = iRate;
        Control(iFile, VIDIOC_S_PARM, &p);
    }

    // The frame's byte count travels as 32 bits.
    const uint64_t iBytes = uint64_t(iFrameWidth) * iFrameHeight * 3;
    if (iBytes > 0xFFFFFFFFu) return Fail(sPath + ": picture too large", 0);
    aFrame.reset(new (std::nothrow) uint8_t[size_t(iBytes)]);
    if (!aFrame) return Fail(sPath + ": no memory for a picture", 0);
    iFrameBytes = uint32_t(iBytes);
    return StartStreaming();
}

bool CaptureSource_V4L2::StartStreaming( )
{
    v4l2_requestbuffers r;
    std::memset(&r, 0, sizeof(r));
    r.count     = kBufferCount;
    r.type      = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    r.memory    = V4L2_MEMORY_MMAP;
    if (Control(iFile, VIDIOC_REQBUFS, &r) != 0) return Fail("the camera has no streaming buffers", errno);
    // The driver may grant fewer or more than kBufferCount and writes its own number into r.count,
    // which the loop below follows.
    if (r.count == 0) return Fail("the camera gave no streaming buffers", 0);

    for (uint32_t i = 0; i < r.count; ++i)
    {
        v4l2_buffer b;
        std::memset(&b, 0, sizeof(b));
        b.type      = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory    = V4L2_MEMORY_MMAP;
        b.index     = i;
        if (Control(iFile, VIDIOC_QUERYBUF, &b) != 0) return Fail("a streaming buffer cannot be queried", errno);
        void *p = v4l2_mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, iFile, b.m.offset);
        if (p == MAP_FAILED) return Fail("a streaming buffer cannot be mapped", errno);
        // Recorded before the queueing that may still fail, so that Stop unmaps it. The buffers
        // are added in index order, which lets TakeFrame use the driver's index directly.
        aBuffers.push_back({ p, b.length });
        if (Control(iFile, VIDIOC_QBUF, &b) != 0) return Fail("a streaming buffer cannot be queued", errno);
    }
    v4l2_buf_type t = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(iFile, VIDIOC_STREAMON, &t) != 0) return Fail("the stream does not start", errno);
    return true;
}

void CaptureSource_V4L2::Stop( )
{
    if (iFile >= 0)
    {
        v4l2_buf_type t = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(iFile, VIDIOC_STREAMOFF, &t);
        for (const Mapping &m : aBuffers) v4l2_munmap(m.pData, m.iLength);
        v4l2_requestbuffers r;
        std::memset(&r, 0, sizeof(r));
        r.type      = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        r.memory    = V4L2_MEMORY_MMAP;
        // A count of 0, left by the memset, asks the driver to free its buffers; it may refuse
        // while they are still mapped, hence the unmapping first.
        Control(iFile, VIDIOC_REQBUFS, &r);
        v4l2_close(iFile);
    }
    iFile = -1;
    aBuffers.clear();
    aFrame.reset();
    iFrameBytes = 0;
    iFrameWidth = iFrameHeight = 0;
    iDriverStride = 0;
}

// ---------------------------------------------------------------------------------------------
// Frames

bool CaptureSource_V4L2::TakeFrame( uint32_t iIndex, uint32_t iBytesUsed )
{
    // The driver's byte count and buffer both bound what is read: a frame cut short is dropped.
    const uint64_t iNeeded = uint64_t(iDriverStride) * (iFrameHeight - 1) + uint64_t(iFrameWidth) * 3;
    // The last row needs no padding: 642x480 with a stride of 1928 needs 1928 * 479 + 1926 =
    // 925438 bytes. The height is at least 1 here, as Start refuses 0.
    if (iIndex >= aBuffers.size() || iBytesUsed < iNeeded || aBuffers[iIndex].iLength < iNeeded) return false;
    const uint8_t *pSource = static_cast<const uint8_t *>(aBuffers[iIndex].pData);
    const size_t iRow = size_t(iFrameWidth) * 3;
    // Of 480 rows, source row 0 lands in row 479 and row 479 in row 0; the padding is left behind,
    // so aFrame is packed.
    for (uint32_t y = 0; y < iFrameHeight; ++y)
        std::memcpy(aFrame.get() + size_t(iFrameHeight - 1 - y) * iRow, pSource + size_t(y) * iDriverStride, iRow);
    return true;
}

const uint8_t *CaptureSource_V4L2::PollFrame( uint32_t &iBytes )
{
    iBytes = 0;
    if (iFile < 0) return nullptr;

    // Every frame queued so far is taken; only the newest is kept, the others go straight back.
    bool bHave = false;
    v4l2_buffer oNewest;
    std::memset(&oNewest, 0, sizeof(oNewest));
    // One try more than there are buffers: with 4, at most 5. Buffers handed back can fill again
    // during the loop, so without the bound a fast camera could keep it going.
    for (uint32_t i = 0; i <= aBuffers.size(); ++i)
    {
        v4l2_buffer b;
        std::memset(&b, 0, sizeof(b));
        b.type      = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory    = V4L2_MEMORY_MMAP;
        if (Control(iFile, VIDIOC_DQBUF, &b) != 0) break;            // EAGAIN: nothing more yet
        if (bHave) Control(iFile, VIDIOC_QBUF, &oNewest);
        oNewest = b;
        bHave = true;
    }
    if (!bHave) return nullptr;
    const bool bTaken = (oNewest.flags & V4L2_BUF_FLAG_ERROR) == 0 && TakeFrame(oNewest.index, oNewest.bytesused);
    // Given back only after the copy, as the driver may overwrite it from then on, and given back
    // for a rejected frame too, or the driver would run out of buffers.
    Control(iFile, VIDIOC_QBUF, &oNewest);
    if (!bTaken) return nullptr;
    iBytes = iFrameBytes;
    // Points into the source's own memory: the next successful poll overwrites it and Stop frees
    // it.
    return aFrame.get();
}

}} // namespace Corvane::EngineCore
