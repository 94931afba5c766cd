// A test case with its own cluster and server, and a machine's token made the way an
// administrator makes one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "server_fixture.h"

namespace server_test {

// Machine identities of 64 characters. The hostile-request test expects the server to quote A by
// its first 16.
inline constexpr const char* kMachineA =
    "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9";
inline constexpr const char* kMachineB =
    "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
inline constexpr const char* kMachineC =
    "0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c";

class ServerCase : public ::testing::Test {
  protected:
    // Each test gets a fresh cluster and tokens for lab-a (in lab north) and lab-b, made through
    // the command line before the server starts.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(cluster.create(error)) << error;
        token_a = make_token({"token", "add", "--machine", "lab-a", "--lab", "north"});
        token_b = make_token({"token", "add", "--machine", "lab-b"});
        ASSERT_FALSE(token_a.empty());
        ASSERT_FALSE(token_b.empty());
        start_server();
    }

    void start_server(const std::vector<std::string>& extra = {}) {
        std::string error;
        ASSERT_TRUE(server.start(cluster.conninfo(), extra, error)) << error;
    }

    // Returns the last non-empty line of the command's output. For "applied schema migration
    // 0001\n...\nTOKEN\n" that is TOKEN. A failed command still returns its last line, which may
    // be empty.
    std::string make_token(const std::vector<std::string>& args) {
        const test_support::ProgramOutput out = server_command(cluster.conninfo(), args);
        EXPECT_EQ(out.status, 0) << out.err;
        std::string token = out.out;
        // The last line is the token; migrations may be listed before it.
        while (!token.empty() && token.back() == '\n') token.pop_back();
        const std::size_t nl = token.rfind('\n');
        return nl == std::string::npos ? token : token.substr(nl + 1);
    }

    HttpAnswer submit(const std::string& key, const std::string& body, const std::string& token) {
        return http(server.port(), "POST", "/api/runs?id=" + key, body, token);
    }

    // The table name is pasted into the SQL. The count comes back as text, for example "2".
    std::string count(const std::string& table) {
        return query_value(cluster.conninfo(), "SELECT count(*) FROM " + table);
    }

    PrivateCluster cluster;
    ServerProcess server;
    std::string token_a, token_b;
};

}  // namespace server_test
