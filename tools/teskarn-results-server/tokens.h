// Access tokens: 256 random bits, shown once as hex, kept only as their SHA-256.
#pragma once

#include <string>
#include <vector>

#include "database.h"

namespace results_server {

inline constexpr std::size_t kTokenBytes = 32;

enum class TokenKind { submit, read, admin };
const char* token_kind_name(TokenKind k);

// A new token's text (64 hex digits); empty when the system's random source failed.
std::string new_token();
// What the database keeps of `token`.
std::string token_hash(const std::string& token);

// Makes a token; a submit token for `machine` (made when new, in `lab`). `token` receives the
// token, to be shown once.
bool add_token(Database& db, TokenKind kind, const std::string& machine, const std::string& lab,
               std::string& token, std::string& error);
// Revokes every live token of `machine` (a machine name), or the one token given by its text.
bool revoke_token(Database& db, const std::string& machine_or_token, int& revoked,
                  std::string& error);

// Lets the next run sent with one of `machine`'s tokens bind it again (a machine reinstalled has
// a new identity); its stored runs stay its own. False with `error` when there is no such machine.
bool unbind_machine(Database& db, const std::string& machine, std::string& error);

// Every token as an administrator sees it: its number, kind, machine, lab, the identity the
// machine is bound to (empty while unbound), and when it was made and revoked. Never the token.
struct TokenLine {
    long long id = 0;
    std::string kind, machine, lab, identity, created, revoked;
};
bool list_tokens(Database& db, std::vector<TokenLine>& lines, std::string& error);

// Who a presented token is.
struct TokenHolder {
    bool known = false;
    bool revoked = false;
    TokenKind kind = TokenKind::read;
    long long machine_id = 0;
    std::string machine_name;
    std::string machine_identity;  // empty until its first run
};
bool look_up_token(Database& db, const std::string& token, TokenHolder& holder, std::string& error);

}  // namespace results_server
