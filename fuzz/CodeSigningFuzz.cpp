// Certificate texts and signatures of arbitrary bytes: the PEM checks, parsing and verification.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"

#include <cstdint>
#include <string>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize == 0) return 0;
    const uint8_t iFlags = pData[0];
    const std::string sText(reinterpret_cast<const char *>(pData + 1), iSize - 1);
    const String sCertificate(sText.c_str());                      // up to the first zero byte

    CodeSigning::ValidateCertificate(sCertificate, (iFlags & 1) != 0, (iFlags & 2) != 0);
    CodeSigning::GetCertificateInfos(sCertificate);

    // The bytes after the first zero, halved into a signature and the signed data.
    const size_t iZero = sText.find('\0');
    if (iZero != std::string::npos)
    {
        const std::string sRest = sText.substr(iZero + 1);
        Buffer oSignature, oData;
        oSignature.AddData(uint32_t(sRest.size() / 2), sRest.data());
        oData.AddData(uint32_t(sRest.size() - sRest.size() / 2), sRest.data() + sRest.size() / 2);
        CodeSigning::ValidateSignature(sCertificate, oSignature, oData);
    }
    return 0;
}
