// The engine library as a host sees it: every client entry resolves by name with C linkage, and
// nothing but the client interface, the plug-in interface and its registration hook is exported.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The complete list of client entries, used in both directions: each name must resolve, and the
// library may export no more "VLMClient_" names than stand here. Adding or removing an entry means
// changing this list and the count of 110 in the first test.
const char *const kEntryPoints[] = {
    "VLMClient_Init",
    "VLMClient_LoadPack",
    "VLMClient_DisplayOption",
    "VLMClient_DisplayAbout",
    "VLMClient_RunOneFrame",
    "VLMClient_Pause",
    "VLMClient_Stop",
    "VLMClient_Shutdown",
    "VLMClient_Stopped",
    "VLMClient_GetFailure",
    "VLMClient_GetPackDownload",
    "VLMClient_IsFullScreen",
    "VLMClient_GetWakeLock",
    "VLMClient_SetClientType",
    "VLMClient_SetGraphicContainer",
    "VLMClient_SetInputContainer",
    "VLMClient_SetOption",
    "VLMClient_SetGameOption",
    "VLMClient_SetFullscreen",
    "VLMClient_OnGraphicContextLost",
    "VLMClient_SetOpenURLCallback",
    "VLMClient_SetWakeUpConnectionCallback",
    "VLMClient_CallHUDAction",
    "VLMClient_InstallCurrentUserEventHook",
    "VLMClient_UninstallCurrentUserEventHook",
    "VLMClient_SendEventToCurrentUser",
    "VLMClient_FlushEvents",
    "VLMClient_RegisterFunction",
    "VLMClient_UnregisterFunction",
    "VLMClient_SetPlayOverlayMovieCallback",
    "VLMClient_SetStopOverlayMovieCallback",
    "VLMClient_OnOverlayMovieStopped",
    "VLMClient_IsVirtualKeyboardNeeded",
    "VLMClient_OnVirtualKeyboardTextChanged",
    "VLMClient_GetVirtualKeyboardText",
    "VLMClient_OnVirtualKeyboardValidate",
    "VLMClient_GetPixelMapHandle",
    "VLMClient_LockPixelMap",
    "VLMClient_GetPixelMapWidth",
    "VLMClient_GetPixelMapHeight",
    "VLMClient_GetPixelMapPixel",
    "VLMClient_SetPixelMapPixel",
    "VLMClient_SetPixelMapPixels",
    "VLMClient_UnlockPixelMap",
    "VLMClient_SetLogCallbacks",
    "VLMClient_SetDisplayBindCallback",
    "VLMClient_iPhone_OnMouseMoved",
    "VLMClient_iPhone_OnMouseButtonPressed",
    "VLMClient_iPhone_OnMouseButtonReleased",
    "VLMClient_iPhone_OnDeviceMoved",
    "VLMClient_iPhone_IsMultiTouchEnabled",
    "VLMClient_iPhone_OnTouchesChanged",
    "VLMClient_Android_SetSoundDeviceInitializeCallback",
    "VLMClient_Android_SetSoundDeviceShutdownCallback",
    "VLMClient_Android_SetSoundLoadCallback",
    "VLMClient_Android_SetSoundUnloadCallback",
    "VLMClient_Android_SetSoundPlayCallback",
    "VLMClient_Android_SetSoundPauseCallback",
    "VLMClient_Android_SetSoundResumeCallback",
    "VLMClient_Android_SetSoundStopCallback",
    "VLMClient_Android_SetSoundSetVolumeCallback",
    "VLMClient_Android_SetSoundSetPitchCallback",
    "VLMClient_Android_SetSoundSetLoopingCallback",
    "VLMClient_Android_InitializeSoundDevice",
    "VLMClient_Android_ShutdownSoundDevice",
    "VLMClient_Android_SetVibrateCallback",
    "VLMClient_Android_SetEnableLocationCallback",
    "VLMClient_Android_SetEnableHeadingCallback",
    "VLMClient_Android_SetLocationSupported",
    "VLMClient_Android_SetHeadingSupported",
    "VLMClient_Android_SetDeviceName",
    "VLMClient_Android_SetDeviceModel",
    "VLMClient_Android_SetDeviceIPAddress",
    "VLMClient_Android_SetDeviceUUID",
    "VLMClient_Android_SetSystemLanguage",
    "VLMClient_Android_UpdateLocation",
    "VLMClient_Android_UpdateHeading",
    "VLMClient_Android_OnKeyboardKeyPressed",
    "VLMClient_Android_OnKeyboardKeyReleased",
    "VLMClient_Android_SetCameraDeviceCaptureStartCallback",
    "VLMClient_Android_SetCameraDeviceCaptureStopCallback",
    "VLMClient_Android_SetCameraDeviceCapturedImage",
    "VLMClient_Android_SetCameraDeviceCount",
    "VLMClient_Android_SetCameraDeviceName",
    "VLMClient_Android_AddFileAccessibleFromAPK",
    "VLMClient_Wii_SetHomeButtonCallback",
    "VLMClient_NaCl_SetModuleInstance",
    "VLMClient_NaCl_OnMouseMoved",
    "VLMClient_NaCl_OnMouseButtonPressed",
    "VLMClient_NaCl_OnMouseButtonReleased",
    "VLMClient_NaCl_OnMouseWheel",
    "VLMClient_NaCl_OnKeyboardKeyPressed",
    "VLMClient_NaCl_OnKeyboardKeyReleased",
    "VLMClient_NaCl_SetFocus",
    "VLMClient_Flash_OnMouseMoved",
    "VLMClient_Flash_OnMouseButtonPressed",
    "VLMClient_Flash_OnMouseButtonReleased",
    "VLMClient_Flash_OnMouseWheel",
    "VLMClient_Flash_OnKeyboardKeyPressed",
    "VLMClient_Flash_OnKeyboardKeyReleased",
    "VLMClient_Flash_SetFocus",
    "VLMClient_XNA_IsMultiTouchEnabled",
    "VLMClient_XNA_OnMouseMoved",
    "VLMClient_XNA_OnMouseButtonPressed",
    "VLMClient_XNA_OnMouseButtonReleased",
    "VLMClient_XNA_OnKeyboardKeyPressed",
    "VLMClient_XNA_OnKeyboardKeyReleased",
    "VLMClient_XNA_OnMouseWheel",
    "VLMClient_XNA_OnDeviceMoved",
    "VLMClient_XNA_OnTouchesChanged",
};

