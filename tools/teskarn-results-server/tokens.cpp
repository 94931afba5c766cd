/*
 * Creates, revokes, lists and looks up access tokens in the tokens and machines tables. The token
 * text is returned only to the caller of add_token; the database keeps token_hash of it, so
 * look_up_token and revoke_token hash the presented text before matching it. A submit token is
 * tied to a machines row, which is inserted or updated in the same transaction as the token.
 */
#include "tokens.h"

#include <cstdint>
#include <cstdlib>

#include "host/random_bytes.h"
#include "host/sha256.h"

namespace results_server {

// Read falls through to the final return, so any value that is not submit or admin is named
// "read". This matches look_up_token's mapping of unknown names back to read.
const char* token_kind_name(TokenKind k) {
    switch (k) {
        case TokenKind::submit:
            return "submit";
        case TokenKind::admin:
            return "admin";
        case TokenKind::read:
            break;
    }
    return "read";
}

// Each byte becomes two lowercase hex digits, high nibble first (0xA7 gives "a7"), so kTokenBytes
// of 32 gives 64 characters.
std::string new_token() {
    std::uint8_t bytes[kTokenBytes];
    if (!host::random_bytes(bytes, sizeof bytes)) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The hash is of the exact text, so a token presented in uppercase hex hashes differently and is
// not found.
std::string token_hash(const std::string& token) {
    return host::sha256_hex(token.data(), token.size());
}

bool add_token(Database& db, TokenKind kind, const std::string& machine, const std::string& lab,
               std::string& token, std::string& error) {
    // The token is made before the transaction starts, so a failing random source writes nothing.
    token = new_token();
    if (token.empty()) {
        error = "the system's random source failed; no token was made";
        return false;
    }
    // The early returns below leave the transaction uncommitted.
    Transaction t(db);
    Param machine_id;
    if (kind == TokenKind::submit) {
        if (machine.empty()) {
            error = "a machine's token needs --machine NAME";
            return false;
        }
        // A new machine is inserted with `lab`. For an existing name the lab is replaced only when
        // `lab` is not empty, so adding a token for a machine in lab "north" with an empty lab
        // keeps "north". RETURNING gives the id in both cases.
        const QueryResult m = db.exec(
            "INSERT INTO machines (name, lab) VALUES ($1, $2) "
            "ON CONFLICT (name) DO UPDATE SET lab = CASE WHEN $2 = '' THEN machines.lab ELSE $2 "
            "END RETURNING id",
            {machine, lab});
        if (!m.ok()) {
            error = "cannot record the machine " + machine + ": " + m.error();
            return false;
        }
        machine_id = m.text(0, 0);
    }
    const QueryResult r =
        db.exec("INSERT INTO tokens (machine_id, kind, hash) VALUES ($1, $2, $3)",
                {machine_id, std::string(token_kind_name(kind)), token_hash(token)});
    // Short-circuiting skips the commit when the insert failed; `error` then holds the insert's
    // message, otherwise the commit's. The token is cleared so the caller never shows a token that
    // was not kept.
    if (!r.ok() || !t.commit(error)) {
        if (!r.ok()) error = r.error();
        error = "cannot keep the token: " + error;
        token.clear();
        return false;
    }
    return true;
}

// A single statement matches either the hash of the argument or the machine that bears it as a
// name. Tokens already revoked are left alone, so revoking twice succeeds with a count of 0.
bool revoke_token(Database& db, const std::string& machine_or_token, int& revoked,
                  std::string& error) {
    const QueryResult r = db.exec(
        "UPDATE tokens SET revoked_at = now() WHERE revoked_at IS NULL AND (hash = $1 OR "
        "machine_id = (SELECT id FROM machines WHERE name = $2))",
        {token_hash(machine_or_token), machine_or_token});
    if (!r.ok()) {
        error = "cannot revoke: " + r.error();
        return false;
    }
    const std::string tag = r.command();  // "UPDATE n"
    // Skipping the 7 characters of "UPDATE " turns "UPDATE 3" into 3; a shorter tag points atoi at
    // the terminator, which gives 0.
    revoked = std::atoi(tag.c_str() + (tag.size() > 7 ? 7 : tag.size()));
    return true;
}

bool unbind_machine(Database& db, const std::string& machine, std::string& error) {
    const QueryResult r =
        db.exec("UPDATE machines SET identity = NULL WHERE name = $1 RETURNING id", {machine});
    if (!r.ok()) {
        error = "cannot unbind " + machine + ": " + r.error();
        return false;
    }
    if (r.rows() == 0) {
        error = "there is no machine " + machine;
        return false;
    }
    return true;
}

bool list_tokens(Database& db, std::vector<TokenLine>& lines, std::string& error) {
    // A to_char format, spliced into the SQL twice, renders each time in UTC with a literal T and
    // Z. An unrevoked token's revocation time is coalesced to the empty string.
    constexpr const char* kUtc = "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'";
    const QueryResult r =
        db.exec(std::string("SELECT t.id, t.kind, coalesce(m.name, ''), coalesce(m.lab, ''), "
                            "coalesce(m.identity, ''), to_char(t.created_at AT TIME ZONE 'UTC', ") +
                kUtc + "), coalesce(to_char(t.revoked_at AT TIME ZONE 'UTC', " + kUtc +
                "), '') FROM tokens t LEFT JOIN machines m ON m.id = t.machine_id ORDER BY t.id");
    if (!r.ok()) {
        error = "cannot list the tokens: " + r.error();
        return false;
    }
    lines.clear();
    // The columns are selected in the order of TokenLine's fields.
    for (int i = 0; i < r.rows(); ++i)
        lines.push_back({r.integer(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4),
                         r.text(i, 5), r.text(i, 6)});
    return true;
}

bool look_up_token(Database& db, const std::string& token, TokenHolder& holder,
                   std::string& error) {
    // Reset first: an unknown token returns true with `known` false, and only a failed query
    // returns false.
    holder = TokenHolder{};
    const QueryResult r = db.exec(
        "SELECT t.kind, t.revoked_at IS NOT NULL, coalesce(m.id, 0), coalesce(m.name, ''), "
        "coalesce(m.identity, '') FROM tokens t LEFT JOIN machines m ON m.id = t.machine_id "
        "WHERE t.hash = $1",
        {token_hash(token)});
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    if (r.rows() == 0) return true;
    holder.known = true;
    const std::string kind = r.text(0, 0);
    // Any stored kind other than "submit" or "admin" is taken as read.
    holder.kind = kind == "submit"  ? TokenKind::submit
                  : kind == "admin" ? TokenKind::admin
                                    : TokenKind::read;
    holder.revoked = r.boolean(0, 1);
    // The LEFT JOIN with coalesce gives a token without a machine a machine_id of 0 and empty name
    // and identity.
    holder.machine_id = r.integer(0, 2);
    holder.machine_name = r.text(0, 3);
    holder.machine_identity = r.text(0, 4);
    return true;
}

}  // namespace results_server
