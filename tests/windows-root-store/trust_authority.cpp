// trust-authority.exe CERTIFICATE: puts a certificate authority into the machine's Trusted Root
// store through the system's certificate calls, as an administrator's tool does, so that a
// test's own authority is trusted by WinHTTP in the test's own Wine prefix. CERTIFICATE is a
// DER file (.cer). Run only in a prefix made for the test: it changes what that prefix trusts.
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A root certificate is a few kilobytes; anything past this is not one.
constexpr long kLargestCertificate = 64 * 1024;

struct StoreClose {
    void operator()(void* store) const { CertCloseStore(static_cast<HCERTSTORE>(store), 0); }
};
struct ContextFree {
    void operator()(const CERT_CONTEXT* c) const { CertFreeCertificateContext(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

int fail(const std::string& what) {
    std::fprintf(stderr, "trust-authority: %s (error %lu)\n", what.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: trust-authority CERTIFICATE.cer\n", stderr);
        return 2;
    }
    std::unique_ptr<std::FILE, FileClose> file(_wfopen(argv[1], L"rb"));
    if (!file) return fail("cannot open the certificate file");
    std::vector<BYTE> der(kLargestCertificate + 1);
    const std::size_t size = std::fread(der.data(), 1, der.size(), file.get());
    if (size == 0 || size > static_cast<std::size_t>(kLargestCertificate))
        return fail("the certificate file is empty or too large to be a certificate");
    std::unique_ptr<const CERT_CONTEXT, ContextFree> certificate(
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(size)));
    if (!certificate) return fail("the file is not a DER certificate");
    std::unique_ptr<void, StoreClose> root(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT"));
    if (!root) return fail("cannot open the machine's Trusted Root store");
    if (!CertAddCertificateContextToStore(static_cast<HCERTSTORE>(root.get()), certificate.get(),
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        return fail("cannot add the certificate to the Trusted Root store");
    wchar_t subject[256] = L"";
    CertGetNameStringW(certificate.get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, subject,
                       sizeof subject / sizeof subject[0]);
    std::printf("trusted: %ls\n", subject);
    return 0;
}
