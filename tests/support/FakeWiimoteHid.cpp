/*
 * Simulates the remote's end of a report pipe. Write records a report and passes it to Answer,
 * which updates the simulated LEDs, camera or memory and queues replies behind whatever the test
 * has pushed; Read then hands out the queue from the front. One mutex guards the queue, memory and
 * records, while the clock is a separate static atomic, so Now and Sleep need neither an instance
 * nor the lock.
 */
#include "support/FakeWiimoteHid.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace Corvane::EngineCore;

// Shared by successive instances and not reset by the constructor, so tests should compare
// differences rather than absolute times.
std::atomic<uint64_t> FakeWiimoteHid::iNow { 1000 };

FakeWiimoteHid::FakeWiimoteHid( )
{
    SetMemory(kCalibrationAddress, { 0x80, 0x80, 0x80, 0x00, 0x9A, 0x9A, 0x9A });
    WiimoteHid::Install(this);
}

FakeWiimoteHid::~FakeWiimoteHid( )
{
    WiimoteHid::Install(nullptr);
}

bool FakeWiimoteHid::Open( )
{
    std::lock_guard<std::mutex> g(oLock);
    ++iOpenCount;
    // An attempt that does not find the remote is counted too. Queued reports survive closing and
    // reopening.
    bOpen = bPresent;
    return bOpen;
}

void FakeWiimoteHid::Close( )
{
    std::lock_guard<std::mutex> g(oLock);
    bOpen = false;
}

bool FakeWiimoteHid::IsOpen( ) const
{
    std::lock_guard<std::mutex> g(oLock);
    return bOpen;
}

bool FakeWiimoteHid::Write( const uint8_t *p )
{
    std::lock_guard<std::mutex> g(oLock);
    // A failed write is neither recorded nor answered.
    if (!bOpen || (iFailWrites != 0 && p[0] == iFailWrites)) return false;
    Report a;
    std::memcpy(a.data(), p, kReportSize);
    aWritten.push_back(a);
    Answer(a);
    return true;
}

int32_t FakeWiimoteHid::Read( uint8_t *p, uint32_t iTimeoutMs )
{
    std::unique_lock<std::mutex> g(oLock);
    if (!bOpen) return -1;
    ++iReadCount;
    Entry e;
    if (!aQueue.empty())
    {
        e = aQueue.front();
        aQueue.pop_front();
    }
    else if (bStream) e = { aStream, int32_t(iStreamSize) };
    else              e = { Report(), 0 };
    if (e.iSize == 0)
    {
        // A time-out moves the fake clock on by the full wait, so a caller measuring with Now sees
        // it pass without really waiting.
        iNow.fetch_add(iTimeoutMs);
        // Unlocked before the optional real sleep, so that other threads can write or push
        // meanwhile.
        g.unlock();
        if (bSleepOnTimeOut) std::this_thread::sleep_for(std::chrono::milliseconds(iTimeoutMs));
        return 0;
    }
    if (e.iSize < 0) return -1;
    // Each report costs a millisecond, so a loop that waits on Now still ends while a stream
    // repeats forever.
    iNow.fetch_add(1);
    // A short report fills only its own bytes; the rest of the caller's buffer is left untouched.
    std::memcpy(p, e.a.data(), size_t(e.iSize));
    return e.iSize;
}

// ---------------------------------------------------------------------------------------------
// The remote's side

void FakeWiimoteHid::Answer( const Report &a )
{
    // Bit 0 of the first byte is not part of the address: 05 A4 00 20 gives 0x04A40020. Only the
    // memory cases use the result.
    const uint32_t iAddress = (uint32_t(a[1] & 0xFE) << 24) | (uint32_t(a[2]) << 16) | (uint32_t(a[3]) << 8) | a[4];
    switch (a[0])
    {
    case 0x11: iLEDs = a[1]; break;
    case 0x13: bIRClock = (a[1] & 0x04) != 0; break;
    case 0x1A: bIRLogic = (a[1] & 0x04) != 0; break;
    case 0x15:
        if (bAnswer)
        {
            Report r = { 0x20 };
            // With LEDs 0x10, a Nunchuk and both IR enables on, this gives 0x1A.
            r[3] = uint8_t((iLEDs & 0xF0) | (bNunchuk ? 0x02 : 0) | (bIRClock && bIRLogic ? 0x08 : 0));
            r[6] = kBattery;
            Queue(r);
        }
        break;
    case 0x16:
    {
        const bool bRefused = IsExtensionSpace(iAddress) && !bNunchuk;
        // At most 16 data bytes are taken, which end exactly at the report's last byte. A refused
        // write changes no memory but is still acknowledged, with the error.
        for (uint32_t i = 0; i < a[5] && i < 16 && !bRefused; ++i) aMemory[iAddress + i] = a[6 + i];
        if (bAnswer) Queue(Report{ 0x22, 0, 0, 0x16, uint8_t(bRefused ? kNoMemoryError : 0) });
        break;
    }
    case 0x17:
    {
        if (!bAnswer) break;
        const uint32_t iSize = (uint32_t(a[5]) << 8) | a[6];
        const uint8_t iError = iReadError ? iReadError : (IsExtensionSpace(iAddress) && !bNunchuk ? kNoMemoryError : 0);
        // A read of 20 bytes gives two replies, of 16 and 4 bytes, whose length nibbles are 0xF
        // and 0x3. An error ends the series after one reply without data; a size of 0 gets none.
        for (uint32_t iDone = 0; iDone < iSize; iDone += 16)
        {
            const uint32_t n = iSize - iDone < 16 ? iSize - iDone : 16;
            const uint16_t iOffset = uint16_t(iAddress + iDone);
            Report r = { 0x21, 0, 0, uint8_t(((n - 1) << 4) | iError), uint8_t(iOffset >> 8), uint8_t(iOffset) };
            for (uint32_t i = 0; i < n && iError == 0; ++i) r[6 + i] = MemoryAt(iAddress + iDone + i);
            Queue(r);
            if (bRepeatReplies) Queue(r);
            if (iError != 0) break;
        }
        break;
    }
    default: break;
    }
}