// Names of the defined symbols in the library's dynamic symbol table
std::vector<std::string> DefinedDynamicSymbols( const char *pPath )
{
    // Reads the library as a plain file, because dlsym can look up a known name but cannot list
    // the names there are. A file that cannot be opened leaves the buffer empty, and the result is
    // then an empty list.
    std::ifstream f(pPath, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> aNames;
    if (b.size() < sizeof(Elf64_Ehdr)) return aNames;
    Elf64_Ehdr h;
    // Headers and symbols are copied out with memcpy, since a position in a char buffer does not
    // guarantee the alignment their types need.
    std::memcpy(&h, b.data(), sizeof(h));
    for (uint32_t i = 0; i < h.e_shnum; ++i)
    {
        Elf64_Shdr s;
        // Section headers form an array at e_shoff with a stride of e_shentsize: with 64-byte
        // entries, header 3 starts 192 bytes into it.
        const size_t iOffset = h.e_shoff + size_t(i) * h.e_shentsize;
        // A header that would reach past the end of the file ends the search.
        if (iOffset + sizeof(s) > b.size()) break;
        std::memcpy(&s, b.data() + iOffset, sizeof(s));
        if (s.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr oStrings;
        // For a dynamic symbol table, sh_link holds the index of the section with its strings, so
        // that header is fetched from the same array.
        std::memcpy(&oStrings, b.data() + h.e_shoff + size_t(s.sh_link) * h.e_shentsize, sizeof(oStrings));
        // Entry 0 of an ELF symbol table is a reserved null symbol. A section of 240 bytes with
        // 24-byte entries holds ten, and the loop visits 1 to 9.
        for (size_t k = 1; k < s.sh_size / sizeof(Elf64_Sym); ++k)
        {
            Elf64_Sym y;
            std::memcpy(&y, b.data() + s.sh_offset + k * sizeof(y), sizeof(y));
            // Undefined entries are the symbols the library imports from others, not what it
            // exports.
            if (y.st_shndx == SHN_UNDEF) continue;
            // st_name is a byte offset into the string section, where each name ends with a zero
            // byte.
            aNames.emplace_back(b.data() + oStrings.sh_offset + y.st_name);
        }
    }
    return aNames;
}

// A string shorter than the prefix compares unequal, so it gives false without a length check.
bool StartsWith( const std::string &s, const char *p ) { return s.compare(0, std::strlen(p), p) == 0; }

TEST(ClientLibraryTest, EveryClientEntryResolvesWithCLinkage)
{
    // Fixes the size of the list, so that a name lost from it by accident is noticed even though
    // the rest still resolve.
    EXPECT_EQ(std::size(kEntryPoints), 110u);
    // Kept loaded: its statics stay reachable until the process ends.
    void *pLibrary = dlopen(VELMO_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // Fatal, because the lookups below need the handle; dlerror gives the loader's reason.
    ASSERT_NE(pLibrary, nullptr) << dlerror();
    // The lookup uses the bare name, so an entry compiled with C++ linkage would be missing here:
    // its symbol would carry a mangled name.
    for (const char *pName : kEntryPoints) EXPECT_NE(dlsym(pLibrary, pName), nullptr) << pName;

    typedef bool (*Query)( );
    Query pStopped = reinterpret_cast<Query>(dlsym(pLibrary, "VLMClient_Stopped"));
    Query pMultiTouch = reinterpret_cast<Query>(dlsym(pLibrary, "VLMClient_XNA_IsMultiTouchEnabled"));
    // Both pointers are called next, so a null one has to end the test first.
    ASSERT_TRUE(pStopped && pMultiTouch);
    // These two queries run without a preceding Init, and must answer false in that state.
    EXPECT_FALSE(pStopped()) << "no client yet";
    EXPECT_FALSE(pMultiTouch());
}

TEST(ClientLibraryTest, ExportsNoOtherSymbol)
{
    const std::vector<std::string> aNames = DefinedDynamicSymbols(VELMO_ENGINE_LIBRARY);
    // With an empty list the loop would check nothing, so the test stops here.
    ASSERT_FALSE(aNames.empty());
    size_t nClient = 0;
    for (const std::string &s : aNames)
    {
        // Client names are counted here and compared with the list after the loop; the remaining
        // names must belong to the plug-in side.
        if (StartsWith(s, "VLMClient_")) { ++nClient; continue; }
        // In the Itanium C++ name mangling, "N4VLMX" opens a nested name whose first part is the
        // four-letter VLMX, and "NK" marks a const member function. The search in mid-string also
        // accepts names with something in front, such as the vtable symbol form "_ZTVN4VLMX".
        const bool bPlugin = StartsWith(s, "_ZN4VLMX") || StartsWith(s, "_ZNK4VLMX") || s.find("N4VLMX") != std::string::npos
                          || s == "SetRegisterDynamicallyLinkedPluginCallback";
        EXPECT_TRUE(bPlugin) << s;
        if (StartsWith(s, "_Z")) { EXPECT_NE(s.find("4VLMX"), std::string::npos) << s; }
    }
    // Together with the first test, an equal count means that no client entry is exported without
    // being listed.
    EXPECT_EQ(nClient, std::size(kEntryPoints));
}

} // namespace
