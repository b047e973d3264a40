/*
 * Exercises how a device holds its vertex and index sources, picks a back-end by driver, and
 * passes buffer calls to a recorder. Reference counts serve as the evidence: a buffer starts with
 * its creator's reference, and a bound slot adds one until the slot changes or the device lets go.
 * The dispatch test swaps entries in a static variants table that it must put back, and the
 * recording test compares call texts.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXBufferBackEnd.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using VB = GFXVertexBuffer;
using IB = GFXIndexBuffer;

struct Sources
{
    Sources( )
    {
        // Each buffer leaves here with a count of 1, the creator's own, which is what kFree
        // expects.
        for (VB *&p : a) EXPECT_TRUE(VB::Create(VB::kVertexFormatPNT, VB::kUsageStatic, 0, 2, &p));
        EXPECT_TRUE(IB::Create(2, IB::kUsageStatic, 0, 3, &pIndex));
    }
    ~Sources( ) { for (VB *p : a) p->Release(); pIndex->Release(); }
    void Bind( GFXDevice &d ) const
    {
        d.SetVertexSource(a[0]); d.SetColorSource(a[1]); d.SetTangentSource(a[2]); d.SetLightMapSource(a[3]); d.SetIndexSource(pIndex);
    }
    std::vector<uint32_t> Counts( ) const
    {
        return { a[0]->GetRefCount(), a[1]->GetRefCount(), a[2]->GetRefCount(), a[3]->GetRefCount(), pIndex->GetRefCount() };
    }
    VB *a[4] = { };
    IB *pIndex = nullptr;
};

// One entry per source: 2 is the creator plus one device slot, 1 is the creator alone.
const std::vector<uint32_t> kBound(5, 2), kFree(5, 1);

} // namespace

TEST(GFXDeviceBuffers, SourcesHoldOneReferenceUntilTheFrameEnds)
{
    // The device is declared first, so it is destroyed last and can still hold the sources when s
    // drops its own references.
    GFXBufferTestDevice d;
    Sources s;
    s.Bind(d);
    EXPECT_EQ(s.Counts(), kBound);
    s.Bind(d);                                          // the current object: nothing changes
    EXPECT_EQ(s.Counts(), kBound);
    EXPECT_EQ(d.GetVertexSource(), s.a[0]);
    EXPECT_EQ(d.GetColorSource(), s.a[1]);
    EXPECT_EQ(d.GetTangentSource(), s.a[2]);
    EXPECT_EQ(d.GetLightMapSource(), s.a[3]);
    EXPECT_EQ(d.GetIndexSource(), s.pIndex);
    d.SetVertexSource(s.a[1]);
    EXPECT_EQ(s.a[0]->GetRefCount(), 1u);
    // Creator, colour slot and now the vertex slot make 3; clearing the vertex slot then takes
    // back just one.
    EXPECT_EQ(s.a[1]->GetRefCount(), 3u);
    d.SetVertexSource(nullptr);
    EXPECT_EQ(s.a[1]->GetRefCount(), 2u);

    struct Case { const char *pName; bool (*pEnd)( GFXDevice & ); };
    const Case aCases[] =
    {
        { "EndScene", []( GFXDevice &x ) { return x.EndScene(); } },
        { "Reset",    []( GFXDevice &x ) { return x.Reset(); } },
        { "SetRenderTarget to another target", []( GFXDevice &x ) { return x.SetRenderTarget(nullptr); } },
        { "Shutdown", []( GFXDevice &x ) { return x.Shutdown(); } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        s.Bind(d);
        // The current target again keeps them.
        d.SetRenderTarget(d.GetCurrentRenderTarget());
        EXPECT_EQ(s.Counts(), kBound);
        c.pEnd(d);
        EXPECT_EQ(s.Counts(), kFree);
        EXPECT_EQ(d.GetVertexSource(), nullptr);
        EXPECT_EQ(d.GetIndexSource(), nullptr);
        // The third case switched targets, so the default one is put back before the next round.
        d.SetRenderTarget(d.GetDefaultRenderTarget());
    }
    s.Bind(d);                                          // the destructor gives them back too
}

TEST(GFXDeviceBuffers, DispatchByTheDriverByte)
{
    GFXBufferTestDevice d;
    // The null back-end has no hardware buffers.
    GFXHandle h = 0;
    EXPECT_FALSE(d.CreateHardwareVertexBuffer(h, 32, 64, 0, 0, 1));
    EXPECT_FALSE(d.CreateHardwareIndexBuffer(h, 2, 6, 0, 0));
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(1, 0, 4, "abcd", 0));
    EXPECT_EQ(h, 0u);

    // Direct3D: the device drops the handle from its live list after the variant released it.
    static int iDestroyed = 0;
    GFXDevice::Variants oSaved = GFXDevice::oVariantsDX9;
    // A lambda without captures fits the function pointer, so it counts through a static variable.
    // It leaves the handle alone, which means that the zero found below comes from the device.
    GFXDevice::oVariantsDX9.pDestroyHardwareVertexBuffer = []( GFXDevice &, GFXHandle & ) { ++iDestroyed; };
    GFXDevice::oVariantsDX9.pDestroyHardwareIndexBuffer  = []( GFXDevice &, GFXHandle & ) { ++iDestroyed; };
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    d.LiveVertexBuffers().Add(0x1000);
    d.LiveIndexBuffers().Add(0x2000);
    GFXHandle hv = 0x1000, hi = 0x2000;
    d.DestroyHardwareVertexBuffer(hv);
    d.DestroyHardwareIndexBuffer(hi);
    EXPECT_EQ(iDestroyed, 2);
    EXPECT_EQ(hv + hi, 0u);
    EXPECT_EQ(d.LiveVertexBuffers().GetCount() + d.LiveIndexBuffers().GetCount(), 0u);

    // Nothing at all while the device is not initialised
    d.SetDriver(GFXDevice::kDriverNULL);
    // Shutting down under the null driver and then choosing Direct3D 9 again leaves the
    // uninitialised state as the reason why the counter stays at 2.
    d.Shutdown();
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    hv = 0x1000;
    d.DestroyHardwareVertexBuffer(hv);
    EXPECT_EQ(iDestroyed, 2);
    EXPECT_EQ(hv, 0x1000u);
    GFXDevice::oVariantsDX9 = oSaved;
}

TEST(GFXDeviceBuffers, BufferCallsAreRecorded)
{
    GFXBufferTestDevice d;
    GFXBufferBackEnd oBackEnd;
    GFXRecordingDevice rec;
    VB *p = nullptr;
    ASSERT_TRUE(VB::Create(VB::kVertexFormatPC, VB::kUsageDynamic, 1, 4, &p));
    // The lock covers two vertices from index 1; at 16 bytes each, that is offset 16 and size 32
    // in the recorded update.
    ASSERT_TRUE(p->Lock(VB::kLockModeWrite, 1, 2, VB::kLockOptionNoOverwrite));
    p->Unlock();
    d.SetVertexSource(p);
    // The device's reference now keeps the buffer alive, so the destroy call is recorded only
    // after the slot is cleared.
    p->Release();
    d.SetVertexSource(nullptr);
    const std::vector<std::string> a = rec.Texts();
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0], "CreateHardwareVertexBuffer(0, 16, 64, 1, 1, 5)");
    // The data pointer differs from run to run, so only the text before and after it is compared.
    EXPECT_EQ(a[1].substr(0, a[1].find('@')), "UpdateHardwareVertexBuffer(1, 16, 32, ");
    EXPECT_EQ(a[1].substr(a[1].rfind(',')), ", 2)");
    EXPECT_EQ(a[2].rfind("SetVertexSource(@", 0), 0u);
    EXPECT_EQ(a[3], "SetVertexSource(@(nil))");
    EXPECT_EQ(a[4], "DestroyHardwareVertexBuffer(1)");

    // Record-only with a forced Direct3D 9 driver: the answers come from the script.
    rec.Clear();
    rec.bRecordOnly = true;
    // A scripted 0 makes the hardware buffer fail, yet Create still succeeds with handle 0, and
    // the release records no destroy call.
    rec.oAnswers["CreateHardwareIndexBuffer"] = { 0 };
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    IB *q = nullptr;
    ASSERT_TRUE(IB::Create(4, IB::kUsageStatic, 0, 3, &q));
    EXPECT_FALSE(q->IsLocked());
    EXPECT_EQ(q->GetDeviceHandle(), 0u);
    q->Release();
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ "CreateHardwareIndexBuffer(0, 4, 12, 0, 0)" }));
    d.SetDriver(GFXDevice::kDriverNULL);
}
