// Replays files (or every file of the folders given) through a libFuzzer-style entry point,
// so that fuzz targets build with any compiler and their seed corpora run as tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t iSize);

static void RunFile(const std::filesystem::path &oPath)
{
    std::ifstream oIn(oPath, std::ios::binary);
    std::vector<char> aBytes((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(aBytes.data()), aBytes.size());
}

int main(int argc, char **argv)
{
    unsigned iCount = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path oArg(argv[i]);
        if (std::filesystem::is_directory(oArg))
        {
            for (const auto &oEntry : std::filesystem::recursive_directory_iterator(oArg))
                if (oEntry.is_regular_file()) { RunFile(oEntry.path()); ++iCount; }
        }
        else { RunFile(oArg); ++iCount; }
    }
    std::printf("%u inputs replayed\n", iCount);
    return 0;
}
