/*
 * Answers questions about the system, the device and the user by asking System_Posix and Desktop,
 * and keeps many of the answers in static storage. For the language, the device texts and the home
 * and temporary folders, an empty or unknown value means "not determined yet": the getter asks the
 * system, stores a success and asks again after a failure. Setters write the same storage, so a
 * value set early takes the place of the system's answer. Device identifiers are stored as hashes.
 * The storage has no lock here, so a setter or a first query must not overlap another use from a
 * second thread.
 */
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Core/Md5.h"
#include "Platform/Desktop.h"
#include "Platform/Posix/System_Posix.h"

#include <chrono>
#include <cstring>

namespace Corvane { namespace EngineCore {

bool                    SystemUtils::bInitialized                               = false;
// Unknown doubles as "ask the system"; GetLanguage replaces it once it recognises the locale.
SystemUtils::Language   SystemUtils::eLanguage                                  = SystemUtils::kLanguageUnknown;
char                    SystemUtils::aDeviceName[kDeviceTextSize]               = { };
char                    SystemUtils::aDeviceModel[kDeviceTextSize]              = { };
char                    SystemUtils::aDeviceUniqueIdentifier[kDeviceTextSize]   = { };
char                    SystemUtils::aSystemVersion[kDeviceTextSize]            = { };
char                    SystemUtils::aSystemName[kDeviceTextSize]               = { };
char                    SystemUtils::aVideoDriverVersion[kDeviceTextSize]       = { };
char                    SystemUtils::aBlackBerryWindowGroupID[kDeviceTextSize]  = { };
// Fifteen characters and the terminator, filled on the first GetEngineBuildString.
char                    SystemUtils::aEngineBuild[16]                           = { };
String                  SystemUtils::sUserHomeDirectory;
String                  SystemUtils::sUserTemporaryDirectory;
void                   *SystemUtils::pJavaVM                                    = nullptr;
void                   *SystemUtils::pNaClModuleInstance                        = nullptr;
void                   *SystemUtils::pSPURSInstance                             = nullptr;
bool                    SystemUtils::bWakeLock                                  = true;
uint32_t                SystemUtils::iVideoMemorySize                           = 0;
int64_t               (*SystemUtils::pClock)( )                                 = nullptr;

namespace {

// Fixed text hashed in front of every device identifier.
const char kIdentifierPrefix[] = "Velmo";
// HashDeviceIdentifier copies five bytes and puts the identifier at offset 5, so a prefix of
// another length would not fit its arithmetic. Another text of the same length would still change
// the resulting identifiers.
static_assert(sizeof(kIdentifierPrefix) == 6, "five printable characters");

// ASCII letters alone, whatever the C locale is, so language codes compare the same for every
// user.
char Lower( char c )
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Lowers the letters of p but not those of pWord, so pWord must be given in lower case.
bool ContainsNoCase( const char *p, const char *pWord )
{
    const size_t n = std::strlen(pWord);
    for (; *p; ++p)
    {
        // The test of p[i] ends the comparison at the terminator, so a word longer than the rest
        // of the text is never read past its end.
        size_t i = 0;
        while (i < n && p[i] && Lower(p[i]) == pWord[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Two lower-case letters and a terminator; the look-ups compare the two letters and lower the
// caller's code first.
struct LanguagePrefix { char a[3]; SystemUtils::Language e; };

// Tested in this order; the first prefix that the code begins with decides.
const LanguagePrefix kPrefixes[] = {
    { "al", SystemUtils::kLanguageAlbanian },   { "ar", SystemUtils::kLanguageArabic },
    { "bg", SystemUtils::kLanguageBulgarian },  { "ca", SystemUtils::kLanguageCatalan },
    { "cs", SystemUtils::kLanguageCzech },      { "da", SystemUtils::kLanguageDanish },
    { "nl", SystemUtils::kLanguageDutch },      { "en", SystemUtils::kLanguageEnglish },
    { "fi", SystemUtils::kLanguageFinnish },    { "fr", SystemUtils::kLanguageFrench },
    { "de", SystemUtils::kLanguageGerman },     { "el", SystemUtils::kLanguageGreek },
    { "he", SystemUtils::kLanguageHebrew },     { "hu", SystemUtils::kLanguageHungarian },
    { "is", SystemUtils::kLanguageIcelandic },  { "it", SystemUtils::kLanguageItalian },
    { "ja", SystemUtils::kLanguageJapanese },   { "ko", SystemUtils::kLanguageKorean },
    { "no", SystemUtils::kLanguageNorwegian },  { "pl", SystemUtils::kLanguagePolish },
    { "ro", SystemUtils::kLanguageRomanian },   { "ru", SystemUtils::kLanguageRussian },
    { "sh", SystemUtils::kLanguageSerboCroatian }, { "sk", SystemUtils::kLanguageSlovak },
    { "es", SystemUtils::kLanguageSpanish },    { "sv", SystemUtils::kLanguageSwedish },
    { "th", SystemUtils::kLanguageThai },       { "tr", SystemUtils::kLanguageTurkish },
    { "ur", SystemUtils::kLanguageUrdu },       { "pt", SystemUtils::kLanguagePortuguese },
    { "zh", SystemUtils::kLanguageChinese },
};

// Locale language codes whose language the table holds under another code: the system reports
// these users in that language.
const LanguagePrefix kSystemCodes[] = {
    { "sq", SystemUtils::kLanguageAlbanian },   { "id", SystemUtils::kLanguageIndonesian },
    { "nb", SystemUtils::kLanguageNorwegian },  { "nn", SystemUtils::kLanguageNorwegian },
    { "rm", SystemUtils::kLanguageRomansh },    { "hr", SystemUtils::kLanguageSerboCroatian },
    { "sr", SystemUtils::kLanguageSerboCroatian }, { "bs", SystemUtils::kLanguageSerboCroatian },
};

// Reads decimal digits from p and leaves p on the first character after them. bDigits tells a real
// 0 from no number at all, since both return 0.
uint32_t ParseNumber( const char *&p, bool &bDigits )
{
    uint64_t v = 0;
    bDigits = false;
    while (*p >= '0' && *p <= '9')
    {
        // Stops growing once the value reaches the 32-bit limit, which keeps v far from 64-bit
        // overflow, while the loop still consumes the digits. "4294967296" grows from 429496729 to
        // 4294967296 and is returned as 0xFFFFFFFF.
        if (v < 0xFFFFFFFFull) v = v * 10 + uint32_t(*p - '0');
        bDigits = true;
        ++p;
    }
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

} // namespace

// The queries fill their own storage when first asked and do not test this flag, so they also work
// before Init.
bool SystemUtils::Init( )
{
    bInitialized = true;
    return true;
}

// Stored texts, language and folders survive; a later Init does not make the getters ask the
// system again.
void SystemUtils::Shutdown( )
{
    bInitialized = false;
}

// ---------------------------------------------------------------------------------------------
// Language and time

SystemUtils::Language SystemUtils::LanguageFromCode( const char *pCode )
{
    // Checking the second character as well guarantees that both letters read below exist.
    if (pCode == nullptr || pCode[0] == 0 || pCode[1] == 0) return kLanguageUnknown;
    const char a = Lower(pCode[0]), b = Lower(pCode[1]);
    for (const LanguagePrefix &o : kPrefixes)
    {
        if (a != o.a[0] || b != o.a[1]) continue;
        // The region is searched in the whole code: "pt_BR" gives the Brazilian entry, "pt_PT" and
        // plain "pt" the general one.
        if (o.e == kLanguagePortuguese) return ContainsNoCase(pCode, "br") ? kLanguagePortugueseBrazil : kLanguagePortuguese;
        // Either the region or the script selects the traditional entry, as in "zh_TW" or
        // "zh-Hant".
        if (o.e == kLanguageChinese)
            return (ContainsNoCase(pCode, "tw") || ContainsNoCase(pCode, "hant")) ? kLanguageChineseTraditional : kLanguageChinese;
        return o.e;
    }
    return kLanguageUnknown;
}

void SystemUtils::SetLanguage( const char *pCode )
{
    // A code outside the prefix table stores unknown, so the next GetLanguage falls back to the
    // system's locale. The codes of kSystemCodes, such as "nb", are not accepted here.
    eLanguage = LanguageFromCode(pCode);
}

SystemUtils::Language SystemUtils::GetLanguage( )
{
    if (eLanguage != kLanguageUnknown) return eLanguage;

    // The locale of messages ("pt_BR.UTF-8", "sr_RS@latin"): its charset and modifier do not count.
    String sLocale;
    if (!System_Posix::GetLocaleName(sLocale)) return kLanguageUnknown;
    char aCode[64];
    uint32_t n = 0;
    // Copies at most 63 characters. Leaving out the suffix matters because LanguageFromCode
    // searches the whole text for "br", "tw" and "hant", and a charset or modifier holding those
    // letters would pick the wrong variant.
    for (const char *p = sLocale.GetBuffer(); *p && *p != '.' && *p != '@' && n + 1 < sizeof(aCode); ++p) aCode[n++] = *p;
    aCode[n] = 0;

    // Only two-letter language codes stand for the table's languages: "fil" is not Finnish.
    uint32_t iLanguageLength = 0;
    while (aCode[iLanguageLength] && aCode[iLanguageLength] != '_' && aCode[iLanguageLength] != '-') ++iLanguageLength;
    // Also turns away the locales "C" and "POSIX", whose lengths are 1 and 5. Nothing is stored,
    // so the next call asks again.
    if (iLanguageLength != 2) return kLanguageUnknown;

    Language e = LanguageFromCode(aCode);
    // The second table is a fallback: "sr_RS" has no entry in the first and becomes Serbo-Croatian
    // here.
    if (e == kLanguageUnknown)
        for (const LanguagePrefix &o : kSystemCodes)
            if (Lower(aCode[0]) == o.a[0] && Lower(aCode[1]) == o.a[1]) { e = o.e; break; }
    eLanguage = e;
    return e;
}

int64_t SystemUtils::GetTimestamp( )
{
    // GetLocalTime takes its seconds from here, so a clock set through SetClock moves the calendar
    // time too.
    if (pClock) return pClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool SystemUtils::GetLocalTime( LocalTime &oOut )
{
    System_Posix::CalendarTime o;
    // oOut is filled after this succeeds, so a failure leaves the caller's values alone.
    if (!System_Posix::GetLocalTime(GetTimestamp(), o)) return false;
    // The system's counting is passed on unchanged: January 2024 is year 124, month 0.
    oOut.iYear          = o.iYearSince1900;
    oOut.iMonth         = o.iMonth0;
    oOut.iDayOfWeek     = o.iDayOfWeek;
    oOut.iDay           = o.iDay;
    oOut.iHour          = o.iHour;
    oOut.iMinute        = o.iMinute;
    oOut.iSecond        = o.iSecond;
    // The timestamp holds whole seconds, so there is no fraction to report.
    oOut.iMilliseconds  = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Operating system

bool SystemUtils::GetVersion( uint32_t &iMajor, uint32_t &iMinor, uint32_t &iThird )
{
    // The kernel release: "6.1.0-18-amd64" gives 6, 1 and 0.
    String sRelease;
    if (!System_Posix::GetKernelRelease(sRelease)) return false;
    const char *p = sRelease.GetBuffer();
    bool bDigits = false;
    const uint32_t a = ParseNumber(p, bDigits);
    // A release that does not begin with a digit is refused before any output is written.
    if (!bDigits) return false;
    uint32_t b = 0, c = 0;
    // Missing parts stay 0: "6.1-rc2" gives 6, 1 and 0, because parsing stops at the dash and
    // finds no second dot.
    if (*p == '.') { ++p; b = ParseNumber(p, bDigits); }
    if (*p == '.') { ++p; c = ParseNumber(p, bDigits); }
    iMajor = a; iMinor = b; iThird = c;
    return true;
}

bool SystemUtils::GetVersionRelease( String &sOut )
{
    return System_Posix::GetKernelRelease(sOut);
}

const char *SystemUtils::GetVersionString( )
{
    if (aSystemName[0] == 0)
    {
        String sName;
        // The buffer stays empty on failure, so a later call tries again.
        if (!System_Posix::GetKernelName(sName)) return nullptr;
        CopyText(aSystemName, sName.GetBuffer());
    }
    return aSystemName;
}

void SystemUtils::SetVersionString( const char *p )
{
    // Goes to a buffer of its own; GetVersionString goes on returning the kernel's name.
    if (p) CopyText(aSystemVersion, p);
}

// ---------------------------------------------------------------------------------------------
// Device

void SystemUtils::CopyText( char *pTarget, const char *p )
{
    // p must not be null, and pTarget must hold kDeviceTextSize bytes unless the text is known to
    // be shorter, as a digest is.
    size_t n = std::strlen(p);
    if (n > kDeviceTextSize - 1)
    {
        // Cut without splitting a UTF-8 sequence.
        n = kDeviceTextSize - 1;
        while (n > 0 && (uint8_t(p[n]) & 0xC0) == 0x80) --n;
    }
    // p[n] is the first byte dropped. If a two-byte character stands at 254 and 255, p[255] is a
    // continuation byte, so n steps back to 254 and the whole character goes. The move tolerates
    // overlap, so a setter may be handed the pointer its own getter returned.
    std::memmove(pTarget, p, n);
    pTarget[n] = 0;
}

// Writes the MD5 of the prefix followed by the first n bytes of p, as hexadecimal text. The input
// is gathered in a local buffer first, so p may point into pOut.
void SystemUtils::HashDeviceIdentifier( const char *p, uint32_t n, char *pOut )
{
    char aInput[5 + kDeviceTextSize];
    // Keeps the copy inside aInput, which has room for the prefix and kDeviceTextSize bytes.
    if (n > kDeviceTextSize - 1) n = kDeviceTextSize - 1;
    std::memcpy(aInput, kIdentifierPrefix, 5);
    std::memcpy(aInput + 5, p, n);
    const String sDigest = Md5::Compute(5 + n, aInput);
    CopyText(pOut, sDigest.GetSafeBuffer());
}

const char *SystemUtils::GetDeviceUniqueIdentifier( )
{
    if (aDeviceUniqueIdentifier[0] != 0) return aDeviceUniqueIdentifier;
    // A stable identifier of this installation of the system, read as at most 254 bytes.
    String sMachine;
    if (System_Posix::GetMachineIdentifier(sMachine))
    {
        const uint32_t n = sMachine.GetLength() < 254 ? sMachine.GetLength() : 254;
        HashDeviceIdentifier(sMachine.GetBuffer(), n, aDeviceUniqueIdentifier);
    }
    return aDeviceUniqueIdentifier;
}

void SystemUtils::SetDeviceUniqueIdentifier( const char *p )
{
    // An empty text is ignored rather than hashed, so it cannot replace an identifier already
    // held.
    if (p == nullptr || p[0] == 0) return;
    const size_t n = std::strlen(p);
    // The given text is hashed like the machine's own, so GetDeviceUniqueIdentifier returns the
    // digest and not the text passed in.
    HashDeviceIdentifier(p, uint32_t(n < kDeviceTextSize - 1 ? n : kDeviceTextSize - 1), aDeviceUniqueIdentifier);
}

const char *SystemUtils::GetDeviceName( )
{
    if (aDeviceName[0] == 0)
    {
        String sName;
        if (System_Posix::GetHostName(sName)) CopyText(aDeviceName, sName.GetBuffer());
    }
    return aDeviceName;
}

void SystemUtils::SetDeviceName( const char *p )
{
    // An empty text clears the buffer, which makes the next GetDeviceName ask for the host name
    // again.
    if (p) CopyText(aDeviceName, p);
}

const char *SystemUtils::GetDeviceModel( )
{
    if (aDeviceModel[0] == 0)
    {
        String sModel;
        if (System_Posix::GetProductName(sModel)) CopyText(aDeviceModel, sModel.GetBuffer());
    }
    return aDeviceModel;
}

void SystemUtils::SetDeviceModel( const char *p )
{
    // As with the name, an empty text brings back the system's own model on the next query.
    if (p) CopyText(aDeviceModel, p);
}

uint32_t SystemUtils::GetDeviceProcessorCount( )
{
    return System_Posix::GetProcessorCount();
}

void SystemUtils::SetDeviceVideoDriverVersionString( const char *p )
{
    if (p) CopyText(aVideoDriverVersion, p);
}

// Rearranges the two texts by fixed positions: "Jan  5 2024" and "09:07:03" become
// "20240105.090703".
bool SystemUtils::FormatBuildString( const char *pDate, const char *pTime, char *pOut )
{
    // pDate as "Mmm dd yyyy", pTime as "hh:mm:ss".
    static const char aMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Filling first means that even a refused input leaves fifteen zeros and a terminator, never
    // an unset buffer.
    std::memset(pOut, '0', 15);
    pOut[15] = 0;
    if (pDate == nullptr || pTime == nullptr || std::strlen(pDate) < 11 || std::strlen(pTime) < 8) return false;
    int iMonth = 0;
    // Steps three letters at a time, so a match cannot straddle two month names. An unknown month
    // leaves iMonth at 0: the digits read "00" and the result is false.
    for (int m = 0; m < 12; ++m)
        if (std::memcmp(pDate, aMonths + 3 * m, 3) == 0) { iMonth = m + 1; break; }
    std::memcpy(pOut, pDate + 7, 4);
    pOut[4] = char('0' + iMonth / 10);
    pOut[5] = char('0' + iMonth % 10);
    pOut[6] = pDate[4];
    pOut[7] = pDate[5];
    pOut[8] = '.';
    pOut[9]  = pTime[0]; pOut[10] = pTime[1];
    pOut[11] = pTime[3]; pOut[12] = pTime[4];
    pOut[13] = pTime[6]; pOut[14] = pTime[7];
    // __DATE__ pads a day below 10 with a blank, which has to become a zero here.
    for (int i = 0; i < 15; ++i)
        if (pOut[i] == ' ') pOut[i] = '0';
    return iMonth != 0;
}

const char *SystemUtils::GetEngineBuildString( )
{
    // The date and time are those of compiling this source file, so a build that does not
    // recompile it keeps the earlier string.
    if (aEngineBuild[0] == 0) FormatBuildString(__DATE__, __TIME__, aEngineBuild);
    return aEngineBuild;
}

// ---------------------------------------------------------------------------------------------
// User folders

bool SystemUtils::GetCurrentUserHomeDirectory( String &sOut )
{
    // The first success is kept for the rest of the run; sOut is assigned after it, so a failure
    // leaves it unchanged.
    if (sUserHomeDirectory.IsEmpty() && !System_Posix::GetHomeDirectory(sUserHomeDirectory)) return false;
    sOut = sUserHomeDirectory;
    return true;
}

bool SystemUtils::GetCurrentUserTemporaryDirectory( String &sOut )
{
    if (sUserTemporaryDirectory.IsEmpty() && !System_Posix::GetTemporaryDirectory(sUserTemporaryDirectory)) return false;
    sOut = sUserTemporaryDirectory;
    return true;
}

bool SystemUtils::GetCurrentUserLocalDataDirectory( String &sOut )
{
    // Asked afresh on every call, unlike the home and temporary folders.
    return System_Posix::GetDataHomeDirectory(sOut);
}

bool SystemUtils::GetCurrentUserConfigDirectory( String &sOut )
{
    return System_Posix::GetConfigHomeDirectory(sOut);
}

bool SystemUtils::GetCurrentUserDocumentsDirectory( String &sOut )
{
    return System_Posix::GetUserDirectory("DOCUMENTS", sOut);
}

bool SystemUtils::GetCurrentUserPicturesDirectory( String &sOut )
{
    return System_Posix::GetUserDirectory("PICTURES", sOut);
}

// ---------------------------------------------------------------------------------------------
// Clipboard and screen saver

bool SystemUtils::SetClipboardText( const String &s )
{
    // Refused before the desktop is reached, so the present clipboard content stays.
    if (s.IsEmpty()) return false;
    return Desktop::GetInstance()->SetClipboardText(s);
}

bool SystemUtils::GetClipboardText( String &sOut )
{
    // Emptied first so that old text in sOut cannot pass for clipboard content; the result is
    // judged by the text that arrives.
    sOut.Empty();
    Desktop::GetInstance()->GetClipboardText(sOut);
    return !sOut.IsEmpty();
}

void SystemUtils::SetWakeLock( bool bOn )
{
    // Never a user setting: the inhibit belongs to this process and ends with it.
    Desktop::GetInstance()->SetScreenSaverInhibited(bOn);
    // Records the state asked for, which is what GetWakeLock reports; the desktop is not queried
    // for it.
    bWakeLock = bOn;
}

}} // namespace Corvane::EngineCore
