// A certificate authority of a test's own and server certificates it signs, made with openssl
// in a test's temporary folder: what a lab does for its own server, in miniature.
#pragma once

#include <filesystem>
#include <string>

namespace server_test {

// ca.pem and ca.key in `folder`, and ca.cer, the same certificate in DER as Windows takes it.
// False with openssl's words in `error`.
bool make_test_authority(const std::filesystem::path& folder, std::string& error);

// `stem`.pem and `stem`.key in `folder`, signed by the authority made there, for the subject
// alternative names `names` (as openssl writes them: "IP:127.0.0.1,DNS:localhost").
bool make_server_certificate(const std::filesystem::path& folder, const std::string& stem,
                             const std::string& names, std::string& error);

}  // namespace server_test
