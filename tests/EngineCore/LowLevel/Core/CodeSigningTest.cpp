/*
 * Builds a small certificate hierarchy once for the suite, puts its authorities into a temporary
 * folder as trust list rows and checks what CodeSigning accepts against it. The PEM texts and two
 * private keys sit behind one shared pointer that is filled before the first test and freed after
 * the last, so the tests only read them. The trust folder set in CodeSigning outlives a single
 * test, so a test that points it elsewhere has to put the shared folder back. Logged failures are
 * observed through a callback that collects their categories.
 */
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/TestPki.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::TestPki;

namespace {

// Seconds in a day. Validity bounds are multiples of it counted from now, so -60 * kDay to -kDay
// is a period that ended yesterday.
const long kDay = 86400;

struct Pki
{
    std::string sFolder;
    // Except for sRoot and sRsaLeaf, these certificates all carry the same leaf key, so different
    // verdicts come from issuer, signature or dates and not from the key.
    std::string sValid, sExpired, sNotYetValid, sSelfSigned, sSelfSignedForged, sForged, sUnderExpired,
                sForgedUnderExpired, sUntrusted, sExpiredSelfSigned, sRoot, sRsaLeaf;
    // The private keys have to outlive the setup because SignatureChecks signs with them.
    TestPki::Key oLeafKey, oRsaKey;
};

Pki *pPki = nullptr;

void WriteFile( const std::string &sPath, const std::string &sText )
{
    FILE *p = std::fopen(sPath.c_str(), "wb");
    // A failed ASSERT returns from this helper only, so the caller goes on with its next
    // statement.
    ASSERT_NE(p, nullptr);
    std::fwrite(sText.data(), 1, sText.size(), p);
    std::fclose(p);
}

Buffer MakeBuffer( const std::string &s )
{
    Buffer o;
    // An empty string skips AddData, which leaves the same default-constructed Buffer that the
    // tests pass directly.
    if (!s.empty()) o.AddData(uint32_t(s.size()), s.data());
    return o;
}

// Grows with each warning while the callback is installed, so a test has to clear it before
// counting.
std::vector<int> aWarningCategories;
void OnWarning( int iCategory, const char * ) { aWarningCategories.push_back(iCategory); }

class CodeSigningTest : public ::testing::Test
{
protected:
    // Runs once before the first test. Issuers are created before what they sign, and the folder
    // is filled before CodeSigning is pointed at it. In the Issue calls a null issuer means
    // self-signed, the key after the issuer is the one that signs, and the last flag is true for
    // authorities and false for leaves.
    static void SetUpTestSuite( )
    {
        pPki = new Pki;
        char aTemplate[] = "/tmp/velmo-pki-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why the template is a writable
        // array and not a literal.
        pPki->sFolder = mkdtemp(aTemplate);

        TestPki::Key oRootKey = TestPki::NewKey(), oInterKey = TestPki::NewKey(), oOldKey = TestPki::NewKey();
        TestPki::Key oOtherKey = TestPki::NewKey();
        pPki->oLeafKey = TestPki::NewKey();
        // A second key type with its own certificate, so a signature made by one key can be tried
        // against the certificate of the other.
        pPki->oRsaKey = TestPki::NewRsaKey(1024);
        TestPki::Certificate oRoot  = TestPki::Issue("Test Root", oRootKey.get(), nullptr, oRootKey.get(), -kDay, 3650 * kDay, true);
        TestPki::Certificate oInter = TestPki::Issue("Test Intermediate", oInterKey.get(), oRoot.get(), oRootKey.get(), -kDay, 365 * kDay, true);
        // Correctly signed by the root, with a period from 700 days ago to yesterday: the dates
        // are the only thing wrong with it.
        TestPki::Certificate oOld   = TestPki::Issue("Test Expired Intermediate", oOldKey.get(), oRoot.get(), oRootKey.get(), -700 * kDay, -kDay, true);
        EVP_PKEY *pLeaf = pPki->oLeafKey.get();

        pPki->sRoot               = TestPki::ToPem(oRoot.get());
        pPki->sValid              = TestPki::ToPem(TestPki::Issue("Valid", pLeaf, oInter.get(), oInterKey.get(), -kDay, 30 * kDay, false).get());
        pPki->sExpired            = TestPki::ToPem(TestPki::Issue("Expired", pLeaf, oInter.get(), oInterKey.get(), -60 * kDay, -kDay, false).get());
        pPki->sNotYetValid        = TestPki::ToPem(TestPki::Issue("Not yet valid", pLeaf, oInter.get(), oInterKey.get(), kDay, 30 * kDay, false).get());
        pPki->sSelfSigned         = TestPki::ToPem(TestPki::Issue("Self", pLeaf, nullptr, pLeaf, -kDay, 30 * kDay, false).get());
        pPki->sExpiredSelfSigned  = TestPki::ToPem(TestPki::Issue("Old self", pLeaf, nullptr, pLeaf, -60 * kDay, -kDay, false).get());
        // Names itself as issuer but is signed with a key other than the one it carries, so its
        // self-signature cannot verify.
        pPki->sSelfSignedForged   = TestPki::ToPem(TestPki::Issue("Self", pLeaf, nullptr, oOtherKey.get(), -kDay, 30 * kDay, false).get());
        // Names the intermediate as issuer but is not signed with the intermediate's key: the
        // chain fits by name and fails by signature.
        pPki->sForged             = TestPki::ToPem(TestPki::Issue("Forged", pLeaf, oInter.get(), oOtherKey.get(), -kDay, 30 * kDay, false).get());
        pPki->sUnderExpired       = TestPki::ToPem(TestPki::Issue("Under expired", pLeaf, oOld.get(), oOldKey.get(), -kDay, 30 * kDay, false).get());
        pPki->sForgedUnderExpired = TestPki::ToPem(TestPki::Issue("Forged under expired", pLeaf, oOld.get(), oOtherKey.get(), -kDay, 30 * kDay, false).get());
        // The chain below this root is correctly signed, but the root is not written to the trust
        // folder, so only the missing trust can cause a refusal.
        TestPki::Certificate oStranger = TestPki::Issue("Stranger Root", oOtherKey.get(), nullptr, oOtherKey.get(), -kDay, 3650 * kDay, true);
        pPki->sUntrusted          = TestPki::ToPem(TestPki::Issue("Untrusted", pLeaf, oStranger.get(), oOtherKey.get(), -kDay, 30 * kDay, false).get());
        pPki->sRsaLeaf            = TestPki::ToPem(TestPki::Issue("Rsa", pPki->oRsaKey.get(), oInter.get(), oInterKey.get(), -kDay, 30 * kDay, false).get());

        // Rows of the trust list that are not built in come from the folder.
        WriteFile(pPki->sFolder + "/trust01.pem", pPki->sRoot);
        // Each leaf text holds just its own certificate, so the issuing intermediates have to be
        // found through the trust list too.
        WriteFile(pPki->sFolder + "/trust05.pem", TestPki::ToPem(oInter.get()));
        WriteFile(pPki->sFolder + "/trust06.pem", TestPki::ToPem(oOld.get()));
        CodeSigning::SetTrustListFolder(pPki->sFolder.c_str());
    }