// Takes no lock: it runs inside Write, which already holds the non-recursive mutex.
void FakeWiimoteHid::Queue( const Report &a )
{
    aQueue.push_back({ a, int32_t(kReportSize) });
}

uint8_t FakeWiimoteHid::MemoryAt( uint32_t iAddress ) const
{
    const auto it = aMemory.find(iAddress);
    return it == aMemory.end() ? 0 : it->second;
}

void FakeWiimoteHid::SetMemory( uint32_t iAddress, const std::vector<uint8_t> &a )
{
    std::lock_guard<std::mutex> g(oLock);
    for (size_t i = 0; i < a.size(); ++i) aMemory[iAddress + uint32_t(i)] = a[i];
}

// ---------------------------------------------------------------------------------------------
// Input typed by the test

FakeWiimoteHid::Report FakeWiimoteHid::Parse( const char *pHex, uint32_t *pSize )
{
    Report a = { };
    uint32_t n = 0;
    while (pHex != nullptr && *pHex != 0 && n < kReportSize)
    {
        if (*pHex == ' ') { ++pHex; continue; }
        char aByte[3] = { pHex[0], pHex[1], 0 };
        a[n++] = uint8_t(std::strtoul(aByte, nullptr, 16));
        // Spaces are optional and a lone last digit counts as a byte: "30 8" gives 0x30, 0x08.
        pHex += pHex[1] != 0 ? 2 : 1;
    }
    if (pSize != nullptr) *pSize = n;
    return a;
}

void FakeWiimoteHid::Push( const char *pHex )
{
    uint32_t n = 0;
    const Report a = Parse(pHex, &n);
    Push(a, n);
}

void FakeWiimoteHid::Push( const Report &a, uint32_t iSize )
{
    std::lock_guard<std::mutex> g(oLock);
    // The size is capped because Read copies that many bytes out of the report.
    aQueue.push_back({ a, int32_t(iSize > kReportSize ? kReportSize : iSize) });
}

void FakeWiimoteHid::PushTimeOut( )
{
    std::lock_guard<std::mutex> g(oLock);
    aQueue.push_back({ Report(), 0 });
}

void FakeWiimoteHid::PushFailure( )
{
    std::lock_guard<std::mutex> g(oLock);
    aQueue.push_back({ Report(), -1 });
}

void FakeWiimoteHid::SetStream( const char *pHex )
{
    std::lock_guard<std::mutex> g(oLock);
    bStream = pHex != nullptr;
    aStream = Parse(pHex, &iStreamSize);
}

// ---------------------------------------------------------------------------------------------
// Record

std::vector<FakeWiimoteHid::Report> FakeWiimoteHid::Written( ) const
{
    // Returns a copy, so a test can examine it while another thread goes on writing.
    std::lock_guard<std::mutex> g(oLock);
    return aWritten;
}

std::vector<FakeWiimoteHid::Report> FakeWiimoteHid::WrittenWithID( uint8_t iID ) const
{
    std::lock_guard<std::mutex> g(oLock);
    std::vector<Report> a;
    for (const Report &r : aWritten) if (r[0] == iID) a.push_back(r);
    return a;
}

void FakeWiimoteHid::ClearWritten( )
{
    std::lock_guard<std::mutex> g(oLock);
    aWritten.clear();
}

uint32_t FakeWiimoteHid::GetReadCount( ) const
{
    std::lock_guard<std::mutex> g(oLock);
    return iReadCount;
}

uint32_t FakeWiimoteHid::GetOpenCount( ) const
{
    std::lock_guard<std::mutex> g(oLock);
    return iOpenCount;
}

bool FakeWiimoteHid::IsIRCameraOn( ) const
{
    std::lock_guard<std::mutex> g(oLock);
    return bIRClock && bIRLogic;
}

size_t FakeWiimoteHid::GetQueued( ) const
{
    std::lock_guard<std::mutex> g(oLock);
    return aQueue.size();
}