    static void TearDownTestSuite( )
    {
        // Detached before the folder is deleted, so CodeSigning does not keep a path that no
        // longer exists.
        CodeSigning::SetTrustListFolder(nullptr);
        std::filesystem::remove_all(pPki->sFolder);
        delete pPki;
        pPki = nullptr;
    }
};

} // namespace

TEST_F(CodeSigningTest, CertificateVerdicts)
{
    // bExpired and bSelf are the two tolerances passed to the call, bValid the expected verdict.
    // Each tolerance lifts one objection only: the old self-signed certificate fails with bSelf
    // alone and passes with both. Neither one excuses a wrong signature or a period that has not
    // begun. The trusted root is self-signed as well, yet passes with both off because it is in
    // the list.
    struct Case { const char *pName; const std::string *pPem; bool bExpired, bSelf, bValid; } aCases[] = {
        { "valid",                  &pPki->sValid,              false, false, true  },
        { "expired",                &pPki->sExpired,            false, false, false },
        { "expired accepted",       &pPki->sExpired,            true,  false, true  },
        { "not yet valid",          &pPki->sNotYetValid,        true,  true,  false },
        { "self-signed",            &pPki->sSelfSigned,         false, false, false },
        { "self-signed accepted",   &pPki->sSelfSigned,         false, true,  true  },
        { "forged self-signature",  &pPki->sSelfSignedForged,   true,  true,  false },
        { "old self-signed",        &pPki->sExpiredSelfSigned,  false, true,  false },
        { "old self-signed, both",  &pPki->sExpiredSelfSigned,  true,  true,  true  },
        { "forged leaf",            &pPki->sForged,             true,  true,  false },
        { "under expired",          &pPki->sUnderExpired,       false, false, false },
        { "under expired accepted", &pPki->sUnderExpired,       true,  false, true  },
        { "forged under expired",   &pPki->sForgedUnderExpired, true,  true,  false },
        { "untrusted root",         &pPki->sUntrusted,          true,  false, false },
        { "trusted root itself",    &pPki->sRoot,               false, false, true  },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(CodeSigning::ValidateCertificate(String(c.pPem->c_str()), c.bExpired, c.bSelf), c.bValid) << c.pName;
}

TEST_F(CodeSigningTest, PemLinesAreCheckedBeforeParsing)
{
    const std::string &s = pPki->sValid;                            // ends with one line feed
    // The text without its final line feed, so each row can add its own line ending.
    const std::string sBody = s.substr(0, s.size() - 1);
    // One line ending or none may follow the end marker; a blank line or a space in front, or a
    // second line feed behind, is refused. The last row has its markers in order, but its body
    // does not decode to a certificate.
    struct Case { std::string sText; bool bValid; } aCases[] = {
        { sBody,                            true  },
        { sBody + "\r\n",                   true  },
        { "\n" + s,                         false },
        { s + "\n",                         false },
        { " " + s,                          false },
        { "",                               false },
        { "-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----", false },
        { "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----", false },
        { "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----", false },
    };
    // Both tolerances are on, so a refusal comes from the text and not from dates or self-signing.
    for (const Case &c : aCases)
        EXPECT_EQ(CodeSigning::ValidateCertificate(String(c.sText.c_str()), true, true), c.bValid) << c.sText;
}

TEST_F(CodeSigningTest, OnlyTheFirstTenRowsAreTrusted)
{
    char aTemplate[] = "/tmp/velmo-pki-XXXXXX";
    const std::string sOther = mkdtemp(aTemplate);
    // The same root passes from row 1 in CertificateVerdicts; here only the row number differs.
    WriteFile(sOther + "/trust11.pem", pPki->sRoot);
    CodeSigning::SetTrustListFolder(sOther.c_str());
    // Self-signed certificates are not tolerated in this call, so the root could pass only by
    // being trusted.
    EXPECT_FALSE(CodeSigning::ValidateCertificate(String(pPki->sRoot.c_str()), true, false));
    CodeSigning::SetTrustListFolder(nullptr);
    // With no folder set, the test root is in no row and the otherwise valid leaf has no anchor.
    EXPECT_FALSE(CodeSigning::ValidateCertificate(String(pPki->sValid.c_str()), true, false));
    // Later tests need the shared folder. The checks above are EXPECT and not ASSERT, so this line
    // is reached even when one of them fails.
    CodeSigning::SetTrustListFolder(pPki->sFolder.c_str());
    std::filesystem::remove_all(sOther);
}

TEST_F(CodeSigningTest, BuiltInRowsAreTrustedRoots)
{
    int iBuiltIn = 0;
    // Rows count from 1, and the last one is kTrustListSize itself.
    for (uint32_t iRow = 1; iRow <= CodeSigning::kTrustListSize; ++iRow)
    {
        const char *p = CodeSigning::GetBuiltInCertificate(iRow);
        // A row without a built-in certificate gives an empty text, not a null pointer, so the
        // first character can be read directly.
        if (p[0] == 0) continue;
        ++iBuiltIn;
        // Each built-in certificate reads, and as a trust anchor it verifies on its own.
        EXPECT_FALSE(CodeSigning::GetCertificateInfos(String(p)).IsEmpty()) << iRow;
        EXPECT_TRUE(CodeSigning::ValidateCertificate(String(p), false, false)) << iRow;
    }
    EXPECT_EQ(iBuiltIn, 3);
    EXPECT_STREQ(CodeSigning::GetBuiltInCertificate(0), "");
    EXPECT_STREQ(CodeSigning::GetBuiltInCertificate(12), "");
}

TEST_F(CodeSigningTest, SignatureChecks)
{
    const std::string sData = "signed pack contents";
    const std::string sSignature = TestPki::SignSha1(pPki->oLeafKey.get(), sData.data(), sData.size());
    // Has to stop the test: with an empty signature the line that alters the middle byte would
    // write to the string's terminator.
    ASSERT_FALSE(sSignature.empty());
    std::string sBroken = sSignature;
    // XOR with a value other than zero is certain to change the byte, while the signature keeps
    // its length.
    sBroken[sBroken.size() / 2] ^= 0x55;
    const String sCertificate(pPki->sValid.c_str());
    const Buffer oData = MakeBuffer(sData), oSignature = MakeBuffer(sSignature);

    EXPECT_TRUE(CodeSigning::ValidateSignature(sCertificate, oSignature, oData));
    // From here each refusal changes a single argument of the passing call above: the data, the
    // signature or the certificate.
    EXPECT_FALSE(CodeSigning::ValidateSignature(sCertificate, oSignature, MakeBuffer("other contents")));
    EXPECT_FALSE(CodeSigning::ValidateSignature(sCertificate, MakeBuffer(sBroken), oData));
    EXPECT_FALSE(CodeSigning::ValidateSignature(sCertificate, Buffer(), oData));
    EXPECT_FALSE(CodeSigning::ValidateSignature(sCertificate, oSignature, Buffer()));
    EXPECT_FALSE(CodeSigning::ValidateSignature(String(), oSignature, oData));
    // A readable certificate, but its RSA key is not the one that made this signature.
    EXPECT_FALSE(CodeSigning::ValidateSignature(String(pPki->sRsaLeaf.c_str()), oSignature, oData));

    const std::string sRsa = TestPki::SignSha1(pPki->oRsaKey.get(), sData.data(), sData.size());
    EXPECT_TRUE(CodeSigning::ValidateSignature(String(pPki->sRsaLeaf.c_str()), MakeBuffer(sRsa), oData));
}

TEST_F(CodeSigningTest, FailuresAreWarningsOfTheDebugCategory)
{
    aWarningCategories.clear();
    Log::SetWarningCallback(OnWarning);
    const Buffer oData = MakeBuffer("data"), oSignature = MakeBuffer("not a signature");
    EXPECT_FALSE(CodeSigning::ValidateSignature(String(pPki->sValid.c_str()), oSignature, oData));
    EXPECT_FALSE(CodeSigning::ValidateCertificate(String(pPki->sExpired.c_str()), false, false));
    EXPECT_FALSE(CodeSigning::ValidateCertificate(String("\n"), false, false));   // malformed: not logged
    // Uninstalled before the comparison, so warnings from later tests do not reach the vector.
    Log::SetWarningCallback(nullptr);
    // Checks number and category together: one entry for the bad signature, one for the expired
    // certificate, none for the malformed text.
    EXPECT_EQ(aWarningCategories, std::vector<int>({ 1, 1 }));
}

TEST_F(CodeSigningTest, CertificateInfos)
{
    const String sInfos = CodeSigning::GetCertificateInfos(String(pPki->sValid.c_str()));
    const std::string s = sInfos.GetSafeBuffer();
    EXPECT_NE(s.find("Certificate:"), std::string::npos);
    // The name given to Issue in the setup, which shows that the text describes this certificate.
    EXPECT_NE(s.find("CN=Valid"), std::string::npos);
    // Failure is reported as an empty String. The leading line feed that ValidateCertificate
    // refuses is refused here as well.
    EXPECT_TRUE(CodeSigning::GetCertificateInfos(String()).IsEmpty());
    EXPECT_TRUE(CodeSigning::GetCertificateInfos(String(("\n" + pPki->sValid).c_str())).IsEmpty());
    EXPECT_TRUE(CodeSigning::GetCertificateInfos(String("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----")).IsEmpty());
}
